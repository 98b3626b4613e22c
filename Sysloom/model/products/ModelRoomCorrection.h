#pragma once

// What storing user types asks of room correction: the controller's profile
// block (directory offset 512 of its type directory, CTypeable::GetProfileBlock)
// rebuilt from the profile list before it is written, and the profiles
// themselves written into a controller that has room correction. Room
// correction registers its implementation with SetModelRoomCorrection; until
// then both do nothing, so a store writes back the profile block it read.

namespace Util {
class XMLElement;
namespace XHTML {
class Writer;
}
}  // namespace Util

class IModelRoomCorrection {
public:
    virtual ~IModelRoomCorrection() = default;

    // Rebuilds the profile block in the typeable part of the system's first
    // product (the controller); nothing when that product keeps no user types.
    // It must leave the block as read while the profiles it would list cannot
    // be written into the product.
    virtual void BuildDirectory() {}
    // Writes the room-correction profiles into the controller, with this share
    // of the operation's progress.
    virtual void StoreProfiles(int /*progressShare*/) {}

    // The records the document owns and saves in its "tulme" element.
    virtual int GetMeasurementCount() const { return 0; }
    virtual int GetProfileCount() const { return 0; }
    // Deletes every measurement and profile and clears the layouts.
    virtual void Reset() {}
    // Reads the children of the "tulme" element (the layouts rebuilt first);
    // damaged room-correction data throws Util::Exception.
    virtual void ReadXml(const Util::XMLElement& /*tulme*/) {}
    // Writes the children of the "tulme" element.
    virtual void WriteXml(Util::XHTML::Writer& /*writer*/) {}
    // Rebuilds the measurement layouts from the bass configurations.
    virtual void BuildLayouts() {}
    // After a fetch: adds an empty profile, with a warning, for each profile the
    // controller's directory names that the document lacks.
    virtual void WarnMissingData() {}
};

void SetModelRoomCorrection(IModelRoomCorrection* implementation);
IModelRoomCorrection& GetModelRoomCorrection();
