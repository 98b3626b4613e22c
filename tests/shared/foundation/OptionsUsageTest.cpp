/*
 * Checks the texts an option table produces: usage listings, notes on ranges and relations, error
 * messages with their positions, value dumps and XML. Values travel from text through an option
 * into the variable it is bound to, and the option reads that same variable again when it writes
 * its value. Output is collected in memory streams and mostly compared as whole text with carriage
 * returns removed, so a changed word, order or column width fails. The remaining tests cover path
 * handling and what a copied table shares with its source.
 */
#include "foundation/Options.h"

#include "foundation/Exception.h"
#include "foundation/File.h"
#include "foundation/FileName.h"
#include "foundation/XHTMLTable.h"
#include "MemoryStream.h"
#include "ReportText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

using TestSupport::MemoryStream;
using TestSupport::Thrown;
using TestSupport::WithoutCR;

namespace {

// A small program's options: a required input file, a level in 0..23, a
// switch that is on by default, a repeated define and a hidden debug switch.
struct ToolOptions {
    // The options in the table hold pointers to these fields, so the fields have to live as long
    // as the table is used. Their starting values match the defaults given below, which lets an
    // untouched option count as being at its default.
    Util::String input;
    unsigned char level = 3;
    bool quick = true;
    double gain = 0;
    Util::Options table;

    ToolOptions()
    {
        // The blanks around the description are deliberate input: the usage text shows it trimmed
        // and capitalized as "Input file". Or-ing the flag in keeps any flags the option already
        // carries.
        table.Add("in", Util::FileNameOption(&input, ""), "  input file ")->flags |= Util::Option::REQUIRED;
        // The template argument 255 is the value that stands for "unlimited" in texts. It lies
        // outside the range 0 to 23 that the option accepts, so it can't be set here.
        table.Add("level", Util::NumericOption<unsigned char, 255>(&level, 3, 0, 23), "detail level");
        table.Add("q", Util::BoolOption(&quick, true), "");
        table.Add("v", Util::NullOption(), "");
        // An unlimited count is what puts the "+" behind this option in the synopsis and the note
        // about any number of instances in the usage document.
        table.Add("gain", Util::DoubleOption(&gain, 0, 0, 0), "")->maxCount = Util::Option::UNLIMITED;
        // A hidden option is missing from both usage forms, yet it still appears in dumps and in
        // the name lists of error messages.
        table.Add("debug", Util::NullOption(), "dump everything")->flags |= Util::Option::HIDDEN;
        table.AddRequires("level", "in");
        table.AddPrecludes("level", "v");
    }
};

}  // namespace

TEST(OptionUsage, SynopsisPutsDescribedOptionsOnLinesOfTheirOwn)
{
    ToolOptions tool;
    MemoryStream stream(MemoryStream::FORMAT_TEXT);
    // PrintUsage takes no stream and writes to the current one, so the memory stream is made
    // current for the rest of the test.
    Util::PushCurrentStream current(stream);
    tool.table.PrintUsage();
    // The required option comes first, then the described optional one, and those without a
    // description share the last line. A switch that is on by default is shown in its negated
    // form, "-noq", since that is the form that changes something.
    EXPECT_EQ(WithoutCR(stream.bytes), " -in=file                        (Input file)\n"
                                       " [-level=value]                  (Detail level)\n"
                                       " [-gain=value]+ [-noq] [-v]\n");
}

TEST(OptionUsage, UsageDocumentInTextAndXhtml)
{
    ToolOptions tool;
    MemoryStream text(MemoryStream::FORMAT_TEXT);
    // Required options have no default column, because a default could not take effect for them.
    // The name column spells out the legal values for q, where the synopsis shows "-noq".
    tool.table.WriteUsage(text.GetWriter());
    // Text under a heading is indented in the text form.
    EXPECT_EQ(WithoutCR(text.bytes), R"(Required Arguments
    +--------+-----------+-----+
    |  Name  |Description|Notes|
    +--------+-----------+-----+
    |-in=file|Input file.|     |
    +--------+-----------+-----+
Optional Arguments
    +-------------+-------------+---------+------------------------------------------------------------------------------------------+
    |    Name     | Description | Default |                                          Notes                                           |
    +-------------+-------------+---------+------------------------------------------------------------------------------------------+
    |-gain=value  |             |unlimited|Any number of instances may be specified.                                                 |
    |-level=value |Detail level.|3        |Requires the "in" option. Precludes the "v" option.  Values must lie in the range (0..23).|
    |-q=true|false|             |true     |                                                                                          |
    |-v           |             |         |                                                                                          |
    +-------------+-------------+---------+------------------------------------------------------------------------------------------+
)");

    MemoryStream xhtml(MemoryStream::FORMAT_XML);
    {
        Util::Options one;
        Util::String input;
        one.Add("in", Util::FileNameOption(&input, ""), "input file")->flags |= Util::Option::REQUIRED;
        one.WriteUsage(xhtml.GetWriter());
    }
    // The stream is closed before its bytes are compared, so that the document is finished.
    xhtml.Close();
    EXPECT_EQ(WithoutCR(xhtml.bytes), R"(<?xml version="1.0" encoding="ISO-8859-1" ?>
<h2>Required Arguments</h2>
<table border="1" cellspacing="0">
    <tr>
        <th style="text-align:center">Name</th>
        <th style="text-align:center">Description</th>
        <th style="text-align:center">Notes</th>
    </tr>
    <tr>
        <td>
            -in=
            <em>file</em>
        </td>
        <td>Input file.</td>
        <td>&#160;</td>
    </tr>
</table>
)");
}

TEST(OptionUsage, NumericMessagesAndNotes)
{
    unsigned char byte = 0;
    double number = 0;
    const struct {
        Util::Option* option;
        const char* text;
        const char* message;
    } refusals[] = {
        {new Util::NumericOption<unsigned char, 255>(&byte, 0, 0, 23), "24", "\"24\" is greater than the maximum 23"},
        {new Util::NumericOption<unsigned char, 255>(&byte, 0, 0, 23), "x", "\"x\" is not a legal integer value"},
        {new Util::NumericOption<unsigned char, 255>(&byte, 5, 5, 23), "4", "\"4\" is less than the minimum 5"},
        {new Util::DoubleOption(&number, 1, 0.5, 2.5), "2.75", "\"2.75\" is greater than the maximum 2.5"},
        {new Util::DoubleOption(&number, 1, 0.5, 2.5), "abc", "\"abc\" is not a legal integer value"},
    };
    for (const auto& refusal : refusals) {
        // The rows hold raw pointers, and each is taken over here so that it is freed at the end
        // of its turn.
        std::unique_ptr<Util::Option> owned(refusal.option);
        EXPECT_EQ(Thrown([&] { owned->Set("n", refusal.text); }), refusal.message);
        EXPECT_EQ(owned->count, 1u) << "the occurrence counts even when refused";
    }
    // The same bounds that refused 2.75 accept 2.25. The number has an exact binary form, so the
    // plain equality test below is sound.
    Util::DoubleOption ranged(&number, 1, 0.5, 2.5);
    ranged.Set("n", "2.25");
    EXPECT_EQ(number, 2.25);

    // The note names just the bounds that restrict the type: 0 to 255 gives no note, 1 to 255
    // gives a lower bound, and 0 to 23 gives the full range. A default of 255 reads as
    // "unlimited", matching the template argument.
    const struct {
        unsigned char minimum, maximum, defaultValue;
        const char* notes;
        const char* defaultText;
    } notes[] = {
        {0, 23, 0, " Values must lie in the range (0..23).", "0"},
        {0, 255, 0, "", "0"},
        {1, 255, 1, " Values be greater than or equal to 1.", "1"},
        {0, 255, 255, "", "unlimited"},
    };
    for (const auto& c : notes) {
        Util::NumericOption<unsigned char, 255> option(&byte, c.defaultValue, c.minimum, c.maximum);
        EXPECT_EQ(option.GetNotes(), c.notes);
        EXPECT_EQ(option.GetDefaultText(), c.defaultText);
    }
    // For a DoubleOption a default of 0 reads as "unlimited", unlike the unsigned char option
    // above, where 0 reads as "0".
    EXPECT_EQ(Util::DoubleOption(&number, 0, 0, 10).GetDefaultText(), "unlimited");
}

TEST(OptionUsage, ReadXmlErrorsCarryTheirLocation)
{
    ToolOptions tool;
    Util::XMLDoc doc;
    // The child inside v is accepted, while the one inside in is refused. The expected position is
    // that of the in element: fourth line, third column after two blanks.
    doc.Parse("<tool>\n  <level>5</level>\n  <v><anything/></v>\n  <in>x<sub/></in>\n</tool>");
    EXPECT_EQ(Thrown([&] { tool.table.ReadXml(doc.GetRoot(), false, true); }),
              "[<no file> line 4 column 3]\n<in>: Unexpected child of <in>.");

    // Ignoring unknown elements also lets children through; then the
    // requirement check fails at the parent.
    Util::XMLDoc lonely;
    lonely.Parse("<tool>\n  <level>5</level>\n  <unknown/>\n</tool>");
    EXPECT_EQ(Thrown([&] { tool.table.ReadXml(lonely.GetRoot(), true, true); }),
              "[<no file> line 1 column 1]\n<tool>: The \"in\" option is required, but was not provided.");
    // The level read before the failure stays applied, so a failed read does not roll back.
    EXPECT_EQ(tool.level, 5);
    // The same document now fails at the unknown element, before the missing required option is
    // reported.
    EXPECT_EQ(Thrown([&] { tool.table.ReadXml(lonely.GetRoot(), false, true); }),
              "[<no file> line 3 column 3]\n<unknown>: Unrecognized element: expected one of {debug, gain, in, "
              "level, q, v}.");

    // A refused value has no location.
    Util::XMLDoc bad;
    bad.Parse("<tool><level>99</level></tool>");
    EXPECT_EQ(Thrown([&] { tool.table.ReadXml(bad.GetRoot(), false, true); }),
              "\"99\" is greater than the maximum 23");

    Util::XMLDoc element;
    element.Parse("<q>false</q>");
    // ReadElement takes the element itself as the option, where ReadXml goes through the children
    // of the element it is given.
    tool.table.ReadElement(element.GetRoot());
    EXPECT_FALSE(tool.quick);
    element.Parse("<zz>1</zz>");
    EXPECT_EQ(Thrown([&] { tool.table.ReadElement(element.GetRoot()); }),
              "Unrecognized option \"zz\": expected one of {debug, gain, in, level, q, v}.");
}

TEST(OptionUsage, ReadXmlResolvesPathsAgainstTheDocument)
{
    const Util::FileName marker = Util::FileName::MakeTemporary(nullptr, "options");
    // The folder name is derived from the temporary name, so both names are unique together, and
    // both entries are deleted at the end.
    const Util::FileName folder = marker + ".d";
    ASSERT_TRUE(folder.CreateDirectories());
    const Util::FileName file(folder, "tool.xml");
    {
        Util::File out(file, Util::Stream::CREATE);
        out.Print("<tool><in>data/input.txt</in></tool>\n");
        out.Close();
    }
    // The full path of "." is the working directory. Comparing it again afterwards shows that
    // resolving the document's relative path leaves the directory of the process as it was.
    const Util::FileName before = Util::FileName(".").GetFullPath();
    ToolOptions tool;
    Util::XMLDoc doc;
    doc.Load(file);
    tool.table.ReadXml(doc.GetRoot(), false, true);
    EXPECT_EQ(tool.input, Util::FileName(folder, "data/input.txt"));
    EXPECT_EQ(Util::FileName(".").GetFullPath(), before);
    file.Delete();
    folder.Delete();
    marker.Delete();
}

TEST(OptionUsage, FileNamesExpandEnvironmentVariables)
{
    // Both calls change the environment of the whole test process. The second makes sure that an
    // inherited value cannot fill the variable that is meant to be missing.
    setenv("OPTION_TEST_ROOT", "/data/root", 1);
    unsetenv("OPTION_TEST_MISSING");
    // A missing variable expands to nothing, and a percent sign without a partner stays, as in
    // "/x/50%/d". In "/x/%a%b%c%" the pairs around a and c vanish and b remains, which relies on
    // neither name being set. Expansion leaves double slashes alone.
    const struct {
        const char* text;
        const char* expanded;
    } cases[] = {
        {"%OPTION_TEST_ROOT%/a.txt", "/data/root/a.txt"},
        {"%OPTION_TEST_MISSING%/b.txt", "/b.txt"},
        {"/x/%OPTION_TEST_MISSING%%OPTION_TEST_ROOT%/c", "/x//data/root/c"},
        {"/x/50%/d", "/x/50%/d"},
        {"/x/%a%b%c%", "/x/b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Util::FileNameOption::ExpandVariables(c.text), c.expanded) << c.text;

    Util::String path;
    Util::FileNameOption option(&path, "");
    // Set expands first and then tidies the path: "/rest/./file.txt" loses its "." step.
    option.Set("in", "%OPTION_TEST_MISSING%/rest/./file.txt");
    EXPECT_EQ(path, "/rest/file.txt");
}

TEST(OptionUsage, DumpValuesAndCopies)
{
    ToolOptions tool;
    // CheckKnown sets the option by name and marks it as specified, which the dump below shows for
    // level alone.
    tool.table.CheckKnown("level", "7");
    MemoryStream stream(MemoryStream::FORMAT_TEXT);
    tool.table.Dump(stream);
    EXPECT_EQ(WithoutCR(stream.bytes), R"(option[debug] values={} value= default= specified=no
option[gain] values={value} value=0 default=unlimited specified=no
option[in] values={file} value= default= specified=no
option[level] values={value} value=7 default=3 specified=yes
option[q] values={true|false} value=true default=true specified=no
option[v] values={} value= default= specified=no
)");

    MemoryStream values(MemoryStream::FORMAT_CSV);
    {
        // Leaving the block ends the table before the bytes are read. Options at their defaults
        // are left out, but debug and v, which take no value, are listed with an empty cell.
        Util::XHTML::Table table(values.GetWriter(), "Option", "Value");
        tool.table.WriteValues(table, false);
    }
    EXPECT_EQ(WithoutCR(values.bytes), "Option,Value\ndebug,\nlevel,7\nv,\n");

    // A file name is a link to the file, relative to the file being written.
    tool.table.CheckKnown("in", "/reports/data/input.txt");
    MemoryStream links(MemoryStream::FORMAT_XML);
    {
        Util::XHTML::Table table(links.GetWriter());
        tool.table.WriteValues(table, false);
    }
    links.Close();
    EXPECT_NE(WithoutCR(links.bytes).find("<a href=\"/reports/data/input.txt\">input.txt</a>"), std::string::npos)
        << links.bytes;

    // Copying clones each option, so the copy has entries of its own, but the rules between
    // options do not come along. FindName goes by the address of the entry, which is why it finds
    // nothing for an option of the source table.
    Util::Options copy(tool.table);
    EXPECT_EQ(copy.GetNames(), tool.table.GetNames());
    EXPECT_TRUE(copy.requirements.empty());
    EXPECT_NE(copy.Find("level"), tool.table.Find("level"));
    EXPECT_EQ(copy.FindName(copy.Find("q")), "q");
    EXPECT_EQ(copy.FindName(tool.table.Find("q")), "");
    Util::Options other;
    other.CopyFrom(copy);
    EXPECT_EQ(other.Find("level")->GetValueText(), "7");  // clones share the bound variable
}

TEST(OptionUsage, WriteXmlLeavesOutOptionsPrecludedBySetOnes)
{
    bool a = false, b = false;
    Util::Options table;
    table.Add("a", Util::BoolOption(&a, false), "");
    table.Add("b", Util::BoolOption(&b, false), "");
    // Each option rules out the other, so the outcome depends on which of them is set and not on
    // the order of the rules.
    table.AddPrecludes("a", "b");
    table.AddPrecludes("b", "a");

    // The table is captured by reference, and its options read a and b when written, so the
    // assignment further down shows up in the next call.
    auto written = [&table](bool force) {
        MemoryStream stream(MemoryStream::FORMAT_XML);
        table.WriteXml(stream.GetWriter(), "options", force);
        stream.Close();
        return WithoutCR(stream.bytes);
    };
    const std::string head = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n<!-- options -->\n";
    EXPECT_EQ(written(false), head);
    EXPECT_EQ(written(true), head + "<a>false</a>\n<b>false</b>\n");
    // With b on, a is left out even when forced, since writing both would give a file that breaks
    // the table's own rule on reading.
    b = true;
    EXPECT_EQ(written(true), head + "<b>true</b>\n");
}
