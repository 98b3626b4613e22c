#pragma once

// The program's own texts.
namespace StringTable {

// The path that could not be deleted, then the system's text for the error.
inline constexpr const char* DeleteFailed = "Failed to delete %s.\n%s";

// Caption of every message.
inline constexpr const char* Caption = "Orvane Configuration Program Setup";

}  // namespace StringTable
