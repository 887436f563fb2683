/*
 * Fills the control's window with a plain tree made at the first WM_CREATE or WM_SIZE, and answers
 * the control's interface with fixed results, so that setters and Add accept their argument and
 * drop it.
 */
#include "rostelstore_list.h"

#include <platform/ui/window.h>

namespace rostelpane {

std::span<const platform::DispMember> CRostelstoreList::dispatch_table(const IRostelstoreList*)
{
    using C = CRostelstoreList;
    using namespace platform;
    static const DispMember table[] = {
        disp_property<&C::get_SelectedRostelstore, &C::put_SelectedRostelstore>(1, u"SelectedRostelstore",
                                                                                  VT_UNKNOWN),
        disp_property<&C::get_SelectedIndex, &C::put_SelectedIndex>(2, u"SelectedIndex", VT_I2),
        disp_method<&C::Add>(3, u"Add"),
    };
    return table;
}

HRESULT CRostelstoreList::OnDraw(platform::ui::ATL_DRAWINFO&)
{
    return S_OK;  // the inner tree paints itself
}

bool CRostelstoreList::on_message(HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT&)
{
    // Either message may come first, so both make the tree if needed and then fit it to the client
    // area.
    if (msg != WM_CREATE && msg != WM_SIZE) return false;
    // tree_ is a QPointer: it reads null once Qt has deleted the widget, and the next message
    // builds a new one.
    if (!tree_) {
        tree_ = new QTreeWidget(hwnd->widget());
        tree_->setHeaderHidden(true);
        tree_->setRootIsDecorated(false);
        tree_->setFrameShape(QFrame::Box);
        tree_->show();
    }
    RECT r{};
    GetClientRect(hwnd, &r);
    tree_->setGeometry(0, 0, r.right, r.bottom);
    // Never reported as handled, even after the work above.
    return false;
}

// The selection is always none: nothing is listed.
HRESULT CRostelstoreList::get_SelectedRostelstore(IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    return S_OK;
}

HRESULT CRostelstoreList::put_SelectedRostelstore(IUnknown*)
{
    return S_OK;
}

HRESULT CRostelstoreList::get_SelectedIndex(SHORT* pVal)
{
    // An index of -1 matches the null item that get_SelectedRostelstore gives.
    if (!pVal) return E_POINTER;
    *pVal = -1;
    return S_OK;
}

HRESULT CRostelstoreList::put_SelectedIndex(SHORT)
{
    return S_OK;
}

HRESULT CRostelstoreList::Add(IUnknown*)
{
    return S_OK;
}

}  // namespace rostelpane
