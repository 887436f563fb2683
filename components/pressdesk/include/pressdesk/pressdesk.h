#pragma once
// The print panel library: its class identifiers and the project print panel's interface.
#include <pressdesk/ids.h>
#include <pressdesk/iveltaxprintctrl.h>
