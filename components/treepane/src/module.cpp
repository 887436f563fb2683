// The class of the outline view library and its server entry points.
#include <platform/com/module.h>

#include "outline_view.h"

namespace {

using platform::class_control;
using platform::class_programmable;
using platform::ClassEntry;
using platform::create_class_instance;

const ClassEntry kClasses[] = {
    {&CLSID_COutlineView, u"Treepane.OutlineView.1", u"Treepane.OutlineView", u"COutlineView Object",
     &create_class_instance<treepane::COutlineView>, u"Apartment", class_programmable | class_control,
     &LIBID_TreepaneLib},
};

}  // namespace

PLATFORM_COM_SERVER(kClasses)
