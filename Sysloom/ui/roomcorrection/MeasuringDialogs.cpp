/*
 * Two modal dialogs that come before a room measurement: one picks the channels to measure, the
 * other counts down and then accepts itself. The channel dialog works directly on the caller's
 * selection bytes: its constructor presets them, its initialisation turns them into ticked rows,
 * and each later tick is copied back before the estimate is worked out from them. The countdown
 * dialog takes its start time when it is initialised and compares the clock with it on each timer
 * tick. Both turn an estimate in seconds into minutes for the user.
 */
#include "ui/roomcorrection/MeasuringDialogs.h"

#include "foundation/Timing.h"
#include "roomcorrection/Layout.h"
#include "roomcorrection/Measurement.h"
#include "roomcorrection/MeasurementRun.h"
#include "uiframework/controls/WndIcon.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/dialogs/SystemMessageBox.h"
#include "uiframework/lists/ListCtrlBase.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <vector>

namespace Tulme {

using namespace MFCUtil;

namespace {

// Gives each pair its own byte only while layout is 0, 1 or 2: layout 2 of channel 4 is byte 14,
// and a layout of 3 would land on byte 15, which belongs to layout 0 of channel 5.
int SelectionIndex(int layout, int channel)
{
    return 3 * channel + layout;
}

// The list and the estimate must use this same test, or the time shown would count channels that
// have no row to untick.
bool IsMeasurable(int layout, int channel)
{
    return CLayout::At(layout).HasChannel(channel) && !CLayout::IsSharedChannel(layout, channel);
}

}  // namespace

// Begin Measurements

CDialogBeginMeasurement::CDialogBeginMeasurement(int countdownSeconds, int estimatedSeconds, QWidget* parent)
    : CDialogBase(IDD, parent),
      countdown(countdownSeconds),
      estimate(estimatedSeconds),
      text(new QLabel(this)),
      timer(new QTimer(this))
{
    setWindowTitle(QStringLiteral("Begin Measurements"));
    auto* icon = new CWndInfo(this);
    icon->SetDefaultSize();
    SetControlId(icon, IDC_ICON);
    SetControlId(text, IDC_TEXT);
    text->setWordWrap(true);
    text->setMinimumWidth(DialogUnitsToPixelsX(200));
    auto* buttons = new QDialogButtonBox(this);
    begin = buttons->addButton(QStringLiteral("&Begin (30)"), QDialogButtonBox::AcceptRole);
    SetControlId(begin, IDOK);
    // The count changes the caption every second; a reader keeps one name
    // for the focused button rather than speaking each number.
    begin->setAccessibleName(QStringLiteral("Begin"));
    begin->setAccessibleDescription(QStringLiteral("Begins by itself when the count on the button runs out"));
    SetControlId(buttons->addButton(QDialogButtonBox::Cancel), IDCANCEL);
    auto* grid = new QGridLayout(this);
    grid->addWidget(icon, 0, 0, Qt::AlignTop);
    grid->addWidget(text, 0, 1);
    grid->addWidget(buttons, 1, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    // The timer only polls the clock, ten times a second, so a new number appears within about a
    // tenth of a second of falling due while the window's thread is free.
    timer->setInterval(100);
    connect(timer, &QTimer::timeout, this, [this] { OnTimer(countdownTimer); });
}

// Rounds to the nearest minute but never below one: 89 seconds give 1, 90 give 2, and 10 give 1
// rather than 0.
int CDialogBeginMeasurement::Minutes(int estimatedSeconds)
{
    const int minutes = (estimatedSeconds + 30) / 60;
    return minutes <= 0 ? 1 : minutes;
}

bool CDialogBeginMeasurement::OnInitDialog()
{
    CDialogBase::OnInitDialog();
    // Matches the caption set next, so ticks within the first second leave the button alone.
    shown = countdown;
    begin->setText(QString::asprintf("&Begin (%d)", countdown));
    const int minutes = Minutes(estimate);
    text->setText(QString::asprintf("The measurements will take approximately %d minute%s to complete.\n\nDuring each "
                                    "measurement there will be a period of loud noise.\nYou may wish to leave the "
                                    "room at this point.",
                                    minutes, minutes == 1 ? "" : "s"));
    // Taken here and not in the constructor, so that time between creating the dialog and
    // initialising it does not shorten the count.
    startMs = WinUtil::GetMilliseconds();
    timer->start();
    begin->setFocus();
    return true;
}

void CDialogBeginMeasurement::OnTimer(int id)
{
    // Once the timer is stopped a late call does nothing, so the dialog is not accepted a second
    // time.
    if (id != countdownTimer || !timer->isActive())
        return;
    // Worked out from elapsed time, not from a count of ticks, so delayed ticks do not stretch the
    // countdown. With a countdown of 20, 0.9 seconds elapsed still gives 20, 1.0 gives 19, and
    // 20.0 gives 0, which accepts the dialog. A countdown of zero or less accepts at the first
    // tick.
    const int remaining = countdown - int((WinUtil::GetMilliseconds() - startMs) / 1000);
    if (remaining > 0) {
        if (remaining != shown) {
            shown = remaining;
            begin->setText(QString::asprintf("&Begin (%d)", remaining));
        }
        return;
    }
    timer->stop();
    OnOK();
}

// Speakers to Measure

// One ticked row per measured (layout, channel) pair.
class CSpeakerCheckList : public CListCtrlBase {
public:
    CSpeakerCheckList(const CMeasurement* measurement, QWidget* parent)
        : CListCtrlBase(parent), measurement(measurement)
    {
        ShowCheckImages(true);
        SetNoSortHeader(true);
        InsertColumn(0, "Channel");
        InsertColumn(1, "Layouts");
        InsertColumn(2, "Status");
    }
    void AddPair(int layout, int channel, bool ticked)
    {
        // The pair goes in before its row, so that it is already there when the list asks for the
        // new row's text.
        pairs.push_back({layout, channel});
        SetItemCheck(AddItem(nullptr), ticked);
    }
    std::pair<int, int> GetPair(int row) const { return pairs[std::size_t(row)]; }
    Util::String GetCellText(int row, int column) override
    {
        const auto [layout, channel] = pairs[std::size_t(row)];
        switch (column) {
        case 0:
            return CLayout::At(layout).GetChannelName(channel);
        case 1: {
            Util::String layouts = CLayout::GetSharedName(layout, channel);
            // Pads short names with spaces to 12 characters: a name of 5 gets 7 spaces, while one
            // of 12 or more stays as it is.
            while (layouts.size() < 12)
                layouts += ' ';
            return layouts;
        }
        default:
            return measurement && measurement->GetSamples(layout, channel) ? "Measured" : "Not measured";
        }
    }
    // Runs the handler after the tick is stored, so the handler reads the new state. AddPair comes
    // through here too.
    void SetItemCheck(int row, bool checked) override
    {
        CListCtrlBase::SetItemCheck(row, checked);
        if (onChange)
            onChange();
    }
    int TickedCount() const
    {
        int ticked = 0;
        for (int row = 0; row < GetRowCount(); ++row)
            ticked += GetItemCheck(row) ? 1 : 0;
        return ticked;
    }

    // May be empty; ticks then change without anyone being told.
    std::function<void()> onChange;

private:
    // Not owned, and may be null, in which case each row reads "Not measured".
    const CMeasurement* measurement;
    // Indexed by row number, so rows must be added through AddPair alone and must not be reordered
    // or removed singly.
    std::vector<std::pair<int, int>> pairs;
};

// The selection stays the caller's: it needs 3 * channelCount bytes and must outlive the dialog.
// Ticks are written into it as they change and Cancel does not restore it, so the caller has to go
// by the dialog's result before using the bytes.
CDialogSelectMeasurementChannels::CDialogSelectMeasurementChannels(const CMeasurement* measurement,
                                                                   unsigned char* selection, bool remeasure,
                                                                   QWidget* parent)
    : CDialogBase(IDD, parent),
      measurement(measurement),
      selection(selection),
      list(new CSpeakerCheckList(measurement, this)),
      estimate(new QLabel(QStringLiteral("The measurement will take approximately %d minutes."), this))
{
    setWindowTitle(QStringLiteral("Speakers to Measure"));
    for (int layout = 0; layout < CLayout::GetCount(); ++layout)
        for (int channel = 0; channel < CLayout::channelCount; ++channel)
            if (CLayout::At(layout).HasChannel(channel)) {
                const bool measured = measurement && measurement->GetSamples(layout, channel);
                // Remeasuring presets the channels that already have samples, a first measurement
                // those that have none. Bytes of channels the layout lacks are not touched, so the
                // array must arrive initialised.
                selection[SelectionIndex(layout, channel)] = measured == remeasure ? 1 : 0;
            }
    auto* icon = new CWndInfo(this);
    icon->SetDefaultSize();
    SetControlId(icon, IDC_ICON);
    SetControlId(list, IDC_LIST);
    SetControlId(estimate, IDC_ESTIMATE);
    estimate->setWordWrap(true);
    list->setMinimumSize(DialogUnitsToPixelsX(200), 180);
    auto* text = new QLabel(QStringLiteral("Please select the speakers to be (re)measured."), this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    SetControlId(buttons->button(QDialogButtonBox::Ok), IDOK);
    SetControlId(buttons->button(QDialogButtonBox::Cancel), IDCANCEL);
    auto* grid = new QGridLayout(this);
    grid->addWidget(icon, 0, 0, Qt::AlignTop);
    grid->addWidget(text, 0, 1);
    grid->addWidget(list, 1, 1);
    grid->addWidget(estimate, 2, 1);
    grid->addWidget(buttons, 3, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);
}

CDialogSelectMeasurementChannels::~CDialogSelectMeasurementChannels() = default;

CListCtrlBase* CDialogSelectMeasurementChannels::GetList() const
{
    return list;
}

bool CDialogSelectMeasurementChannels::OnInitDialog()
{
    CDialogBase::OnInitDialog();
    // No handler while the rows are filled; otherwise each added row would copy the ticks back and
    // work out the estimate again.
    list->onChange = nullptr;
    for (int layout = 0; layout < CLayout::GetCount(); ++layout)
        for (int channel = 0; channel < CLayout::channelCount; ++channel)
            if (IsMeasurable(layout, channel))
                list->AddPair(layout, channel, selection[SelectionIndex(layout, channel)] != 0);
    // Must come before the width below, which is taken from the resulting header length.
    list->AutoSizeColumns(false);
    // The list is as wide as its columns, within reason.
    list->setMinimumWidth(std::min(list->header()->length() + 2 * list->frameWidth() +
                                       list->verticalScrollBar()->sizeHint().width(),
                                   DialogUnitsToPixelsX(400)));
    ShowEstimate();
    // The copy comes first because the estimate reads the selection bytes, not the rows.
    list->onChange = [this] {
        CopyTicks();
        ShowEstimate();
        OnKickIdle();
    };
    OnKickIdle();
    return true;
}

// Writes only the bytes of pairs that have a row; the others keep what the constructor or the
// caller put there.
void CDialogSelectMeasurementChannels::CopyTicks()
{
    for (int row = 0; row < list->GetRowCount(); ++row) {
        const auto [layout, channel] = list->GetPair(row);
        selection[SelectionIndex(layout, channel)] = list->GetItemCheck(row) ? 1 : 0;
    }
}

void CDialogSelectMeasurementChannels::ShowEstimate()
{
    int count = 0;
    for (int layout = 0; layout < CLayout::GetCount(); ++layout)
        for (int channel = 0; channel < CLayout::channelCount; ++channel)
            if (IsMeasurable(layout, channel) && selection[SelectionIndex(layout, channel)] != 0)
                ++count;
    // Hiding the label at zero also keeps its initial text, with the unfilled %d, out of sight.
    estimate->setVisible(count > 0);
    if (count == 0)
        return;
    const int minutes = (CMeasurementRun::EstimateDuration(count) + 30) / 60;
    estimate->setText(QString::asprintf("Measurement of the selected speakers will take approximately %d minute%s.",
                                        minutes, minutes == 1 ? "" : "s"));
}

// Keeps OK disabled until at least one row is ticked, so an empty selection cannot be accepted
// with the button.
void CDialogSelectMeasurementChannels::OnKickIdle()
{
    if (QWidget* ok = GetDlgItem(this, IDOK))
        ok->setEnabled(list->TickedCount() > 0);
}

void CDialogSelectMeasurementChannels::OnOK()
{
    CopyTicks();
    bool overwrites = false;
    for (int row = 0; row < list->GetRowCount(); ++row) {
        const auto [layout, channel] = list->GetPair(row);
        // One ticked channel with samples is enough, and the question is asked once for all of
        // them. Without a measurement there is nothing to overwrite and no question.
        overwrites = overwrites || (list->GetItemCheck(row) && measurement && measurement->GetSamples(layout, channel));
    }
    // Any answer but Yes returns to the open dialog with the ticks as they were, so the user can
    // change them.
    if (overwrites &&
        ShowMessageBox(QStringLiteral("You have chosen to remeasure one or more channels.\nThis will overwrite any "
                                      "previous measurements.  Continue?"),
                       QStringLiteral("Overwrite Measurements"), MB_YESNO | MB_ICONQUESTION, this) != IDYES)
        return;
    CDialogBase::OnOK();
}

}  // namespace Tulme

#include "moc_MeasuringDialogs.cpp"
