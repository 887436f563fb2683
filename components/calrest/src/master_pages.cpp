#include "master_pages.h"

#include <platform/ui.h>

#include "calrest_strings.h"

namespace calrest {

using namespace platform::ui;

namespace {

// The master pages' dialogs: the editor control alone, which the page hosts itself.
template <typename K> DialogTemplate master_page_template()
{
    DialogTemplate t;
    t.cx = 280;
    t.cy = 185;
    return t;
}

}  // namespace

std::u16string_view YearPageKind::title()
{
    return strings::kYearPageTitle;
}

std::u16string_view WeekPageKind::title()
{
    return strings::kWeekPageTitle;
}

bool answer_style_change(UINT msg, WPARAM wp, LRESULT& result)
{
    if (msg != WM_STYLECHANGING || static_cast<int>(wp) != GWL_STYLE) return false;
    result = 1;
    return true;
}

// ---- master pages -------------------------------------------------------------------------------

template <typename K>
CMasterProp<K>::CMasterProp()
    : PropertyPageImpl<CMasterProp<K>>(master_page_template<K>(), std::u16string(K::title()),
                                       std::u16string(K::title()))
{}

template <typename K> BOOL CMasterProp<K>::OnInitDialog()
{
    master_.reset();
    for (const auto& object : this->objects()) {
        platform::ComPtr<typename K::MasterFace> face;
        if (object && SUCCEEDED(object->QueryInterface(uuidof<typename K::MasterFace>(), face.put_void())) && face) {
            master_ = std::move(face);
            break;
        }
    }
    const RECT& r = K::kControlRect;
    control_.create(this->hwnd(), K::view_clsid(), K::kControl, this->units().rect(r.left, r.top, r.right, r.bottom));
    this->SetDirty(false);
    return TRUE;
}

template <typename K> HRESULT CMasterProp<K>::Activate(HWND parent, LPCRECT rect, BOOL modal)
{
    const HRESULT hr = this->page_activate(parent, rect, modal);
    if (FAILED(hr)) return hr;
    auto view = hosted_control_face<typename K::View>(this->hwnd(), K::kControl);
    if (!view) return S_FALSE;
    const HRESULT attached = view->Attach(master_.get());
    view->SetNotify(this->hwnd());
    if constexpr (K::kCleanAfterAttach) this->SetDirty(false);
    return SUCCEEDED(attached) ? S_OK : S_FALSE;
}

template <typename K> HRESULT CMasterProp<K>::Apply()
{
    if (control_.hwnd()) {
        auto view = hosted_control_face<typename K::View>(this->hwnd(), K::kControl);
        if (!view) return S_FALSE;
        view->SetNotify(this->hwnd());
    }
    this->SetDirty(false);
    return S_OK;
}

// A toggled cell of the grid makes the page dirty.
template <typename K> bool CMasterProp<K>::OnNotify(int, NMHDR* nm, LRESULT&)
{
    if (nm->idFrom < K::kFirstCell || nm->idFrom > K::kLastCell) return false;
    this->SetDirty(true);
    return true;
}

template <typename K> bool CMasterProp<K>::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result)
{
    return answer_style_change(msg, wp, result) || PropertyPageBase::OnMessage(msg, wp, lp, result);
}

template <typename K> void CMasterProp<K>::OnDestroy()
{
    control_.destroy();
}

template class CMasterProp<YearPageKind>;
template class CMasterProp<WeekPageKind>;

// ---- the library page -----------------------------------------------------------------------------

namespace {

DialogTemplate library_page_template()
{
    DialogTemplate t;
    t.cx = 289;
    t.cy = 206;
    t.controls = {
        control(-1, ControlKind::Static, 1, 5, 22, 9, std::u16string(strings::kLibraryNameLabel)),
        control(CYMstLibProp::kNameList, ControlKind::ComboBox, 25, 2, 154, 93, {},
                CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP),
    };
    return t;
}

}  // namespace

CYMstLibProp::CYMstLibProp()
    : PropertyPageImpl(library_page_template(), std::u16string(strings::kLibraryPageTitle),
                       std::u16string(strings::kLibraryPageTitle))
{}

BOOL CYMstLibProp::OnInitDialog()
{
    SetDirty(true);
    return TRUE;
}

HRESULT CYMstLibProp::Apply()
{
    SetDirty(false);
    return S_OK;
}

bool CYMstLibProp::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result)
{
    return answer_style_change(msg, wp, result) || PropertyPageBase::OnMessage(msg, wp, lp, result);
}

}  // namespace calrest
