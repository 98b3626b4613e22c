#include "setup/engine/InstallRecord.h"

#include "foundation/Exception.h"
#include "platform/AtomicFile.h"

#include <ctime>
#include <fstream>
#include <sstream>
#include <system_error>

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
    if (std::ifstream existing(file.c_str(), std::ios::binary); existing) {
        std::ostringstream old;
        old << existing.rdbuf();
        text = old.str();
        if (!text.empty() && text.back() != '\n')
            text += "\r\n";
    }
    for (const Util::String& line : lines)
        text += line + "\r\n";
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
