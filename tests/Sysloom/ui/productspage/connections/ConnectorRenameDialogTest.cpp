// Renaming a connector: a typed name or the next free one, at most ten
// characters, nothing changed on Cancel or on a refused name.

#include "ConnectionsFixture.h"

#include "model/products/Product.h"
#include "model/system/Connection.h"
#include "ui/productspage/ProductWindowDialogs.h"
#include "ui/productspage/connections/ConnectionDialogs.h"
#include "ui/productspage/connections/ConnectorRenameDialog.h"
#include "uicheck/WindowCheck.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/WindowUtil.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Two optical outputs and one optical input let the tests see that names are numbered within one
// direction. Every test renames one of them and then checks the connection and the modified flag,
// which MakeProduct cleared.
class ConnectorRenameDialogTest : public ConnectionsTest {
protected:
    void SetUp() override
    {
        ConnectionsTest::SetUp();
        product = MakeProduct(0x2000, {Connector(ConnectionKind::Optical, ConnectorFlag::Output, "1"),
                                       Connector(ConnectionKind::Optical, ConnectorFlag::Output, "2"),
                                       Connector(ConnectionKind::Optical, ConnectorFlag::Input, "3")});
        // The indexes follow the order of the connectors in the row above, so a connector inserted
        // there shifts both pointers.
        output = product->GetConnections()[1];
        input = product->GetConnections()[2];
    }
    // Runs the dialog on the connector; act plays the user.
    void Rename(CConnection* connection, const std::function<void(CConnectorRenameDialog&)>& act)
    {
        CConnectorRenameDialog dialog(connection, nullptr);
        // The widget handed over by the script is ignored; act gets the dialog with its own type,
        // which outlives the modal run.
        RunModal(dialog, [&](QWidget&) { act(dialog); });
    }
    static QPushButton* OkButton(QWidget& dialog)
    {
        return qobject_cast<QPushButton*>(MFCUtil::GetDlgItem(&dialog, MFCUtil::IDOK));
    }

    CProduct* product = nullptr;
    CConnection* output = nullptr;
    CConnection* input = nullptr;
};

TEST_F(ConnectorRenameDialogTest, ATypedNameReplacesTheOldOne)
{
    RegisterConnectionDialogs();
    MFCUtil::CResponder::Instance().ScriptDialog(MFCUtil::IDCANCEL, [&](QWidget* shown) {
        auto& dialog = dynamic_cast<CConnectorRenameDialog&>(*shown);
        EXPECT_EQ(dialog.windowTitle(), "Rename Output");
        EXPECT_TRUE(dialog.GetSpecifiedButton()->isChecked());
        // The label "2" of the row becomes "O2" for an optical connector.
        EXPECT_EQ(dialog.GetNameEdit()->text().toStdString(), "O2");
        // The whole name must be selected when the dialog opens, or the keys below would be added
        // to it.
        EXPECT_EQ(dialog.GetNameEdit()->selectedText(), dialog.GetNameEdit()->text());
        EXPECT_TRUE(UiCheck::LooksRight(dialog));
        // Typing replaces the selected name.
        QTest::keyClicks(dialog.GetNameEdit(), "Toslink");
        // Return goes to the dialog and not to a button, so this also checks that it acts as OK.
        QTest::keyClick(&dialog, Qt::Key_Return);
    });
    GetProductWindowDialogs().renameConnector(nullptr, *output);
    EXPECT_EQ(output->GetName(), "Toslink");
    EXPECT_TRUE(document.modified);
    EXPECT_GE(shell.CountCalls("RefreshProductWindow"), 1);
}

TEST_F(ConnectorRenameDialogTest, TheUniqueChoiceTakesTheNextFreeName)
{
    // Leaves the outputs as "O7" and "O2". The free name is 7 + 1, so "O8", and the gap at "O3" is
    // not filled.
    product->GetConnections()[0]->SetName("O7");
    Rename(output, [](CConnectorRenameDialog& dialog) {
        QTest::mouseClick(dialog.GetUniqueButton(), Qt::LeftButton);
        QTest::mouseClick(OkButton(dialog), Qt::LeftButton);
    });
    EXPECT_EQ(output->GetName(), "O8") << "after the highest number among the optical names";
    // The only optical input needs no number.
    Rename(input, [](CConnectorRenameDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Rename Input");
        QTest::mouseClick(dialog.GetUniqueButton(), Qt::LeftButton);
        QTest::mouseClick(OkButton(dialog), Qt::LeftButton);
    });
    // The outputs, by now "O7" and "O8", do not count for an input.
    EXPECT_EQ(input->GetName(), "O");
}

TEST_F(ConnectorRenameDialogTest, AnEmptyOrLongNameIsRefusedAndTheOldOneKept)
{
    Rename(output, [](CConnectorRenameDialog& dialog) {
        // These keys replace the selected "O2", so all ten characters that fit are new ones.
        QTest::keyClicks(dialog.GetNameEdit(), "Digital out front");
        EXPECT_EQ(dialog.GetNameEdit()->text(), "Digital ou") << "typing stops at ten characters";
        dialog.GetNameEdit()->selectAll();
        QTest::keyClick(dialog.GetNameEdit(), Qt::Key_Delete);
        EXPECT_FALSE(OkButton(dialog)->isEnabled());
        // With OK disabled, Return must neither close the dialog nor raise a message; the count of
        // refusals at the end would show one.
        QTest::keyClick(&dialog, Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible()) << "no OK without a name";
        // A name that reaches OK some other way is refused with a message.
        for (const char* name : {"", "Digital out front"}) {
            dialog.GetNameEdit()->setMaxLength(32767);
            // The limit is raised first because setText would otherwise cut the 17 characters to
            // ten, and the long name would be accepted.
            dialog.GetNameEdit()->setText(name);
            dialog.OnOK();
            EXPECT_TRUE(dialog.isVisible()) << name;
        }
    });
    // After both refusals the dialog is still open and the script cancels it, so the old name and
    // the cleared flag must survive.
    EXPECT_EQ(output->GetName(), "O2");
    EXPECT_FALSE(document.modified);
    int refusals = 0;
    for (const MFCUtil::Question& question : MFCUtil::CResponder::Instance().Asked())
        refusals += question.caption == "Connector Name" ? 1 : 0;
    // One message for the empty name and one for the long name.
    EXPECT_EQ(refusals, 2);
}

TEST_F(ConnectorRenameDialogTest, CancelChangesNothing)
{
    Rename(output, [](CConnectorRenameDialog& dialog) {
        QTest::keyClicks(dialog.GetNameEdit(), "Other");
        // Escape closes the dialog here, with "Other" still in the edit, so the scripted cancel is
        // not what ends it.
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(output->GetName(), "O2");
    EXPECT_FALSE(document.modified);
}

}  // namespace
