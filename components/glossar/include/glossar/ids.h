#pragma once
// Class identifiers of the resource library Glossar. Class identifiers are stored in files and in
// the registry: they never change.
#include <platform/com/guid.h>

// Type library GLOSSARLib 1.0.
inline constexpr GUID LIBID_GLOSSARLib = make_guid("199DF34A-76F8-11D3-A7CC-00104B115836");

inline constexpr CLSID CLSID_RDOM = make_guid("199DF34C-76F8-11D3-A7CC-00104B115836");
inline constexpr CLSID CLSID_RDOMCtl = make_guid("199DF350-76F8-11D3-A7CC-00104B115836");
inline constexpr CLSID CLSID_RDOMItem = make_guid("199DF353-76F8-11D3-A7CC-00104B115836");
inline constexpr CLSID CLSID_ProgressItem = make_guid("199DF356-76F8-11D3-A7CC-00104B115836");
// The two property pages of the resource frame.
inline constexpr CLSID CLSID_RDOMProp = make_guid("199DF358-76F8-11D3-A7CC-00104B115836");
inline constexpr CLSID CLSID_RDOMList = make_guid("199DF359-76F8-11D3-A7CC-00104B115836");
