// Menus opened by the keys on a desktop: a window manager hands the keyboard
// from window to window as the server tells it, and a screen reader listens.
// After a menu a reader is told where the keys are once: a dialog the chosen
// entry opened (by the arrows and Enter, or by its letter) tells its control
// and nothing is told before it, and Escape in the dialog closes it and
// brings the keys back, told once; an entry that opens nothing tells once
// the control that has the keys afterwards. So go the diagram's context
// menus (the Menu key, Shift+F10), the menu bar's (Alt and a menu's letter),
// and those of the Properties window's Cards page (the card graphic's and
// the card list's), whose views take each other's place.
//
// The program is this test program again, on a display of the test's own
// with the window manager, under the desktop's accessibility bridge; the
// reader is on the test's accessibility bus. The program types the keys with
// xdotool, into whichever window has the keyboard.

#include "RoadFixture.h"

#include "ProgramUnderReader.h"

#include "app/ConfigApp.h"
#include "app/MainFrame.h"
#include "document/ConfigDoc.h"
#include "model/products/Product.h"
#include "model/products/ProductType.h"
#include "model/products/SystemState.h"
#include "ui/productspage/ProductCtrl.h"
#include "ui/productspage/ProductsPagePart.h"
#include "ui/productspage/WndNovraSlots.h"
#include "ui/productspage/WndProduct.h"
#include "ui/properties/CardPage.h"
#include "ui/properties/ProductPropertiesSheet.h"
#include "uicheck/WaitUntil.h"
#include "uiframework/core/Responder.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Road {
namespace {

// A turn's name and, after a "|", the name of the control the keys are on.
constexpr char kNamed = '|';

// The turns that name where the keys arrived: each route arrives once in
// its dialog and once back where it began, or once where it ends.
constexpr int kArrivals = 36;

class RoadContextMenu : public RoadTest {};

TEST_F(RoadContextMenu, AReaderIsToldTheFocusOnceAfterTheMenu)
{
    std::size_t judged = 0;
    int arrivals = 0;
    const ReaderRun run = RunUnderAReader(
        sandbox, "ROAD_CONTEXT_MENU", QStringLiteral("RoadContextMenuChild.*"),
        [&](const std::string& what, UiCheck::AskingReader& reader) {
            // What is told as the keys move through a menu is the menu's.
            std::vector<std::string> told;
            for (std::size_t at = judged; at < reader.focusTold.size(); ++at)
                if (reader.focusTold[at].role != "menu item" && reader.focusTold[at].role != "menu bar")
                    told.push_back(reader.focusTold[at].role + " '" + reader.focusTold[at].name + "'");
            judged = reader.focusTold.size();
            // A turn before the keys: where the keys were put is told.
            const std::size_t named = what.find(kNamed);
            if (named == std::string::npos)
                return;
            ++arrivals;
            const std::string expected = what.substr(named + 1);
            EXPECT_TRUE(told.size() == 1 && told.front().ends_with(" '" + expected + "'"))
                << what.substr(0, named) << ": told " << ::testing::PrintToString(told);
        },
        {}, Desktop::Managed);
    if (!run.missing.empty())
        GTEST_SKIP() << run.missing;
    EXPECT_EQ(arrivals, kArrivals) << run.output;
}

class RoadContextMenuChild : public RoadTest {
protected:
    void TearDown() override
    {
        for (const std::unique_ptr<QProcess>& typist : typists) {
            if (typist->state() != QProcess::NotRunning) {
                EXPECT_TRUE(typist->waitForFinished(120000));
            }
            EXPECT_EQ(typist->exitCode(), 0) << typist->readAllStandardError().toStdString();
        }
        RoadTest::TearDown();
    }

    // Every question is shown as it is to the user while the routes are
    // taken: the dialogs' own windows, the file dialogs, the boxes.
    void ShowEveryQuestion()
    {
        MFCUtil::CResponder::Instance().SetHook([](const MFCUtil::Question&) { return std::nullopt; });
        MFCUtil::CResponder::Instance().SetUnattended(false);
    }
    void AnswerAsTheRoadDoes()
    {
        MFCUtil::CResponder::Instance().SetUnattended(true);
        MFCUtil::CResponder::Instance().SetHook(
            [this](const MFCUtil::Question& question) { return AnswerAsScripted(question); });
    }

    // Runs xdotool on the program's display; it does not wait for the keys
    // to arrive, only for the keys typed before to be let go.
    void Xdotool(const QStringList& arguments)
    {
        for (const std::unique_ptr<QProcess>& typist : typists)
            typist->waitForFinished(120000);
        typists.emplace_back(std::make_unique<QProcess>())->start(QStringLiteral("xdotool"), arguments);
    }

    // Types the keys (xdotool's names) as the keyboard does, into the window
    // that has it. A chord with Alt is typed as a person types it: Alt held,
    // the letter once the bridge has handed on its copy of Alt's press (a
    // copy that came after the letter had opened a menu would close it).
    void Type(const QString& keys)
    {
        if (keys.startsWith(QLatin1String("alt+"))) {
            const int before = altCopies.pressed;
            Xdotool({QStringLiteral("keydown"), QStringLiteral("alt")});
            EXPECT_TRUE(UiCheck::WaitUntil([&] { return altCopies.pressed > before; }, 120000))
                << "the bridge copied Alt";
            Xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("0"), keys.mid(4)});
            Xdotool({QStringLiteral("keyup"), QStringLiteral("alt")});
            return;
        }
        Xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("0")} +
                keys.split(QLatin1Char(' ')));
    }

    // Counts the copies of Alt's press the reader's bridge delivers.
    class AltPressCopies : public QObject {
    public:
        int pressed = 0;

    protected:
        bool eventFilter(QObject* receiver, QEvent* event) override
        {
            if (receiver->isWindowType() && event->type() == QEvent::KeyPress && !event->spontaneous() &&
                static_cast<QKeyEvent*>(event)->key() == Qt::Key_Alt)
                ++pressed;
            return false;
        }
    };
    AltPressCopies altCopies;

    // Whether the window has the keyboard as the server and the window
    // manager see it, with the control on it.
    static bool HasTheKeys(QWidget& window, QWidget* control)
    {
        return QGuiApplication::focusWindow() == window.windowHandle() && QApplication::activeWindow() == &window &&
               QApplication::focusWidget() == control && !QApplication::activePopupWidget();
    }

    static std::string Named(QWidget* control)
    {
        QAccessibleInterface* node = control ? QAccessible::queryAccessibleInterface(control) : nullptr;
        return node ? node->text(QAccessible::Name).toStdString() : std::string();
    }

    // Puts the keys on the control, as Tab does, and waits for them there.
    void KeysTo(QWidget& window, QWidget& control, const std::string& name)
    {
        control.setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(UiCheck::WaitUntil([&] { return HasTheKeys(window, &control); }, 120000)) << name;
    }

    // A way through a menu: the keys that open it from the control with the
    // keys, and its entry, taken by its letter or by the arrows and Enter.
    struct Route {
        QString opens;
        const char* entry;
        bool byLetter;
    };

    // Takes the route from the control with the keys in the window. An
    // entry that opens a dialog (`lands` null): the reader's turn comes once
    // the keys are in it, `inDialog` acts there, Escape closes it and the
    // keys come back to the control. An entry that opens nothing: the keys
    // end on `lands`.
    void Take(const std::string& name, const Route& route, QWidget& window, QWidget& control, QWidget* lands,
              const std::function<void(QWidget& dialog)>& inDialog = {})
    {
        ASSERT_TRUE(HasTheKeys(window, &control)) << name;
        Idle();
        ReadersTurn(name);
        ASSERT_FALSE(HasFatalFailure());

        // The dialog the entry opens, once it has the keys.
        bool opened = false;
        QAction* movedFrom = nullptr;
        bool moving = false;
        bool typed = false;
        QTimer dialogs;
        QObject::connect(&dialogs, &QTimer::timeout, [&] {
            const QPointer<QWidget> dialog = QApplication::activeModalWidget();
            QWidget* keys = QApplication::focusWidget();
            if (lands || opened || !dialog || dialog == &window || !dialog->isVisible() || !keys ||
                !HasTheKeys(*dialog, keys))
                return;
            opened = true;
            dialogs.stop();
            Idle();
            ReadersTurn(name + " in the dialog" + kNamed + Named(QApplication::focusWidget()));
            if (inDialog && !HasFatalFailure())
                inDialog(*dialog);
            Type(QStringLiteral("Escape"));
            EXPECT_TRUE(UiCheck::WaitUntil([&] { return !dialog || !dialog->isVisible(); }, 120000))
                << name << ": Escape left the dialog open";
            if (dialog && dialog->isVisible())
                dialog->close();
        });
        dialogs.start(10);

        // The entry's keys once the menu is up: its letter, or Down until
        // it is the menu's active entry (each Down once the last one moved
        // it) and then Enter.
        QTimer keys;
        QObject::connect(&keys, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible() || typed)
                return;
            if (route.byLetter) {
                const QString entry = QString::fromLatin1(route.entry);
                Type(entry.mid(entry.indexOf(QLatin1Char('&')) + 1, 1).toLower());
                typed = true;
            } else if (menu->activeAction() && menu->activeAction()->text() == QLatin1String(route.entry)) {
                Type(QStringLiteral("Return"));
                typed = true;
            } else if (!moving || menu->activeAction() != movedFrom) {
                movedFrom = menu->activeAction();
                moving = true;
                Type(QStringLiteral("Down"));
            }
        });
        keys.start(10);
        Type(route.opens);
        QWidget* const ends = lands ? lands : &control;
        EXPECT_TRUE(UiCheck::WaitUntil([&] { return typed && (lands || opened) && HasTheKeys(window, ends); }, 120000))
            << name;
        keys.stop();
        dialogs.stop();
        Idle();
        EXPECT_TRUE(lands || opened) << name << ": no dialog";
        ReadersTurn(name + (lands ? " on" : " back") + kNamed + Named(ends));
    }

    // The diagram's keys on the product's window.
    void OnTheDiagram(const char* code, const std::string& name)
    {
        CWndProduct* shown = nullptr;
        for (CProduct* product : SystemProducts())
            if (product->GetProductType() == CProductType::Find(code))
                shown = Canvas().GetProductWindow(product);
        ASSERT_NE(shown, nullptr) << code;
        Canvas().SetKeyboardWindow(shown);
        KeysTo(Frame(), Canvas(), name);
    }

    // The Cards page's views by their menus: each view's entry for the
    // other gives it the keys, told once.
    void TakeTheCardsPageRoutes(QWidget& dialog)
    {
        auto& sheet = dynamic_cast<CProductPropertiesSheet&>(dialog);
        CCardPage* cards = nullptr;
        for (int index = 0; index < sheet.GetPageCount() && !cards; ++index)
            cards = dynamic_cast<CCardPage*>(sheet.GetPage(index));
        ASSERT_NE(cards, nullptr) << "the Properties window has no Cards page";
        sheet.SetActivePage(cards);
        ASSERT_NE(cards->GetGraphic(), nullptr);
        QWidget& graphic = *cards->GetGraphic();
        QWidget& list = *cards->GetList();
        ASSERT_TRUE(graphic.isVisible()) << "the page opens on its graphic";
        for (const QString& opens : {QStringLiteral("Menu"), QStringLiteral("shift+F10")})
            for (const bool byLetter : {true, false}) {
                const std::string keys = opens.toStdString() + (byLetter ? " by its letter" : "");
                KeysTo(sheet, graphic, "the card graphic");
                ASSERT_FALSE(HasFatalFailure());
                Take("the card graphic " + keys + " Details", {opens, "&Details", byLetter}, sheet, graphic, &list);
                ASSERT_FALSE(HasFatalFailure());
                Take("the card list " + keys + " Graphic", {opens, "&Graphic", byLetter}, sheet, list, &graphic);
                ASSERT_FALSE(HasFatalFailure());
            }
    }

    std::vector<std::unique_ptr<QProcess>> typists;
};

TEST_F(RoadContextMenuChild, ThroughTheMenus)
{
    if (!std::getenv("ROAD_CONTEXT_MENU"))
        GTEST_SKIP() << "run by RoadContextMenu";
    // The README's first steps: the Tavin and the disc player on the diagram.
    controller = std::make_unique<ControllerOnLine>("9TV40");
    Start();
    ASSERT_FALSE(HasFatalFailure());
    OnMessage("Fetch from Product", MFCUtil::IDNO);
    ClickTool(AppCommand::NextPage);
    Idle();
    // The window manager comes; the user clicks the main window.
    ReadersTurn("the window manager comes");
    QProcess activate;
    activate.start(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                                               QString::number(Frame().winId())});
    ASSERT_TRUE(UiCheck::WaitUntil([&] { return activate.state() == QProcess::NotRunning; }, 120000));
    ASSERT_EQ(activate.exitCode(), 0) << activate.readAllStandardError().toStdString();

    qApp->installEventFilter(&altCopies);
    // The README's keyboard road: Insert > Controller... while the system has none.
    ShowEveryQuestion();
    KeysTo(Frame(), Canvas(), "the empty diagram");
    ASSERT_FALSE(HasFatalFailure());
    Take("Alt+I C", {QStringLiteral("alt+i"), "&Controller...", true}, Frame(), Canvas(), nullptr);
    ASSERT_FALSE(HasFatalFailure());
    AnswerAsTheRoadDoes();
    PlaceControllerAndPlayer();
    ASSERT_FALSE(HasFatalFailure());
    Idle();
    ShowEveryQuestion();

    struct ProductRoute {
        const char* product;
        Route route;
        bool cardsPage;  // the Properties window's Cards page is walked too
    };
    const ProductRoute productRoutes[] = {
        {"9TV40", {QStringLiteral("Menu"), "P&roperties", false}, true},
        {"9TV40", {QStringLiteral("shift+F10"), "P&roperties", true}, false},
        {"9TV40", {QStringLiteral("Menu"), "&Store...", true}, false},
        {"CDP10", {QStringLiteral("Menu"), "Connec&t...", false}, false},
        {"CDP10", {QStringLiteral("shift+F10"), "Connec&t...", true}, false},
        {"CDP10", {QStringLiteral("Menu"), "Re&name...", false}, false},
        {"CDP10", {QStringLiteral("Menu"), "Re&name...", true}, false},
    };
    for (const ProductRoute& taken : productRoutes) {
        const std::string name = std::string(taken.product) + " " + taken.route.opens.toStdString() + " " +
                                 taken.route.entry + (taken.route.byLetter ? " by its letter" : "");
        OnTheDiagram(taken.product, name);
        ASSERT_FALSE(HasFatalFailure());
        std::function<void(QWidget&)> inDialog;
        if (taken.cardsPage)
            inDialog = [this](QWidget& dialog) { TakeTheCardsPageRoutes(dialog); };
        Take(name, taken.route, Frame(), Canvas(), nullptr, inDialog);
        ASSERT_FALSE(HasFatalFailure());
    }

    // The menu bar by Alt and the menus' letters (the README's keyboard road),
    // and by the arrows.
    const std::pair<const char*, Route> menuBarRoutes[] = {
        {"Alt+I O", {QStringLiteral("alt+i"), "&Orvane Source...", true}},
        {"Alt+I K", {QStringLiteral("alt+i"), "Spea&ker...", true}},
        {"Alt+F A", {QStringLiteral("alt+f"), "Save &As...", true}},
        {"Alt+F T", {QStringLiteral("alt+f"), "S&tore...", true}},
        {"Alt+V O", {QStringLiteral("alt+v"), "&Options", true}},
        {"Alt+V and the arrows to Options", {QStringLiteral("alt+v"), "&Options", false}},
    };
    for (const auto& [name, route] : menuBarRoutes) {
        OnTheDiagram("9TV40", name);
        ASSERT_FALSE(HasFatalFailure());
        Take(name, route, Frame(), Canvas(), nullptr);
        ASSERT_FALSE(HasFatalFailure());
    }
    AnswerAsTheRoadDoes();
    App().GetDocument()->SetModifiedFlag(false);
    Quit();
}

}  // namespace
}  // namespace Road
