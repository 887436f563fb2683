// The outline view's faces: its own dispatch, attaching to a project and the project's change
// notices.
#include "outline_view.h"

#include <common/stream_io.h>
#include <platform/com/runtime.h>
#include <platform/com/variant.h>
#include <platform/gdi/api.h>
#include <platform/ui/control_site.h>
#include <platform/ui/menu.h>
#include <platform/ui/window.h>

#include <chronoruler/holiday_refresh.h>
#include <cstdint>
#include <penline/ids.h>
#include <string_view>

#include "shared_gdi.h"

namespace treepane {

namespace {

// Tells whether a caller's name is one of the known ones, ignoring the case of A to Z only; other
// characters must match exactly. A null name matches nothing.
bool same_name(const char16_t* given, std::u16string_view known)
{
    if (!given) return false;
    std::size_t i = 0;
    for (; given[i] && i < known.size(); ++i) {
        char16_t a = given[i], b = known[i];
        if (a >= u'A' && a <= u'Z') a = static_cast<char16_t>(a - u'A' + u'a');
        if (b >= u'A' && b <= u'Z') b = static_cast<char16_t>(b - u'A' + u'a');
        if (a != b) return false;
    }
    // Both names must end together: "Ini" stops with i at 3 of 4, and "Init2" stops at 4 with a
    // character left over, so neither passes for "Init".
    return !given[i] && i == known.size();
}

// The function keys have consecutive codes, so five after F1 is F6.
constexpr WORD kVkF6 = VK_F1 + 5;

// The stored form: a version word, then the extent in HIMETRIC.
constexpr std::uint16_t kExtentRecordVersion = 1;

// The keys the control announces to its container (it handles none of their commands itself).
constexpr ACCEL kAccelerators[] = {
    {FVIRTKEY | FSHIFT, VK_F1, 57669},   {FVIRTKEY | FCONTROL, 'C', 57634},     {FVIRTKEY | FCONTROL, VK_INSERT, 57634},
    {FVIRTKEY | FCONTROL, 'X', 57635},   {FVIRTKEY | FCONTROL, 'V', 57637},     {FVIRTKEY | FSHIFT, VK_INSERT, 57637},
    {FVIRTKEY, VK_F1, 57670},            {FVIRTKEY, VK_ESCAPE, 41000},          {FVIRTKEY, VK_INSERT, 41001},
    {FVIRTKEY, kVkF6, 57680},            {FVIRTKEY | FSHIFT, kVkF6, 57681},
};

}  // namespace

// Sets up what the control needs before it has a project; attaching comes later through Init or
// Attach. What is acquired here is given back in the destructor, not in final_release.
HRESULT COutlineView::final_construct()
{
    // Without a draw helper the item lines and bars are left out; the control still works.
    CoCreateInstance(CLSID_VeltaDrawHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IVeltaDrawHelper, helper_.put_void());
    SharedGdi::acquire();
    mark_brush_.reset(CreateSolidBrush(RGB(64, 64, 0)));
    // The core gets the same handle, not a copy of the table. The control stays the owner and
    // destroys it in the destructor.
    accelerators_ = CreateAcceleratorTable(kAccelerators, static_cast<int>(std::size(kAccelerators)));
    control_core().accelerators = accelerators_;
    // Tells the container that the control uses Return and Escape itself, so that it does not take
    // them for its default and cancel buttons.
    control_core().control_flags = CTRLINFO_EATS_RETURN | CTRLINFO_EATS_ESCAPE;
    control_core().window_style |= WS_HSCROLL | WS_VSCROLL;
    return S_OK;
}

void COutlineView::final_release()
{
    // Detaching comes before the base class's own release, so that the change notices are ended
    // and the project's interfaces dropped while the control is still whole.
    Detach();
    OutlineViewFaces::final_release();
}

COutlineView::~COutlineView()
{
    // GDI does not delete a bitmap that is still selected into a device context. The old object
    // therefore goes back first, then the context is deleted, and the bitmap last.
    if (buffer_dc_ && buffer_old_) SelectObject(buffer_dc_.get(), buffer_old_);
    buffer_dc_.reset();
    buffer_bitmap_.reset();
    mark_brush_.reset();
    if (accelerators_) DestroyAcceleratorTable(accelerators_);
    SharedGdi::release();
}

// ---- IDispatch ----

std::span<const platform::DispMember> COutlineView::dispatch_table(const IOutlineView*)
{
    using C = COutlineView;
    using namespace platform;
    // The ids 1, 4 and 5 must agree with the name list in GetIDsOfNames and the switch in Invoke,
    // which do not read this table. It is static because the returned span points into it.
    static const DispMember table[] = {
        disp_method<&C::Init>(1, u"Init"),
        disp_method<&C::Attach>(4, u"Attach"),
        disp_method<&C::Detach>(5, u"Detach"),
    };
    return table;
}

HRESULT COutlineView::GetTypeInfoCount(UINT* pctinfo)
{
    if (!pctinfo) return E_POINTER;
    *pctinfo = 1;
    return S_OK;
}

HRESULT COutlineView::GetTypeInfo(UINT index, LCID, ITypeInfo** info)
{
    if (!info) return E_POINTER;
    *info = nullptr;
    // GetTypeInfoCount reports one type info, so 0 is the sole valid index. The caller's pointer
    // is already null on this path.
    if (index != 0) return DISP_E_BADINDEX;
    return platform::create_table_type_info(dispatch_table(nullptr), uuidof<IOutlineView>(), info);
}

// ---- persistence ----

HRESULT COutlineView::GetClassID(CLSID* pClassID)
{
    if (!pClassID) return E_POINTER;
    *pClassID = CLSID_COutlineView;
    return S_OK;
}

// Reads into locals and changes the control only once all three values have passed, so a short or
// bad stream leaves the extent and the dirty flag as they were.
HRESULT COutlineView::load_stream(IStream* pStm)
{
    if (!pStm) return E_POINTER;
    std::uint16_t version = 0;
    std::int32_t cx = 0, cy = 0;
    HRESULT hr = common::read_u16(pStm, version);
    // A version other than 1 is refused with this code, higher numbers included.
    if (SUCCEEDED(hr) && version != kExtentRecordVersion) hr = STG_E_OLDFORMAT;
    if (SUCCEEDED(hr)) hr = common::read_i32(pStm, cx);
    if (SUCCEEDED(hr)) hr = common::read_i32(pStm, cy);
    // Zero is accepted for either side; a negative value is not.
    if (SUCCEEDED(hr) && (cx < 0 || cy < 0)) hr = E_INVALIDARG;
    if (FAILED(hr)) return hr;
    control_core().extent = SIZEL{cx, cy};
    dirty_ = false;
    return S_OK;
}

// Writes the fields in the order load_stream reads them; a change to one needs the same change in
// the other.
HRESULT COutlineView::save_stream(IStream* pStm, BOOL fClearDirty)
{
    if (!pStm) return E_POINTER;
    const SIZEL extent = control_core().extent;
    HRESULT hr = common::write_u16(pStm, kExtentRecordVersion);
    if (SUCCEEDED(hr)) hr = common::write_i32(pStm, extent.cx);
    if (SUCCEEDED(hr)) hr = common::write_i32(pStm, extent.cy);
    // A save that fails part way, or one made with fClearDirty false such as saving a copy, leaves
    // the control marked as changed.
    if (SUCCEEDED(hr) && fClearDirty) dirty_ = false;
    return hr;
}

HRESULT COutlineView::SetContentExtent(LPSIZEL size)
{
    return SetExtent(DVASPECT_CONTENT, size);
}

// Marks the control as changed only when the stored extent really differs afterwards, so setting
// the same size again or a refused call adds no unsaved change. SetContentExtent comes through
// here too, while load_stream writes the core directly and so stays unmarked.
HRESULT COutlineView::SetExtent(DWORD aspect, SIZEL* size)
{
    const SIZEL before = control_core().extent;
    const HRESULT hr = control_core().set_extent(aspect, size);
    const SIZEL after = control_core().extent;
    if (SUCCEEDED(hr) && (after.cx != before.cx || after.cy != before.cy)) dirty_ = true;
    return hr;
}

HRESULT COutlineView::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids)
{
    if (!names || !ids) return E_POINTER;
    struct Known {
        std::u16string_view name;
        DISPID id;
    };
    // "pDocUnk" is Attach's argument, the first.
    static constexpr Known kKnown[] = {{u"Init", 1}, {u"pDocUnk", 0}, {u"Attach", 4}, {u"Detach", 5}};
    HRESULT hr = S_OK;
    // An unknown name does not end the loop. For "Attach" and "Other" the ids become 4 and
    // DISPID_UNKNOWN, and the call as a whole returns DISP_E_UNKNOWNNAME.
    for (UINT i = 0; i < count; ++i) {
        ids[i] = DISPID_UNKNOWN;
        for (const Known& k : kKnown)
            if (same_name(names[i], k.name)) ids[i] = k.id;
        if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

// Calls the three methods by id after checking the number of arguments. None of them yields a
// value, so a result, when asked for, stays empty, and the method's own HRESULT is returned.
HRESULT COutlineView::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                             UINT* arg_err)
{
    const UINT args = params ? params->cArgs : 0;
    if (result) VariantInit(result);
    switch (id) {
    case 1:
        if (args != 0) return DISP_E_BADPARAMCOUNT;
        return Init();
    case 4: {
        if (args != 1) return DISP_E_BADPARAMCOUNT;
        VARIANT unk;
        VariantInit(&unk);
        // Converting into a separate variant accepts an argument that arrives as IDispatch as well
        // as IUnknown, and leaves the caller's argument unchanged.
        if (FAILED(VariantChangeType(&unk, &params->rgvarg[0], 0, VT_UNKNOWN))) {
            if (arg_err) *arg_err = 0;
            return DISP_E_TYPEMISMATCH;
        }
        const HRESULT hr = Attach(unk.punkVal);
        // Drops the reference the conversion took. Attach has by then queried its own references,
        // so the project stays attached.
        VariantClear(&unk);
        return hr;
    }
    case 5:
        if (args != 0) return DISP_E_BADPARAMCOUNT;
        return Detach();
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
}

// ---- attaching ----

HRESULT COutlineView::Init()
{
    // Finds the project through the host: the site gives the in-place frame window, and that
    // window's parent is asked for the object. With a project already attached the host is not
    // asked at all.
    if (document_) return S_OK;
    HWND frame = nullptr;
    if (const HRESULT hr = platform::ui::GetInPlaceFrameWindow(control_core().client_site(), &frame); FAILED(hr))
        return E_NOINTERFACE;
    platform::ComPtr<IUnknown> answer = platform::ui::RequestHostObject(GetParent(frame), 39000);
    platform::ComPtr<IUnknown> document;
    if (answer) answer->QueryInterface(IID_IUnknown, document.put_void());
    if (!document) return E_NOINTERFACE;
    return Attach(document.get());
}

HRESULT COutlineView::Attach(IUnknown* pDocUnk)
{
    // Attaching the same project again keeps the selection and the running connection. The
    // comparison is by object identity, because two interface pointers to one object may differ.
    if (pDocUnk && document_ && platform::same_object(pDocUnk, document_.get())) return S_OK;
    // The old project goes before the new one is checked, so Attach with null leaves the control
    // detached and returns E_NOINTERFACE.
    if (const HRESULT hr = Detach(); FAILED(hr)) return hr;
    if (!pDocUnk) return E_NOINTERFACE;
    // document_ has to be set before fetch_sheet_faces, which queries it.
    pDocUnk->QueryInterface(IID_IUnknown, document_.put_void());
    platform::ComPtr<IPlanwork> plan;
    platform::ComPtr<IProjOutlines> outlines;
    if (FAILED(pDocUnk->QueryInterface(IID_IPlanwork, plan.put_void())) || !plan ||
        FAILED(plan->QueryInterface(IID_IProjOutlines, outlines.put_void())) || !outlines)
        return E_NOINTERFACE;
    plan_ = plan;
    plan_->get_ScreenFontSize(&screen_font_size_);
    if (const HRESULT hr = fetch_sheet_faces(); FAILED(hr)) return hr;
    HRESULT hr = pDocUnk->QueryInterface(IID_IRostelFieldSet, fields_.put_void());
    if (FAILED(hr)) return hr;
    if (FAILED(hr = pDocUnk->QueryInterface(IID_IVeltaDrawAttr, attr_.put_void()))) return hr;

    platform::ComPtr<IConnectionPointContainer> container;
    platform::ComPtr<IConnectionPoint> point;
    hr = pDocUnk->QueryInterface(IID_IConnectionPointContainer, container.put_void());
    if (SUCCEEDED(hr) && container) hr = container->FindConnectionPoint(IID_IPropertyNotifySink, point.put());
    if (SUCCEEDED(hr) && point) hr = point->Advise(static_cast<IPropertyNotifySink*>(this), &cookie_);
    // A failed connection is returned to the caller, yet the view is still laid out and repainted.
    // The zero cookie keeps Detach from ending a connection that was never made.
    if (FAILED(hr)) cookie_ = 0;
    relayout();
    invalidate(true);
    return hr;
}

platform::ComPtr<IProjOutlines> COutlineView::outlines() const
{
    // The result is empty while detached or when the project does not offer the interface, so
    // callers must test it.
    platform::ComPtr<IProjOutlines> list;
    if (plan_) plan_->QueryInterface(IID_IProjOutlines, list.put_void());
    return list;
}

// Needs document_ to be set. Attach calls it to fill the three interfaces, and OnChanged to
// replace them after a change.
HRESULT COutlineView::fetch_sheet_faces()
{
    platform::ComPtr<IQSheetDC> sheet;
    platform::ComPtr<IQTimeScale> scale;
    platform::ComPtr<IQCalSet> cal;
    HRESULT hr = document_->QueryInterface(IID_IQSheetDC, sheet.put_void());
    if (FAILED(hr)) return hr;
    sheet_ = sheet;
    if (FAILED(hr = document_->QueryInterface(IID_IQTimeScale, scale.put_void()))) return hr;
    scale_ = scale;
    if (FAILED(hr = document_->QueryInterface(IID_IQCalSet, cal.put_void()))) return hr;
    cal_set_ = cal;
    return S_OK;
}

HRESULT COutlineView::Detach()
{
    // Calling this while detached does nothing, which lets Attach and final_release call it
    // without a test.
    if (!document_) return S_OK;
    // The connection must be ended before document_ is reset, since the connection point is
    // reached through it.
    if (cookie_) {
        platform::ComPtr<IConnectionPointContainer> container;
        platform::ComPtr<IConnectionPoint> point;
        if (SUCCEEDED(document_->QueryInterface(IID_IConnectionPointContainer, container.put_void())) && container &&
            SUCCEEDED(container->FindConnectionPoint(IID_IPropertyNotifySink, point.put())) && point)
            point->Unadvise(cookie_);
    }
    cookie_ = 0;
    plan_.reset();
    sheet_.reset();
    scale_.reset();
    cal_set_.reset();
    attr_.reset();
    fields_.reset();
    document_.reset();
    // The index belongs to the old project's list and would mean another outline in the next one.
    selected_ = -1;
    invalidate(true);
    return S_OK;
}

// Handles a notice by how much it may have changed: the first group fetches the interfaces again,
// -3 only redoes the layout, -2 detaches, and other codes just repaint. The window may not exist
// yet or may be hidden; then no fetching, layout or repainting is done here, but -2 still
// detaches.
HRESULT COutlineView::OnChanged(DISPID dispID)
{
    HWND window = control_window();
    const bool visible = window && IsWindowVisible(window);
    switch (dispID) {
    case -1:
    case -10:
    case -12:
        if (document_ && visible) {
            if (FAILED(fetch_sheet_faces())) return S_OK;
            // The item columns and drawing attributes may be new objects after an undo step.
            platform::ComPtr<IRostelFieldSet> fields;
            platform::ComPtr<IVeltaDrawAttr> attr;
            // When either query fails, the object held so far stays in use.
            if (SUCCEEDED(document_->QueryInterface(IID_IRostelFieldSet, fields.put_void())) && fields)
                fields_ = fields;
            if (SUCCEEDED(document_->QueryInterface(IID_IVeltaDrawAttr, attr.put_void())) && attr) attr_ = attr;
            if (plan_) plan_->get_ScreenFontSize(&screen_font_size_);
            // A refresh after a save leaves the saved project saved.
            if (scale_) chronoruler::RebuildHolidaysKeepingSavedState(scale_.get());
            relayout();
        }
        break;
    case -3:
        if (document_ && visible) relayout();
        break;
    case -2:
        Detach();
        break;
    default:
        break;
    }
    if (visible) InvalidateRect(window, nullptr, TRUE);
    return S_OK;
}

HRESULT COutlineView::OnMnemonic(MSG*)
{
    HWND window = control_window();
    // The focus must be on the control's own window; a child window holding it, such as the name
    // editor, does not count.
    return window && GetFocus() == window ? S_OK : E_NOTIMPL;
}

HRESULT COutlineView::SetObjectRects(LPCRECT pos, LPCRECT clip)
{
    const HRESULT hr = control_core().set_object_rects(pos, clip);
    if (pos && clip) {
        // The visible part, in the control's own coordinates.
        visible_ = RECT{clip->left - pos->left, clip->top - pos->top, clip->right - pos->left, clip->bottom - pos->top};
        has_visible_ = true;
    }
    return hr;
}

void COutlineView::invalidate(bool erase)
{
    // Attach and Detach may run before the control has a window; then there is nothing to repaint.
    if (HWND window = control_window()) InvalidateRect(window, nullptr, erase ? TRUE : FALSE);
}

// Holds the replaceable frame function in a local static, so it exists from its first use. It
// starts out empty.
OutlineFrameFn& frame_slot()
{
    static OutlineFrameFn frame;
    return frame;
}

// Returns the function that was set before, so that a test can put it back when done.
OutlineFrameFn SetOutlineFrameForTests(OutlineFrameFn frame)
{
    return std::exchange(frame_slot(), std::move(frame));
}

}  // namespace treepane
