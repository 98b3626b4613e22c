#pragma once

// Counts the events that windows and every object inside them receive while
// it lives: all of them, or those of one type.

#include <QEvent>
#include <QObject>

#include <optional>
#include <vector>

namespace Road {

class EventTally : public QObject {
public:
    explicit EventTally(const std::vector<QObject*>& windows, std::optional<QEvent::Type> type = std::nullopt)
        : type(type)
    {
        for (QObject* window : windows) {
            watched.push_back(window);
            for (QObject* part : window->findChildren<QObject*>())
                watched.push_back(part);
        }
        for (QObject* object : watched)
            object->installEventFilter(this);
    }
    ~EventTally() override
    {
        for (QObject* object : watched)
            object->removeEventFilter(this);
    }
    EventTally(const EventTally&) = delete;
    EventTally& operator=(const EventTally&) = delete;

    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (!type || event->type() == *type)
            ++count;
        return false;
    }

private:
    std::optional<QEvent::Type> type;
    std::vector<QObject*> watched;
};

}  // namespace Road
