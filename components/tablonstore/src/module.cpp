// The classes of the print-form library and its server entry points. The form document is not
// registered yet: a form that cannot read its stream would stop the editor opening projects, so
// the editor keeps its stand-in until the document reads and writes its forms.
#include <platform/com/module.h>

#include "draw_object.h"
#include "draw_prop_pages.h"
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
    {&CLSID_QDrawLineProp, u"Tablonstore.QDrawLineProp.1", u"Tablonstore.QDrawLineProp", u"QDrawLineProp Class",
     &create_class_instance<tablonstore::QDrawLineProp>, u"Apartment", class_programmable},
    {&CLSID_QDrawRectProp, u"Tablonstore.QDrawRectProp.1", u"Tablonstore.QDrawRectProp", u"QDrawRectProp Class",
     &create_class_instance<tablonstore::QDrawRectProp>, u"Apartment", class_programmable},
    {&CLSID_QDrawDateProp, u"Tablonstore.QDrawDateProp.1", u"Tablonstore.QDrawDateProp", u"QDrawDateProp Class",
     &create_class_instance<tablonstore::QDrawDateProp>, u"Apartment", class_programmable},
    {&CLSID_QDrawArcProp, u"Tablonstore.QDrawArcProp.1", u"Tablonstore.QDrawArcProp", u"QDrawArcProp Class",
     &create_class_instance<tablonstore::QDrawArcProp>, u"Apartment", class_programmable},
    {&CLSID_QDrawObjProp, u"Tablonstore.QDrawObjProp.1", u"Tablonstore.QDrawObjProp", u"QDrawObjProp Class",
     &create_class_instance<tablonstore::QDrawObjProp>, u"Apartment", class_programmable},
    {&CLSID_QDrawObjPropEx, u"Tablonstore.QDrawObjPropEx.1", u"Tablonstore.QDrawObjPropEx", u"QDrawObjPropEx Class",
     &create_class_instance<tablonstore::QDrawObjPropEx>, u"Apartment", class_programmable},
    {&CLSID_QDrawGroupProp, u"Tablonstore.QDrawGroupProp.1", u"Tablonstore.QDrawGroupProp", u"QDrawGroupProp Class",
     &create_class_instance<tablonstore::QDrawGroupProp>, u"Apartment", class_programmable},
};

}  // namespace

PLATFORM_COM_SERVER(kClasses)
