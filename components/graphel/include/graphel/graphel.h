#pragma once
// Everything a container of the graph library's controls needs.
#include <graphel/ids.h>
#include <graphel/iqgraph.h>
