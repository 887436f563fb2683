// The classes of the holiday master library and its server entry points.
#include <platform/com/module.h>
#include <platform/registry.h>

#include <string>

#include "master_lib.h"
#include "master_pages.h"
#include "master_views.h"
#include "week_master.h"
#include "year_master.h"

namespace {

using platform::class_control;
using platform::class_programmable;
using platform::ClassEntry;
using platform::create_class_instance;

const ClassEntry kClasses[] = {
    {&CLSID_YMaster, u"Calrest.YMaster.1", u"Calrest.YMaster", u"YMaster Class",
     &create_class_instance<calrest::CYMaster>, u"Apartment", class_programmable, &LIBID_CALRESTLib},
    {&CLSID_WMaster, u"Calrest.WMaster.1", u"Calrest.WMaster", u"WMaster Class",
     &create_class_instance<calrest::CWMaster>, u"Apartment", class_programmable, &LIBID_CALRESTLib},
    {&CLSID_YMasterLib, u"Calrest.YMasterLib.1", u"Calrest.YMasterLib", u"YMasterLib Class",
     &create_class_instance<calrest::CYMasterLib>, u"Apartment", class_programmable, &LIBID_CALRESTLib},
    {&CLSID_WMasterLib, u"Calrest.WMasterLib.1", u"Calrest.WMasterLib", u"WMasterLib Class",
     &create_class_instance<calrest::CWMasterLib>, u"Apartment", class_programmable, &LIBID_CALRESTLib},
    {&CLSID_YMstView, u"Calrest.YMstView.1", u"Calrest.YMstView", u"YMstView Class",
     &create_class_instance<calrest::CYMstView>, u"Apartment", class_programmable | class_control, &LIBID_CALRESTLib},
    {&CLSID_WMstView, u"Calrest.WMstView.1", u"Calrest.WMstView", u"WMstView Class",
     &create_class_instance<calrest::CWMstView>, u"Apartment", class_programmable | class_control, &LIBID_CALRESTLib},
    {&CLSID_DMstView, u"Calrest.DMstView.1", u"Calrest.DMstView", u"DMstView Class",
     &create_class_instance<calrest::CDMstView>, u"Apartment", class_programmable | class_control, &LIBID_CALRESTLib},
    {&CLSID_YMasterProp, u"Calrest.YMasterProp.1", u"Calrest.YMasterProp", u"YMasterProp Class",
     &create_class_instance<calrest::CYMasterProp>, u"Apartment", 0, nullptr},
    {&CLSID_WMasterProp, u"Calrest.WMasterProp.1", u"Calrest.WMasterProp", u"WMasterProp Class",
     &create_class_instance<calrest::CWMasterProp>, u"Apartment", 0, nullptr},
    {&CLSID_YMstLibProp, u"Calrest.YMstLibProp.1", u"Calrest.YMstLibProp", u"YMstLibProp Class",
     &create_class_instance<calrest::CYMstLibProp>, u"Apartment", 0, nullptr},
};

// What the controls add to their class keys: they are insertable, their content aspect has
// the miscellaneous status of an activate-when-visible control, and each names its toolbox
// picture in this library. A value of null names the key's default value.
struct ControlKey {
    const CLSID* clsid;
    const char16_t* subkey;
    const char16_t* value;  // null: only the key
    int toolbox = 0;        // the toolbox picture's resource, when the value is the library path
};
const ControlKey kControlKeys[] = {
    {&CLSID_YMstView, u"Insertable", nullptr},      {&CLSID_YMstView, u"MiscStatus", u"0"},
    {&CLSID_YMstView, u"MiscStatus\\1", u"131473"}, {&CLSID_YMstView, u"ToolboxBitmap32", nullptr, 105},
    {&CLSID_WMstView, u"Insertable", nullptr},      {&CLSID_WMstView, u"MiscStatus", u"0"},
    {&CLSID_WMstView, u"MiscStatus\\1", u"131473"}, {&CLSID_WMstView, u"ToolboxBitmap32", nullptr, 108},
    {&CLSID_DMstView, u"Insertable", nullptr},      {&CLSID_DMstView, u"MiscStatus", u"0"},
    {&CLSID_DMstView, u"MiscStatus\\1", u"131473"}, {&CLSID_DMstView, u"ToolboxBitmap32", nullptr, 111},
    // The primary verb, which a container's object menu offers: the view activated in place.
    {&CLSID_YMstView, u"Verb\\0", u"編集(&E),0,2"},   {&CLSID_WMstView, u"Verb\\0", u"編集(&E),0,2"},
    {&CLSID_DMstView, u"Verb\\0", u"編集(&E),0,2"},
};

HRESULT register_control_keys(const std::u16string& library_path)
{
    for (const ControlKey& k : kControlKeys) {
        const std::u16string name = u"CLSID\\" + platform::guid_to_u16string(*k.clsid) + u"\\" + k.subkey;
        platform::RegKey key;
        if (RegCreateKeyEx(HKEY_CLASSES_ROOT, name.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, key.put(),
                           nullptr) != ERROR_SUCCESS)
            return SELFREG_E_CLASS;
        std::u16string value;
        if (k.value)
            value = k.value;
        else if (k.toolbox) {
            const std::string id = std::to_string(k.toolbox);
            value = library_path + u", " + std::u16string(id.begin(), id.end());
        } else
            continue;
        if (RegSetValueEx(key.get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(char16_t))) != ERROR_SUCCESS)
            return SELFREG_E_CLASS;
    }
    return S_OK;
}

}  // namespace

PLATFORM_COM_SERVER_WITH_HOOKS(kClasses, register_control_keys, nullptr)
