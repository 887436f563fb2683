// The class of the print panel library and its server entry points.
#include <platform/com/module.h>

#include "print_ctrl.h"

namespace {

using platform::class_control;
using platform::class_programmable;
using platform::ClassEntry;
using platform::create_class_instance;

const ClassEntry kClasses[] = {
    {&CLSID_VeltaXPrintCtrl, u"Pressdesk.VeltaXPrintCtrl.1", u"Pressdesk.VeltaXPrintCtrl", u"VeltaXPrintCtrl Class",
     &create_class_instance<pressdesk::CVeltaXPrintCtrl>, u"Apartment", class_programmable | class_control,
     &LIBID_PressdeskLib},
};

}  // namespace

PLATFORM_COM_SERVER(kClasses)
