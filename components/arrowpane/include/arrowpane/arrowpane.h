#pragma once
// The network view library Arrowpane: the network view control and the colour chooser.
#include <arrowpane/iactcolor.h>
#include <arrowpane/ids.h>
#include <arrowpane/iprojview.h>
