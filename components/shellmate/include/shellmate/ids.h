#pragma once
// Class identifiers of the shell helper library Shellmate. They are stored in the registry and
// named by the programs that create the helper: they never change.
#include <platform/com/guid.h>

// Type library SHELLMATELib 1.0.
inline constexpr GUID LIBID_SHELLMATELib = make_guid("0E8AB848-4178-11D3-A565-00104B115836");

// The shell helper: favourites, web searches and tools as menus, and their answers.
inline constexpr CLSID CLSID_SLMShelHelper = make_guid("0E8AB858-4178-11D3-A565-00104B115836");
