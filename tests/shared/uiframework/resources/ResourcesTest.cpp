/*
 * Checks that the framework's icons and the print logo load, hold visible pixels and come as real
 * double-size pictures for dense screens. Icons are loaded by id into a CIcon and drawn at pixel
 * ratios 1 and 2, while the logo comes from LoadBitmapResource. Drawn then scans the alpha values,
 * because a picture of the right size may still be blank.
 */
#include "shared/uiframework/UiTestApp.h"

#include "uiframework/controls/Hyperlink.h"
#include "uiframework/controls/SplitterView.h"
#include "uiframework/printing/Printable.h"
#include "uiframework/resources/BitmapResource.h"
#include "uiframework/resources/Icon.h"

#include <QToolButton>

namespace UiTest {
namespace {

using namespace MFCUtil;

class ResourcesTest : public UiTest {};

// Whether the picture has any pixel that is not fully transparent.
bool Drawn(const QImage& picture)
{
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qAlpha(picture.pixel(x, y)) != 0)
                return true;
    return false;
}

TEST_F(ResourcesTest, FrameworkIconsExistAtSingleAndDoubleSize)
{
    const struct {
        const char* what;
        int id;
        int size;
    } icons[] = {
        {"link mark", CHyperlink::IDI_LINK_MARK, CHyperlink::MARK_SIZE},
        {"help mark", CHyperlink::IDI_HELP_MARK, CHyperlink::MARK_SIZE},
        {"close pane", CSplitterView::IDI_CLOSE_PANE, CSplitterView::CLOSE_BUTTON_SIZE},
    };
    for (const auto& icon : icons) {
        SCOPED_TRACE(icon.what);
        CIcon loaded;
        ASSERT_TRUE(loaded.Load(icon.id, icon.size, icon.size));
        for (const qreal ratio : {1.0, 2.0}) {
            // QPixmap::size counts device pixels, so at ratio 2 an icon of side s must give a
            // picture of side 2s; one left at its single size fails here.
            const QPixmap picture = loaded.GetHandle().pixmap(QSize(icon.size, icon.size), ratio);
            EXPECT_EQ(picture.size(), QSize(icon.size, icon.size) * ratio);
            EXPECT_TRUE(Drawn(picture.toImage()));
        }
        CIcon shared;
        EXPECT_TRUE(shared.LoadShared(icon.id));
        EXPECT_EQ(shared.GetHandle().pixmap(QSize(icon.size, icon.size), 2.0).size(), QSize(icon.size, icon.size) * 2);
    }

    CSplitterView splitter(nullptr, nullptr, false, true, true, false);
    // findChild gives null when the splitter has no tool button, so the assertion has to come
    // before the icon is read.
    const auto* close = splitter.findChild<QToolButton*>();
    ASSERT_NE(close, nullptr);
    EXPECT_FALSE(close->icon().isNull());
}

TEST_F(ResourcesTest, PrintLogoHasADoubleSizeVersion)
{
    const QPixmap plain = LoadBitmapResource(IDB_PRINT_HEADER, 1.0);
    const QPixmap fine = LoadBitmapResource(IDB_PRINT_HEADER, 2.0);
    ASSERT_FALSE(plain.isNull());
    EXPECT_TRUE(Drawn(plain.toImage()));
    EXPECT_EQ(fine.size(), plain.size() * 2);
    EXPECT_EQ(fine.devicePixelRatio(), 2.0);
    // An id with no bitmap gives a null pixmap.
    EXPECT_TRUE(LoadBitmapResource(99999, 2.0).isNull());
}

}  // namespace
}  // namespace UiTest
