// The classes of the defaults library and its server entry points.
#include <platform/com/module.h>

#include "cal_disp_prop.h"
#include "cal_display.h"
#include "cal_set.h"
#include "cal_set_prop.h"
#include "draw_attr.h"
#include "rostel_field.h"
#include "rostel_field_prop.h"
#include "rostel_field_set.h"
#include "tablon_new.h"
#include "velta_sys_new.h"
#include "rostel_field_set_prop.h"
#include "velta_sys_layer.h"
#include "velta_sys_layer2.h"
#include "velta_system.h"

namespace {

using platform::class_programmable;
using platform::ClassEntry;
using platform::create_class_instance;

// One row per creatable class: its CLSID, the versioned and the version-independent ProgID, the
// readable name, the function that creates an instance, the threading model, the flags and the
// type library. To add a class, include its header and add a complete row; the CLSID and the class
// given to create_class_instance must belong together, since the compiler does not notice a
// mismatched pair. A ProgID is what scripts and other clients look a class up by, so changing one
// breaks clients that use it.
const ClassEntry kClasses[] = {
    {&CLSID_QCalSet, u"Presetta.QCalSet.1", u"Presetta.QCalSet", u"QCalSet Class",
     &create_class_instance<presetta::CQCalSet>, u"Apartment", class_programmable, &LIBID_PRESETTALib},
    {&CLSID_QCalDisplay, u"Presetta.QCalDisplay.1", u"Presetta.QCalDisplay", u"QCalDisplay Class",
     &create_class_instance<presetta::CQCalDisplay>, u"Apartment", class_programmable, &LIBID_PRESETTALib},
    {&CLSID_QCalSetProp, u"Presetta.QCalSetProp.1", u"Presetta.QCalSetProp", u"QCalSetProp Class",
     &create_class_instance<presetta::CQCalSetProp>, u"Apartment", 0, &LIBID_PRESETTALib},
    {&CLSID_QCalDispProp, u"Presetta.QCalDispProp.1", u"Presetta.QCalDispProp", u"QCalDispProp Class",
     &create_class_instance<presetta::CQCalDispProp>, u"Apartment", 0, &LIBID_PRESETTALib},
    {&CLSID_VeltaDrawAttr, u"Presetta.VeltaDrawAttr.1", u"Presetta.VeltaDrawAttr", u"VeltaDrawAttr Class",
     &create_class_instance<presetta::CVeltaDrawAttr>, u"Apartment", class_programmable, &LIBID_PRESETTALib},
    {&CLSID_RostelField, u"Presetta.RostelField.1", u"Presetta.RostelField", u"RostelField Class",
     &create_class_instance<presetta::CRostelField>, u"Apartment", class_programmable, &LIBID_PRESETTALib},
    {&CLSID_RostelFieldSet, u"Presetta.RostelFieldSet.1", u"Presetta.RostelFieldSet", u"RostelFieldSet Class",
     &create_class_instance<presetta::CRostelFieldSet>, u"Apartment", class_programmable, &LIBID_PRESETTALib},
    {&CLSID_VeltaSystem, u"Presetta.VeltaSystem.1", u"Presetta.VeltaSystem", u"VeltaSystem Class",
     &create_class_instance<presetta::CVeltaSystem>, u"Apartment", class_programmable, &LIBID_PRESETTALib},
    {&CLSID_VeltaSysNew, u"Presetta.VeltaSysNew.1", u"Presetta.VeltaSysNew", u"VeltaSysNew Class",
     &create_class_instance<presetta::CVeltaSysNew>, u"Apartment", 0, &LIBID_PRESETTALib},
    {&CLSID_TablonNew, u"Presetta.TablonNew.1", u"Presetta.TablonNew", u"TablonNew Class",
     &create_class_instance<presetta::CTablonNew>, u"Apartment", 0, &LIBID_PRESETTALib},
    {&CLSID_RostelFieldProp, u"Presetta.RostelFieldProp.1", u"Presetta.RostelFieldProp", u"RostelFieldProp Class",
     &create_class_instance<presetta::CRostelFieldProp>, u"Apartment", 0, &LIBID_PRESETTALib},
    {&CLSID_RostelFieldSetProp, u"Presetta.RostelFieldSetProp.1", u"Presetta.RostelFieldSetProp",
     u"RostelFieldSetProp Class", &create_class_instance<presetta::CRostelFieldSetProp>, u"Apartment", 0,
     &LIBID_PRESETTALib},
    {&CLSID_VeltaSysLayer, u"Presetta.VeltaSysLayer.1", u"Presetta.VeltaSysLayer", u"VeltaSysLayer Class",
     &create_class_instance<presetta::CVeltaSysLayer>, u"Apartment", 0, &LIBID_PRESETTALib},
    {&CLSID_VeltaSysLayer2, u"Presetta.VeltaSysLayer2.1", u"Presetta.VeltaSysLayer2", u"VeltaSysLayer2 Class",
     &create_class_instance<presetta::CVeltaSysLayer2>, u"Apartment", 0, &LIBID_PRESETTALib},
};

}  // namespace

// Stands after the table and outside the unnamed namespace. The table has internal linkage, so the
// macro has to be used in this same source file to reach it. Every class is marked "Apartment",
// which in COM means that an object is called on the single-threaded apartment thread it lives on;
// a class that shares global data between its objects still has to guard that data itself.
PLATFORM_COM_SERVER(kClasses)
