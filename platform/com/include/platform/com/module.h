#pragma once
// What a component library writes to be an in-process server: a class table and one macro.
//
//   static const platform::ClassEntry kClasses[] = {
//       {&CLSID_Planwork, u"Schedra.Planwork.1", u"Schedra.Planwork", u"Planwork Class",
//        &platform::create_class_instance<Planwork>},
//   };
//   PLATFORM_COM_SERVER(kClasses)
//
// The macro exports DllGetClassObject, DllCanUnloadNow, DllRegisterServer and
// DllUnregisterServer (C linkage, default visibility). Registration writes, under
// HKEY_CLASSES_ROOT:
//   CLSID\{clsid}                       (default) = description
//   CLSID\{clsid}\InprocServer32        (default) = absolute path of the library,
//                                       ThreadingModel = "Apartment"
//   CLSID\{clsid}\ProgID                (default) = versioned ProgID
//   CLSID\{clsid}\VersionIndependentProgID (default) = version-independent ProgID
//   CLSID\{clsid}\Programmable, \Control, \TypeLib  when asked for
//   <ProgID>\CLSID, <VI ProgID>\CLSID, <VI ProgID>\CurVer = versioned ProgID
#include <platform/com/hresult.h>
#include <platform/com/object.h>
#include <platform/com/unknown.h>

#include <span>
#include <string>

namespace platform {

constexpr DWORD class_programmable = 0x1;   // writes CLSID\{clsid}\Programmable
constexpr DWORD class_control = 0x2;        // writes CLSID\{clsid}\Control
constexpr DWORD class_not_creatable = 0x4;  // registered for its ProgID only, no factory

struct ClassEntry {
    const CLSID* clsid;
    const char16_t* prog_id;     // "Lib.Class.1", or nullptr
    const char16_t* vi_prog_id;  // "Lib.Class", or nullptr
    const char16_t* description;
    ClassCreator create;
    const char16_t* threading_model = u"Apartment";
    DWORD flags = 0;
    const GUID* type_lib = nullptr;  // writes CLSID\{clsid}\TypeLib when set
};

// Extra registration work of a library (e.g. a value under HKEY_CURRENT_USER naming the
// library), given the library's absolute path.
using RegistrationHook = HRESULT (*)(const std::u16string& library_path);

// The shared parts the macros call. The hook runs after the class keys are written, or before
// they are removed.
HRESULT register_classes(std::span<const ClassEntry> classes, const void* address_in_library,
                         RegistrationHook hook = nullptr);
HRESULT unregister_classes(std::span<const ClassEntry> classes, const void* address_in_library = nullptr,
                           RegistrationHook hook = nullptr);
// The absolute path of the loaded library containing `address` (empty when unknown).
std::u16string library_path_of(const void* address);

// DllGetClassObject over a class table: a new class factory for a known CLSID.
PLATFORM_MODULE_LOCAL inline HRESULT module_get_class_object(std::span<const ClassEntry> classes, REFCLSID clsid,
                                                             REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    for (const ClassEntry& e : classes) {
        if (!e.clsid || *e.clsid != clsid || !e.create || (e.flags & class_not_creatable)) continue;
        return ClassFactory::create_instance(nullptr, riid, ppv, e.create);
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

PLATFORM_MODULE_LOCAL inline HRESULT module_can_unload_now() noexcept
{
    return module_lock_count() == 0 ? S_OK : S_FALSE;
}

}  // namespace platform

#define PLATFORM_COM_EXPORT extern "C" __attribute__((visibility("default")))

// Exports the four server entry points of a library over its class table;
// PLATFORM_COM_SERVER_WITH_HOOKS also runs a library's own registration steps.
#define PLATFORM_COM_SERVER_WITH_HOOKS(table, on_register, on_unregister)                             \
    namespace {                                                                                       \
    char platform_com_module_anchor;                                                                  \
    }                                                                                                 \
    PLATFORM_COM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv)            \
    {                                                                                                 \
        return ::platform::module_get_class_object(table, clsid, riid, ppv);                          \
    }                                                                                                 \
    PLATFORM_COM_EXPORT HRESULT DllCanUnloadNow() { return ::platform::module_can_unload_now(); }    \
    PLATFORM_COM_EXPORT HRESULT DllRegisterServer()                                                   \
    {                                                                                                 \
        return ::platform::register_classes(table, &platform_com_module_anchor, on_register);         \
    }                                                                                                 \
    PLATFORM_COM_EXPORT HRESULT DllUnregisterServer()                                                 \
    {                                                                                                 \
        return ::platform::unregister_classes(table, &platform_com_module_anchor, on_unregister);     \
    }

#define PLATFORM_COM_SERVER(table) PLATFORM_COM_SERVER_WITH_HOOKS(table, nullptr, nullptr)

// The entry points' signatures, for callers that look them up with dlsym.
using DllGetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, void**);
using DllCanUnloadNowFn = HRESULT (*)();
using DllRegisterServerFn = HRESULT (*)();
