#pragma once

// This test program started again, limited to one test, as a program of its
// own on a display of the test's under the desktop's accessibility bridge,
// while a reader that asks back listens on an accessibility bus of the
// test's: the reader is another process than the one it reads.
//
// The two take turns through the program's output and input: the program's
// half says that the reader's turn has come (ReadersTurn) and waits; the
// test's half hears everything the program sent until then, has its say,
// and tells the program to go on.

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

// How the program's display is set out.
enum class Desktop {
    Bare,
    // A window manager decides which window is active, as on a desktop,
    // from the program's first turn on (what the program sets up before
    // that, it sets up on the bare display).
    Managed,
};

// What the test's half does at the program's turn named `what`, once the
// reader has heard all the program sent before it.
using ReadersTurnTaken = std::function<void(const std::string& what, UiCheck::AskingReader& reader)>;

// Runs the tests `filter` names with `switchName` set in their environment
// (the program's half skips without it) until they end, meanwhile the reader
// hears, asks, and takes its turns. Checks that the program passed its test
// and ended well.
ReaderRun RunUnderAReader(const std::filesystem::path& folder, const char* switchName, const QString& filter,
                          const ReadersTurnTaken& onTurn = {},
                          const std::function<void(UiCheck::AskingReader& reader)>& atTheEnd = {},
                          Desktop desktop = Desktop::Bare);

// The program's half: the reader's turn named `what` (one line) has come;
// back when the reader says to go on. Fails when the reader went.
void ReadersTurn(const std::string& what = {});

}  // namespace Road
