#pragma once

// Blocks, without time limit, until the process with the given id has ended.
// An id of 0 (or below) or of a process that is already gone returns at once.
void WaitForProcessEnd(long processId);
