/*
 * Shows and edits one loudspeaker on a page, with its connections on a second page of the sheet.
 * On opening, the page fills the type combo, which takes the loudspeaker out of the system for a
 * moment and then rewires it, writes the value lines and puts the settings list in the
 * placeholder's place. A newly chosen type reaches the loudspeaker only when the data exchange
 * saves, after the settings and the partner's treatment have been written. The page holds a
 * reference to the loudspeaker, which must therefore outlive it.
 */
#include "ui/editors/SpeakerPropertiesSheet.h"

#include "model/items/Item.h"
#include "model/products/ModelDocument.h"
#include "model/products/Product.h"
#include "model/products/ProductType.h"
#include "model/products/SystemState.h"
#include "model/system/BassConfig.h"
#include "model/system/ControllerSpeakerSettings.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerPositions.h"
#include "model/system/SpeakerWiring.h"
#include "ui/editors/SpeakerPropertyList.h"
#include "ui/editors/SpeakerTypeChoices.h"
#include "ui/productspage/connections/ConnectionsPage.h"
#include "uiframework/core/DataExchange.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/lists/CellEdit.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace MFCUtil;

namespace {

// A missing first product counts as not Falvo, so callers need no null test of their own.
bool FirstProductIsFalvo()
{
    const CProduct* first = GetFirstProduct();
    return first && first->IsOfClass(ProductClass::Falvo);
}

// Null means either that the loudspeaker has no output folder or that the folder has no item of
// that name. Callers treat both alike and must test the result.
CItem* FolderItem(const CSpeaker& speaker, const char* name)
{
    CItem* folder = speaker.GetOutputItem();
    return folder ? folder->Find(name) : nullptr;
}

// Three texts, one per speaker layout, joined with "/"; one when they agree.
Util::String PerLayout(const Util::String (&texts)[3])
{
    // Small, Small, Large gives "Small/Small/Large", while three times Small gives just "Small".
    if (texts[0] == texts[1] && texts[1] == texts[2])
        return texts[0];
    return texts[0] + "/" + texts[1] + "/" + texts[2];
}

}  // namespace

CSpeakerPropertiesPage::CSpeakerPropertiesPage(CPropertySheetBase* sheet, CSpeaker& speaker)
    : CPropertyPageBase(sheet, IDD, "General"),
      typeCombo(new QComboBox(this)),
      speaker(speaker),
      placeholder(new QWidget(this)),
      location(new QLabel(this)),
      channel(new QLabel(this)),
      treatmentLabel(new QLabel(QStringLiteral("Treatment:"), this)),
      treatment(new QLabel(this))
{
    SetControlId(placeholder, IDC_PLACEHOLDER);
    SetControlId(typeCombo, IDC_TYPE);
    SetControlId(location, IDC_LOCATION);
    SetControlId(channel, IDC_CHANNEL);
    SetControlId(treatment, IDC_TREATMENT);
    SetControlId(treatmentLabel, IDC_TREATMENT_LABEL);
    typeCombo->setToolTip(QStringLiteral("The type of the speaker."));
    treatment->setWordWrap(true);
    placeholder->setMinimumSize(320, 160);

    auto* form = new QFormLayout;
    auto* typeLabel = new QLabel(QStringLiteral("Type:"), this);
    typeLabel->setBuddy(typeCombo);
    form->addRow(typeLabel, typeCombo);
    auto* locationLabel = new QLabel(QStringLiteral("Location:"), this);
    auto* channelLabel = new QLabel(QStringLiteral("Channel:"), this);
    form->addRow(locationLabel, location);
    form->addRow(channelLabel, channel);
    form->addRow(treatmentLabel, treatment);
    // Each value is read with its label (a reader's "labelled by"); a value
    // takes no focus, so no letter goes to its label.
    for (const auto& [label, value] : {std::pair{locationLabel, location}, std::pair{channelLabel, channel},
                                       std::pair{treatmentLabel, treatment}})
        label->setBuddy(value);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(placeholder, 1);
    // Qt sends activated for a choice made by the user, not for setCurrentIndex, so filling the
    // combo does not run OnTypeChanged and leaves the Treatment item alone.
    connect(typeCombo, &QComboBox::activated, this, [this] { OnTypeChanged(); });
}

CSpeakerPropertiesPage::~CSpeakerPropertiesPage()
{
    // An open cell editor reports to the list, which goes away with this page. It is cancelled
    // while the list still exists, and only if it belongs to this list, so an edit in another
    // window goes on.
    if (CCellEdit* editor = GetCurrentCellEdit(); editor && list && editor->GetNotifyWindow() == list)
        editor->CancelEdit();
}

const CSpeakerType* CSpeakerPropertiesPage::GetChosenType() const
{
    // Each combo entry carries its type as a const void pointer, so the cast must match what
    // FillTypes stored. An empty combo has index -1 and gives null.
    const int index = typeCombo->currentIndex();
    return index < 0 ? nullptr
                     : static_cast<const CSpeakerType*>(typeCombo->itemData(index).value<const void*>());
}

void CSpeakerPropertiesPage::FillTypes()
{
    const SpeakerTypeChoices choices = ListSpeakerTypeChoices(speaker);
    for (const CSpeakerType* type : choices.types)
        typeCombo->addItem(ToQString(CProductType::GetName(type)), QVariant::fromValue<const void*>(type));
    // The selected index is 0 even when the list of types is empty, so it is applied only when
    // there is an entry to select.
    if (typeCombo->count() > 0)
        typeCombo->setCurrentIndex(choices.selected);
    // The loudspeaker and its partner are back; wire the system afresh.
    if (CSpeaker* partner = speaker.GetPartner())
        partner->GetConnections().DisconnectAll();
    ResetAutoWiringDone();
    RewireAllSpeakers();
}

void CSpeakerPropertiesPage::CreateList()
{
    // Without an output folder there are no settings to list. The list pointer then stays null for
    // the life of the page, which is why the destructor and OnTypeChanged test it.
    if (!speaker.GetOutputItem()) {
        placeholder->hide();
        return;
    }
    list = new CSpeakerPropertyList(speaker, this);
    // The list takes the placeholder's place in the layout.
    if (QLayout* own = layout())
        delete own->replaceWidget(placeholder, list);
    // replaceWidget hands back the layout item that held the placeholder and leaves the widget
    // itself alive, so the two are deleted separately.
    delete placeholder;
    placeholder = nullptr;
    SetControlId(list, IDC_LIST);
    list->setAccessibleName(QStringLiteral("Speaker properties"));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    const CProduct* controller = GetFirstProduct();
    if (controller && controller->IsFalvoFamily())
        list->SetEmptyText("Properties are not available unless the controller is in surround mode");
    // The handler is called from the list's SetCellText, so an edit in the list also brings the
    // treatment line above it up to date.
    list->SetChangeHandler([this] { UpdateSizeText(); });
    list->Refresh();
}

bool CSpeakerPropertiesPage::OnInitDialog()
{
    CPropertyPageBase::OnInitDialog();
    FillTypes();
    UpdateSizeText();
    CreateList();
    AssignMnemonics();
    // The location, channel and treatment lines show values: they name no
    // control, and their texts stay as written.
    for (QLabel* value : {location, channel, treatment})
        value->setBuddy(nullptr);
    // Written a second time because AssignMnemonics has run since the first, so the value lines
    // end with exactly the texts made by UpdateSizeText.
    UpdateSizeText();
    return false;
}

bool CSpeakerPropertiesPage::OnSetActive()
{
    const bool result = CPropertyPageBase::OnSetActive();
    typeCombo->setFocus();
    return result;
}

void CSpeakerPropertiesPage::UpdateSizeText()
{
    // A position outside the table of names leaves the location line empty instead of reading past
    // the table.
    const int position = speaker.GetPosition();
    location->setText(QString::fromLatin1(position >= 0 && position < kPositionCount ? SpeakerPositionNames[position]
                                                                                      : ""));
    // Channel indexes count from 0 and the page counts from 1, so index 0 is shown as "1".
    channel->setText(QString::number(GetOutputChannelIndex(position, speaker.IsSubwoofer()) + 1));

    Util::String text;
    const CProduct* first = GetFirstProduct();
    if (first && (first->IsHovanFamily() || first->IsTavin())) {
        Util::String each[3];
        // An ordinary loudspeaker is described by its size in each of the three layouts, a
        // subwoofer at the front centre by the name of each layout's bass feed. For a subwoofer at
        // another position the text stays empty, and that hides the line.
        if (!speaker.IsSubwoofer()) {
            for (int layout = 0; layout < 3; ++layout)
                each[layout] = speaker.IsSmallForOutput(layout) ? "Small" : "Large";
            text = PerLayout(each);
        } else if (position == CSpeakerType::FrontCentre) {
            for (int layout = 0; layout < 3; ++layout)
                each[layout] = CBassConfig::Get(layout).GetFeedName();
            text = PerLayout(each);
        }
    }
    const bool shown = !text.empty();
    // When there is nothing to show, the old text stays in the hidden label; visibility alone
    // tells whether it is current.
    if (shown)
        treatment->setText(ToQString(text + " (see Bass Management page for more details)"));
    treatment->setVisible(shown);
    treatmentLabel->setVisible(shown);
}

void CSpeakerPropertiesPage::OnTypeChanged()
{
    // With other controllers, and for subwoofers, the choice has no effect until the exchange
    // saves it.
    if (!FirstProductIsFalvo() || speaker.IsSubwoofer())
        return;
    const CSpeakerType* chosen = GetChosenType();
    if (CItem* item = FolderItem(speaker, "Treatment"); item && chosen)
        item->SetValue(chosen->HasFlag(SpeakerTypeFlags::FullRange) ? 1 : 0);
    // The item was set directly and not through the list's SetCellText, so the list does not know
    // of the change and has to be repainted to show it.
    update();
    if (list)
        list->viewport()->update();
}

void CSpeakerPropertiesPage::DoDataExchange(CDataExchange* exchange)
{
    CPropertyPageBase::DoDataExchange(exchange);
    const bool save = exchange->saveAndValidate;
    // Only a Falvo system passes the treatment through here. Saving carries it from this
    // loudspeaker to its partner; loading sets it from the output group.
    if (speaker.GetOutputItem() && FirstProductIsFalvo()) {
        if (save) {
            UpdateSpeakerSettings();
            if (CSpeaker* partner = speaker.GetPartner()) {
                CItem* own = FolderItem(speaker, "Treatment");
                // The partner is given a plain 0 or 1: any value other than 0 becomes 1, while a
                // subwoofer or a missing item gives 0.
                const bool small = !speaker.IsSubwoofer() && own && own->GetValue() != 0;
                if (CItem* other = FolderItem(*partner, "Treatment"))
                    other->SetValue(small ? 1 : 0);
            }
            // Runs after both folders are written, so the flags are worked out from the new values
            // of the pair.
            GetModelDocument().UpdateSystemFlags();
        } else if (!speaker.IsSubwoofer()) {
            const CItem* group = GetFalvoOutputGroupItem(speaker.GetPosition(), false);
            const int value = group ? group->GetValue() : 0;
            // Group values 2 and 4 give 1, and others, such as 0, 1 or 3, give 0. A missing group
            // was read as 0 above and so gives 0 as well.
            if (CItem* item = FolderItem(speaker, "Treatment"))
                item->SetValue(value == 2 || value == 4 ? 1 : 0);
        }
    }
    if (save) {
        // A null choice, which comes from an empty combo, leaves the loudspeaker's type as it is.
        const CSpeakerType* chosen = GetChosenType();
        if (chosen && chosen != speaker.GetSpeakerType())
            ChangeSpeakerType(&speaker, chosen);
    }
}

CSpeakerPropertiesSheet::CSpeakerPropertiesSheet(CSpeaker& speaker, QWidget* parent)
    : CPropertySheetBase("Speaker Properties", parent, 0), speakerPage(new CSpeakerPropertiesPage(this, speaker))
{
    AddPage(speakerPage);
    AddPage(new CConnectionsPage(this, &speaker.GetConnections()));
}

bool CSpeakerPropertiesSheet::OnInitDialog()
{
    const bool result = CPropertySheetBase::OnInitDialog();
    ShowCloseOnly();
    return result;
}

#include "moc_SpeakerPropertiesSheet.cpp"
