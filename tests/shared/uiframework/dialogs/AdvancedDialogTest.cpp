/*
 * Exercises dialogs with a section that a toggle button opens and closes, and a dialog that ends
 * during its own initialisation. SectionDialog fills the upper part and, on request, the section.
 * The open or closed choice lives in a static setting keyed by template number and outlasts each
 * dialog, so tests that need a closed start clear it through Remembered before creating one.
 */
#include "shared/uiframework/UiTestApp.h"

#include "foundation/Settings.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/dialogs/AdvancedDialog.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <vector>

using namespace MFCUtil;

namespace {

// A dialog with a line of text above the toggle and, when asked, a list below it.
class SectionDialog : public CAdvancedDialog {
public:
    SectionDialog(int templateId, bool withSection, const QString& toggleText = QStringLiteral("&Details"))
        : CAdvancedDialog(templateId)
    {
        auto* simple = new QVBoxLayout(SimplePart());
        simple->addWidget(new QLabel(QStringLiteral("Always shown"), SimplePart()));
        GetToggleButton()->setText(toggleText);
        if (withSection) {
            auto* section = new QVBoxLayout(AdvancedSection());
            auto* list = new QListWidget(AdvancedSection());
            // The fixed height makes the growth predictable: opening the section has to add more
            // than 100 pixels, which a list of 120 covers.
            list->setFixedHeight(120);
            section->addWidget(list);
        }
    }
};

class AdvancedDialogTest : public UiTest::UiTest {
protected:
    void SetUp() override
    {
        UiTest::UiTest::SetUp();
        ::UiTest::App();
    }
    // Returns a reference, so assigning to it changes the setting itself. The key is the template
    // number as text: 9104 is kept under "9104", the name used to find the setting further down.
    static bool& Remembered(int templateId)
    {
        return WinUtil::_CStatic<bool>::Get("Properties", Util::String::Format("%d", templateId), false);
    }
    static void Click(SectionDialog& dialog) { QTest::mouseClick(dialog.GetToggleButton(), Qt::LeftButton); }
};

TEST_F(AdvancedDialogTest, WithoutControlsBelowTheToggleNoToggleIsShown)
{
    SectionDialog dialog(9101, false);
    dialog.show();
    EXPECT_TRUE(dialog.GetToggleButton()->isHidden());
    EXPECT_TRUE(dialog.AdvancedSection()->isHidden());
}

TEST_F(AdvancedDialogTest, ToggleShowsTheSectionAndTwoTogglesGiveTheDialogBack)
{
    Remembered(9102) = false;
    SectionDialog dialog(9102, true);
    dialog.show();
    // Measured once the dialog is shown, as the size that the second toggle has to restore.
    const int closedHeight = dialog.height();
    EXPECT_EQ(dialog.GetToggleButton()->text(), "&Details >>");
    EXPECT_TRUE(dialog.AdvancedSection()->isHidden());

    Click(dialog);
    EXPECT_TRUE(dialog.IsAdvanced());
    EXPECT_EQ(dialog.GetToggleButton()->text(), "<< &Details");
    EXPECT_TRUE(dialog.AdvancedSection()->isVisible());
    EXPECT_GT(dialog.height(), closedHeight + 100);

    const int width = dialog.width();
    Click(dialog);
    EXPECT_EQ(dialog.GetToggleButton()->text(), "&Details >>");
    EXPECT_EQ(dialog.height(), closedHeight);
    EXPECT_EQ(dialog.width(), width);
}

TEST_F(AdvancedDialogTest, MarkersAlreadyInTheTextAreNotDoubled)
{
    for (const char* text : {"<< &Details", "&Details >>", "<< &Details >>"}) {
        // The click at the end of a round leaves this template remembered as open, so without the
        // reset the next dialog would start with its section showing.
        Remembered(9103) = false;
        SectionDialog dialog(9103, true, QString::fromLatin1(text));
        dialog.show();
        EXPECT_EQ(dialog.GetToggleButton()->text(), "&Details >>") << text;
        Click(dialog);
        EXPECT_EQ(dialog.GetToggleButton()->text(), "<< &Details") << text;
    }
    // Repeated markers go too, on both sides and together with the blanks around the text.
    EXPECT_EQ(StripAdvancedMarkers(QStringLiteral("<< << A >> >>")), "A");
}

TEST_F(AdvancedDialogTest, TheChoiceOutlivesTheDialogAndTheProgram)
{
    Remembered(9104) = false;
    {
        SectionDialog first(9104, true);
        first.show();
        Click(first);
    }
    // A second dialog of the template opens as the first was left.
    SectionDialog second(9104, true);
    second.show();
    EXPECT_TRUE(second.IsAdvanced());
    EXPECT_TRUE(second.AdvancedSection()->isVisible());

    // The setting is written at the end of the run and read at the next start.
    WinUtil::CStaticObject* setting = WinUtil::CStaticObject::Find("Properties", "9104");
    ASSERT_NE(setting, nullptr);
    setting->Save();
    // Reset discards the value in memory, so the true seen after Load can only come from what Save
    // wrote.
    setting->Reset();
    EXPECT_FALSE(Remembered(9104));
    setting->Load();
    EXPECT_TRUE(Remembered(9104));
}

// A dialog that ends while it is initialised never shows.
class EndsAtOnce : public CDialogBase {
public:
    EndsAtOnce() : CDialogBase(9105) {}
    bool OnInitDialog() override
    {
        CDialogBase::OnInitDialog();
        EndDialog(IDOK);
        return true;
    }
    void showEvent(QShowEvent* event) override
    {
        // Noted in the event itself, so even a dialog shown for a moment and closed again is
        // caught.
        shown = true;
        CDialogBase::showEvent(event);
    }
    bool shown = false;
};

using DialogEndedDuringInitTest = AdvancedDialogTest;

TEST_F(DialogEndedDuringInitTest, AnswersAtOnceWithoutShowing)
{
    std::vector<QWidget*> filled;
    CResponder::Instance().ScriptDialog(IDCANCEL, [&](QWidget* open) { filled.push_back(open); });
    EndsAtOnce dialog;
    // The script would answer IDCANCEL, so IDOK proves that the result came from EndDialog in the
    // initialisation.
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_FALSE(dialog.shown);
    // Its scripted answer is not applied to it while the next dialog is up.
    SectionDialog next(9106, false);
    CResponder::Instance().ScriptDialog(IDCANCEL, [&](QWidget* open) { filled.push_back(open); });
    EXPECT_EQ(next.DoModal(), IDCANCEL);
    // Both scripts record the dialog they run on. A single entry for the second dialog means the
    // first script ran neither on its own dialog nor, left over, on this one.
    EXPECT_EQ(filled, std::vector<QWidget*>{&next});
}

}  // namespace
