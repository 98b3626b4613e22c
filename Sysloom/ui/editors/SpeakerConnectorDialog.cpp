/*
 * Runs a modal dialog that adds one named input to a speaker. The kind is settled in the
 * constructor, and OnInitDialog uses it for the suggested name and the text. The speaker gains
 * nothing until OnOK, which adds the connection, names it, refreshes the speaker's window and
 * marks the document modified.
 */
#include "ui/editors/SpeakerConnectorDialog.h"

#include "model/products/ModelDocument.h"
#include "model/products/Product.h"
#include "model/system/Connection.h"
#include "model/system/ConnectionType.h"
#include "ui/productspage/connections/ConnectorDialogParts.h"
#include "uiframework/controls/WndIcon.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace MFCUtil;

namespace {

std::uint32_t KindToAdd(const CProduct& speaker)
{
    const CConnectionType balanced(ConnectionKind::Balanced, ConnectorFlag::Directions, "");
    return speaker.GetConnections().FindMatching(balanced) ? ConnectionKind::Analogue : ConnectionKind::Balanced;
}

}  // namespace

CSpeakerConnectorDialog::CSpeakerConnectorDialog(CProduct& speaker, QWidget* parent)
    : CDialogBase(IDD, parent),
      speaker(speaker),
      kind(KindToAdd(speaker)),
      text(new QLabel(this)),
      nameEdit(new QLineEdit(this)),
      okButton(new QPushButton(QStringLiteral("OK"), this))
{
    setWindowTitle(QStringLiteral("Add Analogue Input"));
    auto* icon = new CWndInfo(this);
    icon->SetDefaultSize();
    text->setWordWrap(true);
    SetControlId(text, IDC_TEXT);
    SetControlId(nameEdit, IDC_NAME);
    auto* name = new QLabel(QStringLiteral("Name:"), this);
    name->setBuddy(nameEdit);

    auto* banner = new QHBoxLayout;
    banner->addWidget(icon, 0, Qt::AlignTop);
    banner->addWidget(text, 1);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(name);
    nameRow->addWidget(nameEdit, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(banner);
    layout->addLayout(nameRow);
    layout->addStretch(1);
    layout->addLayout(OkCancelRow(this, okButton));
    // An empty name cannot be confirmed: the button follows the edit on each change.
    connect(nameEdit, &QLineEdit::textChanged, this, [this] { okButton->setEnabled(!nameEdit->text().isEmpty()); });
}

bool CSpeakerConnectorDialog::OnInitDialog()
{
    CDialogBase::OnInitDialog();
    nameEdit->setMaxLength(kMaxConnectorName);
    nameEdit->setText(ToQString(speaker.GetConnections().MakeUniqueName(kind, ConnectorFlag::Input)));
    text->setText(ToQString(
        Util::String::Format("You can add an %s input to the speaker to reflect its physical characteristics.",
                             CConnectionType::KindName(kind).c_str())));
    // textChanged fires just when the text differs from before, so an empty suggestion would leave
    // the button as it was; its state is therefore set once by hand.
    okButton->setEnabled(!nameEdit->text().isEmpty());
    AssignMnemonics();
    return true;
}

void CSpeakerConnectorDialog::OnOK()
{
    // A null result skips the naming and leaves GetConnection null, while the window refresh and
    // the modified flag still follow.
    connection = speaker.AddConnection(kind, ConnectorFlag::Input);
    if (connection)
        connection->SetName(ToLatin1(nameEdit->text()));
    speaker.RefreshWindow();
    GetModelDocument().SetModifiedFlag();
    CDialogBase::OnOK();
}

#include "moc_SpeakerConnectorDialog.cpp"
