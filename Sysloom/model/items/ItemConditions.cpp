/*
 * Resolves backslash-separated item paths and evaluates the XML conditions that decide whether an
 * item is visible or writable. A condition is a tree of "or" and "and" nodes over comparisons;
 * each comparison finds its item through FindRelative, reduces item and expected value to a signed
 * difference, and lets the operator judge that difference. CheckReferences walks the same trees
 * without reading item values and reports the first bad path, element or operator.
 */
#include "model/items/Item.h"

#include "foundation/Exception.h"
#include "foundation/Stream.h"

#include <vector>

namespace {

// The order is tied to TestDifference, whose case numbers are positions in this table. A new
// operator needs an entry here, a higher kOperatorCount and a matching case.
const char* const kOperators[] = {"=", ">", ">=", "<", "<=", "!="};
constexpr int kOperatorCount = 6;

// The operator's position in kOperators (compared without case), or -1.
int FindOperator(const char* text)
{
    for (int i = 0; i < kOperatorCount; ++i)
        if (Util::String(text).CompareNoCase(kOperators[i]) == 0)
            return i;
    return -1;
}

// The difference is the item's value minus the expected one. The -1 that FindOperator returns for
// an unknown operator lands in the default branch, so such a condition is false.
bool TestDifference(int op, long long difference)
{
    switch (op) {
    case 0: return difference == 0;
    case 1: return difference > 0;
    case 2: return difference >= 0;
    case 3: return difference < 0;
    case 4: return difference <= 0;
    case 5: return difference != 0;
    default: return false;
    }
}

// An attribute's text, or fallback when it is absent or empty.
const char* AttributeOr(const Util::XMLElement& element, const char* name, const char* fallback)
{
    const char* text = element.GetAttribute(name);
    return text && *text ? text : fallback;
}

}  // namespace

// --- paths ---

Util::String CItem::GetPath() const
{
    // Built from the top down without recursion: items may nest deeply.
    std::vector<const CItem*> chain;
    for (const CItem* node = this; node; node = node->GetParent())
        chain.push_back(node);
    Util::String path;
    for (auto node = chain.rbegin(); node != chain.rend(); ++node) {
        if (node != chain.rbegin())
            path += '\\';
        const Util::String name = (*node)->Util::Tree<CItem>::GetName();
        if (!name.empty()) {
            path += name;
            continue;
        }
        // An unnamed item is shown by its zero-based place among its siblings: the third child
        // becomes "[2]". A root without a name becomes "[0]".
        int position = 0;
        if (const CItem* parent = (*node)->GetParent())
            for (const CItem* sibling = parent->GetFirstChild(); sibling && sibling != *node;
                 sibling = sibling->GetNextSibling())
                ++position;
        path += Util::String::Format("[%d]", position);
    }
    return path;
}

// Paths start at the item itself if it is a folder, otherwise at its parent. From a plain item,
// "..\A\B" goes to the parent, then the grandparent, finds A there, and leaves B to the final
// Find. The result is null as soon as a step fails.
CItem* CItem::FindRelative(const Util::String& path)
{
    CItem* node = IsFolder() ? this : GetParent();
    Util::String rest = path;
    std::size_t separator;
    while ((separator = rest.find('\\')) != Util::String::npos) {
        // An empty part restarts at the root, so "\A\B" is looked up from there whatever the
        // starting item.
        if (separator == 0) {
            node = GetRoot();
        } else {
            const Util::String part = rest.substr(0, separator);
            if (part == "..")
                node = node ? node->GetParent() : nullptr;
            else if (part != ".")
                node = node ? node->Find(part) : nullptr;
            if (!node)
                return nullptr;
        }
        rest = rest.substr(separator + 1);
    }
    return node ? node->Find(rest) : nullptr;
}

bool CItem::IsPresent()
{
    // Only enclosing folders count, not the item's own value. The climb ends at the first ancestor
    // that is not a folder.
    for (CItem* ancestor = GetParent(); ancestor && ancestor->AsFolder(); ancestor = ancestor->GetParent())
        if (ancestor->AsOptionalFolder() && ancestor->GetValue() == 0)
            return false;
    return true;
}

// --- conditions ---

bool CItem::EvaluateCondition(const Util::XMLElement& element)
{
    // An "or" without children is false and an "and" without children is true; both stop at the
    // first child that settles the result.
    const Util::String name = element.GetName();
    if (name == "or") {
        for (auto child = element.Begin(); !child.IsNull(); child.Next())
            if (EvaluateCondition(child))
                return true;
        return false;
    }
    if (name == "and") {
        for (auto child = element.Begin(); !child.IsNull(); child.Next())
            if (!EvaluateCondition(child))
                return false;
        return true;
    }
    if (name != "value" && name != "presentif") {
        if (Util::IsDebuggerAttached())
            Util::GetTraceStream().Printf("Illegal presentif node in \"%s\"\n", GetPath().c_str());
        Util::Check(false);
        return false;
    }
    const char* path = element.GetAttribute("item");
    if (!path) {
        // Without an "item" attribute the element merely wraps a condition: its first child
        // decides, and an empty wrapper is false.
        const Util::XMLElement first = element.GetChild(0);
        return !first.IsNull() && EvaluateCondition(first);
    }
    CItem* found = FindRelative(path);
    if (!found) {
        if (Util::IsDebuggerAttached())
            Util::GetTraceStream().Printf("Illegal presentif node in \"%s\"\n", GetPath().c_str());
        Util::Check(false);
        return false;
    }
    const Util::String valueText = AttributeOr(element, "value", "1");
    int number = 0;
    // Wider than int, so that subtracting a negative number from a large value cannot overflow and
    // flip the sign.
    long long difference;
    // Numbers are compared only if the expected text parses as one and the item is an integer;
    // otherwise the texts are compared without case. For an integer item holding 7, value "5" and
    // operator ">=", the difference is 2 and the test holds.
    if (valueText.ToInt(number) && found->AsInteger())
        difference = static_cast<long long>(found->GetValue()) - number;
    else
        difference = found->GetText().CompareNoCase(valueText.c_str());
    return TestDifference(FindOperator(AttributeOr(element, "operator", "=")), difference);
}

bool CItem::IsVisible()
{
    if (!visibleFlag)
        return false;
    // An item with no presence condition is visible once its flag allows it.
    return presence.IsNull() || EvaluateCondition(presence);
}

bool CItem::IsWritable()
{
    // The flag and a derivation source both rule out writing before any mutability condition is
    // looked at.
    if (!writableFlag || !derivedFrom.empty())
        return false;
    if (mutability.IsNull())
        return true;
    if (const char* path = mutability.GetAttribute("item")) {
        CItem* decider = FindRelative(path);
        // This form ignores operators: any non-zero value of the named item permits writing, and
        // so does a path that finds nothing.
        return !decider || decider->GetValue() != 0;
    }
    const Util::XMLElement first = mutability.GetChild(0);
    return !first.IsNull() && EvaluateCondition(first);
}

// --- reference checks ---

bool CItem::ReportMissingReference(const char* path)
{
    Util::Error("Cannot find node \"%s\" referenced from \"%s\"", path, GetPath().c_str());
    // Always false, so a failing check can report and return in one statement.
    return false;
}

// Follows the structure of EvaluateCondition but visits the children of "or" and "and" alike until
// one fails, since a bad reference matters even in a branch that evaluation would skip.
bool CItem::CheckCondition(const Util::XMLElement& element)
{
    const Util::String name = element.GetName();
    if (name == "or" || name == "and") {
        for (auto child = element.Begin(); !child.IsNull(); child.Next())
            if (!CheckCondition(child))
                return false;
        return true;
    }
    if (name != "value" && name != "presentif") {
        Util::Error("Illegal element \"%s\" referenced from \"%s\"", name.c_str(), GetPath().c_str());
        return false;
    }
    const char* path = element.GetAttribute("item");
    if (!path) {
        const Util::XMLElement first = element.GetChild(0);
        // An empty wrapper passes the check, although evaluating it gives false.
        return first.IsNull() || CheckCondition(first);
    }
    if (!FindRelative(path))
        return ReportMissingReference(path);
    const char* op = AttributeOr(element, "operator", "=");
    if (FindOperator(op) < 0) {
        Util::Error("Illegal operator \"%s\" referenced from \"%s\"", op, GetPath().c_str());
        return false;
    }
    return true;
}

bool CItem::CheckReferences()
{
    if (!presence.IsNull()) {
        const char* path = presence.GetAttribute("item");
        if (path && !FindRelative(path))
            return ReportMissingReference(path);
        if (!CheckCondition(presence))
            return false;
    }
    if (!mutability.IsNull()) {
        if (const char* path = mutability.GetAttribute("item")) {
            if (!FindRelative(path))
                return ReportMissingReference(path);
        } else {
            // Only the first child is checked, because IsWritable evaluates no other.
            const Util::XMLElement first = mutability.GetChild(0);
            if (!first.IsNull() && !CheckCondition(first))
                return false;
        }
    }
    return true;
}
