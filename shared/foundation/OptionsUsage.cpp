/*
 * Presents a set of options in four ways: a plain text synopsis on the current stream, help tables
 * and a table of values in XHTML, and a raw dump. All of them walk the same name and option pairs
 * and change nothing in them. The two usage forms leave hidden options out and share the flag
 * tests and the tidying of descriptions; the values table and the dump do neither.
 */
#include "foundation/Options.h"

#include "foundation/Stream.h"
#include "foundation/XHTMLTable.h"

namespace Util {
namespace {

bool IsRequired(const Option& option)
{
    return (option.flags & Option::REQUIRED) != 0;
}

bool IsHidden(const Option& option)
{
    return (option.flags & Option::HIDDEN) != 0;
}

String Tidied(const String& text)
{
    String tidied = text;
    tidied.Trim();
    return tidied.Capitalised();
}

// The option as the synopsis shows it.
String SynopsisForm(const String& name, const Option& option)
{
    // A switch is shown in the form that departs from its default: one named color reads -nocolor
    // when the default is true and -color when it is false. This test comes first, so a switch
    // never shows a valueName.
    if (const auto* boolOption = dynamic_cast<const BoolOption*>(&option))
        return String::Format("-%s%s", boolOption->defaultValue ? "no" : "", name.c_str());
    if (option.valueName.empty())
        return "-" + name;
    return String::Format("-%s=%s", name.c_str(), option.valueName.c_str());
}

}  // namespace

void Options::PrintUsage() const
{
    Stream& stream = GetCurrentStream();
    // Pass 1 takes the described options, required or not, pass 2 the required ones without a
    // description, pass 3 the other undescribed ones. Each visible option so falls into exactly
    // one pass.
    auto takes = [](int pass, const Option& option) {
        if (IsHidden(option))
            return false;
        if (pass == 1)
            return !option.description.empty();
        return option.description.empty() && IsRequired(option) == (pass == 2);
    };
    for (int pass = 1; pass <= 3; ++pass) {
        for (const auto& [name, option] : options) {
            if (!takes(pass, *option))
                continue;
            const std::size_t pending = stream.GetPendingLine().size();
            // A described option starts its own line; undescribed ones run on until the pending
            // line is longer than 80 characters. The length is tested before printing, so a line
            // may end beyond 80.
            if ((!option->description.empty() && pending != 0) || pending > 80)
                stream.EndLine();
            String text = " ";
            if (!IsRequired(*option))
                text += "[";
            text += SynopsisForm(name, *option);
            if (!IsRequired(*option))
                text += "]";
            if (option->maxCount > 1)
                text += "+";
            stream.Print(text.c_str());
            if (!option->description.empty()) {
                const std::size_t length = stream.GetPendingLine().size();
                // Lines the descriptions up at column 32: " [-log=file]" is 12 characters long and
                // gets 20 spaces. A synopsis of 32 characters or more gets none.
                if (length < 32)
                    stream.Print(String(32 - length, ' ').c_str());
                stream.Print(String::Format(" (%s)\n", Tidied(option->description).c_str()).c_str());
            }
        }
    }
    if (!stream.GetPendingLine().empty())
        stream.EndLine();
}

void Options::WriteUsage(XHTML::Writer& writer) const
{
    for (const bool required : {true, false}) {
        bool any = false;
        for (const auto& entry : options)
            any = any || IsRequired(*entry.second) == required;
        if (!any)
            continue;
        writer.WriteElement("h2", required ? "Required Arguments" : "Optional Arguments");
        // The optional table has a Default column that the required one lacks; the cells added to
        // each row below must keep to the same condition and order.
        XHTML::Table table = required ? XHTML::Table(writer, "Name", "Description", "Notes")
                                      : XHTML::Table(writer, "Name", "Description", "Default", "Notes");
        for (const auto& [name, option] : options) {
            if (IsRequired(*option) != required || IsHidden(*option))
                continue;
            XHTML::Row row(table);
            {
                XHTML::Cell cell(row);
                if (option->valueName.empty()) {
                    writer.WriteText(("-" + name).c_str());
                } else {
                    writer.WriteText(("-" + name + "=").c_str());
                    writer.WriteElement("em", option->valueName.c_str());
                }
            }
            String description = Tidied(option->description);
            if (!description.empty() && description.back() != '.')
                description += ".";
            row.AddCell(description.c_str());
            if (!required)
                row.AddCell(option->GetDefaultText().c_str());
            String notes;
            // UNLIMITED is tested first, or it would be printed as a number. A maxCount of 1 adds
            // no note, while 3 gives "Up to 3 instances may be specified." Each sentence ends with
            // a space so that the next can follow.
            if (option->maxCount == Option::UNLIMITED)
                notes += "Any number of instances may be specified. ";
            else if (option->maxCount != 1)
                notes += String::Format("Up to %d instances may be specified. ", option->maxCount);
            // A pair is noted only in the row of its first option; the second option's row
            // mentions it only if another pair runs the other way.
            for (const auto& [first, second] : requirements) {
                if (first == name)
                    notes += String::Format("Requires the \"%s\" option. ", second.c_str());
            }
            for (const auto& [first, second] : precludes) {
                if (first == name)
                    notes += String::Format("Precludes the \"%s\" option. ", second.c_str());
            }
            notes += option->GetNotes();
            row.AddCell(notes.c_str());
        }
    }
}

void Options::WriteValues(XHTML::Table& table, bool all) const
{
    XHTML::Writer& writer = table.GetWriter();
    for (const auto& [name, option] : options) {
        if (!all && option->IsDefault())
            continue;
        XHTML::Row row(table);
        row.AddCell(name.c_str());
        if (dynamic_cast<const FileNameOption*>(option.get())) {
            const FileName file(option->GetValueText());
            XHTML::Cell cell(row);
            writer.WriteLink(file);
        } else {
            row.AddCell(option->GetValueText().c_str());
        }
    }
}

// Hidden options and those at their defaults are listed too. The specified field comes from count,
// not from comparing the value with the default.
void Options::Dump(Stream& stream) const
{
    for (const auto& [name, option] : options) {
        stream.Printf("option[%s] values={%s} value=%s default=%s specified=%s\n", name.c_str(),
                      option->valueName.c_str(), option->GetValueText().c_str(), option->GetDefaultText().c_str(),
                      option->count != 0 ? "yes" : "no");
    }
}

}  // namespace Util
