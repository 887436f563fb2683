#pragma once
// The XML face of the platform layer.
#include <platform/xml/dom.h>
