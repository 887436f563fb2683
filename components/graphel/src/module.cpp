// The classes of the graph library and its server entry points. The graph control is registered
// as insertable, so that containers offer it among the objects a user can insert.
#include <platform/com/module.h>
#include <platform/com/ole_control.h>
#include <platform/registry.h>

#include "graph_pages.h"
#include "q_graph.h"

namespace {

using platform::class_control;
using platform::class_programmable;
using platform::ClassEntry;
using platform::create_class_instance;

// One row per class: class id, versioned and version-independent ProgID, display name, factory,
// threading model, flags and type library. The two graph controls carry the programmable and
// control flags, the other four classes carry 0. The ProgIDs and class ids are stored in documents
// and scripts of clients, so changing one cuts those off.
const ClassEntry kClasses[] = {
    {&CLSID_QGraph, u"Graphel.QGraph.1", u"Graphel.QGraph", u"QGraph Class", &create_class_instance<graphel::CQGraph>,
     u"Apartment", class_programmable | class_control, &LIBID_GRAPHELLib},
    {&CLSID_QMappedGraph, u"Graphel.QMappedGraph.1", u"Graphel.QMappedGraph", u"QMappedGraph Class",
     &create_class_instance<graphel::CQMappedGraph>, u"Apartment", class_programmable | class_control,
     &LIBID_GRAPHELLib},
    {&CLSID_QGraphProp, u"Graphel.QGraphProp.1", u"Graphel.QGraphProp", u"QGraphProp Class",
     &create_class_instance<graphel::QGraphProp>, u"Apartment", 0, &LIBID_GRAPHELLib},
    {&CLSID_QGraphDispProp, u"Graphel.QGraphDispProp.1", u"Graphel.QGraphDispProp", u"QGraphDispProp Class",
     &create_class_instance<graphel::QGraphDispProp>, u"Apartment", 0, &LIBID_GRAPHELLib},
    {&CLSID_QGraphDataProp, u"Graphel.QGraphDataProp.1", u"Graphel.QGraphDataProp", u"QGraphDataProp Class",
     &create_class_instance<graphel::QGraphDataProp>, u"Apartment", 0, &LIBID_GRAPHELLib},
    {&CLSID_QGraphGageProp, u"Graphel.QGraphGageProp.1", u"Graphel.QGraphGageProp", u"QGraphGageProp Class",
     &create_class_instance<graphel::QGraphGageProp>, u"Apartment", 0, &LIBID_GRAPHELLib},
};

// Containers look for the mere presence of the Insertable key, so no value is written to it. In
// the verb text, &E marks the menu letter, the 0 after it is the plain menu flag and the 2 puts
// the verb on the container's menu.
HRESULT register_insertable(const std::u16string&)
{
    const std::u16string name = u"CLSID\\" + platform::guid_to_u16string(CLSID_QGraph) + u"\\Insertable";
    platform::RegKey key;
    // An existing key is opened instead of refused, so registering again over an earlier
    // registration works.
    if (RegCreateKeyEx(HKEY_CLASSES_ROOT, name.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, key.put(),
                       nullptr) != ERROR_SUCCESS)
        return SELFREG_E_CLASS;
    // The primary verb, which a container's object menu offers: the graph activated in place.
    return platform::register_class_verb(CLSID_QGraph, 0, u"編集(&E),0,2");
}

HRESULT unregister_insertable(const std::u16string&)
{
    // The result is dropped, so a key that is already gone does not make unregistration fail.
    RegDeleteTree(HKEY_CLASSES_ROOT,
                  (u"CLSID\\" + platform::guid_to_u16string(CLSID_QGraph) + u"\\Insertable").c_str());
    return S_OK;
}

}  // namespace

PLATFORM_COM_SERVER_WITH_HOOKS(kClasses, register_insertable, unregister_insertable)
