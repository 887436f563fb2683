#pragma once
// IQSimple: the empty dual interface of QSimple.
#include <platform/com/dispatch.h>

PLATFORM_INTERFACE(IQSimple, IDispatch, "99F26BC4-1AA2-11D4-A8E2-00104B115836"){};
