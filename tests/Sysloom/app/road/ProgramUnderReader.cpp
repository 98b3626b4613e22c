/*
 * Starts this test binary again as a child and serves a reader in this process while the child
 * works. RunUnderAReader alternates between the reader's events and the child's output; a line
 * beginning with kReadersTurn runs the callback, after which kGoOn is written to the child's
 * input. ReadersTurn is the child's end: it prints that line and waits for the answer.
 */
#include "ProgramUnderReader.h"

#include "VirtualDisplay.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QSocketNotifier>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include <unistd.h>

namespace Road {

namespace {

// What the program says when the reader's turn comes, and answers to go on.
constexpr char kReadersTurn[] = "the reader's turn:";
constexpr char kGoOn[] = "go on\n";

}  // namespace

ReaderRun RunUnderAReader(const std::filesystem::path& folder, const char* switchName, const QString& filter,
                          const ReadersTurnTaken& onTurn,
                          const std::function<void(UiCheck::AskingReader& reader)>& atTheEnd, Desktop desktop)
{
    ReaderRun run;
    for (const std::string& missing :
         {SetupTest::VirtualDisplay::Missing(), UiCheck::ReaderBus::Missing(),
          desktop == Desktop::Managed ? SetupTest::VirtualDisplay::WindowManagerMissing() : std::string()})
        if (!missing.empty()) {
            run.missing = missing;
            return run;
        }
    // The reader's own event loop: it hears the program's events there.
    int argc = 1;
    char name[] = "reader";
    char* argv[] = {name, nullptr};
    QCoreApplication readerLoop(argc, argv);
    SetupTest::VirtualDisplay display;
    EXPECT_FALSE(display.Name().isEmpty()) << "the virtual display did not start";
    UiCheck::ReaderBus bus(folder / "bus");
    EXPECT_FALSE(bus.AccessibilityBus().isEmpty()) << "the accessibility bus did not start";
    UiCheck::AskingReader reader(bus.AccessibilityBus());
    EXPECT_TRUE(reader.Listening()) << "the registry did not take the reader";
    // EXPECT only records a failure, so the run has to be left here by hand; missing stays empty,
    // and the test fails rather than skips.
    if (display.Name().isEmpty() || !reader.Listening() || ::testing::Test::HasFailure())
        return run;

    QProcess program;
    QProcessEnvironment environment = bus.ProgramEnvironment(display.Name());
    environment.insert(QString::fromLatin1(switchName), QStringLiteral("1"));
    program.setProcessEnvironment(environment);
    // Read as it comes, so that no full pipe holds the program up.
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral("/proc/self/exe"), {QStringLiteral("--gtest_filter=") + filter});
    EXPECT_TRUE(program.waitForStarted());
    bool managed = false;
    const QDeadlineTimer deadline(std::chrono::minutes(15));
    // Lines still buffered after the child has ended are worked off before the loop stops.
    while ((program.state() != QProcess::NotRunning || program.canReadLine()) && !deadline.hasExpired()) {
        // The events the program sends are heard, and asked about, meanwhile.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        program.waitForReadyRead(20);
        while (program.canReadLine()) {
            const QByteArray line = program.readLine();
            run.output += line.toStdString();
            if (!line.startsWith(kReadersTurn))
                continue;
            reader.HearAllSentBefore();
            // Set before the start is tried, so a window manager that fails is not started again
            // at the next turn.
            if (desktop == Desktop::Managed && !managed) {
                managed = true;
                EXPECT_TRUE(display.ManageWindows(folder / "window manager")) << "the window manager did not start";
            }
            // sizeof counts the closing null, hence the minus 1: the marker's 18 characters are
            // cut off and "the reader's turn: menu" leaves "menu".
            if (onTurn)
                onTurn(line.mid(int(sizeof kReadersTurn) - 1).trimmed().toStdString(), reader);
            // Sent even without a callback, since the child waits for it.
            program.write(kGoOn);
        }
    }
    if (program.state() != QProcess::NotRunning) {
        program.kill();
        program.waitForFinished();
    }
    // Picks up a last piece without a newline, which canReadLine never offers.
    run.output += program.readAll().toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << run.output;
    EXPECT_EQ(program.exitCode(), 0) << run.output;
    // An exit code of 0 also comes from a filter that matches nothing or a test that skips, so one
    // passed test is demanded.
    EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
    if (atTheEnd)
        atTheEnd(reader);
    return run;
}

void ReadersTurn(const std::string& what)
{
    QCoreApplication::processEvents();
    std::printf("%s %s\n", kReadersTurn, what.c_str());
    // Into a pipe stdout is buffered in blocks: without the flush the line could stay here while
    // both halves wait.
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    // A local event loop rather than a blocking read, so the program keeps handling events while
    // the reader has its turn.
    QEventLoop turn;
    std::string line;
    QObject::connect(&input, &QSocketNotifier::activated, &turn, [&] {
        char c = 0;
        // End of input or a read error means the other half is gone; the exit code 1 fails the
        // assertion below.
        if (read(STDIN_FILENO, &c, 1) != 1) {
            turn.exit(1);
            return;
        }
        line += c;
        if (c != '\n')
            return;
        if (line == kGoOn)
            turn.exit(0);
        // Any other line is dropped and the wait goes on.
        line.clear();
    });
    ASSERT_EQ(turn.exec(), 0) << "the reader went";
}

}  // namespace Road
