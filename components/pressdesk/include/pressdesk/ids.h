#pragma once
// Class identifiers of the print panel library Pressdesk. Class identifiers are stored in the
// registry and in hosts: they never change.
#include <platform/com/guid.h>

// Type library Pressdesk 1.0.
inline constexpr GUID LIBID_PressdeskLib = make_guid("3BF19EE3-D874-4CB6-8D1D-3B231F90B4D7");

// The project print panel.
inline constexpr CLSID CLSID_VeltaXPrintCtrl = make_guid("29ED4354-481F-47F5-859C-31602EA37D51");
// Its event interface, which has no events.
inline constexpr IID DIID__IVeltaXPrintCtrlEvents = make_guid("38C464D1-C38E-4D24-AAED-5DAC5B53E65C");
