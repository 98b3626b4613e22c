#pragma once

// Starting a program for a user: as root, setup starts the programs it
// installed (and the file manager) as the user who ran it, never as root.

#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace Platform {

// The user who started this process: under sudo or pkexec (SUDO_UID,
// PKEXEC_UID) when running as root, else the real user. Empty as root when
// neither names one.
std::optional<uid_t> InvokingUser();

// Starts arguments[0] (looked up on PATH when it holds no "/") in folder, as
// user (its groups, group and user id; unchanged when user is the current one),
// and does not wait for it. False with errno set when it could not be started,
// the exec failure included.
bool StartDetachedProcessAs(const std::vector<std::string>& arguments, const std::string& folder, uid_t user);

}  // namespace Platform
