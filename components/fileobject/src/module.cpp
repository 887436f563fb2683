// The file object library's class and its server entry points. The class is registered as
// insertable, so that containers list it among the objects a user can insert.
#include <platform/com/module.h>
#include <platform/com/ole_control.h>
#include <platform/registry.h>

#include <string>

#include "file_object.h"

namespace {

using platform::class_programmable;
using platform::ClassEntry;
using platform::create_class_instance;

const ClassEntry kClasses[] = {
    {&CLSID_FileObject, u"FileObject.FileObject.1", u"FileObject.FileObject", u"FileObject Class",
     &create_class_instance<fileobject::CFileObject>, u"Apartment", class_programmable, &LIBID_FILEOBJECTLib},
};

HRESULT register_insertable(const std::u16string&)
{
    const std::u16string name = u"CLSID\\" + platform::guid_to_u16string(CLSID_FileObject) + u"\\Insertable";
    platform::RegKey key;
    if (RegCreateKeyEx(HKEY_CLASSES_ROOT, name.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, key.put(),
                       nullptr) != ERROR_SUCCESS)
        return SELFREG_E_CLASS;
    // The primary verb, which a container's object menu offers: the file opened by the desktop.
    return platform::register_class_verb(CLSID_FileObject, 0, u"開く(&O),0,2");
}

}  // namespace

PLATFORM_COM_SERVER_WITH_HOOKS(kClasses, register_insertable, nullptr)
