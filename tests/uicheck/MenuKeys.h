#pragma once

// Chooses entries of the next real menus as a user at the keyboard does: once
// a menu is open, the access key its entry shows is pressed in it; the next
// entry is chosen in the menu open then (the submenu the entry before opened,
// or the next menu shown). For tests that let the real menu show (the
// responder scripted nothing and is not unattended).
//
//     UiCheck::MenuKeys keys({"Remove Card", "PSU in slot 1"});
//     QTest::keyClick(&canvas, Qt::Key_Menu);
//     EXPECT_TRUE(keys.Chosen()) << keys.Fault();

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <string>

namespace UiCheck {

class MenuKeys : public QObject {
public:
    // The entries by their text without the access key's mark.
    explicit MenuKeys(QStringList entries);

    // Every entry was found and its key pressed.
    bool Chosen() const { return next == entries.size() && fault.empty(); }
    // Why not: an entry missing from its menu, greyed, or without a key; the
    // menus are closed then.
    const std::string& Fault() const { return fault; }

private:
    void Look();
    void Fail(const std::string& why);

    QStringList entries;
    qsizetype next = 0;
    std::string fault;
    QTimer timer;
};

}  // namespace UiCheck
