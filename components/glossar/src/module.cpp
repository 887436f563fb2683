// The classes of the resource library and its server entry points. The list control is
// registered as insertable, so that containers offer it among the objects a user can insert.
#include <platform/com/module.h>
#include <platform/registry.h>

#include "rdom.h"
#include "rdom_ctl.h"
#include "rdom_item.h"
#include "resource_pages.h"

namespace {

using platform::class_programmable;
using platform::ClassEntry;
using platform::create_class_instance;

// Each row ties a class identifier to its versioned and version-independent program names, its
// display name and the function that creates it. The two property pages, CRDOMList and CRDOMProp,
// carry 0 where the other classes carry class_programmable.
const ClassEntry kClasses[] = {
    {&CLSID_RDOM, u"Glossar.RDOM.1", u"Glossar.RDOM", u"RDOM Class", &create_class_instance<glossar::CRDOM>,
     u"Apartment", class_programmable, &LIBID_GLOSSARLib},
    {&CLSID_RDOMCtl, u"Glossar.RDOMCtl.1", u"Glossar.RDOMCtl", u"RDOMCtl Class",
     &create_class_instance<glossar::CRDOMCtl>, u"Apartment", class_programmable, &LIBID_GLOSSARLib},
    {&CLSID_RDOMItem, u"Glossar.RDOMItem.1", u"Glossar.RDOMItem", u"RDOMItem Class",
     &create_class_instance<glossar::CRDOMItem>, u"Apartment", class_programmable, &LIBID_GLOSSARLib},
    {&CLSID_ProgressItem, u"Glossar.ProgressItem.1", u"Glossar.ProgressItem", u"ProgressItem Class",
     &create_class_instance<glossar::CProgressItem>, u"Apartment", class_programmable, &LIBID_GLOSSARLib},
    {&CLSID_RDOMList, u"Glossar.RDOMList.1", u"Glossar.RDOMList", u"RDOMList Class",
     &create_class_instance<glossar::CRDOMList>, u"Apartment", 0, &LIBID_GLOSSARLib},
    {&CLSID_RDOMProp, u"Glossar.RDOMProp.1", u"Glossar.RDOMProp", u"RDOMProp Class",
     &create_class_instance<glossar::CRDOMProp>, u"Apartment", 0, &LIBID_GLOSSARLib},
};

// Marks only CLSID_RDOMCtl. The presence of the Insertable key is the whole mark, so no value is
// written under it. RegCreateKeyEx opens a key that already exists, which lets registration be
// repeated without an error.
HRESULT register_insertable(const std::u16string&)
{
    const std::u16string name = u"CLSID\\" + platform::guid_to_u16string(CLSID_RDOMCtl) + u"\\Insertable";
    platform::RegKey key;
    if (RegCreateKeyEx(HKEY_CLASSES_ROOT, name.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, key.put(),
                       nullptr) != ERROR_SUCCESS)
        return SELFREG_E_CLASS;
    // The key has no content to fill in, so creating or opening it completes the work.
    return S_OK;
}

}  // namespace

// Takes the class table and the hook that adds the Insertable key; the other hook is left null.
PLATFORM_COM_SERVER_WITH_HOOKS(kClasses, register_insertable, nullptr)
