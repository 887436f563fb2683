// The classes of the item view library and its server entry points.
#include <platform/com/module.h>

#include "rostel_list_view.h"
#include "rostel_tree_view.h"
#include "rostelstore_list.h"

namespace {

using platform::class_control;
using platform::class_programmable;
using platform::ClassEntry;
using platform::create_class_instance;

// Each row ties a class identifier to its names and to the function that creates the object, so a
// new control needs a row here before it can be created by identifier. The apartment model keeps
// calls on the thread that created the object, as controls with windows need.
const ClassEntry kClasses[] = {
    {&CLSID_RostelTreeView, u"Rostelpane.RostelTreeView.1", u"Rostelpane.RostelTreeView", u"RostelTreeView Class",
     &create_class_instance<rostelpane::CRostelTreeView>, u"Apartment", class_programmable | class_control,
     &LIBID_ROSTELPANELib},
    // The old id: the same control, its ProgIDs naming the id above.
    {&CLSID_RostelTreeViewOld, nullptr, nullptr, u"RostelTreeView Class",
     &create_class_instance<rostelpane::CRostelTreeView>, u"Apartment", class_programmable | class_control,
     &LIBID_ROSTELPANELib},
    {&CLSID_RostelListView, u"Rostelpane.RostelListView.1", u"Rostelpane.RostelListView", u"RostelListView Class",
     &create_class_instance<rostelpane::CRostelListView>, u"Apartment", class_programmable | class_control,
     &LIBID_ROSTELPANELib},
    {&CLSID_RostelstoreList, u"Rostelpane.RostelstoreList.1", u"Rostelpane.RostelstoreList", u"RostelstoreList Class",
     &create_class_instance<rostelpane::CRostelstoreList>, u"Apartment", class_programmable | class_control,
     &LIBID_ROSTELPANELib},
};

}  // namespace

// Stands outside the unnamed namespace, because what is declared in there has internal linkage and
// could not be exported.
PLATFORM_COM_SERVER(kClasses)
