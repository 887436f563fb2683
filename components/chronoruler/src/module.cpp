// The class of the time scale library and its server entry points.
#include <platform/com/module.h>

#include "time_scale.h"

namespace {

using platform::class_programmable;
using platform::ClassEntry;
using platform::create_class_instance;

const ClassEntry kClasses[] = {
    {&CLSID_QTimeScale, u"Chronoruler.QTimeScale.1", u"Chronoruler.QTimeScale", u"QTimeScale Class",
     &create_class_instance<chronoruler::CQTimeScale>, u"Apartment", class_programmable, &LIBID_CHRONORULERLib},
};

}  // namespace

PLATFORM_COM_SERVER(kClasses)
