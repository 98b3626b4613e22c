// The legend: a row per connection kind in its current colour, the toggle
// command sent back by Hide, the close box and Escape, and colours changed
// through "Modify...".

#include "ConnectionsFixture.h"

#include "ui/options/ColourTable.h"
#include "ui/productspage/connections/LegendDialog.h"
#include "uicheck/WindowCheck.h"
#include "uiframework/app/Commands.h"
#include "uiframework/core/WindowUtil.h"

#include <QImage>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

class LegendDialogTest : public ConnectionsTest {
protected:
    void SetUp() override
    {
        ConnectionsTest::SetUp();
        page = std::make_unique<QWidget>();
        // The Products page's toggle: it shows and hides the legend it made.
        MFCUtil::CCommands::Instance().SetHandler(CLegendDialog::ID_VIEW_LEGEND, page.get(), [this] {
            ++toggles;
            shown = !shown;
            if (!legend) {
                legend = new CLegendDialog(page.get());
                legend->CreateModeless(&legend);
            }
            legend->setVisible(shown);
        });
        MFCUtil::CCommands::Instance().Execute(CLegendDialog::ID_VIEW_LEGEND, page.get());
        ASSERT_NE(legend, nullptr);
        toggles = 0;
    }
    void TearDown() override
    {
        if (legend)
            legend->DestroyWindow();
        page.reset();
        CLegendDialog::SetOptionsSheet(nullptr);
        ConnectionsTest::TearDown();
    }
    QPushButton* Button(int id) const { return qobject_cast<QPushButton*>(MFCUtil::GetDlgItem(legend, id)); }
    // The colour of the sample line of the row, as drawn.
    QColor LineColour(const QImage& image, int row) const
    {
        const QPoint at = legend->RowsOrigin() + QPoint(CLegendDialog::LINE_LENGTH / 2, row * CLegendDialog::ROW_HEIGHT);
        const qreal ratio = image.devicePixelRatio();
        return image.pixelColor(QPoint(qRound(at.x() * ratio), qRound(at.y() * ratio)));
    }

    std::unique_ptr<QWidget> page;
    CLegendDialog* legend = nullptr;
    bool shown = false;
    int toggles = 0;
};

TEST_F(LegendDialogTest, EveryKindHasARowInItsOwnColour)
{
    EXPECT_TRUE(UiCheck::LooksRight(*legend));
    // Every colour its own, so that a row in another row's colour shows.
    for (int row = 0; row < CLegendDialog::KIND_COUNT; ++row)
        ColourTable::Entry(ColourTable::KindEntry(1u << row)) = 0x010101 * (row + 8) + 0x40;
    const QImage image = legend->grab().toImage();
    for (int row = 0; row < CLegendDialog::KIND_COUNT; ++row)
        EXPECT_EQ(LineColour(image, row), ColourTable::KindColour(1u << row)) << "row " << row;
    EXPECT_EQ(CLegendDialog::RowText(0), "A Analogue");
    EXPECT_EQ(CLegendDialog::RowText(23), "BNC Digital [BNC]");
    // The rows fit below the text: the last one's text with them.
    EXPECT_GE(legend->height(), legend->RowsOrigin().y() + 23 * CLegendDialog::ROW_HEIGHT +
                                    legend->fontMetrics().height() / 2);
    for (int entry = 0; entry < ColourTable::kEntryCount; ++entry)
        ColourTable::Entry(entry) = static_cast<int>(ColourTable::DefaultValue(entry));
}

TEST_F(LegendDialogTest, HideTheCloseBoxAndEscapeLeaveItToThePage)
{
    QTest::mouseClick(Button(CLegendDialog::IDC_HIDE), Qt::LeftButton);
    EXPECT_EQ(toggles, 1);
    EXPECT_FALSE(legend->isVisible());
    MFCUtil::CCommands::Instance().Execute(CLegendDialog::ID_VIEW_LEGEND, page.get());
    ASSERT_TRUE(legend->isVisible());

    // The close box asks the page, which hides the legend; it is not closed.
    EXPECT_FALSE(legend->close());
    EXPECT_EQ(toggles, 3);
    EXPECT_FALSE(legend->isVisible());
    EXPECT_NE(legend, nullptr) << "the legend lives on for the next showing";
    MFCUtil::CCommands::Instance().Execute(CLegendDialog::ID_VIEW_LEGEND, page.get());
    QTest::keyClick(legend, Qt::Key_Escape);
    EXPECT_EQ(toggles, 5);
    EXPECT_FALSE(legend->isVisible());
    EXPECT_FALSE(shown) << "the page's flag follows the legend";
}

TEST_F(LegendDialogTest, ColoursChangedThroughModifyShowAtOnce)
{
    EXPECT_FALSE(Button(CLegendDialog::IDC_MODIFY)->isEnabled()) << "no options sheet to open";
    int openedAt = -1;
    QWidget* openedOver = nullptr;
    const int analogue = ColourTable::KindEntry(0x1);
    CLegendDialog::SetOptionsSheet([&](QWidget* parent, int startPage) {
        openedOver = parent;
        openedAt = startPage;
        ColourTable::Entry(analogue) = 0x00FF00;  // the user picks green
    });
    legend->OnKickIdle();
    QTest::mouseClick(Button(CLegendDialog::IDC_MODIFY), Qt::LeftButton);
    EXPECT_EQ(openedAt, CLegendDialog::COLOURS_PAGE);
    EXPECT_EQ(openedOver, legend);
    EXPECT_EQ(LineColour(legend->grab().toImage(), 0), QColor(0, 255, 0));
    ColourTable::Entry(analogue) = static_cast<int>(ColourTable::DefaultValue(analogue));
}

}  // namespace
