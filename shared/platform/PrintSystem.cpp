#include "platform/PrintSystem.h"

#include <cups/cups.h>

namespace Platform {

std::string LastPrintJobRefusal()
{
    if (cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE)
        return std::string();
    const char* reason = cupsLastErrorString();
    return reason && *reason ? std::string(reason) : std::string("the print system refused the job");
}

}  // namespace Platform
