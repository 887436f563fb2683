#pragma once
// Class identifiers of the item library Rostelstore. Class identifiers are stored in files, in
// the registry and on the clipboard: they never change.
#include <platform/com/guid.h>

// Type library ROSTELSTORELib 1.0.
inline constexpr GUID LIBID_ROSTELSTORELib = make_guid("B69B4E60-0803-11D3-A4FD-00104B115836");

inline constexpr CLSID CLSID_RostelDocument = make_guid("B69B4E6C-0803-11D3-A4FD-00104B115836");
inline constexpr CLSID CLSID_Rostel = make_guid("B69B4E6F-0803-11D3-A4FD-00104B115836");
inline constexpr CLSID CLSID_RostelCmd = make_guid("B69B4E73-0803-11D3-A4FD-00104B115836");
// The item property page.
inline constexpr CLSID CLSID_RostelProp = make_guid("B69B4E75-0803-11D3-A4FD-00104B115836");
// Registered so that their identifiers can be created; they carry no behaviour.
inline constexpr CLSID CLSID_RostelNotifySink = make_guid("B69B4E71-0803-11D3-A4FD-00104B115836");
inline constexpr CLSID CLSID_RostelColumn = make_guid("EF20D012-3506-11D4-A911-00104B115836");
inline constexpr CLSID CLSID_RostelRow = make_guid("EF20D014-3506-11D4-A911-00104B115836");

// The system strings class, the one data object other components attach to items: its
// identifier comes from that library's own list, so both lists can meet in one unit.
#include <sysquote/ids.h>
