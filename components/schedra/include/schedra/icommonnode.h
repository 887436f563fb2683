#pragma once
// ICommonNode: a shared-node group, nodes of several layers that stand for one event. Nodes only
// hold their group here so far.
#include <platform/com/dispatch.h>

PLATFORM_INTERFACE(ICommonNode, IDispatch, "F6735DB3-6DA8-11D4-A972-00104B115836"){};
