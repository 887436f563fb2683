#pragma once
// The item library Rostelstore: item nodes, the item document and the item command.
#include <rostelstore/ids.h>
#include <rostelstore/irostel.h>
#include <rostelstore/irostelcmd.h>
#include <rostelstore/irostelcolumn.h>
#include <rostelstore/irosteldocument.h>
#include <rostelstore/iwebview.h>
