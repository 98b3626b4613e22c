#pragma once

#include <cstdio>
#include <string>

// Tells the user on standard error that the path could not be deleted, with the
// system's text for the error number.
void ReportDeletionFailure(const std::string& path, int errorNumber);

// Tells the user on standard error that the path was not deleted, and why in
// the program's own words.
void ReportDeletionRefused(const std::string& path, const char* reason);

// Tells the user on standard error that `text` is no switch of the program.
void ReportUnknownSwitch(const std::string& text);

// Tells the user on standard error that the -wait= switch `text` holds no process id.
void ReportNoProcessId(const std::string& text);

// Writes how the program is started.
void ShowUsage(std::FILE* stream);
