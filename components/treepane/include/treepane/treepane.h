#pragma once
// Everything a container of the outline view control needs.
#include <treepane/ids.h>
#include <treepane/ioutlineview.h>
