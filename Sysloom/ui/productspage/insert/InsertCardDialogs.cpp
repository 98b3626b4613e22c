/*
 * Lets the user pick a card for a card container, narrowing the container's allowed types to those
 * that can still be added and that suit a loudspeaker or a wanted connection. In both dialogs
 * OnInitDialog fills the card list, and a change of card refills the lists that depend on it.
 * DoDataExchange copies the selections into the chosen fields on the saving pass, and the getters
 * answer from those. The first dialog then fits the card itself in OnOK; the second leaves the
 * container alone and only reports the choice. A dialog with no card to offer ends as cancelled.
 */
#include "ui/productspage/insert/InsertCardDialogs.h"

#include "model/products/ModelDocument.h"
#include "model/products/Product.h"
#include "model/system/CardContainer.h"
#include "model/system/CardType.h"
#include "model/system/Connection.h"
#include "model/system/Speaker.h"
#include "ui/productspage/WndJumpers.h"
#include "ui/operations/TypeChoiceParts.h"
#include "ui/productspage/insert/InsertParts.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace MFCUtil;
using namespace InsertParts;

namespace {

// Type flag: the instance is not chosen but follows from the number of such cards already in the
// container.
constexpr std::uint32_t kNumberedByCount = 0x10000;
// Type flag: the user picks among the free instances. It is looked at only when kNumberedByCount
// is not set.
constexpr std::uint32_t kSeveralInstances = 0x2000;
constexpr int kInstances = 8;

QString CardEntryText(const CCardType& type)
{
    return ToQString(Util::String::Format("%s [%s]", type.GetCode().c_str(), type.GetDescription().c_str()));
}

}  // namespace

// --- "Add Card" ---

CInsertCardDialog::CInsertCardDialog(CCardContainer& container, QWidget* parent)
    : CInsertCardDialog(container, nullptr, {}, parent)
{
}

// A null speaker switches the drive test off, and an empty prompt gets the standard text in
// OnInitDialog. The container and the speaker are held by reference and pointer, so both must
// outlive the dialog. The picture stays null until OnInitDialog makes it.
CInsertCardDialog::CInsertCardDialog(CCardContainer& container, const CSpeaker* speaker, const Util::String& prompt,
                                     QWidget* parent)
    : CDialogBase(IDD, parent),
      container(container),
      speaker(speaker),
      prompt(prompt),
      promptText(MakeText({}, this, 44)),
      cardCombo(MakeCombo(this, IDC_CARD_TYPE)),
      jumperLabel(new QLabel(QStringLiteral("Jumper:"), this)),
      jumperCombo(MakeCombo(this, IDC_JUMPER)),
      picture(nullptr)
{
    setWindowTitle(QStringLiteral("Add Card"));
    SetControlId(promptText, IDC_PROMPT);
    SetControlId(jumperLabel, IDC_JUMPER_LABEL);
    // Keeps the cell beside the choices until OnInitDialog finds it by its id and puts the picture
    // there.
    auto* placeholder = new QWidget(this);
    SetControlId(placeholder, IDC_PICTURE);

    auto* choices = new QGridLayout;
    choices->addWidget(MakeInfoIcon(this), 0, 0, Qt::AlignTop);
    choices->addWidget(promptText, 0, 1, 1, 2);
    choices->addWidget(new QLabel(QStringLiteral("Card type:"), this), 1, 1);
    choices->addWidget(cardCombo, 1, 2);
    choices->addWidget(jumperLabel, 2, 1);
    choices->addWidget(jumperCombo, 2, 2);
    choices->setRowStretch(3, 1);
    auto* row = new QHBoxLayout;
    row->addLayout(choices, 1);
    row->addWidget(placeholder);
    auto* layout = new QVBoxLayout(this);
    // The window follows its size hint, so it adapts when the lists widen or the picture is
    // hidden, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(row);
    layout->addLayout(MakeOkCancelRow(this));

    connect(cardCombo, &QComboBox::currentIndexChanged, this, [this] { OnCardChanged(); });
    connect(jumperCombo, &QComboBox::currentIndexChanged, this, [this] { OnJumperChanged(); });
}

bool CInsertCardDialog::Drives(const CCardType& type, int instance) const
{
    return !speaker || type.CanDriveSpeaker(speaker, instance);
}

bool CInsertCardDialog::OnInitDialog()
{
    // The picture of the card's jumpers stands where its placeholder is.
    picture = new CWndJumpers(this);
    QWidget* placeholder = GetDlgItem(this, IDC_PICTURE);
    picture->setFixedSize(picture->sizeHint());
    // replaceWidget searches the nested row too and hands back the old layout item, which the
    // caller owns. That item does not own the placeholder widget, hence the second delete.
    delete layout()->replaceWidget(placeholder, picture);
    delete placeholder;
    // The picture takes over the id only after the placeholder is gone, so the two never share it.
    SetControlId(picture, IDC_PICTURE);

    // The first entry added to an empty combo box makes itself current and would signal a change
    // while the list is still being filled. The signals stay blocked until this method returns.
    const QSignalBlocker quiet(cardCombo);
    if (const CCardType* const* allowed = container.GetAllowedCardTypes())
        for (; *allowed; ++allowed) {
            const CCardType& type = **allowed;
            if (!container.CanAddCard(&type, nullptr))
                continue;
            if (speaker) {
                // With a loudspeaker, a type is offered only if at least one instance is both free
                // and able to drive it. With instances 0 and 1 taken and 2 able to drive it, the
                // loop stops after 2 and keeps the type.
                bool drivable = false;
                for (int instance = 0; instance < kInstances && !drivable; ++instance)
                    drivable = !container.FindCard(&type, instance) && Drives(type, instance);
                if (!drivable)
                    continue;
            }
            AddEntry(*cardCombo, CardEntryText(type), &type);
        }
    // Also reached when the container has no list of allowed types.
    if (cardCombo->count() == 0) {
        EndDialog(IDCANCEL);
        return true;
    }
    cardCombo->setFocus();
    cardCombo->setCurrentIndex(0);
    // Called by hand because the blocked combo box does not report its first selection.
    OnCardChanged();

    const Util::String name = container.GetProduct()->GetDefaultName();
    Util::String text = prompt.empty() ? Util::String::Format("Please select a card to add to the %s. If the card has "
                                                               "user-selectable jumpers, you can choose the setting now.",
                                                               name.c_str())
                                       : prompt;
    // The warning is added to the caller's own prompt as well as to the standard text.
    if (container.GetProduct()->IsFetched()) {
        infoBanner.SetStandardIcon(ICON_WARNING);
        text += Util::String::Format(" You must ensure that the type of card physically fitted to the %s and its "
                                     "jumper setting, if appropriate, matches your choice.",
                                     name.c_str());
    }
    promptText->setText(ToQString(text));
    CDialogBase::OnInitDialog();
    return false;
}

// Rebuilds the jumper list for the selected card and brings the picture into line with it. A type
// with neither flag, or no type at all, leaves the list empty and the picture hidden.
void CInsertCardDialog::OnCardChanged()
{
    const CCardType* type = SelectedEntry<CCardType>(*cardCombo);
    // Keeps OnJumperChanged from running on a half-built list; the picture is set once below.
    const QSignalBlocker quiet(jumperCombo);
    jumperCombo->clear();
    bool byCount = false;
    if (type && (type->GetFlags() & kNumberedByCount)) {
        // The text counts from one and the stored instance from zero: with two such cards present
        // the single entry reads "3" and stands for instance 2.
        const int next = container.CountCards(type);
        AddNumber(*jumperCombo, QString::number(next + 1), next);
        byCount = true;
    } else if (type && (type->GetFlags() & kSeveralInstances)) {
        // Leaves out instances that are taken, that cannot drive the loudspeaker or that have no
        // jumper description. The instance is stored with the entry because its position in the
        // list can differ from it: with 0 taken, the first entry may be instance 1.
        for (int instance = 0; instance < kInstances; ++instance) {
            if (container.FindCard(type, instance) || !Drives(*type, instance))
                continue;
            const Util::String text = type->DescribeJumper(instance);
            if (!text.empty())
                AddNumber(*jumperCombo, ToQString(text), instance);
        }
    }
    if (jumperCombo->count() > 0)
        jumperCombo->setCurrentIndex(0);
    const bool choice = jumperCombo->count() > 0;
    picture->SetCard(type, SelectedNumber(*jumperCombo, 0));
    picture->setVisible(choice);
    picture->update();
    // A single entry still shows the setting but leaves nothing to pick.
    jumperCombo->setEnabled(!byCount && jumperCombo->count() >= 2);
    jumperLabel->setEnabled(jumperCombo->count() > 1);
}

// Only the instance changes here; the picture keeps the card type that OnCardChanged gave it. A
// hidden picture means there is no jumper choice to show.
void CInsertCardDialog::OnJumperChanged()
{
    if (picture->isVisible()) {
        picture->SetCard(picture->GetCardType(), SelectedNumber(*jumperCombo, 0));
        picture->update();
    }
}

void CInsertCardDialog::DoDataExchange(CDataExchange* exchange)
{
    if (!exchange->saveAndValidate)
        return;
    chosenType = SelectedEntry<CCardType>(*cardCombo);
    // An empty jumper list gives -1, unlike the 0 used for drawing the picture.
    chosenInstance = SelectedNumber(*jumperCombo, -1);
}

void CInsertCardDialog::OnOK()
{
    if (!UpdateData(true))
        return;
    // DoModal answers IDOK even if the container then refuses the card, so a caller that needs to
    // know must look at the container. The document is marked modified only when the card went in.
    EndDialog(IDOK);
    if (chosenType && container.AddCard(chosenType, chosenInstance)) {
        container.InvalidateWindow();
        GetModelDocument().SetModifiedFlag();
    }
}

// --- "Insert Card": a card that makes a dropped connection ---

CInsertCardAndConnectDialog::CInsertCardAndConnectDialog(CCardContainer& container, const CConnection& wanted,
                                                         const Util::String& prompt, QWidget* parent)
    : CDialogBase(IDD, parent),
      container(container),
      wanted(wanted),
      prompt(prompt),
      promptText(MakeText({}, this, 44)),
      cardCombo(MakeCombo(this, IDC_CARD_TYPE)),
      jumperLabel(new QLabel(QStringLiteral("Jumper:"), this)),
      jumperCombo(MakeCombo(this, IDC_JUMPER)),
      connectionCombo(MakeCombo(this, IDC_CONNECTION))
{
    setWindowTitle(QStringLiteral("Insert Card"));
    SetControlId(promptText, IDC_PROMPT);
    SetControlId(jumperLabel, IDC_JUMPER_LABEL);
    auto* grid = new QGridLayout(this);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->addWidget(MakeInfoIcon(this), 0, 0, Qt::AlignTop);
    grid->addWidget(promptText, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Card type:"), this), 1, 1);
    grid->addWidget(cardCombo, 1, 2);
    grid->addWidget(jumperLabel, 2, 1);
    grid->addWidget(jumperCombo, 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("Connection:"), this), 3, 1);
    grid->addWidget(connectionCombo, 3, 2);
    grid->addLayout(MakeOkCancelRow(this), 4, 0, 1, 3);
    // Both lists depend on the card type. The jumper combo box needs no handler, as nothing else
    // here follows from it.
    connect(cardCombo, &QComboBox::currentIndexChanged, this, [this] {
        FillJumpers();
        FillConnectors();
    });
}

// Offers the types that can be added and have a connector for the wanted connection, then decides
// whether there is anything to ask. It may end the dialog at once, as cancelled with no card to
// offer or as accepted with a single possible choice.
bool CInsertCardAndConnectDialog::OnInitDialog()
{
    // The lists are filled by direct calls below, once the card list is complete.
    const QSignalBlocker quiet(cardCombo);
    if (const CCardType* const* allowed = container.GetAllowedCardTypes())
        for (; *allowed; ++allowed)
            if (container.CanAddCard(*allowed, nullptr) && (*allowed)->GetConnectors().AnyCanConnect(&wanted))
                AddEntry(*cardCombo, CardEntryText(**allowed), *allowed);
    if (cardCombo->count() == 0) {
        EndDialog(IDCANCEL);
        return true;
    }
    cardCombo->setCurrentIndex(0);
    FillJumpers();
    FillConnectors();
    if (wanted.IsOutput()) {
        // An output's card takes no jumper choice.
        RemoveControl(jumperLabel);
        RemoveControl(jumperCombo);
        // FillJumpers and StoreChoices test the combo box for null, so clearing the pointers keeps
        // later card changes away from the removed controls.
        jumperLabel = nullptr;
        jumperCombo = nullptr;
    } else if (cardCombo->count() == 1 && jumperCombo->count() <= 1) {
        // Nothing to choose.
        StoreChoices();
        // Ending the dialog here bypasses the data exchange, so the choices have to be stored
        // first. If several connectors fit, the first is taken.
        EndDialog(IDOK);
        return true;
    } else {
        jumperCombo->setFocus();
    }
    if (prompt.empty()) {
        infoBanner.hide();
        promptText->hide();
    } else {
        promptText->setText(ToQString(prompt));
    }
    CDialogBase::OnInitDialog();
    return false;
}

// Goes by the type alone: each instance from 0 to 7 with a jumper description gets an entry, and
// its number is stored with it.
void CInsertCardAndConnectDialog::FillJumpers()
{
    if (!jumperCombo)
        return;
    const CCardType* type = SelectedEntry<CCardType>(*cardCombo);
    jumperCombo->clear();
    for (int instance = 0; type && instance < kInstances; ++instance) {
        const Util::String text = type->DescribeJumper(instance);
        if (!text.empty())
            AddNumber(*jumperCombo, ToQString(text), instance);
    }
    if (jumperCombo->count() > 0)
        jumperCombo->setCurrentIndex(0);
    jumperCombo->setEnabled(jumperCombo->count() > 1);
    jumperLabel->setEnabled(jumperCombo->count() > 1);
}

// Lists the card's connectors that are compatible with the wanted connection. The entries point
// into the type's own set, which lets ConnectorIndex find the chosen one by address later.
void CInsertCardAndConnectDialog::FillConnectors()
{
    const CCardType* type = SelectedEntry<CCardType>(*cardCombo);
    connectionCombo->clear();
    if (type)
        for (const CConnection* connector : type->GetConnectors())
            if (connector->IsCompatibleWith(&wanted))
                AddEntry(*connectionCombo,
                         ToQString(Util::String::Format("%s [%s %s]", connector->GetName().c_str(),
                                                        CConnectionType::KindName(connector->GetKind()).c_str(),
                                                        connector->IsInput() ? "Input" : "Output")),
                         connector);
    if (connectionCombo->count() > 0)
        connectionCombo->setCurrentIndex(0);
    connectionCombo->setEnabled(connectionCombo->count() > 1);
}

// Shared by the data exchange and the early end in OnInitDialog. The jumper is 0 when its combo
// box was removed or is empty, and the connector is null when none was listed, which callers must
// check.
void CInsertCardAndConnectDialog::StoreChoices()
{
    chosenType = SelectedEntry<CCardType>(*cardCombo);
    chosenJumper = jumperCombo ? SelectedNumber(*jumperCombo, 0) : 0;
    chosenConnector = SelectedEntry<CConnection>(*connectionCombo);
}

void CInsertCardAndConnectDialog::DoDataExchange(CDataExchange* exchange)
{
    if (exchange->saveAndValidate)
        StoreChoices();
}

#include "moc_InsertCardDialogs.cpp"
