#pragma once

// Command-line options: a program describes its switches as a table of option
// objects, each bound to one of its own variables, and hands its arguments to
// the table, which applies them, counts them and checks the table's rules.
// Every failure throws Util::Exception with a sentence for the user.
//
// A switch begins with "-": "-name", "-name=value", "-noname" (a bool option
// set to false), "-name true|false" (a bool option takes a following "true" or
// "false"), or "-<name><value>". Since a path begins with "/", an argument
// that begins with "/" is a switch only in the forms "/name", "/name=value"
// and "/noname" where what follows holds no further "/" and names an option
// exactly; anything else, "/home/user/system.ovl" say, is a free argument.

#include "foundation/String.h"
#include "foundation/Vector.h"
#include "foundation/XML.h"

#include <map>
#include <memory>

namespace Util {

namespace XHTML {
class Writer;
}

class Option {
public:
    enum Flags : int { REQUIRED = 0x01 };

    Option() = default;
    virtual ~Option() = default;

    virtual Option* Clone() const = 0;
    // The bound variable takes the default.
    virtual void Reset() = 0;
    virtual bool IsDefault() const = 0;
    virtual String GetDefaultText() const = 0;
    // Remembers the element and applies its name and text.
    virtual void ReadXml(const XMLElement& element);
    // Counts the occurrence; more than maxCount throws.
    virtual void Set(const String& name, const String& value);
    // Writes <elementName>value</elementName> and the comment, unless the value
    // is the default and force is not set.
    virtual void WriteXml(const char* elementName, XHTML::Writer& writer, const char* comment, bool force) const;
    virtual String GetValueText() const = 0;
    // Extra usage notes.
    virtual String GetNotes() const { return {}; }

    int flags = 0;
    int maxCount = 1;
    unsigned count = 0;
    XMLElement source;
    String description;
    String valueName = "value";
};

template <class T>
class _Option;

template <>
class _Option<bool> : public Option {
public:
    _Option(bool* variable, bool defaultValue) : variable(variable), defaultValue(defaultValue) {}

    void Reset() override { *variable = defaultValue; }
    bool IsDefault() const override { return *variable == defaultValue; }
    String GetDefaultText() const override { return defaultValue ? "true" : "false"; }
    String GetValueText() const override { return *variable ? "true" : "false"; }

    bool* variable;
    bool defaultValue;
};

template <class T>
class EnumOption;

// A bool option whose value texts come from a list of legal names.
template <>
class EnumOption<bool> : public _Option<bool> {
public:
    struct NameValue {
        String name;
        bool value;
    };

    // valueName becomes the legal names joined by "|".
    EnumOption(bool* variable, bool defaultValue, const Vector<NameValue>& legalValues);

    // {"false" = false, "true" = true}.
    static Vector<NameValue> GetBoolNames();

    Option* Clone() const override { return new EnumOption(*this); }
    // Counts, then stores the value of the first legal name equal to value
    // (with case); no such name throws.
    void Set(const String& name, const String& value) override;
    String GetDefaultText() const override;
    String GetValueText() const override;

    Vector<NameValue> legalValues;

protected:
    String NameOf(bool value) const;
};

// A switch: alone it means true.
class BoolOption : public EnumOption<bool> {
public:
    // valueName is "true|false" whatever the list holds.
    BoolOption(bool* variable, bool defaultValue, const Vector<NameValue>& legalValues = GetBoolNames());

    Option* Clone() const override { return new BoolOption(*this); }
    // An empty value stores true.
    void Set(const String& name, const String& value) override;
};

// The option table. Names compare without regard to case.
class Options {
public:
    using NamePairs = Vector<Pair<String, String>>;

    Options() = default;
    Options(const Options&) = delete;
    Options& operator=(const Options&) = delete;

    // Stores a copy of option under name (replacing an earlier one) with the
    // description, and answers the copy.
    Option* Add(const String& name, const Option& option, const String& description);

    // Applies a whole command line (argv[0] is the program); arguments that are
    // not switches go to freeArguments in order.
    void ParseCommandLine(int argc, const char* const* argv, Vector<String>& freeArguments, bool reset);
    // Applies (name, value) pairs, then Validate.
    void Parse(const NamePairs& pairs, bool ignoreUnknown, bool reset);
    // Set of the named option; an unknown name throws.
    void CheckKnown(const String& name, const String& value);
    // Checks counts, required options and the requirement and preclusion pairs.
    void Validate() const;

    Option* Find(const String& name) const;
    bool Contains(const String& name) const { return Find(name) != nullptr; }
    bool IsSpecified(const String& name) const;
    void ClearCounts();
    void ResetAll();
    // Every name in table order, joined by ", ".
    String GetNames() const;

    std::map<String, std::unique_ptr<Option>, NoCaseLess> options;
    // (first, second): the first option precludes the second.
    NamePairs precludes;
    // (first, second): the first option requires the second.
    NamePairs requirements;

private:
    [[noreturn]] void ThrowUnrecognized(const String& name) const;
    bool IsSlashSwitch(const String& text) const;
};

}  // namespace Util
