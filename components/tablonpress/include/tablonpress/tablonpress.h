#pragma once
// The form print panel library Tablonpress.
#include <tablonpress/ids.h>
#include <tablonpress/itablonxprintctrl.h>
