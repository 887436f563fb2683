#pragma once
// The form view library Tablonpane.
#include <tablonpane/ids.h>
#include <tablonpane/itablonview.h>
