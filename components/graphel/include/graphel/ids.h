#pragma once
// Class identifiers of the graph library Graphel. Class identifiers are stored in files and in
// the registry: they never change.
#include <platform/com/guid.h>

// Type library GRAPHELLib 1.0.
inline constexpr GUID LIBID_GRAPHELLib = make_guid("1FDCAB83-1170-11D3-A50E-00104B115836");

// The resource graph control.
inline constexpr CLSID CLSID_QGraph = make_guid("1FDCAB97-1170-11D3-A50E-00104B115836");
// The companion control that only keeps a window.
inline constexpr CLSID CLSID_QMappedGraph = make_guid("1FDCAB9B-1170-11D3-A50E-00104B115836");
