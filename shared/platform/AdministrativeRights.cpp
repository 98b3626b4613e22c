/*
 * Answers whether the effective user is root, unless a guard has put 0 or 1 in the process-wide
 * atomic that replaces that answer.
 */
#include "platform/AdministrativeRights.h"

#include <atomic>

#include <unistd.h>

namespace Platform {
namespace {

constexpr int noOverride = -1;
std::atomic<int> rightsOverride{noOverride};

}  // namespace

bool HasAdministrativeRights()
{
    const int forced = rightsOverride.load();
    return forced == noOverride ? geteuid() == 0 : forced != 0;
}

ScopedAdministrativeRights::ScopedAdministrativeRights(bool administrator)
    : previous_(rightsOverride.exchange(administrator ? 1 : 0))
{
}

ScopedAdministrativeRights::~ScopedAdministrativeRights()
{
    // Puts back what the constructor found, so nested guards must end in reverse order.
    rightsOverride.store(previous_);
}

}  // namespace Platform
