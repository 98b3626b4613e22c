// The title's modified mark compares the document with what was last saved
// when something could have changed it (a value set, the system changed, a
// change noted), never merely because the window woke up: a caret blinking in
// an edit wakes it twice a second and compares nothing.

#include "EventTally.h"
#include "RoadSteps.h"

#include "app/AppCommands.h"
#include "app/AppDocument.h"
#include "app/ConfigApp.h"
#include "app/MainFrame.h"
#include "model/items/Item.h"
#include "model/items/StringItem.h"
#include "model/products/Product.h"
#include "ui/pageinfo/PropertyPageInfo.h"
#include "ui/properties/LogicalConnectionsView.h"
#include "ui/properties/PropertyList.h"
#include "uiframework/app/Commands.h"
#include "uicheck/WaitUntil.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace Road {
namespace {

class RoadMarkCompared : public RoadSteps {
protected:
    bool TitleMarked() { return Frame().windowTitle().endsWith(QStringLiteral("*]")); }
    // The idle passes run until the title has compared what changed: a
    // document is compared again only after twenty times as long as its last
    // comparison took, which a busy machine makes long.
    bool Compared()
    {
        return UiCheck::WaitUntil(
            [this] {
                Idle();
                return !App().GetDocument()->PendingMarkComparison();
            },
            10000);
    }
};

// A setting changed under its item, as nothing the user does changes it
// (its bits in the product's image, read by the item), is found only by a
// comparison: while a caret blinks in an edit the title does not find it; the
// edit's value taken, it does.
TEST_F(RoadMarkCompared, ACaretBlinkingInAnEditComparesNothing)
{
    AcceptInsertionDialogs();
    FinishWizardsEarly();
    Start();
    OnMessage("Fetch from Product", MFCUtil::IDNO);
    PlaceControllerAndPlayer();
    InsertFrontPair();
    ASSERT_FALSE(HasFatalFailure());
    const std::filesystem::path file = sandbox / "blink.ovl";
    AnswerFileName(file);
    ClickMenu("FileMenu", "Save &As...");
    ASSERT_TRUE(std::filesystem::exists(file));
    if (!MFCUtil::CCommands::Instance().Action(AppCommand::PropertyPages)->isChecked())
        ClickMenu("ViewMenu", "Propert&y Pages");
    CProduct* controller = SystemProducts().front();
    auto& sources = GoTo<CLogicalConnectionsView>(
        [controller](CLogicalConnectionsView& view) { return view.GetOwner() == controller; });
    Idle();
    ASSERT_FALSE(TitleMarked()) << Frame().windowTitle().toStdString();

    // A text value of the page opened in its editor with F2.
    QApplication::setActiveWindow(&Frame());
    QLineEdit* edit = nullptr;
    for (CPropertyList* list : sources.findChildren<CPropertyList*>()) {
        for (int row = 0; row < list->GetRowCount() && !edit; ++row) {
            const int column = list->GetValueColumn();
            if (!dynamic_cast<CStringItem*>(list->GetCellItem(row, column)) || !list->CanEditCell(row, column))
                continue;
            list->SelectRow(row);
            list->setFocus();
            QTest::keyClick(list, Qt::Key_F2);
            QApplication::processEvents();
            edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        }
        if (edit)
            break;
    }
    ASSERT_NE(edit, nullptr) << "no text value to edit";
    // What the editor's opening changed is compared first.
    ASSERT_TRUE(Compared());
    ASSERT_FALSE(TitleMarked()) << Frame().windowTitle().toStdString();

    // The change no one is told of: the lowest bit of a setting of the
    // controller's, under its item.
    CItem* setting = nullptr;
    for (CItem* item = controller->GetRootItem(); item && !setting; item = item->Next())
        if (!item->IsFolder() && item->GetImage() && item->GetAddressCount() > 0 && item->IsVisible())
            setting = item;
    ASSERT_NE(setting, nullptr);
    const Util::String before = setting->GetText();
    (*setting->GetImage())[static_cast<std::size_t>(setting->GetAddress(0).byte)] ^=
        static_cast<unsigned char>(1u << setting->GetAddress(0).bit);
    setting->ReadFromImage();
    ASSERT_NE(setting->GetText(), before) << setting->GetPath().c_str();

    {
        // The timer events the edit and its parts receive: its caret's blinks
        // (counted while the edit lives: the value taken, it goes).
        const EventTally blinks({edit}, QEvent::Timer);
        QTest::qWait(2500);
        ASSERT_EQ(QApplication::focusWidget(), edit);
        EXPECT_GE(blinks.count, 3) << "the caret blinks";
    }
    EXPECT_FALSE(TitleMarked()) << "the blinking compared: " << Frame().windowTitle().toStdString();

    QTest::keyClicks(edit, QStringLiteral("x"));
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(Compared());
    EXPECT_TRUE(TitleMarked()) << "a value taken is compared: " << Frame().windowTitle().toStdString();
}

}  // namespace
}  // namespace Road
