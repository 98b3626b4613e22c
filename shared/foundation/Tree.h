#pragma once

// The tree part of a node type T that derives from Tree<T>: named children in a
// linked list, lookup by backslash-separated paths without regard to case (the
// last child of a name wins) and a pre-order walk. The tree part neither owns
// nor deletes its children; that is the node type's business.

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/String.h"

namespace Util {

template <class T>
class Tree {
public:
    enum VisitFlags : unsigned {
        VISIT_POST_ORDER = 0x01,            // call on a node after its children
        VISIT_STOP_ON_FALSE = 0x02,         // the first false ends the walk
        VISIT_STOP_ON_TRUE = 0x04,          // the first true ends the walk
        VISIT_SKIP_CHILDREN_ON_FALSE = 0x08,  // pre-order: false skips the node's children
        VISIT_SKIP_SELF = 0x10,             // not called on the start node
    };
    using VisitCallback = std::function<bool(T* node, void* userData)>;

    explicit Tree(String name = String()) : name(std::move(name)) {}
    // Copies the name only; the copy has no parent, children or siblings.
    Tree(const Tree& other) : name(other.name) {}
    Tree& operator=(const Tree&) = delete;
    virtual ~Tree() = default;

    virtual String GetName() const { return name; }
    // The name the node was given, whatever a derived GetName shows, without a copy.
    const String& GetOwnName() const { return name; }
    // Renaming keeps the parent's name index in step.
    virtual void SetName(const String& newName)
    {
        if (parent && parent->nameIndex) {
            NameIndex& index = *parent->nameIndex;
            if (index.Find(name) == &Self())
                index.Erase(name);
            name = newName;
            index.Set(&Self());
        } else {
            name = newName;
        }
    }

    T* GetParent() const { return parent; }
    T* GetFirstChild() const { return firstChild; }
    T* GetLastChild() const { return lastChild; }
    T* GetNextSibling() const { return nextSibling; }

    // The node after this one in a pre-order walk of the whole tree, or null.
    T* Next() const
    {
        if (!parent || firstChild)
            return firstChild;
        for (const Tree* node = this; node; node = node->parent) {
            if (node->nextSibling)
                return node->nextSibling;
        }
        return nullptr;
    }

    // The descendant named by a backslash-separated path, or null.
    T* Find(const String& path)
    {
        const std::size_t separator = path.find('\\');
        if (separator == String::npos)
            return FindChildNamed(path);
        T* child = FindChildNamed(String(path.substr(0, separator)));
        return child ? child->Find(String(path.substr(separator + 1))) : nullptr;
    }
    // Whether the tree has a descendant at the path.
    bool Has(const String& path) { return Find(path) != nullptr; }
    // Find where the caller expects a result: a miss breaks into an attached debugger.
    T* FindPath(const String& path)
    {
        T* found = Find(path);
        Check(found != nullptr);
        return found;
    }

    // The child at index, or null beyond the children (builds the child cache).
    T* GetChild(int index)
    {
        if (childCache && !childCache->empty())
            return (*childCache)[static_cast<std::size_t>(index)];
        childCache = std::make_unique<Vector<T*>>();
        for (T* child = firstChild; child; child = child->nextSibling)
            childCache->push_back(child);
        if (index < 0 || static_cast<std::size_t>(index) >= childCache->size())
            return nullptr;
        return (*childCache)[static_cast<std::size_t>(index)];
    }

    // Distinct names once the name index exists, else the number of children.
    int GetChildCount() const
    {
        if (nameIndex)
            return static_cast<int>(nameIndex->Size());
        int count = 0;
        for (T* child = firstChild; child; child = child->nextSibling)
            ++count;
        return count;
    }

    // Inserts child (which has no parent) before the child at index; -1 appends.
    void InsertChild(T* child, int index = -1)
    {
        if (!Check(child != nullptr) || !Check(child->parent == nullptr))
            return;
        T* before = index < 0 ? nullptr : ChildAt(index);
        if (childCache) {
            const std::size_t at = index < 0 ? childCache->size() : static_cast<std::size_t>(index);
            childCache->InsertAt(std::min(at, childCache->size()), child);
        }
        Link(child, before);
        child->parent = &Self();
        if (nameIndex)
            nameIndex->Set(child);
    }

    // Puts replacement in the place of the child at index; returns the old child (not deleted).
    T* ReplaceChild(int index, T* replacement)
    {
        T* old = ChildAt(index);
        if (!Check(old != nullptr) || !Check(replacement != nullptr))
            return nullptr;
        T* before = old->nextSibling;
        Unlink(old);
        old->parent = nullptr;
        Link(replacement, before);
        replacement->parent = &Self();
        if (childCache && static_cast<std::size_t>(index) < childCache->size())
            (*childCache)[static_cast<std::size_t>(index)] = replacement;
        if (nameIndex) {
            nameIndex->Erase(old->name);
            nameIndex->Set(replacement);
        }
        return old;
    }

    // Unlinks child from this node; deletes it when del is true.
    void RemoveChild(T* child, bool del)
    {
        if (!Check(child != nullptr) || !Check(child->parent == &Self()))
            return;
        if (childCache) {
            const int at = childCache->Find(child);
            if (at >= 0)
                childCache->erase(childCache->begin() + at);
        }
        if (nameIndex)
            nameIndex->Erase(child->name);
        Unlink(child);
        child->parent = nullptr;
        if (del)
            delete child;
    }

    // Deletes every child, each with its subtree, in one pass: the children
    // are not unlinked one by one nor taken out of the name index.
    void DeleteChildren()
    {
        childCache.reset();
        nameIndex.reset();
        T* child = firstChild;
        firstChild = lastChild = nullptr;
        while (child) {
            T* next = child->nextSibling;
            child->parent = nullptr;
            child->nextSibling = nullptr;
            delete child;
            child = next;
        }
    }

    // Calls callback on the nodes of this subtree (flags: VisitFlags). True when
    // every call returned true, unless a stop rule ended the walk early.
    bool Visit(const VisitCallback& callback, void* userData = nullptr, unsigned flags = 0)
    {
        bool stopped = false;
        return VisitNode(callback, userData, flags, stopped);
    }

    // Visit with a callback object called as callback(node).
    template <class Callback>
    bool VisitWith(Callback&& callback, unsigned flags = 0)
    {
        return Visit([&callback](T* node, void*) { return callback(node); }, nullptr, flags);
    }

private:
    // The children by name without regard to case, one for each name (the
    // last set wins): the children sorted by name, in one block rather than a
    // node per child, for trees are made anew with every document. An entry
    // always names a child whose name is its key, since a child is renamed
    // only through SetName.
    class NameIndex {
    public:
        T* Find(const String& key) const
        {
            const auto at = LowerBound(key);
            return at != entries.end() && !Less(key, NameOf(*at)) ? *at : nullptr;
        }
        void Set(T* child)
        {
            const auto at = LowerBound(NameOf(child));
            if (at != entries.end() && !Less(NameOf(child), NameOf(*at)))
                entries[static_cast<std::size_t>(at - entries.cbegin())] = child;
            else
                entries.insert(at, child);
        }
        void Erase(const String& key)
        {
            const auto at = LowerBound(key);
            if (at != entries.end() && !Less(key, NameOf(*at)))
                entries.erase(at);
        }
        std::size_t Size() const { return entries.size(); }

    private:
        static const String& NameOf(const T* node) { return static_cast<const Tree*>(node)->name; }
        static bool Less(const String& a, const String& b) { return NoCaseLess()(a, b); }
        typename std::vector<T*>::const_iterator LowerBound(const String& key) const
        {
            return std::lower_bound(entries.begin(), entries.end(), key,
                                    [](const T* entry, const String& k) { return Less(NameOf(entry), k); });
        }
        std::vector<T*> entries;
    };

    T& Self() { return static_cast<T&>(*this); }

    T* FindChildNamed(const String& childName)
    {
        if (!nameIndex) {
            nameIndex = std::make_unique<NameIndex>();
            for (T* child = firstChild; child; child = child->nextSibling)
                nameIndex->Set(child);
        }
        return nameIndex->Find(childName);
    }

    T* ChildAt(int index) const
    {
        T* child = firstChild;
        for (int i = 0; child && i < index; ++i)
            child = child->nextSibling;
        return child;
    }

    // Links child into the list before `before` (null: at the end).
    void Link(T* child, T* before)
    {
        child->nextSibling = before;
        if (firstChild == before) {
            firstChild = child;
        } else if (!before) {
            // Appending, the common case: no walk along the siblings.
            lastChild->nextSibling = child;
        } else {
            T* previous = firstChild;
            while (previous->nextSibling != before)
                previous = previous->nextSibling;
            previous->nextSibling = child;
        }
        if (!before)
            lastChild = child;
    }

    void Unlink(T* child)
    {
        T* previous = nullptr;
        for (T* node = firstChild; node != child; node = node->nextSibling)
            previous = node;
        (previous ? previous->nextSibling : firstChild) = child->nextSibling;
        if (lastChild == child)
            lastChild = previous;
        child->nextSibling = nullptr;
    }

    bool VisitNode(const VisitCallback& callback, void* userData, unsigned flags, bool& stopped)
    {
        const bool postOrder = flags & VISIT_POST_ORDER;
        const bool callSelf = !(flags & VISIT_SKIP_SELF);
        bool all = true;
        auto call = [&](T* node) {
            const bool result = callback(node, userData);
            if ((!result && (flags & VISIT_STOP_ON_FALSE)) || (result && (flags & VISIT_STOP_ON_TRUE)))
                stopped = true;
            return result;
        };
        if (callSelf && !postOrder) {
            const bool result = call(&Self());
            if (stopped || (!result && (flags & VISIT_SKIP_CHILDREN_ON_FALSE)))
                return result;
            all = result;
        }
        for (T* child = firstChild; child; child = child->nextSibling) {
            const bool result = child->VisitNode(callback, userData, flags & ~VISIT_SKIP_SELF, stopped);
            if (stopped)
                return result;
            all = all && result;
        }
        if (callSelf && postOrder) {
            const bool result = call(&Self());
            if (stopped)
                return result;
            all = all && result;
        }
        return all;
    }

    String name;
    T* parent = nullptr;
    T* firstChild = nullptr;
    T* lastChild = nullptr;
    T* nextSibling = nullptr;
    std::unique_ptr<Vector<T*>> childCache;
    std::unique_ptr<NameIndex> nameIndex;
};

}  // namespace Util
