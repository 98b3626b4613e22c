/*
 * Asks how a newly inserted product is to be set up and carries out the answer.
 * CInsertConfigDialog builds the radio buttons from a list of choices, moves the answer in and out
 * through DoDataExchange and leaves the change itself to Apply in the derived classes: some fit a
 * set of cards, others set an application item. The Hovan question stands apart, with its own
 * Apply. In both families the remembered and silenced members are references to program settings,
 * so assigning to them changes the settings themselves.
 */
#include "ui/productspage/insert/ConfigurationDialogs.h"

#include "catalogues/Roles.h"
#include "model/items/Item.h"
#include "model/products/Product.h"
#include "model/system/Card.h"
#include "model/system/CardContainer.h"
#include "model/system/CardType.h"
#include "ui/productspage/insert/InsertParts.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"
#include "model/products/ProgramSettings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <string>

using namespace MFCUtil;
using namespace InsertParts;

namespace {

using CardSet = std::vector<std::pair<const CCardType*, int>>;

// "Cards: A, B, C." for a configuration's card list.
std::string ListCards(const CardSet& cards)
{
    std::string text = "Cards added: ";
    for (std::size_t index = 0; index < cards.size(); ++index) {
        // The comma goes before every code but the first, so none trails; an empty set still gives
        // "Cards added: .".
        if (index > 0)
            text += ", ";
        text += CCardType::GetCode(cards[index].first);
    }
    text += ".";
    return text;
}

// Takes out every card that may go, last first (a removal may take dependent
// cards with it), then fits each card of the set not yet fitted. A card that a
// kept card needs stays with it (the Kalvo's video terminator with its
// encoder), as the product would fit it again the next time it is made.
void FitConfiguration(CCardContainer& container, const CardSet& cards, bool askAboutDependents)
{
    for (int index = container.GetCardCount(); index-- > 0;) {
        // One removal can shrink the container by several cards. If taking out index 5 of 6 also
        // removes another card, 4 remain, so index 4 is skipped and the loop goes on at 3.
        if (index >= container.GetCardCount())
            continue;
        CCard* card = container.GetCard(index);
        // Two tests guard a card: its type must not be flagged as required, and the container must
        // agree to let it go.
        if (!(card->GetType()->GetFlags() & CardTypeFlags::Required) && container.CanRemoveCard(card))
            container.RemoveCard(card, askAboutDependents);
    }
    // Cards that survived the removal are matched by type and instance, so none is fitted twice;
    // an entry without a type is passed over.
    for (const auto& [type, instance] : cards)
        if (type && !container.FindCard(type, instance))
            container.AddCard(type, instance);
    container.InvalidateWindow();
}

}  // namespace

// --- the common steps ---

CInsertConfigDialog::CInsertConfigDialog(int templateId, const char* modelWord, const char* intro, int firstRadio,
                                         const std::vector<Choice>& choices, int defaultChoice, QWidget* parent)
    : CDialogBase(templateId, parent),
      remembered(ProgramSettings::InsertConfiguration.At(modelWord, defaultChoice)),
      silenced(ProgramSettings::NoConfigurationDialog(modelWord)),
      firstRadio(firstRadio),
      dontShowAgain(new QCheckBox(QStringLiteral("Do not display this dialog again"), this))
{
    setWindowTitle(QStringLiteral("Insert ") + QString::fromLatin1(modelWord));
    SetControlId(dontShowAgain, IDC_DONT_SHOW_AGAIN);
    auto* grid = new QGridLayout(this);
    grid->addWidget(MakeInfoIcon(this), 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(MakeText(QString::fromLatin1(intro), this, 56), 0, 1);
    auto* column = new QVBoxLayout;
    for (std::size_t index = 0; index < choices.size(); ++index) {
        auto* radio = new QRadioButton(ToQString(choices[index].title), this);
        // Ids follow the order of the choices: with the Kalvo's first id of 2565, the third radio
        // gets 2567.
        SetControlId(radio, firstRadio + static_cast<int>(index));
        // The position in this vector is the index that Apply later receives, so the order of the
        // choices carries meaning for the derived class.
        radios.push_back(radio);
        column->addWidget(radio);
        if (!choices[index].explanation.empty()) {
            QLabel* explanation = MakeText(ToQString(choices[index].explanation), this, 52);
            explanation->setContentsMargins(22, 0, 0, 6);
            column->addWidget(explanation);
        }
    }
    grid->addLayout(column, 1, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(dontShowAgain);
    bottom->addStretch();
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    SetControlId(ok, IDOK);
    bottom->addWidget(ok);
    grid->addLayout(bottom, 2, 0, 1, 2);
}

bool CInsertConfigDialog::OnInitDialog()
{
    if (silenced) {
        // The dialog is ended directly instead of through OnCancel, which here does the same as
        // OnOK and would apply a choice.
        EndDialog(IDCANCEL);
        return true;
    }
    CDialogBase::OnInitDialog();
    if (QWidget* ok = GetDlgItem(this, IDOK))
        ok->setFocus();
    // As in MFC, false reports that the focus has been placed, here on OK so that Enter accepts
    // the choice shown.
    return false;
}

void CInsertConfigDialog::DoDataExchange(CDataExchange* exchange)
{
    if (!exchange->saveAndValidate) {
        // A remembered index outside the list, such as 5 with three choices, falls back to the
        // first radio. This needs at least one choice to exist.
        const int index = remembered >= 0 && remembered < static_cast<int>(radios.size()) ? remembered : 0;
        radios[static_cast<std::size_t>(index)]->setChecked(true);
        return;
    }
    // With no radio checked, the first choice counts as chosen.
    chosen = 0;
    for (std::size_t index = 0; index < radios.size(); ++index)
        if (radios[index]->isChecked())
            chosen = static_cast<int>(index);
    // Both settings are written here, on the saving pass only; filling the dialog leaves them as
    // they were.
    remembered = chosen;
    silenced = dontShowAgain->isChecked();
}

void CInsertConfigDialog::OnOK()
{
    // As in MFC, UpdateData(true) runs the saving pass of DoDataExchange, which sets chosen; Apply
    // must therefore come after it.
    if (!UpdateData(true))
        return;
    // The result is set before the product is changed. Apply then runs on this same object, which
    // must outlive the EndDialog call.
    EndDialog(IDOK);
    Apply(chosen);
}

// --- Kalvo and Tavin: the cards of a set-up ---

namespace {

// Puts the card list after a sentence of advice, as in "Recommended with a Tavin controller. Cards
// added: A, B."
std::string Explain(const char* text, const CardSet& cards)
{
    return Util::String::Format("%s %s", text, ListCards(cards).c_str());
}

}  // namespace

// The order of the choices is also the numbering passed to CardRoles::KalvoConfigurationCards.
// Choice 1, Digital Theatre, shows the cards of set 1 and Apply fits set 1, so moving a choice
// means renumbering its set. The 1 after the list makes Digital Theatre the default.
CInsertKalvoDialog::CInsertKalvoDialog(CCardContainer& kalvo, QWidget* parent)
    : CInsertConfigDialog(
          IDD, "Kalvo",
          "You can populate the Kalvo you have inserted to match it to one of the configurations below.",
          IDC_MINIMAL,
          {{"Minimal", "Only those cards essential for the operation of the product will be added at this stage."},
           {"Digital Theatre",
            Explain("Recommended with a Tavin controller.", CardRoles::KalvoConfigurationCards(1))},
           {"Analogue Theatre", ListCards(CardRoles::KalvoConfigurationCards(2))}},
          1, parent),
      kalvo(kalvo)
{
}

void CInsertKalvoDialog::Apply(int index)
{
    // Minimal takes the same path as the others: removable cards go, then whatever set 0 holds is
    // fitted. The false means that dependent cards are not asked about.
    FitConfiguration(kalvo, CardRoles::KalvoConfigurationCards(index), false);
}

// Analogue Theatre is 1 and Digital Theatre 2 here, the reverse of the Kalvo's list, so an index
// must not be carried from one dialog to the other. The Configuration enum has to stay in the
// order of the choices, because the card lists are shown by its names but fitted by the radio's
// index.
CInsertTavinDialog::CInsertTavinDialog(QWidget* parent)
    : CInsertConfigDialog(
          IDD, "Tavin",
          "You can populate the Tavin you have inserted to match it to one of the configurations below.", IDC_MINIMAL,
          {{"Minimal",
            "Only those cards essential for the operation of the surround controller will be added at this stage."},
           {"Analogue Theatre", ListCards(CardRoles::TavinConfigurationCards(AnalogueTheatre))},
           {"Digital Theatre", ListCards(CardRoles::TavinConfigurationCards(DigitalTheatre))}},
          1, parent)
{
}

void CInsertTavinDialog::Apply(int index)
{
    // No product is handed to this dialog; the first product is taken as the controller when the
    // choice is applied. Without one, or without a card container, nothing changes. Unlike the
    // Kalvo's, this call passes true for asking about dependents.
    CProduct* controller = GetFirstProduct();
    if (CCardContainer* cards = controller ? controller->GetCardContainer() : nullptr)
        FitConfiguration(*cards, CardRoles::TavinConfigurationCards(index), true);
}

// --- Falvo and Istrel: the application ---

CInsertApplicationDialog::CInsertApplicationDialog(int templateId, const char* modelWord,
                                                   const std::vector<Choice>& choices,
                                                   std::vector<int> applicationValues, CProduct& controller,
                                                   QWidget* parent)
    : CInsertConfigDialog(templateId, modelWord,
                          Util::String::Format("Please choose the application of the %s you have inserted. The "
                                               "application can subsequently be changed from the Audio tab of the %s "
                                               "properties dialog.",
                                               modelWord, modelWord)
                              .c_str(),
                          IDC_SURROUND, choices, 0, parent),
      modelWord(modelWord),
      applicationValues(std::move(applicationValues)),
      controller(controller)
{
}

// Replaces the model word with the controller's default name in the title and in each child
// control that contains it. The word is kept as a bare pointer, so it must outlive the dialog, as
// the string literals passed by the derived classes do.
bool CInsertApplicationDialog::OnInitDialog()
{
    // The texts name the product actually inserted.
    const QString word = QString::fromLatin1(modelWord);
    const QString name = ToQString(controller.GetDefaultName());
    setWindowTitle(windowTitle().replace(word, name));
    for (QWidget* control : findChildren<QWidget*>())
        if (!WindowText(control).isEmpty() && WindowText(control).contains(word))
            SetWindowText(control, WindowText(control).replace(word, name));
    // The base step comes last, after the texts are final, as it may end a silenced dialog at
    // once.
    return CInsertConfigDialog::OnInitDialog();
}

void CInsertApplicationDialog::Apply(int index)
{
    // An index with no matching value leaves the controller as it is, which also covers a value
    // list shorter than the list of choices.
    if (index < 0 || index >= static_cast<int>(applicationValues.size()))
        return;
    // The item is asked for at the controller first and then searched for from its root item; if
    // neither yields it, nothing is set.
    CItem* application = controller.GetItem("Audio\\Application");
    if (!application)
        if (CItem* root = controller.GetRootItem())
            application = root->Find("Audio\\Application");
    // The item receives the mapped value, not the radio's index: choosing the Falvo's second
    // radio, index 1, stores 2.
    if (application)
        application->SetValue(applicationValues[static_cast<std::size_t>(index)]);
}

// The values {4, 2, 0, 1} run parallel to the choices: Surround stores 4, Two-channel digital 2,
// Two-channel analogue 0 and Aux 1. Adding or moving a choice needs the same change in the values.
CInsertFalvoDialog::CInsertFalvoDialog(CProduct& controller, QWidget* parent)
    : CInsertApplicationDialog(
          IDD, "Falvo",
          {{"Surround", "The Falvo will be used as a surround controller, with outputs connected directly to active "
                        "analogue or DSP loudspeakers."},
           {"Two-channel digital", "The Falvo will be used as a preamplifier, connected via the L/R MAIN digital "
                                   "output to a pair of DSP loudspeakers."},
           {"Two-channel analogue",
            "The Falvo will be used as a preamplifier, connected via the analogue outputs to a power amplifier or "
            "analogue active speakers. All the other Application options provide fixed analogue outputs."},
           {"Aux", "The Falvo will be used as a preamplifier, connected via the Aux digital output to a pair of DSP "
                   "loudspeakers or a digital surround controller."}},
          {4, 2, 0, 1}, controller, parent)
{
}

// Surround stores 4 and Two-channel analogue 0, the same values those choices have for the Falvo,
// although the second sits at a different index here.
CInsertIstrelDialog::CInsertIstrelDialog(CProduct& controller, QWidget* parent)
    : CInsertApplicationDialog(
          IDD, "Istrel",
          {{"Surround", "The Istrel will be used as a surround controller, with outputs connected directly to active "
                        "analogue or passive loudspeakers. Analogue output is fixed."},
           {"Two-channel analogue",
            "The Istrel will be used as a preamplifier, connected via the analogue outputs to analogue speakers."}},
          {4, 0}, controller, parent)
{
}

// --- the Hovan's USB audio input ---

CInsertHovanUSBDialog::CInsertHovanUSBDialog(CProduct& hovan, QWidget* parent)
    : CDialogBase(IDD, parent),
      hovan(hovan),
      remembered(ProgramSettings::HovanUsbAudio()),
      silenced(ProgramSettings::NoConfigurationDialog("Hovan")),
      dontShowAgain(new QCheckBox(QStringLiteral("Do not display this dialog again"), this))
{
    setWindowTitle(QStringLiteral("Insert Hovan"));
    SetControlId(dontShowAgain, CInsertConfigDialog::IDC_DONT_SHOW_AGAIN);
    auto* grid = new QGridLayout(this);
    grid->addWidget(MakeInfoIcon(this), 0, 0, Qt::AlignTop);
    grid->addWidget(MakeText(QStringLiteral("Does the inserted Hovan have a USB audio input?\n(In addition to the USB "
                                            "maintenance port)"),
                             this, 40),
                    0, 1);
    grid->addLayout(MakeYesNoRow(this), 1, 0, 1, 2);
    grid->addWidget(dontShowAgain, 2, 0, 1, 2);
}

bool CInsertHovanUSBDialog::OnInitDialog()
{
    if (silenced) {
        // remembered already refers to the stored answer, so Apply can run without reading any
        // control.
        Apply();
        EndDialog(IDCANCEL);
        return true;
    }
    CDialogBase::OnInitDialog();
    if (QWidget* yes = GetDlgItem(this, IDOK))
        yes->setFocus();
    return false;
}

bool CInsertHovanUSBDialog::OnCommand(int id)
{
    // "&Yes" and "&No" both finish as OK; Escape and closing the window do not
    // come here.
    if (id == IDOK || id == IDCANCEL) {
        // No is an answer here and not a cancel: IDCANCEL makes Finish store false and fit the
        // card for that answer.
        Finish(id == IDOK);
        return true;
    }
    return CDialogBase::OnCommand(id);
}

void CInsertHovanUSBDialog::Finish(bool usbAudio)
{
    // The answer has to be stored before Apply runs, since Apply takes no argument and reads
    // remembered to pick the card.
    remembered = usbAudio;
    silenced = dontShowAgain->isChecked();
    EndDialog(IDOK);
    Apply();
}

void CInsertHovanUSBDialog::Apply()
{
    CCardContainer* cards = hovan.GetCardContainer();
    if (!cards)
        return;
    // The two cards are alternatives: one belongs to the answer given, the other to its opposite
    // and has to go.
    const CCardType* wanted = CardRoles::HovanUsbChoiceCard(remembered);
    const CCardType* other = CardRoles::HovanUsbChoiceCard(!remembered);
    // Repeats until no card of the other type is left. A refused removal must end the loop,
    // because FindCard could keep returning the same card.
    while (CCard* card = cards->FindCard(other))
        if (!cards->RemoveCard(card, false))
            break;
    // The card is added only when missing, so giving the same answer again does not fit a second
    // one.
    if (!cards->FindCard(wanted))
        cards->AddCard(wanted, -1);
    cards->InvalidateWindow();
}

#include "moc_ConfigurationDialogs.cpp"
