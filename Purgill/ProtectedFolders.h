#pragma once

#include <sys/stat.h>

#include <string>

// Folders that must never be removed: the root folder, the top-level system
// folders (/usr, /etc, /var, /lib*, ...), the user's home folder and every
// folder above it, and the working folder and every folder above it.
//
// `path` is absolute with every link above its last part resolved. `folder` is
// that entry's own status when it is a folder (so that another spelling of the
// same folder, such as a bind mount, is caught too), otherwise null.
bool IsProtectedFolder(const std::string& path, const struct stat* folder);
