// The classes of the meta-form library and its server entry points.
#include <platform/com/module.h>

#include "meta_form.h"

namespace {

using platform::ClassEntry;
using platform::create_class_instance;

const ClassEntry kClasses[] = {
    {&CLSID_VeltaMetaForm, u"Templex.VeltaMetaForm.1", u"Templex.VeltaMetaForm", u"VeltaMetaForm Class",
     &create_class_instance<templex::CVeltaMetaForm>, u"Apartment", 0, &LIBID_TEMPLEXLib},
};

}  // namespace

PLATFORM_COM_SERVER(kClasses)
