#include "platform/LocalSocket.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

#include <sys/stat.h>

namespace {

using namespace std::chrono_literals;

Platform::LocalDeadline In(std::chrono::milliseconds time)
{
    return std::chrono::steady_clock::now() + time;
}

TEST(LocalSocket, ALineGoesToTheListenerAndItsReplyComesBack)
{
    const std::filesystem::path path = TestSupport::MakeScratchFolder("local") / "mark.socket";
    const Platform::Descriptor listener = Platform::ListenLocal(path);
    ASSERT_TRUE(listener.IsOpen());
    const Platform::Descriptor client = Platform::ConnectLocal(path, In(5s));
    ASSERT_TRUE(client.IsOpen());
    const Platform::Descriptor server = Platform::AcceptLocal(listener.Get());
    ASSERT_TRUE(server.IsOpen());
    EXPECT_FALSE(Platform::AcceptLocal(listener.Get()).IsOpen()) << "only one peer connected";

    ASSERT_TRUE(Platform::WriteLocal(client.Get(), "PORT\tCOM3\n", In(5s)));
    EXPECT_EQ(Platform::ReadLocalLine(server.Get(), In(5s)), "PORT\tCOM3");
    ASSERT_TRUE(Platform::WriteLocal(server.Get(), "3\nleft over", In(5s)));
    EXPECT_EQ(Platform::ReadLocalLine(client.Get(), In(5s)), "3");
}

// Whatever an ended program left at the path, the listener takes it, and only
// the owner may connect to the socket file.
TEST(LocalSocket, TheListenersFileIsTheOwnersAloneWhateverWasLeftThere)
{
    const std::filesystem::path folder = TestSupport::MakeScratchFolder("local");
    const struct {
        const char* left;
        void (*leave)(const std::filesystem::path&);
    } cases[] = {
        {"nothing", [](const std::filesystem::path&) {}},
        {"a file", [](const std::filesystem::path& path) { std::ofstream(path) << "stale"; }},
        {"the socket of an ended listener",
         [](const std::filesystem::path& path) { (void)Platform::ListenLocal(path); }},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.left);
        const std::filesystem::path path = folder / "mark.socket";
        testCase.leave(path);
        const Platform::Descriptor listener = Platform::ListenLocal(path);
        ASSERT_TRUE(listener.IsOpen());
        struct stat status {};
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        EXPECT_TRUE(S_ISSOCK(status.st_mode));
        EXPECT_EQ(status.st_mode & 07777, 0600u);
        EXPECT_TRUE(Platform::ConnectLocal(path, In(5s)).IsOpen());
        std::filesystem::remove(path);
    }
}

TEST(LocalSocket, NoListenerNoLineOrATooLongPathEndInFailure)
{
    const std::filesystem::path folder = TestSupport::MakeScratchFolder("local");
    EXPECT_FALSE(Platform::ConnectLocal(folder / "nobody.socket", In(5s)).IsOpen());
    EXPECT_FALSE(Platform::ListenLocal(folder / std::string(120, 'x')).IsOpen());

    const std::filesystem::path path = folder / "mark.socket";
    const Platform::Descriptor listener = Platform::ListenLocal(path);
    const Platform::Descriptor client = Platform::ConnectLocal(path, In(5s));
    ASSERT_TRUE(client.IsOpen());
    {
        const Platform::Descriptor server = Platform::AcceptLocal(listener.Get());
        ASSERT_TRUE(Platform::WriteLocal(server.Get(), "no end of line", In(5s)));
        EXPECT_EQ(Platform::ReadLocalLine(client.Get(), In(50ms)), std::nullopt) << "a peer that says no whole line";
    }
    EXPECT_EQ(Platform::ReadLocalLine(client.Get(), In(5s)), std::nullopt) << "a peer that went";
    EXPECT_FALSE(Platform::WriteLocal(client.Get(), "PROBE\n", In(5s))) << "a peer that went";
}

}  // namespace
