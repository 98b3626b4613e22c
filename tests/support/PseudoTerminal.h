#pragma once

// A pseudo-terminal of the test's own: the one device a test may open as a
// port. Header only; both ends close with it.

#include <gtest/gtest.h>

#include <pty.h>
#include <string>
#include <unistd.h>

namespace TestSupport {

struct PseudoTerminal {
    PseudoTerminal()
    {
        char name[256] = {};
        EXPECT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
        path = name;
    }
    ~PseudoTerminal()
    {
        close(master);
        close(slave);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    int master = -1, slave = -1;
    std::string path;
};

}  // namespace TestSupport
