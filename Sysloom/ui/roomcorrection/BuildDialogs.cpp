/*
 * Asks two questions around a filter build and keeps the answers for the caller to read after OK.
 * The constructors create the controls, OnInitDialog fills them in, and OnOK takes the choice out
 * before it hands over to the base. The decay dialog keeps its answer in one signed program
 * setting, so the next dialog starts from it, while the rebuild choice lives in its dialog object
 * alone. In the decay dialog a change of the time or the mode runs OnKickIdle, which decides
 * whether OK can be pressed.
 */
#include "ui/roomcorrection/BuildDialogs.h"

#include "roomcorrection/Profile.h"
#include "uiframework/controls/SpinButton.h"
#include "uiframework/controls/WndIcon.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/dialogs/SystemMessageBox.h"
#include "model/products/ProgramSettings.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace Tulme {

using namespace MFCUtil;

namespace {

QLabel* WrappedText(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

// The null tests are needed because button() returns null for a button that is not in the set: the
// filter question passes Ok alone. The decay dialog's OnKickIdle later finds OK by the id given
// here.
QDialogButtonBox* Buttons(QWidget* dialog, QDialogButtonBox::StandardButtons which)
{
    auto* buttons = new QDialogButtonBox(which, dialog);
    if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok))
        SetControlId(ok, IDOK);
    if (QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel))
        SetControlId(cancel, IDCANCEL);
    return buttons;
}

}  // namespace

// Maximum Number of Filters Reached

CDialogChooseRebuildFilters::CDialogChooseRebuildFilters(const CProfile* profile, int templateId, QWidget* parent)
    : CDialogBase(templateId, parent),
      profile(profile),
      text(WrappedText({}, this)),
      rebuildButton(new QRadioButton(QStringLiteral("Re-build the filters with a maximum of 52 biquads"), this))
{
    setWindowTitle(QStringLiteral("Maximum Number of Filters Reached"));
    auto* keep = new QRadioButton(QStringLiteral("Use the filters just built but reduce the maximum lip sync by 28ms"),
                                  this);
    auto* icon = new CWndWarn(this);
    icon->setFixedSize(32, 32);
    SetControlId(icon, IDC_ICON);
    SetControlId(text, IDC_TEXT);
    SetControlId(rebuildButton, IDC_REBUILD);
    SetControlId(keep, IDC_KEEP);
    text->setMinimumWidth(DialogUnitsToPixelsX(200));
    auto* grid = new QGridLayout(this);
    grid->addWidget(icon, 0, 0, Qt::AlignTop);
    grid->addWidget(text, 0, 1);
    grid->addWidget(rebuildButton, 1, 1);
    grid->addWidget(keep, 2, 1);
    grid->addWidget(Buttons(this, QDialogButtonBox::Ok), 3, 0, 1, 2);
    grid->setColumnStretch(1, 1);
}

bool CDialogChooseRebuildFilters::OnInitDialog()
{
    CDialogBase::OnInitDialog();
    // A null profile is allowed: the text then shows an empty name and 0 biquads.
    text->setText(QString::asprintf("Profile \"%s\" contains %d biquads. Running more than 52 biquads will reduce the "
                                    "maximum lip sync delay by 28ms. Please choose the action to take below",
                                    profile ? profile->GetName().c_str() : "",
                                    profile ? profile->GetBiquadCount() : 0));
    rebuildButton->setChecked(true);
    return true;
}

// The choice is taken from the button only here, so a dialog left without OK still reports the
// initial true from IsRebuild.
void CDialogChooseRebuildFilters::OnOK()
{
    rebuild = rebuildButton->isChecked();
    CDialogBase::OnOK();
}

// Target Decay

int& CTargetDecayDialog::GetSetting()
{
    // Hands out a reference, so OnOK stores its result by assigning to the call.
    return ProgramSettings::TargetDecay();
}

CTargetDecayDialog::CTargetDecayDialog(const CProfile* profile, const CMeasurement* /*measurement*/, QWidget* parent)
    : CDialogBase(IDD, parent),
      profile(profile),
      automatic(new QRadioButton(QStringLiteral("Automatic"), this)),
      manual(new QRadioButton(QStringLiteral("Manual"), this)),
      time(new QLineEdit(this)),
      spin(new CSpinButtonCtrl(this))
{
    setWindowTitle(QStringLiteral("Target Decay"));
    auto* icon = new CWndInfo(this);
    icon->SetDefaultSize();
    SetControlId(icon, IDC_ICON);
    SetControlId(automatic, IDC_AUTOMATIC);
    SetControlId(manual, IDC_MANUAL);
    SetControlId(time, IDC_TIME);
    SetControlId(spin, IDC_TIME_SPIN);
    time->setMaxLength(5);
    // Wide enough for six digits in the edit's font, one more than it accepts, plus a small
    // margin.
    time->setMaximumWidth(time->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + DialogUnitsToPixelsX(8));
    spin->setFixedSize(spin->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, spin), time->sizeHint().height());
    connect(spin, &CSpinButtonCtrl::DeltaPos, this, &CTargetDecayDialog::Step);
    connect(time, &QLineEdit::textChanged, this, [this] { OnKickIdle(); });
    // One connection covers both radio buttons: they share a parent and exclude each other, so
    // choosing Manual also toggles Automatic off.
    connect(automatic, &QRadioButton::toggled, this, [this] { OnKickIdle(); });

    auto* text = WrappedText(QStringLiteral("If you choose a manual target decay time, you must specify a value "
                                            "between 100 and 1000 milliseconds (inclusive)."),
                             this);
    text->setMinimumWidth(DialogUnitsToPixelsX(180));
    auto* manualRow = new QHBoxLayout;
    manualRow->addWidget(manual);
    auto* withSpin = new QHBoxLayout;
    withSpin->setSpacing(0);
    withSpin->addWidget(time);
    withSpin->addWidget(spin);
    manualRow->addLayout(withSpin);
    manualRow->addWidget(new QLabel(QStringLiteral("msec"), this));
    manualRow->addStretch();
    auto* grid = new QGridLayout(this);
    grid->addWidget(icon, 0, 0, Qt::AlignTop);
    grid->addWidget(text, 0, 1);
    grid->addWidget(automatic, 1, 1);
    grid->addLayout(manualRow, 2, 1);
    grid->addWidget(Buttons(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel), 3, 0, 1, 2);
    grid->setColumnStretch(1, 1);
}

bool CTargetDecayDialog::OnInitDialog()
{
    CDialogBase::OnInitDialog();
    // The sign picks the mode and the magnitude the time: -450 checks Automatic and shows 450,
    // while 450 checks Manual and shows the same. Zero counts as Manual.
    const int setting = GetSetting();
    (setting >= 0 ? manual : automatic)->setChecked(true);
    int shown = std::abs(setting);
    // A profile's target decay of zero or more replaces the remembered time but not the mode. It
    // is scaled by 1000 to milliseconds, so 0.5 shows as 500.
    if (profile && profile->GetTargetDecay() >= 0.0)
        shown = int(profile->GetTargetDecay() * 1000.0);
    time->setText(QString::number(shown));
    spin->SetRange(minimumMs, maximumMs);
    // Called directly because the signals fire only on a change, and the controls may already hold
    // the values set above.
    OnKickIdle();
    return true;
}

bool CTargetDecayDialog::ReadTime(int& milliseconds) const
{
    bool ok = false;
    // Text that is no whole number leaves ok false. The result is written even then, so it has a
    // meaning only when the function returns true.
    milliseconds = time->text().trimmed().toInt(&ok, 10);
    return ok && milliseconds >= minimumMs && milliseconds <= maximumMs;
}

// Works from the text as typed. Unreadable text counts as 100, so a step of 10 gives 110; 995 plus
// 10 is held at 1000, and 20 plus 10 is lifted to 100.
void CTargetDecayDialog::Step(int step)
{
    bool ok = false;
    int value = time->text().trimmed().toInt(&ok, 10);
    if (!ok)
        value = minimumMs;
    time->setText(QString::number(std::clamp(value + step, minimumMs, maximumMs)));
}

void CTargetDecayDialog::OnKickIdle()
{
    const bool isManual = manual->isChecked();
    time->setEnabled(isManual);
    spin->setEnabled(isManual);
    int milliseconds = 0;
    // Automatic leaves OK enabled whatever the edit holds; Manual needs a readable time in range.
    if (QWidget* ok = GetDlgItem(this, IDOK))
        ok->setEnabled(!isManual || ReadTime(milliseconds));
}

void CTargetDecayDialog::OnOK()
{
    int milliseconds = 0;
    // The time is checked in both modes, since Automatic stores it too. Returning here skips the
    // base's OnOK and leaves the setting as it was.
    if (!ReadTime(milliseconds)) {
        ShowMessageBox(QStringLiteral("The target decay time must be within the range [100, 1000] milliseconds."),
                       windowTitle(), MB_OK | MB_ICONEXCLAMATION, this);
        return;
    }
    // With 400 in the edit, Manual stores 400 and Automatic -400. The range check has ruled out 0,
    // so the sign always tells the mode.
    GetSetting() = manual->isChecked() ? milliseconds : -milliseconds;
    CDialogBase::OnOK();
}

}  // namespace Tulme

#include "moc_BuildDialogs.cpp"
