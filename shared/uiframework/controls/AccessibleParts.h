#pragma once

// The interfaces of a widget's parts (its tabs, links, cells, rows), kept by
// the widget's own interface under a key that names the part for as long as
// it is there: its place, or its record. A screen reader holds a part by its
// id and may ask it anything at any later time, also in the middle of a call
// that reaches the widget's interface; so a part's interface is made once,
// never made again while the widget's interface lives, and goes with it. One
// whose record is gone for good is told as gone and released only once the
// call under way has returned.

#include <QAccessible>

#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace MFCUtil {

// Interfaces released once the event loop is reached again (or with their
// owner, when that comes first).
class CReleasedParts {
public:
    CReleasedParts() = default;
    CReleasedParts(const CReleasedParts&) = delete;
    CReleasedParts& operator=(const CReleasedParts&) = delete;
    ~CReleasedParts();

    void Add(QAccessible::Id id);

private:
    std::shared_ptr<std::vector<QAccessible::Id>> ids;
};

template <class Key>
class CAccessibleParts {
public:
    CAccessibleParts() = default;
    CAccessibleParts(const CAccessibleParts&) = delete;
    CAccessibleParts& operator=(const CAccessibleParts&) = delete;
    ~CAccessibleParts()
    {
        for (const auto& [key, id] : ids)
            QAccessible::deleteAccessibleInterface(id);
    }

    // The part's interface, made by make() the first time it is asked for.
    template <class Make>
    QAccessibleInterface* Get(const Key& key, Make make) const
    {
        if (QAccessibleInterface* known = Find(key))
            return known;
        QAccessibleInterface* made = make();
        const QAccessible::Id id = QAccessible::registerAccessibleInterface(made);
        ids[key] = id;
        keys[made] = key;
        return made;
    }
    // The part's interface when one was made; null when none was.
    QAccessibleInterface* Find(const Key& key) const
    {
        const auto found = ids.find(key);
        return found == ids.end() ? nullptr : QAccessible::accessibleInterface(found->second);
    }
    // The key of one of these parts; null when the interface is none of them.
    // The interface is not read: a reader may hold any.
    const Key* KeyOf(const QAccessibleInterface* part) const
    {
        const auto found = keys.find(part);
        return found == keys.end() ? nullptr : &found->second;
    }
    // The part under the key is gone for good (its record went): the reader
    // is told, and the interface is released once the call under way has
    // returned. A part made again under the key is a new one.
    void Release(const Key& key) const
    {
        const auto found = ids.find(key);
        if (found == ids.end())
            return;
        if (QAccessibleInterface* part = QAccessible::accessibleInterface(found->second)) {
            keys.erase(part);
            QAccessibleEvent gone(part, QAccessible::ObjectDestroyed);
            QAccessible::updateAccessibility(&gone);
        } else {
            std::erase_if(keys, [&key](const auto& entry) { return entry.second == key; });
        }
        released.Add(found->second);
        ids.erase(found);
    }
    // Every key a part was made for, to look for those that are gone.
    std::vector<Key> Keys() const
    {
        std::vector<Key> all;
        all.reserve(ids.size());
        for (const auto& [key, id] : ids)
            all.push_back(key);
        return all;
    }

private:
    mutable std::map<Key, QAccessible::Id> ids;
    mutable std::unordered_map<const QAccessibleInterface*, Key> keys;
    mutable CReleasedParts released;
};

}  // namespace MFCUtil
