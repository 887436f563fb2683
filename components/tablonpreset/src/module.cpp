// The classes of the form-editor defaults library and its server entry points. Registration
// writes the class keys only: no value under the user's control-panel key names the library.
#include <platform/com/module.h>

#include "tablon_impl.h"
#include "tablon_sys_prop.h"
#include "tablon_system.h"

namespace {

using platform::class_programmable;
using platform::ClassEntry;
using platform::create_class_instance;

const ClassEntry kClasses[] = {
    {&CLSID_TablonSystem, u"Tablonpreset.TablonSystem.1", u"Tablonpreset.TablonSystem", u"TablonSystem Class",
     &create_class_instance<tablonpreset::CTablonSystem>, u"Apartment", class_programmable, &LIBID_TABLONPRESETLib},
    {&CLSID_TablonImpl, u"Tablonpreset.TablonImpl.1", u"Tablonpreset.TablonImpl", u"TablonImpl Class",
     &create_class_instance<tablonpreset::CTablonImpl>, u"Apartment", class_programmable, &LIBID_TABLONPRESETLib},
    {&CLSID_TablonSysProp, u"Tablonpreset.TablonSysProp.1", u"Tablonpreset.TablonSysProp", u"TablonSysProp Class",
     &create_class_instance<tablonpreset::CTablonSysProp>, u"Apartment", 0, nullptr},
};

}  // namespace

PLATFORM_COM_SERVER(kClasses)
