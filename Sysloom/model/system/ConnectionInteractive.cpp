// Links the user makes on the diagram or in the connection wizard: group or
// single, then the settings of the products involved follow the new wiring.

#include "catalogues/Roles.h"
#include "model/items/Item.h"
#include "model/products/ModelDocument.h"
#include "model/products/ModelPrompt.h"
#include "model/products/DiagramView.h"
#include "model/products/MainWindow.h"
#include "model/products/Product.h"
#include "model/products/ProductWatch.h"
#include "model/system/Connection.h"
#include "model/system/InteractiveConnection.h"
#include "model/system/SpeakerWiringLinks.h"

#include <cstring>

namespace {

using namespace ConnectionKind;

bool IsKind(const CConnection* connection, std::uint32_t kind)
{
    return connection->GetKind() == kind;
}

// Compares the groups pair by pair by index and skips the connector being linked now. otherGroup
// must be at least as long as ownGroup; the caller checks that both hold three.
bool GroupsAlreadyLinked(const CConnection* own, const CConnections& ownGroup, const CConnections& otherGroup)
{
    for (std::size_t i = 0; i < ownGroup.size(); ++i)
        if (ownGroup[i] != own && !ownGroup[i]->IsConnectedTo(otherGroup[i]))
            return false;
    return true;
}

// A substring test: a longer type code that contains Cindro's code matches too.
bool TypeCodeHasCindro(const CProduct* product)
{
    return product && std::strstr(product->GetProductType()->GetCode(), ProductRoles::Cindro()->GetCode());
}

// A Kemro or Jultz switch between a source and the controller: the source's
// key selects the controller input the switch feeds.
void SetSwitchedAudioInput(const CConnection& sourceSide, const CConnection& switchSide)
{
    CProduct* switcher = switchSide.GetProduct();
    const CProduct* source = sourceSide.GetProduct();
    CProduct* controller = GetFirstProduct();
    if (!switcher || !source || !controller || !(switcher->IsKemro() || switcher->IsJultz()))
        return;
    // Without a key there is no source folder to write to, so the controller's settings stay as
    // they are.
    const int key = source->GetSourceIndex();
    if (key == kNoSourceKey)
        return;
    const CConnection* input = switcher->FindOutputTo(controller);
    CItem* folder = controller->GetSourceFolder(key);
    if (!input || !folder)
        return;
    // The setting goes by one of two names, depending on the folder. A folder with neither is left
    // unchanged.
    CItem* item = folder->Find("Audio input");
    if (!item)
        item = folder->Find("Main audio input");
    if (item)
        item->SetValue(input->GetConnectorNumber());
}

// The value of a Falvo's or Grelt's "Audio\Application" for a link of the
// kind on its connector y.
int FalvoApplication(const CConnection& y, bool digital)
{
    // DAux gives 1 whether or not the link is a group. Other digital connectors give 3 for a group
    // link and 2 for a single one, analogue ones 5 and 0.
    if (digital)
        return y.GetName() == "DAux" ? 1 : y.IsActive() ? 3 : 2;
    return y.IsActive() ? 5 : 0;
}

// The module variant changes only the analogue values: 5 for a group link and 3 for a single one,
// where other Grelts get 0 and 1.
int GreltApplication(const CConnection& y, bool digital, bool moduleVariant)
{
    if (digital)
        return y.GetName() == "DAux" ? 2 : y.IsActive() ? 0 : 1;
    if (moduleVariant)
        return y.IsActive() ? 5 : 3;
    return y.IsActive() ? 0 : 1;
}

// Must run after the link is made, because the values depend on IsActive and on the first peer.
// The kind of c decides between digital and analogue for both ends.
void FollowApplication(CConnection& c, CConnection& d)
{
    const bool digital = (c.GetKind() & DigitalAudioMask) != 0;
    CProduct* ownerC = c.GetProduct();
    CProduct* ownerD = d.GetProduct();

    // y is the connector on the Falvo itself, since its name and state choose the value. The end
    // at c is taken first when both products belong to the family.
    CConnection* y = ownerC && ownerC->IsFalvoFamily() ? &c : ownerD && ownerD->IsFalvoFamily() ? &d : nullptr;
    CProduct* falvo = y ? y->GetProduct() : nullptr;
    if (falvo && falvo->IsOfClass(ProductClass::Falvo)) {
        // Only the application setting is withheld from a controller; the HDMI switch below is set
        // for controllers as well.
        if (!falvo->IsController())
            SetProductItem(falvo, "Audio\\Application", FalvoApplication(*y, digital));
        if (IsKind(&c, HDMI)) {
            const CConnection* peer = y->GetFirstPeer();
            SetProductItem(falvo, "Video\\HDMI switch", peer && TypeCodeHasCindro(peer->GetProduct()) ? 1 : 0);
        }
    }

    y = ownerC && ownerC->IsGreltFamily() ? &c : ownerD && ownerD->IsGreltFamily() ? &d : nullptr;
    CProduct* grelt = y ? y->GetProduct() : nullptr;
    if (grelt && grelt->IsOfClass(ProductClass::Grelt) && !grelt->IsController())
        SetProductItem(grelt, "Audio\\Application", GreltApplication(*y, digital, grelt->IsGreltModuleVariant()));
}

// An HDMI link to a switching product: the source's key selects the switch
// input it arrives on.
void FollowHdmiSwitch(CConnection& c, CConnection& d)
{
    // One way to read the link: which end is the switch, how to recognise it, and what to add to
    // its connector number.
    struct Candidate {
        CConnection* input;
        CConnection* sourceSide;
        bool (*is)(const CProduct&);
        ProductClass productClass;
        int offset;
    };
    const auto cindro = [](const CProduct& p) { return TypeCodeHasCindro(&p); };
    const auto kemro = [](const CProduct& p) { return p.IsKemro(); };
    const auto jultz = [](const CProduct& p) { return p.IsJultz(); };
    // The order is the priority: Cindro, then Kemro, then Jultz, each tried with either end as the
    // switch. With offset 1, connector 2 of a Cindro is written as 3; on a Kemro or Jultz it is
    // written as 2.
    const Candidate candidates[] = {
        {&c, &d, cindro, ProductClass::Cindro, 1}, {&d, &c, cindro, ProductClass::Cindro, 1},
        {&c, &d, kemro, ProductClass::Kemro, 0},   {&d, &c, kemro, ProductClass::Kemro, 0},
        {&c, &d, jultz, ProductClass::Jultz, 0},   {&d, &c, jultz, ProductClass::Jultz, 0},
    };
    for (const Candidate& candidate : candidates) {
        CProduct* switcher = candidate.input->GetProduct();
        if (!switcher || !candidate.is(*switcher))
            continue;
        const CProduct* source = candidate.sourceSide->GetProduct();
        const int key = source ? source->GetSourceIndex() : kNoSourceKey;
        // The first product recognised settles the matter. If its class differs or the source has
        // no key, the search ends here and no later candidate is tried.
        if (!switcher->IsOfClass(candidate.productClass) || key == kNoSourceKey)
            return;
        CItem* folder = switcher->GetSourceFolder(key);
        if (CItem* item = folder ? folder->Find("Input") : nullptr)
            item->SetValue(candidate.input->GetConnectorNumber() + candidate.offset);
        return;
    }
}

// A source without a key linked to a product that keeps source inputs: the
// user is told to choose the input by hand. The Properties window it may open
// runs what the user starts there: c and d may be gone after it.
void AdviseSourceConfiguration(CConnection& c, CConnection& d)
{
    CConnection& in = c.IsInput() ? c : d;
    CConnection& out = c.IsOutput() ? c : d;
    CProduct* target = in.GetProduct();
    const CProduct* source = out.GetProduct();
    // A comms link carries no source signal (and its ports face both ways).
    if (c.IsComms() || !target || !source || source->IsSource() || !target->GetSourcesItem())
        return;
    // For a group link the message names the group's label, because a single connector's name
    // would describe only one of its cables.
    const bool grouped = in.IsInMultichannelGroup() && out.IsInMultichannelGroup() && c.IsActive();
    const Util::String label = grouped ? in.GetType().GetMultichannelLabel() : in.GetName();
    const Util::String sourceName = source->GetDefaultName();
    const Util::String targetName = target->GetDefaultName();
    IModelPrompt& prompt = GetModelPrompt();
    // Only a controller gets the offer to open its Properties window at once. For other targets
    // the message just lists the steps.
    if (target->IsController()) {
        const Util::String text = Util::String::Format(
            "To enable sources connected via the %s it is necessary to manually apply audio input settings to the "
            "%s.\n\nTo do this:\n\t- select Yes below to open the Sources tab of the %s Properties dialog\n\t- "
            "enable the required Source(s), and select the appropriate Audio input (%s).\n\nWould you like to do "
            "this now?",
            sourceName.c_str(), targetName.c_str(), targetName.c_str(), label.c_str());
        // The mask has one bit for each answer, here the one for Yes, so that the window is not
        // opened later without the question being asked.
        constexpr unsigned kNeverRememberYes = 1u << WinUtil::IDYES;
        // Nothing may use c, d or their products after the window closes, so this stays the last
        // step of the branch.
        if (prompt.AskRemembered(text, "Configure Connection", WinUtil::MB_YESNO | WinUtil::MB_ICONQUESTION,
                                 kNeverRememberYes) == WinUtil::IDYES)
            prompt.ShowProductProperties(*target, "Sources");
        return;
    }
    const Util::String text = Util::String::Format(
        "To enable sources connected via the %s it is necessary to manually apply audio input settings to the "
        "%s.\n\nTo do this:\n\t- close the current dialog(s)\n\t- right-click on the %s and open the Properties "
        "dialog\n\t- select the Sources tab\n\t- enable the required Source(s), and select the appropriate Audio "
        "input (%s).",
        sourceName.c_str(), targetName.c_str(), targetName.c_str(), label.c_str());
    prompt.AskRemembered(text, "Manually Configure Connection", WinUtil::MB_OK | WinUtil::MB_ICONEXCLAMATION, 0);
}

// A line the diagram hides: the view that shows it is switched on.
void ShowNewLine(const CConnection& c)
{
    // Comms lines are left out because neither command below switches their view.
    if (c.IsShownInDiagram() || c.IsComms())
        return;
    IDiagramView& diagram = GetDiagramView();
    IMainWindow& mainWindow = GetMainWindow();
    const bool audioPath = c.IsAudioPath();
    // The commands toggle, so each option is tested first; sending one while its view is on would
    // hide the lines.
    if (!audioPath && !diagram.GetViewOption(ViewOption::AudioSource))
        mainWindow.SendCommand(ShellCommand::ToggleSourceConnections);
    else if (audioPath && !diagram.GetViewOption(ViewOption::Speaker))
        mainWindow.SendCommand(ShellCommand::ToggleSpeakerConnections);
}

}  // namespace

// Does nothing for a null product or one without the setting, so callers can pass a product
// without checking for either.
void SetProductItem(CProduct* product, const char* path, int value)
{
    if (CItem* item = product ? ControllerSetting(*product, path) : nullptr)
        item->SetValue(value);
}

// groupMode is -1 to ask the user, 0 for a single link, and another value for a group without
// asking. Returns 2 if the user cancels, before any link has changed, and otherwise 1. A return of
// 1 does not prove that the link exists, since Connect can refuse it and both connectors may be
// gone.
int CConnection::ConnectInteractive(CConnection* other, int groupMode, bool completeGroups)
{
    CConnection& d = *other;
    CConnections ownGroup = GetMultichannelGroup();
    CConnections otherGroup = d.GetMultichannelGroup();

    bool asGroup = false;
    // A Kestra Bridge never takes the group path or raises the question, because Connect links it
    // to the whole group at its other end even when asked for a single link.
    if (!IsKind(this, KestraBridge) && !IsKind(&d, KestraBridge)) {
        // Three connectors on each side can also become a group when the caller asks to complete
        // it or the other pairs are already linked. With pairs 1 and 2 linked, linking pair 3 by
        // hand qualifies.
        asGroup = CanConnectMultichannel(&d) ||
                  (ownGroup.GetCount() == 3 && otherGroup.GetCount() == 3 &&
                   (completeGroups || GroupsAlreadyLinked(this, ownGroup, otherGroup)));
    }

    if (asGroup) {
        // Two Kestrux connectors skip the question. Connect then reduces the group request to one
        // link, but both groups are cleared first.
        if (IsKind(this, Kestrux) && IsKind(&d, Kestrux))
            groupMode = 1;
        if (groupMode == -1) {
            const int answer =
                GetModelPrompt().AskRemembered("Do you wish to form a multichannel connection?", "Connect Group",
                                               WinUtil::MB_YESNOCANCEL | WinUtil::MB_ICONQUESTION, 0);
            if (answer == WinUtil::IDCANCEL)
                return 2;
            if (answer == WinUtil::IDYES) {
                // Connect only adds peers, so old links have to be removed beforehand or they
                // would remain beside the new ones.
                ownGroup.DisconnectAll();
                Connect(&d, true);
            } else {
                Connect(&d, false);
            }
        } else if (groupMode == 0) {
            Connect(&d, false);
        } else {
            ownGroup.DisconnectAll();
            otherGroup.DisconnectAll();
            Connect(&d, true);
        }
    } else {
        // A bridge takes in the whole coax group, so the links of all its members are cleared, not
        // just those of the connector the user chose.
        if (IsKind(this, DigitalCoax) && IsKind(&d, KestraBridge) && CanConnectMultichannel(&d))
            ownGroup.DisconnectAll();
        else if (IsKind(this, KestraBridge) && IsKind(&d, DigitalCoax) && CanConnectMultichannel(&d))
            otherGroup.DisconnectAll();
        Connect(&d, false);
        SetSwitchedAudioInput(*this, d);
    }

    // At most one Kalvo is offered the loopback, and this side is preferred when both ends are
    // one.
    CProduct* kalvo = product && product->IsKalvo() ? product : d.product && d.product->IsKalvo() ? d.product : nullptr;
    if (kalvo)
        kalvo->OfferVideoLoopback(*this);
    // IsActive is true here only if Connect has just marked the link as a group, so a single link
    // leaves the decode setting alone.
    if (IsActive() && product && (product->IsFalvoFamily() || product->IsGreltFamily()))
        SetProductItem(product, "Audio\\Multichannel internal decode", 1);
    FollowApplication(*this, d);
    if (IsKind(this, HDMI))
        FollowHdmiSwitch(*this, d);
    {
        // The watches must be in place before the advice is shown, as the Properties window can
        // delete both connectors. Once either is gone, neither this nor d may be touched, hence
        // the immediate return.
        const CConnectorWatch own(this);
        const CConnectorWatch peer(&d);
        AdviseSourceConfiguration(*this, d);
        // A run from the Properties window put the system back (a fetch that
        // did not complete), in new products: the link went with its
        // connectors, and the caller learns it from its own watches.
        if (own.IsGone() || peer.IsGone())
            return 1;
    }
    (IsOutput() ? this : &d)->ChooseSourceInput();

    // Reached only when both connectors have survived, so members can be used again from here on.
    IModelDocument& document = GetModelDocument();
    document.SetModifiedFlag();
    ShowNewLine(*this);
    document.OnSystemChanged();
    if (product)
        product->RefreshWindow();
    return 1;
}
