/*
 * Shows or hides the lower part of a dialog and keeps the window, the button text and the
 * separator line in step with that state. The state is a bool reference bound to the settings
 * entry for the template id, so flipping it changes the setting itself. A click reaches Toggle
 * through OnCommand, and LayOut then applies the state, as it also does once at initialisation.
 */
#include "uiframework/dialogs/AdvancedDialog.h"

#include "foundation/Settings.h"
#include "uiframework/app/FrameworkSettings.h"
#include "uiframework/core/WindowUtil.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace MFCUtil {

namespace {

constexpr int kLineBelowButton = 5;
// Room for the etched line between the button and the section.
constexpr int kSectionGap = 2 * kLineBelowButton + 2;

// Counts direct child widgets, hidden ones too; a layout is no widget, so a section with just an
// empty layout holds nothing.
bool HoldsControls(const QWidget* part)
{
    return !part->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty();
}

}  // namespace

// Loops, so repeated markers go as well: "<< << More >>" becomes "More".
QString StripAdvancedMarkers(QString text)
{
    while (text.startsWith(QStringLiteral("<< ")))
        text.remove(0, 3);
    while (text.endsWith(QStringLiteral(" >>")))
        text.chop(3);
    return text;
}

CAdvancedDialog::CAdvancedDialog(int templateId, QWidget* parent)
    : CDialogBase(templateId, parent),
      advanced(FrameworkSettings::AdvancedShown(Util::String::Format("%d", templateId))),
      simplePart(new QWidget(this)),
      toggle(new QPushButton(this)),
      advancedSection(new QWidget(this))
{
    SetControlId(toggle, IDC_ADVANCED_TOGGLE);
    // An auto-default button becomes the default when it gets the focus, and Enter would then
    // toggle the section instead of pressing OK.
    toggle->setAutoDefault(false);
    auto* layout = new QVBoxLayout(this);
    // Ties the window to the layout's size hint, which is what makes it shrink and grow with the
    // section.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(simplePart);
    auto* toggleRow = new QHBoxLayout;
    toggleRow->addWidget(toggle);
    toggleRow->addStretch();
    layout->addLayout(toggleRow);
    layout->addSpacing(kSectionGap);
    layout->addWidget(advancedSection);
}

bool CAdvancedDialog::OnInitDialog()
{
    const bool result = CDialogBase::OnInitDialog();
    // Too early in the constructor: a derived class fills the sections after that, and an empty
    // one hides the button.
    LayOut();
    return result;
}

bool CAdvancedDialog::OnCommand(int id)
{
    if (id == IDC_ADVANCED_TOGGLE) {
        Toggle();
        return true;
    }
    return CDialogBase::OnCommand(id);
}

void CAdvancedDialog::Toggle()
{
    advanced = !advanced;
    LayOut();
}

void CAdvancedDialog::LayOut()
{
    if (!HoldsControls(advancedSection)) {
        // Nothing below the button: the button is cut off with the section.
        toggle->hide();
        advancedSection->hide();
    } else {
        // The old marker comes off first, or each toggle would add another.
        const QString text = StripAdvancedMarkers(toggle->text());
        toggle->setText(advanced ? QStringLiteral("<< ") + text : text + QStringLiteral(" >>"));
        // Room for the longer of the two texts, so that the button keeps its width.
        const QString longer = QStringLiteral("<< ") + QString(text).remove(QLatin1Char('&')) + QStringLiteral(" >>");
        // The measured text has both markers, so it is wider than either real text, and lacks the
        // "&", which is not drawn.
        toggle->setMinimumWidth(toggle->fontMetrics().horizontalAdvance(longer) +
                                2 * toggle->fontMetrics().averageCharWidth());
        toggle->show();
        // The dialog keeps its width whether the section shows or not.
        simplePart->setMinimumWidth(advancedSection->sizeHint().width());
        advancedSection->setVisible(advanced);
    }
    layout()->activate();
    update();
}

void CAdvancedDialog::paintEvent(QPaintEvent* event)
{
    CDialogBase::paintEvent(event);
    // The remembered choice can be true while the section is empty; the hidden button then rules
    // out the line.
    if (!advanced || toggle->isHidden())
        return;
    QPainter painter(this);
    // With the button's bottom at 40 the dark line is at 45 and the light one at 46, inside the 12
    // pixel gap.
    const int y = toggle->geometry().bottom() + kLineBelowButton;
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, y, width(), y);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(0, y + 1, width(), y + 1);
}

}  // namespace MFCUtil

#include "moc_AdvancedDialog.cpp"
