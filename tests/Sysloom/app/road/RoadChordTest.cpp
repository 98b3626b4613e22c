// Alt+Right and Alt+Left sent as one instant chord by the window system, as
// macro and voice tools send them, while a screen reader listens: the
// desktop's accessibility bridge holds each key until the reader has seen
// it and then delivers a copy. The page changes and the keys stay on it;
// the menu bar does not take them when the copy of Alt's release comes.
//
// The program is this test program again, on a display of the test's own
// under the bridge, with a reader on the test's accessibility bus; it types
// the chords into its own window with xdotool.

#include "RoadFixture.h"

#include "ProgramUnderReader.h"

#include "app/ConfigApp.h"
#include "app/MainFrame.h"
#include "document/ConfigDoc.h"
#include "ui/pageinfo/PropertyPageInfo.h"
#include "uicheck/WaitUntil.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace Road {
namespace {

class RoadChord : public RoadTest {};

TEST_F(RoadChord, AnInstantAltArrowUnderAReaderLeavesTheKeysOnThePage)
{
    // A reader that listens makes the bridge hold and copy the keys.
    const ReaderRun run = RunUnderAReader(sandbox, "ROAD_CHORD", QStringLiteral("RoadChordChild.*"));
    if (!run.missing.empty())
        GTEST_SKIP() << run.missing;
}

// Counts the copies of Alt's release the bridge delivers.
class AltReleaseCopies : public QObject {
public:
    int seen = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyRelease && !event->spontaneous() &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Alt)
            ++seen;
        return false;
    }
};

class RoadChordChild : public RoadTest {
protected:
    // The chord typed into the main window at once, as the window system
    // delivers it; back once the bridge has delivered its copies.
    void Chord(const char* keys, AltReleaseCopies& copies)
    {
        const int before = copies.seen;
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"),
                      {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(Frame().winId()),
                       QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("0"), QString::fromLatin1(keys)});
        ASSERT_TRUE(UiCheck::WaitUntil([&] { return xdotool.state() == QProcess::NotRunning; }, 60000));
        ASSERT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().toStdString();
        EXPECT_TRUE(UiCheck::WaitUntil([&] { return copies.seen > before; }, 60000)) << "the bridge copied Alt";
        Idle();
    }
};

TEST_F(RoadChordChild, ThroughThePages)
{
    if (!std::getenv("ROAD_CHORD"))
        GTEST_SKIP() << "run by RoadChord";
    Start();
    ASSERT_FALSE(HasFatalFailure());
    AltReleaseCopies copies;
    qApp->installEventFilter(&copies);
    QMenuBar& menus = *Frame().menuBar();
    int reached = 0;
    for (const char* keys : {"alt+Right", "alt+Left", "alt+Right"}) {
        const CPropertyPageInfo* from = Frame().GetCurrentPage();
        Chord(keys, copies);
        ASSERT_FALSE(HasFatalFailure());
        const CPropertyPageInfo* to = Frame().GetCurrentPage();
        if (QApplication::activeModalWidget() || to == from)
            break;
        ++reached;
        EXPECT_FALSE(menus.hasFocus()) << keys << " to " << to->GetTitle().c_str();
        EXPECT_EQ(menus.activeAction(), nullptr) << keys << " to " << to->GetTitle().c_str();
        EXPECT_NE(QApplication::focusWidget(), nullptr) << to->GetTitle().c_str();
    }
    EXPECT_GE(reached, 3);
    qApp->removeEventFilter(&copies);
    App().GetDocument()->SetModifiedFlag(false);
    Quit();
}

}  // namespace
}  // namespace Road
