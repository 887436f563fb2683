#pragma once
// Class identifiers of the system strings library Sysquote and of the host face its page reads.
// Class identifiers are stored in files and in the registry: they never change.
#include <platform/com/guid.h>

// Type library SYSQUOTELib 1.0.
inline constexpr GUID LIBID_SYSQUOTELib = make_guid("99F26BB3-1AA2-11D4-A8E2-00104B115836");

inline constexpr CLSID CLSID_QSysquote = make_guid("44904296-A2ED-11D3-A822-00104B115836");
inline constexpr CLSID CLSID_SysquoteItem = make_guid("5B7C5D84-17E5-11D4-A8DB-00104B115836");
inline constexpr CLSID CLSID_QSysquoteProp = make_guid("4490429A-A2ED-11D3-A822-00104B115836");
inline constexpr CLSID CLSID_QSimple = make_guid("99F26BC5-1AA2-11D4-A8E2-00104B115836");
