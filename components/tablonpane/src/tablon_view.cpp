/*
 * Connects a form view control to its document, its settings object and the printer service, and
 * routes what comes back from them. Attach stores the document's COM identity, joins or starts an
 * undo history, registers the view as the form's site and subscribes to its change notices.
 * Setters write values into the document or the settings, and OnChanged re-reads them and lays the
 * paper out again. A process-wide list of views lets two views of one form find each other, share
 * a history and pass the site on. ViewInit(0) obtains the printer service, and ViewInit(1), which
 * the destructor also runs, drops every connection.
 */
#include "tablon_view.h"

#include <platform/com/memory.h>
#include <platform/com/runtime.h>
#include <platform/ui/menu.h>
#include <platform/ui/service.h>

#include <algorithm>
#include <tablonpreset/ids.h>

#include "tablonpane_strings.h"

namespace tablonpane {

namespace {

// The drawing tool and the system tool are shared by every view of the process.
SHORT g_tool = 0;
SHORT g_sys_tool = 0;

// The system colour of the application workspace.
constexpr OLE_COLOR kAppWorkspace = 0x8000000C;

}  // namespace

namespace {

// The keys the control hands its container: editing, clipboard, the undo history and the pane
// switches; the container turns them into commands to the control's window.
constexpr WORD kVkF6 = VK_F1 + 5, kVkF7 = VK_F1 + 6;
// Several chords lead to one command: Ctrl+C and Ctrl+Insert both give 57634, and Ctrl+Z and
// Alt+Backspace both give 57643. Each view builds its own accelerator handle from this table.
constexpr ACCEL kAccelerators[] = {
    {FVIRTKEY | FCONTROL, 'C', 57634},        {FVIRTKEY | FCONTROL, VK_INSERT, 57634},
    {FVIRTKEY | FSHIFT, VK_DELETE, 57635},    {FVIRTKEY | FCONTROL, 'X', 57635},
    {FVIRTKEY, VK_DELETE, 32783},             {FVIRTKEY, kVkF7, 32784},
    {FVIRTKEY | FCONTROL, 'V', 57637},        {FVIRTKEY | FSHIFT, VK_INSERT, 57637},
    {FVIRTKEY | FCONTROL | FSHIFT, 'V', 57639}, {FVIRTKEY, VK_RETURN, 32782},
    {FVIRTKEY | FCONTROL, 'Y', 57644},        {FVIRTKEY | FALT, VK_BACK, 57643},
    {FVIRTKEY | FCONTROL, 'Z', 57643},        {FVIRTKEY, VK_F12, 32767},
    {FVIRTKEY, kVkF6, 57680},                 {FVIRTKEY | FSHIFT, kVkF6, 57681},
};

}  // namespace

namespace {

// Every form view of the process: the views of one form share its undo history.
std::vector<CTablonView*>& live_views()
{
    // Holds plain pointers without ownership, so an entry is valid only because the constructor
    // adds it and the destructor removes it.
    static std::vector<CTablonView*> views;
    return views;
}

}  // namespace

CTablonView::CTablonView()
{
    live_views().push_back(this);
    // The member initialiser has already made an empty history. Sharing it counts this view as a
    // sharer, and leave_history relies on that count.
    history_->Share(this);
    accelerators_ = CreateAcceleratorTable(kAccelerators, static_cast<int>(std::size(kAccelerators)));
    control_core().accelerators = accelerators_;
    // Tells the container that Return and Escape belong to the control while it is active, so a
    // dialog does not take them for its default and cancel buttons.
    control_core().control_flags = CTRLINFO_EATS_RETURN | CTRLINFO_EATS_ESCAPE;
}

CTablonView::~CTablonView()
{
    // Must run while the view is still complete: it ends the subscriptions that point at this
    // object and hands the form's site to another view if one shows the form. It may also swap
    // history_ for a fresh one, which is why Unshare follows it.
    ViewInit(1);
    history_->Unshare(this);
    std::erase(live_views(), this);
    // The core's copy of the handle is cleared before the table is destroyed, so it never refers
    // to a dead handle.
    control_core().accelerators = nullptr;
    if (accelerators_) DestroyAcceleratorTable(accelerators_);
}

// Needs document_ to be set already, because views are matched by that pointer. The old history is
// left first; then the first other view of the same form whose history has no engine lends its
// own, and only if none is found does this view's history receive the document through SetCmdProc.
void CTablonView::join_history(IUnknown* document)
{
    leave_history();
    for (CTablonView* other : live_views())
        if (other != this && other->document_ && other->document_.get() == document_.get() &&
            !other->history_->HasEngine()) {
            history_->Unshare(this);
            history_ = other->history_;
            history_->Share(this);
            return;
        }
    history_->SetCmdProc(document);
}

void CTablonView::leave_history()
{
    // With two views on a form the count is 2: the first to leave gets a new empty history and the
    // steps stay with the other. When that one leaves, the count is 1 and its history is simply
    // emptied.
    if (history_->sharers() > 1) {
        history_->Unshare(this);
        history_ = std::make_shared<CCommandProcessor>();
        history_->Share(this);
        return;
    }
    history_->ClearCommands();
}

// Brings this view back in line with a form that was changed through another view: stale selection
// entries go first, then the paper size decides between a full layout and a plain repaint.
void CTablonView::command_shared_change()
{
    if (!document_tablon_) return;
    // What another view took out of the form is no longer selected here.
    std::erase_if(selection_, [this](IUnknown* object) {
        // Starting at -1 means that a successful call which writes no index still counts as an
        // object no longer in the form.
        SHORT index = -1;
        return FAILED(document_tablon_->GetIndex(object, &index)) || index < 0;
    });
    LONG width = 0, height = 0;
    document_tablon_->get_PaperWidth(&width);
    document_tablon_->get_PaperHeight(&height);
    if (width != paper_width_ || height != paper_height_)
        relayout_for_paper();
    else
        invalidate();
}

std::span<const platform::DispMember> CTablonView::dispatch_table(const ITablonView*)
{
    using C = CTablonView;
    using namespace platform;
    // Static, so the returned span stays valid after the call. Each entry ties a dispatch id to a
    // getter and setter pair or to a method, and callers bind to the ids, so existing numbers must
    // stay as they are.
    static const DispMember table[] = {
        disp_property<&C::get_Full, &C::put_Full>(1, u"Full", VT_I4),
        disp_property<&C::get_Grid, &C::put_Grid>(2, u"Grid", VT_I4),
        disp_property<&C::get_CenterLine, &C::put_CenterLine>(3, u"CenterLine", VT_I4),
        disp_property<&C::get_PrinterOffset, &C::put_PrinterOffset>(4, u"PrinterOffset", VT_I4),
        disp_property<&C::get_Scale, &C::put_Scale>(5, u"Scale", VT_I2),
        disp_method<&C::Attach>(6, u"Attach"),
        disp_method<&C::Detach>(7, u"Detach"),
        disp_property<&C::get_Tool, &C::put_Tool>(8, u"Tool", VT_I2),
        disp_property<&C::get_PaperWidth, &C::put_PaperWidth>(11, u"PaperWidth", VT_I4),
        disp_property<&C::get_PaperHeight, &C::put_PaperHeight>(12, u"PaperHeight", VT_I4),
        disp_property<&C::get_GridWidth, &C::put_GridWidth>(13, u"GridWidth", VT_I4),
        disp_property<&C::get_GridHeight, &C::put_GridHeight>(14, u"GridHeight", VT_I4),
        disp_method<&C::SetAspect>(15, u"SetAspect"),
        disp_property<&C::get_CursorPosition, &C::put_CursorPosition>(16, u"CursorPosition", VT_I4),
        disp_method<&C::Undo>(17, u"Undo"),
        disp_method<&C::Redo>(18, u"Redo"),
        disp_property<&C::get_MultiPaper, &C::put_MultiPaper>(56, u"MultiPaper", VT_I4),
    };
    return table;
}

// ---- attaching ---------------------------------------------------------------------------------

HRESULT CTablonView::fail_attach(int which, HRESULT hr)
{
    // The step number counts from 1 and the string array from 0: step 2 shows kAttachFailed[1].
    // Attach passes 1 to 5, so a new step needs a string of its own.
    AfxMessageBox(strings::kAttachFailed[which - 1], MB_OK | MB_ICONEXCLAMATION);
    return hr;
}

// Subscribes this view's OnChanged to the source. Each step runs only if the one before succeeded,
// and the first failure is returned. A null source gives E_POINTER. The cookie must be kept, as
// unadvise needs it to end the subscription.
HRESULT CTablonView::advise(IUnknown* source, DWORD* cookie)
{
    platform::ComPtr<IConnectionPointContainer> container;
    platform::ComPtr<IConnectionPoint> point;
    HRESULT hr = source ? source->QueryInterface(IID_IConnectionPointContainer, container.put_void()) : E_POINTER;
    if (SUCCEEDED(hr)) hr = container->FindConnectionPoint(IID_IPropertyNotifySink, point.put());
    if (SUCCEEDED(hr)) hr = point->Advise(static_cast<IPropertyNotifySink*>(this), cookie);
    return hr;
}

// Safe to repeat: the cookie is taken by reference and set to 0 even when the source is null or
// has no connection point, and a cookie of 0 skips the lookup.
void CTablonView::unadvise(IUnknown* source, DWORD& cookie)
{
    if (cookie && source) {
        platform::ComPtr<IConnectionPointContainer> container;
        platform::ComPtr<IConnectionPoint> point;
        if (SUCCEEDED(source->QueryInterface(IID_IConnectionPointContainer, container.put_void())) &&
            SUCCEEDED(container->FindConnectionPoint(IID_IPropertyNotifySink, point.put())))
            point->Unadvise(cookie);
    }
    cookie = 0;
}

// Compares raw pointers, so unk has to be the object's IUnknown from QueryInterface. Another
// interface pointer of the same object might not match.
bool CTablonView::is_multi(IUnknown* unk) const
{
    return std::any_of(multi_.begin(), multi_.end(), [unk](const auto& m) { return m.get() == unk; });
}

void CTablonView::prepare_form(ITablonDocument* form)
{
    // The form's own InitNew prepares its draw objects. It is asked of the form face, not of the
    // object handed over: a project document answers the form's interface for its form, and its
    // own InitNew would start the whole project afresh and forget its unsaved changes.
    platform::ComPtr<IPersistStreamInit> persist;
    if (form && SUCCEEDED(form->QueryInterface(IID_IPersistStreamInit, persist.put_void())) && persist)
        persist->InitNew();
}

// Replaces the shown form. The old one is let go before the new one is checked, so a null or
// unsuitable object ends with no form attached. The steps after that depend on order: the identity
// is stored first, because the history lookup and the search for other views compare against it.
HRESULT CTablonView::Attach(IUnknown* pUnk)
{
    platform::ComPtr<IUnknown> identity;
    if (pUnk) pUnk->QueryInterface(IID_IUnknown, identity.put_void());
    // COM gives one IUnknown pointer per object, so this recognises the same document whichever
    // interface was passed in. Selection and history then stay untouched.
    if (identity && identity.get() == document_.get()) return S_OK;
    if (multi_.empty()) {
        if (HRESULT hr = Detach(); FAILED(hr)) return fail_attach(1, hr);
    } else {
        // While forms are held through AttachMulti only the current pointers are dropped; a full
        // Detach would also take the site away from a form that is still in multi_.
        document_.reset();
        document_tablon_.reset();
    }
    platform::ComPtr<ITablonDocument> tablon;
    if (!pUnk || FAILED(pUnk->QueryInterface(IID_ITablonDocument, tablon.put_void())) || !tablon)
        return fail_attach(2, E_NOINTERFACE);
    if (!identity) return fail_attach(3, E_NOINTERFACE);
    document_ = identity;
    document_tablon_ = tablon;
    clear_selection();
    join_history(pUnk);
    // Whether another view shows the form already: a second window on it, or the print pages'
    // view of a project whose form pane shows it.
    const bool shown_elsewhere = std::any_of(live_views().begin(), live_views().end(), [this](CTablonView* other) {
        return other != this && other->document_.get() == document_.get();
    });
    // Forms in multi_ had their site set by AttachMulti, so only the single-form case sets it
    // here.
    if (multi_.empty()) {
        if (HRESULT hr = tablon->SetTablonViewSite(static_cast<ITablonView*>(this)); FAILED(hr))
            return fail_attach(4, hr);
    }
    relayout_for_paper();
    // A form another view shows is prepared already, and its InitNew would also clear its dirty
    // state: its unsaved changes would then go without a question.
    if (!shown_elsewhere) prepare_form(tablon.get());
    // A form in multi_ already has a subscription with its cookie in multi_cookies_. A second one
    // would deliver each of its notices twice.
    if (!is_multi(document_.get())) {
        if (HRESULT hr = advise(document_.get(), &document_cookie_); FAILED(hr)) return fail_attach(5, hr);
    }
    return S_OK;
}

HRESULT CTablonView::Detach()
{
    leave_history();
    if (document_) {
        // The form stays the view of another window that shows it, when there is one.
        CTablonView* stays = nullptr;
        // There is no break, so when several views qualify the one created last takes over as the
        // site.
        for (CTablonView* other : live_views())
            if (other != this && other->document_.get() == document_.get()) stays = other;
        if (document_tablon_) document_tablon_->SetTablonViewSite(stays ? static_cast<ITablonView*>(stays) : nullptr);
        // The subscription of a form in multi_ belongs to DetachMulti, so here only the
        // single-form cookie is cleared for it.
        if (!is_multi(document_.get()))
            unadvise(document_.get(), document_cookie_);
        else
            document_cookie_ = 0;
        // Editing is switched back on so that a read-only state set for this form does not carry
        // over to the next.
        can_edit_ = 1;
        document_.reset();
        document_tablon_.reset();
    }
    clear_selection();
    return S_OK;
}

// Adds a form to the held set without making it the shown one; document_ is not touched. Selection
// and history are cleared before the argument is checked, so this happens for a form already held
// or a refused object too.
HRESULT CTablonView::AttachMulti(IUnknown* pUnk)
{
    clear_selection();
    leave_history();
    platform::ComPtr<IUnknown> identity;
    if (pUnk) pUnk->QueryInterface(IID_IUnknown, identity.put_void());
    if (identity && is_multi(identity.get())) return S_OK;
    platform::ComPtr<ITablonDocument> tablon;
    if (!pUnk || FAILED(pUnk->QueryInterface(IID_ITablonDocument, tablon.put_void())) || !tablon || !identity)
        return E_NOINTERFACE;
    if (HRESULT hr = tablon->SetTablonViewSite(static_cast<ITablonView*>(this)); FAILED(hr)) return hr;
    DWORD cookie = 0;
    if (HRESULT hr = advise(identity.get(), &cookie); FAILED(hr)) return hr;
    multi_.push_back(identity);
    // The map key is a plain pointer. It stays valid because multi_ holds a reference to the same
    // object, so the two entries have to be added and removed together.
    multi_cookies_[identity.get()] = cookie;
    prepare_form(tablon.get());
    return S_OK;
}

// Undoes AttachMulti for one form. A null or unsuitable object is ignored with S_OK. When the form
// is also the shown one, its selection is dropped but document_ stays until Detach.
HRESULT CTablonView::DetachMulti(IUnknown* pUnk)
{
    platform::ComPtr<ITablonDocument> tablon;
    platform::ComPtr<IUnknown> identity;
    if (pUnk && SUCCEEDED(pUnk->QueryInterface(IID_ITablonDocument, tablon.put_void())) && tablon &&
        SUCCEEDED(pUnk->QueryInterface(IID_IUnknown, identity.put_void()))) {
        tablon->SetTablonViewSite(nullptr);
        if (auto at = multi_cookies_.find(identity.get()); at != multi_cookies_.end()) {
            unadvise(identity.get(), at->second);
            multi_cookies_.erase(at);
        }
        if (identity.get() == document_.get()) clear_selection();
        std::erase_if(multi_, [&](const auto& m) { return m.get() == identity.get(); });
    }
    return S_OK;
}

HRESULT CTablonView::DetachAll()
{
    leave_history();
    // Runs while multi_ still lists the forms, because Detach asks is_multi which cookie the shown
    // form's subscription uses.
    Detach();
    // DetachMulti erases from multi_, so the loop walks a copy; the copy also keeps the forms
    // alive until the loop ends.
    const auto held = multi_;
    for (const auto& m : held)
        DetachMulti(m.get());
    multi_.clear();
    multi_cookies_.clear();
    can_edit_ = 1;
    return S_OK;
}

HRESULT CTablonView::SetDocument(IUnknown* pDocUnk)
{
    if (!pDocUnk) return E_INVALIDARG;
    platform::ComPtr<ITablonDocument> tablon;
    // Tested before anything is torn down, so an object that is no form leaves the current
    // document, settings and service in place.
    if (FAILED(pDocUnk->QueryInterface(IID_ITablonDocument, tablon.put_void())) || !tablon) return E_NOINTERFACE;
    // Full teardown, then a new printer service. This releases the settings object as well, so it
    // has to be attached again afterwards.
    ViewInit(1);
    ViewInit(0);
    Attach(pDocUnk);
    return S_OK;
}

HRESULT CTablonView::get_TablonDocument(IUnknown** ppUnk)
{
    if (!ppUnk) return E_POINTER;
    *ppUnk = nullptr;
    if (!document_) return E_FAIL;
    return document_.copy_to(ppUnk);
}

// ---- settings ----------------------------------------------------------------------------------

HRESULT CTablonView::AttachAttr(IUnknown* pUnk)
{
    // settings_ holds an ITablonImpl pointer, so both sides are asked for IUnknown before they are
    // compared. Attaching the same object again changes nothing.
    if (pUnk && settings_) {
        platform::ComPtr<IUnknown> a, b;
        pUnk->QueryInterface(IID_IUnknown, a.put_void());
        settings_->QueryInterface(IID_IUnknown, b.put_void());
        if (a && a.get() == b.get()) return S_OK;
    }
    // Comes before the null test, so passing null still releases the current settings and then
    // returns E_POINTER.
    DetachAttr();
    if (!pUnk) return E_POINTER;
    if (HRESULT hr = pUnk->QueryInterface(IID_ITablonImpl, settings_.put_void()); FAILED(hr)) {
        settings_.reset();
        return hr;
    }
    load_view_settings();
    relayout_for_paper();
    return advise(settings_.get(), &settings_cookie_);
}

HRESULT CTablonView::DetachAttr()
{
    unadvise(settings_.get(), settings_cookie_);
    settings_.reset();
    return S_OK;
}

// Refreshes the cached values from the service, the document and the settings, in that order. The
// document has the last word on the grid: with 50 in the document and 20 in the settings, both end
// at 50. Without a document the settings' grid is taken.
void CTablonView::load_view_settings()
{
    if (service_) service_->GetPrinterOffset(&margin_left_, &margin_top_, &margin_right_, &margin_bottom_);
    if (document_tablon_) {
        document_tablon_->get_PaperWidth(&paper_width_);
        document_tablon_->get_PaperHeight(&paper_height_);
        document_tablon_->get_GridWidth(&grid_width_);
        document_tablon_->get_GridHeight(&grid_height_);
    }
    if (!settings_) return;
    settings_->get_Full(&full_);
    settings_->get_Grid(&grid_);
    settings_->get_CenterLine(&center_line_);
    settings_->get_PrinterOffset(&printer_offset_);
    settings_->get_MultiPaper(&multi_paper_);
    settings_->get_Scale(&scale_);
    if (document_tablon_) {
        // Written without NotifyChanged: this method also runs from OnChanged, and a notice sent
        // here would lead straight back into it.
        settings_->put_GridWidth(grid_width_);
        settings_->put_GridHeight(grid_height_);
    } else {
        settings_->get_GridWidth(&grid_width_);
        settings_->get_GridHeight(&grid_height_);
    }
}

HRESULT CTablonView::get_CursorPosition(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    // load_view_settings does not read the cursor position, so it is fetched at each call; without
    // settings the last stored value is answered.
    if (settings_) settings_->get_CursorPosition(&cursor_position_);
    *pVal = cursor_position_;
    return S_OK;
}

HRESULT CTablonView::SetTablonSystemData(IUnknown* pUnk)
{
    if (!pUnk) return E_INVALIDARG;
    platform::ComPtr<ITablonSystem> system;
    if (FAILED(pUnk->QueryInterface(IID_ITablonSystem, system.put_void())) || !system) return S_OK;
    form_font_.reset();
    system->get_FormFont(form_font_.put());
    pens_.load(system.get());
    // The settings object is created on first need and goes through AttachAttr, so its notices
    // reach this view just like those of one supplied by the host.
    if (!settings_) {
        platform::ComPtr<IUnknown> created;
        HRESULT hr =
            CoCreateInstance(CLSID_TablonImpl, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, created.put_void());
        if (SUCCEEDED(hr)) hr = AttachAttr(created.get());
        if (FAILED(hr)) return hr;
    }
    // The settings object is handed over to be filled before the notice goes out, so listeners,
    // this view among them, read the new values.
    if (HRESULT hr = system->GetFormImpl(settings_.get()); FAILED(hr)) return hr;
    settings_->NotifyChanged();
    return S_OK;
}

// The counterpart of SetTablonSystemData: it hands the current settings to the system object. If
// there are no settings yet, or the object is of another kind, nothing happens and S_OK is
// returned.
HRESULT CTablonView::GetTablonSystemData(IUnknown* pUnk)
{
    if (!pUnk) return E_INVALIDARG;
    platform::ComPtr<ITablonSystem> system;
    if (FAILED(pUnk->QueryInterface(IID_ITablonSystem, system.put_void())) || !system || !settings_) return S_OK;
    if (HRESULT hr = system->SetFormImpl(settings_.get()); FAILED(hr)) return hr;
    return S_OK;
}

// ---- paper and grid ----------------------------------------------------------------------------

void CTablonView::relayout_for_paper()
{
    // Without a document there is no layout and the relayout counter stays put. With one, its
    // paper size replaces the cached fields, so the document's answer wins over whatever a setter
    // has just stored.
    if (!document_tablon_) return;
    document_tablon_->get_PaperWidth(&paper_width_);
    document_tablon_->get_PaperHeight(&paper_height_);
    ++relayouts_;
    relayout_window();
}

// The value goes to the document first and is then read back by the layout. Without a document it
// only stays in the field.
HRESULT CTablonView::put_PaperWidth(LONG newVal)
{
    paper_width_ = newVal;
    if (document_tablon_) document_tablon_->put_PaperWidth(newVal);
    relayout_for_paper();
    return S_OK;
}

HRESULT CTablonView::put_PaperHeight(LONG newVal)
{
    paper_height_ = newVal;
    if (document_tablon_) document_tablon_->put_PaperHeight(newVal);
    relayout_for_paper();
    return S_OK;
}

HRESULT CTablonView::put_grid(LONG newVal, bool width)
{
    if (newVal < kMinGrid || newVal > kMaxGrid) return E_INVALIDARG;
    // Rounds to the nearest ten: 44 becomes 40 and 45 becomes 50. Since the limits 10 and 200 are
    // tens themselves, the result cannot leave the range.
    const LONG value = (newVal + 5) / 10 * 10;
    LONG& field = width ? grid_width_ : grid_height_;
    if (!settings_) {
        field = value;
        return S_OK;
    }
    // Nest(true) opens the step and Nest(false) with Commit closes it. The store command is added
    // before the values change, so that undo has the old state to return to.
    history_->Nest(true);
    // With the document's own undo engine the step is its snapshot: none is taken here.
    if (!history_->HasEngine()) history_->Add(std::make_unique<CCommandTablonstore>(this));
    if (width) {
        settings_->put_GridWidth(value);
        if (document_tablon_) document_tablon_->put_GridWidth(value);
    } else {
        settings_->put_GridHeight(value);
        if (document_tablon_) document_tablon_->put_GridHeight(value);
    }
    field = value;
    history_->Nest(false);
    history_->Commit();
    // Sent last: the notice makes load_view_settings copy the document's grid over the settings
    // and the field, so the document must already hold the new value.
    settings_->NotifyChanged();
    return S_OK;
}

// Changes both paper sides as one undo step. Each side must lie between 100 and 32000, limits
// included; otherwise nothing changes and E_INVALIDARG is returned.
HRESULT CTablonView::SetAspect(LONG cx, LONG cy, LONG bResizeFont)
{
    if (cx < kMinPaper || cx > kMaxPaper || cy < kMinPaper || cy > kMaxPaper) return E_INVALIDARG;
    history_->Nest(true);
    // With the document's own undo engine the step is its snapshot: none is taken here.
    if (!history_->HasEngine()) history_->Add(std::make_unique<CCommandTablonstore>(this));
    paper_width_ = cx;
    paper_height_ = cy;
    if (document_tablon_) document_tablon_->SetAspect(cx, cy, bResizeFont);
    relayout_for_paper();
    history_->Nest(false);
    history_->Commit();
    return S_OK;
}

HRESULT CTablonView::OnLogPaperSize()
{
    if (!document_tablon_ || !service_) return E_FAIL;
    // The dialog works on copies, so leaving it with a result other than 1 changes no state and
    // opens no undo step.
    LONG width = paper_width_, height = paper_height_;
    SHORT result = 0;
    if (HRESULT hr = service_->PaperSizeDialog(nullptr, &width, &height, &result); FAILED(hr)) return hr;
    if (result != 1) return S_OK;
    const LONG old_width = paper_width_, old_height = paper_height_;
    history_->Nest(true);
    // With the document's own undo engine the step is its snapshot: none is taken here.
    if (!history_->HasEngine()) history_->Add(std::make_unique<CCommandTablonstore>(this));
    paper_width_ = width;
    paper_height_ = height;
    HRESULT hr = document_tablon_->put_PaperWidth(width);
    if (SUCCEEDED(hr)) hr = document_tablon_->put_PaperHeight(height);
    if (FAILED(hr)) {
        // The document refused the size: put the old one back and drop the opened step, so that
        // later actions still commit.
        document_tablon_->put_PaperWidth(old_width);
        document_tablon_->put_PaperHeight(old_height);
        paper_width_ = old_width;
        paper_height_ = old_height;
        history_->DiscardPending();
        return hr;
    }
    relayout_for_paper();
    history_->Nest(false);
    history_->Commit();
    return S_OK;
}

// ---- history -----------------------------------------------------------------------------------

HRESULT CTablonView::Undo()
{
    // The editing test comes first, so a view with editing off never moves the history. S_FALSE
    // covers both that case and a history with nothing to undo.
    if (!can_edit_ || !history_->Undo()) return S_FALSE;
    after_replay();
    return S_OK;
}

HRESULT CTablonView::Redo()
{
    if (!can_edit_ || !history_->Redo()) return S_FALSE;
    after_replay();
    return S_OK;
}

void CTablonView::after_replay()
{
    // Done before the notice, so a listener that asks about unsaved changes during it already
    // finds the clean mark.
    mark_clean_when_back();
    // A step taken back or done again may have changed any object of the form, and the objects
    // send no notice of their own: the form's listeners (its host's property pane among them) are
    // told that the form changed, whichever way the undo or redo came (the control's own keys,
    // its menu or the host's command).
    if (document_tablon_) document_tablon_->OnUpdateTablonObject(static_cast<ULONG>(-1), nullptr);
}

bool CTablonView::command_document_clean()
{
    return common::DocumentClean(document_tablon_.get());
}

void CTablonView::mark_clean_when_back()
{
    // The form and its objects take back their saved state's flag.
    if (history_->AtCleanPlace()) common::MarkDocumentClean(document_tablon_.get());
}

HRESULT CTablonView::get_CanUndo(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = history_->CanUndo() ? 1 : 0;
    return S_OK;
}

HRESULT CTablonView::get_CanRedo(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = history_->CanRedo() ? 1 : 0;
    return S_OK;
}

HRESULT CTablonView::GetUndoMenuText(BSTR* pbstrText)
{
    if (!pbstrText) return E_POINTER;
    const std::u16string text = history_->GetUndoMenuText();
    *pbstrText = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *pbstrText ? S_OK : E_OUTOFMEMORY;
}

HRESULT CTablonView::GetRedoMenuText(BSTR* pbstrText)
{
    if (!pbstrText) return E_POINTER;
    const std::u16string text = history_->GetRedoMenuText();
    *pbstrText = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *pbstrText ? S_OK : E_OUTOFMEMORY;
}

HRESULT CTablonView::ClearCommands()
{
    clear_selection();
    // If the history is shared, the steps are gone for the other views of the form too.
    history_->ClearCommands();
    return S_OK;
}

// ---- the rest ----------------------------------------------------------------------------------

HRESULT CTablonView::get_Tool(SHORT* pVal)
{
    return get(g_tool, pVal);
}

HRESULT CTablonView::put_Tool(SHORT newVal)
{
    g_tool = newVal;
    return S_OK;
}

HRESULT CTablonView::get__sysTool(SHORT* pVal)
{
    return get(g_sys_tool, pVal);
}

HRESULT CTablonView::put__sysTool(SHORT newVal)
{
    g_sys_tool = newVal;
    return S_OK;
}

HRESULT CTablonView::get_BackColor(OLE_COLOR* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = kAppWorkspace;
    return S_OK;
}

HRESULT CTablonView::put_CanEdit(LONG newVal)
{
    // Any nonzero value enables editing and needs no further work. Zero also blocks Undo and Redo,
    // drops the selection, repaints and notifies the document.
    can_edit_ = newVal;
    if (!newVal) {
        clear_selection();
        invalidate();
        if (document_tablon_) document_tablon_->OnUpdateTablonObject(5, nullptr);
    }
    return S_OK;
}

HRESULT CTablonView::get_SelCount(SHORT* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = static_cast<SHORT>(selection_.size());
    return S_OK;
}

HRESULT CTablonView::Selections(SHORT nIndex, IUnknown** ppUnk)
{
    if (!ppUnk) return E_INVALIDARG;
    *ppUnk = nullptr;
    // With two objects selected, 0 and 1 are valid; other indexes answer S_FALSE with a null
    // pointer.
    if (nIndex < 0 || static_cast<std::size_t>(nIndex) >= selection_.size()) return S_FALSE;
    // As stored, without a reference of its own: callers take theirs by QueryInterface.
    *ppUnk = selection_[static_cast<std::size_t>(nIndex)];
    return S_OK;
}

// The subscription is ended while the pointer is still held, and the cookie is cleared so that it
// is never used on the next service.
void CTablonView::release_service()
{
    if (service_ && service_cookie_) service_->UnadviseNotifySink(service_cookie_);
    service_cookie_ = 0;
    service_.reset();
}

// Mode 0 starts the view and mode 1 shuts it down; other values do nothing. A missing printer
// service is not an error: service_ stays empty, the margins keep their values and S_OK is
// returned.
HRESULT CTablonView::ViewInit(SHORT nMode)
{
    if (nMode == 0) {
        // Called again, the view first lets go of the service it held.
        release_service();
        if (SUCCEEDED(CoCreateInstance(presetta::kSpooleryServiceClass, nullptr, CLSCTX_INPROC_SERVER,
                                       IID_ISpooleryService, service_.put_void())) &&
            service_) {
            service_->GetPrinterOffset(&margin_left_, &margin_top_, &margin_right_, &margin_bottom_);
            service_->AdviseNotifySink(static_cast<IPropertyNotifySink*>(this), &service_cookie_);
        } else {
            service_.reset();
        }
    } else if (nMode == 1) {
        release_service();
        DetachAll();
        DetachAttr();
        document_.reset();
        document_tablon_.reset();
    }
    return S_OK;
}

HRESULT CTablonView::get_PrintService(IUnknown** ppUnk)
{
    if (!ppUnk) return E_POINTER;
    *ppUnk = nullptr;
    if (!service_) return E_FAIL;
    return service_->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ppUnk));
}

HRESULT CTablonView::put_PrintService(IUnknown* pUnk)
{
    if (!pUnk) return E_FAIL;
    platform::ComPtr<ISpooleryService> service;
    if (FAILED(pUnk->QueryInterface(IID_ISpooleryService, service.put_void())) || !service) return E_NOINTERFACE;
    // Only replaces a service that is already there, so ViewInit(0) must have obtained one first.
    if (!service_) return E_FAIL;
    // The local pointer holds the new service meanwhile, so passing in the one already in use
    // works as well.
    release_service();
    service_ = service;
    return service_->AdviseNotifySink(static_cast<IPropertyNotifySink*>(this), &service_cookie_);
}

// One sink serves the document, the settings and the printer service. The notice does not say who
// sent it, so the id alone decides between reloading everything, a new layout, a repaint or
// letting go of the form.
HRESULT CTablonView::OnChanged(DISPID dispID)
{
    switch (dispID) {
    case -12:
        clear_selection();
        [[fallthrough]];
    case -1:
    case -10:
    case 6:
        load_view_settings();
        relayout_for_paper();
        break;
    case -11: {
        load_view_settings();
        relayout_for_paper();
        // Pass the notice on to the host object of every draw object.
        platform::ComPtr<IEnumVARIANT> objects;
        if (document_ && SUCCEEDED(document_->QueryInterface(IID_IEnumVARIANT, objects.put_void())) && objects) {
            // Starts from the first object, since an earlier walk may have left the enumerator at
            // its end. The loop stops at the first call that yields no object, and an object
            // without a host or a sink is passed over.
            objects->Reset();
            for (;;) {
                VARIANT v;
                VariantInit(&v);
                ULONG got = 0;
                if (objects->Next(1, &v, &got) != S_OK || got != 1) break;
                platform::ComPtr<IQDrawObj> draw;
                platform::ComPtr<IUnknown> host;
                platform::ComPtr<IPropertyNotifySink> sink;
                if ((v.vt == VT_UNKNOWN || v.vt == VT_DISPATCH) && v.punkVal &&
                    SUCCEEDED(v.punkVal->QueryInterface(IID_IQDrawObj, draw.put_void())) && draw &&
                    SUCCEEDED(draw->GetQSysUnknown(host.put())) && host &&
                    SUCCEEDED(host->QueryInterface(IID_IPropertyNotifySink, sink.put_void())) && sink)
                    sink->OnChanged(-11);
                // Handed out as held, without a reference: nothing to clear.
            }
        }
        break;
    }
    case -8: {
        // The document asks to be shown at its stored view rectangle.
        LONG left = 0, top = 0, right = 0, bottom = 0;
        if (document_tablon_ && SUCCEEDED(document_tablon_->GetViewPosition(&left, &top, &right, &bottom)))
            SetContentsPosition(left, right, top, bottom);
        break;
    }
    case -5:
        relayout_for_paper();
        invalidate();
        break;
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
        invalidate();
        break;
    case -2:
        // Lets go of the shown form only; forms held through AttachMulti keep their subscriptions.
        Detach();
        break;
    default:
        break;
    }
    return S_OK;
}

}  // namespace tablonpane
