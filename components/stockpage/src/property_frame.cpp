#include "property_frame.h"

#include <platform/com/dispatch.h>
#include <platform/com/memory.h>
#include <platform/com/runtime.h>
#include <platform/ui.h>

#include <memory>
#include <stockpage/stockpage.h>
#include <sysquote/iqsysobj.h>

#include "color_page.h"
#include "font_page.h"
#include "neighbour_faces.h"
#include "picture_page.h"
#include "property_scan.h"
#include "stockpage_strings.h"

namespace stockpage {

using namespace platform::ui;
using platform::ComPtr;

namespace {

DialogTemplate frame_template()
{
    DialogTemplate t;
    t.caption = text::kFrameCaption;
    t.cx = 310;
    t.cy = 245;
    t.font_face = text::kFrameFont;
    t.controls = {
        control(PropertySheet::kTab, ControlKind::TabControl, 7, 7, 296, 214, {}, WS_TABSTOP),
        control(IDOK, ControlKind::Button, 145, 226, 50, 14, text::kOk, BS_DEFPUSHBUTTON | WS_TABSTOP),
        control(IDCANCEL, ControlKind::Button, 199, 226, 50, 14, text::kCancel, WS_TABSTOP),
        control(PropertySheet::kApply, ControlKind::Button, 253, 226, 50, 14, text::kApply, WS_TABSTOP),
    };
    return t;
}

// Calls a member of a dual interface by name through its IDispatch part.
void invoke_by_name(IUnknown* dual, const char16_t* member, std::vector<VARIANT> args_reversed = {})
{
    if (!dual) return;
    auto* disp = reinterpret_cast<IDispatch*>(dual);
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(member)};
    if (FAILED(disp->GetIDsOfNames(IID_NULL, names, 1, kSystemDefaultLcid, &id))) return;
    DISPPARAMS params{args_reversed.empty() ? nullptr : args_reversed.data(), nullptr,
                      static_cast<UINT>(args_reversed.size()), 0};
    VARIANT result;
    VariantInit(&result);
    disp->Invoke(id, IID_NULL, kSystemDefaultLcid, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
    VariantClear(&result);
}

}  // namespace

HRESULT create_own_page(REFCLSID clsid, IPropertyPage** page)
{
    if (!page) return E_POINTER;
    *page = nullptr;
    void** out = reinterpret_cast<void**>(page);
    if (clsid == CLSID_QStd64ColorProp) return ColorPage::create_instance(nullptr, IID_IPropertyPage, out);
    if (clsid == CLSID_QStd64FontProp) return FontPage::create_instance(nullptr, IID_IPropertyPage, out);
    if (clsid == CLSID_QStd64PictureProp) return PicturePage::create_instance(nullptr, IID_IPropertyPage, out);
    return CLASS_E_CLASSNOTAVAILABLE;
}

// The frame's IPropertyPageSite. The frame lives on the caller's stack for one call, so the
// site's reference count never ends it.
class PropertySheet::Site final : public IPropertyPageSite {
public:
    explicit Site(PropertySheet* sheet) : sheet_(sheet) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (riid != IID_IUnknown && riid != IID_IPropertyPageSite) return E_NOINTERFACE;
        *ppv = static_cast<IPropertyPageSite*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }

    HRESULT OnStatusChange(DWORD flags) override
    {
        if (sheet_) sheet_->status_changed(flags);
        return S_OK;
    }
    HRESULT GetLocaleID(LCID* locale) override
    {
        if (!locale) return E_POINTER;
        *locale = kSystemDefaultLcid;
        return S_OK;
    }
    HRESULT GetPageContainer(IUnknown** unk) override
    {
        if (unk) *unk = nullptr;
        return E_NOTIMPL;
    }
    HRESULT TranslateAccelerator(MSG*) override { return S_FALSE; }

    void detach() { sheet_ = nullptr; }

private:
    PropertySheet* sheet_;
};

PropertySheet::PropertySheet(std::u16string caption, ULONG object_count, IUnknown** objects, IUnknown* context)
    : Dialog(frame_template()), caption_(std::move(caption) + text::kFrameCaptionSuffix),
      object_count_(objects ? object_count : 0), objects_(objects), context_(context),
      first_object_(object_count_ > 0 ? objects[0] : nullptr), site_(std::make_unique<Site>(this))
{}

PropertySheet::~PropertySheet()
{
    release_pages();
    site_->detach();
}

void PropertySheet::release_pages()
{
    for (auto& page : pages_) {
        if (!page) continue;
        page->SetObjects(0, nullptr);
        page->SetPageSite(nullptr);
    }
    pages_.clear();
}

HRESULT PropertySheet::setup(ULONG page_count, const CLSID* pages, LPCOLESTR color_aliases, LPCOLESTR font_aliases)
{
    if (page_count == 0 || !pages) return E_INVALIDARG;
    for (ULONG i = 0; i < page_count; ++i) {
        const CLSID& clsid = pages[i];
        ComPtr<IPropertyPage> page;
        HRESULT hr = create_own_page(clsid, page.put());
        if (hr == CLASS_E_CLASSNOTAVAILABLE)
            hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage, page.put_void());
        if (SUCCEEDED(hr) && !page) hr = E_NOINTERFACE;
        if (SUCCEEDED(hr)) hr = page->SetPageSite(site_.get());
        if (SUCCEEDED(hr)) hr = page->SetObjects(object_count_, objects_);
        if (FAILED(hr)) {
            // A page that cannot be made or refuses the objects is left out; the frame shows
            // the others.
            if (page) page->SetPageSite(nullptr);
            continue;
        }
        if (clsid == CLSID_QStd64ColorProp) page->Help(color_aliases);
        if (clsid == CLSID_QStd64FontProp) page->Help(font_aliases);
        if (clsid == CLSID_ProjNewProp) apply_shown_ = false;
        pages_.push_back(std::move(page));
    }
    // Without any page there is nothing to show.
    return pages_.empty() ? E_FAIL : S_OK;
}

HRESULT PropertySheet::run(HWND owner)
{
    if (pages_.empty()) return E_FAIL;
    if (!IsWindow(owner)) owner = GetActiveWindow();
    const INT_PTR result = DoModal(IsWindow(owner) ? owner : nullptr);
    deactivate_current();
    if (IsWindow(owner)) SetFocus(owner);
    release_pages();
    if (result == IDOK) return S_OK;
    if (result == IDCANCEL) return S_FALSE;
    return E_FAIL;
}

RECT PropertySheet::page_area() const
{
    RECT area{};
    GetClientRect(GetDlgItem(kTab), &area);
    area.left += 4;
    area.right -= 6;
    area.bottom -= 5;
    area.top = 24;
    return area;
}

BOOL PropertySheet::OnInitDialog()
{
    for (const auto& page : pages_) {
        PROPPAGEINFO info{};
        info.cb = sizeof info;
        std::u16string title;
        if (SUCCEEDED(page->GetPageInfo(&info))) {
            if (info.pszTitle) title = info.pszTitle;
            CoTaskMemFree(info.pszTitle);
            CoTaskMemFree(info.pszDocString);
            CoTaskMemFree(info.pszHelpFile);
        }
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = title.data();
        const auto count = SendDlgItemMessage(kTab, TCM_GETITEMCOUNT);
        SendDlgItemMessage(kTab, TCM_INSERTITEMW, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(&item));
    }
    current_ = 0;
    activate(0);
    set_apply_enabled(false);
    ShowDlgItem(kApply, apply_shown_);
    SetWindowText(hwnd(), caption_.c_str());
    return TRUE;
}

void PropertySheet::activate(std::size_t index)
{
    if (index >= pages_.size()) return;
    const RECT area = page_area();
    current_ = index;
    active_ = SUCCEEDED(pages_[index]->Activate(GetDlgItem(kTab), &area, TRUE));
    if (active_) pages_[index]->Show(SW_SHOW);
}

void PropertySheet::deactivate_current()
{
    if (!active_ || current_ >= pages_.size()) return;
    pages_[current_]->Show(SW_HIDE);
    pages_[current_]->Deactivate();
    active_ = false;
}

HRESULT PropertySheet::apply_current()
{
    if (current_ >= pages_.size()) return S_OK;
    IPropertyPage* page = pages_[current_].get();
    if (page->IsPageDirty() != S_OK) return S_OK;
    const HRESULT hr = page->Apply();
    if (SUCCEEDED(hr)) refresh_objects();
    return hr;
}

void PropertySheet::refresh_objects()
{
    if (first_object_) {
        ComPtr<IUnknown> draw;
        if (SUCCEEDED(first_object_->QueryInterface(IID_IQDrawObj, draw.put_void())))
            invoke_by_name(draw.get(), u"UpdateCache");
    }
    if (!context_) return;
    ComPtr<IUnknown> form;
    if (SUCCEEDED(context_->QueryInterface(IID_ITablonDocument, form.put_void())) && form) {
        // Arguments in reverse order: the object (none), then the change identifier (all).
        VARIANT object;
        VariantInit(&object);
        object.vt = VT_UNKNOWN;
        object.punkVal = nullptr;
        VARIANT change;
        VariantInit(&change);
        change.vt = VT_UI4;
        change.ulVal = 0xFFFFFFFFu;
        invoke_by_name(form.get(), u"OnUpdateTablonObject", {object, change});
        return;
    }
    // A host document is told that every one of its system fields may have changed.
    if (auto host = context_.query<IQSysObj>()) host->UpdateSystem(-1);
}

void PropertySheet::set_apply_enabled(bool enabled)
{
    apply_enabled_ = enabled;
    EnableDlgItem(kApply, enabled);
}

void PropertySheet::status_changed(DWORD flags)
{
    if (!(flags & (PROPPAGESTATUS_DIRTY | PROPPAGESTATUS_CLEAN))) return;
    if (IsWindow(hwnd()))
        set_apply_enabled((flags & PROPPAGESTATUS_DIRTY) != 0);
    else
        apply_enabled_ = (flags & PROPPAGESTATUS_DIRTY) != 0;
}

bool PropertySheet::OnNotify(int id, NMHDR* nm, LRESULT& result)
{
    if (id != kTab || !nm || nm->code != TCN_SELCHANGE) return Dialog::OnNotify(id, nm, result);
    const auto index = SendDlgItemMessage(kTab, TCM_GETCURSEL);
    if (index < 0 || static_cast<std::size_t>(index) >= pages_.size() || static_cast<std::size_t>(index) == current_)
        return true;
    // A page that is left is applied first.
    if (current_ < pages_.size() && pages_[current_]->IsPageDirty() == S_OK) {
        if (SUCCEEDED(pages_[current_]->Apply())) refresh_objects();
        set_apply_enabled(false);
    }
    deactivate_current();
    activate(static_cast<std::size_t>(index));
    return true;
}

bool PropertySheet::OnCommand(WORD id, WORD code, HWND control)
{
    if (id == kApply && code == BN_CLICKED) {
        if (SUCCEEDED(apply_current())) set_apply_enabled(false);
        return true;
    }
    return Dialog::OnCommand(id, code, control);
}

void PropertySheet::OnOK()
{
    // A page that refuses its values keeps the frame open.
    if (FAILED(apply_current())) return;
    EndDialog(IDOK);
}

void PropertySheet::OnCancel()
{
    EndDialog(IDCANCEL);
}

void PropertySheet::OnDestroy()
{
    deactivate_current();
    Dialog::OnDestroy();
}

HRESULT show_property_frame(HWND owner, LPCOLESTR caption, ULONG object_count, IUnknown** objects, ULONG page_count,
                            const CLSID* pages, IUnknown* context, LPCOLESTR color_aliases, LPCOLESTR font_aliases)
{
    try {
        PropertySheet sheet(caption ? std::u16string(caption) : std::u16string(), object_count, objects, context);
        if (FAILED(sheet.setup(page_count, pages, color_aliases, font_aliases))) return E_FAIL;
        return sheet.run(owner);
    } catch (...) {
        return E_FAIL;
    }
}

}  // namespace stockpage
