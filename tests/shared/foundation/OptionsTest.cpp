/*
 * Checks how an option table turns command lines, name/value pairs and XML elements into values of
 * bound variables. The fixture binds four options to its own bool fields and feeds argument lists
 * to the parser, turning a thrown exception into its message. A test parses or reads first and
 * then looks at the fields, because the options write through the pointers they were given. The
 * later tests work below the command line: on the rules between options, on replacing table
 * entries and on writing values back as XML.
 */
#include "foundation/File.h"
#include "foundation/Options.h"
#include "foundation/XML.h"
#include "support/Sandbox.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace {

using Util::BoolOption;
using Util::EnumOption;
using Util::Options;

class CommandLine : public testing::Test {
protected:
    CommandLine()
    {
        // The second argument is the default. Two defaults are true while their fields start out
        // false, so finding c true without a switch shows that parsing applied the default.
        options.Add("u", BoolOption(&u, false), "Open the USB monitor line.");
        options.Add("c", BoolOption(&c, true), "Check.");
        options.Add("updatechecks", BoolOption(&updateChecks, true), "Automatic update checks.");
        options.Add("mode", EnumOption<bool>(&mode, false, {{"off", false}, {"on", true}}), "Mode.");
    }

    // The failure text, or "" when the command line was accepted.
    std::string Parse(std::vector<const char*> arguments)
    {
        // The parser gets a full argv, so the program name goes in at index 0 and the tables below
        // list just what follows it. The vector is taken by value, which leaves the caller's row
        // unchanged for its failure message.
        arguments.insert(arguments.begin(), "Sysloom");
        try {
            options.ParseCommandLine(static_cast<int>(arguments.size()), arguments.data(), freeArguments, true);
        } catch (const Util::Exception& error) {
            return error.GetMessage();
        }
        return "";
    }

    Options options;
    bool u = false, c = false, updateChecks = false, mode = false;
    Util::Vector<Util::String> freeArguments;
};

TEST_F(CommandLine, AppliesSwitchesAndKeepsFreeArgumentsInOrder)
{
    using Free = Util::Vector<Util::String>;
    // Names ignore case, but values do not: in "-u FALSE" the next word is no legal value, so u
    // becomes true and FALSE stays a free argument. A value may also follow the name directly
    // after a hyphen, as in "-cfalse", while "/cfalse" stays a free argument because a slash may
    // begin a path.
    const struct {
        std::vector<const char*> arguments;
        bool u, c;
        Free free;
    } cases[] = {
        {{}, false, true, {}},
        {{"-u"}, true, true, {}},
        {{"-U"}, true, true, {}},
        {{"-nou"}, false, true, {}},
        {{"-NOc"}, false, false, {}},
        {{"-u=false"}, false, true, {}},
        {{"-u", "false"}, false, true, {}},
        {{"-c", "true", "doc.ovl"}, false, true, {"doc.ovl"}},
        {{"-u", "FALSE"}, true, true, {"FALSE"}},
        {{"-cfalse"}, false, false, {}},
        {{"first.ovl", "-u", "second", "-c=false", "third"}, true, false, {"first.ovl", "second", "third"}},
        {{"/NOu"}, false, true, {}},
        {{"/u", "/c=false"}, true, false, {}},
        {{"/home/user/system.ovl", "/u/x.ovl", "/u.ovl", "/cfalse", "/", "/x"}, false, true,
         {"/home/user/system.ovl", "/u/x.ovl", "/u.ovl", "/cfalse", "/", "/x"}},
        {{"", "-u"}, true, true, {""}},
    };
    for (const auto& entry : cases) {
        std::string joined;
        for (const char* argument : entry.arguments)
            joined += std::string(" ") + argument;
        // The rows share one table, so a parse must drop what the row before left behind. "-NOc"
        // leaves c false, and the next row, "-u=false", expects c to be back at its default true.
        EXPECT_EQ(Parse(entry.arguments), "") << joined;
        EXPECT_EQ(u, entry.u) << joined;
        EXPECT_EQ(c, entry.c) << joined;
        EXPECT_EQ(freeArguments, entry.free) << joined;
    }
}

TEST_F(CommandLine, RefusesWhatItCannotApply)
{
    // Messages quote the name as typed, so "-U=true" after "-u" reports "U" although both reach
    // one option. Just one leading hyphen is removed, which makes "--u" a search for "-u". In
    // "-uu" the second u is taken as the value of the first.
    const struct {
        std::vector<const char*> arguments;
        const char* failure;
    } cases[] = {
        {{"-u=True"}, "\"True\" does not match any of the legal values {true|false}"},
        {{"-u", "-u"}, "\"u\" may only be specified once."},
        {{"-u", "-U=true"}, "\"U\" may only be specified once."},
        {{"-x"}, "Unrecognized option \"x\": expected one of {c, mode, u, updatechecks}."},
        {{"-"}, "Unrecognized option \"\": expected one of {c, mode, u, updatechecks}."},
        {{"--u"}, "Unrecognized option \"-u\": expected one of {c, mode, u, updatechecks}."},
        {{"-uu"}, "\"u\" does not match any of the legal values {true|false}"},
        {{"-mode=true"}, "\"true\" does not match any of the legal values {off|on}"},
        {{"-mode"}, "\"\" does not match any of the legal values {off|on}"},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(Parse(entry.arguments), entry.failure) << entry.arguments.front();
}

TEST_F(CommandLine, TheWholeSwitchIsTriedAsANameBeforeAnyShorterPart)
{
    // The text also begins with the known switch u. Trying that first would leave "pdatechecks" as
    // its value, which is not legal.
    EXPECT_EQ(Parse({"-updatechecks"}), "");
    EXPECT_TRUE(updateChecks);
    EXPECT_TRUE(options.IsSpecified("UPDATECHECKS"));
    EXPECT_FALSE(options.IsSpecified("u"));
    EXPECT_EQ(Parse({"-mode", "on", "next"}), "") << "an enumeration always takes the next argument";
    EXPECT_TRUE(mode);
    EXPECT_EQ(freeArguments, Util::Vector<Util::String>{"next"});
}

TEST_F(CommandLine, ValidatesRequiredCountedAndRelatedOptions)
{
    Options table;
    bool a = false, b = false, d = false;
    // Add returns the stored option, so flags and count limits are set on the entry in the table
    // and not on the temporary.
    table.Add("a", BoolOption(&a, false), "")->flags = Util::Option::REQUIRED;
    table.Add("b", BoolOption(&b, false), "")->maxCount = 2;
    table.Add("d", BoolOption(&d, false), "");
    // In both lists the acting option comes first: b needs d, and d rules out a.
    table.requirements.push_back({"b", "d"});
    table.precludes.push_back({"d", "a"});

    const struct {
        Options::NamePairs pairs;
        const char* failure;
    } cases[] = {
        {{{"b", ""}}, "The \"a\" option is required, but was not provided."},
        {{{"a", ""}, {"b", ""}}, "The \"b\" option requires the \"d\" option, which was not provided."},
        {{{"a", ""}, {"d", ""}}, "The \"d\" option precludes use of the \"a\" option, which was also provided."},
        {{{"a", ""}, {"b", ""}, {"b", ""}, {"b", ""}}, "\"b\" may only be specified 2 times."},
        {{{"a", ""}, {"zzz", ""}}, ""},
    };
    // The last row passes with a alone, although the row before supplied b without d, so each
    // Parse must start from cleared counts. The unknown name zzz is let through under these flags,
    // while a missing required option is still an error.
    for (const auto& entry : cases) {
        std::string failure;
        try {
            table.Parse(entry.pairs, true, true);
        } catch (const Util::Exception& error) {
            failure = error.GetMessage();
        }
        EXPECT_EQ(failure, entry.failure);
    }
    // Parse refuses a third b by itself, with a different message. Setting the count by hand is
    // what reaches the maximum check inside Validate.
    table.Find("b")->count = 3;
    try {
        table.Validate();
        ADD_FAILURE() << "a count above the maximum must fail";
    } catch (const Util::Exception& error) {
        EXPECT_STREQ(error.GetMessage(), "The \"b\" option may be provided a maximum of 2 times.");
    }
}

TEST_F(CommandLine, AddStoresACopyAndReplacesAnEarlierEntry)
{
    bool first = false, second = false;
    BoolOption pattern(&first, false);
    Util::Option* stored = options.Add("u", pattern, "Replaced.");
    EXPECT_NE(stored, &pattern);
    EXPECT_EQ(stored->description, "Replaced.");
    EXPECT_EQ(stored->valueName, "true|false");
    // "U" replaces "u" instead of adding a fifth entry, as names ignore case. The switch must then
    // write to second and leave first alone.
    options.Add("U", BoolOption(&second, false), "Again.");
    EXPECT_EQ(options.GetNames(), "c, mode, u, updatechecks");
    EXPECT_EQ(Parse({"-u"}), "");
    EXPECT_FALSE(first);
    EXPECT_TRUE(second);
}

TEST_F(CommandLine, OptionsReadAndWriteXmlElements)
{
    options.ResetAll();
    Util::XMLDoc doc;
    doc.Parse("<options><u/><c>false</c><mode>on</mode></options>");
    // The result of Find is used without a check, so each element in this document has to name an
    // option of the table. The empty element for u reads as true, like a switch without a value.
    for (auto it = doc.GetRoot().Begin(); !it.IsNull(); it.Next())
        options.Find(it.GetName())->ReadXml(it);
    EXPECT_TRUE(u);
    EXPECT_FALSE(c);
    EXPECT_TRUE(mode);
    EXPECT_EQ(options.Find("c")->source.GetName(), "c");

    auto file = TestSupport::MakeScratchFolder("options") / "options.xml";
    {
        // The enclosing block ends the life of the file object before the text is read back.
        Util::File out(file.string(), unsigned{Util::Stream::CREATE} | Util::Stream::FORMAT_XML);
        // Both u and updatechecks get the comment text, but updatechecks still has its default and
        // is left out, so the comment found below belongs to u.
        for (const char* name : {"u", "c", "mode", "updatechecks"})
            options.Find(name)->WriteXml(name, out.GetWriter(), name[0] == 'u' ? "from the command line" : "",
                                         false);
        // Forcing writes a value that equals its default, and the element takes the name passed in
        // here, not the name in the table.
        options.Find("updatechecks")->WriteXml("forced", out.GetWriter(), nullptr, true);
    }
    std::string text = TestSupport::ReadFile(file);
    EXPECT_NE(text.find("<u>true</u>"), std::string::npos) << text;
    EXPECT_NE(text.find("from the command line"), std::string::npos) << text;
    EXPECT_NE(text.find("<c>false</c>"), std::string::npos) << text;
    EXPECT_NE(text.find("<mode>on</mode>"), std::string::npos) << text;
    EXPECT_EQ(text.find("<updatechecks>"), std::string::npos) << "a default is not written unless forced";
    EXPECT_NE(text.find("<forced>true</forced>"), std::string::npos) << text;
    EXPECT_EQ(options.Find("mode")->GetDefaultText(), "off");
}

}  // namespace
