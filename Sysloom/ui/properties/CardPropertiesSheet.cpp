/*
 * Lets the user see a fitted card's properties and change its jumper setting, and asks for a
 * setting before a further card of a type is fitted. Both dialogs fill a combo box with the
 * settings that are still free, store the setting number as item data and redraw a jumper picture
 * when the selection changes. The properties page changes the card only in its OnOK, which the
 * sheet calls once the active page has agreed to be left. ChooseCardInstance changes no card and
 * just returns the number chosen.
 */
#include "ui/properties/CardPropertiesSheet.h"

#include "foundation/Exception.h"
#include "foundation/Stream.h"
#include "model/products/Product.h"
#include "model/products/ProductType.h"
#include "model/products/SystemState.h"
#include "model/system/Card.h"
#include "model/system/CardContainer.h"
#include "model/system/CardType.h"
#include "model/system/Connection.h"
#include "model/system/ConnectionType.h"
#include "ui/productspage/WndJumpers.h"
#include "ui/productspage/connections/ConnectionsPage.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/dialogs/SystemMessageBox.h"
#include "ui/operations/TypeChoiceParts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

#include <initializer_list>

using namespace MFCUtil;

namespace {

// Settings 0 to 7 are tried; a type that has fewer gives an empty description for the rest, and
// those are left out.
constexpr int kJumperSettings = 8;

// The container the card is fitted in, among the system's products.
CCardContainer* FindContainerOf(const CCard& card)
{
    // Searches product by product and compares addresses, so an equal card elsewhere does not
    // match. The result is null for a card that is fitted nowhere, and OnInitDialog allows for
    // that.
    for (CProduct* product : SystemProducts()) {
        CCardContainer* container = product->GetCardContainer();
        if (!container)
            continue;
        for (const CCardContainer::CardInfo& info : container->GetCards())
            if (info.card == &card)
                return container;
    }
    return nullptr;
}

// Returns the item's data and not its index, since taken settings leave gaps: with 0 and 2 taken,
// index 0 means setting 1 and index 1 means setting 3. No selection gives 0, the same as a real
// setting, so callers that care have to test the index first.
int SelectedSetting(const QComboBox* combo)
{
    return combo->currentIndex() < 0 ? 0 : static_cast<int>(GetComboSelectedData(combo));
}

}  // namespace

// --- the card's General page ---

CCardPropertiesPage::CCardPropertiesPage(CPropertySheetBase* sheet, CCard& card)
    : CPropertyPageBase(sheet, IDD, "General"), card(card), jumper(new QComboBox(this))
{
    // Lists the card's connections in the trace stream when a debugger is attached; the page
    // itself does not depend on it.
    if (Util::IsDebuggerAttached()) {
        for (const CConnection* connection : card.GetConnections()) {
            const CProduct* product = connection->GetProduct();
            Util::GetTraceStream().Printf(
                "*** Connection %p %s %s = %s [%s]\n", static_cast<const void*>(connection),
                connection->GetType().GetKindName().c_str(), connection->GetName().c_str(),
                product ? product->GetDefaultName().c_str() : "",
                product ? CProductType::GetName(product->GetProductType()).c_str() : "");
        }
    }
    auto* typeLabel = new QLabel(tr("Type:"), this);
    typeText = new QLabel(this);
    SetControlId(typeText, IDC_TYPE);
    auto* slotsLabel = new QLabel(tr("Slot(s):"), this);
    slotsText = new QLabel(this);
    SetControlId(slotsText, IDC_SLOTS);
    jumperLabel = new QLabel(tr("&Jumper setting:"), this);
    jumperLabel->setBuddy(jumper);
    SetControlId(jumperLabel, IDC_JUMPER_LABEL);
    SetControlId(jumper, IDC_JUMPER);
    auto* icon = new QWidget(this);
    icon->setFixedSize(32, 32);
    SetControlId(icon, IDC_INFO_ICON);
    note = new QLabel(tr("Jumper settings cannot be changed while the card is connected."), this);
    note->setWordWrap(true);
    SetControlId(note, IDC_JUMPER_NOTE);
    // Only types with several instances get a jumper picture, hence the tests of picture further
    // down.
    if (card.GetType()->HasFlag(CardTypeFlags::MultiInstance)) {
        picture = new CWndJumpers(card, this);
        SetControlId(picture, IDC_PICTURE);
    }

    auto* layout = new QGridLayout(this);
    layout->addWidget(typeLabel, 0, 0);
    layout->addWidget(typeText, 0, 1, 1, 2);
    layout->addWidget(slotsLabel, 1, 0);
    layout->addWidget(slotsText, 1, 1, 1, 2);
    layout->addWidget(jumperLabel, 2, 0);
    layout->addWidget(jumper, 2, 1);
    layout->addWidget(icon, 3, 0, Qt::AlignTop | Qt::AlignRight);
    layout->addWidget(note, 3, 1, 1, 2);
    if (picture)
        layout->addWidget(picture, 4, 0, 1, 3);
    layout->setColumnStretch(2, 1);
    layout->setRowStretch(5, 1);
    connect(jumper, &QComboBox::currentIndexChanged, this, &CCardPropertiesPage::OnJumperChanged);
}

bool CCardPropertiesPage::OnInitDialog()
{
    CPropertyPageBase::OnInitDialog();
    const CCardType* type = card.GetType();
    CCardContainer* container = FindContainerOf(card);
    typeText->setText(
        ToQString(Util::String::Format("%s (%s)", CCard::GetCodeOf(&card).c_str(), type->GetDescription().c_str())));
    // With one possible instance, or numbers given automatically, there is nothing to choose.
    // Hiding the combo box also makes OnOK leave the jumper alone.
    if (!type->HasFlag(CardTypeFlags::MultiInstance) || type->HasFlag(CardTypeFlags::AutoNumbered)) {
        for (QWidget* control : std::initializer_list<QWidget*>{jumper, jumperLabel, note, GetDlgItem(this, IDC_INFO_ICON)})
            if (control)
                control->hide();
    } else {
        int current = -1;
        {
            // Adding the first item to an empty combo box selects it and would signal a change, so
            // signals are held back until the card's own setting is selected.
            const QSignalBlocker quiet(jumper);
            for (int setting = 0; setting < kJumperSettings; ++setting) {
                const CCard* fitted = container ? container->FindCard(type, setting) : nullptr;
                // Settings held by other cards of the type are skipped, but this card's own stays.
                // With another card at 0 and this one at 1, the first item carries 1 and current
                // becomes 0. Without a container nothing counts as taken.
                if (fitted && fitted != &card)
                    continue;
                const Util::String text = type->DescribeJumper(setting);
                if (text.empty())
                    continue;
                jumper->addItem(ToQString(text), setting);
                if (fitted == &card)
                    current = jumper->count() - 1;
            }
            // Falls back to the first item when the card's own setting was not among those
            // offered.
            jumper->setCurrentIndex(current >= 0 ? current : 0);
        }
        // For a connected card the combo box is locked and the note explaining it stays; otherwise
        // the note and its icon are hidden.
        if (card.GetConnections().CountConnected(-1) > 0) {
            jumper->setEnabled(false);
        } else {
            note->hide();
            if (QWidget* icon = GetDlgItem(this, IDC_INFO_ICON))
                icon->hide();
        }
    }
    slotsText->setText(ToQString(container ? DescribeCardSlots(*container, card) : Util::String("none")));
    return false;
}

// Previews the selection in the picture; the card keeps its setting until OnOK.
void CCardPropertiesPage::OnJumperChanged()
{
    if (picture) {
        picture->SetCard(card.GetType(), SelectedSetting(jumper));
        picture->update();
    }
}

void CCardPropertiesPage::OnOK()
{
    UpdateData(true);
    // isVisibleTo asks whether the combo box would show if the page did, so the setting is still
    // applied when another tab is in front. A hidden or locked combo box changes nothing.
    if (jumper->isVisibleTo(this) && jumper->isEnabled())
        card.ApplyJumper(SelectedSetting(jumper));
}

// --- the card's sheet ---

CCardPropertiesSheet::CCardPropertiesSheet(CCard& card, QWidget* parent)
    : CPropertySheetBase(card.GetName() + " Properties", parent, 0)
{
    AddPage(new CCardPropertiesPage(this, card));
    AddPage(new CConnectionsPage(this, &card.GetConnections()));
}

// The active page is asked first; if it refuses, the sheet stays open and no jumper setting has
// been applied.
void CCardPropertiesSheet::OnOK()
{
    CPropertyPageBase* active = GetActivePage();
    if (active && !active->OnKillActive())
        return;
    // A page that was never initialised has an empty combo box, which SelectedSetting reads as 0;
    // calling its OnOK would move the card to setting 0.
    for (int index = 0; index < GetPageCount(); ++index)
        if (auto* page = dynamic_cast<CCardPropertiesPage*>(GetPage(index)); page && page->initialised)
            page->OnOK();
    CDialogBase::OnOK();
}

// Blocks until the sheet is closed; true means it was closed with OK.
bool RunCardProperties(QWidget* parent, CCard& card)
{
    CCardPropertiesSheet sheet(card, parent);
    return sheet.DoModal() == IDOK;
}

// --- "Choose Card Instance" ---

CChooseCardInstance::CChooseCardInstance(CCardContainer& container, const CCardType& type, QWidget* parent)
    : CDialogBase(IDD, parent), container(container), type(type), jumper(new QComboBox(this)),
      picture(new CWndJumpers(&type, 0, this))
{
    setWindowTitle(tr("Choose Card Instance"));
    auto* icon = new QWidget(this);
    icon->setFixedSize(32, 32);
    SetControlId(icon, IDC_INFO_ICON);
    text = new QLabel(this);
    text->setWordWrap(true);
    text->setMinimumWidth(300);
    SetControlId(text, IDC_TEXT);
    auto* label = new QLabel(tr("&Jumper setting:"), this);
    label->setBuddy(jumper);
    SetControlId(jumper, IDC_JUMPER);
    SetControlId(picture, IDC_PICTURE);

    auto* layout = new QGridLayout(this);
    layout->addWidget(icon, 0, 0, Qt::AlignTop);
    layout->addWidget(text, 0, 1, 1, 2);
    layout->addWidget(label, 1, 1);
    layout->addWidget(jumper, 1, 2);
    layout->addWidget(picture, 2, 1, 1, 2);
    layout->addLayout(MakeOkCancelRow(this), 3, 0, 1, 3);
    layout->setColumnStretch(2, 1);

    // Here any fitted card blocks its setting, as the new card has none of its own yet. The signal
    // is connected after the loop, so filling does not reach OnJumperChanged.
    for (int setting = 0; setting < kJumperSettings; ++setting) {
        if (container.FindCard(&type, setting))
            continue;
        const Util::String description = type.DescribeJumper(setting);
        if (!description.empty())
            jumper->addItem(ToQString(description), setting);
    }
    connect(jumper, &QComboBox::currentIndexChanged, this, &CChooseCardInstance::OnJumperChanged);
}

int CChooseCardInstance::GetChoiceCount() const
{
    return jumper->count();
}

int CChooseCardInstance::DoModal()
{
    // With nothing left to offer, the dialog is replaced by a message and reports IDCANCEL, which
    // ChooseCardInstance turns into -1.
    if (jumper->count() == 0) {
        CProduct* product = container.GetProduct();
        ShowMessageBox(ShownText(Util::String::Format(
                           "No further %s card can be fitted to the %s: every jumper setting is taken.",
                           type.GetCode().c_str(), product ? product->GetDefaultName().c_str() : "product")),
                       windowTitle(), MB_OK | MB_ICONEXCLAMATION, parentWidget());
        return IDCANCEL;
    }
    return CDialogBase::DoModal();
}

bool CChooseCardInstance::OnInitDialog()
{
    CDialogBase::OnInitDialog();
    CProduct* product = container.GetProduct();
    text->setText(ToQString(Util::String::Format(
        "There can be multiple instances of the %s card. The jumper setting determines the speakers that the card "
        "can support. You must ensure that the physical jumper setting of the card fitted to the %s matches your "
        "choice.",
        type.GetCode().c_str(), product ? product->GetDefaultName().c_str() : "")));
    jumper->setCurrentIndex(0);
    // Called by hand because index 0 is normally selected already since the first item was added,
    // and setting the same index again sends no signal.
    OnJumperChanged();
    jumper->setFocus();
    return false;
}

void CChooseCardInstance::OnJumperChanged()
{
    picture->SetCard(&type, SelectedSetting(jumper));
    picture->update();
}

void CChooseCardInstance::OnOK()
{
    UpdateData(true);
    // Without a selection SelectedSetting would give 0, which may be taken, so the dialog stays
    // open instead.
    if (jumper->currentIndex() < 0)
        return;
    instance = SelectedSetting(jumper);
    CDialogBase::OnOK();
}

// Returns the setting from 0 up, or -1 when cancelled or when none was free. As 0 is a valid
// answer, test for a negative value.
int ChooseCardInstance(CCardContainer& container, const CCardType& type, QWidget* parent)
{
    CChooseCardInstance dialog(container, type, parent);
    return dialog.DoModal() == IDOK ? dialog.GetInstance() : -1;
}

#include "moc_CardPropertiesSheet.cpp"
