// A modal window means wait, by every route: with an idle Store or Fetch, the
// Options, an insert dialog or a question box open, every action a screen
// reader finds in the main window is pressed, shown or hidden (the menus'
// items, the toolbar's buttons, the pages' links and buttons). None of them
// changes the document, the page shown or the windows open; the operation's
// Start afterwards works on the document its window was opened for.

#include "RoadSteps.h"

#include "app/AppCommands.h"
#include "app/AppDocument.h"
#include "app/ConfigApp.h"
#include "app/HtmlPages.h"
#include "app/MainFrame.h"
#include "document/ConfigDoc.h"
#include "model/products/Product.h"
#include "model/products/SystemState.h"
#include "ui/operations/FetchDialog.h"
#include "ui/operations/StoreDialog.h"
#include "ui/options/OptionsDialog.h"
#include "ui/productspage/ProductCtrl.h"
#include "ui/productspage/insert/TypeChooserDialogs.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uicheck/AccessibleActions.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Road {
namespace {

class RoadModalWindows : public RoadSteps {
protected:
    // What a press behind a modal window must leave as it was.
    struct Scene {
        CConfigDoc* document = nullptr;
        std::string path;
        bool modified = false;
        std::vector<CProduct*> products;
        CPropertyPageInfo* page = nullptr;
        std::set<QWidget*> windows;  // shown, menus and tips aside
        bool operator==(const Scene&) const = default;
    };
    Scene Now() const
    {
        Scene scene;
        scene.document = App().GetDocument();
        scene.path = scene.document ? scene.document->GetPathName().c_str() : "";
        scene.modified = scene.document && scene.document->IsModified();
        scene.products.assign(SystemProducts().begin(), SystemProducts().end());
        scene.page = Frame().GetCurrentPage();
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->windowType() != Qt::Popup && window->windowType() != Qt::ToolTip)
                scene.windows.insert(window);
        return scene;
    }
    static std::string Describe(const Scene& scene)
    {
        std::string text = "document " + scene.path + (scene.modified ? " (modified), " : ", ") +
                           std::to_string(scene.products.size()) + " products, windows:";
        for (QWidget* window : scene.windows)
            text += " \"" + window->windowTitle().toStdString() + "\"";
        return text;
    }

    // A window of the main window's own: itself, or a menu shown from it.
    bool OfTheMainWindow(const QWidget* widget) const
    {
        while (widget && qobject_cast<const QMenu*>(widget->window()) && widget->window()->parentWidget())
            widget = widget->window()->parentWidget();
        return widget && widget->window() == &Frame();
    }
    // The main window's tree and its menus'.
    std::vector<QAccessibleInterface*> Roots() const
    {
        std::vector<QAccessibleInterface*> roots{QAccessible::queryAccessibleInterface(&Frame())};
        for (QMenu* menu : Frame().findChildren<QMenu*>())
            roots.push_back(QAccessible::queryAccessibleInterface(menu));
        return roots;
    }

    // Presses every action once (UiCheck::TakeEveryRoute: a tab's last, the
    // rows it puts away first) and checks that the scene the modal window
    // stands over stays.
    void PressEverything(const char* behind)
    {
        const Scene before = Now();
        const int pressed = UiCheck::TakeEveryRoute(
            [this] { return Roots(); },
            [this](QAccessibleInterface& node) {
                const auto* widget = qobject_cast<const QWidget*>(node.object());
                return !widget || OfTheMainWindow(widget);
            },
            [&](const std::string& what) {
                const Scene after = Now();
                ASSERT_TRUE(after == before) << what << " behind the " << behind << "\nbefore: " << Describe(before)
                                             << "\nafter: " << Describe(after);
            },
            // What a reader presses or toggles.
            [](QAccessibleInterface& node) {
                QStringList taken;
                for (const QString& action : UiCheck::ActionsTaken(node))
                    if (action == QAccessibleActionInterface::pressAction() ||
                        action == QAccessibleActionInterface::toggleAction())
                        taken << action;
                return taken;
            });
        EXPECT_GT(pressed, 40) << "the main window offers few actions behind the " << behind;
    }
};

TEST_F(RoadModalWindows, EveryActionOfTheMainWindowWaitsBehindEachModalWindow)
{
    controller = std::make_unique<ControllerOnLine>("9TV40");
    Start();
    BuildSmallSystem(kAnalogueTheatre);
    ASSERT_FALSE(HasFatalFailure());
    // Nothing to save: New and Open would otherwise stop at their question.
    App().GetDocument()->SetModifiedFlag(false);
    // The start and finish pages with their links (the test's program has no
    // installed help beside it), both put away behind the Products page.
    Frame().GetStartPage()->Open(HELP_FOLDER "/Welcome.html");
    Frame().GetFinishPage()->Open(HELP_FOLDER "/Finish.html");

    // The idle operations: Start works afterwards, on the same document.
    for (const int command : {AppCommand::Store, AppCommand::Fetch}) {
        const char* const window = command == AppCommand::Store ? "store" : "fetch";
        SCOPED_TRACE(window);
        CConfigDoc* const opened = App().GetDocument();
        Operation run;
        run.completedRuns = -1;
        CConfigDoc* runOn = nullptr;
        const auto pressThenRun = [&](QWidget& dialog) {
            PressEverything(window);
            runOn = App().GetDocument();
            run = RunOperation(dialog);
        };
        if (command == AppCommand::Store)
            OnDialog<CStoreDialog>(pressThenRun, true);
        else
            OnDialog<CFetchDialog>(pressThenRun, true);
        OnMessage("Store to Product", MFCUtil::IDNO);
        Frame().RunCommand(command);
        EXPECT_EQ(runOn, opened);
        EXPECT_EQ(run.completedRuns, 1) << ::testing::PrintToString(run.status);
        App().GetDocument()->SetModifiedFlag(false);
    }

    bool ran = false;
    OnDialog<COptionsDialog>([&](COptionsDialog&) {
        PressEverything("options");
        ran = true;
    }, true, MFCUtil::IDCANCEL);
    Frame().RunCommand(AppCommand::Options);
    EXPECT_TRUE(ran) << "options";

    ran = false;
    const std::size_t products = SystemProducts().size();
    OnDialog<CInsertAmplifierDialog>([&](CInsertAmplifierDialog&) {
        PressEverything("insert dialog");
        ran = true;
    }, true, MFCUtil::IDCANCEL);
    Frame().RunCommand(CProductCtrl::ID_INSERT_AMPLIFIER);
    EXPECT_TRUE(ran) << "insert dialog";
    EXPECT_EQ(SystemProducts().size(), products);

    // A real question box, the program's own: File > New asks whether to save
    // the changes. Every other question is answered at once.
    MFCUtil::CResponder& responder = MFCUtil::CResponder::Instance();
    responder.SetUnattended(false);
    responder.SetHook([](const MFCUtil::Question& question) -> std::optional<MFCUtil::Answer> {
        if (question.kind == MFCUtil::Question::Kind::MessageBox && question.text.startsWith("Save changes to"))
            return std::nullopt;
        return MFCUtil::Answer{question.kind == MFCUtil::Question::Kind::MessageBox ? MFCUtil::IDOK : MFCUtil::IDCANCEL,
                               {}, {}};
    });
    // A change of the user's, so that there is something to save.
    SystemProducts().front()->SetName("Den");
    const Scene underTheQuestion = Now();
    ran = false;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        watch.stop();
        PressEverything("question box");
        ran = true;
        QTest::keyClick(box, Qt::Key_Escape);
    });
    watch.start();
    Frame().RunCommand(AppCommand::FileNew);
    watch.stop();
    responder.SetUnattended(true);
    EXPECT_TRUE(ran) << "question box";
    EXPECT_TRUE(Now() == underTheQuestion) << Describe(Now());
}

}  // namespace
}  // namespace Road
