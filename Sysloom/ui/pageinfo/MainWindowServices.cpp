/*
 * Keeps one pointer to the registered services without owning it; registering again replaces it.
 */
#include "ui/pageinfo/MainWindowServices.h"

namespace {

IMainWindowServices* registered = nullptr;

}  // namespace

void SetMainWindowServices(IMainWindowServices* services)
{
    registered = services;
}

IMainWindowServices* GetMainWindowServices()
{
    return registered;
}
