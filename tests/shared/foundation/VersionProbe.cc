// A tiny program that prints the version record it was started with; the
// version tests write versions into copies of it.

#include "foundation/Version.h"

#include <cstdio>

int main()
{
    const Util::Version own;
    std::printf("%d.%d.%d.%d\n", own.major, own.minor, own.revision, own.build);
    return 0;
}
