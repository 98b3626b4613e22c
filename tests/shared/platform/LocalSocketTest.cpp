/*
 * Each test holds both ends of a local socket in one thread: it listens at a path, connects a
 * client, accepts the server end and passes short lines between the two. In gives each connect,
 * write and read a deadline of its own, while DeepFolder and FitsASocketFile divide paths into
 * those that can be a socket file and those that are too long. The listener must exist before a
 * client connects, and the client before AcceptLocal is called. Failure shows as a descriptor that
 * is not open, an empty optional or false.
 */
#include "platform/LocalSocket.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <sys/un.h>

namespace {

using namespace std::chrono_literals;

// The deadline is a point on the steady clock, so a change of the system time doesn't move it. It
// starts to run when In is called, which is why every call below makes a new one.
Platform::LocalDeadline In(std::chrono::milliseconds time)
{
    return std::chrono::steady_clock::now() + time;
}

// Longer than a socket file's path may be (108 bytes), as under a deep
// temporary folder.
std::filesystem::path DeepFolder()
{
    // The two added names alone take 122 bytes with their separators, so the path passes 108 bytes
    // wherever the scratch folder lies. Each name has only 60 bytes because a file system commonly
    // refuses a single name above 255.
    const std::filesystem::path folder = TestSupport::MakeScratchFolder("local") / std::string(60, 'd') / std::string(60, 'e');
    std::filesystem::create_directories(folder);
    return folder;
}

// Whether a socket file may stand at the path.
bool FitsASocketFile(const std::filesystem::path& path)
{
    // The comparison is strict because the terminating null needs a byte too: with a field of 108
    // bytes, a path of 107 fits and one of 108 does not.
    return path.native().size() < sizeof(sockaddr_un::sun_path);
}

TEST(LocalSocket, ALineGoesToTheListenerAndItsReplyComesBack)
{
    const struct {
        const char* where;
        std::filesystem::path path;
    } cases[] = {
        {"in the scratch folder", TestSupport::MakeScratchFolder("local") / "mark.socket"},
        {"in a folder too deep for a socket file", DeepFolder() / "mark.socket"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.where);
        const Platform::Descriptor listener = Platform::ListenLocal(testCase.path);
        ASSERT_TRUE(listener.IsOpen()) << std::strerror(errno);
        const Platform::Descriptor client = Platform::ConnectLocal(testCase.path, In(5s));
        ASSERT_TRUE(client.IsOpen());
        // The connection already waits in the listener's queue, so accepting it after the connect
        // needs no second thread.
        const Platform::Descriptor server = Platform::AcceptLocal(listener.Get());
        ASSERT_TRUE(server.IsOpen());
        // With no peer waiting, AcceptLocal has to come back with a descriptor that is not open.
        // If it waited for a peer, this test would hang here.
        EXPECT_FALSE(Platform::AcceptLocal(listener.Get()).IsOpen()) << "only one peer connected";

        ASSERT_TRUE(Platform::WriteLocal(client.Get(), "PORT\tCOM3\n", In(5s)));
        EXPECT_EQ(Platform::ReadLocalLine(server.Get(), In(5s)), "PORT\tCOM3");
        // The bytes after the line end must not hold up the first line or become part of it: the
        // client gets "3" although "left over" has no end of its own.
        ASSERT_TRUE(Platform::WriteLocal(server.Get(), "3\nleft over", In(5s)));
        EXPECT_EQ(Platform::ReadLocalLine(client.Get(), In(5s)), "3");
    }
}

// Each path too long for a socket file has a socket of its own, held by one
// listener at a time, and nobody else's.
TEST(LocalSocket, EveryPathTooLongForAFileHasASocketOfItsOwn)
{
    const std::filesystem::path deep = DeepFolder();
    const std::filesystem::path first = deep / "first.socket";
    const std::filesystem::path second = deep / "second.socket";
    // Without this the test could pass on an ordinary socket file and prove nothing about long
    // paths.
    ASSERT_FALSE(FitsASocketFile(first));
    EXPECT_FALSE(Platform::ConnectLocal(first, In(5s)).IsOpen()) << "nobody listens yet";
    const Platform::Descriptor listener = Platform::ListenLocal(first);
    ASSERT_TRUE(listener.IsOpen()) << std::strerror(errno);
    EXPECT_FALSE(Platform::ListenLocal(first).IsOpen()) << "held by the first listener";
    EXPECT_FALSE(Platform::ConnectLocal(second, In(5s)).IsOpen()) << "another path, another socket";
    EXPECT_FALSE(std::filesystem::exists(first)) << "no file is made";
    // The same file name in another deep folder is another socket too.
    const std::filesystem::path elsewhere = DeepFolder() / "x" / "first.socket";
    EXPECT_FALSE(Platform::ConnectLocal(elsewhere, In(5s)).IsOpen());
    // The refused second listener and the failed connects must have left the first listener
    // working.
    EXPECT_TRUE(Platform::ConnectLocal(first, In(5s)).IsOpen());
}

// Whatever an ended program left at the path, the listener takes it, and only
// the owner may connect to the socket file.
TEST(LocalSocket, TheListenersFileIsTheOwnersAloneWhateverWasLeftThere)
{
    const std::filesystem::path folder = TestSupport::MakeScratchFolder("local");
    // The last case drops the descriptor that ListenLocal returns, which ends that listener before
    // the real one starts at the same path.
    const struct {
        const char* left;
        void (*leave)(const std::filesystem::path&);
    } cases[] = {
        {"nothing", [](const std::filesystem::path&) {}},
        {"a file", [](const std::filesystem::path& path) { std::ofstream(path) << "stale"; }},
        {"the socket of an ended listener",
         [](const std::filesystem::path& path) { (void)Platform::ListenLocal(path); }},
    };
    // A path that is too long gets no file, so there would be nothing for stat to look at below.
    if (!FitsASocketFile(folder / "mark.socket"))
        GTEST_SKIP() << "the sandbox's path is too long for a socket file: " << folder;
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.left);
        const std::filesystem::path path = folder / "mark.socket";
        testCase.leave(path);
        const Platform::Descriptor listener = Platform::ListenLocal(path);
        ASSERT_TRUE(listener.IsOpen());
        struct stat status {};
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        EXPECT_TRUE(S_ISSOCK(status.st_mode));
        // The mask keeps the set-user, set-group and sticky bits as well, so an extra bit of those
        // fails the comparison too.
        EXPECT_EQ(status.st_mode & 07777, 0600u);
        EXPECT_TRUE(Platform::ConnectLocal(path, In(5s)).IsOpen());
        // The path is emptied so that the next case meets only what it leaves there itself.
        std::filesystem::remove(path);
    }
}

TEST(LocalSocket, NoListenerOrNoLineEndInFailure)
{
    const std::filesystem::path folder = TestSupport::MakeScratchFolder("local");
    EXPECT_FALSE(Platform::ConnectLocal(folder / "nobody.socket", In(5s)).IsOpen());

    const std::filesystem::path path = folder / "mark.socket";
    const Platform::Descriptor listener = Platform::ListenLocal(path);
    const Platform::Descriptor client = Platform::ConnectLocal(path, In(5s));
    ASSERT_TRUE(client.IsOpen());
    {
        // The server end lives only in this block. Its closing at the brace is what turns the
        // silent peer into one that went.
        const Platform::Descriptor server = Platform::AcceptLocal(listener.Get());
        ASSERT_TRUE(Platform::WriteLocal(server.Get(), "no end of line", In(5s)));
        // This read has to run until its deadline, hence the short 50 ms. The part of a line that
        // did arrive is not handed out as if it were whole.
        EXPECT_EQ(Platform::ReadLocalLine(client.Get(), In(50ms)), std::nullopt) << "a peer that says no whole line";
    }
    EXPECT_EQ(Platform::ReadLocalLine(client.Get(), In(5s)), std::nullopt) << "a peer that went";
    // Writing to a stream whose other end is closed normally raises SIGPIPE, which would end the
    // test program. The write has to return false instead.
    EXPECT_FALSE(Platform::WriteLocal(client.Get(), "PROBE\n", In(5s))) << "a peer that went";
}

}  // namespace
