/*
 * Lets the user choose the microphone's card, input and sensitivity and the number of measurement
 * retries. OnInitDialog fills the lists for the kind of controller, the first loading pass of
 * DoDataExchange selects the stored values, and FillInputs rebuilds the inputs whenever the card
 * changes. A saving pass only validates the retries; OnApply writes the choices. The flag hovan
 * steers all of this: when it is set, the card and input are fixed and their controls hidden. The
 * entries of cards and cardEntries must stay in step, because a list index is used to look up the
 * card.
 */
#include "ui/roomcorrection/DialogPreferences.h"

#include "document/ConfigDoc.h"
#include "model/products/Product.h"
#include "model/system/Card.h"
#include "model/system/CardContainer.h"
#include "model/system/CardType.h"
#include "model/system/Connection.h"
#include "roomcorrection/MeasurementRun.h"
#include "uiframework/controls/SpinButton.h"
#include "uiframework/core/DataExchange.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/dialogs/SystemMessageBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace Tulme {

using namespace MFCUtil;

namespace {

// The Hovan's input takes the microphone at its own levels.
constexpr std::pair<const char*, int> hovanSensitivities[] = {
    {"0.7V", 4}, {"1.0V", 3}, {"1.4V", 2}, {"2.0V", 1}, {"2.8V", 0}};
// The number beside each text is the value the document stores, not a list position, and the two
// tables assign it differently: 1.0V is 1 here but 3 in the table above.
constexpr std::pair<const char*, int> cardSensitivities[] = {{"0.5V", 0}, {"1.0V", 1}, {"2.0V", 2}, {"2.5V", 3}};
// A stored value rather than an index; in cardSensitivities it stands for 2.5V.
constexpr int fixedSensitivity = 3;

// Relies on the order of the card table: the built-in card is its last row, so the table must not
// be empty and a row added at the end would change the result.
const CCardType* BuiltInCard()
{
    return MeasurementCardRows().back().cardType;
}

// The one card on which the microphone's sensitivity is fixed.
const CCardType* FixedSensitivityCard()
{
    // Also tied to the table's order: this is the fifth row, so a row inserted before it would fix
    // the sensitivity of another card.
    return MeasurementCardRows()[4].cardType;
}

// Looks the entry up by its stored value, because positions differ from values. A value that is
// not in the list leaves the selection as it was.
void SelectData(QComboBox* combo, int data)
{
    const int index = combo->findData(data);
    if (index >= 0)
        combo->setCurrentIndex(index);
}

QLabel* Label(const char* text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setBuddy(buddy);
    return label;
}

}  // namespace

CDialogPreferences::CDialogPreferences(CPropertySheetBase* sheet)
    : CPropertyPageBase(sheet, IDD, "Room Correction"),
      cards(new QComboBox(this)),
      inputs(new QComboBox(this)),
      sensitivities(new QComboBox(this)),
      retries(new QLineEdit(this)),
      spin(new CSpinButtonCtrl(this)),
      hovanInput(new QLabel(QStringLiteral("Please ensure that the microphone is connected to input A8."), this))
{
    setWindowTitle(QStringLiteral("Room Correction"));
    cardLabel = Label("Card:", cards, this);
    inputLabel = Label("Input:", inputs, this);
    auto* sensitivityLabel = Label("Sensitivity:", sensitivities, this);
    SetControlId(cardLabel, IDC_CARD_LABEL);
    SetControlId(cards, IDC_CARD);
    SetControlId(inputLabel, IDC_INPUT_LABEL);
    SetControlId(inputs, IDC_INPUT);
    SetControlId(sensitivityLabel, IDC_SENSITIVITY_LABEL);
    SetControlId(sensitivities, IDC_SENSITIVITY);
    SetControlId(retries, IDC_RETRIES);
    SetControlId(spin, IDC_RETRIES_SPIN);
    SetControlId(hovanInput, IDC_HOVAN_INPUT);
    cards->setMinimumContentsLength(8);
    inputs->setMinimumContentsLength(6);
    retries->setMaxLength(2);
    retries->setMaximumWidth(retries->fontMetrics().horizontalAdvance(QStringLiteral("0000")) +
                             DialogUnitsToPixelsX(8));
    spin->setFixedSize(spin->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, spin),
                       retries->sizeHint().height());
    hovanInput->setWordWrap(true);
    connect(spin, &CSpinButtonCtrl::DeltaPos, this, &CDialogPreferences::Step);
    // The activated signal comes only from a choice by the user, not from setCurrentIndex, so
    // DoDataExchange calls FillInputs itself after it has selected the card.
    connect(cards, &QComboBox::activated, this, [this] { FillInputs(); });

    // Card, input and sensitivity side by side: without the first two the
    // sensitivity moves to the left edge.
    auto* microphone = new QGroupBox(QStringLiteral("Microphone"), this);
    auto* grid = new QGridLayout(microphone);
    grid->addWidget(cardLabel, 0, 0);
    grid->addWidget(cards, 1, 0);
    grid->addWidget(inputLabel, 0, 1);
    grid->addWidget(inputs, 1, 1);
    grid->addWidget(sensitivityLabel, 0, 2);
    grid->addWidget(sensitivities, 1, 2);
    grid->setColumnStretch(3, 1);
    grid->addWidget(hovanInput, 2, 0, 1, 4);

    auto* retriesRow = new QHBoxLayout;
    retriesRow->addWidget(Label("Maximum measurement retries:", retries, this));
    auto* withSpin = new QHBoxLayout;
    withSpin->setSpacing(0);
    withSpin->addWidget(retries);
    withSpin->addWidget(spin);
    retriesRow->addLayout(withSpin);
    retriesRow->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(microphone);
    layout->addLayout(retriesRow);
    layout->addStretch();
}

bool CDialogPreferences::OnInitDialog()
{
    const CProduct* controller = GetFirstProduct();
    // Without a first product this is false, and the page shows the card controls with empty
    // lists.
    hovan = controller && controller->IsHovanFamily();
    sensitivities->clear();
    cards->clear();
    cardEntries.clear();
    if (hovan) {
        for (QWidget* hidden : std::initializer_list<QWidget*>{cardLabel, cards, inputLabel, inputs})
            hidden->hide();
        for (const auto& [text, data] : hovanSensitivities)
            sensitivities->addItem(QString::fromUtf8(text), data);
        hovanInput->show();
    } else {
        for (const auto& [text, data] : cardSensitivities)
            sensitivities->addItem(QString::fromUtf8(text), data);
        // Every fitted card that can take the microphone, by its name.
        if (const CCardContainer* container = controller ? controller->GetCardContainer() : nullptr)
            for (const CCardContainer::CardInfo& info : container->GetCards())
                if (CConfigDoc::FindRoomCorrectionCard(info.card->GetType())) {
                    // Both lists grow together, so that entry n of the combo box is
                    // cardEntries[n]. The instance is kept beside the type to tell apart several
                    // cards of one type.
                    cards->addItem(ToQString(info.card->GetName()));
                    cardEntries.emplace_back(info.card->GetType(), info.card->GetInstance());
                }
        hovanInput->hide();
    }
    spin->SetRange(0, maxRetries);
    // The base comes last, so the lists are complete before any values are selected in them.
    return CPropertyPageBase::OnInitDialog();
}

// Rebuilds the inputs from the connectors of the chosen card, or of the built-in card when hovan
// is set, and locks the sensitivity if that card has a fixed one. With no card chosen the inputs
// stay empty and the sensitivity stays enabled.
void CDialogPreferences::FillInputs()
{
    inputs->clear();
    const int entry = cards->currentIndex();
    const CCardType* type = hovan ? BuiltInCard()
                            : entry >= 0 && entry < int(cardEntries.size()) ? cardEntries[std::size_t(entry)].first
                                                                            : nullptr;
    if (type) {
        int position = 0;
        for (const CConnection* connector : type->GetConnectors()) {
            Util::String name = connector->GetName();
            const std::size_t dash = name.find('-');
            // The text from the first dash on is dropped, so a connector named "A1-A2" would be
            // listed as "A1"; a name without a dash is kept whole.
            if (dash != Util::String::npos)
                name = name.Left(int(dash));
            // The data is the connector's position counted from 0, the same number that
            // GetMicConnection holds.
            inputs->addItem(ToQString(name), position++);
        }
    }
    inputs->setCurrentIndex(inputs->count() > 0 ? 0 : -1);
    const bool fixed = type && type == FixedSensitivityCard();
    // Changing to another card later enables the list again but keeps this selection.
    if (fixed)
        SelectData(sensitivities, fixedSensitivity);
    sensitivities->setEnabled(!fixed);
}

// Unreadable text counts as 0, so a step of 1 on an empty edit gives 1. The clamp stops a step
// down at 0 and a step up at maxRetries.
void CDialogPreferences::Step(int step)
{
    bool ok = false;
    int value = retries->text().trimmed().toInt(&ok, 10);
    if (!ok)
        value = 0;
    retries->setText(QString::number(std::clamp(value + step, 0, maxRetries)));
}

void CDialogPreferences::DoDataExchange(CDataExchange* exchange)
{
    CPropertyPageBase::DoDataExchange(exchange);
    // Leaving the tab checks the retries and keeps the page as the user left
    // it; only the sheet's OK writes the choices (OnApply).
    if (!exchange->saveAndValidate) {
        // Values are loaded once only. A later loading pass would otherwise replace choices that
        // the user has made but not yet applied.
        if (choicesRead)
            return;
        choicesRead = true;
        const CConfigDoc* document = CConfigDoc::GetCurrent();
        if (!hovan) {
            const CProduct* controller = GetFirstProduct();
            const CCardContainer* container = controller ? controller->GetCardContainer() : nullptr;
            // The stored card counts only if the container still finds it by type and instance.
            // Otherwise the search below looks for a null type with instance -1, and when no entry
            // equals that, the first card is selected.
            const CCard* current = container && document && document->GetMeasurementCard()
                                       ? container->FindCard(document->GetMeasurementCard(),
                                                             document->GetMeasurementCardInstance())
                                       : nullptr;
            const auto chosen = std::find(cardEntries.begin(), cardEntries.end(),
                                          std::pair<const CCardType*, int>(current ? current->GetType() : nullptr,
                                                                           current ? current->GetInstance() : -1));
            cards->setCurrentIndex(cards->count() == 0            ? -1
                                   : chosen != cardEntries.end() ? int(chosen - cardEntries.begin())
                                                                  : 0);
        }
        // Must come before FillInputs, which may replace the stored sensitivity with the fixed
        // one; in the other order the stored value would win on a card that does not allow it.
        if (document)
            SelectData(sensitivities, document->GetMicrophoneSensitivity());
        FillInputs();
        // Must come after FillInputs, which empties the list and selects its first input.
        if (!hovan)
            SelectData(inputs, CConfigDoc::GetMicConnection());
        retries->setText(QString::number(CMeasurementRun::GetRetries()));
        return;
    }
    int count = 0;
    exchange->PrepareCtrl(IDC_RETRIES);
    // A count that cannot be read or is out of range fails the exchange. Nothing is stored on
    // success either, as count is only a local here.
    if (!ReadRetries(count)) {
        ShowMessageBox(QString::asprintf("The maximum measurement retries must be a value between %d and %d", 0,
                                         maxRetries),
                       QStringLiteral("Room Correction"), MB_OK | MB_ICONEXCLAMATION, this);
        exchange->Fail();
    }
}

// The ok flag matters because toInt gives 0 for unreadable text, and 0 is a valid number of
// retries.
bool CDialogPreferences::ReadRetries(int& count) const
{
    bool ok = false;
    count = retries->text().trimmed().toInt(&ok, 10);
    return ok && count >= 0 && count <= maxRetries;
}

// Without a current document the card, input and sensitivity are not written, but the retries
// still are.
void CDialogPreferences::OnApply()
{
    if (CConfigDoc* document = CConfigDoc::GetCurrent()) {
        if (hovan) {
            document->SetMeasurementCard(BuiltInCard(), 0);
            // Positions count from 0, so 7 is the eighth connector; the page asks for the
            // microphone on input A8.
            CConfigDoc::GetMicConnection() = 7;
        } else {
            const int entry = cards->currentIndex();
            // An empty card list has index -1, and the document then keeps the card it had. The
            // input and the sensitivity are guarded in the same way.
            if (entry >= 0 && entry < int(cardEntries.size()))
                document->SetMeasurementCard(cardEntries[std::size_t(entry)].first,
                                             cardEntries[std::size_t(entry)].second);
            if (inputs->currentIndex() >= 0)
                CConfigDoc::GetMicConnection() = inputs->currentData().toInt();
        }
        if (sensitivities->currentIndex() >= 0)
            document->SetMicrophoneSensitivity(sensitivities->currentData().toInt());
    }
    // Checked again, so that a bad number leaves the stored retries unchanged.
    if (int count = 0; ReadRetries(count))
        CConfigDoc::GetRetries() = count;
}

}  // namespace Tulme

#include "moc_DialogPreferences.cpp"
