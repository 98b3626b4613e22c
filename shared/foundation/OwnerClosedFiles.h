#pragma once

// A file its owner closes itself, such as the serial link's log: the end of an
// operation (File::CloseFilesOpenedSince) leaves it open, so that a clean-up
// after a Stop still writes to it. Holds until the file closes.

namespace Util {

class File;

void LeaveToItsOwner(File& file);

}  // namespace Util
