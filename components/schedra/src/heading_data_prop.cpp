#include "heading_data_prop.h"

#include <platform/com/variant.h>
#include <platform/ui/controls.h>
#include <platform/ui/types.h>

#include "item_helpers.h"
#include "schedra_strings.h"

namespace schedra {

namespace heading_data {

using platform::ui::control;
using platform::ui::ControlKind;
using platform::ui::ControlSpec;
using K = CHeadingDataProp;
namespace s = strings;

// Where the tree sits, in dialog units (x, y, width, height).
constexpr int kTreeX = 7, kTreeY = 7, kTreeCx = 271, kTreeCy = 150;

platform::ui::DialogTemplate page_template()
{
    platform::ui::DialogTemplate t;
    t.cx = 285;
    t.cy = 185;
    t.style = WS_CHILD;
    const auto hidden = [](ControlSpec spec) {
        spec.hidden = true;
        return spec;
    };
    t.controls = {
        control(K::kDelete, ControlKind::Button, 221, 163, 57, 14, std::u16string(s::kHeadingDelete), WS_TABSTOP),
        hidden(control(K::kProperties, ControlKind::Button, 7, 163, 57, 14, std::u16string(s::kHeadingProperties))),
        hidden(control(K::kAdd, ControlKind::Button, 68, 163, 57, 14, std::u16string(s::kHeadingAdd))),
        hidden(control(K::kImport, ControlKind::Button, 129, 163, 57, 14, std::u16string(s::kHeadingImport))),
    };
    return t;
}

// The item's direct children, each with its item face.
std::vector<platform::ComPtr<IRostel>> children_of(IRostel* item)
{
    std::vector<platform::ComPtr<IRostel>> out;
    platform::ComPtr<IEnumVARIANT> walk;
    if (!item || FAILED(item->QueryInterface(IID_IEnumVARIANT, walk.put_void())) || !walk) return out;
    walk->Reset();
    for (;;) {
        VARIANT v;
        VariantInit(&v);
        ULONG fetched = 0;
        if (walk->Next(1, &v, &fetched) != S_OK || fetched == 0) break;
        IUnknown* const unk = v.punkVal;  // borrowed: no reference came with it
        platform::ComPtr<IRostel> child;
        if (unk && SUCCEEDED(unk->QueryInterface(IID_IRostel, child.put_void())) && child) out.push_back(child);
    }
    return out;
}

}  // namespace heading_data

CHeadingDataProp::CHeadingDataProp()
    : NetPropPage(heading_data::page_template(), std::u16string(strings::kHeadingDataTitle),
                  std::u16string(strings::kHeadingDataTitle))
{}

BOOL CHeadingDataProp::OnInitDialog()
{
    begin_initialising();
    heading_ = first_object<IProjItem>();
    item_.reset();
    if (heading_) heading_->QueryInterface(IID_IRostel, item_.put_void());
    if (item_) item_->get_EditMode(&saved_mode_);
    // The delete button stays off until the tree shows an item that is not the root; a page
    // without a heading item is an empty one.
    EnableDlgItem(kDelete, false);
    EnableDlgItem(kProperties, false);
    EnableDlgItem(kAdd, false);
    if (item_) show_tree();
    end_initialising();
    return TRUE;
}

bool CHeadingDataProp::show_tree()
{
    const RECT where =
        units().rect(heading_data::kTreeX, heading_data::kTreeY, heading_data::kTreeCx, heading_data::kTreeCy);
    if (FAILED(tree_.create(hwnd(), kTree, where))) return false;
    auto view = tree_.view();
    if (!view) return false;

    platform::ComPtr<IUnknown> document;
    item_->get_Document(document.put());
    const platform::ComPtr<IUnknown> root = GetItemDocumentRoot(document.get());
    platform::ComPtr<IRostel> root_item;
    if (root) root->QueryInterface(IID_IRostel, root_item.put_void());
    is_root_ = root_item && root_item.get() == item_.get();

    // The root's own items are edited in place as names only; below another item the tree
    // may add, move and delete.
    view->put_EditMode(is_root_ ? 1 : 2);
    children_.clear();
    if (is_root_)
        for (auto& child : heading_data::children_of(item_.get())) {
            SHORT mode = 2;
            child->get_EditMode(&mode);
            children_.emplace_back(std::move(child), mode);
        }
    set_modes(1);
    modes_set_ = true;
    view->AttachEx(document.get(), item_.get());
    EnableDlgItem(kDelete, !is_root_);
    EnableDlgItem(kProperties, !is_root_);
    EnableDlgItem(kAdd, !is_root_);
    return true;
}

void CHeadingDataProp::set_modes(SHORT mode)
{
    item_->put_EditMode(mode);
    for (auto& [child, saved] : children_)
        child->put_EditMode(mode);
}

bool CHeadingDataProp::OnCommand(WORD id, WORD code, HWND control)
{
    if (id == kDelete && code == BN_CLICKED) {
        // The subtree goes at once; the host's undo step and Cancel bring it back.
        if (item_ && !is_root_) {
            item_->RemoveAll();
            item_->NotifyChanged(-1);
        }
        return true;
    }
    return NetPropPage::OnCommand(id, code, control);
}

void CHeadingDataProp::OnDestroy()
{
    if (auto view = tree_.view()) view->Detach();
    tree_.destroy();
    if (modes_set_ && item_) {
        item_->put_EditMode(saved_mode_);
        for (auto& [child, saved] : children_)
            child->put_EditMode(saved);
    }
    modes_set_ = false;
    children_.clear();
    NetPropPage::OnDestroy();
}

}  // namespace schedra
