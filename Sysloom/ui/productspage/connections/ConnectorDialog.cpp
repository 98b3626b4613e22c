/*
 * Lets the user choose class, kind, direction and name of a connector and writes them to the
 * product on OK. A new class refills the type list, and each change of class or kind passes
 * through OnTypeChanged, which stores the kind and proposes a name. lastKind is both the value
 * that data exchange carries and the record of the previous kind, by which a move to or from SCART
 * is noticed. OnOK redefines the given connector, or adds one or a group of three.
 */
#include "ui/productspage/connections/ConnectorDialog.h"

#include "model/products/ModelDocument.h"
#include "model/products/DiagramView.h"
#include "model/products/Product.h"
#include "model/system/Connection.h"
#include "ui/productspage/connections/ConnectorDialogParts.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace MFCUtil;

namespace {

constexpr std::uint64_t kInput = ConnectorFlag::Input;
constexpr std::uint64_t kOutput = ConnectorFlag::Output;

// Kinds a user may not add by hand: the comms bus and the amplified feeds.
bool IsOfferedKind(std::uint32_t kind)
{
    // The modular kind is left out as well.
    return kind != ConnectionKind::Comms && kind != ConnectionKind::Amplified && kind != ConnectionKind::Modular;
}

bool IsAudioClassKind(std::uint32_t kind)
{
    return (kind & ConnectionKind::AudioMask) != 0;
}

}  // namespace

CConnectorDialog::CConnectorDialog(CProduct* product, std::uint64_t directions, CConnection* connection,
                                   QWidget* parent)
    : CDialogBase(IDD, parent),
      product(product),
      allowedDirections(directions & ConnectorFlag::Directions),
      connection(connection),
      classList(new QComboBox(this)),
      typeList(new QComboBox(this)),
      nameEdit(new QLineEdit(this)),
      outputButton(new QRadioButton(QStringLiteral("Output"), this)),
      inputButton(new QRadioButton(QStringLiteral("Input"), this)),
      okButton(new QPushButton(QStringLiteral("OK"), this))
{
    setWindowTitle(QStringLiteral("Add Connector"));
    auto* text = new QLabel(QStringLiteral("You can define an input or output to reflect the product's physical "
                                           "characteristics."),
                            this);
    text->setWordWrap(true);
    SetControlId(classList, IDC_CLASS);
    SetControlId(typeList, IDC_TYPE);
    SetControlId(nameEdit, IDC_NAME);
    SetControlId(outputButton, IDC_OUTPUT);
    SetControlId(inputButton, IDC_INPUT);
    classList->addItem(QStringLiteral("Audio"));
    classList->addItem(QStringLiteral("Video"));
    // The two buttons are exclusive only by the dialog's own choice: a SCART
    // connector is input and output at once.
    outputButton->setAutoExclusive(false);
    inputButton->setAutoExclusive(false);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("&Class:"), classList);
    fields->addRow(QStringLiteral("&Type:"), typeList);
    fields->addRow(QStringLiteral("&Name:"), nameEdit);
    auto* directionRow = new QHBoxLayout;
    directionRow->addWidget(outputButton);
    directionRow->addWidget(inputButton);
    directionRow->addStretch(1);
    fields->addRow(new QLabel(QStringLiteral("Direction:"), this), directionRow);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(fields);
    layout->addStretch(1);
    layout->addLayout(OkCancelRow(this, okButton));
    setMinimumWidth(DialogUnitsToPixelsX(200));

    // activated and clicked fire on user action only. Code that sets an index or a button itself
    // must call the handler where its effect is wanted.
    connect(classList, &QComboBox::activated, this, [this] { OnClassChanged(); });
    connect(typeList, &QComboBox::activated, this, [this] { OnTypeChanged(); });
    connect(outputButton, &QRadioButton::clicked, this, [this] { OnOutput(); });
    connect(inputButton, &QRadioButton::clicked, this, [this] { OnInput(); });
    // textChanged fires for names set by code too, so the OK button follows proposed names as well
    // as typed ones.
    connect(nameEdit, &QLineEdit::textChanged, this, [this] { OnKickIdle(); });
}

bool CConnectorDialog::OnInitDialog()
{
    CDialogBase::OnInitDialog();
    if (connection)
        setWindowTitle(QStringLiteral("Edit Connector"));
    nameEdit->setMaxLength(kMaxConnectorName);
    // The directions must stand before OnClassChanged runs, since the name it leads to depends on
    // them.
    ApplyAllowedDirections();
    outputChosen = outputButton->isChecked();
    classList->setCurrentIndex(connection && (connection->GetKind() & ConnectionKind::VideoMask) != 0 ? 1 : 0);
    // Besides filling the type list, this leaves lastKind on the list's first kind, which the
    // search below uses for a new connector.
    OnClassChanged();
    // An edited connector starts on its own kind; a new one on the first kind.
    const int entry = typeList->findData(static_cast<int>(connection ? connection->GetKind() : lastKind));
    // A kind the list does not offer, such as the comms bus, is not found and falls back to the
    // first entry.
    typeList->setCurrentIndex(entry < 0 ? 0 : entry);
    OnTypeChanged();
    OnKickIdle();
    return true;
}

void CConnectorDialog::ApplyAllowedDirections()
{
    const bool output = (allowedDirections & kOutput) != 0;
    const bool input = (allowedDirections & kInput) != 0;
    outputButton->setChecked(output);
    inputButton->setChecked(!output && input);
    // A direction the caller does not allow is never offered, and a single
    // allowed direction leaves nothing to choose.
    outputButton->setEnabled(output && input);
    inputButton->setEnabled(output && input);
}

std::uint64_t CConnectorDialog::CheckedDirections() const
{
    // For SCART both buttons are checked, so both flags come back.
    return (outputButton->isChecked() ? kOutput : 0) | (inputButton->isChecked() ? kInput : 0);
}

void CConnectorDialog::OnClassChanged()
{
    const bool audio = classList->currentIndex() == 0;
    typeList->clear();
    // Each kind is a single bit, so the loop shifts through 1, 2, 4 and so on up to BNC. The kind
    // travels as item data because its place in the list depends on the class and on the kinds
    // skipped.
    for (std::uint32_t kind = 1; kind <= ConnectionKind::BNC; kind <<= 1)
        if (IsOfferedKind(kind) && IsAudioClassKind(kind) == audio)
            typeList->addItem(ToQString(CConnectionType::KindName(kind)), static_cast<int>(kind));
    if (audio) {
        // The group entries carry negative numbers, so a search for a kind bit cannot land on
        // them.
        typeList->addItem(QStringLiteral("Multichannel analogue"), static_cast<int>(MULTICHANNEL_ANALOGUE));
        typeList->addItem(QStringLiteral("Multichannel digital"), static_cast<int>(MULTICHANNEL_DIGITAL));
    }
    typeList->setCurrentIndex(0);
    OnTypeChanged();
}

std::uint32_t CConnectorDialog::GetComboSelection() const
{
    // Without a selection the item data would read as 0, which is no kind, so the digital group's
    // entry stands in.
    const int data = typeList->currentIndex() < 0 ? MULTICHANNEL_DIGITAL : typeList->currentData().toInt();
    if (data == MULTICHANNEL_DIGITAL)
        return ConnectionKind::DigitalCoax;
    if (data == MULTICHANNEL_ANALOGUE)
        return ConnectionKind::Analogue;
    return static_cast<std::uint32_t>(data);
}

void CConnectorDialog::OnTypeChanged()
{
    const std::uint32_t kind = GetComboSelection();
    // lastKind still holds the previous kind here. Entering SCART checks and locks both
    // directions; leaving it brings back the caller's directions. A change between two other kinds
    // keeps the direction the user chose.
    if (kind == ConnectionKind::Scart && lastKind != ConnectionKind::Scart) {
        outputButton->setChecked(true);
        inputButton->setChecked(true);
        outputButton->setEnabled(false);
        inputButton->setEnabled(false);
    } else if (lastKind == ConnectionKind::Scart && kind != ConnectionKind::Scart) {
        ApplyAllowedDirections();
    }
    // This stores the new kind in lastKind through DoDataExchange. Done before the tests above,
    // old and new kind would be equal and neither branch could run.
    UpdateData(true);
    ProposeName();
}

void CConnectorDialog::ProposeName()
{
    // The proposal replaces whatever stands in the edit, including a name the user typed.
    nameEdit->setText(ToQString(product->GetConnections().MakeUniqueName(GetComboSelection(), CheckedDirections())));
    // Remembers the direction the name was made for. OnOutput and OnInput compare against it, so a
    // click on the direction already chosen keeps a typed name.
    outputChosen = outputButton->isChecked();
}

void CConnectorDialog::OnOutput()
{
    // Without auto-exclusion a click on a checked button unchecks it, so both buttons are set here
    // and the clicked one ends up checked.
    outputButton->setChecked(true);
    inputButton->setChecked(false);
    if (!outputChosen)
        ProposeName();
}

void CConnectorDialog::OnInput()
{
    inputButton->setChecked(true);
    outputButton->setChecked(false);
    if (outputChosen)
        ProposeName();
}

void CConnectorDialog::OnKickIdle()
{
    okButton->setEnabled(!nameEdit->text().isEmpty());
}

void CConnectorDialog::DoDataExchange(CDataExchange* exchange)
{
    CDialogBase::DoDataExchange(exchange);
    if (exchange->saveAndValidate) {
        // The kind is stored, not the list entry: entry -2 becomes Analogue, the same as the
        // single analogue entry. OnOK therefore reads the entry itself to tell a group from a
        // single connector.
        lastKind = GetComboSelection();
    } else if (const int entry = typeList->findData(static_cast<int>(lastKind)); entry >= 0) {
        // A kind missing from the current list leaves the selection alone.
        typeList->setCurrentIndex(entry);
    }
}

void CConnectorDialog::OnOK()
{
    const Util::String name = ToLatin1(nameEdit->text());
    // A refused name leaves the dialog open and the model untouched; nothing is written before
    // both checks have passed.
    if (!AcceptConnectorName(this, name))
        return;
    if (!UpdateData(true))
        return;
    const std::uint32_t kind = lastKind;
    const std::uint64_t directions = CheckedDirections();
    const int entry = typeList->currentData().toInt();
    if (connection) {
        connection->Redefine(kind, directions);
        connection->SetName(name);
    } else {
        const bool group = entry == MULTICHANNEL_ANALOGUE || entry == MULTICHANNEL_DIGITAL;
        const std::uint64_t flags = directions | (group ? ConnectorFlag::MultichannelGroup : 0);
        // A group becomes three connectors with the same kind, flags and given name, so
        // "Multichannel analogue" as an output adds three analogue outputs. The member connection
        // ends on the last one made, which GetConnection returns.
        for (int member = 0; member < (group ? 3 : 1); ++member) {
            connection = product->AddConnection(kind, flags);
            connection->SetName(name);
        }
        // Only an add switches the view option on; an edit leaves the diagram's options as they
        // are.
        ShowKindInDiagram(entry);
    }
    product->RefreshWindow();
    GetModelDocument().SetModifiedFlag();
    CDialogBase::OnOK();
}

void CConnectorDialog::ShowKindInDiagram(int typeEntry) const
{
    IDiagramView& shell = GetDiagramView();
    // Group entries are negative numbers and not kind bits, so they are taken as audio before the
    // mask is consulted.
    const bool audio = typeEntry < 0 || IsAudioClassKind(static_cast<std::uint32_t>(typeEntry));
    shell.SetViewOption(audio ? ViewOption::AudioSource : ViewOption::Video, true);
    // Sizes are worked out after the option has changed and before the redraw, so the diagram is
    // drawn with the new ones.
    shell.RecalcWindowSizes();
    shell.RedrawDiagram();
}

#include "moc_ConnectorDialog.cpp"
