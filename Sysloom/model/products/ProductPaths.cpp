// Signal paths from one product to another, and the inputs that source keys
// name.

#include "catalogues/Roles.h"
#include "foundation/Exception.h"
#include "foundation/Stream.h"
#include "model/items/IntegerItem.h"
#include "model/items/IntegerItemType.h"
#include "model/products/ConnectionPaths.h"
#include "model/products/Product.h"
#include "model/products/SourceTable.h"
#include "model/system/Connection.h"

#include <climits>
#include <cstring>

namespace {

// Kinds of a path's last link, best first.
constexpr std::uint32_t kPathKindPriority[] = {
    ConnectionKind::BNC,      ConnectionKind::AesEbu,   ConnectionKind::DigitalCoax, ConnectionKind::Tessaro,
    ConnectionKind::Kestrux,  ConnectionKind::Ethernet, ConnectionKind::USBAudio,    ConnectionKind::Optical,
    ConnectionKind::Balanced, ConnectionKind::Analogue,
};

// Links of these flags are not followed as signal paths.
constexpr std::uint64_t kNoPathFlags = 0x240800;

// Ranks a path by its last link, lower being better. The place in the table counts double, which
// leaves a step for an active connector to win within its own kind without overtaking a better
// kind: active BNC gives -1, other BNC 0, active AesEbu 1, other AesEbu 2. Empty paths and kinds
// outside the table get INT_MAX and sort last.
int PathWeight(const CConnections& path)
{
    if (path.empty())
        return INT_MAX;
    const CConnection* last = path.back();
    for (std::size_t i = 0; i < std::size(kPathKindPriority); ++i)
        if (last->GetKind() == kPathKindPriority[i])
            return static_cast<int>(i) * 2 - (last->IsActive() ? 1 : 0);
    return INT_MAX;
}

bool Tracing()
{
    return Util::IsDebuggerAttached();
}

}  // namespace

// Gives -1, 0 or 1 from two comparisons. Subtracting the weights instead could overflow, as
// INT_MAX minus -1 does.
int CompareConnectionPaths(const CConnections* a, const CConnections* b)
{
    const int weightA = PathWeight(*a);
    const int weightB = PathWeight(*b);
    return (weightA > weightB) - (weightA < weightB);
}

// Without a debugger it returns before any name is built, so callers need no test of their own.
void DumpConnectionPaths(const CConnections& path)
{
    if (!Tracing())
        return;
    Util::Stream& trace = Util::GetTraceStream();
    for (const CConnection* connection : path)
        trace.Print((" -> " + connection->GetFullName(true)).c_str());
    trace.EndLine();
}

// Walks depth first along the outputs whose kind is in kindMask. visited holds the products above
// this one on the current walk, so outside callers pass it empty; a filled list marks a nested
// call. Nested calls return raw paths, including dead ends, and only the outermost call filters
// and sorts them. Each path has at least one link, which is what makes path.back() valid later.
Util::Vector<CConnections> CProduct::GetConnectionPaths(const CProduct* target, std::uint32_t kindMask,
                                                        const Util::Vector<const CProduct*>& visited) const
{
    Util::Vector<CConnections> paths;
    for (std::size_t i = 0; i < connections.size(); ++i) {
        CConnection* connection = connections[i];
        if (connection->IsOutput() && !connection->IsComms() && !connection->HasFlags(kNoPathFlags) &&
            (connection->GetKind() & kindMask) != 0) {
            for (const CConnection* peer : connection->GetConnections()) {
                if (const CProduct* next = peer->GetProduct()) {
                    // Reaching the target or a product already on the walk ends the path at this
                    // link. The second case is what stops the recursion in a loop of connections.
                    if (visited.Find(next) >= 0 || next == target) {
                        paths.push_back(CConnections{});
                        paths.back().push_back(connection);
                    } else {
                        // Each branch gets its own copy, so products seen on one branch do not
                        // block another that passes through them.
                        Util::Vector<const CProduct*> deeper = visited;
                        deeper.push_back(this);
                        const Util::Vector<CConnections> onward = next->GetConnectionPaths(target, kindMask, deeper);
                        // The next product leads nowhere, so the path stops at this link. With a
                        // null target such a path is part of the result.
                        if (onward.empty()) {
                            paths.push_back(CConnections{});
                            paths.back().push_back(connection);
                        }
                        for (const CConnections& rest : onward) {
                            CConnections path;
                            path.push_back(connection);
                            path.insert(path.end(), rest.begin(), rest.end());
                            paths.push_back(path);
                        }
                    }
                }
                if (peer->IsActive())
                    break;
            }
        }
        // A multichannel link is explored through its first connector only.
        if (connection->IsActive())
            while (i + 1 < connections.size() && connections[i + 1]->IsActive())
                ++i;
    }
    // The filter below must not run in a nested call: an emptied list would look like a dead end
    // to the caller, which would then add a path of its own.
    if (!visited.empty())
        return paths;
    if (target) {
        std::erase_if(paths, [target](const CConnections& path) {
            const CConnections& peers = path.back()->GetConnections();
            return peers.empty() || peers.front()->GetProduct() != target;
        });
    }
    // Puts the path with the best last link first, by the order of PathWeight.
    paths.Sort(CompareConnectionPaths);
    return paths;
}

// Compares by building an InputInfo from each connector in the same mode, group or single, as the
// one sought. The kind test is an overlap of bits, so input.kind may be a mask of several kinds.
// Null means that no input matches.
CConnection* CProduct::FindConnection(const CConnectionType::InputInfo& input) const
{
    for (CConnection* connection : connections)
        if (connection->IsInput() && (connection->GetKind() & input.kind) != 0 &&
            CConnectionType::InputInfo(*connection, input.group ? 1 : 0) == input)
            return connection;
    return nullptr;
}

CConnection* CProduct::FindConnectionForInput(const CConnectionType::InputInfo& input) const
{
    for (CConnection* connection : connections) {
        if (!connection->IsInput() || (connection->GetKind() & input.kind) == 0)
            continue;
        const CConnectionType::InputInfo built(*connection, input.group ? 1 : 0);
        // Asks for the same card as well; when no connector meets that, the fallback below settles
        // for equality alone.
        if (built.cardId == input.cardId && built == input)
            return connection;
    }
    return FindConnection(input);
}

// The result is the connector on the other product, not this product's own output that leads to
// it. Comms links are ignored, and null means there is no direct link.
CConnection* CProduct::FindOutputTo(const CProduct* other) const
{
    for (const CConnection* connection : connections) {
        if (!connection->IsOutput() || connection->IsComms())
            continue;
        for (CConnection* peer : connection->GetConnections())
            if (peer->GetProduct() == other)
                return peer;
    }
    return nullptr;
}

// Builds the input that a key names from its stored items. A key that fails the check, has no
// folder or has an undefined item gives a default-constructed info, so callers must expect a
// result that names no connector.
CConnectionType::InputInfo CProduct::GetInputSpec(int key, std::uint32_t kindMask) const
{
    CConnectionType::InputInfo info;
    if (!CheckSourceKey(key, true, "GetInputSpec") || !GetSourceFolder(key))
        return info;
    if (GetVideoCardInputSpec(key, kindMask, info))
        return info;
    const CIntegerItem* item = GetInputLabel(key, kindMask);
    if (!item || item->IsUndefined())
        return info;
    info.inputNumber = item->GetValue();
    ReadInputCardItems(key, kindMask, info);
    info.kind = kindMask;
    const CConnectionType::InputInfo byDefault = GetDefaultInputInfo(kindMask);
    // The product's own default input counts as internal, and it is recognised before the
    // connectors are searched, so no connector is needed for it.
    if (info == byDefault) {
        info.internal = true;
        info.name = byDefault.name;
        return info;
    }
    // Single inputs are tried before multichannel groups, so a number that fits both is read as a
    // single input.
    for (bool group : {false, true}) {
        info.group = group;
        if (const CConnection* connection = FindConnection(info)) {
            info.name = connection->GetName();
            return info;
        }
    }
    return info;
}

void CProduct::SetInput(int key, std::uint32_t kindMask, const CConnection* connection)
{
    if (!CheckSourceKey(key, false, "SetInput"))
        return;
    CIntegerItem* item = GetInputLabel(key, kindMask);
    if (!item)
        return;
    Util::Stream& trace = Util::GetTraceStream();
    const Util::String& legend = SystemSources()[key].legend;
    if (!connection) {
        // An item whose type has no undefined value cannot express "no input", so it keeps its old
        // number.
        if (!item->GetIntegerType() || !item->GetIntegerType()->HasUndefinedValue())
            return;
        item->SetUndefined();
        if (Tracing())
            trace.Print(Util::String::Format("SetInput: %s %s connects %s to NULL [Input=%d]\n",
                                             GetInputName(kindMask, 1).c_str(), GetDescription().c_str(),
                                             legend.c_str(), item->GetValue())
                            .c_str());
        return;
    }
    // A multichannel connector is stored by the number of its group, any other by its own number.
    int number = connection->IsActive() ? connection->GetType().GetGroupNumber() : connection->GetConnectorNumber();
    // Products whose type code contains the Cindro code store one more than that number, so
    // connector 2 is written as 3.
    if (std::strstr(type->GetCode(), ProductRoles::Cindro()->GetCode()))
        ++number;
    item->SetValue(number);
    const auto [cardId, cardInstance] = WriteInputCardItems(key, kindMask, connection);
    if (Tracing() && cardId != -1)
        trace.Print(Util::String::Format("SetInput: %s %s connects %s to %s [Input=%d, card=%d, address=%d]\n",
                                         GetDescription().c_str(), GetInputName(kindMask, 1).c_str(), legend.c_str(),
                                         connection->GetFullName(true).c_str(), number, cardId, cardInstance)
                        .c_str());
    else if (Tracing())
        trace.Print(Util::String::Format("SetInput: %s %s connects %s to %s [Input=%d]\n",
                                         GetInputName(kindMask, 1).c_str(), GetDescription().c_str(), legend.c_str(),
                                         connection->GetFullName(true).c_str(), number)
                        .c_str());
}
