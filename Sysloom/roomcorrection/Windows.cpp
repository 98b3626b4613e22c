/*
 * Carries changes of profiles and stored records to the registered listeners and to the document's
 * modified flag. Both notifiers pass their work to one helper, which runs it at once on the
 * user-interface thread or hands it over, and stops exceptions there. The listener list is shared
 * between threads behind one mutex, which is free while a listener is called.
 */
#include "roomcorrection/Windows.h"

#include "foundation/Exception.h"
#include "foundation/Stream.h"
#include "model/products/ModelDocument.h"
#include "model/products/UiThread.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <vector>

namespace Tulme {

namespace {

std::mutex listenersMutex;
std::vector<IProfileListener*> listeners;

void Deliver(int code)
{
    // The copy is walked because an answer may add or remove listeners, which would invalidate
    // iterators into the shared list.
    std::vector<IProfileListener*> current;
    {
        std::lock_guard lock(listenersMutex);
        current = listeners;
    }
    for (IProfileListener* listener : current) {
        // One listener may remove another while it is told.
        std::unique_lock lock(listenersMutex);
        const bool stillThere = std::find(listeners.begin(), listeners.end(), listener) != listeners.end();
        // Released before the call: the mutex is not recursive, so a listener removing itself
        // would otherwise lock it twice.
        lock.unlock();
        if (stillThere)
            listener->OnProfileChange(code);
    }
}

// Runs the work on the user-interface thread, handed over from a worker.
void OnUiThread(const std::function<void()>& work) noexcept
{
    IUiThread& shell = GetUiThread();
    try {
        if (shell.IsUiThread())
            work();
        else
            shell.RunOnUiThread(work);
    } catch (const Util::CancelException&) {
        // The operation stops: it goes on to its end and tells nothing more.
    } catch (const Util::Exception& exception) {
        Util::ReportError(exception.GetMessage());
    } catch (...) {
        Util::ReportError("An unexpected error occurred");
    }
}

}  // namespace

void CPlotMeasurementForm::NotifyProfileChange(int code) noexcept
{
    OnUiThread([code] {
        Deliver(code);
        GetModelDocument().SetModifiedFlag();
    });
}

void NoteRecordsChanged() noexcept
{
    OnUiThread([] { GetModelDocument().SetModifiedFlag(); });
}

void CPlotMeasurementForm::AddListener(IProfileListener* listener)
{
    std::lock_guard lock(listenersMutex);
    // Null and repeated registrations are ignored, so nobody is told twice.
    if (listener && std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

void CPlotMeasurementForm::RemoveListener(IProfileListener* listener)
{
    std::lock_guard lock(listenersMutex);
    std::erase(listeners, listener);
}

}  // namespace Tulme
