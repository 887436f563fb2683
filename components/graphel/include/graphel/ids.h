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

// The graph's property pages: display, layers, scales, and the older combined page.
inline constexpr CLSID CLSID_QGraphDispProp = make_guid("DE37FFA6-F13B-4E0B-A47C-650934A09583");
inline constexpr CLSID CLSID_QGraphDataProp = make_guid("F0979E1A-CA86-41EB-A417-1A1D6A80B827");
inline constexpr CLSID CLSID_QGraphGageProp = make_guid("3A25C7B3-6779-4FDD-8745-E0E68C3E6D25");
inline constexpr CLSID CLSID_QGraphProp = make_guid("906305E7-3B3C-430D-85E8-931F0BAC8565");
