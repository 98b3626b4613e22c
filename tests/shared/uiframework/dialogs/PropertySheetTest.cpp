/*
 * Drives property sheets in their modal, wizard and embedded forms and checks page choice,
 * remembered pages, focus, Tab order and size. For a modal run, a test first hands CResponder a
 * callback and the id to end with, then calls DoModal, which runs the callback while the sheet is
 * up. Values needed afterwards are copied out of the callback, because a modal sheet has given up
 * its pages once DoModal returns. Wizard tests instead show the sheet without a modal loop and
 * step it directly. The pages answer from plain members, so a test can change their answers while
 * the sheet is showing.
 */
#include "shared/uiframework/UiTestApp.h"
#include "uicheck/WindowCheck.h"

#include "foundation/Settings.h"
#include "uiframework/core/Framework.h"
#include "uiframework/dialogs/PropertySheet.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/WindowUtil.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <vector>

using namespace MFCUtil;

namespace {

// A page with one edit field whose answers to the sheet come from public flags. Changing complete
// does not by itself refresh the wizard's buttons; the tests call OnKickIdle after it.
class TestPage : public CPropertyPageBase {
public:
    TestPage(int templateId, const char* title, bool applicable = true)
        : CPropertyPageBase(nullptr, templateId, title), applicable(applicable)
    {
        // The page is the field's parent and deletes it, so the pointer is good only as long as
        // the page.
        field = new QLineEdit(this);
    }

    bool IsPageApplicable() override { return applicable; }
    bool IsPageComplete() override { return complete; }

    bool applicable;
    bool complete = true;
    QLineEdit* field;
};

class PropertySheetTest : public UiTest::UiTest {
protected:
    // Returns a reference, so a test can plant a page index as well as read one. The caption is
    // the key, which makes sheets with the same caption share their remembered page.
    static int& Remembered(const char* caption) { return WinUtil::_CStatic<int>::Get("Properties", caption, 0); }

    // Runs the sheet modally; inside, the page index is noted and then act runs.
    static int RunModal(CPropertySheetBase& sheet, int& activeSeen, std::function<void()> act = {})
    {
        // Has to be registered before DoModal, which returns only when the sheet has ended. The
        // index is noted before act runs, so activeSeen holds the page the sheet opened on, even
        // when act moves to another.
        CResponder::Instance().ScriptDialog(IDOK, [&sheet, &activeSeen, act](QWidget*) {
            activeSeen = sheet.GetActiveIndex();
            if (act)
                act();
        });
        return sheet.DoModal();
    }

    static void AddPages(CPropertySheetBase& sheet, std::vector<bool> applicable)
    {
        // Raised before use, so the page at index 0 gets id 101 and the one at index 2 gets 103.
        // Every call starts again from here.
        int id = 100;
        for (bool applies : applicable) {
            ++id;
            sheet.AddPage(new TestPage(id, ("Page " + std::to_string(id)).c_str(), applies));
        }
    }
};

TEST_F(PropertySheetTest, SheetReopensOnTheLastActivePageOfItsCaption)
{
    // No page has index -1, so a callback that never ran cannot pass for one that saw the first
    // page.
    int seen = -1;
    {
        CPropertySheetBase sheet("Options");
        AddPages(sheet, {true, true, true});
        // The sheet opens on page 0, which is what seen records, and is left on page 2, which is
        // what gets remembered.
        EXPECT_EQ(RunModal(sheet, seen, [&sheet] { sheet.SetActivePage(2); }), IDOK);
        EXPECT_EQ(seen, 0);
        // The pages are gone as soon as the modal run ends, so page pointers must not be used
        // after it.
        EXPECT_EQ(sheet.GetPageCount(), 0);
    }
    EXPECT_EQ(Remembered("Options"), 2);
    {
        CPropertySheetBase sheet("Options");
        AddPages(sheet, {true, true, true});
        RunModal(sheet, seen);
        EXPECT_EQ(seen, 2);
    }
    {
        // An explicit start page wins over the remembered 2. The constructor already stores it,
        // before there are any pages, as the next check shows.
        CPropertySheetBase sheet("Options", nullptr, 1);
        EXPECT_EQ(Remembered("Options"), 1);
        AddPages(sheet, {true, true, true});
        RunModal(sheet, seen);
        EXPECT_EQ(seen, 1);
    }
    // Another caption keeps its own page.
    EXPECT_EQ(Remembered("Card Properties"), 0);
}

TEST_F(PropertySheetTest, RememberedPageBeyondTheSheetFallsBackToTheFirstApplicablePage)
{
    // Three pages have indexes 0 to 2, so 7 fits none. Page 0 does not apply either, which makes 1
    // the expected start and tells this fallback apart from a plain reset to 0.
    Remembered("Product") = 7;
    CPropertySheetBase sheet("Product");
    AddPages(sheet, {false, true, true});
    int seen = -1;
    RunModal(sheet, seen);
    EXPECT_EQ(seen, 1);
}

TEST_F(PropertySheetTest, PageThatRefusesItsDataKeepsTheSheetOnIt)
{
    // Returning false from OnKillActive vetoes leaving the page. The field starts empty, so the
    // first attempt to move on is refused.
    struct StrictPage : TestPage {
        using TestPage::TestPage;
        bool OnKillActive() override { return field->text() == "ok"; }
    };
    CPropertySheetBase sheet("Strict");
    auto* strict = new StrictPage(101, "Strict");
    sheet.AddPage(strict);
    // Numbering starts at 101 again, so both pages carry the same id here; this test goes by index
    // only.
    AddPages(sheet, {true});
    // Shown without a modal loop, so the test can call SetActivePage itself and look at its
    // result.
    sheet.show();
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_FALSE(sheet.SetActivePage(1));
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    strict->field->setText("ok");
    EXPECT_TRUE(sheet.SetActivePage(1));
    sheet.hide();
}

// Where the focus goes on each of presses of Tab, from the focused control.
std::vector<QWidget*> TabSteps(int presses)
{
    // Each key goes to whatever has the focus by then, so the steps follow the chain. Some widget
    // must have the focus before the call.
    std::vector<QWidget*> steps;
    for (int press = 0; press < presses; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        steps.push_back(QApplication::focusWidget());
    }
    return steps;
}

// Whichever page shows, Tab goes from the tabs into the page, on to the
// buttons and round to the tabs again.
TEST_F(PropertySheetTest, TabGoesFromTheTabsThroughThePageToTheButtons)
{
    // The explicit 0 keeps the start independent of any page remembered for the caption.
    CPropertySheetBase sheet("Tab order", nullptr, 0);
    AddPages(sheet, {true, true});
    CResponder::Instance().ScriptDialog(IDOK, [&](QWidget*) {
        // QApplication::focusWidget only reports a widget in the active window, so the sheet has
        // to be active before Tab is followed.
        QApplication::setActiveWindow(&sheet);
        auto* tabs = sheet.findChild<QTabBar*>();
        // A failed ASSERT here leaves only the callback, not the test function around it.
        ASSERT_NE(tabs, nullptr);
        // Page 0 comes twice, so the order is also checked after a page has been left and shown
        // again.
        for (int index : {0, 1, 0}) {
            SCOPED_TRACE(index);
            ASSERT_TRUE(sheet.SetActivePage(index));
            QApplication::processEvents();
            tabs->setFocus();
            // Four presses close the ring: field, OK, Cancel and the tabs where it began.
            EXPECT_EQ(TabSteps(4), (std::vector<QWidget*>{static_cast<TestPage*>(sheet.GetPage(index))->field,
                                                           GetDlgItem(&sheet, IDOK), GetDlgItem(&sheet, IDCANCEL),
                                                           tabs}));
        }
    });
    sheet.DoModal();
}

// However the sheet ends, the focus goes back to what had it, where the keys
// work again.
TEST_F(PropertySheetTest, TheFocusGoesBackWhereItWasWhenTheSheetCloses)
{
    QWidget window;
    auto* owner = new QPushButton(QStringLiteral("Owner"), &window);
    window.show();
    QApplication::setActiveWindow(&window);
    for (const int end : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(end);
        // Set anew for each way of ending, so the second round does not lean on the first one's
        // result.
        owner->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), owner);
        CPropertySheetBase sheet("Focus back", &window, 0);
        AddPages(sheet, {true});
        // Making the sheet active takes the focus away from the owner button; otherwise its return
        // would prove nothing.
        CResponder::Instance().ScriptDialog(end, [&](QWidget*) { QApplication::setActiveWindow(&sheet); });
        sheet.DoModal();
        // The owner's window is made active again by hand, as the focus widget is only reported
        // for the active window.
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), owner);
    }
}

// A wizard of four pages, ids 101 to 104, of which only indexes 0 and 2 apply. Stepping therefore
// has one page to skip and one after the last usable page to ignore.
class WizardTest : public PropertySheetTest {
protected:
    void SetUp() override
    {
        PropertySheetTest::SetUp();
        // Several tests use this caption, so the explicit 0 keeps a page remembered by one from
        // becoming the start of another.
        wizard = std::make_unique<CPropertySheetBase>("Connection Wizard", nullptr, 0);
        wizard->SetWizardMode();
        AddPages(*wizard, {true, false, true, false});
        wizard->show();
    }
    void TearDown() override
    {
        // The sheet is a widget and has to go before the base fixture is torn down.
        wizard.reset();
        PropertySheetTest::TearDown();
    }

    // isHidden tells the button's own state, whereas isVisible would also depend on the wizard
    // being shown.
    bool Shown(int id) const { return !wizard->GetWizardButton(id)->isHidden(); }
    bool Enabled(int id) const { return wizard->GetWizardButton(id)->isEnabled(); }
    // The cast holds because SetUp fills the wizard with TestPage objects only.
    TestPage* Page(int index) const { return static_cast<TestPage*>(wizard->GetPage(index)); }

    std::unique_ptr<CPropertySheetBase> wizard;
};

TEST_F(WizardTest, ButtonsFollowTheApplicablePages)
{
    ASSERT_EQ(wizard->GetActiveIndex(), 0);
    EXPECT_FALSE(Enabled(ID_WIZBACK));
    EXPECT_TRUE(Shown(ID_WIZNEXT));
    EXPECT_FALSE(Shown(ID_WIZFINISH));
    // These two return page ids, not indexes: index 1 does not apply, so the next is index 2 with
    // id 103. 0 means there is no such page.
    EXPECT_EQ(wizard->GetNextPageId(), 103);
    EXPECT_EQ(wizard->GetPrevPageId(), 0);

    // From 0 the step passes over index 1 and lands on 2. Index 3 does not apply, so 2 counts as
    // the last page and Finish takes the place of Next.
    wizard->PressButton(PSBTN_NEXT);
    EXPECT_EQ(wizard->GetActiveIndex(), 2);
    EXPECT_EQ(wizard->direction, 1);
    EXPECT_TRUE(Enabled(ID_WIZBACK));
    EXPECT_TRUE(Shown(ID_WIZFINISH));
    EXPECT_FALSE(Shown(ID_WIZNEXT));

    wizard->PressButton(PSBTN_BACK);
    EXPECT_EQ(wizard->GetActiveIndex(), 0);
    EXPECT_EQ(wizard->direction, -1);
}

TEST_F(WizardTest, IncompletePageHoldsTheWizard)
{
    Page(0)->complete = false;
    // Makes the page pass its new answer on to the wizard's buttons; the flag alone changes
    // nothing on screen.
    Page(0)->OnKickIdle();
    EXPECT_FALSE(Enabled(ID_WIZNEXT));
    // Return in a field works as Next, so it has to be held back just as the button is.
    QTest::keyClick(Page(0)->field, Qt::Key_Return);
    EXPECT_EQ(wizard->GetActiveIndex(), 0);
    // Called directly, past the greyed button, to check that the step itself also asks whether the
    // page is complete.
    Page(0)->OnWizardNext();
    EXPECT_EQ(wizard->GetActiveIndex(), 0);

    Page(0)->complete = true;
    Page(0)->OnKickIdle();
    QTest::keyClick(Page(0)->field, Qt::Key_Return);
    EXPECT_EQ(wizard->GetActiveIndex(), 2);
}

TEST_F(WizardTest, BrowserKeysStepUnlessAContextMenuIsOpen)
{
    QTest::keyClick(wizard.get(), Qt::Key_Forward);
    EXPECT_EQ(wizard->GetActiveIndex(), 2);
    // While this is set, OnAppCommand returns false and the page stays at 2. It is not a member of
    // the wizard, so it is cleared again before the steps below.
    SetContextMenuOpen(true);
    EXPECT_FALSE(wizard->OnAppCommand(APPCOMMAND_BROWSER_BACKWARD));
    SetContextMenuOpen(false);
    EXPECT_EQ(wizard->GetActiveIndex(), 2);
    // Forward on the last page finds no Next button to press.
    EXPECT_FALSE(wizard->OnAppCommand(APPCOMMAND_BROWSER_FORWARD));
    // The mouse's Back button takes the same step as the browser key, from index 2 over 1 to 0.
    QTest::mouseClick(wizard.get(), Qt::BackButton);
    EXPECT_EQ(wizard->GetActiveIndex(), 0);
}

// From the page Tab goes to the buttons in their row's order, Back first,
// whether Next or Finish shows; greyed ones are passed over.
TEST_F(WizardTest, TabGoesFromThePageToBackThenNextOrFinish)
{
    QApplication::setActiveWindow(wizard.get());
    QWidget* back = wizard->GetWizardButton(ID_WIZBACK);
    QWidget* cancel = GetDlgItem(wizard.get(), IDCANCEL);
    Page(0)->field->setFocus();
    // Back is greyed on the first page, so three presses go round: Next, Cancel and the field
    // again.
    EXPECT_EQ(TabSteps(3), (std::vector<QWidget*>{wizard->GetWizardButton(ID_WIZNEXT), cancel, Page(0)->field}));
    wizard->PressButton(PSBTN_NEXT);
    ASSERT_EQ(wizard->GetActiveIndex(), 2);
    QApplication::processEvents();
    Page(2)->field->setFocus();
    // Back can be used now, which makes the ring one longer than on the first page.
    EXPECT_EQ(TabSteps(4),
              (std::vector<QWidget*>{back, wizard->GetWizardButton(ID_WIZFINISH), cancel, Page(2)->field}));
}

// A page that builds its controls when it is initialised, as pages filled
// from their data do.
class LatePage : public CPropertyPageBase {
public:
    LatePage(int templateId, const char* title) : CPropertyPageBase(nullptr, templateId, title) {}
    // Runs when the sheet initialises the page, so the field is made later than the page object.
    // Its controls exist before the base class does its own part.
    bool OnInitDialog() override
    {
        auto* label = new QLabel("Port:", this);
        label->setGeometry(10, 10, 60, 20);
        field = new QLineEdit(this);
        field->setGeometry(80, 10, 120, 20);
        return CPropertyPageBase::OnInitDialog();
    }
    // Null until OnInitDialog has run, so it must not be read right after construction.
    QLineEdit* field = nullptr;
};

TEST_F(PropertySheetTest, WizardHasAHeadingALineAboveItsButtonsAndFocusesThePage)
{
    for (bool late : {false, true}) {
        SCOPED_TRACE(late ? "controls made at initialisation" : "controls made with the page");
        CPropertySheetBase sheet("Connection Wizard", nullptr, 0);
        sheet.SetWizardMode();
        // Known up front only for a TestPage. A LatePage has no field yet, so the callback asks
        // the page for it instead.
        QLineEdit* first = nullptr;
        if (late) {
            auto* page = new LatePage(101, "Choose the port");
            sheet.AddPage(page);
            sheet.AddPage(new LatePage(102, "Test the connection"));
        } else {
            auto* page = new TestPage(101, "Choose the port");
            first = page->field;
            sheet.AddPage(page);
            sheet.AddPage(new TestPage(102, "Test the connection"));
        }
        // Collected inside the callback and checked after DoModal. The start values make a check
        // fail if the callback never gets that far.
        QString focusedClass = "none";
        bool focusedFirst = false;
        QString headings[2];
        QSize size;
        bool lineAboveButtons = false;
        CResponder::Instance().ScriptDialog(IDCANCEL, [&](QWidget*) {
            // Lets pending events run, so that focus and layout have settled before they are
            // looked at.
            QTest::qWait(0);
            EXPECT_TRUE(UiCheck::LooksRight(sheet));
            // QWidget::focusWidget gives the sheet's own focus child even when the sheet is not
            // the active window.
            if (QWidget* focused = sheet.focusWidget()) {
                focusedClass = focused->metaObject()->className();
                auto* page = sheet.GetPage(0);
                focusedFirst = focused == (late ? static_cast<LatePage*>(page)->field : first);
            }
            size = sheet.size();
            headings[0] = sheet.GetHeading()->text();
            const QRect buttons = sheet.GetWizardButton(ID_WIZNEXT)->geometry();
            const QRect page = sheet.GetActivePage()->geometry();
            for (const QFrame* line : sheet.findChildren<QFrame*>()) {
                // A line counts only if it lies strictly between the page's bottom and the
                // button's top.
                if (line->frameShape() == QFrame::HLine && line->isVisible() && line->y() < buttons.top()
                    && line->y() > page.bottom())
                    lineAboveButtons = true;
            }
            // The first heading has to be read before this step, since it changes the heading to
            // the second page's title.
            sheet.PressButton(PSBTN_NEXT);
            headings[1] = sheet.GetHeading()->text();
        });
        sheet.DoModal();
        EXPECT_TRUE(focusedFirst) << focusedClass.toStdString();
        EXPECT_EQ(headings[0], "Choose the port");
        EXPECT_EQ(headings[1], "Test the connection");
        EXPECT_TRUE(lineAboveButtons);
        EXPECT_GE(size.width(), DialogUnitsToPixelsX(317));
        EXPECT_GE(size.height(), DialogUnitsToPixelsY(143));
    }
}

TEST_F(PropertySheetTest, EmbeddedSheetLivesInItsParentWithoutButtons)
{
    QWidget parent;
    // Made with new because it becomes a child of parent, which deletes its children.
    auto* sheet = new CPropertySheetBase("Embedded", &parent, 1);
    AddPages(*sheet, {true, true});
    // The number becomes the control id under which GetDlgItem finds the sheet in its parent.
    ASSERT_TRUE(sheet->CreateEmbedded(4711));
    EXPECT_EQ(GetDlgItem(&parent, 4711), sheet);
    EXPECT_EQ(sheet->GetMode(), CDialogHelper::EMBEDDED);
    EXPECT_EQ(sheet->GetActiveIndex(), 1);
    EXPECT_FALSE(sheet->isWindow());
    // An embedded sheet keeps its pages on OK, unlike a modal one, whose page count drops to 0.
    sheet->OnOK();
    EXPECT_EQ(sheet->GetPageCount(), 2);
}

}  // namespace

// A page whose natural width is more than the screen lets a window start
// with (two thirds of it), with paragraphs that wrap once the page fills them
// in.
class WideWrappedPage : public CPropertyPageBase {
public:
    WideWrappedPage(int templateId, int naturalWidth) : CPropertyPageBase(nullptr, templateId, "Video Switching")
    {
        auto* column = new QVBoxLayout(this);
        // Made without a parent; the layout hands it to the page, which then owns it.
        column->addWidget(new WideWidget(naturalWidth));
        for (int paragraph = 0; paragraph < 8; ++paragraph) {
            auto* text = new QLabel(QStringLiteral("Audio."), this);
            text->setWordWrap(true);
            column->addWidget(text);
            paragraphs.push_back(text);
        }
    }

    // Much longer text needs more lines, and more still on a narrow page, so the needed height
    // changes after the layout has been made.
    void Fill()
    {
        for (QLabel* text : paragraphs)
            text->setText(QStringLiteral("In each case a single Composite, S, Component or HDMI connection is used to "
                                         "connect to the display device and the audio will be connected to the "
                                         "controller, which then switches the video."));
    }

private:
    // Wants the given width, makes do with little.
    class WideWidget : public QWidget {
    public:
        explicit WideWidget(int width) : width(width) {}
        QSize sizeHint() const override { return {width, 10}; }
        // The small minimum lets the layout shrink the widget far below its hint, so the hint
        // cannot force the window wide.
        QSize minimumSizeHint() const override { return {10, 10}; }

    private:
        // Hides QWidget::width, so inside this class the name means the wanted width, not the
        // actual one.
        int width;
    };

    std::vector<QLabel*> paragraphs;
};

// Calls back when the watched object receives events of one type.
class EventSpy : public QObject {
public:
    EventSpy(QObject* watched, QEvent::Type type, std::function<void()> seen) : type(type), seen(std::move(seen))
    {
        watched->installEventFilter(this);
    }
    // A filter sees the event before the watched object handles it, and false lets it go on there.
    // The callback thus runs just before the paint it reports.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == type)
            seen();
        return false;
    }

private:
    QEvent::Type type;
    std::function<void()> seen;
};

TEST_F(PropertySheetTest, ASheetNarrowedToTheScreenGivesItsWrappedTextTheHeightItThenNeeds)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (bool beforeShown : {true, false}) {
        SCOPED_TRACE(beforeShown ? "the page filled in before the sheet is shown" : "the page filled in while shown");
        CPropertySheetBase sheet("Connection Wizard", nullptr, 0);
        sheet.SetWizardMode();
        // Asks for the whole screen width, more than the sheet is given, so the text has to wrap
        // in less room than the page wanted.
        auto* page = new WideWrappedPage(101, screen.width());
        sheet.AddPage(page);
        if (beforeShown)
            page->Fill();
        int width = 0;
        int firstPaintedHeight = 0;
        int finalHeight = 0;
        EventSpy firstPaint(&sheet, QEvent::Paint, [&] {
            // Zero means not painted yet, so later paints do not overwrite the first height.
            if (firstPaintedHeight == 0)
                firstPaintedHeight = sheet.height();
        });
        CResponder::Instance().ScriptDialog(IDCANCEL, [&](QWidget*) {
            if (!beforeShown)
                page->Fill();
            // Lets the sheet take its new size before it is measured.
            QTest::qWait(0);
            width = sheet.width();
            finalHeight = sheet.height();
            EXPECT_TRUE(UiCheck::LooksRight(sheet));
            EXPECT_LE(sheet.frameGeometry().height(), screen.height());
        });
        sheet.DoModal();
        // Text known before the show is shown whole from the first paint on.
        if (beforeShown) {
            // Checked only for this case, as text filled in while the sheet is up may change its
            // height after the first paint.
            EXPECT_EQ(firstPaintedHeight, finalHeight);
        }
        // Qt narrowed the sheet below what the page would have liked.
        EXPECT_LT(width, screen.width());
    }
}
