#pragma once
// The faces of other libraries that the frame and pages call after an edit, declared here by
// their identifiers. The print-form faces are dual interfaces, so the frame reaches their
// members through the IDispatch part of the interface it was answered, by name. The host
// document face (IQSysObj) has no type information; the frame calls it through the
// declaration of the system-strings library (sysquote/iqsysobj.h).
#include <platform/com/guid.h>
#include <platform/com/unknown.h>

#include <penline/iqline2.h>
#include <penline/iqrect2.h>

namespace stockpage {

inline constexpr IID IID_IQDrawObj = make_guid("7598CB8E-E00C-11D2-80C2-00104B115836");
inline constexpr IID IID_ITablonDocument = make_guid("7598CB74-E00C-11D2-80C2-00104B115836");

}  // namespace stockpage
