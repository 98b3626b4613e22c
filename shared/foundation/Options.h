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

#include "foundation/Exception.h"
#include "foundation/String.h"
#include "foundation/Vector.h"
#include "foundation/XML.h"

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <type_traits>

namespace Util {

class Stream;
namespace XHTML {
class Table;
class Writer;
}

[[noreturn]] void ThrowNoMatch(const String& text, const String& legalNames);
void WriteElementAndComment(const char* elementName, XHTML::Writer& writer, const String& text, const char* comment);
[[noreturn]] void ThrowNumeric(const char* format, const String& text, const String& bound);

class Option {
public:
    // HIDDEN leaves the option out of the synopsis and the usage document.
    enum Flags : int { REQUIRED = 0x01, HIDDEN = 0x02 };
    // A maximum count that allows any number.
    static constexpr int UNLIMITED = 0x7FFFFFFF;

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

// An option bound to a caller's variable of type T, with a default. Numbers
// show as "%g" (floating point) or "%d".
template <class T>
class _Option : public Option {
public:
    _Option(T* variable, T defaultValue) : variable(variable), defaultValue(defaultValue) {}

    void Reset() override { *variable = defaultValue; }
    bool IsDefault() const override { return *variable == defaultValue; }
    String GetDefaultText() const override { return Text(defaultValue); }
    String GetValueText() const override { return Text(*variable); }

    static String Text(T value)
    {
        if constexpr (std::is_floating_point_v<T>)
            return String::Format("%g", static_cast<double>(value));
        else
            return String::Format("%d", static_cast<int>(value));
    }

    T* variable;
    T defaultValue;
};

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

// An option whose value texts come from a list of legal names; several names
// may share a value, the first name of a value being the one written.
template <class T>
class EnumOption : public _Option<T> {
public:
    struct NameValue {
        String name;
        T value;
    };

    // valueName becomes the legal names joined by "|".
    EnumOption(T* variable, T defaultValue, const Vector<NameValue>& legalValues)
        : _Option<T>(variable, defaultValue), legalValues(legalValues)
    {
        this->valueName.clear();
        for (const NameValue& legal : legalValues)
            this->valueName += (this->valueName.empty() ? "" : "|") + legal.name;
    }

    Option* Clone() const override { return new EnumOption(*this); }
    // The value of the first name equal to text (with case).
    bool FindName(const String& text, T& value) const
    {
        for (const NameValue& legal : legalValues) {
            if (legal.name == text) {
                value = legal.value;
                return true;
            }
        }
        return false;
    }
    // Counts, then stores the named value; no such name throws.
    void Set(const String& name, const String& value) override
    {
        Option::Set(name, value);
        if (!FindName(value, *this->variable))
            ThrowNoMatch(value, this->valueName);
    }
    // The first name of the default, or its number.
    String GetDefaultText() const override
    {
        const NameValue* legal = FirstNameOf(this->defaultValue);
        return legal ? legal->name : _Option<T>::Text(this->defaultValue);
    }
    // Writes the first name of the value.
    void WriteXml(const char* elementName, XHTML::Writer& writer, const char* comment, bool force) const override
    {
        if (!force && this->IsDefault())
            return;
        const NameValue* legal = FirstNameOf(*this->variable);
        if (!Check(legal != nullptr))
            return;
        WriteElementAndComment(elementName, writer, legal->name, comment);
    }

    Vector<NameValue> legalValues;

private:
    const NameValue* FirstNameOf(T value) const
    {
        for (const NameValue& legal : legalValues) {
            if (legal.value == value)
                return &legal;
        }
        return nullptr;
    }
};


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

// A switch without a value: only its occurrence counts. Its XML element may
// hold child elements.
class NullOption : public Option {
public:
    NullOption() { valueName.clear(); }

    Option* Clone() const override { return new NullOption(*this); }
    void Reset() override {}
    bool IsDefault() const override { return false; }
    String GetDefaultText() const override { return {}; }
    void WriteXml(const char*, XHTML::Writer&, const char*, bool) const override {}
    String GetValueText() const override { return {}; }
};

// A number checked against a range; `unlimited` is the value that stands for
// no limit.
template <class T>
class RangedOption : public _Option<T> {
public:
    RangedOption(T* variable, T defaultValue, T minimum, T maximum, T unlimited)
        : _Option<T>(variable, defaultValue), minimum(minimum), maximum(maximum), unlimited(unlimited)
    {
        Check(minimum <= defaultValue && defaultValue <= maximum);
    }

    Option* Clone() const override { return new RangedOption(*this); }
    String GetDefaultText() const override
    {
        return this->defaultValue == unlimited ? String("unlimited") : _Option<T>::Text(this->defaultValue);
    }
    // Counts the occurrence even when the text is then refused.
    void Set(const String& name, const String& value) override
    {
        Option::Set(name, value);
        T parsed{};
        if (!Parse(value, parsed))
            ThrowNumeric("\"%s\" is not a legal integer value", value, {});
        if (parsed < minimum)
            ThrowNumeric("\"%s\" is less than the minimum %s", value, _Option<T>::Text(minimum));
        if (parsed > maximum)
            ThrowNumeric("\"%s\" is greater than the maximum %s", value, _Option<T>::Text(maximum));
        *this->variable = parsed;
    }
    String GetNotes() const override
    {
        if (maximum == unlimited) {
            return minimum > 0 ? String::Format(" Values be greater than or equal to %s.",
                                                _Option<T>::Text(minimum).c_str())
                               : String();
        }
        return String::Format(" Values must lie in the range (%s..%s).", _Option<T>::Text(minimum).c_str(),
                              _Option<T>::Text(maximum).c_str());
    }

    T GetMinimum() const { return minimum; }
    T GetMaximum() const { return maximum; }

    T minimum;
    T maximum;
    T unlimited;

private:
    static bool Parse(const String& text, double& out) { return text.ToDouble(out); }
    static bool Parse(const String& text, unsigned char& out) { return text.ToUChar(out); }
};

// The unlimited value as a template argument; integral types only (clang 14
// takes no floating-point template arguments).
template <class T, T U>
class NumericOption : public RangedOption<T> {
public:
    NumericOption(T* variable, T defaultValue, T minimum, T maximum)
        : RangedOption<T>(variable, defaultValue, minimum, maximum, U)
    {
    }
    Option* Clone() const override { return new NumericOption(*this); }
};

class DoubleOption : public RangedOption<double> {
public:
    DoubleOption(double* variable, double defaultValue, double minimum, double maximum)
        : RangedOption(variable, defaultValue, minimum, maximum, 0.0)
    {
    }
    Option* Clone() const override { return new DoubleOption(*this); }
};

// A path: %NAME% expands from the environment (pairs that do not expand are
// dropped) and the result is made absolute. Written to XML relative to the
// folder of the file being written.
class FileNameOption : public Option {
public:
    FileNameOption(String* variable, const String& defaultValue)
        : variable(variable), defaultValue(defaultValue)
    {
        valueName = "file";
    }

    Option* Clone() const override { return new FileNameOption(*this); }
    void Reset() override { *variable = defaultValue; }
    bool IsDefault() const override { return *variable == defaultValue; }
    String GetDefaultText() const override { return defaultValue; }
    void Set(const String& name, const String& value) override;
    void WriteXml(const char* elementName, XHTML::Writer& writer, const char* comment, bool force) const override;
    String GetValueText() const override { return *variable; }

    // The expansion step of Set, without making the path absolute.
    static String ExpandVariables(const String& text);

    String* variable;
    String defaultValue;
};

// An option whose element is handed to a function; the element may hold
// child elements. On the command line the function gets a null element.
class CallbackOption : public Option {
public:
    using Callback = std::function<void(const String& value, const XMLElement& element)>;

    explicit CallbackOption(Callback callback) : callback(std::move(callback)) {}

    Option* Clone() const override { return new CallbackOption(*this); }
    void Reset() override {}
    bool IsDefault() const override { return true; }
    String GetDefaultText() const override { return {}; }
    void ReadXml(const XMLElement& element) override;
    void Set(const String& name, const String& value) override;
    String GetValueText() const override { return {}; }

    Callback callback;
};

// The option table. Names compare without regard to case.
class Options {
public:
    using NamePairs = Vector<Pair<String, String>>;

    Options() = default;
    // Copies the options (as clones), not the requires and precludes lists.
    Options(const Options& other);
    Options& operator=(const Options&) = delete;
    // Drops this table's options and registers clones of the other's.
    void CopyFrom(const Options& other);

    void AddRequires(const String& name, const String& requiredName);
    void AddPrecludes(const String& name, const String& precludedName);
    // The name the very object is registered under; "" when it is not.
    String FindName(const Option* option) const;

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

    // The synopsis on the calling thread's current stream: described options on
    // lines of their own, the others sharing lines.
    void PrintUsage() const;
    // "Required Arguments" and "Optional Arguments" headings and tables.
    void WriteUsage(XHTML::Writer& writer) const;
    // A row of name and value per option (all, or those not at their default).
    void WriteValues(XHTML::Table& table, bool all) const;
    // One diagnostic line per option.
    void Dump(Stream& stream) const;
    // The values as elements (defaults only when forced), after the comment.
    void WriteXml(XHTML::Writer& writer, const char* comment, bool force) const;
    // Sets options from the parent's child elements (relative paths resolve
    // against the document's folder), then validates. Unknown or unexpected
    // elements and a failed validation throw with an element's location.
    void ReadXml(const XMLElement& parent, bool ignoreUnknown, bool reset);
    // Sets the option the element names; an unknown name throws.
    void ReadElement(const XMLElement& element);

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
