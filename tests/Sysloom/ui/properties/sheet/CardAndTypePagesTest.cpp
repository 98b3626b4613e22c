// The cards page with a card's own sheet and the instance question, the
// types page over a product with user types on the in-memory link, and the
// identification page's change of a source's key.

#include "OperationFixture.h"

#include "catalogues/Roles.h"
#include "foundation/CancelToken.h"
#include "foundation/Settings.h"
#include "model/items/Item.h"
#include "model/items/ItemType.h"
#include "model/products/Product.h"
#include "model/products/SourceTable.h"
#include "model/products/SystemState.h"
#include "model/products/Typeable.h"
#include "model/system/Card.h"
#include "model/system/CardInsertable.h"
#include "model/system/CardType.h"
#include "ui/operations/TypeOperationDialogs.h"
#include "ui/productspage/WndJumpers.h"
#include "ui/productspage/WndNovraSlots.h"
#include "ui/productspage/insert/InsertDialogs.h"
#include "ui/productspage/connections/ConnectionList.h"
#include "ui/productspage/connections/ConnectionsPage.h"
#include "ui/properties/CardPage.h"
#include "ui/properties/CardPropertiesSheet.h"
#include "ui/properties/IdentificationPage.h"
#include "ui/properties/LabelEdit.h"
#include "ui/properties/ProductPropertiesSheet.h"
#include "ui/properties/ProductRenameDialog.h"
#include "ui/properties/PropertyPagesRegistration.h"
#include "ui/properties/SourceKeyChange.h"
#include "ui/properties/TypesPages.h"
#include "uiframework/asyncop/AsyncOpDialog.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/resources/BitmapResource.h"
#include "uiframework/controls/ReaderEvents.h"
#include "uicheck/ActiveReader.h"
#include "uicheck/MenuKeys.h"
#include "uicheck/MessageBoxKey.h"
#include "uicheck/RowMenu.h"
#include "uicheck/WaitUntil.h"
#include "uicheck/WindowCheck.h"

#include <QAccessible>
#include <QApplication>
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace MFCUtil;

constexpr std::uint32_t kJumperFlag = 0x2000;

class CardAndTypePagesTest : public OperationTest {
protected:
    void SetUp() override
    {
        OperationTest::SetUp();
        RegisterPropertyPages();
    }

    // A card type of the container's list with connectors and no jumper settings.
    static const CCardType* PlainCardTypeOf(const CCardContainer& container)
    {
        for (const CCardType* const* type = container.GetAllowedCardTypes(); type && *type; ++type)
            if (!(container.GetCardFlags(*type) & kJumperFlag) && !(*type)->GetConnectors().empty())
                return *type;
        return nullptr;
    }
    // The container's first card type whose jumper setting the user chooses.
    static const CCardType* ChosenJumperCardType(const CCardContainer& container)
    {
        for (const CCardType* const* type = container.GetAllowedCardTypes(); type && *type; ++type)
            if ((*type)->HasFlag(kJumperFlag) && !(*type)->HasFlag(0x10000) && !(*type)->DescribeJumper(0).empty())
                return *type;
        return nullptr;
    }
    // A Tavin of firmware 6 with one card of a type without jumper settings;
    // no card when something failed.
    struct FittedCard {
        CProduct* controller = nullptr;
        CCardInsertable* container = nullptr;
        const CCardType* type = nullptr;
        CCard* card = nullptr;
    };
    FittedCard TavinWithAPlainCard()
    {
        FittedCard fitted;
        fitted.controller = Make(ProductRoles::TavinV6());
        if (fitted.controller)
            fitted.container = dynamic_cast<CCardInsertable*>(fitted.controller->GetCardContainer());
        if (fitted.container)
            fitted.type = PlainCardTypeOf(*fitted.container);
        if (!fitted.type || !fitted.container->AddCard(fitted.type, 0, &fitted.card))
            ADD_FAILURE() << "no Tavin with a plain card";
        return fitted;
    }
    // Key presses that carry each character as its text, as a keyboard with
    // the characters sends them.
    static void TypeText(QWidget& control, const QString& text)
    {
        for (const QChar character : text)
            QTest::sendKeyEvent(QTest::Click, &control, Qt::Key_unknown, QString(character), Qt::NoModifier);
    }
    // A Mirta whose type directory has been read from the connected product.
    CTypeable* MirtaWithTypes()
    {
        Connect(ProductRoles::Mirta(), {"Film"}, 6);
        auto* typeable = dynamic_cast<CTypeable*>(Make(ProductRoles::Mirta()));
        if (typeable)
            typeable->ReadTypeDirectory(nullptr, nullptr);
        return typeable;
    }
    static std::vector<std::string> Row(CListCtrlBase& list, int row)
    {
        std::vector<std::string> cells;
        for (int column = 0; column < list.GetColumnCount(); ++column)
            cells.push_back(list.GetCellText(row, column));
        return cells;
    }
};

// --- cards ---

TEST_F(CardAndTypePagesTest, TheCardsPageListsAndDrawsTheCardsAndRemovesOne)
{
    const FittedCard fitted = TavinWithAPlainCard();
    ASSERT_NE(fitted.card, nullptr);
    CCardInsertable* container = fitted.container;
    const CCardType* plain = fitted.type;
    CCard* card = fitted.card;
    const int cards = container->GetCardCount();

    WinUtil::_CStatic<bool>::Get("View", "Graphic", true) = false;
    CCardPage page(nullptr, *container);
    page.resize(560, 420);
    page.show();
    CCardList& list = *page.GetList();
    ASSERT_EQ(list.GetRowCount(), cards);
    EXPECT_TRUE(list.isVisible());
    int row = -1;
    for (int at = 0; at < list.GetRowCount(); ++at)
        if (list.GetItemObject(at) == card)
            row = at;
    ASSERT_GE(row, 0);
    const Util::String slotText = DescribeCardSlots(*container, *card);
    const int width = plain->GetSlotWidth();
    const int last = container->GetSlotOf(card) + 1;
    EXPECT_EQ(slotText, width <= 1 ? Util::String::Format("%d", last) : Util::String::Format("%d-%d", last - width + 1, last));
    EXPECT_EQ(list.GetCellText(row, 0), plain->GetCode());
    EXPECT_EQ(list.GetCellText(row, 1), "");  // no jumper settings

    // "&Graphic" from the list's menu, "&Details" from the picture's.
    CResponder::Instance().ScriptResult(CCardList::ID_GRAPHIC);
    UiCheck::RightClickRow(list, row);
    ASSERT_NE(page.GetGraphic(), nullptr);
    EXPECT_TRUE(page.GetGraphic()->isVisible());
    EXPECT_FALSE(list.isVisible());
    EXPECT_TRUE(WinUtil::_CStatic<bool>::Get("View", "Graphic", true));
    EXPECT_TRUE(UiCheck::LooksRight(page));
    page.GetGraphic()->OnCommand(CWndNovraSlots::ID_DETAILS, nullptr);
    EXPECT_TRUE(list.isVisible());

    // The row goes first, then the card; the list is built again.
    CResponder::Instance().ScriptResult(CCardList::ID_REMOVE);
    UiCheck::RightClickRow(list, row);
    EXPECT_EQ(container->FindCard(plain, 0), nullptr);
    EXPECT_EQ(list.GetRowCount(), container->GetCardCount());
}

// The cards page with its picture from the keyboard alone: Tab goes from the
// tabs to the picture, the arrow keys choose a card, and the Menu key's menu
// adds a card, opens the chosen card's sheet and removes the card, each entry
// chosen by its access key; Enter answers the dialogs.
TEST_F(CardAndTypePagesTest, TheCardsPictureIsDrivenByKeysAlone)
{
    RegisterInsertDialogs();
    const FittedCard fitted = TavinWithAPlainCard();
    ASSERT_NE(fitted.card, nullptr);
    CProduct* controller = fitted.controller;
    CCardInsertable* container = fitted.container;
    const CCardType* plain = fitted.type;
    CCard* card = fitted.card;
    WinUtil::_CStatic<bool>::Get("View", "Graphic", true) = true;

    CProductPropertiesSheet sheet(*controller, nullptr, "Cards");
    std::vector<std::string> dialogs;
    CResponder::Instance().ScriptDialog(IDOK, [&](QWidget*) {
        auto* page = dynamic_cast<CCardPage*>(sheet.GetActivePage());
        ASSERT_NE(page, nullptr);
        CWndNovraSlots* picture = page->GetGraphic();
        ASSERT_NE(picture, nullptr);
        ASSERT_TRUE(picture->isVisible());
        QApplication::setActiveWindow(&sheet);
        auto* tabs = sheet.findChild<QTabBar*>();
        ASSERT_NE(tabs, nullptr);
        tabs->setFocus();
        QTest::keyClick(tabs, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), picture);

        // The real menus; Enter in each dialog, the default answer to any box.
        CResponder::Instance().SetUnattended(false);
        CResponder::Instance().SetHook([&dialogs](const Question& question) -> std::optional<Answer> {
            if (question.kind == Question::Kind::Menu)
                return std::nullopt;
            if (question.kind != Question::Kind::Dialog) {
                Answer box;
                box.result = question.defaultAnswer;
                return box;
            }
            dialogs.push_back(question.dialogClass ? question.dialogClass->className() : "");
            Answer enter;
            enter.fill = [](QWidget* shown) {
                QWidget* target = QApplication::focusWidget();
                if (!target || target->window() != shown)
                    target = shown->focusWidget() ? shown->focusWidget() : shown;
                QTest::keyClick(target, Qt::Key_Return);
            };
            return enter;
        });
        const auto choose = [picture](const QString& entry) {
            UiCheck::MenuKeys keys({entry});
            QTest::keyClick(picture, Qt::Key_Menu);
            return keys.Chosen() ? testing::AssertionSuccess() : testing::AssertionFailure() << keys.Fault();
        };

        const int before = container->GetCardCount();
        EXPECT_TRUE(choose("Add Card..."));
        EXPECT_EQ(container->GetCardCount(), before + 1);
        EXPECT_EQ(dialogs.front(), "CInsertCardDialog");

        QTest::keyClick(picture, Qt::Key_Home);
        for (int step = 0; step < container->GetCardCount() && picture->GetKeyboardCard() != card; ++step)
            QTest::keyClick(picture, Qt::Key_Right);
        ASSERT_EQ(picture->GetKeyboardCard(), card);
        EXPECT_NE(QAccessible::queryAccessibleInterface(picture)->text(QAccessible::Value).indexOf(
                      MFCUtil::ToQString(plain->GetCode())),
                  -1);
        dialogs.clear();
        EXPECT_TRUE(choose("Properties..."));
        EXPECT_EQ(dialogs, std::vector<std::string>{"CCardPropertiesSheet"});
        EXPECT_TRUE(choose("Remove " + MFCUtil::ToQString(plain->GetCode()) + " Card"));
        EXPECT_EQ(container->FindCard(plain, 0), nullptr);
        EXPECT_EQ(page->GetList()->GetRowCount(), container->GetCardCount());

        // Details: the list takes the picture's place and its focus.
        // The sheet is made active again as the desktop does once the
        // dialogs have gone (a loaded machine may still be closing them).
        ASSERT_TRUE(UiCheck::WaitUntil(
            [&] {
                QApplication::setActiveWindow(&sheet);
                return QApplication::focusWidget() == picture;
            },
            10000))
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "no focus");
        EXPECT_TRUE(choose("Details"));
        EXPECT_TRUE(page->GetList()->isVisible());
        // The sheet's own focus: the application's follows it while the
        // sheet is the active window, which the menu's closing may not yet
        // have given back.
        EXPECT_EQ(sheet.focusWidget(), page->GetList())
            << (sheet.focusWidget() ? sheet.focusWidget()->metaObject()->className() : "no focus");
        CResponder::Instance().SetHook({});
        CResponder::Instance().SetUnattended(true);
    });
    sheet.DoModal();
}

// Reached by Ctrl+Tab from another page, the picture shows which card the
// keys act on at once, not only once Tab has drawn a focus frame: the focused
// picture differs from the same picture without the focus.
TEST_F(CardAndTypePagesTest, TheCardsPictureMarksTheChosenCardWhenCtrlTabReachesIt)
{
    const FittedCard fitted = TavinWithAPlainCard();
    ASSERT_NE(fitted.card, nullptr);
    WinUtil::_CStatic<bool>::Get("View", "Graphic", true) = true;
    CProductPropertiesSheet sheet(*fitted.controller, nullptr, {});
    bool reached = false;
    CResponder::Instance().ScriptDialog(IDCANCEL, [&](QWidget*) {
        QApplication::setActiveWindow(&sheet);
        ASSERT_EQ(dynamic_cast<CCardPage*>(sheet.GetActivePage()), nullptr) << "the sheet opens on another page";
        for (int step = 0; step < sheet.GetPageCount() && !dynamic_cast<CCardPage*>(sheet.GetActivePage()); ++step) {
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : &sheet, Qt::Key_Tab, Qt::ControlModifier);
        }
        auto* page = dynamic_cast<CCardPage*>(sheet.GetActivePage());
        ASSERT_NE(page, nullptr) << "Ctrl+Tab never reached the cards page";
        CWndNovraSlots* picture = page->GetGraphic();
        ASSERT_NE(picture, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([picture] { return QApplication::focusWidget() == picture; }))
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "no focus");
        ASSERT_EQ(picture->GetKeyboardCard(), fitted.card);
        ASSERT_FALSE(sheet.testAttribute(Qt::WA_KeyboardFocusChange)) << "no key but Ctrl+Tab moved the focus";
        const QImage marked = picture->grab().toImage();
        sheet.findChild<QTabBar*>()->setFocus(Qt::OtherFocusReason);
        ASSERT_FALSE(picture->hasFocus());
        const QImage unmarked = picture->grab().toImage();
        EXPECT_TRUE(marked != unmarked) << "the chosen card shows no mark";
        reached = true;
    });
    sheet.DoModal();
    EXPECT_TRUE(reached);
}

// A card over several slots is read over all of them, not as empty slots
// before it; the card the arrows choose is told by the picture's name, with
// the change announced.
TEST_F(CardAndTypePagesTest, TheCardsPictureReadsAWideCardOverItsSlotsAndTellsTheChosenCard)
{
    CProduct* controller = Make(ProductRoles::TavinV6());
    ASSERT_NE(controller, nullptr);
    auto* container = dynamic_cast<CCardInsertable*>(controller->GetCardContainer());
    ASSERT_NE(container, nullptr);
    const CCardType* wide = nullptr;
    for (const CCardType* const* type = container->GetAllowedCardTypes(); type && *type && !wide; ++type)
        if ((*type)->GetSlotWidth() > 1 && container->AddCard(*type, 0))
            wide = *type;
    ASSERT_NE(wide, nullptr) << "no card over several slots fits a Tavin";
    const CCard* card = container->FindCard(wide, 0);
    ASSERT_NE(card, nullptr);
    const QString code = MFCUtil::ToQString(CCard::GetCodeOf(card));
    const QString filled = QString::fromStdString(container->DescribeSlotsOf(*card));
    const int last = container->GetSlotOf(card) + 1;
    ASSERT_NE(filled.indexOf(QLatin1Char('-')), -1);

    CWndNovraSlots picture(*container, 28);
    picture.resize(560, 300);
    picture.show();
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(&picture);
    ASSERT_NE(reader, nullptr);
    const QString description = reader->text(QAccessible::Description);
    EXPECT_NE(description.indexOf(QStringLiteral("slots %1: %2").arg(filled, code), 0, Qt::CaseInsensitive), -1)
        << description.toStdString();
    EXPECT_EQ(description.indexOf(QStringLiteral("slot %1: empty").arg(last - 1), 0, Qt::CaseInsensitive), -1)
        << description.toStdString();

    // A second card to choose between.
    const CCardType* plain = PlainCardTypeOf(*container);
    ASSERT_NE(plain, nullptr);
    ASSERT_TRUE(container->AddCard(plain, 0));
    std::vector<std::string> names;
    MFCUtil::ListenToReader([&names](QAccessibleEvent& event) {
        if (event.type() == QAccessible::NameChanged && event.accessibleInterface())
            names.push_back(event.accessibleInterface()->text(QAccessible::Name).toStdString());
    });
    picture.setFocus();
    QTest::keyClick(&picture, Qt::Key_End);
    QTest::keyClick(&picture, Qt::Key_Home);
    MFCUtil::ListenToReader({});
    ASSERT_FALSE(names.empty()) << "no change of the chosen card was told";
    const std::string chosen = "Card slots, " + reader->text(QAccessible::Value).toStdString();
    EXPECT_EQ(names.back(), chosen);
    EXPECT_NE(QString::fromStdString(chosen).indexOf(MFCUtil::ToQString(CCard::GetCodeOf(picture.GetKeyboardCard()))), -1);
}

// A half-height card that reaches left past the wider card it stands in
// (the theatre sets' DSP card beside the video switch card) is read once over
// its own slots, never also as empty slots, and no empty slot is painted over
// its code.
TEST_F(CardAndTypePagesTest, TheCardsPictureReadsAndDrawsAHalfCardReachingPastAWiderCard)
{
    for (int set : {1, 2}) {
        SCOPED_TRACE(set);
        CProduct* controller = Make(ProductRoles::TavinV4());
        ASSERT_NE(controller, nullptr);
        auto* container = dynamic_cast<CCardInsertable*>(controller->GetCardContainer());
        ASSERT_NE(container, nullptr);
        for (const auto& [type, instance] : CardRoles::TavinConfigurationCards(set))
            if (!container->FindCard(type, instance)) {
                EXPECT_TRUE(container->AddCard(type, instance)) << CCardType::GetCode(type);
            }
        const CCard* half = nullptr;
        for (int slot = 0; slot < 28 && !half; ++slot)
            if (const CCard* card = container->FindCardInSlot(slot); card && card->GetType()->GetSlotWidth() > 1) {
                const int first = slot - card->GetType()->GetSlotWidth() + 1;
                for (int wider = slot + 1; wider < 28 && !half; ++wider)
                    if (const CCard* other = container->FindCardInSlot(wider))
                        if (wider - other->GetType()->GetSlotWidth() + 1 <= slot &&
                            wider - other->GetType()->GetSlotWidth() + 1 > first)
                            half = card;
            }
        ASSERT_NE(half, nullptr) << "no half card reaches past a wider one in this set";
        const QString code = MFCUtil::ToQString(CCard::GetCodeOf(half));
        const int last = container->GetSlotOf(half);
        const int first = last - half->GetType()->GetSlotWidth() + 1;

        auto* picture = new CWndNovraSlots(*container, 28);
        picture->resize(560, 300);
        picture->show();
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(picture);
        ASSERT_NE(reader, nullptr);
        const QString description = reader->text(QAccessible::Description);
        EXPECT_NE(description.indexOf(QStringLiteral("slots %1-%2: %3").arg(first + 1).arg(last + 1).arg(code), 0,
                                      Qt::CaseInsensitive),
                  -1)
            << description.toStdString();
        for (int slot = first; slot <= last; ++slot)
            EXPECT_EQ(description.indexOf(QStringLiteral("slot %1: empty").arg(slot + 1), 0, Qt::CaseInsensitive), -1)
                << description.toStdString();

        // The half card's white frame shows across every slot it fills: each
        // column of the area that answers for it holds some of its white.
        const QImage image = picture->grab().toImage();
        QRect area;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (picture->CardFromPoint({x, y}) == half)
                    area |= QRect(x, y, 1, 1);
        ASSERT_GT(area.width(), 20);
        std::vector<int> bare;
        for (int x = area.left() + 4; x < area.right() - 4; ++x) {
            bool white = false;
            for (int y = area.top(); y <= area.bottom() && !white; ++y)
                white = image.pixelColor(x, y) == QColor(Qt::white);
            if (!white)
                bare.push_back(x);
        }
        EXPECT_EQ(bare, std::vector<int>{}) << "columns of " << area.left() << "-" << area.right();
        delete picture;
        DestroySystem();
    }
}

TEST_F(CardAndTypePagesTest, TheCardAndTypeRowsShowTheirPicturesDrawnForEachPixelRatio)
{
    CProduct* controller = Make(ProductRoles::TavinV6());
    ASSERT_NE(controller, nullptr);
    CCardContainer& container = *controller->GetCardContainer();
    CCard* card = nullptr;
    ASSERT_TRUE(container.AddCard(PlainCardTypeOf(container), 0, &card));
    CCardList cards(container);
    cards.Refresh();
    CTypesList types(*controller);
    types.Refresh();
    struct Case {
        CListCtrlBase* list;
        int picture;
    };
    for (const Case& each : {Case{&cards, CCardList::IDB_CARD}, Case{&types, CTypesList::IDB_TYPE}}) {
        SCOPED_TRACE(each.picture);
        ASSERT_GT(each.list->GetRowCount(), 0);
        EXPECT_EQ(each.list->GetItemIconId(0), each.picture);
        const QVariant shown = each.list->model()->index(0, 0).data(Qt::DecorationRole);
        ASSERT_TRUE(shown.canConvert<QPixmap>()) << "the row shows no picture";
        EXPECT_EQ(shown.value<QPixmap>().deviceIndependentSize().toSize(), QSize(16, 16));
        for (const qreal ratio : {1.0, 2.0}) {
            const QPixmap picture = LoadBitmapResource(each.picture, ratio);
            EXPECT_EQ(picture.size(), QSize(16, 16) * ratio);
            EXPECT_EQ(picture.devicePixelRatio(), ratio);
        }
        // Drawn at twice the size, not a plain one enlarged: some pixel differs
        // from its diagonal neighbour within a 2 x 2 block.
        const QImage fine = LoadBitmapResource(each.picture, 2.0).toImage();
        bool finerThanDoubled = false;
        for (int y = 0; y + 1 < fine.height(); y += 2)
            for (int x = 0; x + 1 < fine.width(); x += 2)
                finerThanDoubled |= fine.pixel(x, y) != fine.pixel(x + 1, y + 1);
        EXPECT_TRUE(finerThanDoubled);
    }
}

TEST_F(CardAndTypePagesTest, ACardHolderWithoutNumberedSlotsShowsItsListAndNoSlots)
{
    CProduct* hovan = Make(ProductRoles::Hovan());
    ASSERT_NE(hovan, nullptr);
    CCardContainer* container = hovan->GetCardContainer();
    ASSERT_NE(container, nullptr);
    ASSERT_EQ(dynamic_cast<CCardInsertable*>(container), nullptr);
    ASSERT_GT(container->GetCardCount(), 0);
    // The picture chosen for other products: this one has none, so the list shows.
    WinUtil::_CStatic<bool>::Get("View", "Graphic", true) = true;
    CCardPage page(nullptr, *container);
    page.resize(520, 360);
    page.show();
    EXPECT_EQ(page.GetGraphic(), nullptr);
    EXPECT_TRUE(page.GetList()->isVisible());
    EXPECT_TRUE(WinUtil::_CStatic<bool>::Get("View", "Graphic", true));  // the choice stays for the others
    // No menu without numbered slots.
    CResponder::Instance().ScriptResult(CCardList::ID_REMOVE);
    const int cards = container->GetCardCount();
    UiCheck::RightClickRow(*page.GetList(), 0);
    EXPECT_EQ(container->GetCardCount(), cards);
    CResponder::Instance().Reset();
    CResponder::Instance().SetUnattended(true);

    CCardPropertiesSheet sheet(*container->GetCard(0), nullptr);
    CResponder::Instance().ScriptDialog(IDCANCEL, [&](QWidget*) {
        const auto* slotText = qobject_cast<QLabel*>(GetDlgItem(sheet.GetActivePage(), CCardPropertiesPage::IDC_SLOTS));
        ASSERT_NE(slotText, nullptr);
        EXPECT_EQ(slotText->text(), "none");
    });
    sheet.DoModal();
}

TEST_F(CardAndTypePagesTest, ACardsSheetShowsItsTypeSlotsAndJumperAndAppliesTheChoice)
{
    CProduct* controller = Make(ProductRoles::TavinV4());
    ASSERT_NE(controller, nullptr);
    CCardContainer& container = *controller->GetCardContainer();
    const CCardType* type = ChosenJumperCardType(container);
    ASSERT_NE(type, nullptr);
    CCard* card = nullptr;
    ASSERT_TRUE(container.AddCard(type, 0, &card));
    ASSERT_NE(card, nullptr);

    CCardPropertiesSheet sheet(*card, nullptr);
    EXPECT_EQ(sheet.windowTitle().toStdString(), card->GetName() + " Properties");
    int chosen = -1;
    CResponder::Instance().ScriptDialog(IDOK, [&](QWidget*) {
        auto* page = dynamic_cast<CCardPropertiesPage*>(sheet.GetActivePage());
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(UiCheck::LooksRight(sheet));
        const auto* typeText = qobject_cast<QLabel*>(GetDlgItem(page, CCardPropertiesPage::IDC_TYPE));
        EXPECT_EQ(typeText->text().toStdString(), type->GetCode() + " (" + type->GetDescription() + ")");
        QComboBox* jumper = page->GetJumperCombo();
        ASSERT_TRUE(jumper->isVisible());
        EXPECT_EQ(jumper->currentData().toInt(), 0);
        EXPECT_EQ(jumper->currentText().toStdString(), type->DescribeJumper(0));
        ASSERT_GT(jumper->count(), 1);
        // Down to the next setting, as the user does with the keyboard.
        jumper->setFocus();
        QTest::keyClick(jumper, Qt::Key_Down);
        chosen = jumper->currentData().toInt();
        EXPECT_EQ(page->GetPicture()->GetJumpers(), chosen);
        // The second page lists the card's own connectors.
        ASSERT_EQ(sheet.GetPageCount(), 2);
        auto* connections = dynamic_cast<CConnectionsPage*>(sheet.GetPage(1));
        ASSERT_NE(connections, nullptr);
        EXPECT_EQ(connections->GetTitle(), "Connections");
        sheet.SetActivePage(connections);
        EXPECT_GT(card->GetConnections().GetCount(), 0);
        EXPECT_EQ(connections->GetList()->GetRowCount(), card->GetConnections().GetCount());
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(card->GetInstance(), chosen);
}

TEST_F(CardAndTypePagesTest, NoFreeSettingLeftMeansNoFurtherCardAndNoCardAdded)
{
    CProduct* controller = Make(ProductRoles::TavinV4());
    ASSERT_NE(controller, nullptr);
    CCardContainer& container = *controller->GetCardContainer();
    const CCardType* type = ChosenJumperCardType(container);
    ASSERT_NE(type, nullptr);
    {
        CChooseCardInstance dialog(container, *type, nullptr);
        ASSERT_GT(dialog.GetChoiceCount(), 0);
        CResponder::Instance().ScriptDialog(IDOK, [&](QWidget* shown) {
            EXPECT_TRUE(UiCheck::LooksRight(*shown));
            EXPECT_EQ(dialog.GetJumperCombo()->currentData().toInt(), 0);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.GetInstance(), 0);
    }
    // Every described setting taken: the question is not asked, a message says why.
    for (int setting = 0; setting < 8; ++setting)
        if (!type->DescribeJumper(setting).empty() && !container.FindCard(type, setting))
            container.AddCard(type, setting);
    CChooseCardInstance full(container, *type, nullptr);
    if (full.GetChoiceCount() > 0)
        GTEST_SKIP() << "the container refused some of the settings";
    CResponder::Instance().Reset();
    CResponder::Instance().SetUnattended(true);
    const int cards = container.GetCardCount();
    EXPECT_EQ(ChooseCardInstance(container, *type, nullptr), -1);
    ASSERT_EQ(CResponder::Instance().Asked().size(), 1u);
    EXPECT_EQ(CResponder::Instance().Asked()[0].kind, Question::Kind::MessageBox);
    EXPECT_EQ(container.GetCardCount(), cards);
}

// --- types ---

TEST_F(CardAndTypePagesTest, TheTypesPageListsTheProductsTypesAndDeletesOne)
{
    Connect(ProductRoles::Mirta(), {"Film", "Music", "Party"}, 7);
    CProduct* product = Make(ProductRoles::Mirta());
    ASSERT_NE(product, nullptr);
    auto* typeable = dynamic_cast<CTypeable*>(product);
    ASSERT_NE(typeable, nullptr);
    typeable->ReadTypeDirectory(nullptr, nullptr);
    if (CItem* serial = product->GetItem("Serial number"))
        serial->SetText("12345678");

    CTypesPage page(nullptr, *typeable);
    page.resize(520, 400);
    page.show();
    page.OnSetActive();
    CTypesList& list = *page.GetList();
    const int factory = product->GetProductType()->GetFamily();
    ASSERT_EQ(list.GetRowCount(), factory + 3);
    EXPECT_EQ(Row(list, factory), (std::vector<std::string>{"Film", typeable->GetDocumentName(1).c_str(), ""}));
    EXPECT_EQ(Row(list, factory + 1)[2], "In use");
    EXPECT_EQ(list.GetCellText(0, 0), "Type 0");
    EXPECT_TRUE(UiCheck::LooksRight(page));

    // Delete "Party" from its row's menu; the operation runs against the product.
    CResponder::Instance().ScriptResult(CTypesList::ID_DELETE);
    CResponder::Instance().ScriptDialog(IDOK, [](QWidget* shown) {
        auto* operation = dynamic_cast<CAsyncOpDialog*>(shown);
        ASSERT_NE(operation, nullptr);
        ASSERT_TRUE(operation->Start(0));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !operation->IsRunning() && !operation->HasWorker(); }, 60000));
    });
    UiCheck::RightClickRow(list, factory + 2);
    ASSERT_EQ(list.GetRowCount(), factory + 2);
    EXPECT_EQ(list.GetCellText(factory + 1, 0), "Music");
}

// A product opened from a document has its serial number back but not its
// types, which only the product keeps: the page asks for a refresh instead
// of showing a type in use that was never read, and the refresh shows them.
// A screen reader hears the page's icon named by what it shows: a warning,
// then the information.
TEST_F(CardAndTypePagesTest, TheTypesPageOfAProductOpenedFromADocumentAsksForARefresh)
{
    UiCheck::ActiveReader reader;
    Connect(ProductRoles::Mirta(), {"Film", "Music", "Party"}, 7);
    CProduct* product = Make(ProductRoles::Mirta());
    ASSERT_NE(product, nullptr);
    auto* typeable = dynamic_cast<CTypeable*>(product);
    ASSERT_NE(typeable, nullptr);
    CItem* serial = product->GetItem("Serial number");
    ASSERT_NE(serial, nullptr);
    serial->SetText("12345678");

    CTypesPage page(nullptr, *typeable);
    page.resize(520, 400);
    page.show();
    page.OnSetActive();
    const auto* text = qobject_cast<QLabel*>(GetDlgItem(&page, CTypesPage::IDC_TEXT));
    QWidget* refresh = GetDlgItem(&page, CTypesPage::IDC_REFRESH);
    ASSERT_TRUE(text && refresh);
    EXPECT_FALSE(page.GetList()->isVisible());
    EXPECT_TRUE(refresh->isVisible());
    EXPECT_TRUE(text->text().startsWith("Information is unavailable")) << text->text().toStdString();
    QWidget* icon = GetDlgItem(&page, CTypesPage::IDC_ICON);
    ASSERT_NE(icon, nullptr);
    const auto iconName = [icon] {
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(icon);
        return node ? node->text(QAccessible::Name).toStdString() : std::string();
    };
    EXPECT_EQ(iconName(), "Warning");
    reader.heard.clear();

    CResponder::Instance().ScriptDialog(IDOK, [](QWidget* shown) {
        auto* operation = dynamic_cast<CAsyncOpDialog*>(shown);
        ASSERT_NE(operation, nullptr);
        ASSERT_TRUE(operation->Start(0));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !operation->IsRunning() && !operation->HasWorker(); }, 60000));
    });
    QTest::mouseClick(refresh, Qt::LeftButton);
    EXPECT_TRUE(page.GetList()->isVisible());
    EXPECT_EQ(text->text(), "This page shows the types stored in the product.");
    const int factory = product->GetProductType()->GetFamily();
    ASSERT_EQ(page.GetList()->GetRowCount(), factory + 3);
    EXPECT_EQ(Row(*page.GetList(), factory + 1)[2], "In use");
    EXPECT_EQ(iconName(), "Information");
    if (reader.active) {
        EXPECT_TRUE(std::any_of(reader.heard.begin(), reader.heard.end(), [icon](const UiCheck::ActiveReader::Event& event) {
            return event.type == QAccessible::NameChanged && event.object == icon && event.name == "Information";
        })) << "a reader is told of the new name";
    }
}

// A Refresh whose run completes with warnings (here a damaged header of the
// stored documents) keeps its window open for them to be read; closed then,
// the page shows the types the run read, and the one in use.
TEST_F(CardAndTypePagesTest, ARefreshThatCompletesWithWarningsShowsTheProductsTypesAfterClose)
{
    Connect(ProductRoles::Mirta(), {"Film", "Music"}, 7);
    CProduct* product = Make(ProductRoles::Mirta());
    ASSERT_NE(product, nullptr);
    auto* typeable = dynamic_cast<CTypeable*>(product);
    ASSERT_NE(typeable, nullptr);
    CItem* serial = product->GetItem("Serial number");
    ASSERT_NE(serial, nullptr);
    serial->SetText("12345678");
    // Every document the header names is longer than the memory can hold
    // (an entry's length is its bytes 8 and 9, low first).
    for (int entry = 0; entry < CTypeable::fdiEntryCount; ++entry) {
        const auto at = static_cast<std::size_t>(typeable->GetFDIAddress() + entry * CTypeable::fdiEntrySize + 8);
        operationLink.areas[0][at] = 0xFF;
        operationLink.areas[0][at + 1] = 0x7F;
    }

    CTypesPage page(nullptr, *typeable);
    page.resize(520, 400);
    page.show();
    page.OnSetActive();
    ASSERT_FALSE(page.GetList()->isVisible());
    bool warned = false;
    CResponder::Instance().ScriptDialog(IDCANCEL, [&warned](QWidget* shown) {
        auto* refresh = qobject_cast<CRefreshTypeInfoDialog*>(shown);
        ASSERT_NE(refresh, nullptr);
        RunToEnd(*refresh);
        EXPECT_EQ(refresh->GetCompletedRuns(), 1);
        warned = refresh->GetWorstReportLevel() == 1;
    });
    QTest::mouseClick(GetDlgItem(&page, CTypesPage::IDC_REFRESH), Qt::LeftButton);
    EXPECT_TRUE(warned) << "the run completed with a warning";
    EXPECT_TRUE(page.GetList()->isVisible());
    const int factory = product->GetProductType()->GetFamily();
    CTypesList& list = *page.GetList();
    ASSERT_EQ(list.GetRowCount(), factory + 2);
    EXPECT_EQ(list.GetCellText(factory, 0), "Film");
    EXPECT_EQ(list.GetCellText(factory, 2), "");
    EXPECT_EQ(list.GetCellText(factory + 1, 0), "Music");
    EXPECT_EQ(list.GetCellText(factory + 1, 2), "In use");
}

// A Delete of the type in use, stopped at each read its run makes: whatever
// the Stop left in the product, the page lists the types the product keeps
// and marks the one it has in use, none once the type in use went, never the
// type that took the deleted one's place.
TEST_F(CardAndTypePagesTest, ADeleteOfTheTypeInUseStoppedAnywhereShowsWhatTheProductHolds)
{
    Connect(ProductRoles::Mirta(), {"Film", "Music"}, 6);
    CProduct* product = Make(ProductRoles::Mirta());
    auto* typeable = dynamic_cast<CTypeable*>(product);
    ASSERT_NE(typeable, nullptr);
    if (CItem* serial = product->GetItem("Serial number"))
        serial->SetText("12345678");
    CTypesPage page(nullptr, *typeable);
    page.resize(520, 400);
    page.show();
    CTypesList& list = *page.GetList();
    const int factory = product->GetProductType()->GetFamily();

    // The read at which the Stop is pressed, 0 for none; the Stop lands as the
    // user's would, and a read outside a hold ends there.
    std::atomic<int> reads = 0;
    std::atomic<int> stopAt = 0;
    std::atomic<CAsyncOpDialog*> running = nullptr;
    std::shared_ptr<Util::CancelToken> runToken;
    operationLink.beforeRead = [&](int, int) {
        const int read = ++reads;
        if (read == 1)
            runToken = Util::GetCurrentCancelToken();
        if (read != stopAt)
            return;
        CAsyncOpDialog* dialog = running;
        QMetaObject::invokeMethod(dialog, [dialog] { dialog->Cancel(); }, Qt::QueuedConnection);
        while (!runToken->IsCancelled())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (Util::GetCurrentCancelToken()->IsCancelled())
            Util::ThrowCancel();
    };
    const auto deleteInUse = [&](int stop) {
        Connect(ProductRoles::Mirta(), {"Film", "Music"}, 6);
        typeable->ReadTypeDirectory(nullptr, nullptr);
        page.OnSetActive();
        list.Refresh();
        ASSERT_EQ(Row(list, factory)[2], "In use");
        reads = 0;
        stopAt = stop;
        CResponder::Instance().Reset();
        CResponder::Instance().ScriptResult(CTypesList::ID_DELETE);
        CResponder::Instance().ScriptResult(IDYES);
        CResponder::Instance().ScriptDialog(IDOK, [&](QWidget* shown) {
            auto* operation = dynamic_cast<CAsyncOpDialog*>(shown);
            ASSERT_NE(operation, nullptr);
            running = operation;
            ASSERT_TRUE(operation->Start(0));
            ASSERT_TRUE(UiCheck::WaitUntil([&] { return !operation->IsRunning() && !operation->HasWorker(); }, 60000));
        });
        UiCheck::RightClickRow(list, factory);
        stopAt = 0;
    };
    deleteInUse(0);
    const int total = reads;
    ASSERT_GT(total, 2);
    for (int stop = 1; stop <= total; ++stop) {
        SCOPED_TRACE(::testing::Message() << "stopped at read " << stop << " of " << total);
        deleteInUse(stop);
        if (HasFatalFailure())
            return;
        CTypeable held(nullptr);
        held.ReadTypeDirectory(nullptr, nullptr);
        const int inUse = operationLink.areas[2][CTypeable::typeInUseOffset];
        std::vector<std::vector<std::string>> expected;
        std::vector<std::vector<std::string>> shown;
        for (int type = CTypeable::firstUserType; type < CTypeable::firstUserType + held.GetStoredCount(); ++type)
            expected.push_back({held.GetTypeName(type), type == inUse ? "In use" : ""});
        for (int row = factory; row < list.GetRowCount(); ++row)
            shown.push_back({Row(list, row)[0], Row(list, row)[2]});
        EXPECT_EQ(shown, expected) << "the product has type " << inUse << " in use";
    }
}

TEST_F(CardAndTypePagesTest, DeletingTheTypeInUseAsksFirst)
{
    Connect(ProductRoles::Mirta(), {"Film", "Music"}, 7);
    CProduct* product = Make(ProductRoles::Mirta());
    auto* typeable = dynamic_cast<CTypeable*>(product);
    ASSERT_NE(typeable, nullptr);
    typeable->ReadTypeDirectory(nullptr, nullptr);
    CTypesList list(*product);
    list.resize(400, 300);
    list.show();
    list.Refresh();
    const int factory = product->GetProductType()->GetFamily();
    CResponder::Instance().ScriptResult(CTypesList::ID_DELETE);
    CResponder::Instance().ScriptResult(IDNO);
    UiCheck::RightClickRow(list, factory + 1);
    ASSERT_GE(CResponder::Instance().Asked().size(), 2u);
    EXPECT_EQ(CResponder::Instance().Asked()[1].caption, "Confirm Delete");
    EXPECT_EQ(list.GetRowCount(), factory + 2);  // nothing was deleted
    // A factory row offers neither delete nor rename.
    CResponder::Instance().ScriptResult(CTypesList::ID_DELETE);
    UiCheck::RightClickRow(list, 0);
    EXPECT_EQ(list.GetRowCount(), factory + 2);
}

// --- the key of a source ---

TEST_F(CardAndTypePagesTest, ASourceMovesToAFreeKeyOrToAPhantomsKeyOnlyWhenTheUserAgrees)
{
    CProduct* controller = Make(ProductRoles::TavinV6());
    CProduct* source = Make(ProductRoles::Mavet1());
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(source->CanHaveSourceKey());
    // The source starts on key 0 ("CD").
    UseKey(0, "CD", source);
    const int first = source->GetSourceIndex();
    ASSERT_EQ(first, 0);
    // A free key, and a key a phantom source holds.
    int free = -1;
    int phantom = -1;
    for (int key = 0; key < kSourceKeyCount; ++key) {
        if (IsSourceInUse(key))
            continue;
        if (free < 0)
            free = key;
        else if (phantom < 0)
            phantom = key;
    }
    ASSERT_GE(phantom, 0);
    UseKey(phantom, "Aux");

    EXPECT_TRUE(ChangeSourceKey(*source, free, "Deck", true));
    EXPECT_EQ(source->GetSourceIndex(), free);
    // The key the source held before is given up.
    EXPECT_FALSE(IsSourceInUse(first) && CProduct::GetPexilKeyProduct(first) == source);

    CResponder::Instance().ScriptResult(IDNO);
    EXPECT_FALSE(ChangeSourceKey(*source, phantom, "Deck", false));
    EXPECT_EQ(source->GetSourceIndex(), free);
    CResponder::Instance().ScriptResult(IDYES);
    EXPECT_TRUE(ChangeSourceKey(*source, phantom, "Deck", false));
    EXPECT_EQ(source->GetSourceIndex(), phantom);
    EXPECT_EQ(CProduct::GetPexilKeyProduct(phantom), source);
    // The inputs every product kept for the key given up are cleared.
    for (CProduct* product : SystemProducts())
        for (std::uint32_t kind : product->SourceInputKinds())
            EXPECT_EQ(product->FindInputConnection(free, kind), nullptr);

    // An empty legend for a new key is refused and changes nothing.
    CResponder::Instance().Reset();
    CResponder::Instance().SetUnattended(true);
    EXPECT_FALSE(ChangeSourceKey(*source, free, "", true));
    EXPECT_EQ(source->GetSourceIndex(), phantom);
    ASSERT_EQ(CResponder::Instance().Asked().size(), 1u);
    EXPECT_EQ(CResponder::Instance().Asked()[0].caption, "Pexil Legend");
}

TEST_F(CardAndTypePagesTest, TheIdentificationPageOffersOnlyKeysTheSourceMayTake)
{
    CProduct* controller = Make(ProductRoles::TavinV6());
    CProduct* source = Make(ProductRoles::Mavet1());
    CProduct* other = Make(ProductRoles::Mavet2());
    ASSERT_NE(source, nullptr);
    ASSERT_NE(other, nullptr);
    (void)controller;
    // The other source holds key 5 ("Sat").
    UseKey(5, "Sat", other);
    ASSERT_EQ(other->GetSourceIndex(), 5);
    CIdentificationPage page(nullptr, *source, "Identification");
    page.EnsureInitialised();
    page.OnSetActive();
    QComboBox* keys = page.GetKeyCombo();
    EXPECT_EQ(keys->itemText(0), "<none>");
    std::vector<int> offered;
    for (int index = 1; index < keys->count(); ++index)
        offered.push_back(keys->itemData(index).toInt());
    for (int key : offered)
        EXPECT_TRUE(CProduct::GetPexilKeyProduct(key) == nullptr || CProduct::GetPexilKeyProduct(key) == source);
    // The other source's key is not offered.
    EXPECT_EQ(std::count(offered.begin(), offered.end(), 5), 0);
    // Listed by the number the remote shows: key 8 (shown as 3) before key 2 (4).
    const auto at8 = std::find(offered.begin(), offered.end(), 8);
    const auto at2 = std::find(offered.begin(), offered.end(), 2);
    ASSERT_NE(at8, offered.end());
    ASSERT_NE(at2, offered.end());
    EXPECT_LT(at8, at2);
    EXPECT_EQ(keys->currentData().toInt(), source->GetSourceIndex());

    // "<none>": the legend is greyed and shows the product's name.
    keys->setCurrentIndex(0);
    EXPECT_FALSE(page.GetLegendEdit()->isEnabled());
    EXPECT_EQ(CIdentificationPage::CommsTypeText(1), "CD");
    EXPECT_EQ(CIdentificationPage::CommsTypeText(5), "5C");
}

TEST_F(CardAndTypePagesTest, ANewLegendIsStoredUnlessItIsEmptyOrTheUserDeclinesAClash)
{
    UseKey(3, "TV");
    UseKey(5, "Sat");
    struct Case {
        const char* typed;
        int answer;  // to the clash question; 0 for none asked
        bool okEnabled;
        const char* stored;
    };
    const Case cases[] = {{"Movie", 0, true, "Movie"}, {"", 0, false, "Movie"}, {"Sat", IDNO, true, "Movie"},
                          {"Sat", IDYES, true, "Sat"}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.typed);
        if (each.answer)
            operationPrompt.Expect("Name not Unique", each.answer);
        CProductRenameDialog dialog(3, nullptr);
        CResponder::Instance().ScriptDialog(IDOK, [&](QWidget* shown) {
            CLabelEdit* legend = dialog.GetLegendEdit();
            EXPECT_TRUE(legend->hasSelectedText());
            legend->selectAll();
            QTest::keyClick(legend, Qt::Key_Delete);
            QTest::keyClicks(legend, each.typed);
            EXPECT_EQ(GetDlgItem(shown, IDOK)->isEnabled(), each.okEnabled);
            EXPECT_TRUE(UiCheck::LooksRight(*shown));
        });
        dialog.DoModal();
        EXPECT_EQ(GetPexilKeyLegend(3), each.stored);
        operationPrompt.ExpectScriptDone();
    }
}

// Enter in an address box, or anywhere on the page, is the sheet's Close, not
// "Refresh...", whether or not Tab passed over that button on the way.
TEST_F(CardAndTypePagesTest, EnterOnTheIdentificationPageClosesTheSheetRatherThanRefreshing)
{
    CTypeable* typeable = MirtaWithTypes();
    ASSERT_NE(typeable, nullptr);
    for (const bool pastRefresh : {false, true}) {
        SCOPED_TRACE(pastRefresh ? "after Tab passed Refresh" : "straight to the box");
        for (const int box : {CIdentificationPage::IDC_PRODUCT_ADDRESS, CIdentificationPage::IDC_SYSTEM_ADDRESS}) {
            SCOPED_TRACE(box);
            CProductPropertiesSheet sheet(*typeable->GetProduct(), nullptr, "Identification");
            std::vector<std::string> dialogs;
            CResponder::Instance().ScriptDialog(UiCheck::KEY_LEFT_OPEN, [&](QWidget*) {
                CResponder::Instance().SetHook([&dialogs](const Question& question) -> std::optional<Answer> {
                    dialogs.push_back(question.dialogClass ? question.dialogClass->className() : "");
                    return Answer();
                });
                QApplication::setActiveWindow(&sheet);
                if (pastRefresh) {
                    QWidget* refresh = GetDlgItem(sheet.GetActivePage(), CTypeableIdentificationPage::IDC_REFRESH);
                    ASSERT_NE(refresh, nullptr);
                    refresh->setFocus();
                }
                QWidget* address = GetDlgItem(sheet.GetActivePage(), box);
                ASSERT_NE(address, nullptr);
                address->setFocus();
                QTest::keyClick(address, Qt::Key_Return);
            });
            EXPECT_EQ(sheet.DoModal(), IDOK);
            EXPECT_EQ(dialogs, std::vector<std::string>{});
            CResponder::Instance().SetHook({});
        }
    }
}

// Rename Source refuses a character a legend cannot hold as it is typed, in
// the real message box, which names it; the legend typed so far stays.
TEST_F(CardAndTypePagesTest, RenameSourceRefusesACharacterALegendCannotHoldSayingWhich)
{
    // The legend's item type, which says which characters a legend takes,
    // comes with a controller's definitions.
    ASSERT_NE(Make(ProductRoles::Hovan()), nullptr);
    ASSERT_NE(CItemType::Find("Source Legend"), nullptr);
    UseKey(3, "TV");
    CProductRenameDialog dialog(3, nullptr);
    dialog.show();
    CLabelEdit* legend = dialog.GetLegendEdit();
    legend->setFocus();
    legend->selectAll();
    TypeText(*legend, "Ab");
    for (const QString& refused : {QString::fromUtf8("\u00e9"), QString::fromUtf8("\u0152")}) {
        SCOPED_TRACE(refused.toStdString());
        CResponder::Instance().Reset();
        CResponder::Instance().SetUnattended(false);
        UiCheck::MessageBoxKey closer(Qt::Key_Return);
        TypeText(*legend, refused);
        CResponder::Instance().SetUnattended(true);
        EXPECT_TRUE(closer.Pressed()) << "refused with a message";
        EXPECT_FALSE(closer.LeftOpen());
        EXPECT_TRUE(closer.Text().contains("\"" + refused + "\" cannot be stored")) << closer.Text().toStdString();
        EXPECT_EQ(legend->text(), "Ab");
    }
}

TEST_F(CardAndTypePagesTest, DealerCustomerAndDescriptionAreBoundedAsTheDirectoryKeepsThem)
{
    CTypeable* typeable = MirtaWithTypes();
    ASSERT_NE(typeable, nullptr);
    CTypeableIdentificationPage page(nullptr, *typeable);
    page.show();
    page.EnsureInitialised();
    page.UpdateData(false);

    page.GetDealerEdit()->setFocus();
    page.GetDealerEdit()->selectAll();
    QTest::keyClicks(page.GetDealerEdit(), "Sound and Vision Ltd");
    EXPECT_EQ(page.GetDealerEdit()->text(), "Sound and Visio");  // fifteen characters, the rest refused
    EXPECT_FALSE(page.GetCustomerEdit()->isEnabled());           // not on this model

    // Five words that fill the directory's five lines; the 76th character is refused.
    const std::string word = "abcdefghijklmn";
    const std::string seventyFive = word + " " + word + " " + word + " " + word + " " + word + "x";
    page.GetDescriptionEdit()->setFocus();
    page.GetDescriptionEdit()->clear();
    QTest::keyClicks(page.GetDescriptionEdit(), QString::fromStdString(seventyFive + "yz"));
    EXPECT_EQ(page.GetDescriptionEdit()->toPlainText().toStdString(), seventyFive);
    EXPECT_TRUE(page.UpdateData(true));
    EXPECT_EQ(typeable->GetDealer(), "Sound and Visio");
    EXPECT_EQ(typeable->GetDescription(), seventyFive);
    EXPECT_EQ(CTypeableIdentificationPage::NormaliseDescription("A\r\nB  C \n"), "A B C");
}

// The description the product holds shows whole, however long its five
// lines read back, and Close gives the product the same lines again. A
// description typed shows after Close and a new opening as it was typed, at
// 74 and 75 characters; what the lines cannot give back as typed is refused
// as it is typed, and the field is never emptied.
TEST_F(CardAndTypePagesTest, TheDescriptionShowsAndComesBackAsTheProductHoldsIt)
{
    CTypeable* typeable = MirtaWithTypes();
    ASSERT_NE(typeable, nullptr);
    const auto directory = [typeable] {
        const auto bytes = typeable->GetDirectory();
        return std::vector<unsigned char>(bytes.begin(), bytes.end());
    };
    const auto shown = [typeable] {
        CTypeableIdentificationPage page(nullptr, *typeable);
        page.show();
        page.EnsureInitialised();
        page.UpdateData(false);
        return page.GetDescriptionEdit()->toPlainText().toStdString();
    };

    // Held: five full lines of one word each, and the lines a text too long
    // to break at its spaces leaves (cut every fifteen characters).
    const std::string letters = "abcdefghijklmno";
    for (const std::string& stored : {letters + letters + letters + letters + letters,
                                      std::string("Lounge cinema: front, rear and side pairs, two subwoofers, the big TV "
                                                  "set.")}) {
        SCOPED_TRACE(stored);
        typeable->SetDescription(stored);
        const std::string held = typeable->GetDescription();
        ASSERT_GT(held.size(), 75u) << "the lines read back longer than a text typed may be";
        const std::vector<unsigned char> before = directory();
        CTypeableIdentificationPage page(nullptr, *typeable);
        page.show();
        page.EnsureInitialised();
        page.UpdateData(false);
        EXPECT_EQ(page.GetDescriptionEdit()->toPlainText().toStdString(), held);
        ASSERT_TRUE(page.UpdateData(true));
        EXPECT_TRUE(directory() == before) << "Close gives the product its own lines again";
    }

    // Typed: at 74 and 75 characters the lines keep it whole; a text they
    // cannot give back loses the characters refused as they were typed.
    const struct {
        const char* typed;
        const char* kept;
    } cases[] = {
        {"Main lounge and home cinema: a front and rear pair, two subs, a-big-TV-set",
         "Main lounge and home cinema: a front and rear pair, two subs, a-big-TV-set"},
        {"Main lounge and home cinema: a front and rear pair, two subs, a-big-TV-set.",
         "Main lounge and home cinema: a front and rear pair, two subs, a-big-TV-set."},
        {"Lounge cinema: front, rear and side pairs, two subwoofers, the big TV set.",
         "Lounge cinema: front, rear and side pairs, two subwoofers, the big"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.typed);
        typeable->SetDescription("Kitchen");
        CTypeableIdentificationPage page(nullptr, *typeable);
        page.show();
        page.EnsureInitialised();
        page.UpdateData(false);
        QPlainTextEdit* edit = page.GetDescriptionEdit();
        edit->setFocus();
        edit->selectAll();
        int emptied = 0;
        QObject::connect(edit, &QPlainTextEdit::textChanged, [&] { emptied += edit->toPlainText().isEmpty(); });
        QTest::keyClicks(edit, QString::fromLatin1(each.typed));
        EXPECT_EQ(emptied, 0);
        EXPECT_EQ(CTypeableIdentificationPage::NormaliseDescription(MFCUtil::ToLatin1(edit->toPlainText())), each.kept);
        // A refused character is explained beside the field, not only beeped.
        const bool cut = std::string(each.kept) != each.typed;
        EXPECT_EQ(page.GetDescriptionNote()->isVisible(), cut);
        if (cut) {
            EXPECT_TRUE(page.GetDescriptionNote()->text().contains("five lines of 15 characters"));
        }
        // A save does not keep the texts: the page says they go into the
        // product at its next store, and the document is not marked for them.
        doc->SetModifiedFlag(false);
        EXPECT_TRUE(page.GetStoreNote()->isVisibleTo(&page));
        EXPECT_TRUE(page.GetStoreNote()->text().contains("at the next File > Store"));
        EXPECT_EQ(page.GetDealerEdit()->accessibleDescription(), page.GetStoreNote()->text());
        ASSERT_TRUE(page.UpdateData(true));
        EXPECT_FALSE(doc->IsModified()) << "New and Open would offer to save what the save drops";
        EXPECT_EQ(typeable->GetDescription(), each.kept);
        EXPECT_EQ(shown(), each.kept);
    }
}

TEST_F(CardAndTypePagesTest, AccentedTextIsKeptAsTypedAndACharacterOutsideLatin1IsRefused)
{
    CTypeable* typeable = MirtaWithTypes();
    ASSERT_NE(typeable, nullptr);
    CTypeableIdentificationPage page(nullptr, *typeable);
    page.show();
    page.EnsureInitialised();
    page.UpdateData(false);

    // Fifteen characters, each one byte of the directory.
    const QString dealer = QString::fromUtf8("M\u00fcller H\u00f6rwelt\u00e9");
    page.GetDealerEdit()->setFocus();
    page.GetDealerEdit()->selectAll();
    TypeText(*page.GetDealerEdit(), dealer);
    EXPECT_EQ(page.GetDealerEdit()->text(), dealer);
    page.GetDescriptionEdit()->setFocus();
    page.GetDescriptionEdit()->clear();
    TypeText(*page.GetDescriptionEdit(), QString::fromUtf8("Salle \u00e0 manger"));
    ASSERT_TRUE(page.UpdateData(true));
    EXPECT_EQ(typeable->GetDealer(), "M\xFCller H\xF6rwelt\xE9");
    EXPECT_EQ(typeable->GetDescription(), "Salle \xE0 manger");

    // A character Latin-1 has no place for: refused with a message, nothing
    // stored with it lost.
    CResponder::Instance().ScriptResult(IDOK);
    TypeText(*page.GetDescriptionEdit(), QString::fromUtf8(" \u266a"));
    EXPECT_FALSE(page.UpdateData(true));
    ASSERT_FALSE(CResponder::Instance().Asked().empty());
    EXPECT_TRUE(CResponder::Instance().Asked().back().text.contains(QString::fromUtf8("\u266a")))
        << CResponder::Instance().Asked().back().text.toStdString();
    EXPECT_EQ(typeable->GetDescription(), "Salle \xE0 manger");
}

// The dealer's name takes no character Latin-1 has no place for: it is
// refused as it is typed, in the real message box closed by Enter or by
// Escape, and the name typed so far stays to be stored.
TEST_F(CardAndTypePagesTest, TheDealerRefusesACharacterOutsideLatin1AsItIsTyped)
{
    CTypeable* typeable = MirtaWithTypes();
    ASSERT_NE(typeable, nullptr);
    CTypeableIdentificationPage page(nullptr, *typeable);
    page.show();
    page.EnsureInitialised();
    page.UpdateData(false);
    for (const int key : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Enter" : "Escape");
        QLineEdit* dealer = page.GetDealerEdit();
        dealer->setFocus();
        dealer->selectAll();
        TypeText(*dealer, "Ab");
        CResponder::Instance().Reset();
        CResponder::Instance().SetUnattended(false);
        UiCheck::MessageBoxKey closer(key);
        TypeText(*dealer, QString::fromUtf8("\u0152"));
        CResponder::Instance().SetUnattended(true);
        EXPECT_TRUE(closer.Pressed()) << "refused as it was typed";
        EXPECT_FALSE(closer.LeftOpen());
        EXPECT_TRUE(closer.Text().contains(QString::fromUtf8("\"\u0152\""))) << closer.Text().toStdString();
        EXPECT_EQ(dealer->text(), "Ab");
        TypeText(*dealer, "c");
        ASSERT_TRUE(page.UpdateData(true));
        EXPECT_TRUE(CResponder::Instance().Asked().size() <= 1u) << "nothing more to refuse at Close";
        EXPECT_EQ(typeable->GetDealer(), "Abc");
    }
}

}  // namespace

// Refresh... reads the product while its dialog is up: the page shows what
// was read at once, and still shows it after the dialog's Close.
TEST_F(CardAndTypePagesTest, RefreshShowsWhatWasReadAtOnceAndAfterClose)
{
    CTypeable* typeable = MirtaWithTypes();
    ASSERT_NE(typeable, nullptr);
    CProduct& product = *typeable->GetProduct();
    ASSERT_FALSE(product.GetIdentity().IsIdentified());
    CTypeableIdentificationPage page(nullptr, *typeable);
    page.show();
    page.EnsureInitialised();
    page.UpdateData(false);
    ASSERT_TRUE(page.OnSetActive());
    EXPECT_FALSE(page.GetDealerEdit()->isVisibleTo(&page));

    // The product now holds a dealer and a serial number.
    CTypeable held(nullptr);
    held.SetTypeName(0, "Film");
    held.SetDealer("Hifi Corner");
    std::memcpy(operationLink.areas[0].data() + CTypeable::GetDirectoryAddress(), held.GetDirectory().data(),
                CTypeable::directorySize);
    operationLink.areas[0][CTypeable::GetDirectoryAddress() + 8] = 1;
    std::memcpy(operationLink.areas[2].data() + CTypeable::serialNumberOffset, "SN1234567", 9);
    auto* serial = qobject_cast<QLabel*>(GetDlgItem(&page, CIdentificationPage::IDC_SERIAL));
    ASSERT_NE(serial, nullptr);
    const auto shown = [&] {
        EXPECT_TRUE(page.GetDealerEdit()->isVisibleTo(&page));
        EXPECT_EQ(page.GetDealerEdit()->text(), "Hifi Corner");
        EXPECT_EQ(serial->text(), "SN123456");
    };
    bool ran = false;
    CResponder::Instance().ScriptDialog(IDCANCEL, [&](QWidget* dialog) {
        auto* refresh = qobject_cast<CRefreshTypeInfoDialog*>(dialog);
        ASSERT_NE(refresh, nullptr);
        RunToEnd(*refresh);
        ASSERT_EQ(refresh->GetCompletedRuns(), 1);
        ran = true;
        shown();
    });
    auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(&page, CTypeableIdentificationPage::IDC_REFRESH));
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_TRUE(ran);
    shown();
}
