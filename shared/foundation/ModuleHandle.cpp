/*
 * Holds a shared library open from constructor to destructor and looks symbols up in it.
 */
#include "foundation/ModuleHandle.h"

#include <dlfcn.h>

namespace WinUtil {

CModuleHandle::CModuleHandle(const char* libraryName) : name(libraryName)
{
    if (!name.empty())
        module = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
}

CModuleHandle::~CModuleHandle()
{
    if (module)
        dlclose(module);
}

// Addresses obtained here must not be used after this object is destroyed, since that calls
// dlclose.
void* CModuleHandle::GetProcAddress(const char* symbol) const
{
    return module && symbol ? dlsym(module, symbol) : nullptr;
}

}  // namespace WinUtil
