/*
 * Lets the user choose a speaker type, a position and, for some subwoofers, a crossover width, and
 * then inserts the speaker. The constructor builds the controls; OnInitDialog either ends the
 * dialog at once, when nothing is left to ask or nothing can be placed, or fills the type list and
 * lays out the positions. A later change of type runs OnTypeChanged, which relabels the radios and
 * has ArrangePositions show those that can take the type. DoDataExchange copies the choices to
 * position, type and wide. Insert works from these members alone, so it belongs after the dialog
 * has ended.
 */
#include "ui/productspage/insert/InsertSpeakerDialog.h"

#include "catalogues/Catalogues.h"
#include "foundation/Stream.h"
#include "model/items/Item.h"
#include "model/products/ModelPrompt.h"
#include "model/products/Product.h"
#include "model/products/ProductType.h"
#include "model/system/Connection.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerInsertionRules.h"
#include "model/system/SpeakerPositions.h"
#include "model/system/SpeakerType.h"
#include "ui/operations/TypeChoiceParts.h"
#include "ui/productspage/insert/InsertParts.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace MFCUtil;
using namespace InsertParts;

namespace {

constexpr std::uint32_t kHiddenRow = 0x100000;
constexpr std::uint32_t kVariantRow2 = 0x400000;
constexpr int kRadiosPerRow = 3;
constexpr int kIconSize = 32;

// Hidden rows are listed in developer mode only; rows with the variant flag are left out in either
// mode.
bool Listed(const CSpeakerType& row)
{
    return (!row.HasFlag(kHiddenRow) || CProductType::IsDeveloperMode()) && !(row.GetFlags2() & kVariantRow2);
}

// The places of the ten positions in a 32-pixel room seen from above, front
// at the top.
const QPointF kPlaces[kSpeakerPositionCount] = {{16, 4},  {26, 6},  {28, 16}, {24, 27}, {16, 28},
                                               {8, 27},  {4, 16},  {6, 6},   {11, 10}, {21, 10}};

// The first link of the loudspeaker's input of the kind goes to a connector
// of that kind on the controller.
bool FedFromControllerBy(const CSpeaker& speaker, std::uint32_t inputKind, std::uint32_t controllerKind)
{
    const CConnection* input = speaker.GetConnections().Find(inputKind, static_cast<std::uint32_t>(ConnectorFlag::Input));
    if (!input || !input->IsConnected())
        return false;
    // Only the first link counts: an input whose second link leads to the controller answers
    // false.
    const CConnection* peer = input->GetConnections()[0];
    return peer->GetKind() == controllerKind && peer->GetProduct() && peer->GetProduct()->IsController();
}

}  // namespace

// Draws in a 32 by 32 coordinate system whatever the screen's scale: at a ratio of 1.5 the pixmap
// has 48 by 48 device pixels, but the coordinates stay the same. The position and its mirror get
// blue squares 6 wide, the other places grey ones 3 wide. The position number is the index into
// kPlaces, so the order of that table matters.
QPixmap PositionKindPicture(int position, qreal devicePixelRatio)
{
    QPixmap picture(QSize(kIconSize, kIconSize) * devicePixelRatio);
    picture.setDevicePixelRatio(devicePixelRatio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    // The half-pixel offset centres the one-pixel pen on a row of pixels, which keeps the frame
    // sharp at a ratio of 1.
    painter.drawRect(QRectF(1.5, 1.5, kIconSize - 3, kIconSize - 3));
    painter.setBrush(QColor(0x60, 0x60, 0x60));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(16, 17), 2.5, 2.5);
    const int mirror = GetMirrorPosition(position);
    for (int place = 0; place < kSpeakerPositionCount; ++place) {
        const bool ofKind = place == position || place == mirror;
        painter.setBrush(ofKind ? QColor(0x20, 0x50, 0xA0) : QColor(0xC8, 0xC8, 0xC8));
        const qreal half = ofKind ? 3.0 : 1.5;
        painter.drawRect(QRectF(kPlaces[place].x() - half, kPlaces[place].y() - half, 2 * half, 2 * half));
    }
    return picture;
}

// The index in this table is also the index in radios and icons, so the three go together. A
// left/right entry stores its left position only. The subwoofer text replaces the normal one while
// a subwoofer type is selected.
const std::array<CInsertSpeakerDialog::PositionRadio, 6>& CInsertSpeakerDialog::PositionRadios()
{
    static const std::array<PositionRadio, 6> radios = {{
        {2190, 2206, CSpeakerType::FrontLeft, "Front left/right", nullptr},
        {2192, 2207, CSpeakerType::FrontCentre, "Centre", "Mono/Centre/LFE"},
        {2195, 2209, CSpeakerType::SideLeft, "Side left/right", "Stereo left/right"},
        {2199, 2211, CSpeakerType::RearLeft, "Rear left/right", nullptr},
        {2202, 2214, CSpeakerType::RearCentre, "Rear centre", "Surround"},
        {2204, 2215, CSpeakerType::LeftHeight, "Height left/right", nullptr},
    }};
    return radios;
}

// A position outside the valid range, such as -1, becomes NoPosition and so leaves the choice to
// the user. positionGiven has to read the member through this->, since the parameter of the same
// name still holds the unchecked value, and it relies on position being declared before it.
CInsertSpeakerDialog::CInsertSpeakerDialog(int position, const CSpeakerType* type, QWidget* parent)
    : CDialogBase(IDD, parent),
      position(position >= 0 && position < kSpeakerPositionCount ? position : CSpeakerType::NoPosition),
      type(type),
      positionGiven(this->position != CSpeakerType::NoPosition),
      typeCombo(MakeCombo(this, IDC_TYPE)),
      location(new QGroupBox(QStringLiteral("Location"), this)),
      widthGroup(new QGroupBox(QStringLiteral("Width"), this))
{
    setWindowTitle(QStringLiteral("Insert Speaker"));
    SetControlId(location, IDC_LOCATION);
    SetControlId(widthGroup, IDC_WIDTH);
    auto* places = new QGridLayout(location);
    // The radios and icons are created here but not yet put into the grid; ArrangePositions does
    // that once a type is known.
    for (std::size_t index = 0; index < radios.size(); ++index) {
        const PositionRadio& entry = PositionRadios()[index];
        radios[index] = new QRadioButton(QString::fromLatin1(entry.text), location);
        SetControlId(radios[index], entry.id);
        icons[index] = new QLabel(location);
        icons[index]->setPixmap(PositionKindPicture(entry.position, devicePixelRatioF()));
        icons[index]->setFixedSize(kIconSize, kIconSize);
        SetControlId(icons[index], entry.iconId);
    }
    // Columns 0 to 5 hold three pairs of radio and icon; the empty column 6 takes the spare width
    // and keeps the pairs together at the left.
    places->setColumnStretch(2 * kRadiosPerRow, 1);

    auto* widthColumn = new QVBoxLayout(widthGroup);
    for (const auto& [id, text] : {std::pair{IDC_WIDE, "Wide\nThe subwoofer has a crossover."},
                                   std::pair{IDC_NARROW, "Narrow\nThe subwoofer has no crossover, or it should be "
                                                         "bypassed."}}) {
        auto* radio = new QRadioButton(QString::fromLatin1(text), widthGroup);
        SetControlId(radio, id);
        widthColumn->addWidget(radio);
    }

    auto* layout = new QVBoxLayout(this);
    // The dialog keeps to its layout's size, so it shrinks and grows as the Location and Width
    // groups are hidden and shown.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Type:"), typeCombo);
    layout->addLayout(form);
    layout->addWidget(location);
    layout->addWidget(widthGroup);
    layout->addLayout(MakeOkCancelRow(this));
    connect(typeCombo, &QComboBox::currentIndexChanged, this, [this] { OnTypeChanged(); });
}

bool CInsertSpeakerDialog::OnInitDialog()
{
    const CProduct* controller = GetFirstProduct();
    CItem* root = controller ? controller->GetRootItem() : nullptr;
    // Applies only when there is a first product that lacks the surround flag and has no "Outputs"
    // item. Without any controller the user's choice of position stays open.
    if (controller && !controller->HasTypeFlag(TypeFlags::SurroundController) && !(root && root->Find("Outputs"))) {
        // A two-channel system: every loudspeaker is the front pair.
        position = CSpeakerType::FrontLeft;
        // Overrides a position passed to the constructor. With a type given as well, the dialog
        // ends without showing, even for a subwoofer, and wide keeps its initial false.
        positionGiven = true;
        if (type) {
            EndDialog(IDOK);
            return true;
        }
    }
    // Type and position are both known, so nothing is left to ask. A subwoofer goes on, because
    // its width may still have to be chosen.
    if (type && !type->IsSubwoofer() && positionGiven) {
        EndDialog(IDOK);
        return true;
    }

    // Filling the combo box and selecting an entry would each run OnTypeChanged too early. It is
    // called once by hand below, when the list is complete.
    const QSignalBlocker quiet(typeCombo);
    if (positionGiven) {
        // The flags are compared as a whole: a row with exactly 0x4000 is left out, while one with
        // 0x4000 and a further bit passes this test. What remains must be listed and placeable at
        // the given position.
        for (const CSpeakerType* row : SpeakerTypes())
            if (row && row->GetFlags() != 0x4000 && row->GetFlags() != 0 && Listed(*row) &&
                CanInsertSpeaker(position, row, nullptr))
                AddEntry(*typeCombo, ToQString(CProductType::GetName(row)), row);
        if (typeCombo->count() == 0) {
            Util::ReportError("No speaker can be placed at this location.");
            EndDialog(IDCANCEL);
            return true;
        }
        location->hide();
    } else {
        // The cast to CSpeakerType must come before the pointer is stored as a number, because
        // SelectedType turns that number straight back into a CSpeakerType pointer, with no
        // adjustment for the base class.
        for (const CProductType* row : CSpeaker::GetSpeakerTypes())
            AddEntry(*typeCombo, ToQString(CProductType::GetName(row)), static_cast<const CSpeakerType*>(row));
        if (typeCombo->count() == 0) {
            Util::ReportError("There are no remaining locations at which a speaker can be placed.");
            EndDialog(IDCANCEL);
            return true;
        }
    }
    // A given type that is not in the list falls back to the first entry.
    const int given = type ? FindComboData(typeCombo, reinterpret_cast<std::uintptr_t>(type)) : -1;
    typeCombo->setCurrentIndex(given >= 0 ? given : 0);
    if (!positionGiven) {
        // Run ahead of OnTypeChanged to learn whether the selected type has any position left;
        // shownRows is 0 when it has none.
        ArrangePositions();
        if (shownRows == 0) {
            Util::Error("There are no remaining locations at which a %s speaker can be placed.",
                        CProductType::GetName(SelectedType()).c_str());
            EndDialog(IDCANCEL);
            return true;
        }
    }
    OnTypeChanged();
    CDialogBase::OnInitDialog();
    // Access keys come after OnTypeChanged has set the radio texts, since setting a text again
    // would drop its key.
    AssignMnemonics();
    typeCombo->setFocus();
    // As in MFC, false says that the focus has already been set here.
    return false;
}

const CSpeakerType* CInsertSpeakerDialog::SelectedType() const
{
    return SelectedEntry<CSpeakerType>(*typeCombo);
}

// Packs the positions that can take the selected type into rows of three, without gaps. All
// widgets leave the grid first, so that none keeps a cell from an earlier layout. With four
// positions shown, the radios take columns 0, 2 and 4 of row 0 and column 0 of row 1, each with
// its icon to the right.
void CInsertSpeakerDialog::ArrangePositions()
{
    if (positionGiven)
        return;
    const CSpeakerType* selected = SelectedType();
    // The cast relies on the constructor having given the Location group a grid layout.
    auto* grid = static_cast<QGridLayout*>(location->layout());
    for (std::size_t index = 0; index < radios.size(); ++index) {
        grid->removeWidget(radios[index]);
        grid->removeWidget(icons[index]);
    }
    int shown = 0;
    QRadioButton* first = nullptr;
    bool checkedShown = false;
    for (std::size_t index = 0; index < radios.size(); ++index) {
        const bool placeable = selected && CanInsertSpeaker(PositionRadios()[index].position, selected, nullptr);
        radios[index]->setVisible(placeable);
        icons[index]->setVisible(placeable);
        if (!placeable)
            continue;
        const int row = shown / kRadiosPerRow;
        const int column = 2 * (shown % kRadiosPerRow);
        grid->addWidget(radios[index], row, column);
        grid->addWidget(icons[index], row, column + 1);
        first = first ? first : radios[index];
        checkedShown = checkedShown || radios[index]->isChecked();
        ++shown;
    }
    // Rounds up to whole rows: 4 shown give (4 + 2) / 3 = 2, and 0 give 2 / 3 = 0, which
    // OnInitDialog takes as nowhere to place the type.
    shownRows = (shown + kRadiosPerRow - 1) / kRadiosPerRow;
    // The first shown position is proposed unless a shown one is checked.
    if (first && !checkedShown)
        first->setChecked(true);
}

// Brings the Width group, the radio texts and the shown positions in line with the selected type.
// It can run before and after access keys have been assigned, and tells the two apart by an
// ampersand in the radio texts.
void CInsertSpeakerDialog::OnTypeChanged()
{
    const CSpeakerType* selected = SelectedType();
    const bool subwoofer = selected && selected->IsSubwoofer();
    const CProduct* controller = GetFirstProduct();
    // The width is also asked when there is no controller; only a first product of the Falvo
    // family suppresses it. Each change to a subwoofer type sets the choice back to Narrow.
    if (subwoofer && !(controller && controller->IsFalvoFamily())) {
        widthGroup->show();
        CheckButton(this, IDC_NARROW);
    } else {
        widthGroup->hide();
    }
    bool keyed = false;
    for (std::size_t index = 0; index < radios.size(); ++index) {
        const PositionRadio& entry = PositionRadios()[index];
        // Must be read before setText below, which replaces the text with one that has no
        // ampersand.
        keyed = keyed || radios[index]->text().contains(QLatin1Char('&'));
        radios[index]->setText(
            QString::fromLatin1(subwoofer && entry.subwooferText ? entry.subwooferText : entry.text));
    }
    ArrangePositions();
    // Once the dialog gave its controls access keys, new labels get theirs.
    if (keyed)
        AssignMnemonics();
}

void CInsertSpeakerDialog::DoDataExchange(CDataExchange* exchange)
{
    if (!exchange->saveAndValidate) {
        if (type)
            SelectComboData(typeCombo, reinterpret_cast<std::uintptr_t>(type));
        return;
    }
    // Hidden radios are passed over. isVisible also needs the dialog itself to be on screen; if no
    // radio qualifies, position keeps its value.
    if (!positionGiven)
        for (std::size_t index = 0; index < radios.size(); ++index)
            if (radios[index]->isVisible() && radios[index]->isChecked()) {
                position = PositionRadios()[index].position;
                break;
            }
    // With an empty list the type from the constructor is kept rather than replaced by null.
    if (typeCombo->count() > 0)
        type = SelectedType();
    // A hidden Width group keeps its last check, so wide can be true for a main loudspeaker;
    // Insert uses it for subwoofers only.
    wide = IsButtonChecked(this, IDC_WIDE);
}

// Gives null when the type or position is still open or InsertSpeaker places nothing. The width
// and the adapter advice come afterwards, as they need the placed speaker with its items and
// connections.
CSpeaker* CInsertSpeakerDialog::Insert()
{
    if (!type || position == CSpeakerType::NoPosition)
        return nullptr;
    CSpeaker* speaker = InsertSpeaker(type, position, true, true);
    if (!speaker)
        return nullptr;
    if (speaker->IsSubwoofer()) {
        // Writes 1 for wide and 0 for narrow. A missing speaker, output item or "Width" item is
        // passed over, so a partner that does not exist needs no test of its own.
        auto setWidth = [this](const CSpeaker* which) {
            CItem* outputs = which ? which->GetOutputItem() : nullptr;
            if (CItem* width = outputs ? outputs->Find("Width") : nullptr)
                width->SetValue(wide ? 1 : 0);
        };
        setWidth(speaker);
        // A subwoofer at a side position can have a partner, which must get the same width.
        if (speaker->GetPosition() == CSpeakerType::SideLeft || speaker->GetPosition() == CSpeakerType::SideRight)
            setWidth(speaker->GetPartner());
    }
    if (speaker->HasDigitalInputConnected())
        AdviseAdapter(*speaker);
    return speaker;
}

// Each table row pairs a speaker input with a different kind of controller output, the case in
// which an adapter may be needed. The first row that matches gives the advice and ends the search,
// so at most one message appears per call.
void CInsertSpeakerDialog::AdviseAdapter(const CSpeaker& speaker) const
{
    struct Advice {
        std::uint32_t input;
        std::uint32_t controllerOutput;
        const char* caption;
        const char* unnamed;
        const char* named;
    };
    static const Advice advice[] = {
        {ConnectionKind::DigitalCoax, ConnectionKind::Tessaro, "Recommend the use of an Ostel",
         "This speaker does not have a Tessaro connection.\nYou may need an Orvane Ostel to complete this connection.",
         "This speaker (%s) may not have a Tessaro connection.\nYou may need an Orvane Ostel to complete this "
         "connection."},
        {ConnectionKind::Tessaro, ConnectionKind::DigitalCoax, "Recommend the use of an Ambrin",
         "This speaker has a Tessaro connection.\nYou may need an Orvane Ambrin to complete this connection.",
         "This speaker (%s) has a Tessaro connection.\nYou may need an Orvane Ambrin to complete this connection."},
    };
    const Util::String name = speaker.GetName();
    // The text "<NULL>" counts as no name, which selects the wording without a %s to fill in.
    const bool unnamed = name.empty() || name == "<NULL>";
    for (const Advice& entry : advice)
        if (FedFromControllerBy(speaker, entry.input, entry.controllerOutput)) {
            GetModelPrompt().AskRemembered(
                unnamed ? Util::String(entry.unnamed) : Util::String::Format(entry.named, name.c_str()), entry.caption,
                MB_OK | MB_ICONEXCLAMATION, 0);
            return;
        }
}

// Stores no answer of its own; the caller tells Yes from No by the code the dialog ends with.
CInsertDSPStyleChoiceDialog::CInsertDSPStyleChoiceDialog(QWidget* parent, const Util::String& typeName)
    : CDialogBase(IDD, parent)
{
    setWindowTitle(QStringLiteral("Insert Loudspeaker"));
    auto* question = MakeText(
        ToQString(Util::String::Format("Do the %s loudspeaker(s) have a Tessaro connection?", typeName.c_str())), this,
        36);
    SetControlId(question, IDC_QUESTION);
    auto* grid = new QGridLayout(this);
    grid->addWidget(MakeInfoIcon(this), 0, 0, Qt::AlignTop);
    grid->addWidget(question, 0, 1);
    grid->addLayout(MakeYesNoRow(this), 1, 0, 1, 2);
}

#include "moc_InsertSpeakerDialog.cpp"
