#pragma once
// Class identifiers of the holiday master library Calrest and of the pages its objects name.
// Class identifiers are stored in files and in the registry: they never change.
#include <platform/com/guid.h>

// Type library CALRESTLib 1.0.
inline constexpr GUID LIBID_CALRESTLib = make_guid("13D73D83-9B77-11D4-A9B9-00104B115836");

inline constexpr CLSID CLSID_YMaster = make_guid("724D13F3-17AB-11D3-A51E-00104B115836");
inline constexpr CLSID CLSID_WMaster = make_guid("724D13F6-17AB-11D3-A51E-00104B115836");
inline constexpr CLSID CLSID_YMasterLib = make_guid("05481114-17FB-11D3-A51E-00104B115836");
inline constexpr CLSID CLSID_WMasterLib = make_guid("05481116-17FB-11D3-A51E-00104B115836");

// The editor controls.
inline constexpr CLSID CLSID_YMstView = make_guid("724D13FD-17AB-11D3-A51E-00104B115836");
inline constexpr CLSID CLSID_WMstView = make_guid("724D13FF-17AB-11D3-A51E-00104B115836");
inline constexpr CLSID CLSID_DMstView = make_guid("724D1401-17AB-11D3-A51E-00104B115836");

// The masters' property pages, and the page of a yearly library.
inline constexpr CLSID CLSID_YMasterProp = make_guid("05A1FE12-9B22-11D4-A9B9-00104B115836");
inline constexpr CLSID CLSID_WMasterProp = make_guid("05A1FE11-9B22-11D4-A9B9-00104B115836");
inline constexpr CLSID CLSID_YMstLibProp = make_guid("05481117-17FB-11D3-A51E-00104B115836");
