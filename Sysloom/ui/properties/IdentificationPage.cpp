/*
 * Shows and edits what identifies a product: its legend, source key and addresses, and for a
 * typeable product also dealer, customer and description. OnInitDialog fills the combos with the
 * choices open to this product, OnSetActive selects its current values and decides which parts are
 * visible, and DoDataExchange writes the choices back. The key and the legend depend on each
 * other, with shownKey telling a real key change from a mere refresh. The derived page runs the
 * base step in its own overrides and adds its fields in grid rows the base leaves free.
 */
#include "ui/properties/IdentificationPage.h"

#include "catalogues/Roles.h"
#include "foundation/ProductID.h"
#include "model/items/Item.h"
#include "model/products/ModelApplication.h"
#include "model/products/Product.h"
#include "model/products/SourceTable.h"
#include "model/products/SystemState.h"
#include "model/products/Typeable.h"
#include "ui/operations/FetchPropertiesList.h"
#include "ui/operations/ProductOperations.h"
#include "ui/operations/TypeOperationDialogs.h"
#include "ui/properties/LabelEdit.h"
#include "ui/properties/SourceKeyChange.h"
#include "uiframework/controls/WndIcon.h"
#include "uiframework/core/Beep.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/controls/Latin1Edit.h"
#include "uiframework/dialogs/SystemMessageBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <array>
#include <initializer_list>

using namespace MFCUtil;

namespace {

// Addresses run from 0 to 7 in the combo data and the product, and are shown as 1 to 8.
constexpr int kAddresses = 8;

QLabel* Label(const char* text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(QObject::tr(text), parent);
    label->setBuddy(buddy);
    return label;
}

// A value missing from the list selects the first entry. An empty combo stays without a selection,
// which DoDataExchange takes as nothing to save.
void SelectData(QComboBox* combo, int data)
{
    const int index = FindComboData(combo, static_cast<std::uintptr_t>(data));
    combo->setCurrentIndex(index >= 0 ? index : 0);
}

}  // namespace

CIdentificationPage::CIdentificationPage(CPropertySheetBase* sheet, CProduct& product, const char* caption,
                                         int dialogId)
    : CPropertyPageBase(sheet, dialogId, caption), properties(new CFetchPropertiesList(&product, this)),
      note(new QLabel(this)), product(product),
      layout(new QGridLayout(this)), keyCombo(new QComboBox(this)), legend(new CLabelEdit(this)),
      productAddress(new QComboBox(this)), systemAddress(new QComboBox(this)), commsType(new QLabel(this)),
      commsGroup(new QGroupBox(tr("Orvane communications"), this)),
      informationGroup(new QGroupBox(tr("Additional information"), this)), serialLabel(nullptr),
      serial(new QLabel(this))
{
    auto* intro = new QLabel(tr("This page displays the properties associated with a physical source. Properties "
                                "are applied, where appropriate, to all Orvane products referencing the source."),
                             this);
    intro->setWordWrap(true);
    auto* infoIcon = new QWidget(this);
    infoIcon->setFixedSize(32, 32);
    SetControlId(infoIcon, IDC_INFO_ICON);
    SetControlId(legend, IDC_LEGEND);
    SetControlId(keyCombo, IDC_KEY);
    SetControlId(productAddress, IDC_PRODUCT_ADDRESS);
    SetControlId(systemAddress, IDC_SYSTEM_ADDRESS);
    SetControlId(commsType, IDC_COMMS_TYPE);
    SetControlId(commsGroup, IDC_COMMS_GROUP);
    SetControlId(informationGroup, IDC_INFORMATION_GROUP);
    SetControlId(serial, IDC_SERIAL);
    SetControlId(properties, IDC_PROPERTIES);
    properties->setAccessibleName(informationGroup->title());
    SetControlId(note, IDC_NOTE);
    auto* noteIcon = new QWidget(this);
    SetControlId(noteIcon, IDC_NOTE_ICON);
    noteIcon->setFixedSize(32, 32);
    note->setText(tr("More infomation may be available when you have fetched or stored."));
    note->setWordWrap(true);

    layout->addWidget(infoIcon, 0, 0, Qt::AlignTop);
    layout->addWidget(intro, 0, 1, 1, 4);
    layout->addWidget(Label("&Legend:", legend, this), 1, 1);
    layout->addWidget(legend, 1, 2);
    layout->addWidget(Label("Pexil+ &key:", keyCombo, this), 1, 3);
    layout->addWidget(keyCombo, 1, 4);

    auto* comms = new QGridLayout(commsGroup);
    comms->addWidget(Label("&Product address:", productAddress, commsGroup), 0, 0);
    comms->addWidget(productAddress, 0, 1);
    comms->addWidget(Label("Comms type:", commsType, commsGroup), 0, 2);
    comms->addWidget(commsType, 0, 3);
    comms->addWidget(Label("&System address:", systemAddress, commsGroup), 1, 0);
    comms->addWidget(systemAddress, 1, 1);
    comms->setColumnStretch(3, 1);
    // Rows 2 to 9 stay empty here; the typeable page puts its own fields into rows 2 to 5.
    layout->addWidget(commsGroup, 10, 1, 1, 4);

    auto* information = new QGridLayout(informationGroup);
    serialLabel = Label("Serial number:", serial, informationGroup);
    information->addWidget(serialLabel, 0, 0);
    information->addWidget(serial, 0, 1);
    information->addWidget(properties, 1, 0, 1, 2);
    information->addWidget(noteIcon, 2, 0, Qt::AlignTop);
    information->addWidget(note, 2, 1);
    information->setColumnStretch(1, 1);
    information->setRowStretch(1, 1);
    layout->addWidget(informationGroup, 11, 1, 1, 4);
    layout->setColumnStretch(2, 1);
    layout->setColumnStretch(4, 1);
    layout->setRowStretch(11, 1);

    connect(keyCombo, &QComboBox::currentIndexChanged, this, &CIdentificationPage::OnKeyChanged);
}

// Looked up by control number at each call, so the result is whichever widget carries the number
// at that time.
QWidget* CIdentificationPage::GetNoteIcon() const
{
    return GetDlgItem(this, IDC_NOTE_ICON);
}

// Numbers without a name of their own are shown with a "C" behind them, so 7 gives "7C".
Util::String CIdentificationPage::CommsTypeText(int type)
{
    switch (type) {
    case 0:
        return "None";
    case 1:
        return "CD";
    case 2:
        return "Radio";
    case 3:
        return "CD/DVD";
    case 4:
        return "TSS";
    case 9:
        return "PreAmp";
    case 10:
        return "Internal";
    default:
        return Util::String::Format("%dC", type);
    }
}

int CIdentificationPage::SelectedKey() const
{
    return keyCombo->currentIndex() < 0 ? kNoSourceKey : static_cast<int>(GetComboSelectedData(keyCombo));
}

bool CIdentificationPage::OnInitDialog()
{
    shownKey = product.GetSourceIndex();
    CPropertyPageBase::OnInitDialog();
    if (product.GetSerialNumber().empty()) {
        serial->hide();
        serialLabel->hide();
    }
    for (int address = 0; address < kAddresses; ++address)
        systemAddress->addItem(ToQString(Util::String::Format("%d", address + 1)), address);

    // A product without the MakersProduct flag has no communications group, and one that is not a
    // selectable source shows it greyed. In both cases the product address list stays empty, so
    // saving leaves that address alone.
    if (!product.HasTypeFlag(TypeFlags::MakersProduct)) {
        commsGroup->hide();
    } else if (!product.IsSelectableSource()) {
        commsGroup->setEnabled(false);
    } else {
        std::array<bool, kAddresses> used{};
        product.FindFreeProductAddress(used, 0);
        // The product's own address is offered even when it is marked as used; otherwise
        // OnSetActive would select the first entry instead and OK would move the product. With 0,
        // 2 and 5 used and 2 its own, the list shows 2, 3, 4, 5, 7 and 8.
        for (int address = 0; address < kAddresses; ++address)
            if (!used[static_cast<std::size_t>(address)] || address == product.GetProductAddress())
                productAddress->addItem(ToQString(Util::String::Format("%u", address + 1)), address);
        productAddress->setEnabled(productAddress->count() > 0);
    }

    if (product.CanHaveSourceKey()) {
        {
            // Adding the first entry to an empty combo selects it and emits currentIndexChanged.
            // The blocker keeps OnKeyChanged from running on a half-filled list.
            const QSignalBlocker quiet(keyCombo);
            keyCombo->addItem(QStringLiteral("<none>"), kNoSourceKey);
            const int* keys = KeysInShownOrder();
            for (int at = 0; at < kSourceKeyCount; ++at) {
                const int key = keys[at];
                // A key held by another product is left out, while the product's own key stays in
                // the list so that it can be selected below.
                const CProduct* holder = CProduct::GetPexilKeyProduct(key);
                if (holder && holder != &product)
                    continue;
                keyCombo->addItem(ToQString(Util::String::Format("%d [%s]", ShownKeyNumber(key),
                                                                 GetPexilKeyLegend(key).c_str())),
                                  key);
            }
            SelectData(keyCombo, shownKey);
        }
        if (shownKey != kNoSourceKey)
            legend->setText(ToQString(GetPexilKeyLegend(shownKey)));
        shownKey = SelectedKey();
        OnKeyChanged();
        // Kept as the starting point for DoDataExchange, which tells ChangeSourceKey whether the
        // legend was altered.
        legendFound = ToLatin1(legend->text());
    } else {
        const QSignalBlocker quiet(keyCombo);
        keyCombo->addItem(QStringLiteral("<none>"), kNoSourceKey);
        legend->setText(QStringLiteral("n/a"));
        // Disabling the legend also keeps "n/a" from being saved as the product's name, because
        // DoDataExchange takes the name from an enabled legend only.
        legend->setEnabled(false);
        keyCombo->setCurrentIndex(0);
        keyCombo->setEnabled(false);
    }
    // Comes after the branches above because they may have enabled the product address. The lists
    // stay filled, so the selected values are still written back unchanged on OK.
    if (product.GetProductType() == ProductRoles::FalvoTuner()) {
        productAddress->setEnabled(false);
        systemAddress->setEnabled(false);
    }
    return true;
}

// Runs on a new choice in the combo and once from OnInitDialog. Without a key the legend is locked
// and shows the product's name, if it has one. Choosing a different key replaces the legend,
// including one typed by the user, with the text MakeKeyLegend gives for that key.
void CIdentificationPage::OnKeyChanged()
{
    const int key = SelectedKey();
    const bool changed = key != shownKey;
    if (key == kNoSourceKey) {
        legend->setEnabled(false);
        if (changed)
            legend->clear();
        if (!product.GetName().empty())
            legend->setText(ToQString(product.GetName()));
    } else {
        legend->setEnabled(true);
        if (changed)
            legend->setText(ToQString(product.MakeKeyLegend(key)));
    }
    // Updated last, because the comparison above needs the previous key.
    shownKey = key;
}

// Expects the combos to have been filled by OnInitDialog, since it selects the product's current
// addresses in them. It also decides between the property list and the note: an identified product
// gets the list, an unidentified one the note.
bool CIdentificationPage::OnSetActive()
{
    const bool result = CPropertyPageBase::OnSetActive();
    QWidget* noteIcon = GetNoteIcon();
    // The constructor made this a plain QWidget, so the symbol is set only if the widget now
    // bearing the number is a CWndIcon.
    if (auto* icon = dynamic_cast<CWndIcon*>(noteIcon))
        icon->SetStandardIcon(ICON_INFORMATION);
    if (product.HasTypeFlag(TypeFlags::Comms)) {
        informationGroup->show();
        if (product.GetIdentity().IsIdentified()) {
            properties->Refresh();
            // The row count is read after Refresh, so a list that turns out empty is hidden.
            properties->setVisible(properties->GetRowCount() > 0);
            note->hide();
            noteIcon->hide();
        } else {
            note->show();
            noteIcon->show();
            properties->hide();
        }
    } else {
        for (QWidget* control : std::initializer_list<QWidget*>{note, noteIcon, properties})
            if (control)
                control->hide();
        // Without the Comms flag the serial number is the one thing left in the group, so the
        // group is shown only when there is one.
        informationGroup->setVisible(!product.GetSerialNumber().empty());
    }
    serial->setText(ToQString(product.GetSerialNumber()));
    SelectData(productAddress, product.GetProductAddress());
    SelectData(systemAddress, product.GetSystemAddress());
    return result;
}

// Checked whenever the sheet is idle, so no edit signal is needed: OK is greyed while a key is
// chosen and its legend is empty.
void CIdentificationPage::OnKickIdle()
{
    CPropertyPageBase::OnKickIdle();
    if (CPropertySheetBase* owner = GetSheet())
        if (QWidget* ok = GetDlgItem(owner, IDOK))
            ok->setEnabled(SelectedKey() == kNoSourceKey || !legend->text().isEmpty());
}

// Runs in two directions. With saveAndValidate false it fills in the comms type and nothing else,
// as the other controls are set in OnInitDialog and OnSetActive. With it true, the page is written
// to the product.
void CIdentificationPage::DoDataExchange(CDataExchange* exchange)
{
    CPropertyPageBase::DoDataExchange(exchange);
    if (!exchange->saveAndValidate) {
        commsType->setText(ToQString(CommsTypeText(product.GetCommsType())));
        return;
    }
    CWaitCursor wait;
    // A product with neither a possible source key nor fixed connectors gets nothing saved from
    // here, addresses included.
    if (!product.CanHaveSourceKey() && !product.HasFixedConnectors())
        return;
    const Util::String text = DDX_Latin1(exchange, IDC_LEGEND, legend->text());
    const int newKey = SelectedKey();
    // The key change can be refused, so it is tried before the addresses and the name are written.
    // PrepareCtrl first names the key combo as the control concerned.
    if (newKey != product.GetSourceIndex()) {
        exchange->PrepareCtrl(IDC_KEY);
        if (!ChangeSourceKey(product, newKey, text, text != legendFound))
            exchange->Fail();
        // A later save from the same page then compares with the legend that was stored now.
        legendFound = text;
    }
    if (productAddress->currentIndex() >= 0)
        product.SetProductAddress(static_cast<int>(GetComboSelectedData(productAddress)));
    // The system address is set only on a product that has a root item.
    if (systemAddress->currentIndex() >= 0 && product.GetRootItem())
        product.SetSystemAddress(static_cast<int>(GetComboSelectedData(systemAddress)));
    // The legend is disabled while no key is chosen, so the name shown there for information is
    // not written back.
    if (legend->isEnabled() && !text.empty()) {
        const Util::String before = product.GetDisplayName();
        product.SetName(text);
        // The display names before and after are compared, so a new name that leaves the shown one
        // as it was causes no redraw.
        if (before != product.GetDisplayName())
            product.RefreshWindow();
    }
}

// --- the page of a product with user types ---

CTypeableIdentificationPage::CTypeableIdentificationPage(CPropertySheetBase* sheet, CTypeable& typeable)
    : CIdentificationPage(sheet, *typeable.GetProduct(), "Identification", IDD_TYPEABLE), typeable(typeable),
      dealer(new CLatin1Edit(MAX_NAME, this)), customer(new CLatin1Edit(MAX_NAME, this)),
      description(new QPlainTextEdit(this)), descriptionNote(new QLabel(this)),
      storeNote(new QLabel(tr("Dealer, Customer and Description are kept in the product, not in the document: "
                              "they go into it at the next File > Store."),
                           this)),
      refresh(new QPushButton(tr("Re&fresh..."), this))
{
    SetControlId(dealer, IDC_DEALER);
    SetControlId(customer, IDC_CUSTOMER);
    SetControlId(description, IDC_DESCRIPTION);
    SetControlId(refresh, IDC_REFRESH);
    // Enter in a field answers the sheet's own default button; it never reads
    // the product again because Refresh once had the focus.
    refresh->setAutoDefault(false);
    // Tab moves on to the next field instead of typing a tab character into the description.
    description->setTabChangesFocus(true);
    description->setFixedHeight(description->fontMetrics().lineSpacing() * 3 + 12);
    auto* dealerLabel = Label("&Dealer:", dealer, this);
    SetControlId(dealerLabel, IDC_DEALER_LABEL);
    auto* customerLabel = Label("C&ustomer:", customer, this);
    SetControlId(customerLabel, IDC_CUSTOMER_LABEL);
    auto* descriptionLabel = Label("D&escription:", description, this);
    SetControlId(descriptionLabel, IDC_DESCRIPTION_LABEL);
    QGridLayout* grid = GetLayout();
    grid->addWidget(dealerLabel, 2, 1);
    grid->addWidget(dealer, 2, 2);
    grid->addWidget(customerLabel, 2, 3);
    grid->addWidget(customer, 2, 4);
    grid->addWidget(descriptionLabel, 3, 1, Qt::AlignTop);
    grid->addWidget(description, 3, 2, 1, 3);
    descriptionNote->setWordWrap(true);
    descriptionNote->hide();
    grid->addWidget(descriptionNote, 4, 2, 1, 2);
    grid->addWidget(refresh, 4, 4, Qt::AlignRight);
    storeNote->setWordWrap(true);
    grid->addWidget(storeNote, 5, 1, 1, 4);
    // The note about where the texts are kept is also given to screen readers as the description
    // of the three fields.
    for (QWidget* field : std::initializer_list<QWidget*>{dealer, customer, description})
        field->setAccessibleDescription(storeNote->text());
    // UpdateView shows and hides these together. Refresh is left out, so it stays available for a
    // product not yet identified.
    directoryControls = {dealer, customer, description, dealerLabel, customerLabel, descriptionLabel, storeNote};

    // A description the directory's lines cannot keep as it is typed is
    // refused as it is typed; the text the product holds stays as it came.
    connect(description, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = description->toPlainText();
        // The comparison with the accepted text comes first, so a text loaded from the product
        // passes even if KeepsDescription would refuse it.
        if (text == acceptedDescription || CTypeable::KeepsDescription(NormaliseDescription(ToLatin1(text)))) {
            acceptedDescription = text;
            descriptionNote->hide();
            return;
        }
        // Works out where the cursor stood before the refused input. Pasting 10 characters at
        // position 20 leaves the cursor at 30; subtracting 10 gives 20 again. A deletion makes the
        // difference negative, which counts as 0, and the clamp keeps the position inside the
        // restored text.
        const int typed = static_cast<int>(text.size() - acceptedDescription.size());
        const int cursor = description->textCursor().position() - std::max(typed, 0);
        // Putting the old text back emits textChanged too, which would run this handler again from
        // within itself.
        const QSignalBlocker quiet(description);
        description->setPlainText(acceptedDescription);
        QTextCursor restored = description->textCursor();
        restored.setPosition(std::clamp(cursor, 0, static_cast<int>(acceptedDescription.size())));
        description->setTextCursor(restored);
        descriptionNote->setText(tr("The product shows the description on five lines of 15 characters, "
                                    "broken between words: this text does not fit them."));
        descriptionNote->show();
        description->setAccessibleDescription(descriptionNote->text());
        MessageBeep();
    });
}

// Turns line breaks into spaces, reduces runs of spaces to one and trims the ends: "Gate 4", a CR
// LF, then "  North " becomes "Gate 4 North". Both the check while typing and the save use it, so
// they judge the same text.
Util::String CTypeableIdentificationPage::NormaliseDescription(const Util::String& text)
{
    Util::String result;
    for (char character : text) {
        const char each = character == '\r' || character == '\n' ? ' ' : character;
        if (each == ' ' && !result.empty() && result.back() == ' ')
            continue;
        result += each;
    }
    return result.Trim();
}

bool CTypeableIdentificationPage::OnInitDialog()
{
    CIdentificationPage::OnInitDialog();
    CProduct& product = GetProduct();
    // For these products the customer field is greyed, but its text is still read and written back
    // on saving.
    if (product.IsMirta() || product.IsVexa() || product.IsSorvek())
        customer->setEnabled(false);
    return true;
}

bool CTypeableIdentificationPage::OnSetActive()
{
    // Must precede the base call: UpdateView shows the note for any unidentified product, and the
    // base then hides it again for one without the Comms flag.
    UpdateView();
    return CIdentificationPage::OnSetActive();
}

// The directory fields and the note take turns: the fields appear once the product is identified,
// the note and its icon until then.
void CTypeableIdentificationPage::UpdateView()
{
    const bool identified = GetProduct().GetIdentity().IsIdentified();
    for (QWidget* control : directoryControls)
        control->setVisible(identified);
    note->setVisible(!identified);
    if (QWidget* noteIcon = GetNoteIcon())
        noteIcon->setVisible(!identified);
}

bool CTypeableIdentificationPage::OnCommand(int id)
{
    if (id == IDC_REFRESH) {
        OnRefresh();
        return true;
    }
    return CIdentificationPage::OnCommand(id);
}

void CTypeableIdentificationPage::OnRefresh()
{
    const std::unique_ptr<COrletDialog> dialog =
        OpenOperationWindow(ProductOperation::RefreshTypes, {typeable.GetProduct(), &typeable}, this);
    // What was read shows at once, however the dialog is closed afterwards.
    connect(qobject_cast<CRefreshTypeInfoDialog*>(dialog.get()), &CRefreshTypeInfoDialog::ProductRead, this, [this] {
        // Loads the fields from the typeable again, so text typed but not yet saved gives way to
        // what was read.
        UpdateData(false);
        UpdateView();
        properties->Refresh();
    });
    dialog->DoModal();
    // Refreshed once more after the dialog closes, which also covers a run in which ProductRead
    // was never emitted.
    properties->Refresh();
    setFocus();
}

void CTypeableIdentificationPage::DoDataExchange(CDataExchange* exchange)
{
    // The base part runs first in both directions; when saving, the key, addresses and name are
    // therefore handled before the texts below.
    CIdentificationPage::DoDataExchange(exchange);
    if (!exchange->saveAndValidate) {
        Util::String number;
        if (const CItem* item = GetProduct().GetItem("Serial number"))
            number = item->GetText();
        // Characters outside printable ASCII, 0x20 to 0x7E, are shown as question marks. An empty
        // number leaves the label as it was.
        for (char& character : number)
            if (static_cast<unsigned char>(character) < 0x20 || static_cast<unsigned char>(character) > 0x7E)
                character = '?';
        if (auto* serialText = qobject_cast<QLabel*>(GetDlgItem(this, IDC_SERIAL)); serialText && !number.empty())
            serialText->setText(ToQString(number));
        dealer->setText(ToQString(typeable.GetDealer()));
        customer->setText(ToQString(typeable.GetCustomer()));
        // heldDescription stays as loaded and tells a save whether the text was changed, while
        // acceptedDescription moves along with the typing. Both are set before the field receives
        // the text.
        heldDescription = ToQString(typeable.GetDescription());
        acceptedDescription = heldDescription;
        const QSignalBlocker quiet(description);
        description->setPlainText(heldDescription);
        return;
    }
    const Util::String dealerText = DDX_Latin1(exchange, IDC_DEALER, dealer->text());
    const Util::String customerText = DDX_Latin1(exchange, IDC_CUSTOMER, customer->text());
    // The lines the product holds are written again only when changed: five
    // full lines read back longer than a text typed may be.
    const bool changed = description->toPlainText() != heldDescription;
    const Util::String text = NormaliseDescription(DDX_Latin1(exchange, IDC_DESCRIPTION, description->toPlainText()));
    // An unchanged description skips the check, so a product whose own text would not pass can
    // still have its other fields saved.
    if (changed && !CTypeable::KeepsDescription(text)) {
        exchange->PrepareCtrl(IDC_DESCRIPTION);
        // The limit named is the five lines of 15 characters, but KeepsDescription decides, so a
        // shorter text that breaks badly between words can be refused as well.
        ShowMessageBox(tr("The description may not exceed 75 characters in length."), QString(),
                       MB_OK | MB_ICONEXCLAMATION);
        exchange->Fail();
    }
    // The texts live in the product's type directory, which a store writes
    // and a save does not: they are no change of the document, and the page
    // says where they go.
    typeable.SetDealer(dealerText);
    // Dealer and customer are written at every save, the description only after an edit.
    typeable.SetCustomer(customerText);
    if (changed)
        typeable.SetDescription(text);
}

#include "moc_IdentificationPage.cpp"
