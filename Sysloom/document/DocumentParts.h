#pragma once

// The pieces of the document file that the writer and the reader share:
// connectors, cards and loudspeakers.

#include "foundation/String.h"

#include <vector>

class CConnection;
class CProduct;
class CProductType;
class DocumentIds;
namespace Util {
class XMLElement;
namespace XHTML {
class Writer;
}
}  // namespace Util

// The schema number of the documents the writers make; the reader refuses
// lower ones (outside developer mode).
inline constexpr int kDocumentSchema = 5;

// The unit of a window's finer place ("xfine", "yfine"): millionths of the
// equipment area's width or height.
inline constexpr int kPlaceMillionths = 1000000;

// A "connector" element and the comment naming it; only the id when the
// owner's connectors are fixed.
void WriteConnector(Util::XHTML::Writer& writer, DocumentIds& ids, const CConnection& connector, bool fixed);
// The "card" elements of a product that holds cards.
void WriteCards(Util::XHTML::Writer& writer, DocumentIds& ids, const CProduct& product);
// The "speaker" elements: every main loudspeaker by position, then every subwoofer.
void WriteSpeakers(Util::XHTML::Writer& writer, DocumentIds& ids);

// An attribute's text; empty when it is absent.
Util::String TextAttribute(const Util::XMLElement& element, const char* name);

// The loudspeaker a "speaker" element stands for, when it is placed already.
CProduct* FindPlacedSpeaker(const Util::XMLElement& element);
// The current code of a card code older files of the owner's type used.
Util::String TranslateOlderCardCode(const Util::String& code, const CProductType* owner);
// A line for each element and attribute of the document this version does
// not read, in file order.
std::vector<Util::String> UnknownParts(const Util::XMLElement& root);
