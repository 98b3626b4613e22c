#pragma once

#include <string>

// Tells the user on standard error that the path could not be deleted, with the
// system's text for the error number.
void ReportDeletionFailure(const std::string& path, int errorNumber);
