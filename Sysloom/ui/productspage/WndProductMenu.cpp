/*
 * Builds the right-click menu of a product's window, carries out the chosen command, supplies the
 * hover text and handles the mouse. A right click fills the menu through BuildContextMenu, which
 * also remembers the connector under the pointer, and OnCommand then acts on that remembered
 * connector or on the product. Many dialogs are reached through a shared table of hooks, and a
 * command whose hook is unset does nothing. Commands can destroy the product, so a watch on it is
 * consulted before the product or window is used again. Mouse input that does not concern a
 * connector is passed on to the canvas.
 */
#include "ui/productspage/ProductCtrl.h"
#include "ui/productspage/ProductWindowDialogs.h"
#include "ui/productspage/WndProduct.h"

#include "foundation/String.h"
#include "model/products/ModelDocument.h"
#include "model/products/ModelPrompt.h"
#include "model/products/DiagramView.h"
#include "model/products/MainWindow.h"
#include "model/products/Product.h"
#include "model/products/ProductType.h"
#include "model/products/ProductWatch.h"
#include "model/products/SourceKeys.h"
#include "model/products/SourceTable.h"
#include "model/products/SystemState.h"
#include "model/system/Connection.h"
#include "model/system/ConnectionType.h"
#include "model/system/InteractiveConnection.h"
#include "ui/operations/OrletDialog.h"
#include "ui/operations/ProductOperations.h"
#include "uiframework/app/Menus.h"
#include "uiframework/core/StandardIds.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>

namespace {

using MFCUtil::AppendMenuItem;
using MFCUtil::AppendMenuSeparator;
using MFCUtil::MF_GRAYED;
using MFCUtil::MF_STRING;

// The system-remote key of each system source.
constexpr int kKeyNumbers[12] = {1, 2, 4, 7, 6, 9, 5, 8, 3, 10, 11, 12};

// Limits the directions offered by the connector dialog for both the New and the Edit command: a
// loudspeaker gets inputs alone, any other product gets the whole direction mask.
std::uint64_t ConnectorDirections(const CProduct& product)
{
    return product.IsSpeaker() ? ConnectorFlag::Input : ConnectorFlag::Directions;
}

// Tests the twelve source keys by index, 0 to 11, so the result lies between 0 and 12.
// BuildContextMenu relies on that range.
int CountSourcesInUse()
{
    int used = 0;
    for (int key = 0; key < 12; ++key)
        used += IsSourceInUse(key) ? 1 : 0;
    return used;
}

}  // namespace

// The table is created on the first call and lives until the program ends. The reference is
// mutable, so a hook set through it takes effect for every product window at once.
ProductWindowDialogs& GetProductWindowDialogs()
{
    static ProductWindowDialogs dialogs;
    return dialogs;
}

// Lists the hooks that are still empty, by name. The store hook is left out because
// StoreWithFollowUps opens its own operation window when that hook is unset. The returned pointers
// refer to string literals, so they stay valid after the call. A new hook has to be added to this
// array by hand, or its absence goes unreported.
std::vector<const char*> UnregisteredProductWindowDialogs()
{
    const ProductWindowDialogs& d = GetProductWindowDialogs();
    const std::pair<const char*, bool> hooks[] = {
        {"connectionProperties", bool(d.connectionProperties)},
        {"connector", bool(d.connector)},
        {"renameConnector", bool(d.renameConnector)},
        {"connectionWizard", bool(d.connectionWizard)},
        {"renameProduct", bool(d.renameProduct)},
        {"createPhantom", bool(d.createPhantom)},
        {"speakerConnector", bool(d.speakerConnector)},
        {"speakerProperties", bool(d.speakerProperties)},
        {"dspStyleChoice", bool(d.dspStyleChoice)},
        {"addCard", bool(d.addCard)},
        {"cardProperties", bool(d.cardProperties)},
        {"beginConnectorDrag", bool(d.beginConnectorDrag)},
        {"insertController", bool(d.insertController)},
        {"insertOtherProduct", bool(d.insertOtherProduct)},
        {"insertAmplifier", bool(d.insertAmplifier)},
        {"insertSpeaker", bool(d.insertSpeaker)},
        {"insertOrvaneSource", bool(d.insertOrvaneSource)},
        {"insertSource", bool(d.insertSource)},
        {"insertPhantom", bool(d.insertPhantom)},
        {"insertCardAndConnect", bool(d.insertCardAndConnect)},
        {"lineProperties", bool(d.lineProperties)},
        {"makeLegend", bool(d.makeLegend)},
    };
    std::vector<const char*> missing;
    for (const auto& [name, registered] : hooks)
        if (!registered)
            missing.push_back(name);
    return missing;
}

// Stores the connector at the given point in currentConnector, which may be null, because
// OnCommand receives just an id and takes the connector from there. Calling it with another point
// therefore changes what a later connection command acts on.
void CWndProduct::BuildContextMenu(QMenu& menu, int x, int y)
{
    currentConnector = ConnectorFromPoint(x, y);
    CConnection* current = currentConnector;
    const bool editable = !product.HasFixedConnectors();
    // With fixed connectors and no connector under the pointer the submenu would have no entries,
    // so it is not created.
    if (current || editable) {
        QMenu* connection = menu.addMenu(tr("&Connection"));
        if (current)
            AppendMenuItem(connection, MF_STRING, ID_CONNECTION_PROPERTIES, tr("P&roperties"), 670);
        if (editable && current) {
            // A connector has to be disconnected before it can be removed or edited. The same
            // IsConnected test is turned round for Disconnect further down.
            AppendMenuItem(connection, GrayedIf(current->IsConnected()), ID_CONNECTION_REMOVE, tr("Remo&ve"));
            AppendMenuItem(connection, MF_STRING, ID_CONNECTION_RENAME, tr("R&ename..."));
        }
        if (editable)
            AppendMenuItem(connection, MF_STRING, ID_CONNECTION_NEW, tr("&New..."), 20063);
        if (editable && current)
            AppendMenuItem(connection, GrayedIf(current->IsConnected()), ID_CONNECTION_EDIT, tr("Edi&t..."));
        // Audio path and comms connectors get no Disconnect entry at all, whereas other
        // unconnected ones show it greyed.
        if (current && !current->IsAudioPath() && !current->IsComms())
            AppendMenuItem(connection, GrayedIf(!current->IsConnected()), ID_CONNECTION_DISCONNECT,
                           tr("&Disconnect"), 20053);
    }
    if (!product.IsController() && !product.IsSpeaker() && !product.IsSlavePatchBox())
        AppendMenuItem(&menu, MF_STRING, ID_PRODUCT_CONNECT, tr("Connec&t..."));
    const bool storable = product.HasTypeFlag(TypeFlags::Comms);
    if (storable) {
        AppendMenuItem(&menu, MF_STRING, ID_PRODUCT_FETCH, tr("&Fetch..."), 32301);
        AppendMenuItem(&menu, MF_STRING, ID_PRODUCT_STORE, tr("&Store..."), 675);
    }
    // Avoids a separator at the very top when none of the entries above applied.
    if (!menu.actions().isEmpty())
        AppendMenuSeparator(&menu);
    if (storable)
        AppendMenuItem(&menu, MF_STRING, ID_PRODUCT_PROPERTIES, tr("P&roperties"), 670);
    AppendMenuItem(&menu, MF_STRING, ID_PRODUCT_DELETE, tr("&Delete"), 20053);
    if (!product.IsSpeaker())
        AppendMenuItem(&menu, GrayedIf(!product.IsSource()), ID_PRODUCT_RENAME, tr("Re&name..."));
    if (product.CanHaveSourceKey()) {
        AppendMenuSeparator(&menu);
        // A phantom needs a source, at least one key in use and at least one key free. With 0 keys
        // used the entry is grey, with 1 to 11 it is enabled for a source, and with 12 it is grey
        // again.
        const int used = CountSourcesInUse();
        AppendMenuItem(&menu, GrayedIf(!(product.IsSource() && used >= 1 && used <= 11)), ID_CREATE_PHANTOM,
                       tr("Create &Phantom..."), 662);
    }
}

// Works on the connector that BuildContextMenu stored, so a connection command without one under
// the pointer is ignored. Ids not listed here fall through to the default and have no effect.
void CWndProduct::OnCommand(int id)
{
    ProductWindowDialogs& dialogs = GetProductWindowDialogs();
    CConnection* current = currentConnector;
    // The windows a command opens may run what takes the product away (a
    // fetch that puts the system back): nothing of it is read after then.
    const CProductWatch watch(&product);
    switch (id) {
    case ID_CONNECTION_PROPERTIES:
        if (current && dialogs.connectionProperties)
            dialogs.connectionProperties(this, *current);
        break;
    case ID_CONNECTION_REMOVE:
        if (current) {
            // Cleared before the removal so that the field does not go on pointing at a connector
            // the product no longer has.
            currentConnector = nullptr;
            product.RemoveConnection(current);
        }
        break;
    case ID_CONNECTION_RENAME:
        if (current && dialogs.renameConnector)
            dialogs.renameConnector(this, *current);
        break;
    case ID_CONNECTION_NEW:
        if (dialogs.connector)
            dialogs.connector(this, product, nullptr, ConnectorDirections(product));
        break;
    case ID_CONNECTION_EDIT:
        if (current && dialogs.connector)
            dialogs.connector(this, product, current, ConnectorDirections(product));
        break;
    case ID_CONNECTION_DISCONNECT:
        if (current) {
            ValidateSourceInputs(current);
            GetDiagramView().RedrawDiagram();
        }
        break;
    case ID_PRODUCT_CONNECT:
        if (dialogs.connectionWizard)
            dialogs.connectionWizard(this, product);
        break;
    case ID_PRODUCT_FETCH:
        GetModelPrompt().RunFetchDialog(product, GetModelDocument().GetCommPort());
        break;
    case ID_PRODUCT_STORE:
        StoreWithFollowUps();
        break;
    case ID_PRODUCT_PROPERTIES:
        // The order of the operands matters: the dialog runs first, and the watch is then asked
        // whether the product survived it, before CalcSize measures the window again.
        if (GetModelPrompt().ShowProductProperties(product, {}) && !watch.IsGone())
            CalcSize();
        break;
    case ID_PRODUCT_DELETE:
        // The product and this window may be gone afterwards.
        product.ConfirmDelete();
        return;
    case ID_PRODUCT_RENAME:
        if (dialogs.renameProduct)
            dialogs.renameProduct(this, product);
        // The size is worked out again whether or not a name was changed, since the hook reports
        // no result here.
        if (!watch.IsGone())
            CalcSize();
        break;
    case ID_CREATE_PHANTOM: {
        // Both values are filled in by the hook through references, and are used just when it
        // returns true.
        int sourceRow = -1;
        int key = -1;
        if (dialogs.createPhantom && dialogs.createPhantom(this, product, sourceRow, key))
            CProduct::CreatePhantomSource(sourceRow, key);
        break;
    }
    // View commands concern the whole page and not this product, so the main window gets them with
    // the id unchanged.
    case CProductCtrl::ID_VIEW_COMMS:
    case CProductCtrl::ID_VIEW_AUDIO_SOURCE:
    case CProductCtrl::ID_VIEW_SPEAKER:
    case CProductCtrl::ID_VIEW_VIDEO:
    case CProductCtrl::ID_VIEW_SOURCE_CONNECTIONS:
        GetMainWindow().SendCommand(id);
        break;
    default:
        break;
    }
}

// Stores to this product and, when it is a controller and at least one run completed, offers to
// store to the other storable products as well. The watch is tested after each store because its
// window may run code that removes this product.
void CWndProduct::StoreWithFollowUps()
{
    ProductWindowDialogs& dialogs = GetProductWindowDialogs();
    const CProductWatch watch(&product);
    int completed = 0;
    if (dialogs.store) {
        // The hook takes precedence over the built-in operation window. In either case the result
        // is a count of completed runs, and it stays 0 when the window is closed without OK.
        completed = dialogs.store(this, product);
    } else {
        const std::unique_ptr<COrletDialog> dialog = OpenOperationWindow(ProductOperation::Store, {&product}, this);
        if (dialog->DoModal() == MFCUtil::IDOK)
            completed = dialog->GetCompletedRuns();
    }
    // The watch is tested ahead of IsController, as the product must not be read once it is gone.
    if (completed <= 0 || watch.IsGone() || !product.IsController())
        return;
    // Offer every other storable product, the last one of the system first.
    const std::vector<CProduct*> products = SystemProducts();
    for (auto it = products.rbegin(); it != products.rend(); ++it) {
        CProduct* other = *it;
        // Passes over this product, which has just been stored, as well as loudspeakers and
        // products without the comms flag.
        if (other == &product || other->IsSpeaker() || !other->HasTypeFlag(TypeFlags::Comms))
            continue;
        const Util::String name = other->GetDefaultName();
        const Util::String text = Util::String::Format(
            "The %s refers to an Orvane %s. You can now store settings to the %s.\nStore to the %s now?",
            product.GetDefaultName().c_str(), name.c_str(), name.c_str(), name.c_str());
        // Any answer but yes skips this one product, and the loop goes on to offer the next.
        if (GetModelPrompt().AskRemembered(text, "Store to Product", WinUtil::MB_YESNO | WinUtil::MB_ICONQUESTION, 0) !=
            WinUtil::IDYES)
            continue;
        if (dialogs.store) {
            dialogs.store(this, *other);
        } else {
            OpenOperationWindow(ProductOperation::Store, {other}, this)->DoModal();
        }
        // The next question would use this product's name and this window as parent, so the loop
        // ends when they are gone.
        if (watch.IsGone())
            return;
    }
}

// Fills in the text for a connector if one lies under the point, otherwise for the product. The
// result is a number made from the object's address: the low 31 bits with the lowest bit set, so
// it is positive and never 0. An address ending in 0x80001230 gives 0x1231.
int CWndProduct::GetHelpText(const QPoint& point, Util::String& text)
{
    if (CConnection* c = ConnectorFromPoint(point.x(), point.y())) {
        const Util::String direction = c->GetDirectionText();
        text = Util::String::Format("%s %s (right-click for properties).", c->GetType().GetKindName().c_str(),
                                    direction.c_str());
        if (c->IsAudioKind() && !c->IsSpeakerFeed())
            text += Util::String::Format(" The %s represents a stereo pair.", direction.c_str());
        if (c->IsUserConnectable())
            text += Util::String::Format(" You can drag to connect or disconnect the %s.", direction.c_str());
        return static_cast<int>(reinterpret_cast<std::intptr_t>(c) & 0x7FFFFFFF) | 1;
    }
    text = product.GetProductType()->GetLongName();
    const int index = product.GetSourceIndex();
    // The index is a position in kKeyNumbers and not the key itself: index 3 is shown as key 7. An
    // index outside 0 to 11 means that no key is assigned, and the range test also guards the
    // array access.
    if (index >= 0 && index < 12)
        text += Util::String::Format(" assigned to Pexil+ key %d", kKeyNumbers[index]);
    else
        text += " (no Pexil+ key assignment)";
    text += ".";
    if (product.CanHaveSourceKey())
        text += " Right-click for properties.";
    return static_cast<int>(reinterpret_cast<std::intptr_t>(this) & 0x7FFFFFFF) | 1;
}

void CWndProduct::contextMenuEvent(QContextMenuEvent* event)
{
    // A menu opened from the keyboard has no meaningful pointer position, so the window's top left
    // corner serves both for the connector lookup and for placing the menu.
    QPoint client = event->reason() == QContextMenuEvent::Keyboard ? QPoint(0, 0) : event->pos();
    QMenu menu;
    BuildContextMenu(menu, client.x(), client.y());
    // A derived window can leave the menu empty, as CWndSpeaker does when it is not on the canvas,
    // and then nothing is shown.
    if (menu.actions().isEmpty())
        return;
    // The watch starts before the menu opens, since the product may disappear while the menu is
    // up. A command of 0 carries no choice and is dropped.
    const CProductWatch watch(&product);
    const int command = ShowContextMenu(&menu, mapToGlobal(client));
    if (command != 0 && !watch.IsGone())
        OnCommand(command);
}

void CWndProduct::mousePressEvent(QMouseEvent* event)
{
    // A click chooses the window as the arrow keys do: the Menu key then
    // opens this window's menu.
    canvas.SetKeyboardWindow(this);
    // Other buttons neither select a connector nor reach the canvas through this handler.
    if (event->button() != Qt::LeftButton) {
        MFCUtil::CWndBase::mousePressEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    if (CConnection* c = ConnectorFromPoint(point.x(), point.y())) {
        canvas.SelectConnection(c);
        if (c->IsUserConnectable()) {
            // This is the canvas's own list, so points left from an earlier drag are cleared
            // first. It must be filled before the drag hook is called.
            std::vector<QPoint>& points = canvas.GetDragPoints();
            points.clear();
            if (c->IsConnected()) {
                // A connected connector contributes one point for each peer whose product has a
                // window on the canvas, placed at the peer's end. Two such peers give two points,
                // while an unconnected connector gives its own anchor alone.
                for (CConnection* peer : c->GetConnections())
                    if (CWndProduct* peerWindow = canvas.GetProductWindow(peer->GetProduct()))
                        points.push_back(peerWindow->mapTo(&canvas, peerWindow->GetConnectorAnchor(peer)));
            } else {
                points.push_back(mapTo(&canvas, GetConnectorAnchor(c)));
            }
            if (GetProductWindowDialogs().beginConnectorDrag)
                GetProductWindowDialogs().beginConnectorDrag(this, *c);
        }
        return;
    }
    // The canvas expects positions in its own coordinates, so the local position is mapped. The
    // global position, buttons and modifiers stay as they were.
    QMouseEvent forwarded(event->type(), QPointF(mapTo(&canvas, point)), event->globalPosition(), event->button(),
                          event->buttons(), event->modifiers());
    QCoreApplication::sendEvent(&canvas, &forwarded);
}

void CWndProduct::mouseReleaseEvent(QMouseEvent* event)
{
    // Ends the selection made by the press, wherever the pointer is released.
    canvas.SelectConnection(nullptr);
    const QPoint point = event->position().toPoint();
    QMouseEvent forwarded(event->type(), QPointF(mapTo(&canvas, point)), event->globalPosition(), event->button(),
                          event->buttons(), event->modifiers());
    QCoreApplication::sendEvent(&canvas, &forwarded);
}

void CWndProduct::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    CConnection* c = ConnectorFromPoint(point.x(), point.y());
    // The arrow appears just over connectors the user cannot connect. Connectable connectors and
    // the rest of the window show the hand.
    setCursor(c && !c->IsUserConnectable() ? Qt::ArrowCursor : Qt::PointingHandCursor);
    QMouseEvent forwarded(event->type(), QPointF(mapTo(&canvas, point)), event->globalPosition(), event->button(),
                          event->buttons(), event->modifiers());
    QCoreApplication::sendEvent(&canvas, &forwarded);
}

void CWndProduct::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (CConnection* c = ConnectorFromPoint(point.x(), point.y())) {
        if (GetProductWindowDialogs().connectionProperties)
            GetProductWindowDialogs().connectionProperties(this, *c);
        // A double click on a connector ends here even when the hook is unset, so it never opens
        // the product's properties instead.
        return;
    }
    OnCommand(ID_PRODUCT_PROPERTIES);
}
