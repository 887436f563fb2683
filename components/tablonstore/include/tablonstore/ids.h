#pragma once
// Class and interface identifiers of the print-form library Tablonstore. They are stored in form
// files, project files and the registry: they never change.
#include <platform/com/guid.h>
#include <platform/com/types.h>

// Type library TABLONSTORELib 1.0.
inline constexpr GUID LIBID_TABLONSTORELib = make_guid("7598CB51-E00C-11D2-80C2-00104B115836");

// The form document and its (memberless) event interface.
inline constexpr CLSID CLSID_TablonDocument = make_guid("7598CB75-E00C-11D2-80C2-00104B115836");
inline constexpr IID IID__ITablonDocumentEvents = make_guid("7598CB76-E00C-11D2-80C2-00104B115836");
// The draw object.
inline constexpr CLSID CLSID_QDrawObj = make_guid("7598CB8F-E00C-11D2-80C2-00104B115836");
// The change sink that does nothing.
inline constexpr CLSID CLSID_TablonNotifySink = make_guid("2F230C72-38CC-11D3-A554-00104B115836");
// The property pages of the draw objects.
inline constexpr CLSID CLSID_QDrawLineProp = make_guid("7598CB92-E00C-11D2-80C2-00104B115836");
inline constexpr CLSID CLSID_QDrawRectProp = make_guid("7598CB93-E00C-11D2-80C2-00104B115836");
inline constexpr CLSID CLSID_QDrawDateProp = make_guid("7598CB94-E00C-11D2-80C2-00104B115836");
inline constexpr CLSID CLSID_QDrawArcProp = make_guid("7598CB95-E00C-11D2-80C2-00104B115836");
inline constexpr CLSID CLSID_QDrawObjProp = make_guid("7598CB96-E00C-11D2-80C2-00104B115836");
inline constexpr CLSID CLSID_QDrawObjPropEx = make_guid("7598CB97-E00C-11D2-80C2-00104B115836");
inline constexpr CLSID CLSID_QDrawGroupProp = make_guid("FE2703F3-2B7C-11D3-A53B-00104B115836");

namespace tablonstore {

// The suite's meta form, the only meta class a form stream may name.
inline constexpr CLSID kFormMetaClassId = make_guid("0D6066B3-5754-11D3-A7A5-00104B115836");

// Draw-object kinds (IQDrawObj::Type).
enum DrawKind : SHORT {
    kKindHorzLine = 1,
    kKindVertLine = 2,
    kKindLine = 3,
    kKindRect = 4,
    kKindRoundRect = 5,
    kKindEllipse = 6,
    kKindSector = 7,
    kKindText = 8,
    kKindDate = 9,
    kKindObject = 10,  // embedded object, or system object when System is set
    kKindPicture = 11,
    kKindGroup = 15,
};

// Change identifiers a form document passes to its IPropertyNotifySink listeners.
inline constexpr LONG kChangeAll = -1;
inline constexpr LONG kChangeViewEdit = 5;
inline constexpr LONG kChangeEmbedded = 6;

}  // namespace tablonstore
