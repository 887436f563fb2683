#pragma once
// Class identifiers of the meta-form library Templex. They are stored in form files, project
// files and the registry: they never change.
#include <platform/com/guid.h>

// Type library TEMPLEXLib 1.0.
inline constexpr GUID LIBID_TEMPLEXLib = make_guid("0D6066A3-5754-11D3-A7A5-00104B115836");

// The project meta form: the host of print forms when no project is open, and the maker of the
// default project print form.
inline constexpr CLSID CLSID_VeltaMetaForm = make_guid("0D6066B3-5754-11D3-A7A5-00104B115836");
