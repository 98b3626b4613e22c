/*
 * Paints a key to the connection lines below a caption. The layout only reserves blank space for
 * the rows and paintEvent fills it, both from the same row constants, so the two must change
 * together. Every way of dismissing the legend ends in SendToggle, which leaves the hiding to the
 * page when it can. One options callback, shared by all legends, decides whether the modify button
 * is enabled and is what that button runs.
 */
#include "ui/productspage/connections/LegendDialog.h"

#include "model/system/ConnectionType.h"
#include "ui/options/ColourTable.h"
#include "uiframework/app/Commands.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The callback is a function-local static, built on first use, so it can be set before any legend
// exists.
CLegendDialog::OptionsSheet& OptionsSheetSlot()
{
    static CLegendDialog::OptionsSheet sheet;
    return sheet;
}

std::uint32_t KindOfRow(int row)
{
    // Each kind is a single bit: row 0 gives 1, row 3 gives 8 and row 23 gives 0x800000. The row
    // must stay below 32, as a wider shift is undefined.
    return std::uint32_t(1) << row;
}

}  // namespace

void CLegendDialog::SetOptionsSheet(OptionsSheet sheet)
{
    OptionsSheetSlot() = std::move(sheet);
}

CLegendDialog::CLegendDialog(QWidget* parent)
    : CDialogBase(IDD, parent),
      page(parent),
      text(new QLabel(QStringLiteral("The line styles used to indicate various connection types are displayed below."),
                      this)),
      modifyButton(new QPushButton(QStringLiteral("Modify..."), this))
{
    setWindowTitle(QStringLiteral("Legend"));
    text->setWordWrap(true);
    MFCUtil::SetControlId(text, IDC_TEXT);
    auto* hide = new QPushButton(QStringLiteral("Hide"), this);
    MFCUtil::SetControlId(hide, IDC_HIDE);
    MFCUtil::SetControlId(modifyButton, IDC_MODIFY);
    hide->setDefault(true);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(hide);
    buttons->addWidget(modifyButton);
    buttons->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addWidget(text, 1, Qt::AlignTop);
    top->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    // The rows are painted below the text: 24 of 20 pixels and a margin.
    layout->addSpacing(KIND_COUNT * ROW_HEIGHT + ROWS_MARGIN);
    // The dialog is held at its size hint, so the user cannot resize it away from the space the
    // painted rows need.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(hide, &QPushButton::clicked, this, [this] { OnHide(); });
    connect(modifyButton, &QPushButton::clicked, this, [this] { OnModify(); });
}

bool CLegendDialog::OnInitDialog()
{
    CDialogBase::OnInitDialog();
    // Wide enough for the longest row beside the sample line.
    const QFontMetrics metrics = fontMetrics();
    int widest = 0;
    for (int row = 0; row < KIND_COUNT; ++row)
        widest = std::max(widest, metrics.horizontalAdvance(RowText(row)));
    // The layout knows nothing of the painted rows, so the caption's minimum width makes room for
    // them: the 60 pixel offset, the widest text and a small margin.
    text->setMinimumWidth(TEXT_OFFSET + widest + MFCUtil::DialogUnitsToPixelsX(4));
    OnKickIdle();
    return true;
}

QString CLegendDialog::RowText(int row)
{
    const std::uint32_t kind = KindOfRow(row);
    return MFCUtil::ToQString(CConnectionType::KindCode(kind) + " " + CConnectionType::KindName(kind));
}

QPoint CLegendDialog::RowsOrigin() const
{
    const QRect caption = text->geometry();
    // QRect's bottom() is the last pixel row inside the rectangle, hence the 1. A caption ending
    // at 39 puts the first line at 39 + 1 + 7 = 47.
    return QPoint(caption.left(), caption.bottom() + 1 + ROWS_MARGIN);
}

void CLegendDialog::paintEvent(QPaintEvent* event)
{
    CDialogBase::paintEvent(event);
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    const int textHeight = painter.fontMetrics().height();
    const QPoint origin = RowsOrigin();
    for (int row = 0; row < KIND_COUNT; ++row) {
        const int y = origin.y() + row * ROW_HEIGHT;
        painter.save();
        painter.setPen(QPen(ColourTable::KindColour(KindOfRow(row)), 2));
        painter.drawLine(origin.x(), y, origin.x() + LINE_LENGTH, y);
        painter.restore();
        // The line lies at the row's middle, so the text box starts half its height above it: with
        // y at 67 and a height of 16 the text runs from 59 to 75.
        painter.drawText(QRect(origin.x() + TEXT_OFFSET, y - textHeight / 2, width(), textHeight),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, RowText(row));
    }
}

void CLegendDialog::OnKickIdle()
{
    modifyButton->setEnabled(static_cast<bool>(OptionsSheetSlot()));
}

void CLegendDialog::SendToggle()
{
    // page is a QPointer and turns null when the window is destroyed, so a legend that outlives it
    // can still be hidden.
    if (!page || !MFCUtil::CCommands::Instance().Execute(ID_VIEW_LEGEND, page))
        hide();
}

void CLegendDialog::OnHide()
{
    SendToggle();
}

void CLegendDialog::OnCancel()
{
    // Escape hides the legend the way the page knows of.
    SendToggle();
}

void CLegendDialog::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps Qt from closing the window itself; the toggle decides whether it
    // stays visible.
    event->ignore();
    SendToggle();
}

void CLegendDialog::OnModify()
{
    if (const OptionsSheet& sheet = OptionsSheetSlot()) {
        sheet(this, COLOURS_PAGE);
        // New colours show at once.
        update();
    }
}

#include "moc_LegendDialog.cpp"
