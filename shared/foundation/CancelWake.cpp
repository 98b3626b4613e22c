#include "foundation/CancelWake.h"

#include <sys/eventfd.h>
#include <unistd.h>

namespace Util {

CancelWake::CancelWake() : token(GetCurrentCancelToken())
{
    fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd >= 0) {
        int wake = fd;
        subscription = token->OnCancel([wake] { eventfd_write(wake, 1); });
    }
    // A cancel that came before the subscription never calls it.
    if (token->IsCancelled() && fd >= 0)
        eventfd_write(fd, 1);
}

CancelWake::~CancelWake()
{
    subscription = CancelToken::Subscription();
    if (fd >= 0)
        ::close(fd);
}

}  // namespace Util
