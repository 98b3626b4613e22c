#pragma once

// Orders and traces the signal paths that CProduct::GetConnectionPaths finds.

#include "model/system/Connections.h"

// Below 0 when path a is the better one: its last link has the kind earlier
// in the priority list (digital before analogue), an active link winning a tie.
int CompareConnectionPaths(const CConnections* a, const CConnections* b);

// The path's connections on the trace stream, only while a debugger is attached.
void DumpConnectionPaths(const CConnections& path);
