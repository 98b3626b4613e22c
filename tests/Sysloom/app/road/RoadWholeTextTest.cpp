// Texts shown whole at 1x and at 2x, by the font's own measure: the Insert >
// Orvane Source dialog's every source name in its closed list, and the title
// lines of every product window on the diagram of an opened document. And a
// product window taller than the diagram's pane can be scrolled into view.

#include "RoadFixture.h"

#include "app/MainFrame.h"
#include "catalogues/Roles.h"
#include "model/system/CardContainer.h"
#include "model/products/Product.h"
#include "model/products/SystemState.h"
#include "ui/productspage/ProductCtrl.h"
#include "ui/productspage/ProductsPagePart.h"
#include "ui/productspage/WndProduct.h"
#include "ui/productspage/insert/TypeChooserDialogs.h"
#include "uicheck/WindowCheck.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Road {
namespace {

class RoadWholeText : public RoadTest {
protected:
    void TearDown() override
    {
        RoadTest::TearDown();
        unsetenv("QT_SCALE_FACTOR");
        setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
    }

    // On a screen of a desktop's size, as a user at 2x has: the offscreen
    // platform's own 800x600 pixels would squeeze every dialog at 2x.
    void UseScreen(int width, int height, const char* scale)
    {
        const std::filesystem::path screen = sandbox / "screen.json";
        std::ofstream(screen) << R"({ "screens": [ { "name": "desktop", "x": 0, "y": 0, "width": )" << width
                              << R"(, "height": )" << height << " } ] }";
        if (const char* shown = std::getenv("QT_QPA_PLATFORM"))
            platform = shown;
        setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screen.string()).c_str(), 1);
        setenv("QT_SCALE_FACTOR", scale, 1);
    }

    void Walk(const char* scale)
    {
        UseScreen(3840, 2160, scale);
        const std::filesystem::path sample = sandbox / "lounge.ovl";
        std::filesystem::copy_file(DOCUMENT_SAMPLE, sample, std::filesystem::copy_options::overwrite_existing);
        Start({sample.string()});
        ASSERT_TRUE(Frame().ShowPage(&ProductsPart().GetPage(), true));
        Idle();

        int offered = 0;
        OnDialog<CInsertOrvaneSourceDialog>([&offered](CInsertOrvaneSourceDialog& dialog) {
            offered = dialog.GetTypeCombo()->count();
            EXPECT_TRUE(UiCheck::LooksRight(dialog));
            ClickId(dialog, MFCUtil::IDCANCEL);
        });
        ClickMenu("InsertMenu", "&Orvane Source...");
        EXPECT_GT(offered, 1) << ::testing::PrintToString(TakeAsked());

        const QFontMetrics metrics(CWndProduct::TitleFont());
        int windows = 0;
        for (CProduct* product : SystemProducts()) {
            CWndProduct* window = Canvas().GetProductWindow(product);
            if (!window || product->IsSpeaker())
                continue;
            ++windows;
            for (const QString& line : window->GetTitleLines())
                EXPECT_LE(metrics.horizontalAdvance(line) + 2, window->GetTitleSize().width())
                    << line.toStdString();
        }
        EXPECT_GT(windows, 1);
        Quit();
    }

    std::string platform = "offscreen";
};

// A 9TV60 with its slots full of cards, made on the diagram of a new
// document; the diagram's pane, the canvas and its scroll bars.
struct FullController {
    CWndProduct* window = nullptr;
    QScrollArea* pane = nullptr;
    CCardContainer* cards = nullptr;
    std::vector<CCard*> added;
};

class RoadDiagramScrolls : public RoadWholeText {
protected:
    FullController Build()
    {
        Start();
        // As the user has it: the main window fills the screen.
        Frame().setWindowState(Frame().windowState() | Qt::WindowMaximized);
        EXPECT_TRUE(Frame().ShowPage(&ProductsPart().GetPage(), true));
        Idle();
        FullController made;
        CProduct* tavin = CProduct::Create(ProductRoles::TavinV6(), false, false);
        if (!tavin || !tavin->GetCardContainer()) {
            ADD_FAILURE() << "no 9TV60";
            return made;
        }
        made.cards = tavin->GetCardContainer();
        const std::pair<const CCardType*, int> full[] = {
            {CardRoles::SixDigitalOut(), 0}, {CardRoles::Jumper16(), 0}, {CardRoles::Jumper16(), 1},
            {CardRoles::Analogue4(), 0},     {CardRoles::Digital51(), 0}, {CardRoles::Phono(), 0}};
        for (const auto& [card, instance] : full) {
            CCard* added = nullptr;
            EXPECT_TRUE(made.cards->AddCard(card, instance, &added)) << instance;
            if (added)
                made.added.push_back(added);
        }
        Canvas().RecalcWindowSizes();
        Idle();
        made.window = Canvas().GetProductWindow(tavin);
        made.pane = qobject_cast<QScrollArea*>(Canvas().parentWidget()->parentWidget());
        EXPECT_TRUE(made.window && made.pane);
        return made;
    }

    // Quits without keeping the new document.
    void Leave()
    {
        OnMessage(QString(), MFCUtil::IDNO);
        Quit();
    }
};

// At 2x on a 1920x1080 screen the diagram's pane is shorter than the window:
// the pane scrolls, and scrolled to its end it shows the window's last row.
// With its cards taken out the window fits again, and the pane stops
// scrolling.
TEST_F(RoadDiagramScrolls, AWindowTallerThanThePaneIsReachedByScrolling)
{
    UseScreen(1920, 1080, "2");
    const FullController made = Build();
    ASSERT_TRUE(made.window && made.pane);
    QWidget* viewport = made.pane->viewport();
    ASSERT_GT(made.window->geometry().bottom(), viewport->height()) << "the window fits; nothing to scroll";
    EXPECT_TRUE(Canvas().rect().contains(made.window->geometry()));
    QScrollBar* bar = made.pane->verticalScrollBar();
    EXPECT_TRUE(bar->isVisible());
    bar->setValue(bar->maximum());
    Idle();
    const QRect shown = QRect(made.window->mapTo(viewport, QPoint()), made.window->size());
    EXPECT_LE(shown.bottom(), viewport->rect().bottom());
    EXPECT_GE(shown.bottom(), 0);

    for (CCard* card : made.added)
        EXPECT_TRUE(made.cards->RemoveCard(card, false));
    Canvas().RecalcWindowSizes();
    Idle();
    // Where it stands, the window now leaves room below it in the pane.
    ASSERT_LT(made.window->geometry().bottom() + 5, viewport->height()) << "the window still does not fit";
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(Canvas().size(), viewport->size());
    Leave();
}

// Where the pane holds every window the canvas fills it and nothing scrolls.
TEST_F(RoadDiagramScrolls, APaneThatHoldsEveryWindowDoesNotScroll)
{
    UseScreen(1920, 1080, "1");
    const FullController made = Build();
    ASSERT_TRUE(made.window && made.pane);
    EXPECT_FALSE(made.pane->verticalScrollBar()->isVisible());
    EXPECT_FALSE(made.pane->horizontalScrollBar()->isVisible());
    EXPECT_EQ(Canvas().size(), made.pane->viewport()->size());
    EXPECT_TRUE(Canvas().rect().contains(made.window->geometry()));
    Leave();
}

TEST_F(RoadWholeText, InsertOrvaneSourceAndTitlesAt1x)
{
    Walk("1");
}

TEST_F(RoadWholeText, InsertOrvaneSourceAndTitlesAt2x)
{
    Walk("2");
}

}  // namespace
}  // namespace Road
