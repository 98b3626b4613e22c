#pragma once

// The user a process works for. Run from a desktop, that is the user running
// it; run through pkexec or sudo as root, it is the user who asked for the
// rights (PKEXEC_UID, SUDO_UID): that user's settings, start-menu entries and
// started programs are the ones setup changes, never root's.
//
// The answers come from an identity source: the process's real user id, its
// environment and the password database. Tests install a source of their own
// that reports what pkexec or sudo would, without any real change of user.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace Platform {

struct UserAccount {
    uid_t uid = 0;
    gid_t gid = 0;
    std::string login;
    std::string fullName;  // the first field of the comment; may be empty
    std::filesystem::path home;
    std::string shell;
};

class IdentitySource {
public:
    virtual ~IdentitySource() = default;
    virtual uid_t RealUser() const;
    // An environment variable; null when unset.
    virtual const char* Variable(const char* name) const;
    virtual std::optional<UserAccount> Account(uid_t uid) const;
};

// The source in use: the process's own unless a test installed one.
const IdentitySource& CurrentIdentitySource();

class ScopedIdentitySource {
public:
    explicit ScopedIdentitySource(const IdentitySource& source);
    ~ScopedIdentitySource();
    ScopedIdentitySource(const ScopedIdentitySource&) = delete;
    ScopedIdentitySource& operator=(const ScopedIdentitySource&) = delete;

private:
    const IdentitySource* previous_;
};

// The user who started this process: under sudo or pkexec (PKEXEC_UID first,
// then SUDO_UID) when running as root, else the real user. Empty as root when
// neither names one.
std::optional<uid_t> InvokingUser();
// That user's account; empty when unknown.
std::optional<UserAccount> InvokingUserAccount();
// Whether root works here for another user (the invoking user is known and is
// not root): per-user folders are then that user's, and what is made in them
// is handed over to that user.
bool ActsForInvokingUser();

// Gives a file or folder made for the invoking user to that user (without
// following a link). Does nothing unless ActsForInvokingUser; a failure is
// ignored, since the file stays usable by root.
void HandOverToInvokingUser(const std::filesystem::path& path);

// The environment a program started for account gets: the current one less
// the variables that belong to root's session or to the elevation (HOME, USER,
// the XDG folders, SUDO_*, PKEXEC_UID, ...), with HOME, USER, LOGNAME and SHELL
// of the account, and that user's runtime folder and session bus when the
// current ones are root's. The display (DISPLAY, WAYLAND_DISPLAY, XAUTHORITY)
// is kept. Each entry is "NAME=value".
std::vector<std::string> EnvironmentFor(const UserAccount& account, const std::vector<std::string>& current);
// The current process's environment as such a list.
std::vector<std::string> CurrentEnvironment();

}  // namespace Platform
