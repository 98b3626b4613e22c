#include "roomcorrection/Windows.h"

#include "foundation/Exception.h"
#include "foundation/Stream.h"
#include "model/products/UiThread.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace Tulme {

namespace {

std::mutex listenersMutex;
std::vector<IProfileListener*> listeners;

void Deliver(int code)
{
    std::vector<IProfileListener*> current;
    {
        std::lock_guard lock(listenersMutex);
        current = listeners;
    }
    for (IProfileListener* listener : current) {
        // One listener may remove another while it is told.
        std::unique_lock lock(listenersMutex);
        const bool stillThere = std::find(listeners.begin(), listeners.end(), listener) != listeners.end();
        lock.unlock();
        if (stillThere)
            listener->OnProfileChange(code);
    }
}

}  // namespace

void CPlotMeasurementForm::NotifyProfileChange(int code) noexcept
{
    IUiThread& shell = GetUiThread();
    try {
        if (shell.IsUiThread())
            Deliver(code);
        else
            shell.RunOnUiThread([code] { Deliver(code); });
    } catch (const Util::CancelException&) {
        // The operation stops: it goes on to its end and tells nothing more.
    } catch (const Util::Exception& exception) {
        Util::ReportError(exception.GetMessage());
    } catch (...) {
        Util::ReportError("An unexpected error occurred");
    }
}

void CPlotMeasurementForm::AddListener(IProfileListener* listener)
{
    std::lock_guard lock(listenersMutex);
    if (listener && std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

void CPlotMeasurementForm::RemoveListener(IProfileListener* listener)
{
    std::lock_guard lock(listenersMutex);
    std::erase(listeners, listener);
}

}  // namespace Tulme
