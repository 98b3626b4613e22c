/*
 * Runs the two type-choosing dialogs, one for a fetch and one for a store, without a user and
 * checks what they offer and what they return. Each test writes a type directory into the fake
 * link's memory and has it read back into a CTypeable on which the dialog is built. It then queues
 * a callback that works the controls while DoModal runs, so the script has to be in place before
 * DoModal is called. The choice is read from the dialog afterwards: stored types are numbered from
 * 6 in list order, and -1 stands for the current settings.
 */
#include "ui/operations/ChooseFetchTypeDialog.h"
#include "ui/operations/ChooseStoreTypeDialog.h"

#include "catalogues/Roles.h"
#include "model/ModelTest.h"
#include "model/products/Typeable.h"
#include "uicheck/TestApplication.h"
#include "uicheck/AccessibleWalk.h"
#include "uicheck/WindowCheck.h"
#include "uiframework/app/AppBase.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

using namespace MFCUtil;

// Qt needs its application object before any widget is constructed, so SetUp calls this ahead of
// every test.
MFCUtil::CAppBase& App()
{
    return UiCheck::TestApplication("test_ui_operations");
}

// Holds the product and the CTypeable that a dialog under test points to, so both stay in place
// until TearDown, after the test's local dialogs have gone.
class ChooseTypeDialogTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        App();
        // The responder is shared by all tests. Starting from an empty record lets a test count
        // the questions asked by absolute number, and leftover scripts cannot answer the wrong
        // dialog.
        CResponder::Instance().Reset();
        CResponder::Instance().SetUnattended(true);
    }
    void TearDown() override
    {
        CResponder::Instance().Reset();
        // Built over the product, so it is released before the base class takes its own state
        // down.
        typeable.reset();
        ModelTest::TearDown();
    }
    // A product whose directory, as read from it, holds the type names and
    // the type in use.
    CTypeable& Types(const std::vector<const char*>& names, int inUse)
    {
        product = Make(ProductRoles::Mirta());
        typeable = std::make_unique<CTypeable>(product);
        // This second object only encodes the names into bytes. The one under test learns them
        // through ReadTypeDirectory alone, so the reading path is exercised as well.
        CTypeable layout(product);
        for (std::size_t index = 0; index < names.size(); ++index)
            layout.SetTypeName(static_cast<int>(index), names[index]);
        link.areas[0] = Util::Buffer(0x80000);
        // Whatever is read outside the two blocks copied below comes back as 0xFF.
        std::memset(link.areas[0].data(), 0xFF, link.areas[0].size());
        std::memcpy(link.areas[0].data() + 0x70000, layout.GetDirectory().data(), CTypeable::directorySize);
        std::memcpy(link.areas[0].data() + 0x50000, layout.GetProfileBlock().data(), CTypeable::profileBlockSize);
        // The count lies inside the directory just copied, so it has to be written after the
        // memcpy or it would be overwritten. With no names it is 0.
        link.areas[0][0x70000 + 8] = static_cast<unsigned char>(names.size());
        link.areas[2] = Util::Buffer(1024);
        // Takes the type's number, not its index: 8 means the third name, since 8 - 6 = 2.
        link.areas[2][1022] = static_cast<unsigned char>(inUse);
        typeable->ReadTypeDirectory(nullptr, nullptr);
        return *typeable;
    }

    // The id must belong to a button, as the cast yields null for a widget of another class. In
    // these dialogs 2406 picks the current settings, 2407 an existing type and 2408 a new one.
    static QAbstractButton* Button(QWidget* dialog, int id)
    {
        return qobject_cast<QAbstractButton*>(GetDlgItem(dialog, id));
    }
    static QComboBox* Combo(QWidget* dialog) { return qobject_cast<QComboBox*>(GetDlgItem(dialog, 2249)); }
    static QLineEdit* NameEdit(QWidget* dialog) { return qobject_cast<QLineEdit*>(GetDlgItem(dialog, 2409)); }
    static QStringList Entries(QWidget* dialog)
    {
        QStringList entries;
        for (int index = 0; index < Combo(dialog)->count(); ++index)
            entries << Combo(dialog)->itemText(index);
        return entries;
    }

    CProduct* product = nullptr;
    std::unique_ptr<CTypeable> typeable;
};

// Twelve names fill the directory: the store dialog then offers no further type. The pointers are
// to string literals, so they outlive the returned vector.
std::vector<const char*> TwelveNames()
{
    return {"Film", "Music", "Party", "Late", "News", "Sport", "Games", "Radio", "Quiet", "Loud", "Guests", "Kids"};
}

}  // namespace

TEST_F(ChooseTypeDialogTest, FetchWithoutStoredTypesOffersOnlyTheCurrentSettings)
{
    CTypeable& types = Types({}, 0);
    CChooseFetchTypeDialog dialog(&types, 0, nullptr);
    CResponder::Instance().ScriptDialog(IDOK, [](QWidget* shown) {
        EXPECT_EQ(Combo(shown)->count(), 0);
        EXPECT_TRUE(Button(shown, 2406)->isChecked());
        EXPECT_FALSE(Button(shown, 2407)->isEnabled());
        EXPECT_FALSE(Combo(shown)->isEnabled());
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.windowTitle(), "Choose Type");
    EXPECT_EQ(dialog.chosenType, -1);
}

TEST_F(ChooseTypeDialogTest, FetchListsTwelveTypesAndMarksTheOneInUse)
{
    // Type 8 is index 2, "Party"; the last entry, index 11, gives 17.
    CTypeable& types = Types(TwelveNames(), 8);
    CChooseFetchTypeDialog dialog(&types, 8, nullptr);
    CResponder::Instance().ScriptDialog(IDOK, [](QWidget* shown) {
        // A failed ASSERT leaves only this callback; the checks after DoModal still run.
        ASSERT_EQ(Combo(shown)->count(), 12);
        EXPECT_EQ(Combo(shown)->currentText(), "Party [in use]");
        EXPECT_EQ(Entries(shown).first(), "Film");
        EXPECT_EQ(Entries(shown).last(), "Kids");
        EXPECT_TRUE(Button(shown, 2407)->isChecked());
        EXPECT_TRUE(Combo(shown)->isEnabled());
        Combo(shown)->setCurrentIndex(11);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.chosenType, 17);

    CChooseFetchTypeDialog current(&types, 8, nullptr);
    CResponder::Instance().ScriptDialog(IDOK, [](QWidget* shown) {
        Button(shown, 2406)->setChecked(true);
        // The radio button was switched by code, so the controls are updated explicitly before the
        // list's enabled state is read.
        static_cast<CDialogBase*>(shown)->UpdateDialogControls();
        EXPECT_FALSE(Combo(shown)->isEnabled());
    });
    EXPECT_EQ(current.DoModal(), IDOK);
    EXPECT_EQ(current.chosenType, -1);
}

TEST_F(ChooseTypeDialogTest, StoreWithoutStoredTypesProposesTheFirstNewType)
{
    CTypeable& types = Types({}, 0);
    CChooseStoreTypeDialog dialog(&types, nullptr);
    CResponder::Instance().ScriptDialog(IDOK, [](QWidget* shown) {
        EXPECT_TRUE(Button(shown, 2408)->isChecked());
        EXPECT_FALSE(Button(shown, 2407)->isEnabled());
        EXPECT_EQ(NameEdit(shown)->text(), "User type 1");
        EXPECT_TRUE(NameEdit(shown)->isEnabled());
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.windowTitle(), "Choose Store Location");
    // With nothing stored the new type takes the first number, 6 + 0.
    EXPECT_EQ(dialog.chosenType, 6);
    EXPECT_EQ(dialog.name, "User type 1");
}

TEST_F(ChooseTypeDialogTest, StoreWithTwelveTypesOffersNoNewType)
{
    CTypeable& types = Types(TwelveNames(), 9);
    // Unlike the fetch dialog, this one is not handed the type in use; it finds 9 through the
    // CTypeable.
    CChooseStoreTypeDialog dialog(&types, nullptr);
    CResponder::Instance().ScriptDialog(IDOK, [](QWidget* shown) {
        EXPECT_EQ(Button(shown, 2407)->text().remove(QLatin1Char('&')), "Existing type:");
        EXPECT_FALSE(Button(shown, 2408)->isEnabled());
        EXPECT_EQ(NameEdit(shown)->text(), "");
        EXPECT_FALSE(NameEdit(shown)->isEnabled());
        EXPECT_TRUE(Button(shown, 2407)->isChecked());
        EXPECT_EQ(Combo(shown)->currentText(), "Late [in use]");
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.chosenType, 9);
    // The " [in use]" mark belongs to the list entry alone and must not end up in the name.
    EXPECT_EQ(dialog.name, "Late");
}

TEST_F(ChooseTypeDialogTest, StoreKeepsBracketsInANameAndOffersTheCurrentSettings)
{
    // Type 7 is "Music", so the entry chosen below carries no mark, and its own brackets must
    // survive the removal of one.
    CTypeable& types = Types({"Film [HD]", "Music"}, 7);
    CChooseStoreTypeDialog existing(&types, nullptr);
    CResponder::Instance().ScriptDialog(IDOK, [](QWidget* shown) { Combo(shown)->setCurrentIndex(0); });
    EXPECT_EQ(existing.DoModal(), IDOK);
    EXPECT_EQ(existing.chosenType, 6);
    EXPECT_EQ(existing.name, "Film [HD]");

    CChooseStoreTypeDialog current(&types, nullptr);
    CResponder::Instance().ScriptDialog(IDOK, [](QWidget* shown) { Button(shown, 2406)->setChecked(true); });
    EXPECT_EQ(current.DoModal(), IDOK);
    EXPECT_EQ(current.chosenType, -1);
}

TEST_F(ChooseTypeDialogTest, ANewTypeNeedsAFreshNameOfAtMostSixteenCharacters)
{
    // Two stored types occupy 6 and 7, which makes 8 the number of the next new one.
    CTypeable& types = Types({"Film", "Music"}, 6);
    CChooseStoreTypeDialog refused(&types, nullptr);
    CResponder::Instance().ScriptDialog(IDOK, [](QWidget* shown) {
        Button(shown, 2408)->setChecked(true);
        // Differs from the stored "Music" only in case, so the comparison has to ignore case.
        NameEdit(shown)->setText("MUSIC");
    });
    // Refusing the name opens a second window inside DoModal, which needs its own answer queued
    // beforehand.
    CResponder::Instance().ScriptResult(IDOK);  // the message box
    EXPECT_EQ(refused.DoModal(), IDCANCEL);
    const auto& asked = CResponder::Instance().Asked();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].caption, "Type Name in Use");
    EXPECT_EQ(asked[1].text, "The type \"MUSIC\" is already in use.\nPlease choose a different name for the new type.");
    // A refused name must leave the choice untouched.
    EXPECT_EQ(refused.chosenType, -1);

    CChooseStoreTypeDialog accepted(&types, nullptr);
    CResponder::Instance().ScriptDialog(IDOK, [](QWidget* shown) {
        Button(shown, 2408)->setChecked(true);
        // Seventeen characters, one over the limit: the last is dropped and the rest accepted
        // without a message.
        NameEdit(shown)->setText("A name of 17 char");
    });
    EXPECT_EQ(accepted.DoModal(), IDOK);
    EXPECT_EQ(accepted.chosenType, 8);
    EXPECT_EQ(accepted.name, "A name of 17 cha");
}

// In both dialogs the line of radio buttons and lists reads from left to
// right: Tab goes from a radio button to its list, the sentence above them
// names no control of its own, and every label's key reaches the control
// beside it.
TEST_F(ChooseTypeDialogTest, TheKeysOfBothDialogsReachTheControlsTheyName)
{
    CTypeable& types = Types({"Film", "Music"}, 7);
    CChooseFetchTypeDialog fetch(&types, 7, nullptr);
    CChooseStoreTypeDialog store(&types, nullptr);
    using Control = QWidget* (*)(QWidget*);
    // The return type is spelled out because a lambda converts to a function pointer only if the
    // types match exactly, and Combo returns a QComboBox pointer.
    const Control list = [](QWidget* shown) -> QWidget* { return Combo(shown); };
    const Control name = [](QWidget* shown) -> QWidget* { return NameEdit(shown); };
    const struct {
        const char* name;
        // A reference, so each case runs the dialog built above, which has to outlive the table.
        CDialogBase& dialog;
        std::vector<std::pair<int, Control>> radioThenControl;
    } cases[] = {{"fetch", fetch, {{2407, list}}}, {"store", store, {{2407, list}, {2408, name}}}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Capturing by reference works because the callback runs within the DoModal call of the
        // same pass. Cancelling ends the dialog without a choice being made.
        CResponder::Instance().ScriptDialog(IDCANCEL, [&](QWidget* shown) {
            EXPECT_TRUE(UiCheck::LooksRight(*shown));
            // The list and the field beside their radio buttons have names of their own.
            EXPECT_EQ(UiCheck::AccessibleWalk(*shown).unnamed, std::vector<std::string>{});
            for (const auto& [radio, control] : test.radioThenControl)
                EXPECT_EQ(Button(shown, radio)->nextInFocusChain(), control(shown)) << radio;
            // An ampersand in a label's text marks a shortcut key, which the introductory sentence
            // must not have.
            for (const QLabel* label : shown->findChildren<QLabel*>()) {
                if (label->text().startsWith("Please select")) {
                    EXPECT_FALSE(label->text().contains('&')) << label->text().toStdString();
                }
            }
        });
        EXPECT_EQ(test.dialog.DoModal(), IDCANCEL);
    }
}
