#pragma once
// Class and interface identifiers of the file object library.
#include <platform/com/guid.h>

inline constexpr CLSID CLSID_FileObject = make_guid("DA457F4A-4946-4BDD-A30B-A99D5747CA15");
inline constexpr GUID LIBID_FILEOBJECTLib = make_guid("5274B385-CA4D-4032-8D00-0E6147C1F027");
