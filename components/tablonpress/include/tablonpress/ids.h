#pragma once
// Class, library and interface identifiers of the form print panel library Tablonpress. Class
// identifiers are stored in the registry: they never change.
#include <platform/com/guid.h>

// The form print panel (coclass TablonXPrintCtrl) and its type library.
inline constexpr CLSID CLSID_TablonXPrintCtrl = make_guid("048E9D0C-20B0-4066-9C97-82F04E004CBB");
inline constexpr GUID LIBID_TablonpressLib = make_guid("4D4D9C32-A678-4C91-A869-D9C7B028E041");
// The panel's event interface; it has no members.
inline constexpr IID DIID__ITablonXPrintCtrlEvents = make_guid("AD9D83AB-BD08-4153-9899-E387DDC1B393");
