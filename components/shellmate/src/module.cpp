// The class of the shell helper library and its server entry points.
#include <platform/com/module.h>

#include "shell_helper.h"

namespace {

using platform::class_programmable;
using platform::ClassEntry;
using platform::create_class_instance;

const ClassEntry kClasses[] = {
    {&CLSID_SLMShelHelper, u"Shellmate.SLMShelHelper.1", u"Shellmate.SLMShelHelper", u"SLMShelHelper Class",
     &create_class_instance<shellmate::CSLMShelHelper>, u"Apartment", class_programmable, &LIBID_SHELLMATELib},
};

}  // namespace

PLATFORM_COM_SERVER(kClasses)
