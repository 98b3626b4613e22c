/*
 * Edits a profile's filters through the list, the graph and the number fields, and keeps these in
 * step. The list's selected row decides which filter the fields show and change. A typed or set
 * value goes through OnFieldChanged into the filter, and FilterChanged then repaints and tells the
 * listeners. Adding, deleting and switching the channel rebuild the rows in RefreshList, which
 * also resets the selection. Two flags stop echoes: settingField mutes the fields' own change
 * signal, and changingFilters makes OnProfileChange ignore news this window caused. Detach must
 * cut the ties to profile and listeners before the window goes.
 */
#include "ui/roomcorrection/EditFiltersDialog.h"

#include "model/products/MainWindowPages.h"
#include "roomcorrection/Biquad.h"
#include "roomcorrection/Layout.h"
#include "roomcorrection/Profile.h"
#include "ui/roomcorrection/DialogSelectChannels.h"
#include "ui/roomcorrection/FilterGraphEditor.h"
#include "ui/roomcorrection/FilterLimits.h"
#include "ui/roomcorrection/FilterListCtrl.h"
#include "ui/roomcorrection/RoomCorrectionImages.h"
#include "uiframework/controls/DoubleEdit.h"
#include "uiframework/core/Beep.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/dialogs/MessageBox.h"
#include "uiframework/resources/BitmapResource.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <bit>
#include <cmath>

namespace Tulme {

using namespace MFCUtil;

namespace {

// The gain of the widest ratio the bandwidth limits allow.
double WidestGain()
{
    // With the lower bandwidth on top the result is negative, and it serves as the bottom of the
    // gain field's first range. A ratio of 1 to 10 would give -20 dB.
    return 20.0 * std::log10(FilterLimits::lowestBandwidth / FilterLimits::highestBandwidth);
}

}  // namespace

CEditFiltersDialog::CEditFiltersDialog(CProfile* profile)
    : CDialogBase(IDD, nullptr), profile(profile), layout(profile ? profile->GetLayout() : -1)
{
    RegisterRoomCorrectionImages();
    SetResizable(true);
    setWindowIcon(GraphIcon());
    BuildControls();
    // Joined last, when the controls exist, since a profile change may call RefreshList, which
    // uses the list and the labels.
    CPlotMeasurementForm::AddListener(this);
}

CEditFiltersDialog::~CEditFiltersDialog()
{
    Detach();
}

CEditFiltersDialog* CEditFiltersDialog::Open(CProfile* profile)
{
    if (!profile)
        return nullptr;
    if (auto* open = dynamic_cast<CEditFiltersDialog*>(profile->GetEditor())) {
        open->show();
        open->raise();
        open->activateWindow();
        return open;
    }
    auto* dialog = new CEditFiltersDialog(profile);
    profile->SetEditor(dialog);
    dialog->CreateModeless<CEditFiltersDialog>(nullptr);
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

// Runs from Close, PostNcDestroy and the destructor, so it must stand being repeated: the second
// time profile is null and the editor entry is left alone. The entry is cleared only while it
// names this window, which keeps another editor's registration intact.
void CEditFiltersDialog::Detach()
{
    CPlotMeasurementForm::RemoveListener(this);
    if (profile && profile->GetEditor() == this)
        profile->SetEditor(nullptr);
    profile = nullptr;
}

void CEditFiltersDialog::Close()
{
    Detach();
    DestroyWindow();
}

void CEditFiltersDialog::PostNcDestroy()
{
    Detach();
    CDialogBase::PostNcDestroy();
}

void CEditFiltersDialog::BuildControls()
{
    auto* viewGroup = new QGroupBox(QStringLiteral("View"), this);
    channels = new QComboBox(viewGroup);
    SetControlId(channels, IDC_CHANNEL);
    channels->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto* channelLabel = new QLabel(QStringLiteral("&Channel:"), viewGroup);
    channelLabel->setBuddy(channels);
    numeric = new QRadioButton(QStringLiteral("&Numeric"), viewGroup);
    graphical = new QRadioButton(QStringLiteral("&Graphical"), viewGroup);
    SetControlId(numeric, IDC_NUMERIC);
    SetControlId(graphical, IDC_GRAPHICAL);
    auto* viewGrid = new QGridLayout(viewGroup);
    viewGrid->addWidget(channelLabel, 0, 0);
    viewGrid->addWidget(channels, 0, 1);
    viewGrid->addWidget(numeric, 1, 0, 1, 2);
    viewGrid->addWidget(graphical, 2, 0, 1, 2);
    viewGrid->setColumnStretch(1, 1);

    frequencyField = new CDoubleEdit(0, FilterLimits::lowestFrequency, FilterLimits::highestFrequency,
                                     "frequency", this);
    gainField = new CDoubleEdit(1, WidestGain(), 0.0, "gain", this);
    widthField = new CDoubleEdit(1, FilterLimits::lowestBandwidth, FilterLimits::highestBandwidth, "width", this);
    SetControlId(frequencyField, IDC_FREQUENCY);
    SetControlId(gainField, IDC_GAIN);
    SetControlId(widthField, IDC_WIDTH);
    addButton = new QPushButton(QStringLiteral("&Add"), this);
    deleteButton = new QPushButton(QStringLiteral("&Del."), this);
    // The program's add and delete pictures, where it has them.
    for (auto [button, picture] : {std::pair{addButton, int(IDB_ADD)}, std::pair{deleteButton, int(IDB_DELETE)}})
        if (const QPixmap image = LoadBitmapResource(picture); !image.isNull())
            button->setIcon(QIcon(image));
    SetControlId(addButton, IDC_ADD);
    SetControlId(deleteButton, IDC_DELETE);
    addButton->setToolTip(QStringLiteral("Add a filter"));
    deleteButton->setToolTip(QStringLiteral("Delete the filter"));
    deleteButton->setEnabled(false);

    auto* fields = new QGridLayout;
    const struct {
        const char* label;
        CDoubleEdit* field;
        const char* unit;
    } rows[] = {{"&Frequency:", frequencyField, "Hz"}, {"Ga&in:", gainField, "dB"}, {"&Width:", widthField, "Hz"}};
    int row = 0;
    for (const auto& [text, field, unit] : rows) {
        field->setMaximumWidth(90);
        auto* label = new QLabel(QString::fromLatin1(text), this);
        label->setBuddy(field);
        fields->addWidget(label, row, 0);
        fields->addWidget(field, row, 1);
        fields->addWidget(new QLabel(QString::fromLatin1(unit), this), row, 2);
        ++row;
    }
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(addButton);
    buttons->addWidget(deleteButton);
    buttons->addStretch(1);
    fields->addLayout(buttons, 0, 3, 3, 1);
    fields->setColumnStretch(1, 1);

    totalCount = new QLabel(this);
    channelCount = new QLabel(this);
    SetControlId(totalCount, IDC_TOTAL_COUNT);
    SetControlId(channelCount, IDC_CHANNEL_COUNT);

    auto* left = new QVBoxLayout;
    left->addWidget(viewGroup);
    left->addLayout(fields);
    left->addWidget(totalCount);
    left->addWidget(channelCount);
    left->addStretch(1);

    list = new CFilterListCtrl(profile, this, this);
    SetControlId(list, IDC_LIST);
    list->InsertColumns();
    editor = new CDialogTabEditGrphGraph(this, this);
    SetControlId(editor, IDC_EDITOR);
    auto* viewArea = new QWidget(this);
    views = new QStackedLayout(viewArea);
    views->addWidget(list);
    views->addWidget(editor);

    auto* main = new QHBoxLayout(this);
    main->addLayout(left);
    main->addWidget(viewArea, 1);

    // SetField and SelectFilter raise settingField around their own writes, so those do not get
    // through here; SetField calls OnFieldChanged itself.
    for (Field field : {Frequency, Gain, Width})
        connect(GetField(field), &QLineEdit::textChanged, this, [this, field] {
            if (!settingField)
                OnFieldChanged(field);
        });
    // The activated signal comes only from a user's choice, so filling the box and setting its
    // index in OnInitDialog do not call SetChannel. The entry's data is the channel number, with
    // -1 for all channels.
    connect(channels, &QComboBox::activated, this,
            [this](int index) { SetChannel(channels->itemData(index).toInt()); });
    setMinimumSize(minimumWidth, minimumHeight);
}

CDoubleEdit* CEditFiltersDialog::GetField(Field field) const
{
    switch (field) {
    case Frequency: return frequencyField;
    case Gain: return gainField;
    default: return widthField;
    }
}

bool CEditFiltersDialog::OnInitDialog()
{
    CDialogBase::OnInitDialog();
    // An eighth of the list each, and never narrower than the column's heading.
    const int eighth = list->viewport()->width() / 8;
    for (int column = 0; column < list->GetColumnCount(); ++column)
        list->setColumnWidth(column, std::max(eighth, list->header()->sectionSizeHint(column)));
    const CLayout& record = CLayout::At(layout);
    // The first channel present becomes current, which matches entry 0 of the box. With no channel
    // at all it stays -1, and entry 0 is then "All channels".
    channel = -1;
    for (int k = 0; k < CLayout::channelCount; ++k) {
        if (!record.HasChannel(k))
            continue;
        channels->addItem(ToQString(record.GetChannelName(k)), k);
        if (channel == -1)
            channel = k;
    }
    channels->addItem(QStringLiteral("All channels"), -1);
    channels->setCurrentIndex(0);
    SetGraphical(true);
    RefreshList();
    resize(minimumWidth, minimumHeight);
    return true;
}

void CEditFiltersDialog::OnKickIdle()
{
    if (!profile)
        return;
    const QString title = ToQString(Util::String::Format("Edit Filters - %s - %s", profile->GetName().c_str(),
                                                         CLayout::At(layout).GetName().c_str()));
    // Compared first because this runs again and again while the profile's name may change; an
    // equal title is not set a second time.
    if (windowTitle() != title)
        setWindowTitle(title);
    UpdateControls();
}

void CEditFiltersDialog::UpdateControls()
{
    if (!profile)
        return;
    addButton->setEnabled(profile->CanAddFilter(channel));
    const bool selected = GetSelectedFilter() != nullptr;
    deleteButton->setEnabled(selected);
    for (Field field : {Frequency, Gain, Width})
        GetField(field)->setEnabled(selected);
}

bool CEditFiltersDialog::OnCommand(int id)
{
    switch (id) {
    case IDC_ADD:
        if (profile && profile->CanAddFilter(channel)) {
            // Staggers new filters by 5 Hz so that they do not land on top of each other: 100 Hz
            // for an empty list, 115 with three rows, and 205 from 21 rows on.
            AddFilter(std::min(list->GetRowCount() * 5 + 100, 205));
            if (editor->isVisible())
                editor->setFocus();
        }
        return true;
    case IDC_DELETE: DeleteSelectedFilter(); return true;
    case IDC_NUMERIC:
    case IDC_GRAPHICAL: SetGraphical(graphical->isChecked()); return true;
    default: return CDialogBase::OnCommand(id);
    }
}

void CEditFiltersDialog::SetGraphical(bool on)
{
    graphical->setChecked(on);
    numeric->setChecked(!on);
    views->setCurrentWidget(on ? static_cast<QWidget*>(editor) : static_cast<QWidget*>(list));
    editor->UpdateResponse();
}

void CEditFiltersDialog::SetChannel(int newChannel)
{
    channel = newChannel;
    RefreshList();
}

// --- the list ---

void CEditFiltersDialog::RefreshList()
{
    if (!profile)
        return;
    std::vector<void*> rows;
    for (int i = 0; i < profile->GetBiquadCount(); ++i) {
        CBiquad* filter = profile->GetBiquad(i);
        // -1 is tested first, as it may not be used as a shift count. Otherwise the filter's mask
        // has one bit per channel: 5 (binary 101) shows the filter on channels 0 and 2.
        if (channel == -1 || ((filter->channels >> channel) & 1u))
            rows.push_back(filter);
    }
    list->ReplaceRows(rows);
    // The selection falls back to the first row, so a caller that wants another filter must select
    // it after this call.
    SelectFilter(rows.empty() ? nullptr : static_cast<CBiquad*>(rows.front()));
    const CLayout& record = CLayout::At(layout);
    channelCount->setVisible(channel != -1);
    if (channel != -1)
        channelCount->setText(QString::asprintf("%d/%d filters used on this channel.",
                                                profile->GetChannelFilterCount(channel),
                                                CLayout::maxFiltersPerChannel));
    totalCount->setText(
        QString::asprintf("%d/%d filters used.", profile->GetTotalFilterCount(), record.GetMaxFilters()));
    UpdateControls();
    GetMainWindowPages().ShowCurrentPage();
}

CBiquad* CEditFiltersDialog::GetSelectedFilter() const
{
    const int row = list->GetSelectedRow();
    return row < 0 ? nullptr : list->GetItemObject(row);
}

void CEditFiltersDialog::SelectFilter(CBiquad* filter)
{
    if (!filter) {
        const QSignalBlocker quiet(list->selectionModel());
        list->SelectRow(-1);
        // Emptying a field is not an edit, so OnFieldChanged must not see the blank text.
        settingField = true;
        for (Field field : {Frequency, Gain, Width})
            GetField(field)->clear();
        settingField = false;
    } else {
        if (const int row = list->FindRow(filter); row >= 0 && list->GetSelectedRow() != row) {
            // Selecting the row comes back here through the list.
            list->SelectRow(row);
            return;
        }
        ShowFilterValues();
    }
    editor->UpdateResponse();
    UpdateControls();
}

// Loads the fields from the selected filter. Each value that a field takes also runs
// OnFieldChanged, so it is read back from the text, stored in the filter and reported; this is
// more than a display update.
void CEditFiltersDialog::ShowFilterValues()
{
    CBiquad* filter = GetSelectedFilter();
    if (!filter)
        return;
    SetField(Frequency, filter->Fc);
    // Ranges go first because a field refuses a value outside its range. Width and gain limit each
    // other: the deeper the gain, the further apart the two bandwidths derived from the pair, and
    // both have to stay within limits.
    widthField->SetRange(FilterLimits::LowestWidth(filter->G), FilterLimits::HighestWidth(filter->G));
    gainField->SetRange(FilterLimits::LowestGain(filter->Fp), 0.0);
    SetField(Gain, filter->G);
    SetField(Width, filter->Fp);
}

bool CEditFiltersDialog::SetField(Field field, double value)
{
    // The signal is muted and the handler called directly, so it runs once for a value taken, even
    // if the text stays the same, and not at all for one refused.
    settingField = true;
    const bool taken = GetField(field)->SetValue(value);
    settingField = false;
    if (taken)
        OnFieldChanged(field);
    return taken;
}

void CEditFiltersDialog::StepField(Field field, double delta)
{
    CDoubleEdit& edit = *GetField(field);
    SetField(field, edit.GetRealValue() + delta);
}

void CEditFiltersDialog::OnFieldChanged(Field field)
{
    CBiquad* filter = GetSelectedFilter();
    if (!filter)
        return;
    CDoubleEdit& edit = *GetField(field);
    int fixed = 0;
    const bool valid = edit.ParseFixed(ToLatin1(edit.text()), fixed);
    // The parsed number is an integer in units of 1/scale: with a scale of 10, -60 means -6.0.
    const double value = double(fixed) / edit.GetScale();
    switch (field) {
    case Frequency:
        // A half-typed frequency is ignored without a sound and the filter keeps its old one; gain
        // and width beep instead.
        if (!valid)
            return;
        filter->Fc = int(std::trunc(value));
        break;
    case Gain:
        if (!valid) {
            MessageBeep();
            return;
        }
        // The new gain changes which widths are possible, so the width range follows before the
        // pair is stored. Gain and width are stored together, each with the other's current value.
        widthField->SetRange(FilterLimits::LowestWidth(value), FilterLimits::HighestWidth(value));
        FilterLimits::Store(*filter, value, filter->Fp);
        break;
    case Width:
        if (!valid) {
            MessageBeep();
            return;
        }
        gainField->SetRange(FilterLimits::LowestGain(value), 0.0);
        FilterLimits::Store(*filter, filter->G, value);
        break;
    }
    FilterChanged();
}

void CEditFiltersDialog::FilterChanged()
{
    editor->UpdateResponse();
    list->viewport()->update();
    changingFilters = true;
    CPlotMeasurementForm::NotifyProfileChange(FilterEdited);
    changingFilters = false;
}

// --- adding and deleting ---

void CEditFiltersDialog::AddFilter(int frequency)
{
    if (!profile)
        return;
    std::uint32_t mask = 0;
    if (channel == -1) {
        CDialogSelectChannels chooser(layout, profile, this);
        if (chooser.DoModal() != IDOK)
            return;
        for (int k = 0; k < CLayout::channelCount; ++k)
            if (CLayout::At(layout).HasChannel(k) && chooser.IsChosen(k))
                mask |= 1u << k;
    } else {
        mask = 1u << channel;
    }
    // Counted before adding: with 51 biquads there is no question, with 52 it is asked.
    if (profile->GetBiquadCount() >= lipSyncFilters) {
        const Util::String text = Util::String::Format(
            "Profile \"%s\" contains %d biquads.\nIf you continue, the maximum lip sync delay will be reduced by "
            "28ms.",
            profile->GetName().c_str(), profile->GetBiquadCount());
        if (MessageBoxNoRemind(text.c_str(), "Maximum Number of Filters Reached", MB_OKCANCEL) == IDCANCEL)
            return;
    }
    changingFilters = true;
    CBiquad* filter = profile->GetBiquad(profile->AddBiquad());
    filter->channels = mask;
    filter->Fc = frequency;
    // The starting gain of -6.021 dB is close to a factor of one half. By the formulas in
    // CFilterGraph::TakeWhenValid it splits 4 Hz into about 2.83 and 5.66 Hz, both within the
    // limits tested there.
    FilterLimits::Store(*filter, -6.021, 4.0);
    CPlotMeasurementForm::NotifyProfileChange(FiltersBuilt);
    changingFilters = false;
    RefreshList();
    SelectFilter(filter);
}

void CEditFiltersDialog::DeleteSelectedFilter()
{
    CBiquad* filter = GetSelectedFilter();
    if (!filter || !profile)
        return;
    const int row = list->GetSelectedRow();
    // Asked only in a single-channel view when the filter serves other channels too. Yes goes on
    // to the full delete, and No clears just this channel's bit: mask 5 on channel 2 becomes 1.
    if (channel != -1 && std::popcount(filter->channels & 0xFFu) > 1) {
        const int answer = MessageBoxNoRemind(
            "Do you wish to delete the filter from all channels to which it is applied?", "Delete from all Channels",
            MB_YESNOCANCEL);
        if (answer == IDCANCEL)
            return;
        if (answer == IDNO) {
            filter->channels &= ~(1u << channel);
            RefreshList();
            // The plots of that channel no longer apply the filter.
            changingFilters = true;
            CPlotMeasurementForm::NotifyProfileChange(FilterEdited);
            changingFilters = false;
            return;
        }
    }
    changingFilters = true;
    // RefreshList below reads the filters from the profile again, so this relies on the destructor
    // taking the filter out of it. The flag spares a rebuild of the list should the deletion
    // itself be reported.
    delete filter;
    changingFilters = false;
    RefreshList();
    const int rows = list->GetRowCount();
    // Keeps the selection at the same place, or at the new last row when the last one was deleted:
    // with row 3 of four gone, min(3, 2) selects row 2.
    if (rows > 0)
        SelectFilter(list->GetItemObject(std::min(row, rows - 1)));
}

void CEditFiltersDialog::OnProfileChange(int code)
{
    // Filters added or deleted elsewhere (a rebuild): the list follows.
    if (!changingFilters && profile && (code == FiltersBuilt || code == FilterDeleting))
        RefreshList();
}

}  // namespace Tulme

#include "moc_EditFiltersDialog.cpp"
