#pragma once
// The classes this module implements itself and creates without the registry.
#include <platform/com/guid.h>
#include <platform/com/unknown.h>

namespace platform::storage_detail {

HRESULT create_std_font(REFIID riid, void** ppv);
HRESULT create_std_picture(REFIID riid, void** ppv);

// Creates a built-in class, or answers REGDB_E_CLASSNOTREG.
HRESULT create_builtin(REFCLSID clsid, REFIID riid, void** ppv);

}  // namespace platform::storage_detail
