#pragma once
// The COM runtime: initialisation, creation by CLSID or ProgID, and the loaded server
// libraries.
//
// A class is found first among the class objects registered in this process
// (CoRegisterClassObject), then in the registry store, where the InprocServer32 key under
// HKEY_CLASSES_ROOT's CLSID\{clsid} names the library by its absolute path. Only absolute paths are loaded (no
// search path); a missing or unloadable library answers an error. Libraries stay loaded until
// CoFreeUnusedLibraries finds their DllCanUnloadNow answering S_OK.
#include <platform/com/guid.h>
#include <platform/com/hresult.h>
#include <platform/com/module.h>
#include <platform/com/object.h>
#include <platform/com/unknown.h>

#include <string>

constexpr DWORD COINIT_MULTITHREADED = 0x0;
constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
constexpr DWORD COINIT_DISABLE_OLE1DDE = 0x4;
constexpr DWORD COINIT_SPEED_OVER_MEMORY = 0x8;

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
constexpr DWORD CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;
constexpr DWORD CLSCTX_SERVER = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;
constexpr DWORD CLSCTX_ALL = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;

constexpr DWORD REGCLS_SINGLEUSE = 0;
constexpr DWORD REGCLS_MULTIPLEUSE = 1;
constexpr DWORD REGCLS_MULTI_SEPARATE = 2;

constexpr HRESULT RPC_E_CHANGED_MODE = hr_from(0x80010106);
constexpr HRESULT CO_E_OBJNOTREG = hr_from(0x800401FB);
constexpr HRESULT CO_E_APPNOTFOUND = hr_from(0x800401F5);

// Apartment threading only: each call counts per thread; the first answers S_OK and later ones
// S_FALSE. COINIT_MULTITHREADED is treated as an apartment too.
HRESULT CoInitialize(LPVOID reserved);
HRESULT CoInitializeEx(LPVOID reserved, DWORD coinit);
void CoUninitialize();
HRESULT OleInitialize(LPVOID reserved);
void OleUninitialize();

HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv);
HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, LPVOID pvReserved, REFIID riid, LPVOID* ppv);

// "Lib.Class.1" or "Lib.Class" (which follows its CurVer) -> CLSID; CO_E_CLASSSTRING when
// unknown. A "{...}" text is read as the CLSID itself.
HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid);
// The versioned ProgID of a class (CoTaskMemFree the result); REGDB_E_CLASSNOTREG when none.
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID);

void CoFreeUnusedLibraries();
void CoFreeUnusedLibrariesEx(DWORD dwUnloadDelay, DWORD dwReserved);

// In-process class objects (used by programs for their own classes and by tests for fakes).
HRESULT CoRegisterClassObject(REFCLSID rclsid, LPUNKNOWN pUnk, DWORD dwClsContext, DWORD flags, LPDWORD lpdwRegister);
HRESULT CoRevokeClassObject(DWORD dwRegister);

// Everything runs in one apartment: nothing to disconnect.
HRESULT CoDisconnectObject(LPUNKNOWN pUnk, DWORD dwReserved);

namespace platform {

// Loads a server library by absolute path (RTLD_LAZY | RTLD_LOCAL) and keeps it until
// CoFreeUnusedLibraries; CO_E_DLLNOTFOUND for a relative or missing path, CO_E_ERRORINDLL when
// it lacks the entry points.
HRESULT load_server_library(const std::u16string& path, DllGetClassObjectFn* get_class_object = nullptr);
// The number of server libraries the runtime holds loaded.
std::size_t loaded_server_library_count();
// Initialisation depth of the calling thread.
int com_init_count();

}  // namespace platform
