// The connectors page: the wizard product's connectors that can reach the
// target above or below the target's connectors that can take the one chosen,
// and Connect, which forms that pair.

#include "model/products/ModelPrompt.h"
#include "model/products/MainWindow.h"
#include "model/products/Product.h"
#include "model/system/Connection.h"
#include "model/system/InteractiveConnection.h"
#include "ui/productspage/connections/ConnectorDialog.h"
#include "ui/productspage/wizard/ConnectPages.h"
#include "ui/productspage/wizard/ConnectSheet.h"
#include "ui/productspage/wizard/WizardPictures.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace MFCUtil;

namespace {

// The lists store the connector's address as an integer in the item data; SelectedConnection casts
// it back. The entries own nothing, so a list has to be refilled when its connectors change.
std::uintptr_t DataOf(const CConnection* connection)
{
    return reinterpret_cast<std::uintptr_t>(connection);
}

CConnection* SelectedConnection(const QComboBox* list)
{
    return list->currentIndex() < 0 ? nullptr : reinterpret_cast<CConnection*>(GetComboSelectedData(list));
}

// An entry whose text is already listed is dropped, and the first connector with that text stands
// for the rest. This is what folds connectors that share a multichannel label and kind into a
// single entry.
void AddEntry(QComboBox* list, const Util::String& text, const CConnection* connection)
{
    const QString entry = ToQString(text);
    if (list->findText(entry, Qt::MatchExactly) < 0)
        list->addItem(entry, QVariant::fromValue(DataOf(connection)));
}

// The kind's name in the brackets matters beyond display: MentionsBrandedLink looks for it in the
// entry's text.
Util::String PlainEntry(const CConnection* connection)
{
    return Util::String::Format("%s [%s]", connection->GetFullName(false, true).c_str(),
                                CConnectionType::KindName(connection->GetKind()).c_str());
}

bool MentionsBrandedLink(const QString& text)
{
    for (std::uint32_t kind : {ConnectionKind::KestraBridge, ConnectionKind::Kestrux})
        if (text.contains(ToQString(CConnectionType::KindName(kind))))
            return true;
    return false;
}

// An amplifier other than the Istrel takes one kind of input at a time.
void DisconnectOtherInputKinds(CProduct* product, const CConnection* input)
{
    // Inputs of the same kind keep their links; only those whose kind differs from the chosen
    // input's are cut.
    for (CConnection* connection : product->GetConnections())
        if (connection->IsInput() && connection->GetKind() != input->GetKind())
            connection->Disconnect();
}

// Accepts null and answers false for it, so callers can pass the wizard's product or target
// directly.
bool TakesOneInputKind(const CProduct* product)
{
    return product && product->IsAmplifier() && !product->IsIstrel();
}

}  // namespace

CConnectChooseConnectorsPage::CConnectChooseConnectorsPage(CConnectSheet* sheet)
    : CConnectWizardPage(sheet, IDD, static_cast<int>(WizardPicture::Connectors)),
      hint(new QLabel(this)),
      instructions(new QLabel(this)),
      fromLabel(new QLabel(QStringLiteral("From:"), this)),
      toLabel(new QLabel(QStringLiteral("To:"), this)),
      fromList(new QComboBox(this)),
      toList(new QComboBox(this)),
      newFrom(new QPushButton(QStringLiteral("New..."), this)),
      newTo(new QPushButton(QStringLiteral("New..."), this)),
      connectButton(new QPushButton(QStringLiteral("Connect"), this)),
      takenAway(new QLabel(this)),
      listArea(new QVBoxLayout)
{
    setWindowTitle(QStringLiteral("Choose Connectors"));
    SetControlId(hint, IDC_HINT);
    SetControlId(instructions, IDC_INSTRUCTIONS);
    SetControlId(fromList, IDC_FROM);
    SetControlId(toList, IDC_TO);
    SetControlId(newFrom, IDC_NEW_FROM);
    SetControlId(newTo, IDC_NEW_TO);
    SetControlId(connectButton, IDC_CONNECT);
    SetControlId(takenAway, IDC_TAKEN_AWAY);
    // Stays hidden until OnKickIdle finds a link that Connect would break.
    takenAway->setVisible(false);
    for (QLabel* text : {hint, instructions, takenAway}) {
        text->setWordWrap(true);
        // Plain text keeps product and connector names from being read as markup by the label.
        text->setTextFormat(Qt::PlainText);
    }
    // Stops a long connector name from widening the page; the column stretch in PlaceLists gives
    // the lists their width instead.
    for (QComboBox* list : {fromList, toList})
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    QVBoxLayout* column = Controls();
    column->addWidget(hint);
    column->addLayout(listArea);
    auto* connectRow = new QHBoxLayout;
    connectRow->addStretch(1);
    connectRow->addWidget(connectButton);
    column->addLayout(connectRow);
    column->addWidget(takenAway);
    column->addWidget(instructions);
    column->addStretch(1);
    PlaceLists(true);

    // The activated signal comes only from the user's choice, not from setCurrentIndex, so code
    // that changes the From list calls OnFromChanged itself. The To list needs no handler, as
    // OnKickIdle reads its selection.
    connect(fromList, &QComboBox::activated, this, [this] { OnFromChanged(); });
    connect(connectButton, &QPushButton::clicked, this, [this] { OnConnect(); });
    connect(newFrom, &QPushButton::clicked, this, [this] { OnNewFrom(); });
    connect(newTo, &QPushButton::clicked, this, [this] { OnNewTo(); });
}

// Rebuilds the grid instead of moving its cells. Deleting the old layout leaves the labels, lists
// and buttons alive, as they are children of the page, and on the first call there is no layout
// and null is deleted harmlessly. With fromAbove true, From is in row 0 and To in row 1; with
// false, From is in row 1 and To in row 0.
void CConnectChooseConnectorsPage::PlaceLists(bool fromAbove)
{
    // The upper list always holds the outputs.
    delete listArea->takeAt(0);
    auto* grid = new QGridLayout;
    const int fromRow = fromAbove ? 0 : 1;
    grid->addWidget(fromLabel, fromRow, 0);
    grid->addWidget(fromList, fromRow, 1);
    grid->addWidget(newFrom, fromRow, 2);
    grid->addWidget(toLabel, 1 - fromRow, 0);
    grid->addWidget(toList, 1 - fromRow, 1);
    grid->addWidget(newTo, 1 - fromRow, 2);
    grid->setColumnStretch(1, 1);
    listArea->addLayout(grid);
    fromLabel->setBuddy(fromList);
    toLabel->setBuddy(toList);
}

bool CConnectChooseConnectorsPage::WizardProductIsSource() const
{
    return !GetConnectSheet()->IsNotASource();
}

bool CConnectChooseConnectorsPage::IsPageApplicable()
{
    return !GetConnectSheet()->GetCandidates().empty();
}

bool CConnectChooseConnectorsPage::OnSetActive()
{
    CConnectWizardPage::OnSetActive();
    CConnectSheet* sheet = GetConnectSheet();
    const CProduct* product = sheet->GetWizardProduct();
    const CProduct* target = sheet->GetTarget();
    // Everything below needs both ends; without a wizard product or a target the page refuses to
    // become active.
    if (!product || !target)
        return false;
    // A product with fixed connectors cannot be given more, so its New... button is hidden.
    newFrom->setVisible(!product->HasFixedConnectors());
    newTo->setVisible(!target->HasFixedConnectors());
    FillConnectorLists();

    const bool source = WizardProductIsSource();
    const Util::String own = product->GetDefaultName();
    const Util::String other = target->GetDefaultName();
    // The sentence names the output's owner first. For a source that is the wizard's product;
    // otherwise the two names change places.
    hint->setText(ToQString(Util::String::Format(
        "Please select the output from the %s that you would like to connect to the %s.",
        (source ? own : other).c_str(), (source ? other : own).c_str())));
    PlaceLists(source);
    instructions->setText(QStringLiteral("Click Connect to form each connection; when you have completed adding "
                                         "connections, click Finish to exit the wizard."));
    // Must follow FillConnectorLists, which sets the counts. One empty side makes the other
    // useless, so both are cleared; with no selection in either, OnKickIdle also keeps Connect
    // disabled.
    if (fromList->count() == 0 || toList->count() == 0) {
        fromList->clear();
        toList->clear();
        connectButton->setEnabled(false);
        // An empty page says why there is nothing to choose.
        instructions->setText(ToQString(Util::String::Format(
            "The %s has no %s of a kind the %s takes, so there is nothing to connect here. Click Finish to leave "
            "the wizard.",
            own.c_str(), source ? "output" : "input", other.c_str())));
    }
    sheet->setWindowTitle(ToQString(Util::String::Format("Connect to %s", other.c_str())));
    fromList->setFocus();
    return true;
}

void CConnectChooseConnectorsPage::DoDataExchange(CDataExchange* exchange)
{
    // Only the direction from the controls to the fields is handled here; the lists themselves are
    // filled by FillConnectorLists and OnFromChanged.
    if (!exchange->saveAndValidate)
        return;
    from = SelectedConnection(fromList);
    to = SelectedConnection(toList);
}

CConnection* CConnectChooseConnectorsPage::GetChosenFrom() const
{
    // Reads the list rather than the field, which can lag behind a new selection until the next
    // UpdateData or OnKickIdle.
    return SelectedConnection(fromList);
}

CConnection* CConnectChooseConnectorsPage::GetChosenTo() const
{
    return SelectedConnection(toList);
}

void CConnectChooseConnectorsPage::OnKickIdle()
{
    CConnectWizardPage::OnKickIdle();
    fromList->setEnabled(fromList->count() > 0);
    // Refreshed here so that a To choice, which has no handler of its own, reaches the field and
    // the warning below.
    from = SelectedConnection(fromList);
    to = SelectedConnection(toList);
    toList->setEnabled(from && to);
    connectButton->setEnabled(fromList->currentIndex() >= 0 && toList->currentIndex() >= 0);
    // Either end may be null at this point; DescribeLinksTakenAway passes over null ends.
    const QString warning = ToQString(DescribeLinksTakenAway(from, to));
    // The label is touched only when the text differs, because this runs again and again while the
    // wizard is idle.
    if (takenAway->text() != warning)
        takenAway->setText(warning);
    takenAway->setVisible(!warning.isEmpty());
}

void CConnectChooseConnectorsPage::FillConnectorLists()
{
    CConnectSheet* sheet = GetConnectSheet();
    CProduct* product = sheet->GetWizardProduct();
    const CProduct* target = sheet->GetTarget();
    // Both the text and the connector are remembered before the list is cleared. The text is
    // needed because one connector can stand behind two entries, its single one and its
    // multichannel one, and the address alone cannot tell them apart.
    const QString keptText = fromList->currentText();
    const CConnection* kept = SelectedConnection(fromList);
    fromList->clear();
    if (!product || !target)
        return;
    const bool source = WizardProductIsSource();
    // The passes set the order of the list: first single connectors other than Scart, then the
    // multichannel groups, then Scart. A connector in a group of three is therefore listed twice,
    // once alone in pass 1 and once for its group in pass 2.
    for (int pass = 1; pass <= 3; ++pass) {
        for (const CConnection* connection : product->GetConnections()) {
            // The list offers the wizard product's outputs when it is a source and its inputs when
            // it is not.
            if (connection->IsComms() || !(source ? connection->IsOutput() : connection->IsInput()))
                continue;
            const bool scart = connection->GetKind() == ConnectionKind::Scart;
            // Passes 1 and 2 leave out Scart and pass 3 takes nothing else; pass 2 also demands a
            // group of exactly three connectors.
            if ((pass == 3) != scart || (pass == 2 && connection->GetMultichannelGroup().size() != 3))
                continue;
            if (!connection->CanConnect(target, true, true))
                continue;
            const Util::String kind = CConnectionType::KindName(connection->GetKind());
            if (pass != 2) {
                // This text is fixed apart from the kind, so several groups of one kind end up as
                // a single entry through AddEntry.
                AddEntry(fromList, PlainEntry(connection), connection);
            } else if (product->IsKalvo() && (connection->GetKind() & ConnectionKind::DigitalAudioMask)) {
                // Unlike the case above, a group is listed here only if the target can take it as
                // a whole.
                AddEntry(fromList, Util::String::Format("MSurr [Multichannel %s]", kind.c_str()), connection);
            } else if (connection->CanConnectMultichannelToProduct(target, true)) {
                AddEntry(fromList,
                         Util::String::Format("%s [Multichannel %s]",
                                              connection->GetType().GetMultichannelLabel().c_str(), kind.c_str()),
                         connection);
            }
        }
    }
    int selected = -1;
    // Looks for an entry that contains the old text, so a choice survives a refill even if its
    // entry gained words. An empty old text is left out, since every entry would contain it.
    for (int i = 0; i < fromList->count() && selected < 0 && !keptText.isEmpty(); ++i)
        if (fromList->itemText(i).contains(keptText))
            selected = i;
    // Falls back to the same connector under another text, and after that to the first entry. On
    // an empty list index 0 is invalid and Qt leaves nothing selected.
    if (selected < 0)
        selected = FindComboData(fromList, DataOf(kept));
    fromList->setCurrentIndex(selected < 0 ? 0 : selected);
    OnFromChanged();
}

bool CConnectChooseConnectorsPage::IsMultichannelEntry() const
{
    // The item data holds only a connector, so the group is recognised by the word in the entry's
    // text. The formats in FillConnectorLists must keep that word, or Connect would treat a group
    // as a single link.
    return fromList->currentText().contains(QStringLiteral("Multichannel"));
}

bool CConnectChooseConnectorsPage::IsBrandedLinkEntry() const
{
    return MentionsBrandedLink(fromList->currentText());
}

void CConnectChooseConnectorsPage::OnFromChanged()
{
    // Brings both fields up to date before the To list is cleared, so that the previous To choice
    // is still known below.
    UpdateData(true);
    if (!from)
        return;
    const CConnection* previous = to;
    const bool multichannel = IsMultichannelEntry();
    const bool branded = IsBrandedLinkEntry();
    toList->clear();
    const CProduct* target = GetConnectSheet()->GetTarget();
    const bool source = WizardProductIsSource();
    for (const CConnection* connection : target->GetConnections()) {
        // Keeps the connectors that run the opposite way to From and drops those already linked to
        // it. After a successful Connect the pair just formed is therefore no longer offered.
        if ((source ? connection->IsOutput() : connection->IsInput()) || from->IsConnectedTo(connection))
            continue;
        const Util::String kind = CConnectionType::KindName(connection->GetKind());
        if (multichannel || branded) {
            // A multichannel or branded From entry is matched as a group first. A match is listed
            // once here and does not reach the single comparison below.
            if (from->CanConnectMultichannel(connection, true, true)) {
                if (connection->GetKind() == ConnectionKind::Kestrux)
                    AddEntry(toList, PlainEntry(connection), connection);
                else
                    AddEntry(toList,
                             Util::String::Format("%s %s [Multichannel %s]",
                                                  connection->GetFullName(false, false, true).c_str(),
                                                  connection->GetType().GetMultichannelLabel().c_str(), kind.c_str()),
                             connection);
                continue;
            }
            // A plain multichannel entry accepts groups only, whereas a branded link may also go
            // to a single compatible connector.
            if (!branded)
                continue;
        }
        if (from->IsCompatibleWith(connection, true, true))
            AddEntry(toList, PlainEntry(connection), connection);
    }
    // The previous choice stays; otherwise the first input no other product
    // uses is proposed, so that Connect takes no link away unasked.
    int selected = FindComboData(toList, DataOf(previous));
    // With entry 0 in use and entry 1 free, entry 1 is chosen. If all are in use, entry 0 is
    // chosen and the page shows which link it would cost.
    for (int entry = 0; entry < toList->count() && selected < 0; ++entry)
        if (!reinterpret_cast<const CConnection*>(toList->itemData(entry).value<std::uintptr_t>())->IsConnected())
            selected = entry;
    toList->setCurrentIndex(selected < 0 ? 0 : selected);
    // Called directly so that the fields, the enabled states and the warning match the new lists
    // without waiting for the next idle call.
    OnKickIdle();
}

// Looks at the present links of both ends and leaves out one that already joins the two. If output
// A feeds X and input B is fed by Y, connecting A to B gives two lines, A to X and Y to B.
Util::String CConnectChooseConnectorsPage::DescribeLinksTakenAway(const CConnection* from, const CConnection* to)
{
    Util::String text;
    for (const CConnection* end : {from, to}) {
        if (!end)
            continue;
        for (const CConnection* peer : end->GetConnections())
            if (peer != from && peer != to)
                text += Util::String::Format("Connect takes away the link from %s to %s.\n",
                                             (end->IsOutput() ? end : peer)->GetFullName(true).c_str(),
                                             (end->IsOutput() ? peer : end)->GetFullName(true).c_str());
    }
    // Removes the line break after the last line; with no links the text stays empty, which hides
    // the warning.
    return text.TrimRight();
}

void CConnectChooseConnectorsPage::OnConnect()
{
    UpdateData(true);
    if (!from || !to)
        return;
    // Both are read from the From entry's text now, because FillConnectorLists rebuilds that list
    // at the end.
    const bool multichannel = IsMultichannelEntry();
    const bool branded = IsBrandedLinkEntry();
    if (from->IsConnected())
        ValidateSourceInputs(from);
    if (to->IsConnected())
        ValidateSourceInputs(to);
    CConnectSheet* sheet = GetConnectSheet();
    // From belongs to the wizard's product and To to the target, so the end that is the input
    // decides whose other inputs are cut. This comes before the link is made, so that the
    // amplifier is left with one kind of input.
    if (from->IsInput() && TakesOneInputKind(sheet->GetWizardProduct()))
        DisconnectOtherInputKinds(sheet->GetWizardProduct(), from);
    else if (to->IsInput() && TakesOneInputKind(sheet->GetTarget()))
        DisconnectOtherInputKinds(sheet->GetTarget(), to);

    // Mode 1 joins groups and mode 0 single connectors. A branded link whose first attempt does
    // not return 1 is tried in the other mode, so a plain branded entry goes from 0 to 1 and a
    // multichannel one from 1 to 0.
    const int groupMode = multichannel ? 1 : 0;
    if (from->ConnectInteractive(to, groupMode, true) != 1 && branded)
        from->ConnectInteractive(to, 1 - groupMode, true);
    // The product can go while the connection is being made, and the steps below would then work
    // on a wizard that is already closing.
    if (sheet->IsWizardProductGone())
        return;
    ++connectionsMade;
    if (!from->IsShownInDiagram())
        GetMainWindow().SendCommand(ShellCommand::ToggleSourceConnections);
    // Refilling drops connectors that can no longer reach the target and, through OnFromChanged,
    // moves the To list on to its next proposal.
    FillConnectorLists();
}

void CConnectChooseConnectorsPage::OnNewFrom()
{
    CProduct* product = GetConnectSheet()->GetWizardProduct();
    // The new connector gets the direction the From list shows, an output for a source and an
    // input otherwise.
    CConnectorDialog dialog(product, WizardProductIsSource() ? ConnectorFlag::Output : ConnectorFlag::Input,
                            nullptr, this);
    dialog.DoModal();
    FillConnectorLists();
    const CConnections& connections = product->GetConnections();
    // Tries to select the last of the product's connectors. One that cannot reach the target, or
    // whose text was already listed, is not found, and the first entry is taken instead.
    const int entry = connections.empty() ? -1 : FindComboData(fromList, DataOf(connections.back()));
    if (fromList->count() > 0)
        fromList->setCurrentIndex(entry < 0 ? 0 : entry);
    // Setting the index in code does not emit activated, so the To list has to be rebuilt by hand
    // for the new From choice.
    OnFromChanged();
}

void CConnectChooseConnectorsPage::OnNewTo()
{
    // Makes sure the From field is current, since the new connector is tested against it after the
    // dialog.
    UpdateData(true);
    CProduct* target = GetConnectSheet()->GetTarget();
    CConnectorDialog dialog(target, WizardProductIsSource() ? ConnectorFlag::Input : ConnectorFlag::Output, nullptr,
                            this);
    if (dialog.DoModal() != IDOK)
        return;
    // A new connector that cannot take the From connector stays unlisted.
    CConnection* made = dialog.GetConnection();
    if (!made || !from || !from->IsCompatibleWith(made, true, true))
        return;
    // OnKickIdle disables the To list while it has no selection, so it is enabled again for its
    // new entry. Appending the entry instead of refilling the list leaves the From choice
    // untouched.
    toList->setEnabled(true);
    toList->addItem(ToQString(PlainEntry(made)), QVariant::fromValue(DataOf(made)));
    toList->setCurrentIndex(toList->count() - 1);
}

bool CConnectChooseConnectorsPage::OnWizardFinish()
{
    if (connectionsMade > 0)
        return true;
    // The second button is the default, so pressing Enter answers No and the wizard stays open.
    const int answer = GetModelPrompt().AskRemembered(
        "You have not made any connections.\nAre you sure you wish to exit the Connection Wizard?",
        "No Connections Made", MB_YESNO | MB_DEFBUTTON2, 1u << IDNO);
    return answer != IDNO;
}
