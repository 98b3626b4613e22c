#pragma once

// What storing user types asks of room correction: the controller's profile
// block (directory offset 512 of its type directory, CTypeable::GetProfileBlock)
// rebuilt from the profile list before it is written, and the profiles
// themselves written into a controller that has room correction. Room
// correction registers its implementation with SetModelRoomCorrection; until
// then both do nothing, so a store writes back the profile block it read.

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
};

void SetModelRoomCorrection(IModelRoomCorrection* implementation);
IModelRoomCorrection& GetModelRoomCorrection();
