#pragma once
// The faces of other libraries that the frame and pages call after an edit. The print-form faces
// come from the form library's headers; they are dual interfaces, so the frame reaches their
// members through the IDispatch part of the interface it was answered, by name. The host
// document face (IQSysObj) has no type information; the frame calls it through the
// declaration of the system-strings library (sysquote/iqsysobj.h).
#include <platform/com/guid.h>
#include <platform/com/unknown.h>

#include <penline/iqline2.h>
#include <penline/iqrect2.h>
#include <tablonstore/iqdrawobj.h>
#include <tablonstore/itablondocument.h>

namespace stockpage {

using ::IID_IQDrawObj;
using ::IID_ITablonDocument;

}  // namespace stockpage
