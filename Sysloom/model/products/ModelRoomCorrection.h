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
    virtual void BuildDirectory() = 0;
    // Writes the room-correction profiles into the controller, with this share
    // of the operation's progress.
    virtual void StoreProfiles(int progressShare) = 0;

    // The records the document owns and saves in its "tulme" element.
    virtual int GetMeasurementCount() const = 0;
    virtual int GetProfileCount() const = 0;
    // Deletes every measurement and profile and clears the layouts.
    virtual void Reset() = 0;
    // Reads the children of the "tulme" element (the layouts rebuilt first);
    // damaged room-correction data throws Util::Exception.
    virtual void ReadXml(const Util::XMLElement& tulme) = 0;
    // Writes the children of the "tulme" element.
    virtual void WriteXml(Util::XHTML::Writer& writer) = 0;
    // Rebuilds the measurement layouts from the bass configurations.
    virtual void BuildLayouts() = 0;
    // After a fetch: adds an empty profile, with a warning, for each profile the
    // controller's directory names that the document lacks.
    virtual void WarnMissingData() = 0;
};

// Room correction of a program without it: nothing is built or written, no
// records are kept.
class CHeadlessRoomCorrection : public IModelRoomCorrection {
public:
    void BuildDirectory() override {}
    void StoreProfiles(int /*progressShare*/) override {}
    int GetMeasurementCount() const override { return 0; }
    int GetProfileCount() const override { return 0; }
    void Reset() override {}
    void ReadXml(const Util::XMLElement& /*tulme*/) override {}
    void WriteXml(Util::XHTML::Writer& /*writer*/) override {}
    void BuildLayouts() override {}
    void WarnMissingData() override {}
};

void SetModelRoomCorrection(IModelRoomCorrection* implementation);
IModelRoomCorrection& GetModelRoomCorrection();
