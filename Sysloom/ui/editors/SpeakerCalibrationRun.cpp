// The calibration run: on the worker, the store into the controller, the
// conversation while the user calibrates and the fetch of the results; on the
// user-interface thread, the system cleared for the stored document and the
// document loaded from the controller.

#include "ui/editors/SpeakerCalibrationStoreCtrl.h"

#include "comms/ProductCommands.h"
#include "foundation/CancelToken.h"
#include "foundation/ChangeRecord.h"
#include "foundation/Exception.h"
#include "foundation/Stream.h"
#include "model/items/Item.h"
#include "model/products/Product.h"
#include "model/products/ProductLink.h"
#include "model/products/SystemState.h"
#include "model/products/Typeable.h"
#include "model/system/CardContainer.h"
#include "platform/Clock.h"
#include "ui/editors/SpeakerCalibrationList.h"
#include "ui/operations/StoreDialog.h"

#include <QLabel>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// The controller's calibration-mode item, set to the value on the
// user-interface thread.
void SetCalibrationMode(CItem* item, int value)
{
    if (!item)
        return;
    if (!MFCUtil::CAsyncOpDialog::HandOverFromWorker([item, value] { item->SetValue(value); }))
        item->SetValue(value);
}

// The document's calibration-mode item back to 0 after the store, whatever
// ended it: a stopped run's hand-over to the user-interface thread is
// refused, so the change is posted, in order with the run's lines.
void ClearCalibrationMode(CItem* item)
{
    if (!item)
        return;
    const auto clear = [item] { item->SetValue(0); };
    if (!MFCUtil::CAsyncOpDialog::PostFromWorker(clear))
        clear();
}

// The controller's line that says it has reset and listens again.
bool IsReadyLine(const Util::String& line)
{
    return line.find("ready") != Util::String::npos || line == ".";
}

// How long a controller told to leave calibration mode takes at most to reset.
constexpr int kLeaveTimeoutMs = 20000;

}  // namespace

void CSpeakerCalibrationStoreCtrl::Post(std::function<void()> change)
{
    // The run's own queue keeps these before the line that ends the run.
    if (!MFCUtil::CAsyncOpDialog::PostFromWorker(change))
        QMetaObject::invokeMethod(this, std::move(change), Qt::QueuedConnection);
}

void CSpeakerCalibrationStoreCtrl::ThrowIfStopped()
{
    if (const auto token = GetCancelToken())
        token->ThrowIfCancelled();
}

void CSpeakerCalibrationStoreCtrl::Wait(int milliseconds)
{
    // In slices, so that a stop ends the wait at once. A key or Exit waiting
    // for the link goes first and the wait goes on after it: the clock never
    // moves under an exchange's own time-outs, and the keys get their turn
    // however often the worker comes back to the lock.
    Platform::Clock& clock = Platform::CurrentClock();
    const std::int64_t end = clock.NowMicroseconds() + std::int64_t(milliseconds) * 1000;
    for (;;) {
        ThrowIfStopped();
        if (userExchanges.load() > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        std::unique_lock lock(linkLock, std::try_to_lock);
        if (!lock.owns_lock()) {
            std::this_thread::yield();
            continue;
        }
        const std::int64_t now = clock.NowMicroseconds();
        if (now >= end)
            return;
        clock.Sleep(std::min<std::int64_t>(end - now, 20'000));
    }
}

Util::String CSpeakerCalibrationStoreCtrl::ReadReply(int timeoutMs)
{
    // A key waiting for the link goes before the next read.
    for (ThrowIfStopped(); userExchanges.load() > 0; ThrowIfStopped())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::lock_guard lock(linkLock);
    return GetSerialLine().ReadLine(timeoutMs);
}

void CSpeakerCalibrationStoreCtrl::ProcessReply(const Util::String& text)
{
    Util::String line = text;
    line.Trim();
    if (line.empty())
        return;
    const bool ready = IsReadyLine(line);
    const Util::String name = ControllerName();
    // A transition happens only from the state the line was judged in: an
    // Exit on the other thread meanwhile wins.
    int now = state.load();
    switch (now) {
    case EnteringCalibration:
        if ((ready || line.find("Left") != Util::String::npos) && state.compare_exchange_strong(now, Calibrating)) {
            const Util::String status = Util::String::Format("The Orvane %s is now in calibration mode.", name.c_str());
            Post([this, status] { AddStatus(status.c_str(), 3); });
        }
        break;
    case Calibrating:
        if (ready && state.compare_exchange_strong(now, Finished)) {
            const Util::String status = Util::String::Format("The Orvane %s is now reset. Fetching...", name.c_str());
            Post([this, status] { AddStatus(status.c_str(), 3); });
        }
        break;
    case Exiting:
        if (ready)
            state.compare_exchange_strong(now, Finished);
        break;
    default:
        break;
    }
    Post([this, line] {
        if (display)
            display->setText(QString::fromLatin1(line.c_str()));
    });
}

bool CSpeakerCalibrationStoreCtrl::StoresCalibrationMode()
{
    const CProduct* controller = GetProduct();
    return controller->IsHovanFamily() || controller->IsFalvoFamily();
}

void CSpeakerCalibrationStoreCtrl::StoreWithCalibrationMode()
{
    CProduct* controller = GetProduct();
    CItem* mode = StoresCalibrationMode() ? controller->GetItem("Calibration mode") : nullptr;
    SetCalibrationMode(mode, 1);
    try {
        WriteItemsToImage(*this, *controller);
        if (dynamic_cast<CTypeable*>(controller))
            GetProductTypes().WriteUserType(-1, "");
        else
            controller->Store(100);
    } catch (...) {
        ClearCalibrationMode(mode);
        throw;
    }
    // The product keeps the stored 1; the document goes back to 0.
    ClearCalibrationMode(mode);
}

void CSpeakerCalibrationStoreCtrl::RunCalibration()
{
    // Once the controller may be in calibration mode, a stop tells it to
    // leave, as Exit does, and the run ends once it has reset and listens
    // again, so that it never starts in calibration mode again and the next
    // operation finds it ready. No cancel refuses either.
    struct LeaveOnStop {
        CSpeakerCalibrationStoreCtrl& page;
        bool armed = false;
        bool inMaintenance = true;
        ~LeaveOnStop()
        {
            const auto token = page.GetCancelToken();
            if (!armed || !token || !token->IsCancelled())
                return;
            try {
                const Util::UncancelledScope cleanUp;
                // A stop right after the store finds it still in maintenance mode.
                if (inMaintenance)
                    GetProductLink().LeaveMaintenanceAndAwaitCommandMode(20000);
                std::lock_guard lock(page.linkLock);
                GetSerialLine().Write("SB\r", 3);
                Platform::Clock& clock = Platform::CurrentClock();
                const std::int64_t end = clock.NowMicroseconds() + std::int64_t(kLeaveTimeoutMs) * 1000;
                while (clock.NowMicroseconds() < end) {
                    Util::String line = GetSerialLine().ReadLine(1000);
                    line.Trim();
                    if (IsReadyLine(line))
                        return;
                }
                Util::ReportWarning(Util::String::Format("The Orvane %s did not answer after leaving calibration mode. "
                                                         "Turn its power off and on again before the next operation.",
                                                         page.ControllerName().c_str())
                                        .c_str());
            } catch (...) {
                // The link is gone; nothing more can be said to the controller.
            }
        }
    } leaveOnStop{*this};

    ReportOperationLine("Storing...");
    try {
        StoreWithCalibrationMode();
    } catch (...) {
        // A Hovan or a Falvo whose store went in before the stop holds the
        // calibration mode and starts in it.
        leaveOnStop.armed = StoresCalibrationMode() && StoreWentInWhole();
        throw;
    }
    leaveOnStop.armed = StoresCalibrationMode();
    ReportOperationLine("Entering calibration mode...");
    // The store left the controller in maintenance mode.
    GetProductLink().LeaveMaintenanceAndAwaitCommandMode(20000);
    leaveOnStop.inMaintenance = false;

    CProduct* controller = GetProduct();
    const Util::String name = ControllerName();
    if (controller->IsTavin()) {
        ThrowIfStopped();
        // Only a Tavin that took "!C" is in calibration mode: "SB" would put
        // one outside it into standby.
        leaveOnStop.armed = TellTavinToCalibrate();
        ThrowIfStopped();
    } else {
        state = Calibrating;
        Post([this] { ShowRemoteKeys(true); });
    }
    Util::GetCurrentStream().Report(
        Util::String::Format("Please calibrate the %s as described in the product manual.\nWhen you have finished, "
                             "click Exit on this page or press Off from the %s's front panel or on the Pexil.",
                             name.c_str(), name.c_str())
            .c_str(),
        0);

    while (state.load() == EnteringCalibration)
        ProcessReply(ReadReply(1000));
    // A Tavin that said nothing to "!C" is in calibration mode once it says so.
    if (controller->IsTavin() && !leaveOnStop.armed) {
        const ProductCommands::Change entered = ProductCommands::CalibrationModeEntered();
        Util::GetCurrentChangeRecord()->Note(entered.kind, entered.told);
        leaveOnStop.armed = true;
    }
    ReadReply(1000);
    Post([this] { ShowRemoteKeys(true); });
    for (int now = state.load(); now == EnteringCalibration || now == Calibrating; now = state.load()) {
        ProcessReply(ReadReply(1000));
        // Outside the lock, so that the keys get their turn.
        Wait(1000);
    }
    Wait(3000);
    while (state.load() == Exiting)
        ProcessReply(ReadReply(1000));
    state = Finished;
}

bool CSpeakerCalibrationStoreCtrl::TellTavinToCalibrate()
{
    const Util::String command = "!C";
    Util::String answer;
    {
        std::lock_guard lock(linkLock);
        // Once its first byte is out the line goes whole, carriage return
        // included, and its answer is read: a controller left with part of
        // it would take the next command for the rest, and the answer says
        // whether it took it.
        const Util::UncancelledScope whole;
        answer = GetSerialLine().Command(command + "\r", 500);
    }
    if (ProductCommands::EffectOf(command, &answer) == ProductCommands::Effect::Changes) {
        ProcessReply(answer);
        return true;
    }
    if (Util::String(answer).Trim().empty())
        return false;
    ThrowIfStopped();
    throw Util::Exception(Util::String::Format("The Orvane %s refused to enter calibration mode: it answered \"%s\".",
                                               ControllerName().c_str(), answer.c_str())
                              .c_str());
}

void CSpeakerCalibrationStoreCtrl::FetchResults()
{
    CProduct* controller = GetProduct();
    auto* typeable = dynamic_cast<CTypeable*>(controller);
    MFCUtil::CAsyncOpDialog::HandOverFromWorker([controller, typeable] {
        if (CCardContainer* cards = controller->GetCardContainer())
            cards->RemoveRemovableCards();
        if (typeable)
            typeable->ResetRoomProfiles();
    });
    if (typeable)
        GetProductTypes().FetchType(-1);
    try {
        controller->Fetch(100);
    } catch (...) {
        controller->DiscardFetch();
        throw;
    }
    storedDocument = controller->ReadStoredConfigFile(-1);
}

void CSpeakerCalibrationStoreCtrl::RemoveOtherProducts()
{
    CProduct* controller = GetProduct();
    if (!controller || !controller->IsController())
        return;
    takenOut.clear();
    Util::Vector<CProduct*>& products = SystemProducts();
    for (std::size_t index = products.size(); index-- > 0;) {
        CProduct* other = index < products.size() ? products[index] : nullptr;
        if (other && other != controller && !other->IsSpeaker() && !CProduct::IsSameUnit(other, controller)) {
            takenOut.insert(takenOut.begin(), {other->GetProductType(), other->GetDefaultName(), other->GetImage()});
            CProduct::Destroy(other);
        }
    }
}

void CSpeakerCalibrationStoreCtrl::LoadStoredDocument()
{
    GetProduct()->OnFetched(storedDocument, false);
    GiveBackSettings();
    GetList().Refresh();
}

void CSpeakerCalibrationStoreCtrl::GiveBackSettings()
{
    CProduct* controller = GetProduct();
    // The stored copy lists the products in the order they stood, so the
    // first product of a type and name left takes its settings.
    for (CProduct* product : SystemProducts()) {
        if (product == controller || product->IsSpeaker() || CProduct::IsSameUnit(product, controller) ||
            !product->GetRootItem())
            continue;
        const auto kept = std::find_if(takenOut.begin(), takenOut.end(), [product](const TakenOut& taken) {
            return taken.type == product->GetProductType() && taken.name == product->GetDefaultName() &&
                   taken.image.size() == product->GetImage().size();
        });
        if (kept == takenOut.end())
            continue;
        product->GetImage() = kept->image;
        {
            CItem::CPushForceValid forceValid;
            product->ReadItemsFromImage();
        }
        product->SaveItemRevertValues();
        product->RefreshWindow();
        takenOut.erase(kept);
    }
    takenOut.clear();
}
