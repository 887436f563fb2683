// The classes of the item library and its server entry points.
#include <platform/com/module.h>

#include "inert_classes.h"
#include "rostel.h"
#include "rostel_cmd.h"
#include "rostel_document.h"
#include "rostel_prop.h"

namespace {

using platform::class_programmable;
using platform::ClassEntry;
using platform::create_class_instance;

// Each row ties a class id to its versioned and version-independent ProgIDs, its display name, the
// function that creates it, its threading model, its flags and its type library. The ids are
// stored as pointers, so they must stay valid as long as the table does. All seven classes are
// apartment-threaded: an instance runs on the thread of the apartment that created it. The first
// three carry class_programmable; the other four pass 0.
const ClassEntry kClasses[] = {
    {&CLSID_Rostel, u"Rostelstore.Rostel.1", u"Rostelstore.Rostel", u"Rostel Class",
     &create_class_instance<rostelstore::CRostel>, u"Apartment", class_programmable, &LIBID_ROSTELSTORELib},
    {&CLSID_RostelDocument, u"Rostelstore.RostelDocument.1", u"Rostelstore.RostelDocument", u"RostelDocument Class",
     &create_class_instance<rostelstore::CRostelDocument>, u"Apartment", class_programmable, &LIBID_ROSTELSTORELib},
    {&CLSID_RostelCmd, u"Rostelstore.RostelCmd.1", u"Rostelstore.RostelCmd", u"RostelCmd Class",
     &create_class_instance<rostelstore::CRostelCmd>, u"Apartment", class_programmable, &LIBID_ROSTELSTORELib},
    {&CLSID_RostelProp, u"Rostelstore.RostelProp.1", u"Rostelstore.RostelProp", u"RostelProp Class",
     &create_class_instance<rostelstore::CRostelProp>, u"Apartment", 0, &LIBID_ROSTELSTORELib},
    {&CLSID_RostelNotifySink, u"Rostelstore.RostelNotifySink.1", u"Rostelstore.RostelNotifySink",
     u"RostelNotifySink Class", &create_class_instance<rostelstore::CRostelNotifySink>, u"Apartment", 0,
     &LIBID_ROSTELSTORELib},
    {&CLSID_RostelColumn, u"Rostelstore.RostelColumn.1", u"Rostelstore.RostelColumn", u"RostelColumn Class",
     &create_class_instance<rostelstore::CRostelColumn>, u"Apartment", 0, &LIBID_ROSTELSTORELib},
    {&CLSID_RostelRow, u"Rostelstore.RostelRow.1", u"Rostelstore.RostelRow", u"RostelRow Class",
     &create_class_instance<rostelstore::CRostelRow>, u"Apartment", 0, &LIBID_ROSTELSTORELib},
};

}  // namespace

// The server entry points are built over kClasses, so a class joins the server through a new row
// in the table, not through new entry code here.
PLATFORM_COM_SERVER(kClasses)
