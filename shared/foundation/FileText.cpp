/*
 * Reads a file through Platform::ReadBoundedFile and turns its FileRefused into the program's
 * Exception, with the error number where there is one.
 */
#include "foundation/File.h"

#include "foundation/Exception.h"

namespace Util {

String ReadFileText(const String& path, const Platform::FileKind& kind)
{
    try {
        return String(Platform::ReadBoundedFile(path, kind));
    } catch (const Platform::FileRefused& refused) {
        if (refused.error())
            throw Exception(refused.what(), refused.error());
        throw Exception(refused.what());
    }
}

}  // namespace Util
