#pragma once

// A screen reader for as long as it lives: accessibility is switched on as a
// reader on the desktop switches it on (the offscreen platform has no bus to
// do it), and every focus event that reaches the reader is kept.
//
//     UiCheck::ActiveReader reader;
//     if (!reader.active)
//         GTEST_SKIP() << "this platform has no accessibility";
//     ... EXPECT_EQ(reader.HiddenFocus(), std::vector<std::string>{});

#include <QAccessible>
#include <QPointer>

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
    // whether that object's widget was shown and held the keys then, and a
    // description (class, object name, the child told).
    struct Focus {
        QPointer<QObject> object;
        bool holdsTheKeys;
        std::string what;
    };
    std::vector<Focus> focus;
    // The focus events for a widget not shown or not holding the keys.
    std::vector<std::string> HiddenFocus() const;

    bool active = false;
};

}  // namespace UiCheck
