// The classes of the network view library, their registration and the library's start-up.
#include <platform/com/module.h>
#include <platform/registry.h>

#include <string>

#include "act_color.h"
#include "module_state.h"
#include "proj_view.h"

namespace {

using platform::class_control;
using platform::class_programmable;
using platform::ClassEntry;
using platform::create_class_instance;

const ClassEntry kClasses[] = {
    {&CLSID_ProjView, u"Arrowpane.ProjView.1", u"Arrowpane.ProjView", u"ProjView Class",
     &create_class_instance<arrowpane::CProjView>, u"Apartment", class_programmable | class_control,
     &LIBID_ARROWPANELib},
    {&CLSID_ActColor, u"Arrowpane.ActColor.1", u"Arrowpane.ActColor", u"ActColor Class",
     &create_class_instance<arrowpane::CActColor>, u"Apartment", class_programmable, &LIBID_ARROWPANELib},
};

// Content aspect of the view: recompose on resize, cannot link inside, inside-out, activate when
// visible, set client site first.
constexpr const char16_t* kViewMiscStatus = u"131473";

LSTATUS write_class_value(const std::u16string& key, const char16_t* name, const std::u16string& value)
{
    HKEY handle = nullptr;
    LSTATUS st = RegCreateKeyEx(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr);
    if (st != ERROR_SUCCESS) return st;
    st = RegSetValueEx(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
    RegCloseKey(handle);
    return st;
}

// The view is an insertable control with its misc status, toolbox picture and version.
HRESULT register_view_extras(const std::u16string& library_path)
{
    const std::u16string key = u"CLSID\\" + platform::guid_to_u16string(CLSID_ProjView);
    const std::pair<std::u16string, std::u16string> values[] = {
        {key + u"\\Insertable", u""},
        {key + u"\\MiscStatus", u"0"},
        {key + u"\\MiscStatus\\1", kViewMiscStatus},
        {key + u"\\ToolboxBitmap32", library_path + u", 102"},
        {key + u"\\Version", u"1.0"},
    };
    for (const auto& [path, value] : values)
        if (write_class_value(path, nullptr, value) != ERROR_SUCCESS) return SELFREG_E_CLASS;
    return S_OK;
}

HRESULT unregister_view_extras(const std::u16string&)
{
    const std::u16string key = u"CLSID\\" + platform::guid_to_u16string(CLSID_ProjView);
    for (const char16_t* sub : {u"\\Insertable", u"\\MiscStatus", u"\\ToolboxBitmap32", u"\\Version"})
        RegDeleteTree(HKEY_CLASSES_ROOT, (key + sub).c_str());
    return S_OK;
}

// The library's shared state lives from loading to unloading.
struct ArrowpaneModuleLife {
    ArrowpaneModuleLife() { arrowpane::StartModule(); }
    ~ArrowpaneModuleLife() { arrowpane::StopModule(); }
    ArrowpaneModuleLife(const ArrowpaneModuleLife&) = delete;
    ArrowpaneModuleLife& operator=(const ArrowpaneModuleLife&) = delete;
};
const ArrowpaneModuleLife kArrowpaneModuleLife;

}  // namespace

PLATFORM_COM_SERVER_WITH_HOOKS(kClasses, &register_view_extras, &unregister_view_extras)
