/*
 * Passes each call on to File::StandardOutput(), so that callers see a plain Stream without
 * including File.h.
 */
#include "foundation/StandardOutput.h"

#include "foundation/File.h"

namespace Util {

Stream& GetStandardOutput()
{
    return File::StandardOutput();
}

bool ShowProgressLine(const String& line)
{
    return File::StandardOutput().ShowProgressLine(line);
}

bool ShowsProgressLines()
{
    return File::StandardOutput().ShowsProgressLines();
}

}  // namespace Util
