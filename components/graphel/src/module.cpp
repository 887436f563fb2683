// The classes of the graph library and its server entry points.
#include <platform/com/module.h>

#include "q_graph.h"

namespace {

using platform::class_programmable;
using platform::ClassEntry;
using platform::create_class_instance;

// The graph control joins the table once it paints its chart: registered earlier, the editor's
// graph pane and the form editor's graph tool would show an empty control.
const ClassEntry kClasses[] = {
    {&CLSID_QMappedGraph, u"Graphel.QMappedGraph.1", u"Graphel.QMappedGraph", u"QMappedGraph Class",
     &create_class_instance<graphel::CQMappedGraph>, u"Apartment", class_programmable, &LIBID_GRAPHELLib},
};

}  // namespace

PLATFORM_COM_SERVER(kClasses)
