#pragma once
// Windows, messages, dialogs, controls, property pages, message boxes, menus, image lists,
// clipboard and input-method hints over Qt Widgets.
#include <platform/ui/clipboard.h>
#include <platform/ui/controls.h>
#include <platform/ui/dialog.h>
#include <platform/ui/imagelist.h>
#include <platform/ui/ime.h>
#include <platform/ui/menu.h>
#include <platform/ui/monitor.h>
#include <platform/ui/propertypage.h>
#include <platform/ui/service.h>
#include <platform/ui/types.h>
#include <platform/ui/window.h>
