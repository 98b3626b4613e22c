#include "ui/productspage/ProductCtrl.h"

#include "model/products/ModelDocument.h"
#include "model/products/Product.h"
#include "model/products/ProductType.h"
#include "model/products/SystemState.h"
#include "model/system/Connection.h"
#include "model/system/ConnectionType.h"
#include "model/system/Speaker.h"
#include "ui/options/GeneralOptions.h"
#include "ui/productspage/ProductsPageAccessible.h"
#include "ui/productspage/DiagramLooks.h"
#include "ui/productspage/WndCardContainer.h"
#include "ui/productspage/WndProduct.h"
#include "ui/productspage/WndSpeaker.h"
#include "model/products/ProgramSettings.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

int& DividerSetting()
{
    return ProgramSettings::ConnectionDivider();
}


CProduct* Controller()
{
    return SystemProducts().empty() ? nullptr : SystemProducts().front();
}

}  // namespace

int& CProductCtrl::SofaOccupantsSetting()
{
    return ProgramSettings::SofaOccupants();
}

CProductCtrl::CProductCtrl(QWidget* parent) : MFCUtil::CWndBase(parent)
{
    setObjectName("ProductCtrl");
    InstallProductsPageAccessibility();
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    static const WinUtil::CSetting<bool>* const settings[kToggleCount] = {
        &ProgramSettings::ShowComms, &ProgramSettings::ShowSources, &ProgramSettings::ShowVideo,
        &ProgramSettings::ShowSpeakers};
    for (int index = 0; index < kToggleCount; ++index)
        toggles[index] = &(*settings[index])();
    int& divider = DividerSetting();
    divider = Diagram::CheckedDivider(divider);
}

CProductCtrl::~CProductCtrl()
{
    // The windows are children and go with the canvas; their products stay.
    windows.clear();
}

// --- areas ---

Diagram::Box CProductCtrl::GetClientBox() const
{
    return {0, 0, width(), height()};
}

int CProductCtrl::GetDivider() const
{
    return DividerSetting();
}

int CProductCtrl::GetSofaOccupants() const
{
    return std::max(SofaOccupantsSetting(), 1);
}

Diagram::Box CProductCtrl::GetEquipmentRect() const
{
    return Diagram::EquipmentBox(GetClientBox(), GetDivider());
}

Diagram::Box CProductCtrl::GetRoomRect() const
{
    return Diagram::RoomBox(GetClientBox(), GetDivider());
}

Diagram::Box CProductCtrl::GetSofaRect() const
{
    return Diagram::SofaBox(GetRoomRect(), GetSofaOccupants());
}

Diagram::Box CProductCtrl::GetSpeakerZoneRect(int position) const
{
    return Diagram::SpeakerZone(position, GetRoomRect(), GetSofaOccupants());
}

int CProductCtrl::SpeakerPositionFromPoint(QPoint point) const
{
    return Diagram::SpeakerPositionFromPoint(point, GetRoomRect(), GetSofaOccupants());
}

bool CProductCtrl::CanInsertSpeakerAt(int position)
{
    return position >= 0 && position < Diagram::kPositionCount && !InsertableSpeakerTypesAt(position).empty();
}

bool CProductCtrl::ControllerAdmitsPosition(int position)
{
    const CProduct* controller = Controller();
    if (!controller || !controller->GetProductType())
        return false;
    if (position == 1 || position == 7)
        return true;
    if (!controller->HasTypeFlag(TypeFlags::SurroundController) && !controller->HasTypeFlag2(TypeFlags2::TessaroSubwoofer))
        return false;
    const bool kalvo = controller->GetProductType()->IsKalvo();
    if (position == 2 || position == 6)
        return !kalvo;
    if (position == 8 || position == 9)
        return controller->IsNovraSeries() && !kalvo;
    return true;
}

// --- windows ---

std::vector<CWndProduct*> CProductCtrl::GetProductWindows() const
{
    std::vector<CWndProduct*> found;
    for (QObject* child : children())
        if (auto* window = qobject_cast<CWndProduct*>(child))
            found.push_back(window);
    return found;
}

bool CProductCtrl::IsCoveredByWindowAbove(const CWndProduct& window) const
{
    if (window.parentWidget() != this)
        return false;
    const QRect area = window.geometry();
    const QObjectList& stack = children();  // from the bottom up
    auto above = std::find(stack.begin(), stack.end(), &window);
    if (above == stack.end())
        return false;
    while (++above != stack.end())
        if (const auto* other = qobject_cast<const CWndProduct*>(*above);
            other && !other->isHidden() && other->geometry().contains(area))
            return true;
    return false;
}

CWndProduct* CProductCtrl::GetProductWindow(const CProduct* product) const
{
    const auto it = windows.find(product);
    return it == windows.end() ? nullptr : it->second;
}

CWndProduct* CProductCtrl::MakeProductWindow(CProduct& product)
{
    if (CCardContainer* cards = product.GetCardContainer(); cards && product.IsHovanFamily())
        return new CWndHovan(product, *cards, *this);
    if (CCardContainer* cards = product.GetCardContainer())
        return new CWndCardContainer(product, *cards, *this);
    if (auto* speaker = dynamic_cast<CSpeaker*>(&product); speaker && product.IsSpeaker())
        return new CWndSpeaker(*speaker, *this);
    return new CWndProduct(product, *this);
}

CWndProduct* CProductCtrl::CreateProductWindow(CProduct& product, QPoint point)
{
    if (CWndProduct* existing = GetProductWindow(&product))
        return existing;
    RepaintWhole();
    auto* window = MakeProductWindow(product);
    window->hide();
    windows[&product] = window;
    window->move(point.x() < 0 ? 0 : point.x(), point.y() < 0 ? 0 : point.y());
    if (product.IsSpeaker()) {
        window->CalcSize();
        PlaceSpeakerWindows();
    } else if (product.IsSubUnit()) {
        // Part of another unit, the window stays hidden: it takes no place
        // among the others and stands at the area's corner, as it will after
        // an open (the file keeps no place for it).
        window->CalcSize();
        PlaceProductWindow(*window, {});
    } else if (placesHeld && point == QPoint(-1, -1)) {
        // Sized with the others once the places are released, before any
        // takes its place.
        sizesHeld.insert(window);
        waitingPlaces[window] = std::nullopt;
    } else {
        window->CalcSize();
        if (point == QPoint(-1, -1)) {
            const std::vector<CWndProduct*> placed = GetPlacedWindows();
            Diagram::PlacedBoxes boxes = BoxesOf(placed);
            MoveToFreePlace(*window, placed, boxes, [&](QPoint at) { MoveProductWindow(*window, at.x(), at.y()); });
            if (!HasSize())
                waitingPlaces[window] = std::nullopt;
        } else {
            PlaceCentredOn(*window, point);
        }
    }
    // Made last among the canvas's children, the window lies on top already:
    // raising it would only weigh it against every window beneath.
    return window;
}

void CProductCtrl::HoldWindowPlaces(bool held)
{
    if (std::exchange(placesHeld, held) == held || held)
        return;
    for (CWndProduct* window : GetProductWindows())
        if (sizesHeld.erase(window))
            window->CalcSize();
    SettleWaitingPlaces();
    PlaceSpeakerWindows();
    for (CWndProduct* window : GetProductWindows())
        if (shownOncePlaced.count(window))
            SetWindowShown(*window, true);
    shownOncePlaced.clear();
}

void CProductCtrl::ShowProductWindow(CWndProduct& window, bool shown)
{
    if (shown && placesHeld) {
        shownOncePlaced.insert(&window);
    } else {
        shownOncePlaced.erase(&window);
        SetWindowShown(window, shown);
    }
    RepaintWhole();
}

void CProductCtrl::SetWindowShown(CWndProduct& window, bool shown)
{
    window.setVisible(shown);
    FitMinimumToWindowsLater();
    // Showing a window posts a repaint of its own. Delivered now, its region
    // joins the canvas's pending repaint, so the window is painted once
    // whether the main window's paint or the posted repaint would come first.
    if (shown)
        QCoreApplication::sendPostedEvents(&window, QEvent::UpdateLater);
}

void CProductCtrl::RepaintWhole()
{
    if (heldLooks)
        return;
    update();
    wholeRepaintPending = true;
}

void CProductCtrl::HoldRepaints(bool held)
{
    if (!held) {
        const std::set<const CWndProduct*> resized = std::exchange(sizesHeld, {});
        for (CWndProduct* window : GetProductWindows())
            if (resized.count(window))
                window->CalcSize();
        if (const std::unique_ptr<const DiagramLooks> before = std::move(heldLooks))
            before->RepaintChanges(*this);
        return;
    }
    if (!heldLooks && isVisible() && !wholeRepaintPending)
        heldLooks = std::make_unique<const DiagramLooks>(*this);
}

void CProductCtrl::DestroyProductWindow(CProduct& product)
{
    CWndProduct* window = GetProductWindow(&product);
    if (!window)
        return;
    RepaintWhole();
    windows.erase(&product);
    waitingPlaces.erase(window);
    givenPlaces.erase(window);
    shownOncePlaced.erase(window);
    sizesHeld.erase(window);
    highlighted.clear();
    dragPoints.clear();
    if (keyboardWindow == window)
        keyboardWindow = nullptr;
    if (movingWindow == window)
        movingWindow = nullptr;
    FitMinimumToWindowsLater();
    // A window queued for deletion instead would make every window shown
    // before the queue is emptied (a whole document opened next) weigh it
    // against the queue, and stand among the top-level windows Qt walks.
    if (window->IsHandlingEvent()) {
        window->hide();
        window->setParent(nullptr);
        window->DeleteOnceHandled();
    } else {
        delete window;
    }
}

CWndProduct* CProductCtrl::ProductWindowFromPoint(QPoint point) const
{
    QWidget* child = childAt(point);
    while (child && child->parentWidget() != this)
        child = child->parentWidget();
    if (!child)
        return nullptr;
    const auto& products = SystemProducts();
    for (auto it = products.rbegin(); it != products.rend(); ++it)
        if (!(*it)->IsSpeaker() && GetProductWindow(*it) == child)
            return GetProductWindow(*it);
    for (int column = 0; column < 2; ++column)
        for (const auto& place : SpeakerTable())
            if (place[column] && GetProductWindow(place[column]) == child)
                return GetProductWindow(place[column]);
    return nullptr;
}

std::vector<CWndProduct*> CProductCtrl::GetPlacedWindows() const
{
    std::vector<CWndProduct*> placed;
    for (CProduct* product : SystemProducts())
        if (CWndProduct* window = GetProductWindow(product); window && !product->IsSpeaker() && !product->IsSubUnit())
            placed.push_back(window);
    return placed;
}

void CProductCtrl::PlaceCentredOn(CWndProduct& window, QPoint point)
{
    const Diagram::Box equipment = GetEquipmentRect();
    if (equipment.Width() <= 0 || equipment.Height() <= 0) {
        MoveProductWindow(window, point.x() - window.width() / 2, point.y() - window.height() / 2);
        return;
    }
    PlaceProductWindow(window, Diagram::CentredWholePercents(point, window.size(), equipment));
}

Diagram::PlacedBoxes CProductCtrl::BoxesOf(const std::vector<CWndProduct*>& placed)
{
    std::vector<Diagram::Box> boxes;
    boxes.reserve(placed.size());
    for (const CWndProduct* window : placed)
        boxes.push_back(Diagram::Box::FromRect(window->geometry()));
    return Diagram::PlacedBoxes(boxes);
}

void CProductCtrl::MakeRoomAround(CWndProduct& grown, QSize oldSize)
{
    const QRect now = grown.geometry();
    const QRect before(now.topLeft(), oldSize);
    if (!oldSize.isValid() || (now.width() <= before.width() && now.height() <= before.height()) || placesHeld ||
        !HasSize() || grown.GetProduct().IsSpeaker() || waitingPlaces.count(&grown))
        return;
    std::vector<CWndProduct*> covered;
    for (CWndProduct* other : GetPlacedWindows())
        if (other != &grown && !waitingPlaces.count(other) && other->geometry().intersects(now) &&
            !other->geometry().intersects(before))
            covered.push_back(other);
    if (covered.empty())
        return;
    const std::vector<CWndProduct*> placed = GetPlacedWindows();
    Diagram::PlacedBoxes boxes = BoxesOf(placed);
    for (CWndProduct* window : covered)
        MoveToFreePlace(*window, placed, boxes, [&](QPoint at) { MoveProductWindow(*window, at.x(), at.y()); });
}

void CProductCtrl::MoveToFreePlace(CWndProduct& window, const std::vector<CWndProduct*>& placed,
                                   Diagram::PlacedBoxes& boxes, const std::function<void(QPoint)>& move)
{
    const CProduct& product = window.GetProduct();
    const Diagram::Column column = product.IsController()      ? Diagram::Column::Controller
                                   : product.HasTypeFlag(TypeFlags::Source) ? Diagram::Column::Source
                                                                 : Diagram::Column::Other;
    // The window's own box is no obstacle: emptied for the search, it then
    // takes the window's place, wherever the move leaves it.
    const auto own = std::find(placed.begin(), placed.end(), &window);
    if (own != placed.end())
        boxes.Replace(own - placed.begin(), {});
    const Diagram::Box equipment = GetEquipmentRect();
    const QPoint found = boxes.FindFreePlace(window.size(), column, equipment);
    // On whole percentages the place is saved as it stands: opened again,
    // the window comes back to the pixel.
    const std::optional<Diagram::Fractions> kept = boxes.FreeWholePercentsNear(found, window.size(), equipment);
    const QPoint at = kept ? Diagram::FromStoredFractions(*kept, equipment) : found;
    move(at);
    // The place found is the window's own from then on, as a place read from
    // a file is: a canvas of another size shows it in proportion, and never
    // moves a window that overhangs the area's edge (the full area's stack)
    // back inside, nor moves one by the rounding of its pixels.
    Diagram::Fractions fractions;
    if (window.pos() == at && (kept || Diagram::ToFractions(at, equipment, fractions)))
        givenPlaces[&window] = {kept ? *kept : fractions, at};
    if (own != placed.end())
        boxes.Replace(own - placed.begin(), Diagram::Box::FromRect(window.geometry()));
}

void CProductCtrl::FitMinimumToWindowsLater()
{
    if (!std::exchange(fitDue, true))
        updateGeometry();
}

QSize CProductCtrl::minimumSizeHint() const
{
    if (std::exchange(fitDue, false)) {
        windowsNeed = WindowsNeed();
        ++fitCount;
    }
    return windowsNeed;
}

QSize CProductCtrl::WindowsNeed() const
{
    // The free-place search keeps 5 pixels from the area's edges, and the
    // equipment area lies a pixel inside the canvas.
    static constexpr int kMargin = 5;
    static constexpr double kFarthest = 0.5;
    const auto extentFor = [](int size, double fraction) {
        return static_cast<int>(std::ceil((size + kMargin) / (1.0 - std::clamp(fraction, 0.0, kFarthest))));
    };
    int width = 0;
    int height = 0;
    for (CWndProduct* window : GetPlacedWindows()) {
        if (window->isHidden())
            continue;
        Diagram::Fractions place;
        if (waitingPlaces.count(window) || !GetProductWindowPlace(*window, place))
            place = {};
        width = std::max(width, extentFor(window->width(), place.left));
        height = std::max(height, extentFor(window->height(), place.top));
    }
    const int divider = std::max(GetDivider(), 1);
    return {(width + 2) * 100 / divider + 1, height + 2};
}

QPoint CProductCtrl::MoveProductWindow(CWndProduct& window, int x, int y)
{
    const QRect moved(QPoint(x, y), window.size());
    if (!moved.intersects(rect()))
        return window.pos();
    // A hidden canvas draws all of itself when it is shown (and Qt drops
    // updates of hidden widgets): finding every link the window touches
    // would be work for nothing.
    const bool shown = isVisible();
    if (shown)
        InvalidateWindowConnections(window);
    window.move(x, y);
    if (shown)
        InvalidateWindowConnections(window);
    if (HasSize())
        waitingPlaces.erase(&window);
    return {x, y};
}

bool CProductCtrl::HasSize() const
{
    // Before its window is shown the canvas has no size of its own yet; a page
    // hidden behind another still has the size its window gives it.
    const Diagram::Box equipment = GetEquipmentRect();
    return window()->isVisible() && equipment.Width() > 0 && equipment.Height() > 0;
}

void CProductCtrl::PlaceProductWindow(CWndProduct& window, const Diagram::Fractions& place)
{
    if (placesHeld || !HasSize()) {
        waitingPlaces[&window] = place;
        return;
    }
    MoveToGivenPlace(window, place);
}

void CProductCtrl::MoveToGivenPlace(CWndProduct& window, const Diagram::Fractions& place)
{
    const QPoint at = Diagram::FromStoredFractions(place, GetEquipmentRect());
    MoveProductWindow(window, at.x(), at.y());
    // A place off the canvas leaves the window where it was; the place given
    // stays its own all the same, and a larger canvas may show it.
    givenPlaces[&window] = {place, window.pos()};
}

const CProductCtrl::GivenPlace* CProductCtrl::StandsAtGivenPlace(const CWndProduct& window) const
{
    const auto given = givenPlaces.find(&window);
    return given != givenPlaces.end() && given->second.at == window.pos() ? &given->second : nullptr;
}

bool CProductCtrl::GetProductWindowPlace(const CWndProduct& window, Diagram::Fractions& place) const
{
    if (const auto waiting = waitingPlaces.find(&window); waiting != waitingPlaces.end()) {
        if (waiting->second)
            place = *waiting->second;
        return waiting->second.has_value();
    }
    if (const GivenPlace* given = StandsAtGivenPlace(window)) {
        place = given->fractions;
        return true;
    }
    return Diagram::ToFractions(window.pos(), GetEquipmentRect(), place);
}

void CProductCtrl::SettleWaitingPlaces()
{
    if (waitingPlaces.empty() || placesHeld || !HasSize())
        return;
    // The places found for products their file placed nowhere are no change
    // of the user's.
    const bool findsPlaces = std::any_of(waitingPlaces.begin(), waitingPlaces.end(),
                                         [](const auto& entry) { return !entry.second.has_value(); });
    if (findsPlaces)
        GetModelDocument().KeepUnchanged([this] { PlaceWaitingWindows(); });
    else
        PlaceWaitingWindows();
}

void CProductCtrl::PlaceWaitingWindows()
{
    const auto waiting = std::exchange(waitingPlaces, {});
    // The whole canvas is drawn again below, so the windows move without
    // invalidating each one's links (every link of the diagram each time).
    const auto moveTo = [this](CWndProduct& window, QPoint at) {
        if (QRect(at, window.size()).intersects(rect()))
            window.move(at);
    };
    std::set<CWndProduct*> unplaced;
    // The given places first, so that the free-place search sees them.
    for (CWndProduct* window : GetProductWindows()) {
        const auto entry = waiting.find(window);
        if (entry == waiting.end())
            continue;
        if (entry->second) {
            moveTo(*window, Diagram::FromStoredFractions(*entry->second, GetEquipmentRect()));
            givenPlaces[window] = {*entry->second, window->pos()};
        } else {
            window->move(-1000, -1000);
            unplaced.insert(window);
        }
    }
    // One index of the windows' boxes for all of them, each window's box
    // following it as it takes its place.
    const std::vector<CWndProduct*> placed = GetPlacedWindows();
    Diagram::PlacedBoxes boxes = BoxesOf(placed);
    for (CProduct* product : SystemProducts())
        if (CWndProduct* window = GetProductWindow(product); window && unplaced.count(window))
            MoveToFreePlace(*window, placed, boxes, [&](QPoint at) { moveTo(*window, at); });
    update();
}

void CProductCtrl::PlaceSpeakerWindow(CWndProduct& window)
{
    if (placesHeld)
        return;
    const auto* speaker = dynamic_cast<const CSpeaker*>(&window.GetProduct());
    if (!speaker)
        return;
    const int position = static_cast<int>(speaker->GetPosition());
    int mainHeight = -1;
    if (speaker->IsSubwoofer() && position >= 0 && position < Diagram::kPositionCount) {
        if (CProduct* main = SpeakerTable()[position][0])
            if (CWndProduct* mainWindow = GetProductWindow(main)) {
                PlaceSpeakerWindow(*mainWindow);
                mainHeight = mainWindow->height();
            }
    }
    const QPoint place = Diagram::SpeakerWindowPlace(position, speaker->IsSubwoofer(), window.size(), mainHeight,
                                                     GetRoomRect(), GetSofaOccupants());
    MoveProductWindow(window, place.x(), place.y());
}

void CProductCtrl::PlaceSpeakerWindows()
{
    if (placesHeld)
        return;
    for (CWndProduct* window : GetProductWindows())
        if (window->GetProduct().IsSpeaker())
            PlaceSpeakerWindow(*window);
}

void CProductCtrl::AutoArrange()
{
    CProduct* controller = Controller();
    const auto arranged = [](const CProduct& product) { return !product.IsSpeaker() && !product.IsSubUnit(); };
    for (CWndProduct* window : GetProductWindows())
        if (arranged(window->GetProduct()))
            window->move(-1000, -1000);
    std::vector<CProduct*> order;
    auto listed = [&](CProduct* product) { return std::find(order.begin(), order.end(), product) != order.end(); };
    if (controller) {
        order.push_back(controller);
        for (CConnection* c : controller->GetConnections()) {
            CConnection* peer = c->GetFirstPeer();
            if (!peer || !c->IsShownInDiagram() || c->IsComms())
                continue;
            CProduct* owner = peer->GetProduct();
            if (owner && arranged(*owner) && !listed(owner))
                order.push_back(owner);
        }
    }
    const auto& products = SystemProducts();
    for (auto it = products.rbegin(); it != products.rend(); ++it)
        if (arranged(**it) && !listed(*it))
            order.push_back(*it);
    const std::vector<CWndProduct*> placed = GetPlacedWindows();
    Diagram::PlacedBoxes boxes = BoxesOf(placed);
    for (CProduct* product : order)
        if (CWndProduct* window = GetProductWindow(product))
            MoveToFreePlace(*window, placed, boxes, [&](QPoint at) { MoveProductWindow(*window, at.x(), at.y()); });
    PlaceSpeakerWindows();
    FitMinimumToWindowsLater();
    update();
}

void CProductCtrl::SaveWindowLayout(std::vector<WInfo>& layout) const
{
    SaveLayoutIn(GetEquipmentRect(), layout);
}

void CProductCtrl::SaveLayoutIn(const Diagram::Box& equipment, std::vector<WInfo>& layout) const
{
    for (CWndProduct* window : GetProductWindows()) {
        if (window->GetProduct().IsSpeaker() || waitingPlaces.count(window))
            continue;
        Diagram::Fractions fractions;
        if (const GivenPlace* given = StandsAtGivenPlace(*window)) {
            layout.push_back({window, given->fractions.left, given->fractions.top, true});
            continue;
        }
        // An equipment area of no size keeps no fractions: the window stays.
        if (Diagram::ToFractions(window->pos(), equipment, fractions))
            layout.push_back({window, fractions.left, fractions.top});
    }
}

void CProductCtrl::RestoreWindowLayout(const std::vector<WInfo>& layout)
{
    const Diagram::Box equipment = GetEquipmentRect();
    if (equipment.Width() <= 0 || equipment.Height() <= 0)
        return;
    const std::vector<CWndProduct*> current = GetProductWindows();
    for (const WInfo& info : layout) {
        if (std::find(current.begin(), current.end(), info.window) == current.end())
            continue;
        if (info.given) {
            const QPoint place = Diagram::FromStoredFractions({info.left, info.top}, equipment);
            info.window->move(place);
            givenPlaces[info.window] = {{info.left, info.top}, info.window->pos()};
            continue;
        }
        const QPoint place = Diagram::FromFractions({info.left, info.top}, info.window->size(), equipment);
        info.window->move(place);
    }
    update();
}

void CProductCtrl::RecalcWindowSize(CWndProduct& window)
{
    if (heldLooks || placesHeld)
        sizesHeld.insert(&window);
    else
        window.CalcSize();
}

void CProductCtrl::RecalcWindowSizes()
{
    if (heldLooks) {
        for (CWndProduct* window : GetProductWindows())
            sizesHeld.insert(window);
        return;
    }
    for (CWndProduct* window : GetProductWindows())
        window->CalcSize();
    update();
}

void CProductCtrl::resizeEvent(QResizeEvent* event)
{
    // The places in the file are shares of the equipment area; a resize
    // changes nothing else.
    GetModelDocument().NotePlacesChanged();
    // The windows keep their places relative to the equipment area.
    if (event->oldSize().isValid()) {
        std::vector<WInfo> layout;
        const Diagram::Box before{0, 0, event->oldSize().width(), event->oldSize().height()};
        SaveLayoutIn(Diagram::EquipmentBox(before, GetDivider()), layout);
        RestoreWindowLayout(layout);
    }
    PlaceSpeakerWindows();
    MFCUtil::CWndBase::resizeEvent(event);
    SettleWaitingPlaces();
}

void CProductCtrl::showEvent(QShowEvent* event)
{
    MFCUtil::CWndBase::showEvent(event);
    // A pane hidden when the fit fell due was not asked then.
    if (fitDue)
        updateGeometry();
    SettleWaitingPlaces();
    PlaceSpeakerWindows();
}

// --- view toggles ---

bool CProductCtrl::IsShowingCommsConnections() const { return ViewToggle(kCommsToggle); }
bool CProductCtrl::IsShowingAudioSourceConnections() const { return ViewToggle(kSourceToggle); }
bool CProductCtrl::IsShowingVideoConnections() const { return ViewToggle(kVideoToggle); }
bool CProductCtrl::IsShowingSpeakerConnections() const { return ViewToggle(kSpeakerToggle); }

bool CProductCtrl::OnViewToggle(int id)
{
    bool switchedOn = false;
    switch (id) {
    case ID_VIEW_COMMS: switchedOn = ViewToggle(kCommsToggle) = !ViewToggle(kCommsToggle); break;
    case ID_VIEW_AUDIO_SOURCE: switchedOn = ViewToggle(kSourceToggle) = !ViewToggle(kSourceToggle); break;
    case ID_VIEW_VIDEO: switchedOn = ViewToggle(kVideoToggle) = !ViewToggle(kVideoToggle); break;
    case ID_VIEW_SPEAKER: switchedOn = ViewToggle(kSpeakerToggle) = !ViewToggle(kSpeakerToggle); break;
    case ID_VIEW_SOURCE_CONNECTIONS: {
        const bool on = !(ViewToggle(kSourceToggle) || ViewToggle(kVideoToggle));
        ViewToggle(kSourceToggle) = on;
        ViewToggle(kVideoToggle) = on;
        switchedOn = on;
        break;
    }
    default: return false;
    }
    ViewTogglesChanged(id, switchedOn, true);
    return true;
}

void CProductCtrl::SetViewToggle(int id, bool on)
{
    switch (id) {
    case ID_VIEW_COMMS: ViewToggle(kCommsToggle) = on; break;
    case ID_VIEW_AUDIO_SOURCE: ViewToggle(kSourceToggle) = on; break;
    case ID_VIEW_VIDEO: ViewToggle(kVideoToggle) = on; break;
    case ID_VIEW_SPEAKER: ViewToggle(kSpeakerToggle) = on; break;
    default: return;
    }
    ViewTogglesChanged(id, on, false);
}

void CProductCtrl::ViewTogglesChanged(int id, bool switchedOn, bool arrange)
{
    RecalcWindowSizes();
    if (arrange && switchedOn && id != ID_VIEW_SPEAKER && CGeneralOptions::AutoAutoPosition() != 0 && Controller())
        AutoArrange();
    if (id == ID_VIEW_COMMS || id == ID_VIEW_SPEAKER)
        PlaceSpeakerWindows();
    update();
}

// --- the divider ---

bool CProductCtrl::IsOverDivider(int x) const
{
    const int divider = width() * GetDivider() / 100;
    return x >= divider - 2 && x < divider + 2;
}

void CProductCtrl::DragDividerTo(int x)
{
    const int divider = Diagram::DividerForDrag(x, width());
    if (divider < 0)
        return;
    // The windows stay where they stand in an equipment area of another
    // size: their pixels are their places now.
    if (divider != GetDivider()) {
        givenPlaces.clear();
        GetModelDocument().NotePlacesChanged();
    }
    // The dashed line stands a pixel left of the divider; drawn at a pixel
    // ratio above 1 its pen reaches half a pixel further left again.
    const auto dividerStrip = [this](int at) { return Diagram::Box{at - 3, 0, at + 1, height()}; };
    const int old = width() * GetDivider() / 100;
    InvalidateBox(GetRoomRect());
    InvalidateBox(dividerStrip(old));
    DividerSetting() = divider;
    const int now = width() * divider / 100;
    InvalidateBox(GetRoomRect());
    InvalidateBox(dividerStrip(now));
    PlaceSpeakerWindows();
    FitMinimumToWindowsLater();
}

void CProductCtrl::InvalidateBox(const Diagram::Box& box)
{
    if (box.Width() > 0 && box.Height() > 0)
        update(box.ToRect());
}

#include "moc_ProductCtrl.cpp"
