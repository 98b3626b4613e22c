// Wiring a new amplifier's inputs to the controller's analogue outputs by
// itself, channel pair by channel pair.

#include "catalogues/Roles.h"
#include "model/products/AmplifierPositions.h"
#include "model/products/ModelDocument.h"
#include "model/products/ModelPrompt.h"
#include "model/products/DiagramView.h"
#include "model/products/Product.h"
#include "model/system/Connection.h"
#include "model/system/SpeakerPositions.h"
#include "model/system/SpeakerType.h"

#include "foundation/Exception.h"

#include <algorithm>
#include <cstring>

namespace {

using Position = CSpeakerType::SpeakerPosition;
using ConnectionKind::Analogue;
using ConnectionKind::Balanced;

// Doubles as the mark for a finished entry in the position list and as "no position requested".
constexpr int kServed = CSpeakerType::NoPosition;

// Compares codes rather than pointers, so distinct type objects with the same code match; a null
// on either side does not.
bool HasTypeCode(const CProductType* type, const CProductType* role)
{
    return type && role && std::strcmp(type->GetCode(), role->GetCode()) == 0;
}

bool IsSingleChannel(const CConnection* connection)
{
    return connection->HasFlags(ConnectorFlag::SpeakerFeed);
}

// The controller outputs a pass takes: balanced first, then unbalanced, then both.
bool PassTakesKind(int pass, std::uint32_t kind)
{
    // The same pass number filters outputs in Takes and inputs in Accepts. Passes 1 and 2
    // therefore link like with like, and the last one allows a balanced output on an unbalanced
    // input or the reverse.
    switch (pass) {
    case 1:
        return kind == Balanced;
    case 2:
        return kind == Analogue;
    default:
        return kind == Balanced || kind == Analogue;
    }
}

bool FeedsAmplifier(const CConnection& output)
{
    const CConnections& peers = output.GetConnections();
    return std::any_of(peers.begin(), peers.end(), [](const CConnection* peer) {
        return peer->GetProduct() && peer->GetProduct()->IsAmplifier();
    });
}

// The amplifier's inputs of the two kinds are paired balanced with unbalanced,
// balanceCount apart: a pair carries one signal, so only one of them is linked.
bool PairedInputLinked(const CConnections& inputs, std::size_t index, int balanceCount)
{
    if (balanceCount <= 0)
        return false;
    const CConnection* input = inputs[index];
    // With a balanceCount of 4, the unbalanced input at index 1 looks at index 5, and the balanced
    // one at 5 looks back at 1. This relies on the connection list holding the unbalanced inputs
    // that far ahead of their balanced partners. The signed type lets a result below 0 be caught
    // by the range test.
    long paired = static_cast<long>(index);
    if (input->GetKind() == Analogue)
        paired += balanceCount;
    else if (input->GetKind() == Balanced)
        paired -= balanceCount;
    else
        return false;
    return paired >= 0 && paired < static_cast<long>(inputs.size()) && inputs[paired]->IsConnected();
}

// Links controller outputs to free amplifier inputs, one position per Serve call, and keeps count
// of the channels still to be fed. It holds references to both products, so they must outlive it.
// Inputs linked by an earlier call are refused by later ones, which makes the order of the calls
// decide who gets which input.
class AmplifierWiring {
public:
    AmplifierWiring(CProduct& amplifier, CProduct& controller, int channels)
        : amplifier(amplifier), controller(controller), remaining(channels)
    {
        const CConnections& own = amplifier.GetConnections();
        balanceCount = static_cast<int>(std::count_if(own.begin(), own.end(), [](const CConnection* c) {
            return c->IsInput() && c->GetKind() == Balanced;
        }));
    }

    // Wires one position; false when no pass finds an output and input for it.
    bool Serve(int position)
    {
        // The pass is the outer loop so that a balanced match anywhere in the output list wins
        // over an unbalanced one listed earlier. An output that finds no input does not end the
        // search.
        for (int pass = 1; pass <= 3; ++pass)
            for (CConnection* output : controller.GetConnections())
                if (Takes(pass, *output, position) && Wire(pass, *output))
                    return true;
        return false;
    }

    int Remaining() const { return remaining; }

private:
    bool Takes(int pass, const CConnection& output, int position) const
    {
        // An output outside the audio path is considered just when it already feeds an amplifier.
        return output.IsOutput() && PassTakesKind(pass, output.GetKind()) &&
               (output.IsAudioPath() || FeedsAmplifier(output)) &&
               output.CarriesChannel(SpeakerRoles::GenericActive(), position);
    }

    bool Accepts(int pass, const CConnection& output, std::size_t index) const
    {
        const CConnections& inputs = amplifier.GetConnections();
        CConnection* input = inputs[index];
        // The loads of both ends together must fit the input's link limit. The index refers to the
        // full connection list, not to a filtered one, because the pairing offset is applied to
        // it.
        return input->CountSpeakerLoads() + output.CountSpeakerLoads() <= input->GetMaxLinks() &&
               input->HasFlags(ConnectorFlag::AutoConnect) && !input->IsConnected() &&
               !PairedInputLinked(inputs, index, balanceCount) && PassTakesKind(pass, input->GetKind()) &&
               input->IsInput();
    }

    // Links the output to the first input that takes it; a stereo output
    // that fed a single-channel input goes on to the next input for its other
    // channel. True when some input was linked.
    bool Wire(int pass, CConnection& output)
    {
        const CConnections& inputs = amplifier.GetConnections();
        bool linked = false;
        for (std::size_t index = 0; index < inputs.size(); ++index) {
            if (!Accepts(pass, output, index))
                continue;
            CConnection* input = inputs[index];
            output.Connect(input, false);
            // A link the rules refuse serves nothing: the next input is tried.
            if (!output.IsConnectedTo(input))
                continue;
            // A single-channel output has nothing left to give after one link.
            if (IsSingleChannel(&output)) {
                --remaining;
                return true;
            }
            remaining -= IsSingleChannel(input) ? 1 : 2;
            // A stereo output with 4 channels remaining leaves 2 after one stereo input and stops.
            // Into single-channel inputs it leaves 3, goes on once, then leaves 2; linked being
            // set by then ends the loop. When IsDravik holds and the output's mask has bit 0 set,
            // one single-channel link is enough.
            const bool otherChannel = !linked && IsSingleChannel(input) &&
                                      !(amplifier.IsDravik() && (output.GetChannelMask() & 1) != 0);
            linked = true;
            if (!otherChannel)
                return true;
        }
        // Reached with true when the first channel was linked but no input took the second.
        return linked;
    }

    CProduct& amplifier;
    CProduct& controller;
    int remaining;
    int balanceCount = 0;
};

void ShowCommsConnections()
{
    IDiagramView& shell = GetDiagramView();
    shell.SetViewOption(ViewOption::Comms, true);
    shell.RecalcWindowSizes();
    shell.RedrawDiagram();
}

Util::String PositionPairName(int position)
{
    Util::String name = SpeakerPositionNames[position];
    const int mirror = GetMirrorPosition(position);
    // A position without a mirror is named alone, others as a pair joined by "/".
    if (mirror != CSpeakerType::NoPosition)
        name += Util::String("/") + SpeakerPositionNames[mirror];
    return name;
}

void ReportUnservedPositions(const std::vector<int>& positions, bool someWired, const CProduct& controller)
{
    Util::String text;
    const Util::String controllerName = GetModelDocument().GetControllerTypeName();
    for (int position : positions) {
        if (position == kServed)
            continue;
        // The introduction is written at the first unserved position, so an empty text afterwards
        // means there is nothing to report and no prompt appears.
        if (text.empty())
            text = Util::String::Format(someWired ? "Not all connections were successfully made between the "
                                                    "amplifier and the %s.\nThe following channels could not be "
                                                    "connected:\n\n"
                                                  : "The amplifier could not be automatically connected to the "
                                                    "%s.\nThe following channels could not be connected:\n\n",
                                        controllerName.c_str());
        text += "    " + PositionPairName(position) + "\n";
    }
    if (text.empty())
        return;
    text += Util::String::Format("\nPlease adjust the %s output connections manually if required.",
                                 controllerName.c_str());
    if (controller.HasTypeFlag(TypeFlags::CardSlots))
        text += "\nIt may be necessary to add an analogue output card.";
    GetModelPrompt().AskRemembered(text, "Unconnected Amplifier Inputs", WinUtil::MB_OK, 0);
}

}  // namespace

// Entries stand for mirrored pairs where a mirror exists, so 5 channels become front left, rear
// left and front centre: 2 + 2 + 1. The order matters twice: earlier entries get first choice of
// inputs, and the last one is what AutoConnectAmplifier gives up for a requested position. An
// empty result can still be filled in there for certain types.
std::vector<int> AmplifierPositions(int channels, const CProductType* type, int requested, bool frontPairLinked)
{
    switch (channels) {
    case 1:
        return {Position::FrontLeft};
    case 2:
        return {HasTypeCode(type, ProductRoles::Dravik()) ? Position::FrontCentre : Position::FrontLeft};
    case 3:
        return {Position::FrontLeft, Position::FrontCentre};
    case 4:
        if (HasTypeCode(type, ProductRoles::Velmar()))
            return {Position::FrontLeft, Position::RearLeft};
        return {Position::FrontLeft, Position::FrontCentre};
    case 5: {
        if (type == ProductRoles::Corrin())
            return {Position::FrontLeft, Position::RearLeft, Position::FrontCentre};
        const bool side = requested == Position::SideLeft || requested == Position::SideRight;
        const bool front = requested == Position::FrontLeft || requested == Position::FrontRight;
        // The sides are chosen when asked for, or when the front pair is already linked and no
        // front position was requested. With requested 10 and a linked front pair the list starts
        // at side left; with front right requested it does not.
        if (side || (!front && frontPairLinked))
            return {Position::SideLeft, Position::RearLeft, Position::FrontCentre};
        // Left empty because the choice depends on the controller's outputs, which
        // AutoConnectAmplifier examines later.
        if (HasTypeCode(type, ProductRoles::Pellor()))
            return {};
        return {Position::FrontLeft, Position::RearLeft, Position::FrontCentre};
    }
    case 6:
        return {Position::FrontLeft, Position::RearLeft, Position::SideLeft};
    case 7:
        return {Position::FrontLeft, Position::RearLeft, Position::SideLeft, Position::FrontCentre};
    case 10:
        return {Position::FrontLeft, Position::RearLeft, Position::SideLeft, Position::FrontCentre,
                Position::LeftHeight};
    default:
        return {};
    }
}

int CProduct::CountAmplifierChannels() const
{
    int channels = 0;
    for (const CConnection* connection : connections) {
        const std::uint32_t kind = connection->GetKind();
        // Counts loudspeaker-side connectors: two stereo ones and one flagged as a single feed
        // make 5 channels.
        if (kind == ConnectionKind::Amplified || kind == ConnectionKind::Modular)
            channels += connection->HasFlags(ConnectorFlag::SpeakerFeed) ? 1 : 2;
    }
    return channels;
}

// Chooses the positions, frees the amplifier's inputs, then wires position by position. True means
// that the channel count came out at exactly zero; links already made stay in place when the
// result is false.
bool CProduct::AutoConnectAmplifier(int position)
{
    CProduct* controller = GetFirstProduct();
    if (!Util::Check(IsAmplifier()) || !controller || controller == this)
        return false;
    const int channels = CountAmplifierChannels();
    // The front pair's state is read before the inputs are disconnected below, so a link from this
    // very amplifier counts as linked too.
    const CConnection* frontPair = controller->GetConnections().Find(Analogue, ConnectorFlag::Output);
    std::vector<int> positions =
        AmplifierPositions(channels, type, position, frontPair && frontPair->IsConnected());

    const bool adjusted = position != kServed && !positions.empty() &&
                          std::find(positions.begin(), positions.end(), position) == positions.end();
    // The requested position displaces the last entry: for front left and front centre, a request
    // for rear left gives front left and rear left. An empty list is left alone, since back()
    // needs an element.
    if (adjusted)
        positions.back() = position;

    // Old links must go first, as Accepts refuses an input that is connected or whose paired input
    // is. Comms links are kept.
    for (CConnection* connection : connections)
        if (connection->IsInput() && !connection->IsComms())
            connection->Disconnect();

    // These fallbacks come after the replacement above, so a requested position does not alter
    // them.
    if (positions.empty() && HasTypeCode(type, ProductRoles::Pellor())) {
        if (controller->GetConnections().Find(Balanced, ConnectorFlag::Output))
            positions = {Position::FrontLeft, Position::FrontCentre};
        else
            positions = {Position::FrontLeft, Position::RearLeft, Position::FrontCentre};
    }
    if (positions.empty() && HasTypeCode(type, ProductRoles::Vexa()))
        positions = {Position::FrontLeft, Position::FrontRight};

    AmplifierWiring wiring(*this, *controller, channels);
    // Taken by reference so that a wired entry can be overwritten with kServed, leaving the
    // unserved ones for the report.
    for (int& served : positions) {
        if (!wiring.Serve(served))
            continue;
        ShowCommsConnections();
        served = kServed;
    }

    // Stays silent when the list was adjusted for a request. Fewer channels remaining than at the
    // start means some links were made, which selects the milder wording.
    if (wiring.Remaining() > 0 && !adjusted)
        ReportUnservedPositions(positions, wiring.Remaining() < channels, *controller);
    return wiring.Remaining() == 0;
}
