#include "shared/uiframework/UiTestApp.h"

#include "support/Sandbox.h"
#include "platform/LocalSocket.h"
#include "uiframework/app/SingleInstance.h"

#include <QEventLoop>
#include <QProcess>
#include <QSignalSpy>
#include <QTimer>
#include <QWidget>

#include <sys/socket.h>
#include <poll.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <thread>

using namespace MFCUtil;

namespace {

const char* const kChildRole = "ORVANE_INSTANCE_CHILD_SANDBOX";

class SingleInstanceTest : public UiTest::UiTest {};

// Runs in a second process started by the test below: it shares the first
// process's sandbox (where its application object made its mark) and asks the running instance to come forward.
TEST(SingleInstanceChild, ReachTheRunningInstance)
{
    const char* sandbox = std::getenv(kChildRole);
    if (!sandbox)
        GTEST_SKIP() << "runs only as the second instance";
    setenv("ORVANE_SANDBOX", sandbox, 1);
    // This process's application object tries the first one's mark, finds it
    // taken and so holds none of its own.
    setenv("ORVANE_TEST_PROCESS_SANDBOX", sandbox, 1);
    ::UiTest::App();
    const std::unique_ptr<CRunningInstance> running = CAppBase::s_appInfo[0].FindRunningInstance();
    ASSERT_TRUE(running);
    EXPECT_TRUE(running->Activate({"house.svl", "two words"}));
}

TEST_F(SingleInstanceTest, SecondProcessReachesTheFirstThroughItsMark)
{
    QWidget mainWindow;
    ::UiTest::App().SetMainWnd(&mainWindow);
    QSignalSpy activated(&::UiTest::App(), &CAppBase::InstanceActivated);

    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kChildRole, QString::fromStdString(TestSupport::ProcessSandboxPath().string()));
    second.setProcessEnvironment(environment);
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    QEventLoop loop;
    QObject::connect(&second, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);  // a hung child must not hang the suite
    second.start("/proc/self/exe", {"--gtest_filter=SingleInstanceChild.*"});
    loop.exec();

    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    // The request reaches the application through its event loop, which the
    // child's end may have left before running it.
    if (activated.isEmpty())
        activated.wait(60000);
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated[0][0].toStringList(), (QStringList{"house.svl", "two words"}));
    EXPECT_EQ(mainWindow.property("orvaneInstance").toUInt(), 0x12349321u);
    ::UiTest::App().SetMainWnd(nullptr);
}

TEST_F(SingleInstanceTest, ProbeForAProgramThatIsNotRunningFindsNothingAndLeavesNoMark)
{
    const CAppBase::AppInfo& other = CAppBase::s_appInfo[5];
    const std::filesystem::path lock = InstanceLockPath(other.GetMutexName());
    EXPECT_FALSE(other.FindRunningInstance());
    EXPECT_FALSE(std::filesystem::exists(lock));
    {
        CInstanceMark ended(other.GetMutexName());  // an instance that has ended
        EXPECT_TRUE(ended.IsFirst());
    }
    EXPECT_FALSE(other.FindRunningInstance());
}

// A program whose own thread is busy (still starting, opening a large
// document) answers a probe at once: another instance's start does not wait
// for it. The probe runs beside this thread, which handles no events meanwhile.
TEST_F(SingleInstanceTest, ABusyInstanceStillAnswersAProbe)
{
    const CAppBase::AppInfo& other = CAppBase::s_appInfo[5];
    CInstanceMark mark(other.GetMutexName());
    ASSERT_TRUE(mark.IsFirst());
    mark.SetInstanceNumber(other.instanceNumber);
    QString answer;
    std::thread probe([&] { answer = CRunningInstance::Request(InstanceSocketPath(other.GetMutexName()), "PROBE"); });
    probe.join();
    EXPECT_EQ(answer, QString::number(other.instanceNumber));
}

// A peer that sends more than a request without ending it is let go; the mark
// goes on answering the others.
TEST_F(SingleInstanceTest, APeerSendingAnEndlessRequestIsLetGo)
{
    const CAppBase::AppInfo& other = CAppBase::s_appInfo[5];
    CInstanceMark mark(other.GetMutexName());
    ASSERT_TRUE(mark.IsFirst());
    mark.SetInstanceNumber(other.instanceNumber);
    const std::filesystem::path socketPath = InstanceSocketPath(other.GetMutexName());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const Platform::Descriptor endless = Platform::ConnectLocal(socketPath, deadline);
    ASSERT_TRUE(endless.IsOpen());
    bool letGo = false;
    for (int sent = 0; sent < 1000 && !letGo; ++sent)
        letGo = !Platform::WriteLocal(endless.Get(), std::string(512, 'x'), deadline);
    EXPECT_TRUE(letGo) << "the mark still reads it";
    EXPECT_EQ(CRunningInstance::Request(socketPath, "PROBE"), QString::number(other.instanceNumber));
}

// Connects to a listening socket from a process running as the user and answers
// whether the listener takes the peer for its own user. The socket lives in the
// abstract namespace, which any user may reach.
bool AcceptsPeerRunningAs(uid_t uid)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = "orvane-peer-test-" + std::to_string(::getpid());
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    EXPECT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
    ::listen(listener, 1);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setuid(uid) != 0)
            ::_exit(2);
        const int peer = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(peer, reinterpret_cast<sockaddr*>(&address), length) != 0)
            ::_exit(3);
        char byte;
        (void)!::read(peer, &byte, 1);  // stay connected until the listener is done
        ::_exit(0);
    }
    pollfd waiting{listener, POLLIN, 0};
    bool same = false;
    if (::poll(&waiting, 1, 30000) == 1) {  // a child that failed must not hang the suite
        const int connection = ::accept(listener, nullptr, nullptr);
        same = IsSameUserPeer(connection);
        ::close(connection);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(listener);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    return same;
}

TEST_F(SingleInstanceTest, OnlyPeersOfTheSameUserAreAnswered)
{
    EXPECT_TRUE(AcceptsPeerRunningAs(::getuid()));
    if (::getuid() != 0)
        GTEST_SKIP() << "another user's peer needs root to start";
    EXPECT_FALSE(AcceptsPeerRunningAs(65534));
}

}  // namespace
