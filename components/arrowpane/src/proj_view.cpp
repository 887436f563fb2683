/*
 * Binds the network view to a project document and holds the settings, selection state and control
 * plumbing around it. Attach drops any former document, fetches the new one's interfaces, copies
 * its drawing attributes and subscribes to its property notices; OnChanged answers those notices
 * by clearing, re-fetching, repainting or detaching. Detach undoes the binding and also runs when
 * the window is destroyed. The input mode, the current layer's current node and the status text
 * move together, so that a half-finished chain of clicks ends with its mode. Steps that need a
 * window check for one first, and only the control's extent is persisted here.
 */
#include "proj_view.h"
#include "arrowpane_strings.h"

#include <common/stream_io.h>
#include <platform/com/color.h>
#include <platform/com/ole.h>
#include <platform/com/runtime.h>
#include <platform/gdi/api.h>
#include <platform/ui/controls.h>
#include <platform/ui/menu.h>
#include <platform/ui/window.h>

#include <algorithm>
#include <chronoruler/holiday_refresh.h>
#include <chronoruler/iqtimescale.h>
#include <cstdint>
#include <mutex>
#include <penline/ids.h>
#include <penline/iqline2.h>
#include <penline/iqrect2.h>
#include <penline/iveltadrawhelper.h>
#include <presetta/iqcalset.h>
#include <presetta/irostelfieldset.h>
#include <presetta/iveltadrawattr.h>
#include <presetta/iveltasystem.h>
#include <revertix/revertix.h>
#include <shellmate/islmshelhelper.h>
#include <rostelstore/irostel.h>
#include <schedra/iplanwork.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojlayers.h>
#include <schedra/iprojobject.h>
#include <schedra/iqsheetdc.h>

#include "module_bitmaps.h"
#include "module_state.h"
#include "view_geometry.h"

namespace arrowpane {

using platform::ComPtr;

namespace {

// The common body of the simple property getters: a null out pointer gives E_POINTER, otherwise
// the member's value is copied out.
template <typename T> HRESULT answer_value(T* out, T value)
{
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
}

// A private copy of an attribute (IQLine2 or IQRect2); none when the source has no such face.
template <typename I> ComPtr<I> clone_attribute(IUnknown* source)
{
    ComPtr<I> face;
    ComPtr<IUnknown> copy;
    // The condition relies on its left-to-right order: the QueryInterface in the middle fills face
    // before Clone is called through it.
    if (!source || FAILED(source->QueryInterface(uuidof<I>(), face.put_void())) || FAILED(face->Clone(copy.put())))
        return {};
    return copy.query<I>();
}

bool is_creation_mode(SHORT mode)
{
    return mode == 1 || mode == 2 || mode == 3 || mode == 7;
}

// COM promises one fixed pointer per object only for IUnknown, so two references can be compared
// for sameness only after this query.
ComPtr<IUnknown> identity_of(IUnknown* object)
{
    ComPtr<IUnknown> id;
    if (object) object->QueryInterface(IID_IUnknown, id.put_void());
    return id;
}

}  // namespace

// The table is a function-local static, built on the first call, so the returned span stays valid
// afterwards. The number in each entry is the member's dispatch id, which late-bound callers may
// have stored: a number has to stay with its name, while the order of the entries already departs
// from the order of the ids.
std::span<const platform::DispMember> CProjView::dispatch_table(const IProjView*)
{
    using C = CProjView;
    using namespace platform;
    static const DispMember table[] = {
        disp_method<&C::Attach>(1, u"Attach"),
        disp_method<&C::Detach>(2, u"Detach"),
        disp_method<&C::Reflesh>(3, u"Reflesh"),
        disp_property<&C::get_IsActivatePropertyPage, &C::put_IsActivatePropertyPage>(4, u"IsActivatePropertyPage",
                                                                                      VT_I4),
        disp_method<&C::AttachShellmate>(5, u"AttachShellmate"),
        disp_method<&C::DetachShellmate>(6, u"DetachShellmate"),
        disp_property<&C::get_InputMode, &C::put_InputMode>(7, u"InputMode", VT_I2),
        disp_property<&C::get_LineStyle, &C::put_LineStyle>(8, u"LineStyle", VT_I2),
        disp_property<&C::get_LineShape, &C::put_LineShape>(9, u"LineShape", VT_I2),
        disp_method<&C::SetSystemUnknown>(10, u"SetSystemUnknown"),
        disp_method<&C::Init>(11, u"Init"),
        disp_property<&C::get_NetDrawAttribute, &C::put_NetDrawAttribute>(22, u"NetDrawAttribute", VT_UNKNOWN),
        disp_property<&C::get_BarDrawAttribute, &C::put_BarDrawAttribute>(23, u"BarDrawAttribute", VT_UNKNOWN),
        disp_property<&C::get_IsWorkDays, &C::put_IsWorkDays>(35, u"IsWorkDays", VT_I4),
        disp_property_get<&C::get_LimitDate>(43, u"LimitDate", VT_DATE),
        disp_property<&C::get_AreaZoom, &C::put_AreaZoom>(44, u"AreaZoom", VT_I4),
        disp_property<&C::get_IsItemExpand, &C::put_IsItemExpand>(45, u"IsItemExpand", VT_I4),
        disp_method<&C::AttachBrowser>(66, u"AttachBrowser"),
        disp_method<&C::DetachBrowser>(67, u"DetachBrowser"),
        disp_property<&C::get_IsItemCombo, &C::put_IsItemCombo>(76, u"IsItemCombo", VT_I4),
        // The selection as a whole, and the look of the selected objects.
        disp_property_get<&C::get_CanCut>(12, u"CanCut", VT_I4),
        disp_property_get<&C::get_CanCopy>(13, u"CanCopy", VT_I4),
        disp_property_get<&C::get_CanPaste>(14, u"CanPaste", VT_I4),
        disp_method<&C::DoCut>(15, u"DoCut"),
        disp_method<&C::DoCopy>(16, u"DoCopy"),
        disp_method<&C::DoPaste>(17, u"DoPaste"),
        disp_property<&C::get_SelectedFont, &C::put_SelectedFont>(18, u"SelectedFont", VT_DISPATCH, disp_font),
        disp_method<&C::ResetSelection>(19, u"ResetSelection"),
        disp_method<&C::ChangeSelectedFont>(20, u"ChangeSelectedFont"),
        disp_method<&C::ChangeSelectedActivityStyle>(21, u"ChangeSelectedActivityStyle"),
        disp_method_byref<&C::GetSelectedFontAttr>(24, u"GetSelectedFontAttr"),
        disp_method_byref<&C::GetDefaultNetAttr>(25, u"GetDefaultNetAttr"),
        disp_method_byref<&C::GetSelectedNetAttr>(26, u"GetSelectedNetAttr"),
        disp_method<&C::ChangeSelectedNetAttr>(27, u"ChangeSelectedNetAttr"),
        disp_method_byref<&C::GetDefaultBarAttr>(28, u"GetDefaultBarAttr"),
        disp_method_byref<&C::GetSelectedBarAttr>(29, u"GetSelectedBarAttr"),
        disp_method<&C::ChangeSelectedBarAttr>(30, u"ChangeSelectedBarAttr"),
        disp_method_byref<&C::SelectColor>(31, u"SelectColor"),
        disp_method<&C::ChangeSelectedFontFace>(32, u"ChangeSelectedFontFace"),
        disp_method<&C::ChangeSelectedFontSize>(33, u"ChangeSelectedFontSize"),
        disp_method<&C::ChangeSelectedActColor>(34, u"ChangeSelectedActColor"),
        disp_method<&C::DoSelectedCut>(36, u"DoSelectedCut"),
        disp_method<&C::DoSelectedCopy>(37, u"DoSelectedCopy"),
        disp_property_get<&C::get_IsExistSelection>(38, u"IsExistSelection", VT_I4),
        disp_method<&C::DoSelectedDelete>(39, u"DoSelectedDelete"),
        disp_method<&C::DoSelectAll>(40, u"DoSelectAll"),
        disp_method<&C::ChangeSelectedFontColor>(41, u"ChangeSelectedFontColor"),
        disp_method_byref<&C::GetSelectedFontColor>(42, u"GetSelectedFontColor"),
        disp_method<&C::_changeSelectedFontColor>(46, u"_changeSelectedFontColor"),
        disp_property<&C::get_IsSelectedFontBold, &C::put_IsSelectedFontBold>(47, u"IsSelectedFontBold", VT_I4),
        disp_property<&C::get_IsSelectedFontItalic, &C::put_IsSelectedFontItalic>(48, u"IsSelectedFontItalic", VT_I4),
        disp_property<&C::get_IsSelectedFontUnderline, &C::put_IsSelectedFontUnderline>(49, u"IsSelectedFontUnderline",
                                                                                        VT_I4),
        disp_property<&C::get_IsSelectedFontStrikethrough, &C::put_IsSelectedFontStrikethrough>(
            50, u"IsSelectedFontStrikethrough", VT_I4),
        disp_method<&C::ChangeSelectedBarStyle>(51, u"ChangeSelectedBarStyle"),
        disp_method_byref<&C::GetSelectedBarStyle>(52, u"GetSelectedBarStyle"),
        disp_method_byref<&C::GetDefaultBarStyle>(53, u"GetDefaultBarStyle"),
        disp_method<&C::ChangeSelectedNodeStyle>(54, u"ChangeSelectedNodeStyle"),
        disp_method_byref<&C::GetSelectedNodeStyle>(55, u"GetSelectedNodeStyle"),
        disp_method_byref<&C::GetDefaultNodeStyle>(56, u"GetDefaultNodeStyle"),
        disp_method<&C::ChangeSelectedCmtStyle>(57, u"ChangeSelectedCmtStyle"),
        disp_method_byref<&C::GetSelectedCmtStyle>(58, u"GetSelectedCmtStyle"),
        disp_method_byref<&C::GetDefaultCmtStyle>(59, u"GetDefaultCmtStyle"),
        disp_method<&C::ChangeSelectedCmtFrame>(60, u"ChangeSelectedCmtFrame"),
        disp_method_byref<&C::GetSelectedCmtFrame>(61, u"GetSelectedCmtFrame"),
        disp_method_byref<&C::GetDefaultCmtFrame>(62, u"GetDefaultCmtFrame"),
        disp_method_byref<&C::_getSelectionCountEx>(63, u"_getSelectionCountEx"),
        disp_method_byref<&C::GetSelectionCountEx>(64, u"GetSelectionCountEx"),
        disp_method<&C::GetTypedSelection>(65, u"GetTypedSelection", VT_UNKNOWN),
        disp_method<&C::ChangeSelectedActStyle>(68, u"ChangeSelectedActStyle"),
        disp_method_byref<&C::GetSelectedActStyle>(69, u"GetSelectedActStyle"),
        disp_method_byref<&C::GetDefaultActStyle>(70, u"GetDefaultActStyle"),
        disp_method<&C::ChangeSelectedBarShadow>(71, u"ChangeSelectedBarShadow"),
        disp_method_byref<&C::GetSelectedBarShadow>(72, u"GetSelectedBarShadow"),
        disp_method_byref<&C::GetDefaultBarShadow>(73, u"GetDefaultBarShadow"),
        disp_method<&C::ChangeSelectedURL>(74, u"ChangeSelectedURL"),
        disp_method<&C::GetSelectedURL>(75, u"GetSelectedURL", VT_BSTR),
        disp_method<&C::ChangeSelectedActNeed>(77, u"ChangeSelectedActNeed"),
        disp_method<&C::GetSelectedActNeed>(78, u"GetSelectedActNeed", VT_I4),
    };
    return table;
}

// Gets from an interface pointer to the implementing class. Another implementation of IProjView
// fails the dynamic_cast and gives null. The result carries no reference, as face releases its own
// on return, so the caller's object must stay alive while it is used.
CProjView* CProjView::internal(IUnknown* object)
{
    ComPtr<IProjView> face;
    if (!object || FAILED(object->QueryInterface(IID_IProjView, face.put_void()))) return nullptr;
    return dynamic_cast<CProjView*>(face.get());
}

CProjView::CProjView()
{
    pens_[0].reset(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNFACE)));
    pens_[1].reset(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNFACE)));
    pens_[2].reset(CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
    pens_[3].reset(CreatePen(PS_SOLID, 2, RGB(0, 255, 0)));
    // The colours are matched to brushes_ by position, and the painters pick brushes by index, so
    // a new colour belongs at the end. The loop runs over brushes_.size(), which must not exceed
    // the seven entries here.
    const COLORREF brush_colours[] = {GetSysColor(COLOR_APPWORKSPACE),
                                      RGB(24, 24, 24),
                                      RGB(64, 64, 0),
                                      RGB(48, 48, 0),
                                      RGB(0, 128, 128),
                                      RGB(96, 0, 96),
                                      RGB(0, 128, 0)};
    for (std::size_t i = 0; i < brushes_.size(); ++i)
        brushes_[i].reset(CreateSolidBrush(brush_colours[i]));
    accelerators_ = CreateViewAccelerators();
    control_core().accelerators = accelerators_;
    // These flags tell the container that the control wants Return and Escape for itself, so the
    // keys do not trigger the container's default or cancel button.
    control_core().control_flags = CTRLINFO_EATS_RETURN | CTRLINFO_EATS_ESCAPE;
    for (std::size_t i = 0; i < bitmaps_.size(); ++i)
        bitmaps_[i].reset(LoadModuleBitmap(kViewBitmaps[i]));
}

CProjView::~CProjView()
{
    // Emptied explicitly, because the parts of this layer hold one another and would not go away
    // just by dropping the view's reference.
    DiscardSelectionLayer();
    if (accelerators_) DestroyAcceleratorTable(accelerators_);
}

HRESULT CProjView::final_construct()
{
    // A view without a draw helper still exists: its painters and hit tests skip what needs it.
    CoCreateInstance(CLSID_VeltaDrawHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IVeltaDrawHelper,
                     draw_helper_.put_void());
    return S_OK;
}

IUnknown* CProjView::identity_for_notices()
{
    return controlling_unknown();
}

// ---- attaching ----

HRESULT CProjView::Attach(IUnknown* pUnk)
{
    // Attaching the same document again is a success that changes nothing: selection, pending
    // state and subscription stay. The plain pointer comparison works because document_ was itself
    // obtained as IUnknown.
    if (document_ && pUnk && identity_of(pUnk).get() == document_.get()) return S_OK;
    // The old document is let go before the new pointer is checked, so Attach with null detaches
    // and then returns E_POINTER.
    if (const HRESULT hr = Detach(); FAILED(hr)) return hr;
    if (!pUnk) return E_POINTER;
    if (const HRESULT hr = pUnk->QueryInterface(IID_IUnknown, document_.put_void()); FAILED(hr)) return hr;
    auto plan = document_.query<IPlanwork>();
    if (!plan) return E_NOINTERFACE;
    // Read before the faces are taken, so the view mode is known early and an input mode that does
    // not go with it has already fallen back to 0.
    read_view_settings();
    if (const HRESULT hr = take_document_faces(); FAILED(hr)) return hr;
    if (const HRESULT hr = document_->QueryInterface(IID_IVeltaDrawAttr, draw_attr_.put_void()); FAILED(hr)) return hr;
    // The attributes lent by the drawing attributes are copied: new activities and bars get
    // private copies that the user's choices change.
    IUnknown* line = nullptr;  // lent by the drawing attributes
    if (SUCCEEDED(draw_attr_->get_QLines(0, &line))) net_draw_attr_ = clone_attribute<IQLine2>(line);
    IUnknown* box = nullptr;
    if (SUCCEEDED(draw_attr_->get_QRects(0, &box))) bar_draw_attr_ = clone_attribute<IQRect2>(box);
    // The plan's defaults become the view's current style and shape; put_LineStyle and
    // put_LineShape write later choices back to the plan.
    plan->get_DefLineStyle(&line_style_);
    plan->get_DefLineShape(&line_shape_);
    show_scroll_bars(true);
    // A chain of clicks starts at the node clicked first: a current node the project kept from an
    // earlier session (it is stored with the file) would join the first click to it, backwards
    // across the sheet.
    clear_current_nodes(plan.get());

    ComPtr<IConnectionPointContainer> container = document_.query<IConnectionPointContainer>();
    ComPtr<IConnectionPoint> point;
    // hr carries the first failure: a document without connection points gives E_NOINTERFACE, and
    // Advise is tried only on a point that was found.
    HRESULT hr = container ? container->FindConnectionPoint(IID_IPropertyNotifySink, point.put()) : E_NOINTERFACE;
    if (SUCCEEDED(hr)) hr = point->Advise(identity_for_notices(), &advise_cookie_);
    if (FAILED(hr)) {
        // A view that hears no notices would show a stale document: it lets it go at once.
        advise_cookie_ = 0;
        // With the cookie at 0, Detach skips Unadvise. Its own result is dropped, so the caller
        // gets the subscription error.
        Detach();
    } else {
        ShowModeStatus();
    }
    return hr;
}

// Works with or without a document: the selection is cleared and the scroll bars are hidden in
// both cases, so Attach can call it on a fresh view and WM_DESTROY can call it after an earlier
// detach.
HRESULT CProjView::Detach()
{
    ClearSelectionState();
    // The temporary layer made from this document's selection (a rubber band's catch) goes with
    // it: its parts hold one another, and only emptying the layer lets them go.
    DiscardSelectionLayer();
    if (document_) {
        // The subscription is ended while document_ is still set, because the connection point has
        // to be found again through it. A zero cookie means there is no subscription to end.
        if (advise_cookie_) {
            ComPtr<IConnectionPointContainer> container = document_.query<IConnectionPointContainer>();
            ComPtr<IConnectionPoint> point;
            if (container && SUCCEEDED(container->FindConnectionPoint(IID_IPropertyNotifySink, point.put())))
                point->Unadvise(advise_cookie_);
        }
        advise_cookie_ = 0;
        view_mode_ = 0;
        // What the paints kept of this document's networks goes with it.
        paint_.visibilities.clear();
        paint_.progress_lines.clear();
        document_ = nullptr;
        release_document_faces();
        draw_attr_ = nullptr;
        net_draw_attr_ = nullptr;
        bar_draw_attr_ = nullptr;
    }
    show_scroll_bars(false);
    return S_OK;
}

// Sets the current node of the plan's layers to none. It reports no failure: with a null plan or
// no layer collection it does nothing, and Attach carries on.
void CProjView::clear_current_nodes(IPlanwork* plan)
{
    ComPtr<IUnknown> layers;
    if (!plan || FAILED(plan->get_Layers(layers.put())) || !layers) return;
    ForEachMember<IProjLayers>(layers.get(), [](IUnknown* member) {
        ComPtr<IProjLayer> layer;
        if (SUCCEEDED(member->QueryInterface(IID_IProjLayer, layer.put_void())) && layer) layer->put_CurrentNode(nullptr);
        return true;
    });
}

// Fetches the four interfaces the view uses all the time and stops at the first one missing,
// returning that error. Those after it are then not filled, so a caller that replaces old faces
// releases them first.
HRESULT CProjView::take_document_faces()
{
    if (const HRESULT hr = document_->QueryInterface(IID_IQSheetDC, sheet_.put_void()); FAILED(hr)) return hr;
    if (const HRESULT hr = document_->QueryInterface(IID_IQTimeScale, time_scale_.put_void()); FAILED(hr)) return hr;
    if (const HRESULT hr = document_->QueryInterface(IID_IQCalSet, cal_set_.put_void()); FAILED(hr)) return hr;
    return document_->QueryInterface(IID_IRostelFieldSet, field_set_.put_void());
}

void CProjView::release_document_faces()
{
    sheet_ = nullptr;
    time_scale_ = nullptr;
    cal_set_ = nullptr;
    field_set_ = nullptr;
}

// Refreshes the view mode and the screen font size from the plan; Attach and OnChanged both use
// it. Without a plan the old values stay.
void CProjView::read_view_settings()
{
    auto plan = document_.query<IPlanwork>();
    if (!plan) return;
    plan->get_ViewMode(&view_mode_);
    // While the plan's view mode is above 0, input modes 1, 2, 3 and 7 fall back to 0: mode 2
    // becomes 0, while mode 4 stays.
    if (view_mode_ > 0 && is_creation_mode(input_mode_)) input_mode_ = 0;
    plan->get_ScreenFontSize(&screen_font_size_);
}

// The three counters are zeroed with the list because GetSelectionCountEx reports them without
// looking at selection_. The anchor -1 stands for no row, as row numbers start at 0.
void CProjView::ClearSelectionState()
{
    selection_.clear();
    selected_rows_.clear();
    selected_acts_ = selected_nodes_ = selected_comments_ = 0;
    row_anchor_ = -1;
    hover_region_.reset();
}

// ---- change notices ----

HRESULT CProjView::OnChanged(DISPID dispID)
{
    // Code -5 clears the selection and stops there without a repaint; -2 lets the document go.
    // Code -12 clears the selection and falls through to -10 and -1, which fetch the faces anew.
    // Those fall through in turn to the default, so they and any other code end with the settings
    // read, the layout updated and the window redrawn.
    switch (dispID) {
    case -5:
        if (auto plan = document_.query<IPlanwork>()) plan->ResetCurrentContents();
        ClearSelectionState();
        return S_OK;
    case -2:
        return Detach();
    case -12:
        if (auto plan = document_.query<IPlanwork>()) plan->ResetCurrentContents();
        ClearSelectionState();
        [[fallthrough]];
    case -10:
    case -1:
        if (document_) {
            // The old faces are released first, so a failure part of the way leaves the remaining
            // ones empty instead of mixing old and new. That failure also returns before the
            // layout and the repaint, which rely on these faces.
            release_document_faces();
            if (const HRESULT hr = take_document_faces(); FAILED(hr)) return hr;
            rebuild_holidays_keeping_saved_state();
        }
        [[fallthrough]];
    default:
        read_view_settings();
        // The layout has to be current before the next call, because redraw_now paints before it
        // returns.
        UpdateLayout();
        redraw_now();
        return S_OK;
    }
}

void CProjView::rebuild_holidays_keeping_saved_state()
{
    chronoruler::RebuildHolidaysKeepingSavedState(time_scale_.get());
}

// RDW_UPDATENOW has the window painted inside this call, whereas invalidate only marks it and
// leaves the painting to a later WM_PAINT. Without a live window both do nothing.
void CProjView::redraw_now()
{
    if (HWND hwnd = control_window(); IsWindow(hwnd))
        RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CProjView::invalidate(bool erase)
{
    if (HWND hwnd = control_window(); IsWindow(hwnd)) InvalidateRect(hwnd, nullptr, erase);
}

// With as_self the plan gets the same identity that Attach gave to Advise; otherwise it gets null
// along with the code.
void CProjView::request_notify(LONG code, bool as_self)
{
    if (auto plan = document_.query<IPlanwork>()) plan->RequestNotify(as_self ? identity_for_notices() : nullptr, code);
}

void CProjView::show_scroll_bars(bool show)
{
    if (HWND hwnd = control_window(); IsWindow(hwnd)) {
        ShowScrollBar(hwnd, SB_HORZ, show);
        ShowScrollBar(hwnd, SB_VERT, show);
    }
}

// ---- simple members ----

HRESULT CProjView::Reflesh()
{
    // Queues a repaint without erasing the background. Nothing is read from the document again,
    // unlike the path through OnChanged.
    invalidate(false);
    return S_OK;
}

HRESULT CProjView::get_IsActivatePropertyPage(LONG* pVal)
{
    return answer_value(pVal, activate_property_page_);
}

HRESULT CProjView::put_IsActivatePropertyPage(LONG newVal)
{
    activate_property_page_ = newVal;
    return S_OK;
}

// The old helper goes first, so null, or an object without the interface, leaves the view with
// none. Null counts as success. AttachBrowser and SetSystemUnknown follow the same pattern.
HRESULT CProjView::AttachShellmate(IUnknown* pUnk)
{
    shell_helper_ = nullptr;
    if (!pUnk) return S_OK;
    return pUnk->QueryInterface(IID_ISLMShelHelper, shell_helper_.put_void());
}

HRESULT CProjView::DetachShellmate()
{
    shell_helper_ = nullptr;
    return S_OK;
}

HRESULT CProjView::AttachBrowser(IUnknown* pUnk)
{
    browser_ = nullptr;
    if (!pUnk) return S_OK;
    return pUnk->QueryInterface(IID_IProjViewBrowser, browser_.put_void());
}

HRESULT CProjView::DetachBrowser()
{
    browser_ = nullptr;
    return S_OK;
}

HRESULT CProjView::get_InputMode(SHORT* pVal)
{
    return answer_value(pVal, input_mode_);
}

// Takes its decisions in a fixed order: range check, refusal because of the view mode, toggling
// off, clean-up of the mode being left, and only then the new mode with what it needs. The
// clean-up tests input_mode_ and so has to run before the new value is stored.
HRESULT CProjView::put_InputMode(SHORT newVal)
{
    // Going through an unsigned type lets one comparison reject both ends: -1 becomes 65535 and
    // fails like 9 does.
    const auto mode = static_cast<std::uint16_t>(newVal);
    if (mode > 8) return E_INVALIDARG;
    // Whatever mode results, the status bar names it.
    struct ShowModeAfter {
        // The destructor runs on each return below, when input_mode_ has its final value. The
        // range error above returns before this object exists and leaves the status text alone.
        CProjView& view;
        ~ShowModeAfter() { view.ShowModeStatus(); }
    } show_mode_after{*this};
    // While the view mode is above 0, these six modes are refused: the mode becomes 0 and S_FALSE
    // tells the caller so. Modes 0, 4 and 7 go on.
    const bool creates = mode == 1 || mode == 2 || mode == 3 || mode == 5 || mode == 6 || mode == 8;
    if (creates && view_mode_ > 0) {
        input_mode_ = 0;
        return S_FALSE;
    }
    // The toggling modes: pressing them again leaves them.
    if ((input_mode_ == 5 && mode == 5) || (input_mode_ == 7 && mode == 7)) {
        // Both toggles share this exit. The outline nodes are collected state that must not
        // outlive the mode.
        outline_nodes_.clear();
        input_mode_ = 0;
        invalidate(true);
        return S_OK;
    }
    // Reached with mode 7 only when another mode follows, as 7 after 7 has already returned above.
    if (input_mode_ == 7) outline_nodes_.clear();
    // Leaving single input ends its chain: coming back must not draw from an old start node.
    if (input_mode_ == 1 && mode != 1) EndPendingStart();
    input_mode_ = static_cast<SHORT>(mode);
    if (mode == 4) {
        // The progress-line mode needs the progress line: it is switched on as one undo step.
        if (auto layer = CurrentLayer()) {
            LONG shown = 0;
            layer->get_IsActualLine(&shown);
            // A progress line that is already shown is left alone, so entering the mode then adds
            // no empty undo step.
            if (!shown) {
                auto engine = document_.query<IQCmdProc>();
                // The semaphore is raised before the change and lowered before Commit, the same
                // bracket NetStep makes. A document without an undo engine still gets its line,
                // just without a step.
                if (engine) engine->SetSemapho(1);
                layer->put_IsActualLine(1);
                if (engine) {
                    engine->SetSemapho(0);
                    engine->Commit();
                }
                // Announced only after the step is committed, so that listeners meet the finished
                // change.
                layer->NotifyChanged(-1);
            }
        }
    }
    invalidate(true);
    return S_OK;
}

HRESULT CProjView::get_LineStyle(SHORT* pVal)
{
    return answer_value(pVal, line_style_);
}

HRESULT CProjView::put_LineStyle(SHORT newVal)
{
    // Styles 0 to 5 are accepted; the unsigned cast turns negative values into large ones, which
    // fail too.
    if (static_cast<std::uint16_t>(newVal) > 5) return E_INVALIDARG;
    line_style_ = newVal;
    // The choice also becomes the plan's default, which Attach reads back for the next view of the
    // document. Without a document only the view remembers it.
    if (auto plan = document_.query<IPlanwork>()) plan->put_DefLineStyle(newVal);
    return S_OK;
}

HRESULT CProjView::get_LineShape(SHORT* pVal)
{
    return answer_value(pVal, line_shape_);
}

HRESULT CProjView::put_LineShape(SHORT newVal)
{
    // Shapes run from 0 to 6, one more than the styles, with the same unsigned check against
    // negative values.
    if (static_cast<std::uint16_t>(newVal) > 6) return E_INVALIDARG;
    line_shape_ = newVal;
    if (auto plan = document_.query<IPlanwork>()) plan->put_DefLineShape(newVal);
    return S_OK;
}

HRESULT CProjView::SetSystemUnknown(IUnknown* pSystemUnk)
{
    system_ = nullptr;
    if (!pSystemUnk) return S_OK;
    return pSystemUnk->QueryInterface(IID_IVeltaSystem, system_.put_void());
}

// Looks up the container's frame window through the in-place site, so the control needs its client
// site first; without one the result is E_UNEXPECTED.
HRESULT CProjView::Init()
{
    // The handles are cleared before anything can fail, so an error leaves no stale windows
    // behind. The shell helper goes as well, so AttachShellmate has to be called after Init to
    // have an effect.
    shell_helper_ = nullptr;
    frame_window_ = frame_parent_ = nullptr;
    IOleClientSite* client = control_core().client_site();
    if (!client) return E_UNEXPECTED;
    ComPtr<IOleInPlaceSite> site;
    if (const HRESULT hr = client->QueryInterface(IID_IOleInPlaceSite, site.put_void()); FAILED(hr)) return hr;
    ComPtr<IOleInPlaceFrame> frame;
    ComPtr<IOleInPlaceUIWindow> doc_window;
    RECT pos{}, clip{};
    OLEINPLACEFRAMEINFO info{};
    // The structure's cb field must hold its size before the call. With 8-byte handles the fields
    // take 4 + 4 + 8 + 8 + 4 = 28 bytes, padded to 32.
    info.cb = 32;
    if (const HRESULT hr = site->GetWindowContext(frame.put(), doc_window.put(), &pos, &clip, &info); FAILED(hr))
        return hr;
    if (!frame) return E_FAIL;
    HWND window = nullptr;
    if (const HRESULT hr = frame->GetWindow(&window); FAILED(hr)) return hr;
    frame_window_ = window;
    frame_parent_ = GetParent(window);
    return S_OK;
}

// Finds the frame anew for each changed text, so it does not depend on Init having run. A
// container without an in-place site or a frame is passed over silently.
void CProjView::ShowStatusText(std::u16string_view text)
{
    // Repeated requests for the same text end here, which lets callers ask freely without going to
    // the container each time.
    if (text == status_shown_) return;
    IOleClientSite* client = control_core().client_site();
    ComPtr<IOleInPlaceSite> site;
    if (!client || FAILED(client->QueryInterface(IID_IOleInPlaceSite, site.put_void())) || !site) return;
    ComPtr<IOleInPlaceFrame> frame;
    ComPtr<IOleInPlaceUIWindow> doc_window;
    RECT pos{}, clip{};
    OLEINPLACEFRAMEINFO info{};
    info.cb = 32;
    if (FAILED(site->GetWindowContext(frame.put(), doc_window.put(), &pos, &clip, &info)) || !frame) return;
    // Remembered only once a frame has been found, so a text that could not be shown is tried
    // again at the next request. The frame is given the member's buffer, which is null-terminated,
    // as a string_view need not be.
    status_shown_ = std::u16string(text);
    frame->SetStatusText(reinterpret_cast<LPCOLESTR>(status_shown_.c_str()));
}

// Drops the start node of a chain of clicks and tells whether there was one. The repaint is asked
// for only in that case.
bool CProjView::EndPendingStart()
{
    auto layer = CurrentLayer();
    ComPtr<IUnknown> pending;
    if (layer) layer->get_CurrentNode(pending.put());
    if (!pending) return false;
    // The layer needs no check here: pending can be set only if there was a layer to ask.
    layer->put_CurrentNode(nullptr);
    invalidate(false);
    return true;
}

void CProjView::ShowModeStatus()
{
    const auto mode = static_cast<std::size_t>(input_mode_);
    // The table's size bounds the index, and a negative mode, turned into a huge size_t, is caught
    // by the same test.
    if (mode >= std::size(strings::kModeStatus)) return;
    // Mode 1 has two texts: one for the first click, and one for when a current node already waits
    // to be joined to the next click.
    if (mode == 1 && document_) {
        // A start node waiting for the next click.
        ComPtr<IUnknown> pending;
        if (auto layer = CurrentLayer()) layer->get_CurrentNode(pending.put());
        if (pending) {
            ShowStatusText(strings::kModeStatusPending);
            return;
        }
    }
    ShowStatusText(strings::kModeStatus[mode]);
}

HRESULT CProjView::get_SelectedFont(IFontDisp** pVal)
{
    if (!pVal) return E_POINTER;
    return selected_font_.copy_to(pVal);
}

HRESULT CProjView::put_SelectedFont(IFontDisp* newVal)
{
    selected_font_ = ComPtr<IFontDisp>::borrow(newVal);
    return S_OK;
}

// Having no attribute is not an error: the caller gets S_OK and a null pointer, and has to check
// the pointer.
HRESULT CProjView::get_NetDrawAttribute(IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    return net_draw_attr_ ? net_draw_attr_->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(pVal)) : S_OK;
}

// The view keeps a clone, so later changes to the caller's object do not reach it. Null, or an
// object without IQLine2, clears the attribute and still returns S_OK.
HRESULT CProjView::put_NetDrawAttribute(IUnknown* newVal)
{
    net_draw_attr_ = clone_attribute<IQLine2>(newVal);
    return S_OK;
}

HRESULT CProjView::get_BarDrawAttribute(IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    return bar_draw_attr_ ? bar_draw_attr_->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(pVal)) : S_OK;
}

// Works like the line attribute but needs IQRect2: any other object, or null, leaves the view
// without a bar attribute.
HRESULT CProjView::put_BarDrawAttribute(IUnknown* newVal)
{
    bar_draw_attr_ = clone_attribute<IQRect2>(newVal);
    return S_OK;
}

HRESULT CProjView::get_IsWorkDays(LONG* pVal)
{
    return answer_value(pVal, work_days_);
}

HRESULT CProjView::put_IsWorkDays(LONG newVal)
{
    work_days_ = newVal;
    return S_OK;
}

// A constant that needs no document, so it can be asked before Attach. A null pointer gives
// E_INVALIDARG here, not the E_POINTER of the other getters.
HRESULT CProjView::get_LimitDate(DATE* pVal)
{
    if (!pVal) return E_INVALIDARG;
    // 9999-12-31 23:59:59: the days from 1899-12-30 and the fraction of the last second.
    *pVal = 2958465.0 + 86399.0 / 86400.0;
    return S_OK;
}

HRESULT CProjView::get_AreaZoom(LONG* pVal)
{
    return answer_value(pVal, area_zoom_);
}

HRESULT CProjView::put_AreaZoom(LONG newVal)
{
    area_zoom_ = newVal;
    return S_OK;
}

HRESULT CProjView::get_IsItemExpand(LONG* pVal)
{
    return answer_value(pVal, item_expand_);
}

// Only stores the flag. The column layout and the window are not touched, so the new form shows
// after the next layout update and paint.
HRESULT CProjView::put_IsItemExpand(LONG newVal)
{
    item_expand_ = newVal;
    return S_OK;
}

HRESULT CProjView::get_IsItemCombo(LONG* pVal)
{
    return answer_value(pVal, item_combo_);
}

HRESULT CProjView::put_IsItemCombo(LONG newVal)
{
    item_combo_ = newVal;
    return S_OK;
}

// Counts by walking the selection and asking each object its type, whereas GetSelectionCountEx
// returns the counters kept beside the list.
HRESULT CProjView::_getSelectionCountEx(SHORT* pnSelAct, SHORT* pnSelNode, SHORT* pnSelCmt)
{
    if (!pnSelAct || !pnSelNode || !pnSelCmt) return E_INVALIDARG;
    SHORT counts[3] = {0, 0, 0};  // nodes, activities, comments
    for (IUnknown* object : selection_) {
        ComPtr<IProjObject> face;
        SHORT kind = -1;
        // Objects without IProjObject, or of a type other than 0, 1 or 2, are left out. The range
        // test also protects the index into counts.
        if (object && SUCCEEDED(object->QueryInterface(IID_IProjObject, face.put_void())) &&
            SUCCEEDED(face->get_ObjectType(&kind)) && kind >= 0 && kind <= 2)
            ++counts[kind];
    }
    *pnSelAct = counts[1];
    *pnSelNode = counts[0];
    *pnSelCmt = counts[2];
    return S_OK;
}

// Costs no walk over the selection, but is only as current as the three counters, which every
// change to selection_ has to keep in step.
HRESULT CProjView::GetSelectionCountEx(SHORT* pnSelAct, SHORT* pnSelNode, SHORT* pnSelCmt)
{
    if (!pnSelAct || !pnSelNode || !pnSelCmt) return E_INVALIDARG;
    *pnSelAct = selected_acts_;
    *pnSelNode = selected_nodes_;
    *pnSelCmt = selected_comments_;
    return S_OK;
}

// ---- persistence ----

namespace {

// The stored form: a version word, then the extent in HIMETRIC.
constexpr std::uint16_t kViewRecordVersion = 1;

}  // namespace

HRESULT CProjView::GetClassID(CLSID* pClassID)
{
    if (!pClassID) return E_POINTER;
    *pClassID = CLSID_ProjView;
    return S_OK;
}

// Reads everything into locals first and applies it only when all of it is good, so a short or bad
// stream leaves the extent and the dirty flag as they were.
HRESULT CProjView::load_stream(IStream* pStm)
{
    if (!pStm) return E_POINTER;
    std::uint16_t version = 0;
    std::int32_t cx = 0, cy = 0;
    HRESULT hr = common::read_u16(pStm, version);
    // Any other version word, higher or lower, stops the reading before the extent, since the
    // layout after it is known only for this version.
    if (SUCCEEDED(hr) && version != kViewRecordVersion) hr = STG_E_OLDFORMAT;
    if (SUCCEEDED(hr)) hr = common::read_i32(pStm, cx);
    if (SUCCEEDED(hr)) hr = common::read_i32(pStm, cy);
    // A negative extent is refused; zero in either direction is accepted.
    if (SUCCEEDED(hr) && (cx < 0 || cy < 0)) hr = E_INVALIDARG;
    if (FAILED(hr)) return hr;
    control_core().extent = SIZEL{cx, cy};
    dirty_ = false;
    return S_OK;
}

// Writes the fields in the order load_stream reads them: version, width, height. A change to this
// sequence needs a new version number.
HRESULT CProjView::save_stream(IStream* pStm, BOOL fClearDirty)
{
    if (!pStm) return E_POINTER;
    const SIZEL extent = control_core().extent;
    HRESULT hr = common::write_u16(pStm, kViewRecordVersion);
    if (SUCCEEDED(hr)) hr = common::write_i32(pStm, extent.cx);
    if (SUCCEEDED(hr)) hr = common::write_i32(pStm, extent.cy);
    // The view stays dirty if a write failed or if the caller did not ask for the flag to be
    // cleared, as when a copy is saved.
    if (SUCCEEDED(hr) && fClearDirty) dirty_ = false;
    return hr;
}

// ---- the control plumbing ----

HRESULT CProjView::SetObjectRects(LPCRECT pos, LPCRECT clip)
{
    // With only a clip rectangle, just the clip is remembered and the window stays where it is.
    // With only a position, or neither, nothing happens; each of these cases returns S_OK.
    if (!pos || !clip) {
        if (clip) {
            rc_clip_ = *clip;
            clip_given_ = true;
        }
        return S_OK;
    }
    window_region_.reset();
    // The visible part is the intersection of position and clip. It is empty when an edge meets or
    // passes its opposite.
    const RECT shown{std::max(pos->left, clip->left), std::max(pos->top, clip->top), std::min(pos->right, clip->right),
                     std::min(pos->bottom, clip->bottom)};
    const bool empty = shown.left >= shown.right || shown.top >= shown.bottom;
    const bool whole =
        shown.left == pos->left && shown.top == pos->top && shown.right == pos->right && shown.bottom == pos->bottom;
    // A region is needed only for a partly covered window, and it is relative to the window's
    // corner. Position (100, 50, 500, 350) with clip (100, 80, 400, 350) gives the region (0, 30,
    // 300, 300). Fully visible or fully clipped windows keep no region.
    if (!empty && !whole)
        window_region_.reset(CreateRectRgn(shown.left - pos->left, shown.top - pos->top, shown.right - pos->left,
                                           shown.bottom - pos->top));
    control_core().set_object_rects(pos, clip);
    invalidate(true);
    rc_clip_ = *clip;
    clip_given_ = true;
    return S_OK;
}

HRESULT CProjView::ResizeBorder(LPCRECT rect, IOleInPlaceUIWindow*, BOOL)
{
    // Using the border as both position and clip makes the view fill it with no region. A null
    // border changes nothing, because SetObjectRects then gets two nulls.
    return SetObjectRects(rect, rect);
}

HRESULT CProjView::GetDocument(IUnknown** ppUnk)
{
    if (!ppUnk) return E_FAIL;
    return document_.copy_to(ppUnk);
}

// Returns true when the message was handled here, with result set to 0. Other messages go to
// OnViewMessage, whose answer and result are passed on.
bool CProjView::on_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result)
{
    switch (msg) {
    case WM_HSCROLL:
        OnHScroll(LOWORD(wp), static_cast<short>(HIWORD(wp)));
        break;
    case WM_VSCROLL:
        OnVScroll(LOWORD(wp), static_cast<short>(HIWORD(wp)));
        break;
    case WM_MOUSEWHEEL:
        // The wheel delta is signed and sits in the high word, so the cast to short matters:
        // 0xFF88 has to arrive as -120, not 65416.
        OnMouseWheel(LOWORD(wp), static_cast<short>(HIWORD(wp)));
        break;
    case WM_DESTROY:
        // The document is let go while the window handle still exists, so the notices end before
        // the window does. Returning false leaves the message unclaimed.
        Detach();
        return false;
    default:
        return OnViewMessage(hwnd, msg, wp, lp, result);
    }
    result = 0;
    return true;
}

// ---- the module bitmaps ----

HBITMAP CProjView::view_bitmap(WORD id) const
{
    // bitmaps_ was loaded in the order of kViewBitmaps, so one index serves both. The view keeps
    // ownership of the handle, and callers must not delete it. An unknown id gives null, which
    // DrawCornerBitmap checks for.
    for (std::size_t i = 0; i < kViewBitmaps.size(); ++i)
        if (kViewBitmaps[i] == id) return bitmaps_[i].get();
    return nullptr;
}

}  // namespace arrowpane
