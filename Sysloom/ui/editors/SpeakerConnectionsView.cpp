/*
 * Builds a table of speaker cables by walking the connections of the speakers and keeping one end
 * of each cable as a row. Refresh gathers the ends and hands them to the base list as pointers;
 * GetCellText later works out each text from the stored end, so nothing is cached here. Title,
 * information text and the page's own availability rule are static, and the virtual methods pass
 * on to them, so they also work without a built page.
 */
#include "ui/editors/SpeakerConnectionsView.h"

#include "model/products/Product.h"
#include "model/system/Connection.h"
#include "model/system/InteractiveConnection.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerPositions.h"
#include "ui/productspage/connections/ConnectionList.h"
#include "uiframework/controls/Hyperlink.h"
#include "model/products/ProgramSettings.h"

#include <algorithm>

namespace {

constexpr int kPrintPreviewCommandId = 57609;
// The main window numbers its pages' windows from 59648: the start page, then
// the Products page.
constexpr int kProductsPageCommandId = 59649;

}  // namespace

namespace {

// Whether the connection is one end of a cable the guide lists.
bool EndsAtSpeaker(const CConnection& connection)
{
    if (!connection.IsConnected())
        return false;
    if (connection.IsInput())
        return true;
    // An input is listed whatever feeds it. An output counts just where its peer is no speaker: a
    // link between two speakers is already listed from its input end, and taking the output as
    // well would give it two rows.
    const CProduct* far = connection.GetPeerProduct();
    return connection.IsOutput() && far && !far->IsSpeaker();
}

}  // namespace

Util::String SpeakerListName(const CProduct& speaker)
{
    const auto* placed = dynamic_cast<const CSpeaker*>(&speaker);
    // A product that is not a CSpeaker, or a position outside the table, gives the name with empty
    // brackets.
    const int position = placed ? placed->GetPosition() : -1;
    const char* code = position >= 0 && position < kPositionCount ? SpeakerPositionCodes[position] : "";
    return Util::String::Format("%s [%s]", speaker.GetDefaultName().c_str(), code);
}

CSpeakerConnectionsView::CSpeakerConnectionsView(CProduct* controller, QWidget* parent)
    : CProductConnectionList(controller, parent)
{
    SetEmptyText(Util::String::Format("No speakers are defined for %s.",
                                      controller ? controller->GetDescription().c_str() : ""));
    OnCreate();
}

void CSpeakerConnectionsView::OnCreate()
{
    CProductConnectionList::OnCreate();
    SetNoSortHeader(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    SetGridLines(true);
    DeleteAll();
    // Columns left by the base class go first, so that FROM, TO and LEAD serve as the column
    // indexes that GetCellText switches on.
    while (GetColumnCount() > 0)
        DeleteColumn(0);
    InsertColumn(FROM, "From");
    InsertColumn(TO, "To");
    InsertColumn(LEAD, "Lead");
}

void CSpeakerConnectionsView::Refresh()
{
    std::vector<void*> rows;
    auto listed = [&rows](const CConnection* connection) {
        return std::find(rows.begin(), rows.end(), connection) != rows.end();
    };
    ForEachSpeaker([&](CSpeaker& speaker) {
        for (CConnection* connection : speaker.GetConnections()) {
            if (!EndsAtSpeaker(*connection))
                continue;
            // Of a signal and its comms companion the signal gives the row. For two companions
            // that are both not comms, the first one met is kept and the later one dropped. A
            // comms link without a companion still gets a row.
            if (CConnection* companion = connection->FindCompanion()) {
                if (connection->IsComms() || listed(companion))
                    continue;
            }
            rows.push_back(connection);
        }
    });
    ReplaceRows(rows);
    AutoSizeColumns(false);
    ResortAsChosen(*this);
}

Util::String CSpeakerConnectionsView::GetCellText(int row, int column)
{
    const CConnection* connection = GetItemObject(row);
    if (!connection)
        return {};
    switch (column) {
    case FROM: {
        const CProduct* far = connection->GetPeerProduct();
        // From is read at the far end of the stored connection: a speaker there is shown by its
        // list name, another product by the connector's full name, and a missing peer by an empty
        // cell.
        if (far && far->IsSpeaker())
            return SpeakerListName(*far);
        const CConnection* peer = connection->GetFirstPeer();
        return peer ? peer->GetFullName() : Util::String();
    }
    case TO: {
        const CProduct* owner = connection->GetProduct();
        return owner && owner->IsSpeaker() ? SpeakerListName(*owner) : connection->GetFullName();
    }
    case LEAD:
        return connection->GetLeadType();
    default:
        return {};
    }
}

Util::String CSpeakerConnectionsView::GetInfoText() const
{
    return InfoText();
}

Util::String CSpeakerConnectionsView::InfoText()
{
    return Util::String::Format(
        "This page shows %s. You can <a cmdid=\"%d\">print</a> the page to provide a guide to wiring your system. "
        "You can also view speaker connections in graphical form by returning to the <a cmdid=\"%d\">Products "
        "Page</a> and clicking the Speaker or Comms Connections buttons on the toolbar.",
        MFCUtil::CHyperlink::Escape(Title()).c_str(), kPrintPreviewCommandId, kProductsPageCommandId);
}

Util::String CSpeakerConnectionsView::GetTitle() const
{
    return Title();
}

Util::String CSpeakerConnectionsView::Title()
{
    return "Speaker connections";
}

bool CSpeakerConnectionsView::CanPrint()
{
    return HasCables(product);
}

bool CSpeakerConnectionsView::HasCables(const CProduct* controller)
{
    if (!controller || IsRefusedFalvo(controller))
        return false;
    const CConnections& connections = controller->GetConnections();
    return std::any_of(connections.begin(), connections.end(), [](const CConnection* connection) {
        return connection->IsAudioPath() && connection->IsConnected();
    });
}

bool CSpeakerConnectionsView::IsAvailable() const
{
    return CProductConnectionList::IsAvailable() && IsAvailableFor(product);
}

bool CSpeakerConnectionsView::IsAvailableFor(const CProduct* controller)
{
    return ProgramSettings::ReviewPages() && HasCables(controller);
}

#include "moc_SpeakerConnectionsView.cpp"
