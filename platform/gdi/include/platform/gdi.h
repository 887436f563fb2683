#pragma once
// GDI-compatible drawing: device contexts, pens, brushes, fonts, regions, paths and blits.
#include <platform/gdi/api.h>
#include <platform/gdi/devices.h>
#include <platform/gdi/owner.h>
#include <platform/gdi/types.h>
