// The running program's version record and build time. The linker is told to
// keep this file in every program that links the foundation, so that other
// programs can read the version from the program's file.

#include "foundation/TimeStamp.h"
#include "foundation/Version.h"

#ifndef ORVANE_VERSION_MAJOR
#define ORVANE_VERSION_MAJOR 0
#define ORVANE_VERSION_MINOR 0
#define ORVANE_VERSION_REVISION 0
#define ORVANE_VERSION_BUILD 0
#endif

#define ORVANE_BIG_ENDIAN(n) \
    static_cast<unsigned char>(((n) >> 24) & 0xff), static_cast<unsigned char>(((n) >> 16) & 0xff), \
        static_cast<unsigned char>(((n) >> 8) & 0xff), static_cast<unsigned char>((n) & 0xff)

struct ProgramVersionRecord {
    unsigned char numbers[16];
    char product[sizeof "Orvane Software"];
};

extern "C" [[gnu::used, gnu::section(".orvane_version")]] const ProgramVersionRecord orvane_program_version = {
    {ORVANE_BIG_ENDIAN(ORVANE_VERSION_MAJOR), ORVANE_BIG_ENDIAN(ORVANE_VERSION_MINOR),
     ORVANE_BIG_ENDIAN(ORVANE_VERSION_REVISION), ORVANE_BIG_ENDIAN(ORVANE_VERSION_BUILD)},
    "Orvane Software",
};

namespace Util {

const Buffer& GetProgramVersionRecord()
{
    static const Buffer record(reinterpret_cast<const unsigned char*>(&orvane_program_version),
                               sizeof orvane_program_version);
    return record;
}

TimeStamp GetBuildTime()
{
    return BuildTimeFrom(__DATE__, __TIME__);
}

}  // namespace Util
