// The road without a mouse: the main window's keys for the pages, the menus
// opened and walked with the keyboard, and each dialog on the way answered
// with its keys (Tab and the arrows, Enter for the default button, Escape
// to close) as far as a stored system.

#include "RoadFixture.h"

#include "app/ConfigApp.h"
#include "app/MainFrame.h"
#include "model/products/Product.h"
#include "model/products/ProductType.h"
#include "model/products/SystemState.h"
#include "model/system/SpeakerType.h"
#include "ui/operations/OrletDialog.h"
#include "ui/operations/StoreDialog.h"
#include "ui/pageinfo/PropertyPageInfo.h"
#include "ui/productspage/ProductsPagePart.h"
#include "ui/productspage/insert/ConfigurationDialogs.h"
#include "ui/productspage/insert/InsertSourceDialog.h"
#include "ui/productspage/insert/InsertSpeakerDialog.h"
#include "ui/productspage/insert/TypeChooserDialogs.h"
#include "ui/productspage/wizard/ConnectSheet.h"
#include "uiframework/core/WindowUtil.h"
#include "uicheck/WaitUntil.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace Road {
namespace {

// The key goes where the user's keys go: an open menu, else the focus
// widget of the active window. When the last dialog has closed and left no
// window active, the desktop activates the one that is left (the offscreen
// platform leaves that to the test).
void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    if (!QApplication::activeWindow() && !QApplication::activePopupWidget()) {
        const QWidgetList windows = QApplication::topLevelWidgets();
        const auto shown = std::find_if(windows.begin(), windows.end(), [](QWidget* window) {
            return window->isVisible() && window->windowType() == Qt::Window;
        });
        ASSERT_NE(shown, windows.end()) << "a window is left";
        QApplication::setActiveWindow(*shown);
    }
    QWidget* target = QApplication::activePopupWidget();
    if (!target)
        target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
}

// A dialog as it comes up: the desktop makes it the active window (the
// offscreen platform leaves that to the test) and its focus goes where the
// dialog puts it.
void Activate(QWidget& dialog)
{
    QApplication::setActiveWindow(&dialog);
    ASSERT_EQ(QApplication::activeWindow(), &dialog);
}

// Chooses the combo box's entry with the arrow keys.
void ChooseWithArrows(QComboBox& combo, const QString& entry)
{
    ASSERT_TRUE(combo.hasFocus()) << "the list has the focus";
    QTest::keyClick(&combo, Qt::Key_Home);
    for (int step = 0; step < combo.count() && combo.currentText() != entry; ++step)
        QTest::keyClick(&combo, Qt::Key_Down);
    ASSERT_EQ(combo.currentText(), entry);
}

// Checks the radio button with the keys: Tab into its group, then the
// arrows.
void CheckWithKeys(QAbstractButton& radio)
{
    for (int step = 0; step < 30 && !qobject_cast<QRadioButton*>(QApplication::focusWidget()); ++step)
        Press(Qt::Key_Tab);
    ASSERT_TRUE(qobject_cast<QRadioButton*>(QApplication::focusWidget())) << "Tab reaches the places";
    for (int step = 0; step < 20 && !radio.isChecked(); ++step)
        Press(Qt::Key_Down);
    for (int step = 0; step < 20 && !radio.isChecked(); ++step)
        Press(Qt::Key_Up);
    ASSERT_TRUE(radio.isChecked()) << radio.text().toStdString();
}

// Opens the menu with Alt and its letter, and takes the entry with its
// underlined letter: pressed again while another entry shares it, then Enter.
void ChooseFromMenu(int menuLetter, const QString& entry)
{
    Press(menuLetter, Qt::AltModifier);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "the menu opens";
    const qsizetype at = entry.indexOf(QLatin1Char('&'));
    ASSERT_GE(at, 0);
    const int letter = Qt::Key_A + (entry[at + 1].toUpper().unicode() - 'A');
    int shared = 0;
    for (QAction* action : menu->actions())
        shared += action->text().section(QLatin1Char('\t'), 0, 0).toUpper().contains(QStringLiteral("&") + entry[at + 1].toUpper());
    ASSERT_GE(shared, 1) << entry.toStdString();
    for (int press = 0; press < shared && QApplication::activePopupWidget() == menu; ++press) {
        Press(letter);
        if (menu->activeAction() && menu->activeAction()->text().section(QLatin1Char('\t'), 0, 0) == entry)
            break;
    }
    if (QApplication::activePopupWidget() == menu) {
        ASSERT_TRUE(menu->activeAction() && menu->activeAction()->text().section(QLatin1Char('\t'), 0, 0) == entry)
            << entry.toStdString();
        Press(Qt::Key_Return);
    }
}

class RoadKeys : public RoadTest {};

TEST_F(RoadKeys, ThePagesTheMenusAndTheDialogsAnswerTheKeys)
{
    controller = std::make_unique<ControllerOnLine>("9TV40");
    Start();
    CPropertyPageInfo* start = Frame().GetCurrentPage();
    ASSERT_EQ(start->GetTitle(), "Start");

    // Alt+Right goes to the Products page, Alt+Left back, and again.
    Press(Qt::Key_Right, Qt::AltModifier);
    Idle();
    EXPECT_EQ(Frame().GetCurrentPage(), &ProductsPart().GetPage());
    Press(Qt::Key_Left, Qt::AltModifier);
    Idle();
    EXPECT_EQ(Frame().GetCurrentPage(), start);
    Press(Qt::Key_Right, Qt::AltModifier);
    Idle();
    ASSERT_EQ(Frame().GetCurrentPage(), &ProductsPart().GetPage());

    // Insert > Controller...: the type chosen with the arrows, Enter; the
    // Tavin's own dialog takes its proposed cards with Enter.
    OnDialog<CInsertControllerDialog>([](CInsertControllerDialog& dialog) {
        Activate(dialog);
        ChooseWithArrows(*dialog.GetTypeCombo(), "9TV40");
        Press(Qt::Key_Return);
    }, true);
    OnDialog<CInsertTavinDialog>([](QWidget& dialog) {
        Activate(dialog);
        Press(Qt::Key_Return);
    }, true);
    ChooseFromMenu(Qt::Key_I, "&Controller...");
    Idle();
    ASSERT_EQ(SystemProducts().size(), 1u) << ::testing::PrintToString(TakeAsked());
    EXPECT_EQ(SystemProducts().front()->GetProductType(), CProductType::Find("9TV40"));

    // Insert > Speaker..., then Escape: nothing is inserted.
    OnDialog<CInsertSpeakerDialog>([](QWidget& dialog) {
        Activate(dialog);
        Press(Qt::Key_Escape);
    }, true);
    ChooseFromMenu(Qt::Key_I, "Spea&ker...");
    Idle();
    EXPECT_EQ(SystemProducts().size(), 1u);

    // Insert > Other Source...: the first template, Enter; the connection
    // wizard closed with Escape, the source left unconnected.
    OnDialog<CInsertSourceDialog>([](QWidget& dialog) {
        Activate(dialog);
        Press(Qt::Key_Down);
        Press(Qt::Key_Return);
    }, true);
    OnDialog<CConnectSheet>([](QWidget& dialog) {
        Activate(dialog);
        Press(Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
    }, true);
    ChooseFromMenu(Qt::Key_I, "O&ther Source...");
    Idle();
    ASSERT_EQ(SystemProducts().size(), 2u) << ::testing::PrintToString(TakeAsked());
    TakeAsked();

    // Insert > Speaker... again: generic passive loudspeakers with the
    // arrows, the front pair's place with Tab and the arrows, Enter; the amplifier
    // offered for them with Enter.
    OnDialog<CInsertSpeakerDialog>([](QWidget& dialog) {
        Activate(dialog);
        ChooseWithArrows(*qobject_cast<QComboBox*>(MFCUtil::GetDlgItem(&dialog, CInsertSpeakerDialog::IDC_TYPE)),
                         "Analogue [passive]");
        auto* frontPair = qobject_cast<QAbstractButton*>(MFCUtil::GetDlgItem(&dialog, 2190));
        ASSERT_NE(frontPair, nullptr);
        CheckWithKeys(*frontPair);
        Press(Qt::Key_Return);
    }, true);
    OnDialog<CInsertAmplifierDialog>([](QWidget& dialog) {
        Activate(dialog);
        Press(Qt::Key_Return);
    }, true);
    ChooseFromMenu(Qt::Key_I, "Spea&ker...");
    Idle();
    EXPECT_EQ(SystemProducts().size(), 3u) << "the amplifier joins" << ::testing::PrintToString(TakeAsked());
    EXPECT_TRUE(SpeakerTable()[CSpeakerType::FrontLeft][0] && SpeakerTable()[CSpeakerType::FrontRight][0]);

    // File > Store...: Enter starts the store, Escape closes the window once
    // it has run.
    int completed = -1;
    OnDialog<CStoreDialog>([&completed](QWidget& dialog) {
        Activate(dialog);
        auto& store = dynamic_cast<COrletDialog&>(dialog);
        Press(Qt::Key_Return);
        EXPECT_TRUE(UiCheck::WaitUntil([&] { return !store.IsRunning() && !store.HasWorker(); }, 120000));
        completed = store.GetCompletedRuns();
        if (dialog.isVisible())
            Press(Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
    }, true);
    ChooseFromMenu(Qt::Key_F, "S&tore...");
    Idle();
    EXPECT_EQ(completed, 1) << ::testing::PrintToString(TakeAsked());
}

}  // namespace
}  // namespace Road
