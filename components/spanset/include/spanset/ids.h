#pragma once
// Class identifiers of the project term library Spanset. They are stored in files and in the
// registry: they never change.
#include <platform/com/guid.h>

// Type library SPANSETLib 1.0.
inline constexpr GUID LIBID_SPANSETLib = make_guid("13D8C4B3-9B77-11D4-A9B9-00104B115836");

inline constexpr CLSID CLSID_ProjTemplate = make_guid("9B3D1E02-2C71-11D4-A902-00104B115836");
// The term page that ProjTemplate names as its property page.
inline constexpr CLSID CLSID_ProjNewProp = make_guid("F42DC2A3-2C5C-11D4-A902-00104B115836");
