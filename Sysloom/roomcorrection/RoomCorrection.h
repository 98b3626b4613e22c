#pragma once

// Room correction as the document sees it: the records it owns and saves in
// its "tulme" element, and one reset back to the state at start-up.

namespace Util {
class XMLElement;
namespace XHTML {
class Writer;
}
}  // namespace Util

namespace Tulme {

// Deletes every measurement and profile (with their notices) and clears the
// layouts, the share table and the filter budget.
void ResetRoomCorrection();
// Reads the children of a "tulme" element: the layouts rebuilt, then every
// profile, then every measurement, then the controller's directory rebuilt.
// A damaged element throws Util::Exception.
void ReadTulme(const Util::XMLElement& element);
// Writes the children of the "tulme" element: profiles, then measurements.
void WriteTulme(Util::XHTML::Writer& writer);

}  // namespace Tulme
