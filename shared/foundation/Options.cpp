/*
 * Turns a program's arguments into values in its own variables through a table of named options.
 * ParseCommandLine first sorts the whole argument list into free arguments and (name, value)
 * pairs; Parse then clears the counts, hands the known pairs to the virtual Set of their options
 * and ends with Validate. Set raises the option's count, and from these counts Validate decides
 * what was given, missing or precluded. Errors leave as Exception, with the pairs applied before
 * the failure still in the variables.
 */
#include "foundation/Options.h"

#include "foundation/Exception.h"
#include "foundation/XHTML.h"

namespace Util {
namespace {

[[noreturn]] void Throw(const String& message)
{
    throw Exception(message.c_str());
}

}  // namespace

void Option::ReadXml(const XMLElement& element)
{
    source = element;
    // Set is virtual, so the element's text goes through the same parsing and checks as a
    // command-line value.
    Set(element.GetName(), element.GetText());
}

void Option::Set(const String& name, const String&)
{
    // The count rises before the check, so with maxCount 1 the second call makes it 2 and throws.
    // An overriding Set that calls this first leaves its variable untouched in that case.
    ++count;
    if (count > static_cast<unsigned>(maxCount)) {
        if (maxCount == 1)
            Throw(String::Format("\"%s\" may only be specified once.", name.c_str()));
        Throw(String::Format("\"%s\" may only be specified %d times.", name.c_str(), maxCount));
    }
}

void Option::WriteXml(const char* elementName, XHTML::Writer& writer, const char* comment, bool force) const
{
    if (!force && IsDefault())
        return;
    writer.WriteElement(elementName, GetValueText().c_str());
    if (comment && *comment)
        writer.WriteComment(comment);
}

EnumOption<bool>::EnumOption(bool* variable, bool defaultValue, const Vector<NameValue>& legalValues)
    : _Option<bool>(variable, defaultValue), legalValues(legalValues)
{
    // Drops the "value" placeholder set by Option, which would otherwise head the joined list.
    valueName.clear();
    for (const NameValue& legal : legalValues)
        valueName += (valueName.empty() ? "" : "|") + legal.name;
}

Vector<EnumOption<bool>::NameValue> EnumOption<bool>::GetBoolNames()
{
    return {{"false", false}, {"true", true}};
}

void EnumOption<bool>::Set(const String& name, const String& value)
{
    Option::Set(name, value);
    for (const NameValue& legal : legalValues) {
        if (legal.name == value) {
            *variable = legal.value;
            return;
        }
    }
    // The variable keeps its old value here, but the occurrence has been counted.
    ThrowNoMatch(value, valueName);
}

String EnumOption<bool>::NameOf(bool value) const
{
    for (const NameValue& legal : legalValues) {
        if (legal.value == value)
            return legal.name;
    }
    // Reached when the list has no name for this value, for example a list that names only true.
    return value ? "true" : "false";
}

String EnumOption<bool>::GetDefaultText() const
{
    return NameOf(defaultValue);
}

String EnumOption<bool>::GetValueText() const
{
    return NameOf(*variable);
}

BoolOption::BoolOption(bool* variable, bool defaultValue, const Vector<NameValue>& legalValues)
    : EnumOption<bool>(variable, defaultValue, legalValues)
{
    // The base constructor has just built "false|true" from the default list; this replaces it.
    valueName = "true|false";
}

void BoolOption::Set(const String& name, const String& value)
{
    // "-name" alone arrives with an empty value, which the list of legal names need not contain,
    // so it is handled before the lookup.
    if (!value.empty()) {
        EnumOption<bool>::Set(name, value);
        return;
    }
    *variable = true;
    Option::Set(name, value);
}

Options::Options(const Options& other)
{
    CopyFrom(other);
}

void Options::CopyFrom(const Options& other)
{
    // Without this test, clear() would destroy the very options about to be cloned.
    if (&other == this)
        return;
    options.clear();
    // Clone copies the bound pointer too, so options tied to a variable write to the same variable
    // from both tables.
    for (const auto& [name, option] : other.options)
        options[name].reset(option->Clone());
}

void Options::AddRequires(const String& name, const String& requiredName)
{
    requirements.push_back({name, requiredName});
}

void Options::AddPrecludes(const String& name, const String& precludedName)
{
    precludes.push_back({name, precludedName});
}

String Options::FindName(const Option* option) const
{
    for (const auto& [name, registered] : options) {
        if (registered.get() == option)
            return name;
    }
    Check(false);
    return {};
}

Option* Options::Add(const String& name, const Option& option, const String& description)
{
    // The caller's object can be a temporary, as the table owns a clone. The returned pointer
    // stays good until the same name is added again or CopyFrom empties the table.
    std::unique_ptr<Option>& entry = options[name];
    entry.reset(option.Clone());
    entry->description = description;
    return entry.get();
}

void Options::ParseCommandLine(int argc, const char* const* argv, Vector<String>& freeArguments, bool reset)
{
    if (reset)
        ResetAll();
    freeArguments.clear();
    NamePairs pairs;
    for (int i = 1; i < argc; ++i) {
        String argument(argv[i]);
        String next(i + 1 < argc ? argv[i + 1] : "");
        // The min keeps the start of substr within an empty argument, which then counts as a free
        // argument.
        String text = argument.substr(std::min<size_t>(1, argument.size()));
        bool isSwitch = !argument.empty() && (argument[0] == '-' || (argument[0] == '/' && IsSlashSwitch(text)));
        if (!isSwitch) {
            freeArguments.push_back(argument);
            continue;
        }
        // Only the first "=" splits, so "-filter=a=b" gives the name "filter" and the value "a=b".
        if (size_t equals = text.find('='); equals != String::npos) {
            pairs.push_back({text.substr(0, equals), text.substr(equals + 1)});
        } else if (Option* option = Find(text)) {
            // An option that is not a BoolOption takes the next argument whatever it looks like,
            // so "-offset -5" passes "-5" as the value. At the end of the line the value is empty.
            if (!dynamic_cast<BoolOption*>(option)) {
                pairs.push_back({text, next});
                ++i;
            } else if (next == "true" || next == "false") {
                pairs.push_back({text, next});
                ++i;
            } else {
                // The next argument is not consumed here and gets its own turn in the loop, as a
                // switch or a free argument.
                pairs.push_back({text, ""});
            }
        } else if (String rest = text.substr(std::min<size_t>(2, text.size()));
                   String(text.Left(2)).CompareNoCase("no") == 0 && dynamic_cast<BoolOption*>(Find(rest))) {
            // This comes after the exact lookup, so an option whose real name begins with "no" is
            // found under that name first.
            pairs.push_back({rest, "false"});
        } else {
            Pair<String, String> pair{text, ""};
            // Handles a value attached to the name: with an option "s", "-s10" becomes ("s",
            // "10"). Prefixes are tried from one character up, so the shortest registered name
            // wins.
            for (size_t length = 1; length < text.size(); ++length) {
                if (Find(text.substr(0, length))) {
                    pair = {text.substr(0, length), text.substr(length)};
                    break;
                }
            }
            // With no matching prefix the pair still holds the whole text, so that Parse reports
            // it in full as unrecognized.
            pairs.push_back(pair);
        }
    }
    Parse(pairs, false, reset);
}

void Options::Parse(const NamePairs& pairs, bool ignoreUnknown, bool reset)
{
    // Counts cover a single call, so a second Parse does not trip over maxCount because of the
    // first.
    ClearCounts();
    if (reset)
        ResetAll();
    for (const auto& [name, value] : pairs) {
        if (Contains(name))
            CheckKnown(name, value);
        else if (!ignoreUnknown)
            ThrowUnrecognized(name);
    }
    // Runs after the last pair, so an option may come before or after the one it requires.
    Validate();
}

void Options::CheckKnown(const String& name, const String& value)
{
    Option* option = Find(name);
    if (!option)
        ThrowUnrecognized(name);
    option->Set(name, value);
}

void Options::Validate() const
{
    for (const auto& [name, option] : options) {
        if (option->count != 0 && option->count > static_cast<unsigned>(option->maxCount)) {
            if (option->maxCount == 1)
                Throw(String::Format("The \"%s\" option may only be provided once.", name.c_str()));
            Throw(String::Format("The \"%s\" option may be provided a maximum of %d times.", name.c_str(),
                                 option->maxCount));
        }
        // An option that was not given can only break the REQUIRED rule; its own pairs are
        // skipped.
        if (option->count == 0) {
            if (option->flags & Option::REQUIRED)
                Throw(String::Format("The \"%s\" option is required, but was not provided.", name.c_str()));
            continue;
        }
        // This rule works one way: the second option may be given without the first.
        for (const auto& [first, second] : requirements) {
            if (first == name && !IsSpecified(second))
                Throw(String::Format("The \"%s\" option requires the \"%s\" option, which was not provided.",
                                     first.c_str(), second.c_str()));
        }
        // One entry is enough for both directions, since it fires whenever both options are
        // present, in whatever order they came.
        for (const auto& [first, second] : precludes) {
            if (first == name && IsSpecified(second))
                Throw(String::Format("The \"%s\" option precludes use of the \"%s\" option, which was also provided.",
                                     first.c_str(), second.c_str()));
        }
    }
}

Option* Options::Find(const String& name) const
{
    auto found = options.find(name);
    return found == options.end() ? nullptr : found->second.get();
}

bool Options::IsSpecified(const String& name) const
{
    Option* option = Find(name);
    // A name that is not in the table counts as not specified.
    return option && option->count != 0;
}

void Options::ClearCounts()
{
    for (auto& entry : options)
        entry.second->count = 0;
}

void Options::ResetAll()
{
    for (auto& entry : options)
        entry.second->Reset();
}

String Options::GetNames() const
{
    String names;
    for (const auto& entry : options)
        names += (names.empty() ? "" : ", ") + entry.first;
    return names;
}

bool Options::IsSlashSwitch(const String& text) const
{
    // The value is searched as well, so "/out=/tmp/x" is a free argument while "-out=/tmp/x" is a
    // switch.
    if (text.find('/') != String::npos)
        return false;
    String name = text.substr(0, text.find('='));
    if (Find(name))
        return true;
    // substr(2) is reached only once the first two characters have matched "no", so the name is
    // long enough.
    return String(name.Left(2)).CompareNoCase("no") == 0 && dynamic_cast<BoolOption*>(Find(name.substr(2)));
}

void Options::ThrowUnrecognized(const String& name) const
{
    Throw(String::Format("Unrecognized option \"%s\": expected one of {%s}.", name.c_str(), GetNames().c_str()));
}

}  // namespace Util
