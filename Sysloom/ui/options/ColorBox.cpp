#include "ui/options/ColorBox.h"

#include "uiframework/core/Responder.h"

#include <QColorDialog>
#include <QStyleOptionButton>
#include <QStylePainter>

// Enter belongs to the dialog's default button, not to the swatch that was
// clicked last: it would open the picker again.
CColorBox::CColorBox(const QColor& colour, QWidget* parent) : QPushButton(parent), colour(colour)
{
    setAutoDefault(false);
    setAccessibleDescription(DescribeColour(colour));
}

QString CColorBox::DescribeColour(const QColor& colour)
{
    return tr("Red %1, green %2, blue %3").arg(colour.red()).arg(colour.green()).arg(colour.blue());
}

void CColorBox::SetColor(const QColor& newColour)
{
    if (newColour == colour)
        return;
    colour = newColour;
    // The swatch shows its colour; a screen reader says it.
    setAccessibleDescription(DescribeColour(colour));
    update();
}

QSize CColorBox::sizeHint() const
{
    const int height = QPushButton::sizeHint().height();
    return {height * 2, height};
}

void CColorBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButtonBevel, option);
    const QRect inside = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = inside;
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
    // An outline one pixel inside the contents, the colour one pixel further in.
    const QRect outline = inside.adjusted(1, 1, -2, -2);
    painter.setPen(QPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText), 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(outline);
    painter.fillRect(outline.adjusted(2, 2, -1, -1), isEnabled() ? colour : palette().color(QPalette::Disabled, QPalette::Button));
}

bool CColorBox::ChooseColour(QColor& chosen, QWidget* parent)
{
    QColorDialog dialog(chosen, parent);
    // A desktop's own colour dialog may need the GLib event loop, which the
    // program does not run.
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (!MFCUtil::RunDialog(dialog))
        return false;
    chosen = dialog.currentColor();
    return true;
}

#include "moc_ColorBox.cpp"
