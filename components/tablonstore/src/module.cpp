// The classes of the print-form library and its server entry points. The form document is not
// registered yet: a form that cannot read its stream would stop the editor opening projects, so
// the editor keeps its stand-in until the document reads and writes its forms.
#include <platform/com/module.h>

#include "draw_object.h"
#include "notify_sink.h"

namespace {

using platform::class_programmable;
using platform::ClassEntry;
using platform::create_class_instance;

const ClassEntry kClasses[] = {
    {&CLSID_QDrawObj, u"Tablonstore.QDrawObj.1", u"Tablonstore.QDrawObj", u"QDrawObj Class",
     &create_class_instance<tablonstore::CQDrawObj>, u"Apartment", class_programmable, &LIBID_TABLONSTORELib},
    {&CLSID_TablonNotifySink, u"Tablonstore.TablonNotifySink.1", u"Tablonstore.TablonNotifySink",
     u"TablonNotifySink Class", &create_class_instance<tablonstore::CTablonNotifySink>, u"Apartment", 0,
     &LIBID_TABLONSTORELib},
};

}  // namespace

PLATFORM_COM_SERVER(kClasses)
