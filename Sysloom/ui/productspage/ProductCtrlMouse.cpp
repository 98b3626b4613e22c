// The diagram's mouse: moving product windows, the divider, selecting a line,
// double clicks, the context menu, hover texts and the Insert commands.

#include "ui/productspage/ProductCtrl.h"

#include "document/ConfigDoc.h"
#include "model/products/ModelPrompt.h"
#include "model/products/MainWindow.h"
#include "model/products/ModelApplication.h"
#include "model/products/Product.h"
#include "model/products/ProductWatch.h"
#include "model/products/ProductType.h"
#include "model/products/SystemState.h"
#include "model/system/Connection.h"
#include "model/system/ConnectionType.h"
#include "model/system/InteractiveConnection.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerPositions.h"
#include "ui/productspage/Palettes.h"
#include "ui/productspage/ProductWindowDialogs.h"
#include "ui/productspage/ResourceBar.h"
#include "ui/productspage/WndProduct.h"
#include "uiframework/app/Menus.h"
#include "uiframework/app/StringTable.h"
#include "uiframework/controls/TooltipBase.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>
#include <optional>

namespace {

using MFCUtil::AppendMenuItem;
using MFCUtil::AppendMenuSeparator;
using MFCUtil::MF_CHECKED;
using MFCUtil::MF_GRAYED;
using MFCUtil::MF_STRING;

// GetHelpText returns these ids alongside position + 1 for the loudspeaker places, so they must
// stay clear of that range.
constexpr int kSofaTip = 42;
constexpr int kOwnTip = 1000;
constexpr int kRoomTip = 32460;
// A phantom source may be inserted while 1 to 11 of these are in use, and OnInsertPhantom hands
// this number to its dialog as the starting key.
constexpr int kSourceKeys = 12;

unsigned GrayedIf(bool grayed)
{
    return grayed ? MF_GRAYED : MF_STRING;
}

// Takes the getter as a pointer to member, so one test serves the different type lists. Having no
// document counts as an empty list, which greys the command.
template <class Get>
bool DocumentListEmpty(Get get)
{
    const CConfigDoc* document = CConfigDoc::GetCurrent();
    return !document || (document->*get)().empty();
}

// A source counts only when it is both marked as used and has a product.
int SourcesWithProducts()
{
    int used = 0;
    for (const SystemSource& source : SystemSources())
        used += source.used && source.product ? 1 : 0;
    return used;
}

}  // namespace

// --- the left button ---

void CProductCtrl::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    // Kept for every button, since mouseMoveEvent measures its first step from here.
    lastMousePoint = point;
    if (event->button() == Qt::RightButton) {
        CConnection* first = nullptr;
        CConnection* second = nullptr;
        // A line that runs beneath a product window is not picked through it. The selection made
        // here shows which line the context menu will be about.
        if (!ProductWindowFromPoint(point) && ConnectionFromPoint(point, first, second))
            SelectConnection(first);
        return;
    }
    if (event->button() != Qt::LeftButton) {
        MFCUtil::CWndBase::mousePressEvent(event);
        return;
    }
    // Windows are tried before lines and lines before the divider, so whatever lies on top gets
    // the click.
    if (CWndProduct* window = ProductWindowFromPoint(point)) {
        // Loudspeakers stand where their position puts them.
        if (window->GetProduct().IsSpeaker())
            return;
        // From here mouseMoveEvent moves this window until mouseReleaseEvent clears the pointer.
        movingWindow = window;
        window->raise();
        MFCUtil::CTooltipBase::Instance().Hide();
        return;
    }
    CConnection* first = nullptr;
    CConnection* second = nullptr;
    // The selection lasts only as long as the button is held, because mouseReleaseEvent drops it.
    if (ConnectionFromPoint(point, first, second)) {
        SelectConnection(first);
        return;
    }
    if (IsOverDivider(point.x())) {
        draggingDivider = true;
        setCursor(Qt::SizeHorCursor);
        MFCUtil::CTooltipBase::Instance().Hide();
        return;
    }
    MFCUtil::CWndBase::mousePressEvent(event);
}

void CProductCtrl::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (movingWindow) {
        // With the pointer outside the canvas the window stays put.
        if (rect().contains(point)) {
            // The window moves by the pointer's step since the last event: from (50,50) to (58,47)
            // it goes 8 right and 3 up, so the spot that was grabbed stays under the pointer.
            const QPoint to = movingWindow->pos() + (point - lastMousePoint);
            MoveProductWindow(*movingWindow, to.x(), to.y());
            FitMinimumToWindowsLater();
        }
        // Updated even when the window did not move. A pointer coming back from outside therefore
        // moves the window on from there, and it does not jump by the distance covered outside.
        lastMousePoint = point;
        return;
    }
    lastMousePoint = point;
    if (draggingDivider) {
        DragDividerTo(point.x());
        return;
    }
    // Set on each free move, so the arrow comes back once the pointer leaves the divider.
    setCursor(IsOverDivider(point.x()) ? Qt::SizeHorCursor : Qt::ArrowCursor);
    MFCUtil::CWndBase::mouseMoveEvent(event);
}

// Ends whatever the press began, for any button: the selection, the window move, the divider drag
// and the drag lines.
void CProductCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (GetSelectedConnection())
        SelectConnection(nullptr);
    movingWindow = nullptr;
    draggingDivider = false;
    setCursor(Qt::ArrowCursor);
    // The lines have to be invalidated before the list is cleared, because their anchors are known
    // only from it.
    for (const QPoint& anchor : dragPoints)
        InvalidateSegment(anchor.x(), anchor.y(), point.x(), point.y());
    dragPoints.clear();
    MFCUtil::CWndBase::mouseReleaseEvent(event);
}

void CProductCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    // Without a first product a double click does nothing, even inside a loudspeaker zone.
    if (event->button() != Qt::LeftButton || !GetFirstProduct())
        return;
    CConnection* first = nullptr;
    CConnection* second = nullptr;
    if (ConnectionFromPoint(point, first, second)) {
        ProductWindowDialogs& dialogs = GetProductWindowDialogs();
        // The dialog that takes both ends is preferred. The one for a single connector stands in
        // only when the first is not installed.
        if (dialogs.lineProperties)
            dialogs.lineProperties(this, *first, *second);
        else if (dialogs.connectionProperties)
            dialogs.connectionProperties(this, *first);
        return;
    }
    const int position = SpeakerPositionFromPoint(point);
    // A window standing over the place keeps the click from inserting another loudspeaker there.
    if (!ProductWindowFromPoint(point) && position != CSpeakerType::NoPosition) {
        CWaitCursor wait;
        OnInsertSpeaker(position);
    }
}

// --- hover texts ---

int CProductCtrl::GetHelpText(const QPoint& point, Util::String& text)
{
    // The sofa is tested first, so it gives its own text even where it overlaps the room or when
    // there is no controller yet.
    if (GetSofaRect().ToRect().contains(point)) {
        text = SofaOccupantsSetting() != 0 ? "You are here." : "You are normally here.";
        return kSofaTip;
    }
    if (!GetFirstProduct()) {
        text = "You can drag a controller from the resource bar into this area.";
        return kOwnTip;
    }
    if (GetRoomRect().ToRect().contains(point)) {
        const int position = SpeakerPositionFromPoint(point);
        if (position == CSpeakerType::NoPosition) {
            text = "You can drag speakers from the resource bar into one of the locations defined by a broken line.";
            return kRoomTip;
        }
        // Past the check above the position is a real one and can index the names.
        text = Util::String(SpeakerPositionNames[position]) + " speaker position.";
        if (CanInsertSpeakerAt(position))
            text += " You can drag a speaker here from the speaker tab of the resource bar.";
        // Adding 1 gives each place its own id and keeps place 0 from returning 0.
        return position + 1;
    }
    text = "You can drag sources from the resource bar into this area.";
    return kOwnTip;
}

// --- the context menu ---

void CProductCtrl::BuildContextMenu(QMenu& menu, QPoint point, CConnection*& r, CConnection*& s)
{
    // Both stay null unless the point is on a line, and OnContextCommand relies on that to tell
    // whether there is a connection to act on.
    r = nullptr;
    s = nullptr;
    if (GetSofaRect().ToRect().contains(point)) {
        // The choices on offer keep the count between 0 and 2: with nobody there one can only be
        // added, and with two one can only be removed. OnContextCommand changes the count without
        // a check of its own.
        switch (SofaOccupantsSetting()) {
        case 0:
            AppendMenuItem(&menu, MF_STRING, ID_SOFA_ADD, tr("&Return"), 20063);
            break;
        case 1:
            AppendMenuItem(&menu, MF_STRING, ID_SOFA_REMOVE, tr("&Leave"), 20053);
            AppendMenuItem(&menu, MF_STRING, ID_SOFA_ADD, tr("Add &Friend"), 20063);
            break;
        case 2:
            AppendMenuItem(&menu, MF_STRING, ID_SOFA_REMOVE, tr("Remove &Friend"), 20053);
            break;
        default:
            break;
        }
        return;
    }
    if (ConnectionFromPoint(point, r, s)) {
        // Marks the line while its menu is up; contextMenuEvent clears the selection afterwards.
        SelectConnection(r);
        AppendMenuItem(&menu, MF_STRING, CWndProduct::ID_CONNECTION_PROPERTIES, tr("P&roperties"), 670);
        // Disconnect is greyed if either end is one the user may not connect.
        AppendMenuItem(&menu, GrayedIf(!(r->IsUserConnectable() && s->IsUserConnectable())),
                       CWndProduct::ID_CONNECTION_DISCONNECT, tr("&Disconnect"), 20053);
        return;
    }
    QMenu* insert = menu.addMenu(tr("&Insert"));
    AppendMenuItem(insert, GrayedIf(!CanInsertCommand(ID_INSERT_CONTROLLER)), ID_INSERT_CONTROLLER,
                   tr("&Controller..."));
    AppendMenuItem(insert, GrayedIf(CSpeaker::GetSpeakerTypes().empty()), ID_INSERT_SPEAKER, tr("&Speaker..."),
                   433);
    const bool controller = GetFirstProduct() != nullptr;
    AppendMenuItem(insert, GrayedIf(!controller), ID_INSERT_ORVANE_SOURCE, tr("&Orvane Source..."), 20046);
    AppendMenuItem(insert, GrayedIf(!controller), ID_INSERT_OTHER_SOURCE, tr("O&ther Source..."), 32471);
    AppendMenuItem(insert, GrayedIf(!CanInsertCommand(ID_INSERT_AMPLIFIER)), ID_INSERT_AMPLIFIER,
                   tr("&Amplifier..."), 32280);
    AppendMenuItem(insert, GrayedIf(!CanInsertCommand(ID_INSERT_OTHER_PRODUCT)), ID_INSERT_OTHER_PRODUCT,
                   tr("Other Pro&duct..."));
    // The ticks show which lines are on display now. Choosing an item reaches the main window
    // through the default case of OnContextCommand.
    if (controller) {
        QMenu* connections = menu.addMenu(tr("&Connections"));
        AppendMenuItem(connections, IsShowingAudioSourceConnections() ? MF_CHECKED : MF_STRING,
                       ID_CONNECTIONS_SOURCE, tr("&Source"), ID_CONNECTIONS_SOURCE);
        AppendMenuItem(connections, IsShowingSpeakerConnections() ? MF_CHECKED : MF_STRING, ID_CONNECTIONS_SPEAKER,
                       tr("S&peaker"), ID_CONNECTIONS_SPEAKER);
        AppendMenuItem(connections, IsShowingCommsConnections() ? MF_CHECKED : MF_STRING, ID_CONNECTIONS_COMMS,
                       tr("&Comms"), ID_CONNECTIONS_COMMS);
    }
    AppendMenuSeparator(&menu);
    AppendMenuItem(&menu, GrayedIf(!controller), ID_VIEW_AUTO_ARRANGE, tr("&Auto-arrange"));
}

void CProductCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu key (which the platform turns into this event) asks for the
    // menu of the window that has the diagram's keyboard focus.
    if (event->reason() == QContextMenuEvent::Keyboard && keyboardWindow) {
        // The menu opens at the window's top left corner, since a key press carries no useful
        // position.
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(0, 0), keyboardWindow->mapToGlobal(QPoint(0, 0)));
        // sendEvent returns only after the event has been handled, so an event on the stack will
        // do.
        QCoreApplication::sendEvent(keyboardWindow, &menu);
        return;
    }
    // With the menu key and no keyboard window, the canvas's own corner stands in for the pointer.
    const QPoint point = event->reason() == QContextMenuEvent::Keyboard ? QPoint(0, 0) : event->pos();
    QMenu menu;
    CConnection* r = nullptr;
    CConnection* s = nullptr;
    BuildContextMenu(menu, point, r, s);
    // The watches must be in place before the menu opens, as connectors can go while it is up. If
    // either end is gone both are dropped, so no command gets half a line.
    const CConnectorWatch rWatch(r);
    const CConnectorWatch sWatch(s);
    const int command = ShowContextMenu(&menu, mapToGlobal(point));
    // What went while the menu was up is not acted on.
    if (rWatch.IsGone() || sWatch.IsGone())
        r = s = nullptr;
    SelectConnection(nullptr);
    OnContextCommand(command, point, r, s);
}

// --- the keyboard ---

void CProductCtrl::SetKeyboardWindow(CWndProduct* window)
{
    if (window == keyboardWindow)
        return;
    // Both the window losing the keyboard and the one gaining it are repainted, because each
    // changes its look.
    if (keyboardWindow)
        keyboardWindow->update();
    keyboardWindow = window;
    if (keyboardWindow)
        keyboardWindow->update();
    // A screen reader follows the keys from window to window.
    if (keyboardWindow && hasFocus()) {
        QAccessibleEvent focus(keyboardWindow, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
}

namespace {

// A window's box seen along an arrow key's way: how far along it its near
// and far edges lie, and its span across it.
struct AlongTheWay {
    // from and to are the ends of the span across the way, in screen order. The near edge is the
    // one met first when travelling along the key's way.
    int nearEdge, farEdge, from, to;
};
std::optional<AlongTheWay> Along(const QRect& box, int key)
{
    switch (key) {
    case Qt::Key_Right: return AlongTheWay{box.left(), box.right(), box.top(), box.bottom()};
    // Left and up negate the coordinates, so that further along the way is always the larger
    // number and one set of comparisons serves the four keys. A box from 10 to 50 has its near
    // edge at -50 and its far edge at -10.
    case Qt::Key_Left: return AlongTheWay{-box.right(), -box.left(), box.top(), box.bottom()};
    case Qt::Key_Down: return AlongTheWay{box.top(), box.bottom(), box.left(), box.right()};
    case Qt::Key_Up: return AlongTheWay{-box.bottom(), -box.top(), box.left(), box.right()};
    default: return std::nullopt;
    }
}

}  // namespace

// Picks the window an arrow key leads to, or null when there is none that way. Without a keyboard
// window the key is not looked at, which lets focusInEvent pass 0.
CWndProduct* CProductCtrl::NextWindowToward(int key) const
{
    CWndProduct* best = nullptr;
    if (!keyboardWindow) {
        // The first window: the top left one.
        long long bestScore = 0;
        for (CWndProduct* window : GetProductWindows()) {
            const QPoint at = window->geometry().center();
            // Being left counts twice as much as being high: a centre at (100,300) scores 500 and
            // beats one at (250,50), which scores 550.
            const long long score = at.y() + 2LL * at.x();
            if (window->isVisible() && (!best || score < bestScore)) {
                best = window;
                bestScore = score;
            }
        }
        return best;
    }
    const std::optional<AlongTheWay> from = Along(keyboardWindow->geometry(), key);
    if (!from)
        return nullptr;
    // A window in line with the keyboard's (its span across the way meets
    // the keyboard window's) comes before any off to the side, however near
    // that one; then the nearest, its gap counting well before how far it
    // stands aside.
    bool bestInLine = false;
    long long bestScore = 0;
    for (CWndProduct* window : GetProductWindows()) {
        if (window == keyboardWindow || !window->isVisible())
            continue;
        // The key has already given a value for the keyboard window, so this one cannot be empty.
        const AlongTheWay to = *Along(window->geometry(), key);
        // That way: it starts beyond the keyboard window's start, or past its
        // far edge, and reaches further.
        if (!((from->nearEdge < to.nearEdge || from->farEdge < to.nearEdge) && from->farEdge < to.farEdge))
            continue;
        // Spans that merely touch at an end still count as in line.
        const bool inLine = to.from <= from->to && from->from <= to.to;
        // Windows that overlap along the way would give a negative gap, whose square would wrongly
        // count as distance, so it is held at 0.
        const long long gap = std::max(0, to.nearEdge - from->farEdge);
        // The distance between the two middles across the way. Its sign does not matter, as it is
        // squared.
        const long long aside = ((to.from + to.to) - (from->from + from->to)) / 2;
        // A gap of 10 straight ahead scores 1300, while no gap but 36 aside scores 1296 and just
        // wins, provided both are in line or both are not.
        const long long score = 13 * gap * gap + aside * aside;
        // Being in line is settled before the score is looked at. On an equal score the window
        // found first stays.
        if (!best || (inLine && !bestInLine) || (inLine == bestInLine && score < bestScore)) {
            best = window;
            bestInLine = inLine;
            bestScore = score;
        }
    }
    return best;
}

void CProductCtrl::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Arrow keys end here even when no window lies that way, so the base class does not get to use
    // them for something else.
    if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down) {
        if (CWndProduct* next = NextWindowToward(key))
            SetKeyboardWindow(next);
        return;
    }
    MFCUtil::CWndBase::keyPressEvent(event);
}

void CProductCtrl::focusInEvent(QFocusEvent* event)
{
    MFCUtil::CWndBase::focusInEvent(event);
    // The first time the canvas gets the focus it starts at the top left window. Later the window
    // from last time is simply repainted, as SetKeyboardWindow would do nothing for the same one.
    if (!keyboardWindow)
        SetKeyboardWindow(NextWindowToward(0));
    else
        keyboardWindow->update();
}

void CProductCtrl::focusOutEvent(QFocusEvent* event)
{
    // keyboardWindow is kept, so the keys carry on from the same window when the focus returns.
    MFCUtil::CWndBase::focusOutEvent(event);
    if (keyboardWindow)
        keyboardWindow->update();
}

void CProductCtrl::OnContextCommand(int command, QPoint point, CConnection* r, CConnection* s)
{
    switch (command) {
    case 0:
        break;
    case CWndProduct::ID_CONNECTION_PROPERTIES:
        // Connectors lost while the menu was up arrive here as null, and the command then does
        // nothing.
        if (r && s) {
            ProductWindowDialogs& dialogs = GetProductWindowDialogs();
            if (dialogs.lineProperties)
                dialogs.lineProperties(this, *r, *s);
            else if (dialogs.connectionProperties)
                dialogs.connectionProperties(this, *r);
        }
        break;
    case CWndProduct::ID_CONNECTION_DISCONNECT:
        if (r) {
            ValidateSourceInputs(r);
            update();
        }
        break;
    case ID_INSERT_SPEAKER:
        // Uses the point where the menu was opened, so the dialog starts with the place under it.
        // Outside the places the position passed on is that of no place.
        OnInsertSpeaker(SpeakerPositionFromPoint(point));
        break;
    case ID_SOFA_ADD:
        ++SofaOccupantsSetting();
        // Taken after the count has gone up, just as removing takes it before the count goes down,
        // so both repaint the area as it is with the higher number of people.
        update(GetSofaRect().ToRect().adjusted(-20, -20, 20, 20));
        break;
    case ID_SOFA_REMOVE:
        update(GetSofaRect().ToRect().adjusted(-20, -20, 20, 20));
        --SofaOccupantsSetting();
        break;
    default:
        // The main window routes it back to the page.
        GetMainWindow().SendCommand(command);
        break;
    }
}

// --- the Insert commands ---

bool CProductCtrl::CanInsertCommand(int id)
{
    // Having a first product is what counts as having a controller: sources need one, and a second
    // cannot be inserted.
    const bool controller = GetFirstProduct() != nullptr;
    switch (id) {
    case ID_INSERT_CONTROLLER: return !controller;
    case ID_INSERT_SPEAKER: return !InsertableSpeakerTypes().empty();
    case ID_INSERT_ORVANE_SOURCE:
    case ID_INSERT_OTHER_SOURCE: return controller;
    case ID_INSERT_AMPLIFIER: return !DocumentListEmpty(&CConfigDoc::GetAmplifierTypes);
    case ID_INSERT_OTHER_PRODUCT: return !DocumentListEmpty(&CConfigDoc::GetOtherProductTypes);
    case ID_INSERT_PHANTOM: {
        const int used = SourcesWithProducts();
        // At least one source must be in use, and at least one of the 12 must be left: with 12 in
        // use the command is greyed.
        return controller && used >= 1 && used <= kSourceKeys - 1;
    }
    case ID_VIEW_AUTO_ARRANGE: return controller;
    default: return false;
    }
}

void CProductCtrl::OnInsertController()
{
    // A dialog that is not installed and one that is cancelled both give null, and nothing is
    // created.
    const auto& dialog = GetProductWindowDialogs().insertController;
    if (const CProductType* type = dialog ? dialog(this) : nullptr)
        CProduct::Create(type, true, true);
}

void CProductCtrl::OnInsertOtherProduct()
{
    // The palette is switched before the dialog opens and stays switched if the dialog is
    // cancelled.
    if (resourceBar)
        resourceBar->SelectPalette(&resourceBar->GetOtherPalette());
    const auto& dialog = GetProductWindowDialogs().insertOtherProduct;
    if (const CProductType* type = dialog ? dialog(this) : nullptr)
        CProduct::Create(type, true, true);
}

void CProductCtrl::OnInsertAmplifier()
{
    if (resourceBar)
        resourceBar->SelectPalette(&resourceBar->GetAmplifierPalette());
    const auto& dialog = GetProductWindowDialogs().insertAmplifier;
    // The dialog sets this through a reference; it stays false unless the dialog changes it.
    bool autoConnect = false;
    const CProductType* type = dialog ? dialog(this, autoConnect) : nullptr;
    if (!type)
        return;
    CWaitCursor wait;
    // Wiring needs an amplifier that was really created, and it is asked for without naming a
    // loudspeaker place.
    if (CProduct* amplifier = CProduct::Create(type, true, true); amplifier && autoConnect)
        amplifier->AutoConnectAmplifier(CSpeakerType::NoPosition);
}

void CProductCtrl::OnInsertSpeaker(int position)
{
    if (resourceBar)
        resourceBar->SelectPalette(&resourceBar->GetSpeakerPalette());
    // Nothing comes back from this dialog, so creating the loudspeaker is left to it.
    if (const auto& dialog = GetProductWindowDialogs().insertSpeaker)
        dialog(this, position, nullptr);
}

void CProductCtrl::OnInsertOrvaneSource()
{
    if (resourceBar)
        resourceBar->SelectPalette(&resourceBar->GetSourcePalette());
    const auto& dialog = GetProductWindowDialogs().insertOrvaneSource;
    InsertedSource choice;
    // A type is required here, because InsertChosenSource creates the product from it when the
    // source is not generic.
    if (dialog && dialog(this, choice) && choice.type)
        InsertChosenSource(choice, false);
}

void CProductCtrl::OnInsertOtherSource()
{
    if (resourceBar)
        resourceBar->SelectPalette(&resourceBar->GetSourcePalette());
    const auto& dialog = GetProductWindowDialogs().insertSource;
    InsertedSource choice;
    // No type is asked for, since a generic source is created from the default type and gets its
    // connectors from the counts in the choice.
    if (dialog && dialog(this, choice))
        InsertChosenSource(choice, true);
}

void CProductCtrl::InsertChosenSource(const InsertedSource& choice, bool generic)
{
    const CProductType* type = generic ? CProductType::GetDefault() : choice.type;
    CProduct* product = CProduct::Create(type, false, true);
    if (!product)
        return;
    if (generic) {
        for (const std::uint64_t direction : {ConnectorFlag::Output, ConnectorFlag::Input}) {
            // The counts are indexed by bit number and the kind is that bit: a count at index 2 is
            // for kind 0x4.
            const int* counts = direction == ConnectorFlag::Output ? choice.outputs : choice.inputs;
            for (int bit = 0; bit < 24; ++bit) {
                const std::uint32_t kind = 1u << bit;
                const int n = counts[bit];
                // Exactly three connectors of kind 0x1 or 0x4 in one direction are marked as a
                // multichannel group. Two or four of them stay separate.
                const std::uint64_t grouped = n == 3 && (kind == 0x1 || kind == 0x4) ? ConnectorFlag::MultichannelGroup : 0;
                const Util::String code = CConnectionType::KindCode(kind);
                // Several connectors of a kind are numbered from 1 after its code, and a single
                // one has the bare code. A count of 0 adds nothing.
                for (int index = 1; index <= n; ++index)
                    if (CConnection* connector = product->AddConnection(kind, direction | grouped))
                        connector->SetName(n > 1 ? Util::String::Format("%s%d", code.c_str(), index) : code);
            }
        }
        // Its window was made before it had connectors.
        product->RefreshWindow();
    }
    // The chosen type, if there is one, decides the source slot even for a generic source, whose
    // product was built from the default type.
    const CProductType* slotType = choice.type ? choice.type : type;
    // The fetch it offers, or a run from the wizard, may put the system back
    // as it was, this source with it as a new one: nothing of it is touched
    // then.
    const CProductWatch watch(product);
    // The watch has to exist before this call, since the product may be gone when it returns.
    const bool inserted = product->OnInserted(choice.key, choice.name);
    if (watch.IsGone())
        return;
    // The wizard runs only after a successful insertion, so a failure in either step leads to the
    // removal below.
    const bool wired = inserted && GetModelPrompt().RunConnectionWizard(*product, slotType->GetSourceSlot());
    // A source that was not wired is taken out again. The watch is asked once more because the
    // wizard may already have done away with it.
    if (!wired && !watch.IsGone())
        CProduct::Remove(product);
}

void CProductCtrl::OnInsertPhantom()
{
    const auto& dialog = GetProductWindowDialogs().insertPhantom;
    // Starting values for the dialog, which may change them through references. They are used only
    // if it is accepted.
    int sourceRow = -1;
    int key = kSourceKeys;
    if (dialog && dialog(this, sourceRow, key))
        CProduct::CreatePhantomSource(sourceRow, key);
}
