#pragma once

// A failure whose cause is a system error: the message for the user and the
// error number behind it. The number travels with the exception because errno
// does not survive the unwinding to the handler that chooses the advice.

#include "foundation/Exception.h"

namespace Util {

class SystemErrorException : public Exception {
public:
    SystemErrorException(const char* text, int code) : Exception(text), code(code) {}
    int GetErrorCode() const noexcept { return code; }

private:
    int code;
};

}  // namespace Util
