// The classes of the form print panel library and its server entry points.
#include <platform/com/module.h>
#include <platform/registry.h>

#include <string>
#include <tablonpress/ids.h>

#include "tablon_x_print_ctrl.h"

namespace {

using platform::class_control;
using platform::class_programmable;
using platform::ClassEntry;
using platform::create_class_instance;

// Registered by class identifier only: hosts create the panel by it.
const ClassEntry kClasses[] = {
    {&CLSID_TablonXPrintCtrl, nullptr, nullptr, u"TablonXPrintCtrl Class",
     &create_class_instance<tablonpress::CTablonXPrintCtrl>, u"Apartment", class_programmable | class_control,
     &LIBID_TablonpressLib},
};

// The toolbox picture of the control: picture 106 of this library.
constexpr int kToolboxPicture = 106;

HRESULT register_toolbox(const std::u16string& library_path)
{
    const std::u16string name = u"CLSID\\" + platform::guid_to_u16string(CLSID_TablonXPrintCtrl) + u"\\ToolboxBitmap32";
    platform::RegKey key;
    if (RegCreateKeyEx(HKEY_CLASSES_ROOT, name.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, key.put(),
                       nullptr) != ERROR_SUCCESS)
        return SELFREG_E_CLASS;
    const std::string id = std::to_string(kToolboxPicture);
    const std::u16string value = library_path + u", " + std::u16string(id.begin(), id.end());
    if (RegSetValueEx(key.get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                      static_cast<DWORD>((value.size() + 1) * sizeof(char16_t))) != ERROR_SUCCESS)
        return SELFREG_E_CLASS;
    return S_OK;
}

}  // namespace

PLATFORM_COM_SERVER_WITH_HOOKS(kClasses, register_toolbox, nullptr)
