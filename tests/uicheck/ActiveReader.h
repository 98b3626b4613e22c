#pragma once

// A screen reader for as long as it lives: accessibility is switched on as a
// reader on the desktop switches it on (the offscreen platform has no bus to
// do it), and every event that reaches the desktop's reader, past whatever
// the program does with them, is kept. What it heard is judged apart from the
// program's rules: by the widgets' own visibility and the keys' place when it
// was heard, and by what a reader speaks.
//
//     UiCheck::ActiveReader reader;
//     if (!reader.active)
//         GTEST_SKIP() << "this platform has no accessibility";
//     ... EXPECT_EQ(reader.HiddenFocus(), std::vector<std::string>{});

#include <QAccessible>
#include <QPointer>

#include <cstddef>
#include <string>
#include <vector>

namespace UiCheck {

class ActiveReader {
public:
    ActiveReader();
    ~ActiveReader();
    ActiveReader(const ActiveReader&) = delete;
    ActiveReader& operator=(const ActiveReader&) = delete;

    // Each focus event heard, as the object it names (null once deleted),
    // whether that object's widget was on the screen and held the keys then,
    // a description (class, object name, the child told), and the interface
    // it named by the id through which a reader asks it back.
    struct Focus {
        QPointer<QObject> object;
        bool holdsTheKeys;
        std::string what;
        QAccessible::Id id = 0;
    };
    std::vector<Focus> focus;
    // The focus events for a widget not shown or not holding the keys.
    std::vector<std::string> HiddenFocus() const;
    // The focus events whose interface is gone while its widget is still
    // there: a reader that asks back about them finds nothing.
    std::vector<std::string> GoneFocus() const;

    // Every event heard, with what it named (a widget, or a part of one) read
    // as it was then.
    struct Event {
        QAccessible::Event type;
        QPointer<QObject> object;  // the widget, or the widget that holds the part
        bool shown = false;        // on the screen then: the widget shown and uncut, the part inside it
        std::string name;          // as a reader reads it then
        std::string what;          // event type, role, class and name
    };
    std::vector<Event> heard;
    // The events a reader speaks: where the keys went and what changed in
    // what the user looks at (not those that only keep its picture of the
    // tree right: made, gone, hidden, moved).
    static bool Spoken(QAccessible::Event type);
    // What is wrong with the events heard from `from` to `to` when the keys
    // arrive somewhere (a page, a window): a spoken event about what was not
    // shown then, a focus event naming no shown control with a name, and any
    // number of focus events but one.
    std::vector<std::string> ArrivalFaults(std::size_t from, std::size_t to) const;

    bool active = false;

    // An event as the desktop's reader gets it.
    void Hear(QAccessibleEvent& event);
};

}  // namespace UiCheck
