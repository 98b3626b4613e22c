#pragma once

#include <locale.h>

namespace Util {

// The "C" locale, created once per process.
locale_t CLocale();

// Makes the "C" locale the calling thread's locale for a scope, so that the C
// run time's formatting and parsing ignore the process locale.
class UseCLocale {
public:
    UseCLocale() : previous(uselocale(CLocale())) {}
    ~UseCLocale() { uselocale(previous); }
    UseCLocale(const UseCLocale&) = delete;
    UseCLocale& operator=(const UseCLocale&) = delete;

private:
    locale_t previous;
};

}  // namespace Util
