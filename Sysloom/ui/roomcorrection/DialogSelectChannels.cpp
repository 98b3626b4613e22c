/*
 * Fills a tick list with the channels that can still take a filter and turns the ticks into
 * per-channel flags for the caller. The flags start from the layout, are narrowed by OnInitDialog
 * as it adds rows, and are rewritten from the ticks in OnOK. DoModal fills the list before showing
 * anything, so an empty one can end the call at once. The flags mean a choice only after DoModal
 * returns IDOK, since they are already set before the user has answered.
 */
#include "ui/roomcorrection/DialogSelectChannels.h"

#include "roomcorrection/Layout.h"
#include "roomcorrection/Profile.h"
#include "uiframework/controls/WndIcon.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/dialogs/SystemMessageBox.h"
#include "uiframework/lists/ListCtrlBase.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <vector>

namespace Tulme {

using namespace MFCUtil;

// The channels as ticked rows; a row's object is its channel number's slot.
class CChannelCheckList : public CListCtrlBase {
public:
    CChannelCheckList(int layout, QWidget* parent) : CListCtrlBase(parent), layout(layout)
    {
        ShowCheckImages(true);
        // Rows must stay in the order they were added, because the row number is the index into
        // channels; sorting by the header would break that link.
        SetNoSortHeader(true);
        InsertColumn(0, "Channel");
    }
    void AddChannel(int channel, bool ticked)
    {
        // Stored before the row exists, so that a text request made while AddItem runs already
        // finds the channel.
        channels.push_back(channel);
        const int row = AddItem(nullptr);
        SetItemCheck(row, ticked);
    }
    int GetChannel(int row) const { return channels[std::size_t(row)]; }
    Util::String GetCellText(int row, int /*column*/) override
    {
        return CLayout::At(layout).GetChannelName(channels[std::size_t(row)]);
    }

private:
    int layout;
    std::vector<int> channels;
};

CDialogSelectChannels::CDialogSelectChannels(int layout, const CProfile* profile, QWidget* parent)
    : CDialogBase(IDD, parent), layout(layout), profile(profile), list(new CChannelCheckList(layout, this))
{
    setWindowTitle(QStringLiteral("Select Channels"));
    for (int k = 0; k < CLayout::channelCount; ++k)
        flags[k] = CLayout::At(layout).HasChannel(k);
    auto* text = new QLabel(QStringLiteral("Please select the channel(s) to which the filter is to be added."), this);
    text->setWordWrap(true);
    SetControlId(text, IDC_TEXT);
    SetControlId(list, IDC_LIST);
    list->setMinimumSize(220, 150);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    SetControlId(buttons->button(QDialogButtonBox::Ok), IDOK);
    SetControlId(buttons->button(QDialogButtonBox::Cancel), IDCANCEL);
    auto* icon = new CWndInfo(this);
    icon->SetDefaultSize();
    SetControlId(icon, IDC_ICON);
    auto* grid = new QGridLayout(this);
    grid->addWidget(icon, 0, 0, Qt::AlignTop);
    grid->addWidget(text, 0, 1);
    grid->addWidget(list, 1, 1);
    grid->addWidget(buttons, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);
}

CDialogSelectChannels::~CDialogSelectChannels() = default;

bool CDialogSelectChannels::OnInitDialog()
{
    CDialogBase::OnInitDialog();
    const CLayout& record = CLayout::At(layout);
    // Once the layout's total is used up no channel gets a row, whatever its own count, and
    // DoModal then answers Cancel.
    const bool budgetLeft = profile->GetTotalFilterCount() < record.GetMaxFilters();
    for (int k = 0; k < CLayout::channelCount; ++k) {
        if (!record.HasChannel(k))
            continue;
        if (budgetLeft && profile->GetChannelFilterCount(k) < CLayout::maxFiltersPerChannel)
            list->AddChannel(k, flags[k]);
        else
            flags[k] = false;
    }
    list->AutoSizeColumns(true);
    OnKickIdle();
    return true;
}

int CDialogSelectChannels::DoModal()
{
    InitDialog();
    if (list->GetRowCount() == 0) {
        ShowMessageBox(QStringLiteral("There are no channels to which a new filter can be applied"),
                       QStringLiteral("Select Channels"), MB_OK | MB_ICONINFORMATION, parentWidget());
        return IDCANCEL;
    }
    return CDialogBase::DoModal();
}

int CDialogSelectChannels::TickedCount() const
{
    int ticked = 0;
    for (int row = 0; row < list->GetRowCount(); ++row)
        ticked += list->GetItemCheck(row) ? 1 : 0;
    return ticked;
}

void CDialogSelectChannels::OnKickIdle()
{
    // Without a tick there is nothing to add the filter to, so OK stays off until some row is
    // ticked.
    if (QWidget* ok = GetDlgItem(this, IDOK))
        ok->setEnabled(TickedCount() > 0);
}

void CDialogSelectChannels::OnOK()
{
    // The flags are stored before the limit check; when that refuses, the dialog stays open and
    // the next OK overwrites them.
    for (int row = 0; row < list->GetRowCount(); ++row)
        flags[list->GetChannel(row)] = list->GetItemCheck(row);
    const int ticked = TickedCount();
    // The filter counts once for each ticked channel here. With a limit of 16 and 14 in use, free
    // is 2: three ticks bring up the message, two are accepted.
    const int free = CLayout::At(layout).GetMaxFilters() - profile->GetTotalFilterCount();
    if (free < ticked) {
        const QString text = QString::asprintf(
            "You cannot add profiles for all the selected channels.\nOnly %d more filter%s may be applied.", free,
            free == 1 ? "" : "s");
        ShowMessageBox(text, windowTitle(), MB_OK | MB_ICONEXCLAMATION, this);
        return;
    }
    CDialogBase::OnOK();
}

}  // namespace Tulme

#include "moc_DialogSelectChannels.cpp"
