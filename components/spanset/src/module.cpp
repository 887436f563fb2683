// The classes of the project term library and its server entry points.
#include <platform/com/module.h>

#include "proj_new_prop.h"
#include "proj_template.h"

namespace {

using platform::class_programmable;
using platform::ClassEntry;
using platform::create_class_instance;

// Each row ties a class id to its versioned and version-independent ProgIDs, factory, threading
// model and type library. The page needs a row of its own because the template's GetPages hands
// out CLSID_ProjNewProp for a host to create.
const ClassEntry kClasses[] = {
    {&CLSID_ProjTemplate, u"Spanset.ProjTemplate.1", u"Spanset.ProjTemplate", u"ProjTemplate Class",
     &create_class_instance<spanset::CProjTemplate>, u"Apartment", class_programmable, &LIBID_SPANSETLib},
    {&CLSID_ProjNewProp, u"Spanset.ProjNewProp.1", u"Spanset.ProjNewProp", u"ProjNewProp Class",
     &create_class_instance<spanset::CProjNewProp>, u"Apartment", class_programmable, &LIBID_SPANSETLib},
};

}  // namespace

PLATFORM_COM_SERVER(kClasses)
