// The classes of the defaults library and its server entry points.
#include <platform/com/module.h>

#include "cal_disp_prop.h"
#include "cal_display.h"
#include "cal_set.h"
#include "cal_set_prop.h"

namespace {

using platform::class_programmable;
using platform::ClassEntry;
using platform::create_class_instance;

const ClassEntry kClasses[] = {
    {&CLSID_QCalSet, u"Presetta.QCalSet.1", u"Presetta.QCalSet", u"QCalSet Class",
     &create_class_instance<presetta::CQCalSet>, u"Apartment", class_programmable, &LIBID_PRESETTALib},
    {&CLSID_QCalDisplay, u"Presetta.QCalDisplay.1", u"Presetta.QCalDisplay", u"QCalDisplay Class",
     &create_class_instance<presetta::CQCalDisplay>, u"Apartment", class_programmable, &LIBID_PRESETTALib},
    {&CLSID_QCalSetProp, u"Presetta.QCalSetProp.1", u"Presetta.QCalSetProp", u"QCalSetProp Class",
     &create_class_instance<presetta::CQCalSetProp>, u"Apartment", 0, &LIBID_PRESETTALib},
    {&CLSID_QCalDispProp, u"Presetta.QCalDispProp.1", u"Presetta.QCalDispProp", u"QCalDispProp Class",
     &create_class_instance<presetta::CQCalDispProp>, u"Apartment", 0, &LIBID_PRESETTALib},
};

}  // namespace

PLATFORM_COM_SERVER(kClasses)
