#pragma once
// Class identifiers of the form-editor defaults library Tablonpreset and of the pages its
// objects name. Class identifiers are stored in files and in the registry: they never change.
#include <platform/com/guid.h>

// Type library TABLONPRESETLib 1.0.
inline constexpr GUID LIBID_TABLONPRESETLib = make_guid("00D64C06-A914-11D3-A82D-00104B115836");

inline constexpr CLSID CLSID_TablonSystem = make_guid("00D64C16-A914-11D3-A82D-00104B115836");
inline constexpr CLSID CLSID_TablonImpl = make_guid("CB562B24-22D7-11D3-A52F-00104B115836");

// The defaults page, the suite's font page, and the system's stock font page that property
// browsers are told edits the form font.
inline constexpr CLSID CLSID_TablonSysProp = make_guid("00D64C18-A914-11D3-A82D-00104B115836");
inline constexpr CLSID CLSID_QStd64FontProp = make_guid("18667C73-B079-4F29-8328-BF900CD2FBB6");
inline constexpr CLSID CLSID_StockFontPage = make_guid("7EBDAAE0-8120-11CF-899F-00AA00688B10");
