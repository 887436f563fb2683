// The classes of the form view library and its server entry points.
#include <platform/com/module.h>

#include <tablonpane/ids.h>

#include "tablon_view.h"

namespace {

using platform::class_control;
using platform::class_programmable;
using platform::ClassEntry;
using platform::create_class_instance;

const ClassEntry kClasses[] = {
    {&CLSID_TablonView, u"Tablonpane.TablonView.1", u"Tablonpane.TablonView", u"TablonView Class",
     &create_class_instance<tablonpane::CTablonView>, u"Apartment", class_programmable | class_control, nullptr},
};

}  // namespace

PLATFORM_COM_SERVER(kClasses)
