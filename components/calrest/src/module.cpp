// The classes of the holiday master library and its server entry points.
#include <platform/com/module.h>

#include "master_lib.h"
#include "week_master.h"
#include "year_master.h"

namespace {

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
};

}  // namespace

PLATFORM_COM_SERVER(kClasses)
