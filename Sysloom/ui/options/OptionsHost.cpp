/*
 * Holds two program-wide slots, the host's callbacks and the factory of an optional page. Each is
 * a function-local static, built empty at first use, so it can be set or read even during static
 * initialisation.
 */
#include "ui/options/OptionsHost.h"

namespace {

OptionsHost& Host()
{
    static OptionsHost host;
    return host;
}

}  // namespace

void SetOptionsHost(OptionsHost host)
{
    Host() = std::move(host);
}

const OptionsHost& GetOptionsHost()
{
    return Host();
}

namespace {

OptionsPageFactory& RoomCorrectionPreferences()
{
    static OptionsPageFactory factory;
    return factory;
}

}  // namespace

void RegisterRoomCorrectionPreferences(OptionsPageFactory factory)
{
    RoomCorrectionPreferences() = std::move(factory);
}

const OptionsPageFactory& GetRoomCorrectionPreferences()
{
    return RoomCorrectionPreferences();
}
