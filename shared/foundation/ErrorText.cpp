#include "foundation/ErrorText.h"

#include <cerrno>
#include <cstring>

namespace Util {

String GetWin32ErrorText(int code)
{
    if (code == 0)
        return String();
    // strerrordesc_np gives the untranslated text and null for unknown codes.
    String text(strerrordesc_np(code));
    return text.Trim();
}

int GetLastErrorCode()
{
    return errno;
}

void SetLastErrorCode(int code)
{
    errno = code;
}

}  // namespace Util
