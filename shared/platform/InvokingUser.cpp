/*
 * Works out which user a process serves, and prepares files and environments for that user.
 * Identity questions go through the current source; InvokingUser reduces the answers to a uid, on
 * which the account lookup, the check for root acting for another user and the hand-over of files
 * build. The installed source pointer is shared by the whole process, and a scoped object swaps it
 * and later restores it. Building an environment uses only its arguments and the runtime folders
 * on disk.
 */
#include "platform/InvokingUser.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <set>

#include <pwd.h>
#include <unistd.h>

extern char** environ;

namespace Platform {
namespace {

std::atomic<const IdentitySource*> installedSource{nullptr};

std::optional<uid_t> ParseUid(const char* text)
{
    if (!text || !*text)
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const unsigned long number = std::strtoul(text, &end, 10);
    // Trailing text such as "1000x" is refused, and so is 4294967295: as a uid_t that is -1, which
    // lchown takes as "leave the owner unchanged". The largest accepted value is therefore
    // 4294967294.
    if (errno != 0 || *end != '\0' || number > static_cast<unsigned long>(static_cast<uid_t>(-2)))
        return std::nullopt;
    return static_cast<uid_t>(number);
}

std::string NameOf(const std::string& entry)
{
    return entry.substr(0, entry.find('='));
}

}  // namespace

uid_t IdentitySource::RealUser() const
{
    return getuid();
}

const char* IdentitySource::Variable(const char* name) const
{
    return std::getenv(name);
}

std::optional<UserAccount> IdentitySource::Account(uid_t uid) const
{
    passwd entry{};
    passwd* found = nullptr;
    // The strings that found points to live in this buffer, so they are copied into the account
    // before it goes away.
    std::vector<char> buffer(16384);
    if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return std::nullopt;
    UserAccount account;
    account.uid = found->pw_uid;
    account.gid = found->pw_gid;
    account.login = found->pw_name ? found->pw_name : "";
    const std::string comment = found->pw_gecos ? found->pw_gecos : "";
    // The comment's first field ends at a comma: "Ann Lee,Room 4" gives "Ann Lee". Without a
    // comma, find answers npos and the whole comment is taken.
    account.fullName = comment.substr(0, comment.find(','));
    account.home = found->pw_dir ? found->pw_dir : "/";
    account.shell = found->pw_shell && *found->pw_shell ? found->pw_shell : "/bin/sh";
    return account;
}

const IdentitySource& CurrentIdentitySource()
{
    static const IdentitySource process;
    const IdentitySource* installed = installedSource.load();
    return installed ? *installed : process;
}

// Only the address is stored, so the source must outlive this object. Nested objects must end in
// reverse order, because each restores the source it found.
ScopedIdentitySource::ScopedIdentitySource(const IdentitySource& source) : previous_(installedSource.exchange(&source))
{
}

ScopedIdentitySource::~ScopedIdentitySource()
{
    installedSource.store(previous_);
}

std::optional<uid_t> InvokingUser()
{
    const IdentitySource& source = CurrentIdentitySource();
    // The variables count only for a real root user; anyone else could set PKEXEC_UID or SUDO_UID
    // to name another user.
    if (const uid_t real = source.RealUser(); real != 0)
        return real;
    for (const char* variable : {"PKEXEC_UID", "SUDO_UID"}) {
        if (auto uid = ParseUid(source.Variable(variable)))
            return uid;
    }
    return std::nullopt;
}

std::optional<UserAccount> InvokingUserAccount()
{
    const auto uid = InvokingUser();
    return uid ? CurrentIdentitySource().Account(*uid) : std::nullopt;
}

bool ActsForInvokingUser()
{
    if (CurrentIdentitySource().RealUser() != 0)
        return false;
    const auto uid = InvokingUser();
    // A uid of 0, as when root itself runs sudo, names no other user, so nothing is redirected or
    // handed over.
    return uid && *uid != 0;
}

void HandOverToInvokingUser(const std::filesystem::path& path)
{
    if (!ActsForInvokingUser())
        return;
    if (const auto account = InvokingUserAccount())
        (void)!lchown(path.c_str(), account->uid, account->gid);
}

std::vector<std::string> EnvironmentFor(const UserAccount& account, const std::vector<std::string>& current)
{
    // Root's session and the elevation's traces; everything else passes.
    static const std::set<std::string> dropped = {
        "HOME", "USER", "LOGNAME", "USERNAME", "SHELL", "MAIL", "PWD", "OLDPWD", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
        "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS", "PKEXEC_UID", "SUDO_UID",
        "SUDO_GID", "SUDO_USER", "SUDO_COMMAND", "SUDO_HOME", "SUDO_PS1", "ORVANE_SANDBOX"};
    std::vector<std::string> environment;
    for (const std::string& entry : current) {
        const std::string name = NameOf(entry);
        // Whole names are compared, so "HOMEPAGE=x" passes although HOME is dropped. Dropping the
        // old entries first keeps the ones appended below from becoming duplicates.
        if (!dropped.count(name))
            environment.push_back(entry);
    }
    environment.push_back("HOME=" + account.home.string());
    environment.push_back("USER=" + account.login);
    environment.push_back("LOGNAME=" + account.login);
    environment.push_back("SHELL=" + (account.shell.empty() ? std::string("/bin/sh") : account.shell));
    const std::filesystem::path runtime = "/run/user/" + std::to_string(account.uid);
    std::error_code error;
    // The old runtime folder and bus are already dropped, so if this folder doesn't exist the
    // program gets neither variable. The error_code overloads make a failed check count as absent
    // instead of throwing.
    if (std::filesystem::is_directory(runtime, error)) {
        environment.push_back("XDG_RUNTIME_DIR=" + runtime.string());
        if (std::filesystem::exists(runtime / "bus", error))
            environment.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + (runtime / "bus").string());
    }
    // Tests keep their sandbox.
    for (const std::string& entry : current) {
        if (NameOf(entry) == "ORVANE_SANDBOX")
            environment.push_back(entry);
    }
    return environment;
}

std::vector<std::string> CurrentEnvironment()
{
    std::vector<std::string> environment;
    for (char** entry = environ; entry && *entry; ++entry)
        environment.emplace_back(*entry);
    return environment;
}

}  // namespace Platform
