#pragma once

// File operations that wait until setup ends (see platform/PendingFileOperations.h):
// replacing or deleting a file that is in use now. The operations are recorded
// in the queue of this process's install folders and touch nothing themselves.

#include "foundation/FileName.h"

namespace WinUtil {

// Records the deletion of file. False when the queue could not be written.
bool DeleteFileAtRestart(const CFileName& file);
// Records that source replaces destination. False when the queue could not be written.
bool ReplaceFileAtRestart(const CFileName& source, const CFileName& destination);

// Whether some operation waits for the next start of the machine (a file that
// was busy when setup ended), so that the finish page offers a restart.
bool IsRestartPending();

// Carries the queued operations out; failures go to the trace stream.
bool RunPendingFileOperations();

// The queue's file, created empty when missing; empty (after the warning
// "Cannot create %s") when it cannot be created.
CFileName GetWininitPath();

}  // namespace WinUtil
