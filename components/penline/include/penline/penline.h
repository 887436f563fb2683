#pragma once
// The public face of the line and box attribute library Penline: interfaces, their IIDs and
// the class identifiers. Include it to use the attributes without linking the library.
#include <penline/ids.h>
#include <penline/iqline.h>
#include <penline/iqline2.h>
#include <penline/iqrect2.h>
#include <penline/iveltadrawhelper.h>
