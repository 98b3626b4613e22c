/*
 * Follows dialogs through their three ways of running: modal, modeless and embedded in a page.
 * NameDialog ties its name member to an edit field through the data exchange, so the text goes
 * into the field when the dialog opens and comes back when OK is accepted. For modal runs a script
 * registered beforehand plays the user: its function works on the open dialog, then its answer
 * ends it.
 */
#include "shared/uiframework/UiTestApp.h"

#include "uiframework/dialogs/DialogBase.h"
#include "uiframework/core/Framework.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/WindowUtil.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTabWidget>

using namespace MFCUtil;

namespace {

const int IDC_NAME = 1001;

// A dialog with a name field of at most 8 characters, and OK and Cancel when asked.
class NameDialog : public CDialogBase {
public:
    explicit NameDialog(bool withButtons, QWidget* parent = nullptr) : CDialogBase(100, parent)
    {
        auto* edit = new QLineEdit(this);
        edit->setGeometry(10, 10, 100, 20);
        SetControlId(edit, IDC_NAME);
        if (withButtons) {
            auto* ok = new QPushButton("OK", this);
            ok->setGeometry(10, 40, 60, 20);
            SetControlId(ok, IDOK);
            auto* cancel = new QPushButton("Cancel", this);
            cancel->setGeometry(80, 40, 60, 20);
            SetControlId(cancel, IDCANCEL);
        }
    }

    bool OnInitDialog() override
    {
        ++initCount;
        return CDialogBase::OnInitDialog();
    }

    // Serves both directions: the exchange object decides whether the field or the member is
    // written. The length check follows the transfer so that it judges the value just read.
    void DoDataExchange(CDataExchange* exchange) override
    {
        DDX_Text(exchange, IDC_NAME, name);
        DDV_MaxChars(exchange, name, 8);
    }

    Util::String name = "start";
    int initCount = 0;
};

class DialogBaseTest : public UiTest::UiTest {};

// The cast is unchecked, so the dialog must have a line edit under IDC_NAME.
void TypeName(QWidget* dialog, const char* text)
{
    static_cast<QLineEdit*>(GetDlgItem(dialog, IDC_NAME))->setText(text);
}

TEST_F(DialogBaseTest, ModalDialogRunsInitialisationAndTakesScriptedInput)
{
    NameDialog dialog(true);
    CResponder::Instance().ScriptDialog(IDOK, [](QWidget* open) {
        EXPECT_EQ(static_cast<QLineEdit*>(GetDlgItem(open, IDC_NAME))->text(), "start");
        EXPECT_EQ(GetCurrentDialog(), open);
        TypeName(open, "Lounge");
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // The current dialog is set only for the duration of the modal run.
    EXPECT_EQ(GetCurrentDialog(), nullptr);
    EXPECT_EQ(dialog.initCount, 1);
    EXPECT_EQ(dialog.name, "Lounge");
}

TEST_F(DialogBaseTest, ModalDialogRefusingInvalidInputEndsAsCancelled)
{
    NameDialog dialog(true);
    CResponder::Instance().ScriptDialog(IDOK, [](QWidget* open) { TypeName(open, "far too long a name"); });
    // The typed name has 19 characters against a limit of 8, so OK is refused and the run ends as
    // cancelled instead of waiting for better input.
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST_F(DialogBaseTest, ButtonsInAButtonBoxEndTheDialogWhenClicked)
{
    const struct {
        int clicked;
        int scripted;  // what the dialog ends with when the click does nothing
    } cases[] = {{IDOK, IDCANCEL}, {IDCANCEL, IDOK}};
    for (const auto& c : cases) {
        // Created without its own buttons, since the button box supplies the controls with the ids
        // IDOK and IDCANCEL.
        NameDialog dialog(false);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        buttons->setGeometry(10, 40, 160, 30);
        SetControlId(buttons->button(QDialogButtonBox::Ok), IDOK);
        SetControlId(buttons->button(QDialogButtonBox::Cancel), IDCANCEL);
        CResponder::Instance().ScriptDialog(c.scripted, [&c](QWidget* open) {
            TypeName(open, "Den");
            QTest::mouseClick(GetDlgItem(open, c.clicked), Qt::LeftButton);
        });
        EXPECT_EQ(dialog.DoModal(), c.clicked) << c.clicked;
        // Cancel leaves the member at "start" although the field already holds "Den".
        EXPECT_EQ(dialog.name, c.clicked == IDOK ? "Den" : "start");
    }
}

TEST_F(DialogBaseTest, UnscriptedModalDialogIsCancelledWhenUnattended)
{
    NameDialog dialog(true);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(CResponder::Instance().UnansweredCount(), 1);
}

TEST_F(DialogBaseTest, ModelessDialogClearsItsOwnerVariableEachTimeItCloses)
{
    NameDialog* owner = nullptr;
    for (int round = 0; round < 2; ++round) {
        owner = new NameDialog(false);
        // The dialog gets the address of the variable and sets it to null on closing, so the
        // variable must outlive the dialog. The second round shows that it can be used again.
        ASSERT_TRUE(owner->CreateModeless(&owner));
        QPointer<NameDialog> watch = owner;
        QTest::keyClick(owner, Qt::Key_Return);  // no OK button: stays open
        ASSERT_NE(owner, nullptr);
        EXPECT_TRUE(owner->isVisible());
        QTest::keyClick(owner, Qt::Key_Escape);
        EXPECT_EQ(owner, nullptr) << round;
        // The closed dialog is deleted through a deferred event. No event loop runs here, so the
        // event is delivered by hand before the watching pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(watch.isNull());
    }
}

TEST_F(DialogBaseTest, ModelessDialogWithOkButtonClosesOnEnter)
{
    NameDialog* owner = new NameDialog(true);
    owner->CreateModeless(&owner);
    QTest::keyClick(owner, Qt::Key_Return);
    EXPECT_EQ(owner, nullptr);
}

TEST_F(DialogBaseTest, EmbeddedDialogIgnoresEscapeAndTakesTheTabControlAsBackground)
{
    QWidget page;
    auto* tabs = new QTabWidget(&page);
    tabs->setGeometry(0, 0, 200, 100);
    page.show();
    auto* dialog = new NameDialog(true, &page);
    ASSERT_TRUE(dialog->CreateEmbedded());
    EXPECT_EQ(dialog->parentWidget(), &page);
    EXPECT_FALSE(dialog->isWindow());
    // The dialog has OK and Cancel buttons, yet neither key may close it, as that would leave a
    // hole in the page.
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTest::keyClick(dialog, Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());
    // The tab control is a sibling of the dialog on the same page, not its parent, and is still
    // found.
    EXPECT_EQ(dialog->GetBackgroundSource(), tabs);
}

}  // namespace
