/*
 * Creates the tree control in its site window, replacing an earlier one, from a class identifier
 * that is shared and exchangeable across the process.
 */
#include "item_tree_site.h"

#include <rostelpane/ids.h>

namespace schedra {

CLSID& ItemTreeSite::tree_class()
{
    static CLSID clsid = CLSID_RostelTreeView;
    return clsid;
}

HRESULT ItemTreeSite::create(HWND page, int id, const RECT& rect)
{
    destroy();
    return window_.CreateControl(tree_class(), nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER, rect, page,
                                 static_cast<UINT>(id));
}

}  // namespace schedra
