#pragma once
// The faces of the print-form libraries that the editor calls: the form view control
// (ITablonView, from its library's header). The form document (ITablonDocument) and its draw objects
// (IQDrawObj), the display settings (ITablonImpl), the form-editor defaults (ITablonSystem) and
// the printer service (ISpooleryService) come from their own libraries' headers. Units are those
// of the form: 0.1 mm, the paper's origin at its top left.
#include <platform/com/color.h>
#include <platform/com/dispatch.h>
#include <platform/com/ole.h>
#include <platform/com/ole_control.h>
#include <platform/com/types.h>
#include <platform/com/unknown.h>
#include <platform/gdi/types.h>
#include <platform/storage/font.h>
#include <platform/storage/picture.h>
#include <platform/storage/storage.h>
#include <platform/storage/stream.h>
#include <platform/ui/data_transfer.h>

#include <graphel/iqgraph.h>
#include <presetta/ispooleryservice.h>
#include <tablonpane/tablonpane.h>
#include <tablonpreset/itablonimpl.h>
#include <tablonpreset/itablonsystem.h>
#include <tablonstore/ids.h>
#include <tablonstore/iqdrawobj.h>
#include <tablonstore/itablondocument.h>

namespace apps_common {

// The form view control (coclass TablonView).
inline constexpr CLSID kTablonViewClass = CLSID_TablonView;
// The form document (coclass TablonDocument).
inline constexpr CLSID kTablonDocumentClass = CLSID_TablonDocument;
// The draw object (coclass QDrawObj).
inline constexpr CLSID kQDrawObjClass = CLSID_QDrawObj;
// The resource graph control (coclass QGraph) and its dual interface.
inline constexpr CLSID kQGraphClass = CLSID_QGraph;
inline constexpr IID kIidQGraph = IID_IQGraph;

// Drawing tools of ITablonView::put_Tool (shared by every form view of the process).
enum TablonTool : SHORT {
    kToolSelect = 0,
    kToolSystemText = 12,
    kToolSystemDate = 13,
    kToolGraph = 14,
};

// Change codes of a form document's notices (IPropertyNotifySink::OnChanged).
inline constexpr DISPID kTablonChangeAll = -1;
inline constexpr DISPID kTablonChangeClosing = -2;
inline constexpr DISPID kTablonChangeSelection = 5;

}  // namespace apps_common

#include "apps_common.h"
