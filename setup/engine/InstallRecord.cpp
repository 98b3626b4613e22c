#include "setup/engine/InstallRecord.h"

#include "foundation/Exception.h"
#include "platform/AtomicFile.h"
#include "platform/PathPlace.h"

#include <cctype>
#include <cerrno>
#include <ctime>
#include <set>
#include <sstream>
#include <system_error>

#include <sys/stat.h>

namespace {

constexpr std::string_view kHeaderPrefix = "# Created by installation on ";

std::string Trimmed(std::string line)
{
    Util::String text(line);
    text.Trim();
    return text;
}

// A header line as setup writes it: the prefix and a date, "2024-05-31".
bool IsHeaderLine(std::string_view line)
{
    if (!line.starts_with(kHeaderPrefix))
        return false;
    const std::string_view date = line.substr(kHeaderPrefix.size());
    if (date.size() != 10)
        return false;
    for (std::size_t at = 0; at < date.size(); ++at) {
        const bool dash = at == 4 || at == 7;
        if (dash ? date[at] != '-' : !std::isdigit(static_cast<unsigned char>(date[at])))
            return false;
    }
    return true;
}

bool HasMark(std::string_view text)
{
    return text.starts_with(CInstallRecord::kMarkLine) &&
           text.substr(CInstallRecord::kMarkLine.size()).starts_with("\r\n");
}

}  // namespace

void CInstallRecord::AddLine(const Util::String& line)
{
    if (IsOpen())
        lines.push_back(line);
}

void CInstallRecord::Commit()
{
    if (!IsOpen() || lines.empty())
        return;
    std::string text;
    try {
        text = Platform::ReadBoundedFile(file.c_str(), kRecordFile);
    } catch (const Platform::FileRefused& refused) {
        // A missing record is begun; one that cannot be read is not written over.
        if (refused.error() != ENOENT)
            throw Util::Exception(refused.what());
    }
    // A file of the record's name that setup did not write is no record: it
    // stays as it is, and nothing it lists is ever taken for the installation's.
    if (!text.empty() && !IsRecordText(text, file.GetDirectory()))
        throw Util::Exception(Util::String::Format("The files installed in %s are not recorded: %s is a file that "
                                                   "setup did not write, and it is left as it is. A removal leaves "
                                                   "these files; remove them yourself then.",
                                                   file.GetDirectory().c_str(), file.c_str())
                                  .c_str());
    if (!HasMark(text))
        text = std::string(kMarkLine) + "\r\n" + text;
    if (text.back() != '\n')
        text += "\r\n";
    // Each path once, however often it is installed again; a header line only
    // above paths that are new.
    std::set<std::string> listed;
    std::istringstream existingLines(text);
    for (std::string line; std::getline(existingLines, line);)
        listed.insert(Trimmed(line));
    Util::String header;
    for (const Util::String& line : lines) {
        if (line.empty() || line.front() == '#') {
            header = line;
        } else if (listed.insert(Trimmed(line)).second) {
            if (!header.empty())
                text += header + "\r\n";
            header.clear();
            text += line + "\r\n";
        }
    }
    try {
        file.CreateParentDirectories();
        Platform::WriteFileAtomically(file.c_str(), text, 0644);
    } catch (const std::system_error& error) {
        throw Util::Exception(Util::String::Format("Cannot update %s.\n%s", file.c_str(), error.what()).c_str());
    }
    lines.clear();
}

Util::String CInstallRecord::HeaderLine()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%d", &local);
    return Util::String(kHeaderPrefix) + date;
}

bool CInstallRecord::IsRecordText(std::string_view text, const Util::FileName& folder)
{
    if (HasMark(text))
        return true;
    // Setup wrote records without a mark once: such a text is taken for one
    // only when every line is one setup could have written there, never a
    // relative path or one that leads out of the record's folder.
    bool anyLine = false;
    std::istringstream in{std::string(text)};
    for (std::string line; std::getline(in, line);) {
        if (line.ends_with('\r'))
            line.pop_back();
        const bool written = IsHeaderLine(line) || (line.starts_with('/') && Platform::LiesBelow(line, folder.c_str(),
                                                                                                  Platform::LastLink::keep));
        if (!written)
            return false;
        anyLine = true;
    }
    return anyLine;
}

bool CInstallRecord::IsRecord(const Util::FileName& record)
{
    struct stat status;
    if (record.GetFileName() != Setup::recordFileName || lstat(record.c_str(), &status) != 0 ||
        !S_ISREG(status.st_mode))
        return false;
    try {
        return IsRecordText(Platform::ReadBoundedFile(record.c_str(), kRecordFile), record.GetDirectory());
    } catch (const Platform::FileRefused&) {
        return false;
    }
}
