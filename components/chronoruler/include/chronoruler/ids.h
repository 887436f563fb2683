#pragma once
// Class identifiers of the time scale library Chronoruler. They are stored in files and in the
// registry: they never change.
#include <platform/com/guid.h>

// Type library CHRONORULERLib 1.0.
inline constexpr GUID LIBID_CHRONORULERLib = make_guid("724D13E3-17AB-11D3-A51E-00104B115836");

inline constexpr CLSID CLSID_QTimeScale = make_guid("3E164872-2DF0-11D4-A905-00104B115836");
