// The classes of the project document library and its server entry points. Classes join the
// table as they are built, in the order of the library's class table.
#include <platform/com/module.h>

#include "act_bar_prop.h"
#include "act_prop.h"
#include "comment_prop.h"
#include "layers_prop.h"
#include "leader_prop.h"
#include "node_prop.h"
#include "thunder_prop.h"
#include "velta_page_setup_prop.h"
#include "print_ranges_prop.h"
#include "heading_data_prop.h"
#include "heading_sub_prop.h"
#include "sub_items_prop.h"
#include "common_node.h"
#include "module_state.h"
#include "planwork.h"
#include "proj_act.h"
#include "proj_layer.h"
#include "proj_layers.h"
#include "proj_acts.h"
#include "proj_item.h"
#include "proj_comment.h"
#include "proj_comments.h"
#include "proj_leader.h"
#include "proj_node.h"
#include "proj_nodes.h"
#include "sub_items.h"
#include "print_range.h"
#include "print_ranges.h"
#include "proj_outlines.h"
#include "thunder_line.h"

namespace {

using platform::class_programmable;
using platform::ClassEntry;
using platform::create_class_instance;

// Rows pair a class id with two ProgIDs, a display name, the function that makes an instance, the
// threading model, a flag and the type library. The id and the template argument of
// create_class_instance have to name the same class: a mismatch still compiles, but asking for one
// class would then make another. The second string is the versioned ProgID and the third is the
// same name without its ".1", as in Schedra.ProjAct.1 and Schedra.ProjAct. The rows from Planwork
// to ProjLayers carry class_programmable, while the property pages from CommentProp on carry 0. A
// new row follows the kind of class it adds.
const ClassEntry kClasses[] = {
    {&CLSID_Planwork, u"Schedra.Planwork.1", u"Schedra.Planwork", u"Planwork Class",
     &create_class_instance<schedra::CPlanwork>, u"Apartment", class_programmable, &LIBID_SCHEDRALib},
    {&CLSID_ProjAct, u"Schedra.ProjAct.1", u"Schedra.ProjAct", u"ProjAct Class",
     &create_class_instance<schedra::CProjAct>, u"Apartment", class_programmable, &LIBID_SCHEDRALib},
    {&CLSID_ProjNode, u"Schedra.ProjNode.1", u"Schedra.ProjNode", u"ProjNode Class",
     &create_class_instance<schedra::CProjNode>, u"Apartment", class_programmable, &LIBID_SCHEDRALib},
    {&CLSID_ProjLeader, u"Schedra.ProjLeader.1", u"Schedra.ProjLeader", u"ProjLeader Class",
     &create_class_instance<schedra::CProjLeader>, u"Apartment", class_programmable, &LIBID_SCHEDRALib},
    {&CLSID_ProjActs, u"Schedra.ProjActs.1", u"Schedra.ProjActs", u"ProjActs Class",
     &create_class_instance<schedra::CProjActs>, u"Apartment", class_programmable, &LIBID_SCHEDRALib},
    {&CLSID_QThunderLine, u"Schedra.QThunderLine.1", u"Schedra.QThunderLine", u"QThunderLine Class",
     &create_class_instance<schedra::CQThunderLine>, u"Apartment", class_programmable, &LIBID_SCHEDRALib},
    {&CLSID_ProjItem, u"Schedra.ProjItem.1", u"Schedra.ProjItem", u"ProjItem Class",
     &create_class_instance<schedra::CProjItem>, u"Apartment", class_programmable, &LIBID_SCHEDRALib},
    {&CLSID_CommonNode, u"Schedra.CommonNode.1", u"Schedra.CommonNode", u"CommonNode Class",
     &create_class_instance<schedra::CCommonNode>, u"Apartment", class_programmable, &LIBID_SCHEDRALib},
    {&CLSID_ProjNodes, u"Schedra.ProjNodes.1", u"Schedra.ProjNodes", u"ProjNodes Class",
     &create_class_instance<schedra::CProjNodes>, u"Apartment", class_programmable, &LIBID_SCHEDRALib},
    {&CLSID_SubItems, u"Schedra.SubItems.1", u"Schedra.SubItems", u"SubItems Class",
     &create_class_instance<schedra::CSubItems>, u"Apartment", class_programmable, &LIBID_SCHEDRALib},
    {&CLSID_PrintRange, u"Schedra.PrintRange.1", u"Schedra.PrintRange", u"PrintRange Class",
     &create_class_instance<schedra::CPrintRange>, u"Apartment", class_programmable, &LIBID_SCHEDRALib},
    {&CLSID_PrintRanges, u"Schedra.PrintRanges.1", u"Schedra.PrintRanges", u"PrintRanges Class",
     &create_class_instance<schedra::CPrintRanges>, u"Apartment", class_programmable, &LIBID_SCHEDRALib},
    {&CLSID_ProjOutlines, u"Schedra.ProjOutlines.1", u"Schedra.ProjOutlines", u"ProjOutlines Class",
     &create_class_instance<schedra::CProjOutlines>, u"Apartment", class_programmable, &LIBID_SCHEDRALib},
    {&CLSID_ProjComment, u"Schedra.ProjComment.1", u"Schedra.ProjComment", u"ProjComment Class",
     &create_class_instance<schedra::CProjComment>, u"Apartment", class_programmable, &LIBID_SCHEDRALib},
    {&CLSID_ProjComments, u"Schedra.ProjComments.1", u"Schedra.ProjComments", u"ProjComments Class",
     &create_class_instance<schedra::CProjComments>, u"Apartment", class_programmable, &LIBID_SCHEDRALib},
    {&CLSID_ProjLayer, u"Schedra.ProjLayer.1", u"Schedra.ProjLayer", u"ProjLayer Class",
     &create_class_instance<schedra::CProjLayer>, u"Apartment", class_programmable, &LIBID_SCHEDRALib},
    {&CLSID_ProjLayers, u"Schedra.ProjLayers.1", u"Schedra.ProjLayers", u"ProjLayers Class",
     &create_class_instance<schedra::CProjLayers>, u"Apartment", class_programmable, &LIBID_SCHEDRALib},
    {&CLSID_CommentProp, u"Schedra.CommentProp.1", u"Schedra.CommentProp", u"CommentProp Class",
     &create_class_instance<schedra::CCommentProp>, u"Apartment", 0, &LIBID_SCHEDRALib},
    {&CLSID_LeaderProp, u"Schedra.LeaderProp.1", u"Schedra.LeaderProp", u"LeaderProp Class",
     &create_class_instance<schedra::CLeaderProp>, u"Apartment", 0, &LIBID_SCHEDRALib},
    {&CLSID_NodeProp, u"Schedra.NodeProp.1", u"Schedra.NodeProp", u"NodeProp Class",
     &create_class_instance<schedra::CNodeProp>, u"Apartment", 0, &LIBID_SCHEDRALib},
    {&CLSID_ThunderProp, u"Schedra.ThunderProp.1", u"Schedra.ThunderProp", u"ThunderProp Class",
     &create_class_instance<schedra::CThunderProp>, u"Apartment", 0, &LIBID_SCHEDRALib},
    {&CLSID_VeltaPageSetupProp, u"Schedra.VeltaPageSetupProp.1", u"Schedra.VeltaPageSetupProp",
     u"VeltaPageSetupProp Class", &create_class_instance<schedra::CVeltaPageSetupProp>, u"Apartment", 0,
     &LIBID_SCHEDRALib},
    {&CLSID_PrintRangesProp, u"Schedra.PrintRangesProp.1", u"Schedra.PrintRangesProp", u"PrintRangesProp Class",
     &create_class_instance<schedra::CPrintRangesProp>, u"Apartment", 0, &LIBID_SCHEDRALib},
    {&CLSID_HeadingDataProp, u"Schedra.HeadingDataProp.1", u"Schedra.HeadingDataProp", u"HeadingDataProp Class",
     &create_class_instance<schedra::CHeadingDataProp>, u"Apartment", 0, &LIBID_SCHEDRALib},
    {&CLSID_HeadingSubProp, u"Schedra.HeadingSubProp.1", u"Schedra.HeadingSubProp", u"HeadingSubProp Class",
     &create_class_instance<schedra::CHeadingSubProp>, u"Apartment", 0, &LIBID_SCHEDRALib},
    {&CLSID_SubItemsProp, u"Schedra.SubItemsProp.1", u"Schedra.SubItemsProp", u"SubItemsProp Class",
     &create_class_instance<schedra::CSubItemsProp>, u"Apartment", 0, &LIBID_SCHEDRALib},
    {&CLSID_ActProp, u"Schedra.ActProp.1", u"Schedra.ActProp", u"ActProp Class",
     &create_class_instance<schedra::CActProp>, u"Apartment", 0, &LIBID_SCHEDRALib},
    {&CLSID_ActBarProp, u"Schedra.ActBarProp.1", u"Schedra.ActBarProp", u"ActBarProp Class",
     &create_class_instance<schedra::CActBarProp>, u"Apartment", 0, &LIBID_SCHEDRALib},
    {&CLSID_ActNetProp, u"Schedra.ActNetProp.1", u"Schedra.ActNetProp", u"ActNetProp Class",
     &create_class_instance<schedra::CActNetProp>, u"Apartment", 0, &LIBID_SCHEDRALib},
    {&CLSID_ProjLayersProp, u"Schedra.ProjLayersProp.1", u"Schedra.ProjLayersProp", u"ProjLayersProp Class",
     &create_class_instance<schedra::CProjLayersProp>, u"Apartment", 0, &LIBID_SCHEDRALib},
    {&CLSID_ProjLayersProp2, u"Schedra.ProjLayersProp2.1", u"Schedra.ProjLayersProp2", u"ProjLayersProp2 Class",
     &create_class_instance<schedra::CProjLayersProp2>, u"Apartment", 0, &LIBID_SCHEDRALib},
};

// The library's start-up: the clipboard formats are registered, the request lock and the
// button pens made, as soon as the library is loaded.
[[maybe_unused]] const bool kModuleReady = (schedra::module_state(), true);

}  // namespace

// This line stands outside the anonymous namespace because functions defined inside one have
// internal linkage and could not serve as entry points of the library. It can still name kClasses,
// since the table belongs to the same translation unit, and it has to come after the table's
// definition. It takes the array itself, so a class is added by adding its row and nothing here
// changes with it.
PLATFORM_COM_SERVER(kClasses)
