// The classes of the print-form library and its server entry points.
#include <platform/com/module.h>

#include "draw_object.h"
#include "notify_sink.h"
#include "tablon_document.h"

namespace {

using platform::class_programmable;
using platform::ClassEntry;
using platform::create_class_instance;

const ClassEntry kClasses[] = {
    {&CLSID_TablonDocument, u"Tablonstore.TablonDocument.1", u"Tablonstore.TablonDocument", u"TablonDocument Class",
     &create_class_instance<tablonstore::CTablonDocument>, u"Apartment", class_programmable, &LIBID_TABLONSTORELib},
    {&CLSID_QDrawObj, u"Tablonstore.QDrawObj.1", u"Tablonstore.QDrawObj", u"QDrawObj Class",
     &create_class_instance<tablonstore::CQDrawObj>, u"Apartment", class_programmable, &LIBID_TABLONSTORELib},
    {&CLSID_TablonNotifySink, u"Tablonstore.TablonNotifySink.1", u"Tablonstore.TablonNotifySink",
     u"TablonNotifySink Class", &create_class_instance<tablonstore::CTablonNotifySink>, u"Apartment", 0,
     &LIBID_TABLONSTORELib},
};

}  // namespace

PLATFORM_COM_SERVER(kClasses)
