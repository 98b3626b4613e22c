// Texts shown whole at 1x and at 2x, by the font's own measure: the Insert >
// Orvane Source dialog's every source name in its closed list, and the title
// lines of every product window on the diagram of an opened document.

#include "RoadFixture.h"

#include "app/MainFrame.h"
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

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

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
    void Walk(const char* scale)
    {
        const std::filesystem::path screen = sandbox / "screen.json";
        std::ofstream(screen) << R"({ "screens": [ { "name": "desktop", "x": 0, "y": 0, "width": 3840, )"
                                 R"("height": 2160 } ] })";
        if (const char* shown = std::getenv("QT_QPA_PLATFORM"))
            platform = shown;
        setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screen.string()).c_str(), 1);
        setenv("QT_SCALE_FACTOR", scale, 1);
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
