#pragma once
// Class and interface identifiers of the network view library Arrowpane. They are stored in the
// registry and by the programs that host the view: they never change.
#include <platform/com/guid.h>

// Type library ARROWPANELib 1.0.
inline constexpr GUID LIBID_ARROWPANELib = make_guid("4975D704-B8A8-43F2-B585-EDCFF7F168DC");

inline constexpr CLSID CLSID_ProjView = make_guid("3C4D1B58-9379-4478-A1F1-912C5E9AF0D5");
inline constexpr CLSID CLSID_ActColor = make_guid("C80059F2-1268-490F-A991-9658C27810B0");

// The browser face of the host program's web view object, which the view takes from
// AttachBrowser and hands to its hyperlink navigation.
inline constexpr IID IID_IProjViewBrowser = make_guid("A0D6DF20-3B92-416D-AA0C-437A9C727857");
