#include "platform/PrintSystem.h"

#include <cups/cups.h>

namespace Platform {
namespace {

// Whether the print service answers a connection at all.
bool PrintServiceAnswers()
{
    http_t* connection =
        httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 10000, nullptr);
    if (!connection)
        return false;
    httpClose(connection);
    return true;
}

}  // namespace

std::string DescribePrintRefusal(int status, const std::string& reason, bool serviceAnswers)
{
    // Without a print service to ask, the print system gives only the error
    // of the connection ("No such file or directory" for a missing socket).
    if (!serviceAnswers || status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE)
        return "the print service is not running or cannot be reached";
    std::string text = reason;
    // The caller ends the sentence.
    while (!text.empty() && (text.back() == '.' || text.back() == ' '))
        text.pop_back();
    return text.empty() ? std::string("the print system refused the job") : text;
}

std::string LastPrintJobRefusal()
{
    const ipp_status_t status = cupsLastError();
    if (status <= IPP_STATUS_OK_EVENTS_COMPLETE)
        return std::string();
    const char* reason = cupsLastErrorString();
    const std::string said = reason ? reason : "";
    return DescribePrintRefusal(status, said, PrintServiceAnswers());
}

}  // namespace Platform
