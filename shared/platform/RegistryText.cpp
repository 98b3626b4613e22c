#include "platform/RegistryText.h"

#include <algorithm>
#include <cstdio>

namespace Platform::RegistryText {
namespace {

char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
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

// The names of a key's values, for its index.
auto NamesOf(const std::vector<NamedValue>& values)
{
    return [&values](std::size_t i) -> std::string_view { return values[i].name; };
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

    // Reads a quoted text into text, which is empty.
    void Quoted(std::string& text)
    {
        Expect('"', "a quoted text");
        for (;;) {
            // The plain run up to the closing quote or the next escape, taken whole.
            size_t stop = pos_;
            while (stop < line_.size() && line_[stop] != '"' && line_[stop] != '\\')
                ++stop;
            if (stop == line_.size())
                Fail("a quoted text is not closed");
            text.append(line_.data() + pos_, stop - pos_);
            pos_ = stop + 1;
            if (line_[stop] == '"')
                return;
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
        for (; digits < maxDigits && !AtEnd(); ++digits, ++pos_) {
            const char c = LowerAscii(line_[pos_]);
            if (c >= '0' && c <= '9')
                value = value * 16 + static_cast<std::uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                value = value * 16 + static_cast<std::uint32_t>(c - 'a' + 10);
            else
                break;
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
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!line.empty() && blank(line.front()))
        line.remove_prefix(1);
    while (!line.empty() && blank(line.back()))
        line.remove_suffix(1);
    return line;
}

// The sub-keys of one key in the order of their names without case: each
// name's first eight folded bytes, big-endian, decide most comparisons.
struct Ordered {
    std::uint64_t prefix;
    std::uint32_t node;
};

std::uint64_t FoldedPrefix(std::string_view name)
{
    std::uint64_t prefix = 0;
    for (std::size_t i = 0; i < 8; ++i)
        prefix = prefix << 8 | (i < name.size() ? static_cast<unsigned char>(LowerAscii(name[i])) : 0U);
    return prefix;
}

// Sorts by merging the runs the list already holds, a run in reverse order
// turned round first: a list in order costs one pass, one written in a few
// runs (as numbered names written in descending order are) a few passes.
template <class Less>
void SortByMergingRuns(std::vector<Ordered>& items, std::vector<Ordered>& spare, const Less& less)
{
    std::vector<std::size_t> ends;
    for (std::size_t at = 0; at < items.size();) {
        std::size_t end = at + 1;
        if (end < items.size() && less(items[end], items[at])) {
            while (end < items.size() && less(items[end], items[end - 1]))
                ++end;
            std::reverse(items.begin() + static_cast<std::ptrdiff_t>(at), items.begin() + static_cast<std::ptrdiff_t>(end));
        } else {
            while (end < items.size() && !less(items[end], items[end - 1]))
                ++end;
        }
        ends.push_back(end);
        at = end;
    }
    if (ends.size() < 2)
        return;
    spare.resize(items.size());
    while (ends.size() > 1) {
        std::size_t kept = 0;
        for (std::size_t run = 0, begin = 0; run < ends.size(); run += 2) {
            const std::size_t middle = ends[run];
            const std::size_t end = run + 1 < ends.size() ? ends[run + 1] : middle;
            std::merge(items.begin() + static_cast<std::ptrdiff_t>(begin), items.begin() + static_cast<std::ptrdiff_t>(middle),
                       items.begin() + static_cast<std::ptrdiff_t>(middle), items.begin() + static_cast<std::ptrdiff_t>(end),
                       spare.begin() + static_cast<std::ptrdiff_t>(begin), less);
            ends[kept++] = end;
            begin = end;
        }
        ends.resize(kept);
        items.swap(spare);
    }
}

// The keys of a hive while its file is read. Sections may come in any order
// and name a key more than once: a section's path is followed through the
// keys of the section before it as far as the names agree (no further), and a key named
// again elsewhere is merged with its first when its parent's sub-keys are put
// in order, so no key is looked up in a table. Names are seen in the text
// being read, which outlives this.
class KeysBeingRead {
public:
    // sections: about how many the text holds, for room made once.
    KeysBeingRead(std::string_view hiveName, std::size_t sections)
    {
        // The top and a few keys that only lead to the others besides.
        nodes_.reserve(sections + 16);
        nodes_.emplace_back().name = hiveName;
    }

    // The values read so far of the section's key, to add those that follow to.
    std::vector<NamedValue>& Section(LineReader& in, std::string_view hiveName)
    {
        const std::string_view inner = in.Rest().substr(1, in.Rest().size() - 2);
        bool inHive = false;
        std::size_t depth = 0;
        std::uint32_t node = 0;
        for (std::size_t start = 0; start <= inner.size();) {
            std::size_t end = inner.find('\\', start);
            if (end == std::string_view::npos)
                end = inner.size();
            const std::string_view name = inner.substr(start, end - start);
            start = end + 1;
            if (name.empty())
                continue;
            if (!inHive) {
                if (!SameName(name, hiveName))
                    break;
                inHive = true;
            } else if (++depth > kMaxKeyDepth) {
                in.Fail("the key path is deeper than " + std::to_string(kMaxKeyDepth) + " levels");
            } else if (depth <= lastPath_.size() && SameName(nodes_[lastPath_[depth - 1]].name, name)) {
                node = lastPath_[depth - 1];
            } else {
                node = Add(node, name);
                lastPath_.resize(depth - 1);
                lastPath_.push_back(node);
            }
        }
        if (!inHive)
            in.Fail("the section does not begin with " + std::string(hiveName));
        return nodes_[node].values;
    }

    // Built from the top down: a key's sub-keys are made in their final place,
    // all at once, and then each is filled in, so no key is moved.
    Key Finish()
    {
        Key root;
        root.name = nodes_[0].name;
        root.AssignValues(std::move(nodes_[0].values));
        std::vector<std::pair<Key*, std::uint32_t>> pending{{&root, 0}};
        std::vector<Ordered> order;
        std::vector<Ordered> spare;
        while (!pending.empty()) {
            const auto [key, index] = pending.back();
            pending.pop_back();
            order.clear();
            for (std::uint32_t child = nodes_[index].firstChild; child != kNone; child = nodes_[child].nextSibling)
                order.push_back({FoldedPrefix(nodes_[child].name), child});
            // Stable, so that of keys of one name the first read comes first.
            SortByMergingRuns(order, spare, [this](const Ordered& a, const Ordered& b) {
                return a.prefix != b.prefix ? a.prefix < b.prefix : NameLess(nodes_[a.node].name, nodes_[b.node].name);
            });
            key->subKeys.reserve(order.size());
            for (std::size_t at = 0; at < order.size();) {
                Node& node = nodes_[order[at].node];
                for (++at; at < order.size() && order[at].prefix == order[at - 1].prefix &&
                           SameName(nodes_[order[at].node].name, node.name);
                     ++at)
                    Merge(node, nodes_[order[at].node]);
                Key& sub = key->subKeys.emplace_back();
                sub.name = node.name;
                if (!node.values.empty())
                    sub.AssignValues(std::move(node.values));
                if (node.firstChild != kNone)
                    pending.emplace_back(&sub, static_cast<std::uint32_t>(&node - nodes_.data()));
            }
        }
        return root;
    }

private:
    static constexpr std::uint32_t kNone = std::uint32_t(-1);

    struct Node {
        std::string_view name;
        std::vector<NamedValue> values;  // as read, given to the key at the end
        std::uint32_t firstChild = kNone;  // sub-keys in the order first read
        std::uint32_t lastChild = kNone;
        std::uint32_t nextSibling = kNone;
    };

    std::uint32_t Add(std::uint32_t parent, std::string_view name)
    {
        const auto child = static_cast<std::uint32_t>(nodes_.size());
        nodes_.emplace_back().name = name;
        Node& above = nodes_[parent];
        (above.lastChild == kNone ? above.firstChild : nodes_[above.lastChild].nextSibling) = child;
        above.lastChild = child;
        return child;
    }

    // A key of the same name read later: its values follow the first's, and
    // its sub-keys too (merged in turn when they are put in order).
    void Merge(Node& first, Node& later)
    {
        first.values.insert(first.values.end(), std::make_move_iterator(later.values.begin()),
                            std::make_move_iterator(later.values.end()));
        if (later.firstChild == kNone)
            return;
        (first.lastChild == kNone ? first.firstChild : nodes_[first.lastChild].nextSibling) = later.firstChild;
        first.lastChild = later.lastChild;
    }

    std::vector<Node> nodes_;
    // The keys of the last section's path below the top.
    std::vector<std::uint32_t> lastPath_;
};

// Read straight into a new last value of the key: a failure abandons the
// whole text, so nothing half read is ever kept.
void ParseValue(std::vector<NamedValue>& values, LineReader& in)
{
    NamedValue& entry = values.emplace_back();
    if (in.Peek() == '@')
        in.Skip(1);
    else
        in.Quoted(entry.name);
    in.SkipBlanks();
    in.Expect('=', "\"=\" after the value name");
    in.SkipBlanks();
    if (in.Peek() == '"') {
        entry.value.type = RegistryString;
        in.Quoted(entry.value.text);
    } else if (SameName(in.Rest().substr(0, 6), "dword:")) {
        in.Skip(6);
        entry.value.type = RegistryDword;
        entry.value.number = in.HexNumber(1, 8);
    } else {
        in.Fail("expected a quoted text or dword:");
    }
    if (!in.AtEnd())
        in.Fail("unexpected text after the value");
}

// How many lines begin with "[", for room made once for the keys.
std::size_t SectionLines(std::string_view text)
{
    std::size_t lines = text.starts_with('[') ? 1 : 0;
    for (std::size_t at = text.find("\n["); at != std::string_view::npos; at = text.find("\n[", at + 2))
        ++lines;
    return lines;
}

// How many lines after `from` stand for values (begin with '"' or '@'), up
// to the first that does not: room for the values of a section made once.
std::size_t ValueLinesFrom(std::string_view text, std::size_t from)
{
    std::size_t lines = 0;
    while (from < text.size() && (text[from] == '"' || text[from] == '@')) {
        ++lines;
        const std::size_t end = text.find('\n', from);
        if (end == std::string_view::npos)
            break;
        from = end + 1;
    }
    return lines;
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

std::size_t NameIndex::FoldedHash(std::string_view name)
{
    std::size_t hash = 14695981039346656037ULL;  // FNV-1a
    for (char c : name) {
        hash ^= static_cast<unsigned char>(LowerAscii(c));
        hash *= 1099511628211ULL;
    }
    return hash ^ (hash >> 29);
}

void NameIndex::Place(std::size_t hash, std::size_t position)
{
    const std::size_t mask = slots_.size() - 1;
    std::size_t s = hash & mask;
    while (slots_[s] != 0)
        s = (s + 1) & mask;
    slots_[s] = Tag(hash) << 32 | static_cast<std::uint64_t>(position + 1);
}

std::size_t Key::PositionOf(std::string_view name, std::size_t hash) const
{
    return valueIndex_.Find(name, hash, values_.size(), NamesOf(values_));
}

const RegistryValue* Key::FindValue(std::string_view name) const
{
    const std::size_t position = PositionOf(name, NameIndex::Hash(name));
    return position == NameIndex::npos ? nullptr : &values_[position].value;
}

bool Key::SetValue(std::string_view name, RegistryValue value)
{
    const std::size_t hash = NameIndex::Hash(name);
    const std::size_t position = PositionOf(name, hash);
    if (position == NameIndex::npos) {
        values_.push_back({std::string(name), std::move(value)});
        valueIndex_.Appended(values_.size(), hash, NamesOf(values_));
        return true;
    }
    RegistryValue& stored = values_[position].value;
    if (stored == value)
        return false;
    stored = std::move(value);
    return true;
}

void Key::AssignValues(std::vector<NamedValue> values)
{
    values_ = std::move(values);
    std::vector<std::size_t> repeats;
    valueIndex_.Build(values_.size(), NamesOf(values_), [this, &repeats](std::size_t earlier, std::size_t later) {
        values_[earlier].value = std::move(values_[later].value);
        repeats.push_back(later);
    });
    if (repeats.empty())
        return;
    std::size_t kept = 0;
    for (std::size_t i = 0, next = 0; i < values_.size(); ++i) {
        if (next < repeats.size() && repeats[next] == i)
            ++next;
        else if (kept++ != i)
            values_[kept - 1] = std::move(values_[i]);
    }
    values_.resize(kept);
    valueIndex_.Rebuild(values_.size(), NamesOf(values_));
}

bool Key::RemoveValue(std::string_view name)
{
    const std::size_t position = PositionOf(name, NameIndex::Hash(name));
    if (position == NameIndex::npos)
        return false;
    values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(position));
    valueIndex_.Rebuild(values_.size(), NamesOf(values_));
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
    KeysBeingRead keys(hiveName, SectionLines(text));
    std::vector<NamedValue>* current = nullptr;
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
            // Grown at least twofold, so that many sections of one key stay linear.
            if (const std::size_t room = current->size() + ValueLinesFrom(text, start); room > current->capacity())
                current->reserve(std::max(room, 2 * current->capacity()));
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
