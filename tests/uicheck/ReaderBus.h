#pragma once

// A desktop's screen reader for a program the test starts: a session bus of
// the test's own with the accessibility bus on it (the desktop's launcher,
// which starts the readers' registry too), and on it a reader that asks back
// about the source of every event it hears, as readers and inspection tools
// do: its place among its parent's children, its parent, its children, its
// name and its states. It asks at once about what a reader speaks (the
// focus, a selection, a state or a name that changed), and about the rest
// of what it heard of when it looks round again. The program runs under Qt's own bridge on a display
// of the test's (the caller's), told where the bus is by ProgramEnvironment.
//
//     if (const std::string missing = UiCheck::ReaderBus::Missing(); !missing.empty())
//         GTEST_SKIP() << missing;
//     UiCheck::ReaderBus bus(sandbox / "bus");
//     UiCheck::AskingReader reader(bus.AccessibilityBus());
//     program.setProcessEnvironment(bus.ProgramEnvironment(display));
//     ... reader.AskAboutAll(); EXPECT_EQ(reader.faults, std::vector<std::string>{});

#include <QDBusConnection>
#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

class QDBusMessage;

namespace UiCheck {

class ReaderBus {
public:
    // Empty when the buses can be started; else why not (for a skip).
    static std::string Missing();

    // Its sockets and the launcher's files in the folder.
    explicit ReaderBus(const std::filesystem::path& folder);
    ~ReaderBus();
    ReaderBus(const ReaderBus&) = delete;
    ReaderBus& operator=(const ReaderBus&) = delete;

    // The accessibility bus's address; empty when it did not start.
    const QString& AccessibilityBus() const { return accessibilityBus; }
    // For a program on the display: Qt's bridge on, on these buses.
    QProcessEnvironment ProgramEnvironment(const QString& display) const;

private:
    QProcessEnvironment Sandboxed() const;

    std::filesystem::path folder;
    QProcess sessionBus;
    QProcess launcher;
    QString sessionAddress;
    QString accessibilityBus;
};

class AskingReader : public QObject {
    Q_OBJECT
public:
    explicit AskingReader(const QString& accessibilityBus);
    ~AskingReader() override;

    // Whether the registry took the reader's wish to hear every event.
    bool Listening() const { return listening; }
    // Asks again about every object it has heard of, the last heard first:
    // a reader revisits what it keeps.
    void AskAboutAll();

    // Hears, before it returns, every event each program it heard of sent
    // before this call: each program answers a call after them.
    void HearAllSentBefore();

    // Each focus a reader speaks (an object telling that it is focused now),
    // in the order heard, as the role and the name it answered then.
    struct Told {
        std::string role, name;
    };
    std::vector<Told> focusTold;

    // How many questions were answered, by an object there or gone.
    int answered = 0;
    // The questions a program that was there did not answer in time, or
    // answered with an error other than that the object is gone. A program
    // that ended is asked nothing more.
    std::vector<std::string> faults;

private Q_SLOTS:
    void Heard(const QDBusMessage& event);

private:
    void AskAbout(const QString& program, const QString& path);
    QDBusMessage Ask(const QString& program, const QString& path, const QString& interface, const QString& member,
                     const QVariantList& arguments = {});

    QDBusConnection bus;
    bool listening = false;
    std::vector<std::pair<QString, QString>> heardOf;  // program, path, in the order last heard
    std::set<QString> silent;
};

}  // namespace UiCheck
