#pragma once
// Class and interface identifiers of the form view library Tablonpane. Class identifiers are
// stored in files and in the registry: they never change.
#include <platform/com/guid.h>

// The form view control (coclass TablonView).
inline constexpr CLSID CLSID_TablonView = make_guid("7598CB72-E00C-11D2-80C2-00104B115836");
