/*
 * Specialises the product window for loudspeakers, with its own colours, a mark on the master, a
 * shorter menu and commands that affect the rest of the loudspeaker layout. OnCommand handles
 * making a master, adding an input, deleting and showing properties, and leaves other ids to
 * CWndProduct. Deleting or changing one loudspeaker can affect its partner, the master, the bass
 * settings and the preset product, so those steps copy what they need beforehand and update the
 * others afterwards. The master is shared state held by CSpeaker and not by any window.
 */
#include "ui/productspage/WndSpeaker.h"

#include "catalogues/Roles.h"
#include "model/items/Item.h"
#include "model/products/ModelDocument.h"
#include "model/products/ModelPrompt.h"
#include "model/products/ModelApplication.h"
#include "model/products/PresetProduct.h"
#include "model/products/Product.h"
#include "model/products/ProductType.h"
#include "model/products/ProductWatch.h"
#include "model/products/SystemState.h"
#include "model/system/Connection.h"
#include "model/system/ConnectionType.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerType.h"
#include "model/system/SpeakerWiring.h"
#include "ui/options/ColourTable.h"
#include "ui/productspage/LooksBytes.h"
#include "ui/productspage/ProductCtrl.h"
#include "ui/productspage/ProductWindowDialogs.h"
#include "ui/productspage/SlavePatchBoxOffer.h"
#include "uiframework/app/Menus.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace {

using MFCUtil::AppendMenuItem;
using MFCUtil::InsertMenuItem;
using MFCUtil::MF_GRAYED;
using MFCUtil::MF_STRING;

// The analogue inputs a loudspeaker can be given.
const CConnectionType& AnalogueInputPattern()
{
    // Serves as a pattern for counting connections and not as a connector of its own. It is built
    // once and shared by CanAddInput and the Remove test in the menu.
    static const CConnectionType pattern(ConnectionKind::AnalogueAudioMask, ConnectorFlag::Input, "");
    return pattern;
}

bool IsHeight(int position)
{
    return position == CSpeakerType::LeftHeight || position == CSpeakerType::RightHeight;
}

}  // namespace

CWndSpeaker::CWndSpeaker(CSpeaker& speaker, CProductCtrl& canvas) : CWndProduct(speaker, canvas) {}

// The cast is unchecked. It holds because the constructor accepts nothing but a CSpeaker as the
// window's product.
CSpeaker& CWndSpeaker::GetSpeaker() const
{
    return static_cast<CSpeaker&>(GetProduct());
}

QSize CWndSpeaker::CalcSize()
{
    const QSize size = CWndProduct::CalcSize();
    // Placing the window comes after the base class has worked out the new size. A window with
    // another parent is measured but not moved.
    if (parentWidget() == &canvas)
        canvas.PlaceSpeakerWindow(*this);
    return size;
}

// Draws the ordinary face first and then a small square over it for the master, one unit in from
// the top right corner. With right 100 and top 20 the square runs from (94, 21) to (99, 26). It
// turns grey just when the painter is printing and grey preview is on.
void CWndSpeaker::Draw(QPainter& painter, const QRect& target)
{
    CWndProduct::Draw(painter, target);
    if (CSpeaker::GetMasterSpeaker() != &GetSpeaker())
        return;
    QColor red(0xFF, 0, 0);
    if (IsPrinting(painter) && IsGreyPreview())
        red = ColourTable::Grey(red);
    const Diagram::Box r = Diagram::Box::FromRect(target);
    painter.fillRect(Diagram::Box{r.right - 6, r.top + 1, r.right - 1, r.top + 6}.ToRect(), red);
}

void CWndSpeaker::WriteFaceState(LooksBytes& state) const
{
    CWndProduct::WriteFaceState(state);
    // Draw shows the master mark, so the flag belongs to the state that describes the face.
    // Without it two faces that look different would have the same state.
    state << (CSpeaker::GetMasterSpeaker() == &GetSpeaker());
}

// Two flags pick one of four colour categories: a subwoofer with the Dsp flag is a digital
// subwoofer, and one without it is analogue. A loudspeaker with no type counts as an analogue
// loudspeaker that is not a maker's model.
QColor CWndSpeaker::GetBackColour() const
{
    const CSpeakerType* type = GetSpeaker().GetSpeakerType();
    const bool subwoofer = type && type->HasFlag(SpeakerTypeFlags::Subwoofer);
    const bool digital = type && type->HasFlag(SpeakerTypeFlags::Dsp);
    const ColourTable::Category category = subwoofer ? (digital ? ColourTable::DigitalSubwoofer
                                                                : ColourTable::AnalogueSubwoofer)
                                                     : (digital ? ColourTable::DigitalLoudspeaker
                                                                : ColourTable::AnalogueLoudspeaker);
    const bool maker = type && (type->HasFlag(SpeakerTypeFlags::MakersModel) || (type->GetFlags2() & TypeFlags2::FixedConnectors) != 0);
    const QColor colour = ColourTable::ProductColour(category, maker);
    return IsGreyPreview() ? ColourTable::Grey(colour) : colour;
}

// Allows a new input while there is exactly one analogue input. Once a second exists the count is
// 2 and New disappears from the menu.
bool CWndSpeaker::CanAddInput() const
{
    const CSpeaker& speaker = GetSpeaker();
    return speaker.IsAnalogue() && !speaker.TypeHasFlag100() &&
           speaker.GetConnections().CountMatching(AnalogueInputPattern()) == 1;
}

void CWndSpeaker::BuildContextMenu(QMenu& menu, int x, int y)
{
    // Leaves the menu empty for a window that is not on the canvas, which makes contextMenuEvent
    // show nothing.
    if (parentWidget() != &canvas)
        return;
    CSpeaker& speaker = GetSpeaker();
    currentConnector = ConnectorFromPoint(x, y);
    CConnection* current = currentConnector;
    const bool canAdd = CanAddInput();
    if (canAdd || current) {
        QMenu* connection = menu.addMenu(tr("&Connection"));
        if (current) {
            AppendMenuItem(connection, MF_STRING, ID_CONNECTION_PROPERTIES, tr("P&roperties"), 670);
            if (!speaker.HasFixedConnectors()) {
                // At least one analogue input has to remain, so Remove needs a count above 1 as
                // well as an unconnected audio connector.
                const bool removable = !current->IsConnected() && current->IsAudioKind() &&
                                       speaker.GetConnections().CountMatching(AnalogueInputPattern()) > 1;
                AppendMenuItem(connection, GrayedIf(!removable), ID_CONNECTION_REMOVE, tr("Remo&ve"));
                AppendMenuItem(connection, MF_STRING, ID_CONNECTION_RENAME, tr("Rena&me"));
            }
        }
        // With a connector under the pointer, New goes to index 1, after Properties and before
        // Remove and Rename. Without one the submenu is still empty and New becomes its first
        // entry.
        if (canAdd)
            InsertMenuItem(connection, current ? 1 : 0, MF_STRING, ID_CONNECTION_NEW, tr("&New..."), 20063);
    }
    if (speaker.HasTypeFlag(TypeFlags::Comms))
        AppendMenuItem(&menu, MF_STRING, ID_PRODUCT_STORE, tr("&Store..."), 675);
    if (!menu.actions().isEmpty())
        MFCUtil::AppendMenuSeparator(&menu);
    const int position = static_cast<int>(speaker.GetPosition());
    // Height loudspeakers, subwoofers and analogue loudspeakers cannot be made master, so the
    // entry is grey for them.
    AppendMenuItem(&menu, GrayedIf(IsHeight(position) || speaker.IsSubwoofer() || speaker.IsAnalogue()), ID_SET_MASTER,
                   tr("Set as &Master"));
    AppendMenuItem(&menu, MF_STRING, ID_PRODUCT_PROPERTIES, tr("P&roperties"), 670);
    const bool frontPair = position == CSpeakerType::FrontLeft || position == CSpeakerType::FrontRight;
    // The front left and right loudspeakers must outlast the others: with 3 loudspeakers Delete is
    // grey for them, and with 2 it is enabled. A subwoofer at a front position is not held back by
    // this.
    AppendMenuItem(&menu, GrayedIf(!speaker.IsSubwoofer() && frontPair && CountSpeakers() > 2), ID_PRODUCT_DELETE,
                   tr("&Delete"), 20053);
}

void CWndSpeaker::OnCommand(int id)
{
    switch (id) {
    case ID_SET_MASTER:
        SetAsMaster();
        break;
    case ID_CONNECTION_NEW:
        if (GetProductWindowDialogs().speakerConnector)
            GetProductWindowDialogs().speakerConnector(this, GetSpeaker());
        break;
    case ID_PRODUCT_DELETE:
        // The loudspeaker and this window are gone afterwards.
        Delete();
        return;
    case ID_PRODUCT_PROPERTIES:
        ShowProperties();
        break;
    default:
        CWndProduct::OnCommand(id);
        break;
    }
}

// Unlike the base class this ignores the pointer position, so a double click on a connector also
// opens the loudspeaker's properties.
void CWndSpeaker::mouseDoubleClickEvent(QMouseEvent*)
{
    OnCommand(ID_PRODUCT_PROPERTIES);
}

// A change of master affects the wiring of the whole system, so the mark for finished automatic
// wiring is reset before all loudspeakers are rewired.
void CWndSpeaker::SetAsMaster()
{
    if (CSpeaker* previous = CSpeaker::GetMasterSpeaker())
        previous->RefreshWindow();
    CSpeaker::SetMasterSpeaker(&GetSpeaker());
    ResetAutoWiringDone();
    RewireAllSpeakers();
    update();
}

// Removes the loudspeaker if it allows this, then brings the rest of the system into line.
// Everything needed about it is copied into locals first, because neither the loudspeaker nor this
// window may be used after Destroy.
void CWndSpeaker::Delete()
{
    CWaitCursor wait;
    CSpeaker& speaker = GetSpeaker();
    Util::String message;
    // A refusal supplies its reason in the message, and nothing has been changed at this point.
    if (!speaker.CanRemove(&message)) {
        GetModelPrompt().Ask(message, "", WinUtil::MB_OK | WinUtil::MB_ICONEXCLAMATION);
        return;
    }
    const bool digitalInput = speaker.HasDigitalInputConnected();
    const bool surround = speaker.IsSurround();
    const bool subwoofer = speaker.IsSubwoofer();
    const int position = static_cast<int>(speaker.GetPosition());
    const CSpeaker* master = CSpeaker::GetMasterSpeaker();
    // Compares positions and not pointers, so removing a loudspeaker that merely shares the
    // master's position counts too. It has to be worked out before Destroy, as the master may be
    // the loudspeaker being removed.
    const bool masterHere = master && static_cast<int>(master->GetPosition()) == position;

    GetModelDocument().SetModifiedFlag();
    CProduct::Destroy(&speaker);  // this window goes with it: only locals below

    // Asks for the master afresh, since the pointer read earlier may belong to the destroyed
    // loudspeaker.
    if (masterHere)
        CSpeaker::SetMasterSpeaker(CSpeaker::GetMasterSpeaker());
    CSpeaker::UpdateBassConfig(position, subwoofer);
    if (digitalInput)
        OfferToRemoveUnusedSlavePatchBox();
    // The second slot at the rear centre does not outlive a removal at the front centre. It is
    // destroyed directly, without a CanRemove question.
    if (position == CSpeakerType::FrontCentre)
        if (CProduct* rearSub = SpeakerTable()[CSpeakerType::RearCentre][1])
            CProduct::Destroy(rearSub);
    if (surround && !SystemProducts().empty())
        if (auto* presets = dynamic_cast<CPresetProduct*>(SystemProducts().front()))
            presets->UpdateSpeakerDependentItems();
    if (CItem* root = CItem::GetRoot())
        root->VisitWith([](CItem* item) {
            item->Validate();
            return true;
        });
}

// Opens the properties and then settles what a changed type means for the pair. Type name, variant
// flag, angles and distances are read beforehand, because the dialog changes the loudspeaker in
// place and the old values could not be recovered later.
void CWndSpeaker::ShowProperties()
{
    CSpeaker& speaker = GetSpeaker();
    const CSpeakerType* before = speaker.GetSpeakerType();
    const Util::String beforeName = before ? CProductType::GetName(before) : speaker.GetDisplayName();
    const bool beforeVariant = before && (before->GetFlags2() & SpeakerTypeFlags2::Variant) != 0;
    const double angle = speaker.GetAngle();
    const int distance = speaker.GetDistance();
    CSpeaker* partner = speaker.GetPartner();
    const double partnerAngle = partner ? partner->GetAngle() : 0;
    const int partnerDistance = partner ? partner->GetDistance() : 0;

    ProductWindowDialogs& dialogs = GetProductWindowDialogs();
    const CProductWatch watch(&speaker);
    const CProductWatch partnerWatch(partner);
    // Evaluation runs from left to right, so the watches are asked after the dialog has closed.
    // Both loudspeakers must still exist, as both may be written to below.
    if (!dialogs.speakerProperties || !dialogs.speakerProperties(this, speaker) || watch.IsGone() ||
        partnerWatch.IsGone())
        return;

    const CSpeakerType* after = speaker.GetSpeakerType();
    const Util::String afterName = after ? CProductType::GetName(after) : speaker.GetDisplayName();
    const std::uint32_t afterFlags2 = after ? after->GetFlags2() : 0;
    bool restore = false;
    // Looks up the variant with the same type code and switches to it. It returns false, leaving
    // the loudspeaker as it is, when there is no type or no variant.
    auto toVariant = [&] {
        const CSpeakerType* variant = after ? CSpeakerType::Find(after->GetCode(), true) : nullptr;
        if (!variant)
            return false;
        ChangeSpeakerType(&speaker, variant);
        return true;
    };
    if (afterName != beforeName) {
        if (afterFlags2 & (0x400000 | 0x800000)) {
            // Without a chosen style the type falls back to its variant. If there is none, the
            // method ends here and the old angles and distances are not put back.
            const bool styleChosen = dialogs.dspStyleChoice && dialogs.dspStyleChoice(&canvas, afterName);
            if (!styleChosen && !toVariant())
                return;
        }
        // The name is unchanged here, but a type that was a variant before the dialog is turned
        // back into one without asking.
        restore = true;
    } else if (beforeVariant && (afterFlags2 & 0x800000)) {
        if (!toVariant())
            return;
        restore = true;
    }
    // Sets the distance in two places, on the loudspeaker and in its visible output items named
    // Distance, so that both agree.
    auto putBack = [](CSpeaker& which, double savedAngle, int savedDistance) {
        which.SetAngle(savedAngle);
        which.SetDistance(savedDistance);
        if (CItem* outputs = which.GetOutputItem())
            outputs->VisitWith([savedDistance](CItem* item) {
                if (item->GetName() == "Distance" && item->IsVisible())
                    item->SetValue(savedDistance);
                return true;
            });
    };
    // After a change of type the old placement wins over the dialog's: a distance of 300 before
    // and 250 afterwards ends as 300. If the type stayed the same, restore is false and the new
    // values stand.
    if (restore) {
        putBack(speaker, angle, distance);
        if (partner)
            putBack(*partner, partnerAngle, partnerDistance);
    }
    CalcSize();
    for (auto& place : SpeakerTable())
        for (CProduct* product : place) {
            // The table also holds empty slots, for which the cast gives null.
            auto* other = dynamic_cast<CSpeaker*>(product);
            if (!other)
                continue;
            // Covers the loudspeaker itself, those sharing its position and those that name it as
            // their partner. Their windows may show something that depends on the change.
            if (other == &speaker || other->GetPosition() == speaker.GetPosition() || other->GetPartner() == &speaker) {
                CSpeaker::SetMasterSpeaker(CSpeaker::GetMasterSpeaker());
                other->RefreshWindow();
            }
        }
    if (!SystemProducts().empty())
        SystemProducts().front()->GetAnalogueOutputSettings();
}

// Text for connectors comes from the base class. For the rest of the window the result is built
// from the loudspeaker's address, where the base class uses the window's.
int CWndSpeaker::GetHelpText(const QPoint& point, Util::String& text)
{
    if (ConnectorFromPoint(point.x(), point.y()))
        return CWndProduct::GetHelpText(point, text);
    CSpeaker& speaker = GetSpeaker();
    text = speaker.GetTypeName() + ".";
    if (CSpeaker::GetMasterSpeaker() == &speaker) {
        const CSpeakerType* type = speaker.GetSpeakerType();
        // The type is compared by pointer with the two flagship roles. A master of any other type
        // gets the reminder that it has to be configured.
        const bool flagship = type && (type == SpeakerRoles::Flagship() || type == SpeakerRoles::FlagshipCentre());
        text += flagship ? " This is the master loudspeaker." : " It must be configured to be the master loudspeaker.";
    }
    if (speaker.IsSubwoofer() && speaker.HasDigitalInputConnected()) {
        // The advice depends on position: front centre and side right call for position 2, rear
        // centre and side left for position 1. At other positions nothing is added.
        switch (static_cast<int>(speaker.GetPosition())) {
        case CSpeakerType::FrontCentre:
        case CSpeakerType::SideRight: text += " The subwoofer must be set to position 2."; break;
        case CSpeakerType::RearCentre:
        case CSpeakerType::SideLeft: text += " The subwoofer must be set to position 1."; break;
        default: break;
        }
    }
    return static_cast<int>(reinterpret_cast<std::intptr_t>(&speaker) & 0x7FFFFFFF) | 1;
}

#include "moc_WndSpeaker.cpp"
