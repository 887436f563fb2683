// The panes and pages whose contents come later (see panes_placeholder.h).
#include "panes_placeholder.h"
