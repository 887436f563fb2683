#pragma once
// The item view library Rostelpane: the item tree view, the item list view and the
// document-list control.
#include <rostelpane/ids.h>
#include <shellmate/islmshelhelper.h>
#include <rostelpane/iviews.h>
