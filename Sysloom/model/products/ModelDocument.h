#pragma once

// What the product model asks of the open document and of the application's
// product link: the modified flag, the system updates after structural
// changes, source keys, room correction, and the current port. The document
// registers its implementation with SetModelDocument; until then this base
// answers as an empty document with no port.

#include "foundation/String.h"
#include "foundation/Vector.h"

#include <map>

class CItem;
class CProduct;
class CProductType;
namespace Util {
class XMLElement;
}

class IModelDocument {
public:
    virtual ~IModelDocument() = default;

    virtual void SetModifiedFlag(bool /*modified*/ = true) {}
    // Told after every structural change of the system.
    virtual void OnSystemChanged() {}
    // Recomputes the derived system settings into the controller's items.
    virtual void UpdateSystemFlags() {}
    // Writes a source key's assignment into every product's "Sources" items.
    virtual void ApplyPexilKey(int /*key*/) {}
    // Reads a stored system document (the system part of a document file).
    virtual void ReadSystem(const std::map<Util::String, Util::String>& /*attributes*/,
                            const Util::String& /*fileName*/) {}
    // Writes the document's compressed copy into the product's memory.
    virtual void StoreToProduct(int /*area*/, int /*offset*/) {}
    virtual void ResetRoomCorrection() {}
    // After settings were fetched from the controller: room correction's
    // check for profiles the controller names that the document lacks.
    virtual void WarnMissingRoomCorrectionData();
    // Whether room correction can go on with the controller's cards (false: the
    // user cancelled).
    virtual bool CheckRoomCorrectionCards(bool /*interactive*/) { return true; }
    // Refills the document's speaker-layout record from the controller.
    virtual void RefreshSpeakerLayout() {}
    // The catalogue type of the product identified on the port, or null.
    virtual const CProductType* IdentifyPort(const Util::String& /*port*/) { return nullptr; }
    virtual Util::String GetCommPort() const { return {}; }
    // Opens the product link on the port (empty: the current one). Throws
    // Util::Exception when no product answers or it is not the product given.
    virtual void ConnectToProduct(CProduct* product, const Util::String& port, bool identify);
    // Set while the document runs its own update after a structural change.
    virtual bool IsUpdateInProgress() const { return false; }
    // The code of the system's controller's type.
    virtual Util::String GetControllerTypeName() const;
    // The document's compressed copy, with nothing before it: what a product
    // that keeps user types stores as each type's document. Empty without a
    // document.
    virtual Util::Buffer GetStoredCopy() { return {}; }
    // The record StoreToProduct writes (the compressed copy after its 4-byte
    // little-endian length), built without writing it; empty without a
    // document.
    virtual Util::Buffer GetStoredRecord() { return {}; }
    // The document file's path; empty for a document never saved.
    virtual Util::String GetPathName() const { return {}; }
    // Applies a stored settings node's children to the folder's items, by
    // name, by position or by a close name.
    virtual void MatchSettings(CProduct& /*product*/, const Util::XMLElement& /*element*/, CItem* /*folder*/) {}
    // Makes the port the application's current one.
    virtual void SetCommPort(const Util::String& /*port*/) {}
};

void SetModelDocument(IModelDocument* document);
IModelDocument& GetModelDocument();
