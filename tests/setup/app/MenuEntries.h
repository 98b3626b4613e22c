#pragma once

// The installation's desktop entries as the desktop uses them: the command an
// entry runs and the folder it runs it in.

#include <QProcess>
#include <QProcessEnvironment>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace SetupTest {

// The Exec key as arguments, field codes (%f, %U, ...) left out; the entries
// setup writes quote only what needs it.
std::vector<std::string> ExecOf(const std::filesystem::path& entry);
// The Path key; empty without one.
std::filesystem::path PathOf(const std::filesystem::path& entry);

// Runs a setup program (setup's own application with its wizard clicked
// through, see tests/setup/removal) in that folder with that environment and
// waits for its end; its exit status, -1 when it did not end or was killed.
// inChild runs in the started process before setup (limits it may set).
// Starts a setup program as RunSetup does, without waiting for it.
std::unique_ptr<QProcess> StartSetup(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                                     const std::filesystem::path& workingFolder,
                                     const QProcessEnvironment& environment,
                                     const std::function<void()>& inChild = {},
                                     QProcess::ProcessChannelMode channels = QProcess::ForwardedChannels);
// said, when given, gets what setup wrote on standard output: the
// clicked-through setup writes there what its user reads (each progress
// page's lines, the last page's text).
int RunSetup(const std::filesystem::path& program, const std::vector<std::string>& arguments,
             const std::filesystem::path& workingFolder, const QProcessEnvironment& environment,
             const std::function<void()>& inChild = {}, std::string* said = nullptr);

// Removes the installation in installed through its "Remove" entry as the
// desktop starts it: its command in its working folder (Path=), with setup's
// own application behind it (the installed setup is replaced by the clicked
// through one). Returns setup's exit status (-1 when it did not end); the
// folder remover may still be at work.
int RemoveThroughTheRemoveEntry(const std::filesystem::path& entries, const std::filesystem::path& installed,
                                const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                                std::string* said = nullptr);
// The program an entry's command starts: its first word, or the one after
// "env" when the entry starts the program through env.
std::vector<std::string> ProgramCommand(std::vector<std::string> command);

}  // namespace SetupTest
