// The command line as the program reads it before anything else starts.

#include "app/AppSettings.h"
#include "app/StartOptions.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks how a command line becomes StartOptions and what is derived from them. Parse puts a
// program name in front of the test's arguments, as main would receive them, and hands them to
// ParseStartOptions; the result is checked directly or passed on to CheckDocumentSwitches,
// DocumentActionOf or RewrittenArguments. The start port and the simulated flash geometry are
// checked with plain values instead. The last test runs the built program as a child process and
// judges its exit code and printed text.
StartOptions Parse(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "Sysloom");
    // The pointers are collected only after the insert above, which may move the strings. They
    // stay valid until Parse returns, so the options must not hold on to them.
    std::vector<const char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    // Unlike main's argv, this one has no null pointer after the last entry: the count is the only
    // bound the parser gets.
    return ParseStartOptions(static_cast<int>(argv.size()), argv.data());
}

TEST(StartOptionsTest, SwitchesAndTheDocumentAreTold)
{
    const StartOptions none = Parse({});
    EXPECT_TRUE(none.error.empty());
    EXPECT_TRUE(none.document.empty());
    EXPECT_TRUE(none.updateChecks);
    EXPECT_TRUE(none.handleExceptions);
    EXPECT_FALSE(none.developerMode || none.autoStore || none.autoSave || none.convertOvl);

    // The switch takes no value of its own: the path after -d must end up as the document.
    const StartOptions store = Parse({"-d", "/home/user/system.ovl"});
    EXPECT_TRUE(store.error.empty()) << store.error;
    EXPECT_TRUE(store.autoStore);
    EXPECT_EQ(store.document, "/home/user/system.ovl");

    // Switches may stand on either side of the document: -grelt comes after lounge.ovl and still
    // counts.
    const StartOptions several = Parse({"-m", "-noupdatechecks", "-convert-OVL", "lounge.ovl", "-grelt"});
    EXPECT_TRUE(several.error.empty()) << several.error;
    EXPECT_TRUE(several.developerMode);
    EXPECT_FALSE(several.updateChecks);
    EXPECT_TRUE(several.convertOvl);
    EXPECT_TRUE(several.grelt);
    EXPECT_EQ(several.document, "lounge.ovl");

    // A path that begins with "/" is the document, however short.
    EXPECT_EQ(Parse({"/m"}).document, "");
    EXPECT_EQ(Parse({"/tmp/m"}).document, "/tmp/m");
}

TEST(StartOptionsTest, RefusedCommandLinesSayWhy)
{
    EXPECT_EQ(Parse({"a.ovl", "b.ovl"}).error, "Failed to parse command line");
    const StartOptions unknown = Parse({"-frobnicate"});
    EXPECT_FALSE(unknown.error.empty());
    EXPECT_NE(unknown.error.find("frobnicate"), Util::String::npos) << unknown.error;

    // A switch that lacks its document is reported by a separate check on the parsed options, in a
    // text that names the switch. An empty string means there is nothing to report, as for -auto
    // with x.ovl.
    EXPECT_EQ(CheckDocumentSwitches(Parse({"-d"})),
              "You must specify a document in conjunction with the -d switch (auto store to product).\n"
              "Has the document name been taken as the argument to -d?");
    EXPECT_EQ(CheckDocumentSwitches(Parse({"-auto"})),
              "You must specify a document in conjunction with the -auto switch (auto resave to file).\n"
              "Has the document name been taken as the argument to -auto?");
    EXPECT_EQ(CheckDocumentSwitches(Parse({"-auto", "x.ovl"})), "");
}

TEST(StartOptionsTest, TheSwitchesTellTheDocumentOneAction)
{
    // When switches are combined one action wins: -auto over -d, and -convert-OVL over -auto.
    const struct {
        std::vector<std::string> arguments;
        DocumentAction action;
    } cases[] = {
        {{"x.ovl"}, DocumentAction::None},
        {{"-d", "x.ovl"}, DocumentAction::StoreToController},
        {{"-auto", "x.ovl"}, DocumentAction::SaveAndExit},
        {{"-d", "-auto", "x.ovl"}, DocumentAction::SaveAndExit},
        {{"-auto", "-convert-OVL", "x.ovl"}, DocumentAction::WriteParameters},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DocumentActionOf(Parse(c.arguments)), c.action) << c.arguments.front();
}

TEST(StartOptionsTest, TheRestOfTheProgramSeesOnlyTheDocument)
{
    // The switches are dropped and the program name stays first, so -m -d x.ovl leaves two
    // entries.
    EXPECT_EQ(RewrittenArguments("Sysloom", Parse({"-m", "-d", "x.ovl"})),
              (std::vector<Util::String>{"Sysloom", "x.ovl"}));
    EXPECT_EQ(RewrittenArguments("Sysloom", Parse({"-m"})), (std::vector<Util::String>{"Sysloom"}));
}

// A saved port is the user's choice, COM1 picked as any other; only with none
// saved, or with the COM1 earlier versions saved as their fallback while it is
// absent, does the start take the first port found.
TEST(StartOptionsTest, TheStartPortIsTheSavedOneAndOnlyAnUnchosenPortGivesWay)
{
    // COM1 is left out on purpose: a start on the first port found then shows as COM2 and cannot
    // be confused with the COM1 fallback.
    const Util::Vector<Util::String> ports{"COM2", "COM3", "USB1"};
    // A saved port found in the list comes back in the list's spelling, so com3 gives COM3. One
    // that is absent, like COM7, is kept all the same. With nothing saved and no ports the answer
    // is COM1.
    const struct {
        const char* saved;
        bool picked;
        Util::Vector<Util::String> ports;
        const char* start;
    } cases[] = {
        {"COM3", true, ports, "COM3"},
        {"COM7", true, ports, "COM7"},
        {"com3", true, ports, "COM3"},
        {"COM1", true, ports, "COM1"},
        {"", false, ports, "COM2"},
        {"", false, {}, "COM1"},
        {"COM1", true, {}, "COM1"},
        {"COM7", true, {}, "COM7"},
        // Saved by an earlier version, which marked no port as picked.
        {"COM3", false, ports, "COM3"},
        {"COM7", false, {}, "COM7"},
        {"COM1", false, ports, "COM2"},
        {"com1", false, ports, "COM2"},
        {"COM1", false, {}, "COM1"},
        {"COM1", false, {"COM1", "COM2"}, "COM1"},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(ChooseStartPort(entry.saved, entry.picked, entry.ports), entry.start)
            << entry.saved << (entry.picked ? " picked" : " unmarked") << " among " << entry.ports.size();
}

TEST(StartOptionsTest, SimulatedModelsOutsideTheTableHaveNoFlashLayout)
{
    const FlashGeometry lurvo = SimulatedFlashGeometry(27);
    EXPECT_EQ(lurvo.flashBase, 0x14000u);
    EXPECT_EQ(lurvo.flashLayout, 5);
    // A model the table lacks yields zeros for both base and layout.
    const FlashGeometry unknown = SimulatedFlashGeometry(999);
    EXPECT_EQ(unknown.flashBase, 0u);
    EXPECT_EQ(unknown.flashLayout, 0);
}

// The program itself, started as a user would: asking for help or naming a
// switch it does not take prints the usage instead of opening the window.
TEST(StartOptionsTest, HelpAndUnknownSwitchesPrintTheUsage)
{
    struct Case {
        QStringList arguments;
        int status;
        bool onStandardOutput;
    };
    // In the refused rows the unknown switch must stand last, because the check of the error text
    // below takes arguments.last() as the name to expect.
    const Case cases[] = {
        {{QStringLiteral("--help")}, 0, true},
        {{QStringLiteral("-m"), QStringLiteral("-h")}, 0, true},
        {{QStringLiteral("-frobnicate")}, 2, false},
        {{QStringLiteral("lounge.ovl"), QStringLiteral("--verbose")}, 2, false},
        {{QStringLiteral("--bogus")}, 2, false},
    };
    for (const Case& test : cases) {
        QProcess program;
        // No display: a program that tried to open its window would fail to
        // start its platform instead of printing.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("none-such"));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(SYSLOOM_PROGRAM), test.arguments);
        // The wait is bounded so that a program that fails to end cannot hang the test. On a
        // timeout the assertion leaves the test, and the QProcess destructor kills the child.
        ASSERT_TRUE(program.waitForFinished(20000)) << test.arguments.join(' ').toStdString();
        const QString output = QString::fromLocal8Bit(program.readAllStandardOutput());
        const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
        SCOPED_TRACE(test.arguments.join(' ').toStdString() + "\n" + output.toStdString() + errors.toStdString());
        // The exit code below means something only after a normal exit, not after a crash.
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), test.status);
        const QString& usage = test.onStandardOutput ? output : errors;
        // The usage need not come first: on a refusal the line naming the unknown option precedes
        // it.
        EXPECT_TRUE(usage.startsWith(QStringLiteral("Usage: Sysloom")) || usage.contains(QStringLiteral("\nUsage: Sysloom")));
        // The space after each switch keeps a longer one that begins with the same letters from
        // passing for it.
        for (const char* documented : {"-d ", "-auto ", "-convert-OVL ", "-m "})
            EXPECT_TRUE(usage.contains(QLatin1String(documented))) << documented;
        if (!test.onStandardOutput) {
            EXPECT_TRUE(errors.startsWith(QStringLiteral("unknown option ") + test.arguments.last() + "\n"))
                << "the refused switch is named as it was typed";
            EXPECT_FALSE(errors.contains(QStringLiteral("expected one of"))) << "no internal switch names";
        }
    }
}

}  // namespace
