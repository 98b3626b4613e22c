#pragma once

// What the product model asks of the open document and of the application's
// product link: the modified flag, the system updates after structural
// changes, source keys, room correction, and the current port. The document
// registers its implementation with SetModelDocument; until then the headless
// document below answers as an empty document with no port.

#include "foundation/String.h"
#include "foundation/Vector.h"

#include <functional>
#include <limits>
#include <map>
#include <optional>

class CItem;
class CProduct;
class CProductType;
namespace Util {
class XMLElement;
}

class IModelDocument {
public:
    virtual ~IModelDocument() = default;

    // True: something changed that a save may write (a change the items'
    // values and the system's structure do not tell of themselves); the
    // document brings itself up to date and compares at its next pass.
    // False: the document as it stands counts as the one last opened or saved.
    virtual void SetModifiedFlag(bool modified = true) = 0;
    // The product windows stand elsewhere in the diagram (moved, or the
    // diagram resized): a save writes other places, and nothing else changed.
    // The document compares again, no sooner than its mark compares any
    // change.
    virtual void NotePlacesChanged() { SetModifiedFlag(); }
    // Told after every structural change of the system.
    virtual void OnSystemChanged() = 0;
    // Recomputes the derived system settings into the controller's items.
    virtual void UpdateSystemFlags() = 0;
    // Writes a source key's assignment into every product's "Sources" items.
    virtual void ApplyPexilKey(int key) = 0;
    // Reads a stored system document (the system part of a document file).
    virtual void ReadSystem(const std::map<Util::String, Util::String>& attributes,
                            const Util::String& fileName) = 0;
    virtual void ResetRoomCorrection() = 0;
    // After settings were fetched from the controller: room correction's
    // check for profiles the controller names that the document lacks.
    virtual void WarnMissingRoomCorrectionData() = 0;
    // Whether room correction can go on with the controller's cards (false: the
    // user cancelled).
    virtual bool CheckRoomCorrectionCards(bool interactive) = 0;
    // Refills the document's speaker-layout record from the controller.
    virtual void RefreshSpeakerLayout() = 0;
    // The catalogue type of the product identified on the port, or null.
    virtual const CProductType* IdentifyPort(const Util::String& port) = 0;
    virtual Util::String GetCommPort() const = 0;
    // Opens the product link on the port (empty: the current one). Throws
    // Util::Exception when no product answers or it is not the product given.
    virtual void ConnectToProduct(CProduct* product, const Util::String& port, bool identify) = 0;
    // Set while the document runs its own update after a structural change.
    virtual bool IsUpdateInProgress() const = 0;
    // The code of the system's controller's type.
    virtual Util::String GetControllerTypeName() const = 0;
    // The document's compressed copy, with nothing before it: what a product
    // that keeps user types stores as each type's document. Empty without a
    // document.
    virtual Util::Buffer GetStoredCopy() = 0;
    // The record a controller's store writes into its product (the compressed
    // copy after its 4-byte little-endian length); empty without a document.
    virtual Util::Buffer GetStoredRecord() = 0;
    // The document file's path; empty for a document never saved.
    virtual Util::String GetPathName() const = 0;
    // Applies a stored settings node's children to the folder's items, by
    // name, by position or by a close name.
    virtual void MatchSettings(CProduct& product, const Util::XMLElement& element, CItem* folder) = 0;
    // Makes the port the application's current one.
    virtual void SetCommPort(const Util::String& port) = 0;
    // A part of the document file being read that its reader left out, once
    // the reader has told the user: kept among what the file lost, so that
    // what was read is not written over the file unasked.
    virtual void NoteLeftOut(const Util::String& text) = 0;
    // Runs what the program does of itself to a document the user has not
    // changed (a place found for a product its file placed nowhere): such a
    // document stays the one last opened or saved.
    virtual void KeepUnchanged(const std::function<void()>& change) { change(); }
};

// The document of a program without one: empty, no port, no product.
class CHeadlessDocument : public IModelDocument {
public:
    void SetModifiedFlag(bool /*modified*/ = true) override {}
    void OnSystemChanged() override {}
    void UpdateSystemFlags() override {}
    void ApplyPexilKey(int /*key*/) override {}
    void ReadSystem(const std::map<Util::String, Util::String>& /*attributes*/,
                    const Util::String& /*fileName*/) override {}
    void ResetRoomCorrection() override {}
    void WarnMissingRoomCorrectionData() override;
    bool CheckRoomCorrectionCards(bool /*interactive*/) override { return true; }
    void RefreshSpeakerLayout() override {}
    const CProductType* IdentifyPort(const Util::String& /*port*/) override { return nullptr; }
    Util::String GetCommPort() const override { return {}; }
    void ConnectToProduct(CProduct* product, const Util::String& port, bool identify) override;
    bool IsUpdateInProgress() const override { return false; }
    Util::String GetControllerTypeName() const override;
    Util::Buffer GetStoredCopy() override { return {}; }
    Util::Buffer GetStoredRecord() override { return {}; }
    Util::String GetPathName() const override { return {}; }
    void MatchSettings(CProduct& /*product*/, const Util::XMLElement& /*element*/, CItem* /*folder*/) override {}
    void SetCommPort(const Util::String& /*port*/) override {}
    // A document without a file has nothing to keep.
    void NoteLeftOut(const Util::String& /*text*/) override {}
};

// The numbers the attributes of a document being read give, all by one rule
// (Util::TryParseWholeInt, Util::TryParseWholeDouble); none when the
// attribute is absent. A text with more after its number is read as that
// number, told and noted as left out. A text that begins with no number
// throws as XMLElement::GetIntAttribute does for an integer, and is told and
// noted as left out, giving none, for a real. A number outside the range
// the element can hold is told and noted as left out, giving none.
template <class T>
struct NumberRange {
    T low = std::numeric_limits<T>::lowest();
    T high = std::numeric_limits<T>::max();
};
std::optional<int> ReadIntAttribute(const Util::XMLElement& element, const char* name, NumberRange<int> range = {});
std::optional<double> ReadRealAttribute(const Util::XMLElement& element, const char* name,
                                        NumberRange<double> range = {});

void SetModelDocument(IModelDocument* document);
// Stands a document in for the registered one on the calling thread only
// (null: the registered one again); answers the one it replaces there.
IModelDocument* SetModelDocumentForThisThread(IModelDocument* document);
IModelDocument& GetModelDocument();
