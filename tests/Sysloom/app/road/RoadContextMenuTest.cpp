// A window's context menu on the diagram opened by the keys (the Menu key,
// Shift+F10) on a desktop: a window manager hands the keyboard from window
// to window as the server tells it, and a screen reader listens. After the
// menu a reader is told where the keys are once: a dialog the chosen entry
// opened (by the arrows and Enter, or by its letter) tells its control and
// nothing is told before it; Escape in the dialog brings the keys back to
// the diagram, told once.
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
#include "ui/productspage/WndProduct.h"
#include "ui/productspage/wizard/ConnectSheet.h"
#include "ui/properties/ProductPropertiesSheet.h"
#include "ui/properties/ProductRenameDialog.h"
#include "uicheck/WaitUntil.h"
#include "uiframework/core/Responder.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QProcess>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace Road {
namespace {

// A turn's name and, after a "|", the name of the control the keys are on.
constexpr char kNamed = '|';

class RoadContextMenu : public RoadTest {};

TEST_F(RoadContextMenu, AReaderIsToldTheFocusOnceAfterTheMenu)
{
    std::size_t judged = 0;
    int arrivals = 0;
    const ReaderRun run = RunUnderAReader(
        sandbox, "ROAD_CONTEXT_MENU", QStringLiteral("RoadContextMenuChild.*"),
        [&](const std::string& what, UiCheck::AskingReader& reader) {
            // What is told as the keys move through the menu is the menu's.
            std::vector<std::string> told;
            for (std::size_t at = judged; at < reader.focusTold.size(); ++at)
                if (reader.focusTold[at].role != "menu item")
                    told.push_back(reader.focusTold[at].name);
            judged = reader.focusTold.size();
            // A turn before the keys: where the keys were put is told.
            const std::size_t named = what.find(kNamed);
            if (named == std::string::npos)
                return;
            ++arrivals;
            EXPECT_EQ(told, std::vector<std::string>{what.substr(named + 1)}) << what.substr(0, named);
        },
        {}, Desktop::Managed);
    if (!run.missing.empty())
        GTEST_SKIP() << run.missing;
    EXPECT_EQ(arrivals, 12) << run.output;
}

// A way through a product window's menu.
struct Route {
    const char* product;      // the window's product type
    const char* opens;        // the keys that open its menu
    const char* entry;        // the entry chosen
    bool byLetter;            // the entry's letter, or the arrows and Enter
    const QMetaObject* opened;  // the dialog the entry opens
};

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

    // Types the keys (xdotool's names) as the keyboard does, into the window
    // that has it; it does not wait for them to arrive.
    void Type(const QString& keys)
    {
        auto& typist = typists.emplace_back(std::make_unique<QProcess>());
        typist->start(QStringLiteral("xdotool"),
                      QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("0")} +
                          keys.split(QLatin1Char(' ')));
    }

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

    // The window's menu opened by the route's keys and the entry taken; the
    // reader's turns come before the keys, in the dialog and back on the
    // diagram.
    void Take(const Route& route, CWndProduct& window)
    {
        const std::string name = std::string(route.product) + " " + route.opens + " " +
                                 route.entry + (route.byLetter ? " by its letter" : "");
        Canvas().setFocus(Qt::TabFocusReason);
        Canvas().SetKeyboardWindow(&window);
        ASSERT_TRUE(UiCheck::WaitUntil([&] { return HasTheKeys(Frame(), &Canvas()); }, 120000)) << name;
        Idle();
        ReadersTurn(name);
        ASSERT_FALSE(HasFatalFailure());

        bool opened = false;
        OnDialog(*route.opened, [&](QWidget& dialog) {
                opened = true;
                QWidget* control = nullptr;
                ASSERT_TRUE(UiCheck::WaitUntil([&] {
                    control = QApplication::focusWidget();
                    return control && HasTheKeys(dialog, control);
                }, 120000)) << name;
                Idle();
                ReadersTurn(name + " in the dialog" + kNamed + Named(QApplication::focusWidget()));
                Type(QStringLiteral("Escape"));
                ASSERT_TRUE(UiCheck::WaitUntil([&] { return !dialog.isVisible(); }, 120000)) << name;
            });

        // The entry's keys once the menu is up: its letter, or Down until
        // it is the menu's active entry (each Down once the last one moved
        // it) and then Enter.
        QAction* movedFrom = nullptr;
        bool moving = false;
        bool typed = false;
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
        Type(QString::fromLatin1(route.opens));
        EXPECT_TRUE(UiCheck::WaitUntil([&] { return typed && HasTheKeys(Frame(), &Canvas()); }, 120000))
            << name;
        keys.stop();
        Idle();
        EXPECT_TRUE(opened) << name;
        ReadersTurn(name + " back on the diagram" + kNamed + Named(&Canvas()));
    }

    std::vector<std::unique_ptr<QProcess>> typists;
};

TEST_F(RoadContextMenuChild, ThroughTheProductWindows)
{
    if (!std::getenv("ROAD_CONTEXT_MENU"))
        GTEST_SKIP() << "run by RoadContextMenu";
    // The README's first steps: the Tavin and the disc player on the diagram.
    controller = std::make_unique<ControllerOnLine>("9TV40");
    Start();
    ASSERT_FALSE(HasFatalFailure());
    OnMessage("Fetch from Product", MFCUtil::IDNO);
    PlaceControllerAndPlayer();
    ASSERT_FALSE(HasFatalFailure());
    Idle();
    // The window manager comes; the user clicks the main window.
    ReadersTurn("the system built");
    QProcess activate;
    activate.start(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                                               QString::number(Frame().winId())});
    ASSERT_TRUE(UiCheck::WaitUntil([&] { return activate.state() == QProcess::NotRunning; }, 120000));
    ASSERT_EQ(activate.exitCode(), 0) << activate.readAllStandardError().toStdString();
    MFCUtil::CResponder::Instance().SetUnattended(false);
    const auto window = [this](const char* code) {
        for (CProduct* product : SystemProducts())
            if (product->GetProductType() == CProductType::Find(code))
                return Canvas().GetProductWindow(product);
        return static_cast<CWndProduct*>(nullptr);
    };
    const Route routes[] = {
        {"9TV40", "Menu", "P&roperties", false, &CProductPropertiesSheet::staticMetaObject},
        {"9TV40", "shift+F10", "P&roperties", true, &CProductPropertiesSheet::staticMetaObject},
        {"CDP10", "Menu", "Connec&t...", false, &CConnectSheet::staticMetaObject},
        {"CDP10", "shift+F10", "Connec&t...", true, &CConnectSheet::staticMetaObject},
        {"CDP10", "Menu", "Re&name...", false, &CProductRenameDialog::staticMetaObject},
        {"CDP10", "Menu", "Re&name...", true, &CProductRenameDialog::staticMetaObject},
    };
    for (const Route& route : routes) {
        CWndProduct* shown = window(route.product);
        ASSERT_NE(shown, nullptr) << route.product;
        Take(route, *shown);
        ASSERT_FALSE(HasFatalFailure());
    }
    MFCUtil::CResponder::Instance().SetUnattended(true);
    App().GetDocument()->SetModifiedFlag(false);
    Quit();
}

}  // namespace
}  // namespace Road
