// Folders that are never removed, whatever the mode.

#include "PurgillRun.h"
#include "TextReplace.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;
using namespace PurgillTest;

TEST(PurgillRefusalTest, NeverRemovesTheHomeFolder)
{
    // HOME of the child points into the sandbox, so a fault costs only this folder.
    const fs::path home = TestSupport::MakeScratchFolder("home");
    std::ofstream(home / "settings.txt") << "content";
    const fs::path scratch = TestSupport::MakeScratchFolder("refusal");
    fs::create_directory_symlink(home, scratch / "link-to-home");

    for (const char* spelling : {"{H}", "{H}/", "{H}/.", "{H}/../home", "{L}/"}) {
        for (bool recursive : {false, true}) {
            const std::string path =
                ReplaceAll(ReplaceAll(spelling, "{H}", home.string()), "{L}", (scratch / "link-to-home").string());
            SCOPED_TRACE(path + (recursive ? " -recurse" : ""));
            std::vector<std::string> arguments{"-dir=\"" + path + "\""};
            if (recursive)
                arguments.push_back("-recurse");

            const Outcome outcome = RunPurgill(arguments, home);

            EXPECT_EQ(outcome.exitCode, 1);
            EXPECT_EQ(outcome.errorText,
                      "Orvane Configuration Program Setup: Failed to delete " + path + ".\nOperation not permitted\n");
            EXPECT_TRUE(fs::exists(home / "settings.txt"));
        }
    }
}

TEST(PurgillRefusalTest, NeverRemovesTheRootFolder)
{
    // Plain mode only: if the refusal failed, an attempt on "/" in plain mode still harms nothing.
    const fs::path home = TestSupport::MakeScratchFolder("home");
    for (const char* path : {"/", "//", "/.", "/tmp/.."}) {
        SCOPED_TRACE(path);
        const Outcome outcome = RunPurgill({"-dir=\"" + std::string(path) + "\""}, home);
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(outcome.errorText,
                  "Orvane Configuration Program Setup: Failed to delete " + std::string(path) +
                      ".\nOperation not permitted\n");
    }
}

TEST(PurgillRefusalTest, EmptyOrMissingPathIsRefusedInEitherMode)
{
    const fs::path home = TestSupport::MakeScratchFolder("home");
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, {"-wait=0", "-recurse"}, {"-dir=/no/quote"}, {"-dir=\"\""},
          {"-recurse", "-dir=\"\""}, {"-recurse", "-dir=\""}}) {
        const Outcome outcome = RunPurgill(arguments, home);
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(outcome.errorText, "");
    }
}
