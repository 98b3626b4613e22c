#include "setup/engine/InstallRecord.h"

#include "foundation/Exception.h"
#include "platform/AtomicFile.h"

#include <cerrno>
#include <ctime>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

namespace {

std::string Trimmed(std::string line)
{
    Util::String text(line);
    text.Trim();
    return text;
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
    if (!text.empty() && text.back() != '\n')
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
    return Util::String::Format("# Created by installation on %s", date);
}
