#pragma once

// Where setup's update server is. Both settings live in the machine-wide hive,
// which only an administrator writes:
//   HKEY_LOCAL_MACHINE "SOFTWARE\Orvane\Setup" "Update Server"  host or host:port
//   HKEY_LOCAL_MACHINE "SOFTWARE\Orvane\Setup" "Update CA File" a PEM file of
//     further trust anchors, used beside the system's store

#include "foundation/String.h"

namespace Setup {

inline constexpr const char* updateSettingsKey = "SOFTWARE\\Orvane\\Setup";
inline constexpr const char* updateServerValue = "Update Server";
inline constexpr const char* updateCaFileValue = "Update CA File";
inline constexpr const char* defaultUpdateServer = "updates.orvane.example";

// The configured server, or the default one.
Util::String GetUpdateServer();
// The configured extra trust anchors; empty when none.
Util::String GetUpdateCaFile();

}  // namespace Setup
