/*
 * Runs the setup program as a child process for the tests, either directly or by way of the
 * command in an installed desktop entry. The entry readers yield the command words and working
 * folder, StartSetup launches the program, and RunSetup waits for it and reduces the outcome to
 * one number. RemoveThroughTheRemoveEntry chains these steps to carry out a removal as the menu
 * entry would.
 */
#include "MenuEntries.h"

#include "platform/DesktopEntry.h"
#include "setup/engine/SetupEngine.h"
#include "support/DesktopEntryReading.h"
#include "../engine/Files.h"
#include "uiframework/app/AppBase.h"
#include "uiframework/app/SingleInstance.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace SetupTest {
// Drops two-character words that start with '%', the field codes a desktop fills in when it
// launches an entry: "setup -u %f" gives "setup" and "-u".
std::vector<std::string> ExecOf(const fs::path& entry)
{
    std::vector<std::string> words = TestSupport::ExecOfEntry(entry);
    std::erase_if(words, [](const std::string& word) { return word.size() == 2 && word[0] == '%'; });
    return words;
}

fs::path PathOf(const fs::path& entry)
{
    return TestSupport::DesktopEntryKeys(TestFiles::ReadText(entry))["Path"];
}

// Returns without waiting for the child. The caller must keep the result alive, since destroying a
// running QProcess kills it.
std::unique_ptr<QProcess> StartSetup(const fs::path& program, const std::vector<std::string>& arguments,
                                     const fs::path& workingFolder, const QProcessEnvironment& environment,
                                     const std::function<void()>& inChild, QProcess::ProcessChannelMode channels)
{
    // The tests' own setup application may hold setup's mark in this sandbox:
    // the setup started here must not find it and hand its work over to it.
    const Util::String mark = MFCUtil::CAppBase::s_appInfo[MFCUtil::CAppBase::ROW_SETUP].GetMutexName();
    fs::remove(MFCUtil::InstanceLockPath(mark));
    fs::remove(MFCUtil::InstanceSocketPath(mark));

    auto setup = std::make_unique<QProcess>();
    setup->setProcessChannelMode(channels);
    setup->setProcessEnvironment(environment);
    setup->setWorkingDirectory(QString::fromStdString(workingFolder.string()));
    // Runs in the child between fork and exec, so it affects the started program and not the
    // tests.
    if (inChild)
        setup->setChildProcessModifier(inChild);
    QStringList list;
    for (const std::string& argument : arguments)
        list << QString::fromStdString(argument);
    setup->start(QString::fromStdString(program.string()), list);
    return setup;
}

// Gives the exit code, or -1 if setup failed to start, crashed or ran past two minutes. With
// `said`, standard output is captured there while errors still reach the test's own output.
int RunSetup(const fs::path& program, const std::vector<std::string>& arguments, const fs::path& workingFolder,
             const QProcessEnvironment& environment, const std::function<void()>& inChild, std::string* said)
{
    const std::unique_ptr<QProcess> setup =
        StartSetup(program, arguments, workingFolder, environment, inChild,
                   said ? QProcess::ForwardedErrorChannel : QProcess::ForwardedChannels);
    const bool ended = setup->waitForFinished(120000);
    if (!ended) {
        setup->kill();
        // Waits for the killed child to be gone before its remaining output is read.
        setup->waitForFinished();
    }
    if (said)
        *said = setup->readAllStandardOutput().toStdString();
    return ended && setup->exitStatus() == QProcess::NormalExit ? setup->exitCode() : -1;
}

// Removes just a leading "env" word, so {"env", "/x/setup", "-u"} becomes {"/x/setup", "-u"}.
// Assignments after it would stay.
std::vector<std::string> ProgramCommand(std::vector<std::string> command)
{
    if (!command.empty() && command.front() == "env")
        command.erase(command.begin());
    return command;
}

int RemoveThroughTheRemoveEntry(const fs::path& entries, const fs::path& installed,
                                const QProcessEnvironment& environment, std::string* said)
{
    const fs::path entry = entries / Platform::DesktopEntryFileName(Setup::removeEntryName);
    const std::vector<std::string> command = ProgramCommand(ExecOf(entry));
    EXPECT_EQ(command, (std::vector<std::string>{(installed / "setup").string(), "-u"}));
    EXPECT_EQ(PathOf(entry), installed);
    // The expectations above don't stop the function, so an empty command has to be caught before
    // command[0] is used.
    if (command.empty())
        return -1;
    // Puts the test build of setup at the path the entry names, overwriting the installed one, so
    // the run still starts from there with the entry's own arguments.
    fs::copy_file(SETUP_CLICKED_THROUGH, command[0], fs::copy_options::overwrite_existing);
    return RunSetup(command[0], {command.begin() + 1, command.end()}, PathOf(entry), environment, {}, said);
}

}  // namespace SetupTest
