/*
 * Words the refusal a user reads when a serial port may not be opened. It looks up the port's
 * device and chooses the advice from its owner, group and modes: general advice if the device
 * cannot be examined, joining its group if that would help, else who may open it and what an
 * administrator can change.
 */
#include "foundation/PortPermission.h"

#include "foundation/CommFile.h"
#include "foundation/SerialPorts.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>

namespace WinUtil {
namespace {

// Both bits of a mask must be set to count: a group with mode 0640 may only read, which is not
// enough for a port.
constexpr mode_t kReadWrite = S_IRUSR | S_IWUSR;
constexpr mode_t kGroupReadWrite = S_IRGRP | S_IWGRP;

Util::String UserName(uid_t id)
{
    // An id without an account entry is shown as its number. The entry lies in storage that a
    // later lookup may overwrite, so the name is copied at once.
    const struct passwd* entry = ::getpwuid(id);
    return entry && entry->pw_name ? Util::String(entry->pw_name) : Util::String::Format("%u", unsigned(id));
}

Util::String GroupName(gid_t id)
{
    const struct group* entry = ::getgrgid(id);
    // No number stands in here, because the advice needs a name that adduser accepts; callers test
    // for the empty result.
    return entry && entry->gr_name ? Util::String(entry->gr_name) : Util::String();
}

// Who the device's modes let open it for reading and writing, as a phrase.
Util::String WhoMayOpen(const struct stat& status)
{
    Util::String who = (status.st_mode & kReadWrite) == kReadWrite
                           ? Util::String::Format("the user \"%s\"", UserName(status.st_uid).c_str())
                           : Util::String("nobody");
    if ((status.st_mode & kGroupReadWrite) == kGroupReadWrite)
        if (const Util::String group = GroupName(status.st_gid); !group.empty())
            who += Util::String::Format(" and members of the \"%s\" group", group.c_str());
    return who;
}

}  // namespace

Util::String PortPermissionText(const Util::String& port)
{
    Util::String text = Util::String::Format("You are not allowed to use %s.", PortDisplayName(port).c_str());
    struct stat status {};
    const Util::String path = CCommFile::DevicePath(port);
    // stat follows symbolic links, so a link to a port is judged by the device behind it.
    if (path.empty() || ::stat(path.c_str(), &status) != 0)
        return text + " An administrator can give you access with a udev rule for the port's device, or by giving "
                      "the device to the \"dialout\" group and adding your user to it (sudo adduser $USER dialout); "
                      "then log out and in again and retry.";
    // Joining a group helps only when the group may read and write the
    // device, and the system's own group is never one to join.
    const Util::String group = GroupName(status.st_gid);
    // A device of group dialout with mode 0660 gets this advice; with mode 0640, or with group id
    // 0, it falls through to the general sentence below.
    if (status.st_gid != 0 && !group.empty() && (status.st_mode & kGroupReadWrite) == kGroupReadWrite)
        return text + Util::String::Format(" The port is open to members of the \"%s\" group: an administrator can "
                                           "add your user to it (sudo adduser $USER %s); then log out and in again "
                                           "and retry.",
                                           group.c_str(), group.c_str());
    return text + Util::String::Format(" Only %s may open it. An administrator can give you access with a udev rule "
                                       "for %s, or by giving it to the \"dialout\" group and adding your user to "
                                       "that group (sudo adduser $USER dialout); then log out and in again and retry.",
                                       WhoMayOpen(status).c_str(), path.c_str());
}

}  // namespace WinUtil
