#pragma once

// This test program started again, limited to one test, as a program of its
// own on a display of the test's under the desktop's accessibility bridge,
// while a reader that asks back listens on an accessibility bus of the
// test's: the reader is another process than the one it reads.

#include "uicheck/ReaderBus.h"

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <filesystem>
#include <functional>
#include <string>

namespace Road {

struct ReaderRun {
    std::string output;
    // Why the run could not be made (the test skips); empty when it ran.
    std::string missing;
};

// Runs the tests `filter` names with `switchName` set in their environment
// (the program's half skips without it) until they end; each line the
// program prints goes to onLine, meanwhile the reader hears and asks. Checks
// that the program passed its test and ended well.
ReaderRun RunUnderAReader(
    const std::filesystem::path& folder, const char* switchName, const QString& filter,
    const std::function<void(const QByteArray& line, UiCheck::AskingReader& reader, QProcess& program)>& onLine = {},
    const std::function<void(UiCheck::AskingReader& reader)>& atTheEnd = {});

}  // namespace Road
