#include "platform/RegistryText.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <deque>
#include <unordered_map>

namespace Platform::RegistryText {
namespace {

char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Folded(std::string_view name)
{
    std::string folded(name);
    for (char& c : folded)
        c = LowerAscii(c);
    return folded;
}

bool NameLess(std::string_view a, std::string_view b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(LowerAscii(x)) < static_cast<unsigned char>(LowerAscii(y));
    });
}

template <typename Keys>
auto FindIn(Keys& keys, std::string_view name) -> decltype(keys.data())
{
    auto it = std::lower_bound(keys.begin(), keys.end(), name,
                               [](const Key& key, std::string_view n) { return NameLess(key.name, n); });
    return (it != keys.end() && SameName(it->name, name)) ? &*it : nullptr;
}

// ---- writing ----

void AppendQuoted(std::string& out, std::string_view text)
{
    out += '"';
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (byte < 0x20 || byte == 0x7f) {
                char escaped[5];
                std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void AppendSection(std::string& out, const Key& key, const std::string& path)
{
    out += "\n[" + path + "]\n";
    for (const NamedValue& entry : key.Values()) {
        if (entry.name.empty())
            out += '@';
        else
            AppendQuoted(out, entry.name);
        out += '=';
        if (entry.value.type == RegistryDword) {
            char number[20];
            std::snprintf(number, sizeof number, "dword:%08x", static_cast<unsigned>(entry.value.number));
            out += number;
        } else {
            AppendQuoted(out, entry.value.text);
        }
        out += '\n';
    }
}

// Every key below root as its own section, depth first, without recursion.
void AppendSubKeys(std::string& out, const Key& root, std::string path)
{
    struct Step {
        const Key* key;
        size_t next;
        size_t pathLength;
    };
    std::vector<Step> stack{{&root, 0, path.size()}};
    while (!stack.empty()) {
        Step& top = stack.back();
        if (top.next == top.key->subKeys.size()) {
            stack.pop_back();
            continue;
        }
        const Key& sub = top.key->subKeys[top.next++];
        path.resize(top.pathLength);
        path += '\\';
        path += sub.name;
        AppendSection(out, sub, path);
        stack.push_back({&sub, 0, path.size()});
    }
}

// ---- reading ----

class LineReader {
public:
    LineReader(std::string_view line, int number) : line_(line), number_(number) {}

    bool AtEnd() const { return pos_ >= line_.size(); }
    char Peek() const { return AtEnd() ? '\0' : line_[pos_]; }
    std::string_view Rest() const { return line_.substr(std::min(pos_, line_.size())); }
    void Skip(size_t n) { pos_ += n; }
    void SkipBlanks()
    {
        while (Peek() == ' ' || Peek() == '\t')
            ++pos_;
    }

    [[noreturn]] void Fail(const std::string& reason) const { throw DamagedError(number_, reason); }

    void Expect(char c, const char* what)
    {
        if (Peek() != c)
            Fail(std::string("expected ") + what);
        ++pos_;
    }

    std::string Quoted()
    {
        Expect('"', "a quoted text");
        std::string text;
        for (;;) {
            if (AtEnd())
                Fail("a quoted text is not closed");
            char c = line_[pos_++];
            if (c == '"')
                return text;
            if (c != '\\') {
                text += c;
                continue;
            }
            if (AtEnd())
                Fail("a quoted text is not closed");
            char escape = line_[pos_++];
            switch (escape) {
            case '\\': text += '\\'; break;
            case '"': text += '"'; break;
            case 'n': text += '\n'; break;
            case 'r': text += '\r'; break;
            case 't': text += '\t'; break;
            case 'x': text += static_cast<char>(HexNumber(2, 2)); break;
            default: Fail(std::string("unknown escape \\") + escape);
            }
        }
    }

    // minDigits to maxDigits hexadecimal digits.
    std::uint32_t HexNumber(size_t minDigits, size_t maxDigits)
    {
        std::uint32_t value = 0;
        size_t digits = 0;
        while (digits < maxDigits && std::isxdigit(static_cast<unsigned char>(Peek()))) {
            char c = LowerAscii(line_[pos_++]);
            value = value * 16 + static_cast<std::uint32_t>(c <= '9' ? c - '0' : c - 'a' + 10);
            ++digits;
        }
        if (digits < minDigits)
            Fail("expected a hexadecimal number");
        return value;
    }

private:
    std::string_view line_;
    size_t pos_ = 0;
    int number_;
};

std::string_view TrimBlanks(std::string_view line)
{
    const char* blanks = " \t\r";
    size_t first = line.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return line.substr(first, line.find_last_not_of(blanks) - first + 1);
}

// The keys of a hive while its file is read: sections may come in any order,
// so each key finds its sub-keys through an index and the ordered tree is built
// once at the end.
class KeysBeingRead {
public:
    explicit KeysBeingRead(std::string_view hiveName)
    {
        nodes_.emplace_back();
        nodes_.front().key.name = std::string(hiveName);
    }

    Key& Section(LineReader& in, std::string_view hiveName)
    {
        std::string_view inner = in.Rest().substr(1, in.Rest().size() - 2);
        std::vector<std::string> names = SplitPath(inner);
        if (names.empty() || !SameName(names.front(), hiveName))
            in.Fail("the section does not begin with " + std::string(hiveName));
        if (names.size() - 1 > kMaxKeyDepth)
            in.Fail("the key path is deeper than " + std::to_string(kMaxKeyDepth) + " levels");
        size_t node = 0;
        for (size_t i = 1; i < names.size(); ++i)
            node = Child(node, std::move(names[i]));
        return nodes_[node].key;
    }

    // Sub-keys are always read after their parent, so building from the last
    // node back finishes every key before its parent takes it.
    Key Finish()
    {
        for (size_t i = nodes_.size(); i-- > 0;) {
            Node& node = nodes_[i];
            node.key.subKeys.reserve(node.children.size());
            for (size_t child : node.children)
                node.key.subKeys.push_back(std::move(nodes_[child].key));
            std::sort(node.key.subKeys.begin(), node.key.subKeys.end(),
                      [](const Key& a, const Key& b) { return NameLess(a.name, b.name); });
            node.children.clear();
            node.childIndex.clear();
        }
        return std::move(nodes_.front().key);
    }

private:
    struct Node {
        Key key;
        std::vector<size_t> children;
        std::unordered_map<std::string, size_t> childIndex;  // folded name -> node
    };

    size_t Child(size_t parent, std::string name)
    {
        auto [entry, added] = nodes_[parent].childIndex.try_emplace(Folded(name), nodes_.size());
        size_t child = entry->second;
        if (added) {
            nodes_[parent].children.push_back(child);
            nodes_.emplace_back().key.name = std::move(name);
        }
        return child;
    }

    std::deque<Node> nodes_;  // keeps its elements in place as it grows
};

void ParseValue(Key& key, LineReader& in)
{
    std::string name;
    if (in.Peek() == '@')
        in.Skip(1);
    else
        name = in.Quoted();
    in.SkipBlanks();
    in.Expect('=', "\"=\" after the value name");
    in.SkipBlanks();
    RegistryValue value;
    if (in.Peek() == '"') {
        value = RegistryValue::String(in.Quoted());
    } else if (SameName(in.Rest().substr(0, 6), "dword:")) {
        in.Skip(6);
        value = RegistryValue::Dword(in.HexNumber(1, 8));
    } else {
        in.Fail("expected a quoted text or dword:");
    }
    if (!in.AtEnd())
        in.Fail("unexpected text after the value");
    key.SetValue(name, value);
}

}  // namespace

bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

Key* Key::FindSubKey(std::string_view name)
{
    return FindIn(subKeys, name);
}

const Key* Key::FindSubKey(std::string_view name) const
{
    return FindIn(subKeys, name);
}

Key& Key::SubKey(std::string_view name)
{
    auto it = std::lower_bound(subKeys.begin(), subKeys.end(), name,
                               [](const Key& key, std::string_view n) { return NameLess(key.name, n); });
    if (it != subKeys.end() && SameName(it->name, name))
        return *it;
    Key added;
    added.name = std::string(name);
    return *subKeys.insert(it, std::move(added));
}

bool Key::RemoveSubKey(std::string_view name)
{
    Key* found = FindSubKey(name);
    if (!found)
        return false;
    subKeys.erase(subKeys.begin() + (found - subKeys.data()));
    return true;
}

const RegistryValue* Key::FindValue(std::string_view name) const
{
    auto found = valueIndex_.find(Folded(name));
    return found == valueIndex_.end() ? nullptr : &values_[found->second].value;
}

bool Key::SetValue(std::string_view name, const RegistryValue& value)
{
    auto [entry, added] = valueIndex_.try_emplace(Folded(name), values_.size());
    if (added) {
        values_.push_back({std::string(name), value});
        return true;
    }
    RegistryValue& stored = values_[entry->second].value;
    if (stored == value)
        return false;
    stored = value;
    return true;
}

bool Key::RemoveValue(std::string_view name)
{
    auto found = valueIndex_.find(Folded(name));
    if (found == valueIndex_.end())
        return false;
    size_t position = found->second;
    valueIndex_.erase(found);
    values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(position));
    for (auto& entry : valueIndex_) {
        if (entry.second > position)
            --entry.second;
    }
    return true;
}

std::vector<std::string> SplitPath(std::string_view path)
{
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > start)
            names.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

const Key* Find(const Key& root, const std::vector<std::string>& names)
{
    const Key* key = &root;
    for (const std::string& name : names) {
        key = key->FindSubKey(name);
        if (!key)
            return nullptr;
    }
    return key;
}

Key* Find(Key& root, const std::vector<std::string>& names)
{
    return const_cast<Key*>(Find(static_cast<const Key&>(root), names));
}

DamagedError::DamagedError(int line, const std::string& reason)
    : std::runtime_error("line " + std::to_string(line) + ": " + reason), line_(line)
{
}

Key Parse(std::string_view text, std::string_view hiveName)
{
    KeysBeingRead keys(hiveName);
    Key* current = nullptr;
    int number = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = TrimBlanks(text.substr(start, end - start));
        start = end + 1;
        ++number;
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        LineReader in(line, number);
        if (line.front() == '[') {
            if (line.back() != ']')
                in.Fail("a section name is not closed by \"]\"");
            current = &keys.Section(in, hiveName);
        } else if (!current) {
            in.Fail("a value stands before the first section");
        } else {
            ParseValue(*current, in);
        }
    }
    return keys.Finish();
}

std::string Serialize(const Key& root, std::string_view hiveName)
{
    std::string out = "; Registry hive " + std::string(hiveName) +
                      ", written by the Orvane programs. Edit it only while none of them runs.\n";
    if (!root.Values().empty())
        AppendSection(out, root, std::string(hiveName));
    AppendSubKeys(out, root, std::string(hiveName));
    return out;
}

}  // namespace Platform::RegistryText
