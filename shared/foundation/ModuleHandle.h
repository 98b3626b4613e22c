#pragma once

// A shared library loaded for the lifetime of an object. A library that cannot
// be loaded leaves module null: its owner then offers less (no USB ports
// without the FTDI library), it does not fail.

#include "foundation/FileName.h"

namespace WinUtil {

class CModuleHandle {
public:
    // Loads the library by name (dlopen: a name without "/" is looked up on the
    // library path).
    explicit CModuleHandle(const char* libraryName);
    virtual ~CModuleHandle();
    CModuleHandle(const CModuleHandle&) = delete;
    CModuleHandle& operator=(const CModuleHandle&) = delete;

    bool IsLoaded() const { return module != nullptr; }
    // The address of a function or variable of the library; null when the
    // library is not loaded or has no such name.
    void* GetProcAddress(const char* symbol) const;

    Util::FileName name;
    void* module = nullptr;
};

}  // namespace WinUtil
