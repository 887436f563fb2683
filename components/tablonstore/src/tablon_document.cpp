/*
 * Keeps the ordered list of a print form's draw objects together with its paper, grid and meta
 * class, and loads, saves, clones and hit-tests the whole. List order is stacking order: the end
 * is the front, and hit tests start there. Edits pass through the list methods, which keep the
 * enumerator's copy in step with entries_ and mark the form changed. Streams go through a buffer
 * to load_records and save_records, which must agree on the record order. Fonts and the frame
 * colour are not stored here but forwarded by name to the meta class.
 */
#include "tablon_document.h"

#include <common/memory_storage.h>
#include <common/stream_io.h>
#include <common/stream_read_buffer.h>
#include <common/stream_room.h>
#include <common/stream_write_buffer.h>
#include <platform/com/runtime.h>
#include <platform/storage/safe_save.h>
#include <platform/ui/service.h>

#include "draw_object.h"

#include <cstring>
#include <tablonstore/form_file.h>

#include <platform/com/variant.h>
#include <platform/gdi/api.h>
#include <platform/gdi/owner.h>

#include <string>
#include <sysquote/iqsysobj.h>

namespace tablonstore {

namespace {

// The scripting context a page host hands OnStartPage.
constexpr IID kScriptingContext = make_guid("D97A6DA0-A868-11CF-83AE-00B0C90C2BD8");
// The user default locale, as the meta class's names are looked up.
constexpr LCID kUserDefaultLocale = 0x400;

// Shared body of the simple getters: it checks the out pointer and copies the value. An interface
// pointer passed through here gets no AddRef, so the caller only borrows it.
template <typename V> HRESULT answer(V value, V* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = value;
    return S_OK;
}

// A grid spacing: 10 to 200, stored at the nearest multiple of 10 (halves up).
bool grid_value(LONG value, LONG& stored)
{
    if (value < 10 || value > 200) return false;
    // Integer division does the rounding: 14 gives 19 / 10 * 10 = 10, and 15 gives 20. The limits
    // stay within range, as 200 gives 205 / 10 * 10 = 200.
    stored = (value + 5) / 10 * 10;
    return true;
}

// load_records stores the stream's grid numbers unchecked, so reading clamps them: a stored 0 is
// answered as 10 and 500 as 200. The stored number itself is kept and saved back as it came.
LONG grid_read(LONG value)
{
    return value < 10 ? 10 : value > 200 ? 200 : value;
}

}  // namespace

CTablonDocument::CTablonDocument()
    : property_notify_(static_cast<IConnectionPointContainer*>(this), IID_IPropertyNotifySink)
{
    // A new form has never been saved.
    dirty_ = true;
}

// Maps automation ids to members; scripts and other late-bound callers depend on these ids and
// names, so existing ones must keep their meaning. FindSysObject is bound to FindSysObjectHeld
// because an automation caller releases the object it receives, while the direct method lends it.
std::span<const platform::DispMember> CTablonDocument::dispatch_table(const ITablonDocument*)
{
    using C = CTablonDocument;
    using namespace platform;
    static const DispMember table[] = {
        disp_method<&C::Add>(1, u"Add"),
        disp_method<&C::Remove>(3, u"Remove"),
        disp_property<&C::get_PaperWidth, &C::put_PaperWidth>(5, u"PaperWidth", VT_I4),
        disp_property<&C::get_PaperHeight, &C::put_PaperHeight>(6, u"PaperHeight", VT_I4),
        disp_method<&C::MoveBack>(7, u"MoveBack"),
        disp_method<&C::MoveFront>(8, u"MoveFront"),
        disp_method<&C::MoveToBack>(9, u"MoveToBack"),
        disp_method<&C::MoveToFront>(10, u"MoveToFront"),
        disp_method<&C::GetElemCount>(11, u"GetElemCount", VT_I2),
        disp_method<&C::RemoveGroup>(12, u"RemoveGroup"),
        disp_method<&C::SetAspect>(13, u"SetAspect"),
        disp_method<&C::GetIndex>(16, u"GetIndex", VT_I2),
        disp_method<&C::MoveIndex>(17, u"MoveIndex"),
        disp_method<&C::Insert>(18, u"Insert"),
        disp_method<&C::OnUpdateTablonObject>(19, u"OnUpdateTablonObject"),
        disp_method<&C::SetTablonViewSite>(20, u"SetTablonViewSite"),
        disp_method<&C::SetQSysUnknown>(21, u"SetQSysUnknown"),
        disp_property<&C::get_MetaClass, &C::put_MetaClass>(22, u"MetaClass", VT_UNKNOWN),
        disp_method<&C::GetQSysUnknown>(23, u"GetQSysUnknown", VT_UNKNOWN),
        disp_method<&C::UpdateView>(24, u"UpdateView"),
        disp_method<&C::FindSysObjectHeld>(25, u"FindSysObject", VT_UNKNOWN),
        disp_property_get<&C::get_DocVersion>(27, u"DocVersion", VT_I2),
        disp_property_get<&C::get_ObjVersion>(28, u"ObjVersion", VT_I2),
        disp_property<&C::get_GridWidth, &C::put_GridWidth>(29, u"GridWidth", VT_I4),
        disp_property<&C::get_GridHeight, &C::put_GridHeight>(30, u"GridHeight", VT_I4),
        disp_property<&C::get_IsPermanent, &C::put_IsPermanent>(31, u"IsPermanent", VT_I4),
        disp_method<&C::ObjectRelease>(32, u"ObjectRelease"),
        disp_method_byref<&C::GetViewPosition>(33, u"GetViewPosition"),
        disp_method<&C::SetViewPosition>(34, u"SetViewPosition"),
        disp_method<&C::CloneDocument>(35, u"CloneDocument", VT_UNKNOWN),
        disp_property_get<&C::get_Svg>(36, u"Svg", VT_BSTR),
        disp_property<&C::get_Dpi, &C::put_Dpi>(37, u"Dpi", VT_I2),
        disp_property<&C::get_ActivityFont, &C::put_ActivityFont>(38, u"ActivityFont", VT_DISPATCH, disp_font),
        disp_property<&C::get_CalendarFont, &C::put_CalendarFont>(39, u"CalendarFont", VT_DISPATCH, disp_font),
        disp_property<&C::get_FormFont, &C::put_FormFont>(40, u"FormFont", VT_DISPATCH, disp_font),
        disp_property<&C::get_ItemFont, &C::put_ItemFont>(41, u"ItemFont", VT_DISPATCH, disp_font),
        disp_property<&C::get_FrameColor, &C::put_FrameColor>(42, u"FrameColor", VT_UI4, disp_color),
    };
    return table;
}

// Takes the links apart while the objects still exist: first the meta class forgets its host
// pointer, then the draw objects get ObjectRelease, and only then are the list's references
// dropped.
void CTablonDocument::final_release()
{
    if (meta_class_) {
        platform::ComPtr<IQSysObj> meta_host;
        if (SUCCEEDED(meta_class_->QueryInterface(IID_IQSysObj, meta_host.put_void())) && meta_host)
            meta_host->SetGraphelUnknown(nullptr);
        meta_host.reset();
        meta_class_.reset();
    }
    ObjectRelease();
    enum_clear();
    std::vector<Entry> entries;
    // The list is moved to a local before anything is released, so a draw object that calls back
    // into the form while going away finds an empty list, not half-released entries.
    entries.swap(entries_);
    for (Entry& e : entries) {
        e.draw.reset();
        // Each entry holds two references: the counted draw pointer and the plain object pointer
        // handed over on Add or Insert. The second has to be released by hand.
        e.object->Release();
    }
    property_notify_.clear();
    site_.reset();
}

// ---- the list -------------------------------------------------------------------------------

HRESULT CTablonDocument::draw_face(IUnknown* pUnk, platform::ComPtr<IQDrawObj>& draw)
{
    if (!pUnk) return E_POINTER;
    // An object without the draw interface is refused before the list is touched, so on failure
    // the caller still owns its reference.
    if (FAILED(pUnk->QueryInterface(IID_IQDrawObj, draw.put_void())) || !draw) return E_INVALIDARG;
    return S_OK;
}

// Answers the position in the list or -1. The first pass compares plain pointers, which is cheap
// and enough when the caller passes the same interface pointer it added.
int CTablonDocument::find(IUnknown* pUnk) const
{
    if (!pUnk) return -1;
    // From the end: the newest objects are the ones looked for most (an undo takes the objects
    // of a paste out again newest first), so taking out many costs no search through the rest.
    for (std::size_t i = entries_.size(); i-- > 0;)
        if (entries_[i].object == pUnk) return static_cast<int>(i);
    // COM promises a single IUnknown pointer per object, whichever interface was handed in, so
    // this slower pass finds an object added through another of its interfaces.
    platform::ComPtr<IUnknown> identity;
    if (FAILED(pUnk->QueryInterface(IID_IUnknown, identity.put_void())) || !identity) return -1;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        platform::ComPtr<IUnknown> other;
        entries_[i].object->QueryInterface(IID_IUnknown, other.put_void());
        if (other.get() == identity.get()) return static_cast<int>(i);
    }
    return -1;
}

// Rebuilds the enumerator's copy from entries_ and rewinds it, so an enumeration in progress
// starts again from the first object. Needed after any change of order, and as the fallback when
// the short updates below cannot apply.
void CTablonDocument::list_changed()
{
    enum_clear();
    for (const Entry& e : entries_)
        enum_add_object(0, e.object);
    IEnumVARIANTImpl::Reset();
}

void CTablonDocument::list_removed(std::size_t at)
{
    // The enumerator's list mirrors the entries but for the one just taken out: it loses the
    // same one, so taking out many objects does not rebuild the list for each.
    if (enum_count(0) != entries_.size() + 1) return list_changed();
    enum_erase(0, at);
    IEnumVARIANTImpl::Reset();
}

void CTablonDocument::list_appended()
{
    // The enumerator's list mirrors the entries but for the one just appended: that one joins its
    // end, so a paste of many objects does not rebuild the list for each.
    if (enum_count(0) + 1 != entries_.size()) return list_changed();
    enum_add_object(0, entries_.back().object);
    IEnumVARIANTImpl::Reset();
}

// Puts the object at the front of the stacking order. On success the list takes over the caller's
// reference to pUnk without an AddRef; on failure the caller keeps it.
HRESULT CTablonDocument::Add(IUnknown* pUnk)
{
    platform::ComPtr<IQDrawObj> draw;
    if (const HRESULT hr = draw_face(pUnk, draw); FAILED(hr)) return hr;
    draw->put_Parent(controlling_unknown());
    entries_.push_back(Entry{pUnk, std::move(draw)});
    list_appended();
    return changed();
}

HRESULT CTablonDocument::Insert(SHORT nIndex, IUnknown* pUnk)
{
    platform::ComPtr<IQDrawObj> draw;
    if (const HRESULT hr = draw_face(pUnk, draw); FAILED(hr)) return hr;
    // Past the end there is no place to insert at: the caller keeps its reference.
    if (nIndex < 0 || static_cast<std::size_t>(nIndex) > entries_.size()) return E_INVALIDARG;
    // An index equal to the count is allowed and appends. As in Add, the caller's reference now
    // belongs to the list.
    entries_.insert(entries_.begin() + nIndex, Entry{pUnk, std::move(draw)});
    list_changed();
    return changed();
}

// Erasing the entry drops the draw reference, but the plain object pointer is not released: the
// caller receives that reference and must release it or hand it on. An object that was not found
// also answers S_OK, with no reference passed.
HRESULT CTablonDocument::Remove(IUnknown* pUnk)
{
    const int at = find(pUnk);
    if (at < 0) return S_OK;  // not in the list: nothing changes
    // The list's reference goes back to the caller.
    entries_.erase(entries_.begin() + at);
    list_removed(static_cast<std::size_t>(at));
    return changed();
}

// Takes a group's members out of the form's list, leaving the group's own entry alone. Anything
// that is not a group, or cannot list its members, answers S_OK without a change.
HRESULT CTablonDocument::RemoveGroup(IUnknown* pUnk)
{
    platform::ComPtr<IQDrawObj> draw;
    if (!pUnk || FAILED(pUnk->QueryInterface(IID_IQDrawObj, draw.put_void())) || !draw) return S_OK;
    SHORT type = 0;
    if (FAILED(draw->get_Type(&type)) || type != kKindGroup) return S_OK;
    platform::ComPtr<IEnumVARIANT> members;
    if (FAILED(pUnk->QueryInterface(IID_IEnumVARIANT, members.put_void())) || !members) return S_OK;
    members->Reset();
    for (;;) {
        VARIANT v;
        VariantInit(&v);
        ULONG fetched = 0;
        // Stops at the first answer other than S_OK, which includes the S_FALSE an enumerator
        // gives at its end.
        if (members->Next(1, &v, &fetched) != S_OK || fetched == 0) break;
        Remove(v.punkVal);  // handed out without a reference: nothing to clear
    }
    return S_OK;
}

HRESULT CTablonDocument::GetElemCount(SHORT* pCount)
{
    return answer(static_cast<SHORT>(entries_.size()), pCount);
}

HRESULT CTablonDocument::GetIndex(IUnknown* pUnk, SHORT* pIndex)
{
    if (!pUnk || !pIndex) return E_INVALIDARG;
    *pIndex = static_cast<SHORT>(find(pUnk));
    return S_OK;
}

// Moves one entry so that it ends at index `to`, counted after it was taken out: for A B C D,
// move(0, 2) erases A and inserts it at 2, giving B C A D. Bad indexes and a move to the same
// place answer S_FALSE and leave the form unchanged, so callers may pass find's -1 straight in.
HRESULT CTablonDocument::move(int from, int to)
{
    if (from < 0 || to < 0 || static_cast<std::size_t>(to) >= entries_.size() || from == to) return S_FALSE;
    Entry moved = std::move(entries_[from]);
    entries_.erase(entries_.begin() + from);
    entries_.insert(entries_.begin() + to, std::move(moved));
    list_changed();
    return changed();
}

HRESULT CTablonDocument::MoveBack(IUnknown* pUnk)
{
    const int at = find(pUnk);
    // At the back already, at - 1 is -1 and move answers S_FALSE; MoveFront meets the upper limit
    // in the same way.
    return at < 0 ? S_FALSE : move(at, at - 1);
}

HRESULT CTablonDocument::MoveFront(IUnknown* pUnk)
{
    const int at = find(pUnk);
    return at < 0 ? S_FALSE : move(at, at + 1);
}

HRESULT CTablonDocument::MoveToBack(IUnknown* pUnk)
{
    return move(find(pUnk), 0);
}

HRESULT CTablonDocument::MoveToFront(IUnknown* pUnk)
{
    // With an empty list both arguments are -1, which move refuses.
    return move(find(pUnk), static_cast<int>(entries_.size()) - 1);
}

HRESULT CTablonDocument::MoveIndex(IUnknown* pUnk, SHORT nIndex)
{
    return move(find(pUnk), nIndex);
}

// ---- hit tests ------------------------------------------------------------------------------

HRESULT CTablonDocument::FindObject(POINT* ppt, IUnknown** ppUnk, SHORT* pHandle)
{
    if (!ppt || !ppUnk || !pHandle) return E_POINTER;
    // Searched from the front of the stacking order, so of overlapping objects the topmost
    // answers. The object is lent without an AddRef. Here the point is in the form's own units, as
    // each object tests itself; HitTestDocument works in device units.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        SHORT handle = -1;
        if (SUCCEEDED(it->draw->HitTest(ppt, &handle)) && handle != -1) {
            *ppUnk = it->object;
            *pHandle = handle;
            return S_OK;
        }
    }
    *ppUnk = nullptr;
    *pHandle = -1;
    return E_FAIL;
}

// Tests a point against corners already converted to device units. Lines need their two end points
// in order, since they may run in any direction; the other kinds are tested as a box.
SHORT CTablonDocument::device_hit(SHORT type, POINT start, POINT end, POINT pt)
{
    if (type == kKindHorzLine || type == kKindVertLine || type == kKindLine)
        return LineHitCode(start.x, start.y, end.x, end.y, pt);
    RECT device{start.x, start.y, end.x, end.y};
    if (type == kKindGroup) {
        // A group's outline is drawn one unit wider to the right and the bottom.
        ++device.right;
        ++device.bottom;
    }
    return BoxHitCode(device, pt);
}

// Finds the topmost object under a device point. Objects are read and converted first and tested
// afterwards from the front, so the conversion is one call however many objects there are. The
// object found is lent without an AddRef.
HRESULT CTablonDocument::HitTestDocument(HDC hDC, POINT* ppt, IUnknown** ppUnk, SHORT* pHandle)
{
    if (!ppt || !ppUnk || !pHandle) return E_POINTER;
    *ppUnk = nullptr;
    *pHandle = -1;
    // Every object's corners go to device units in one conversion.
    const std::size_t n = entries_.size();
    // The scratch vectors belong to the document and keep their capacity between calls, which
    // saves allocating on every mouse move. Their old contents remain, so each slot has to be
    // written or marked before it is used.
    std::vector<POINT>& corners = scratch_corners_;
    std::vector<SHORT>& types = scratch_types_;
    corners.resize(2 * n);
    types.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        RECT r{};
        if (FAILED(entries_[i].draw->GetPosition(&r)) || FAILED(entries_[i].draw->get_Type(&types[i]))) {
            // Marks an object that would not give its position or type. Its corner slots may hold
            // old numbers, which are converted along with the rest but skipped by the test loop.
            types[i] = -1;
            continue;
        }
        corners[2 * i] = POINT{r.left, r.top};
        corners[2 * i + 1] = POINT{r.right, r.bottom};
    }
    ToDevice(hDC, corners.data(), static_cast<int>(2 * n));
    for (std::size_t i = n; i-- > 0;) {
        if (types[i] == -1) continue;
        IQDrawObj* draw = entries_[i].draw.get();
        LONG system = 0;
        if (SUCCEEDED(draw->get_System(&system)) && system) {
            // A system object whose field the host hides is not there to be hit.
            SHORT field = -1;
            if (FAILED(draw->get_SysID(&field))) field = -1;
            IUnknown* host = nullptr;  // borrowed
            draw->GetQSysUnknown(&host);
            platform::ComPtr<IQSysObj> sys;
            if (host && SUCCEEDED(host->QueryInterface(IID_IQSysObj, sys.put_void())) && sys) {
                // Starts as visible, so a host that fails to answer does not hide the object.
                LONG visible = 1;
                if (SUCCEEDED(sys->GetSysVisible(field, &visible)) && visible == 0) continue;
            }
        }
        const SHORT handle = device_hit(types[i], corners[2 * i], corners[2 * i + 1], *ppt);
        if (handle != -1) {
            *ppUnk = entries_[i].object;
            *pHandle = handle;
            return S_OK;
        }
    }
    return E_FAIL;
}

// Tests a single object, which need not be in the list, and does not ask the host whether a system
// field is hidden. A miss answers E_FAIL with a handle of -1.
HRESULT CTablonDocument::HitTestObject(HDC hDC, IUnknown* pUnk, POINT* ppt, SHORT* pHandle)
{
    if (!pHandle) return E_POINTER;
    *pHandle = -1;
    platform::ComPtr<IQDrawObj> draw;
    if (!ppt || !pUnk || FAILED(pUnk->QueryInterface(IID_IQDrawObj, draw.put_void())) || !draw) return E_FAIL;
    RECT r{};
    SHORT type = 0;
    if (FAILED(draw->GetPosition(&r)) || FAILED(draw->get_Type(&type))) return E_FAIL;
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    ToDevice(hDC, corners, 2);
    *pHandle = device_hit(type, corners[0], corners[1], *ppt);
    return *pHandle != -1 ? S_OK : E_FAIL;
}

// ---- paper, grid and view -------------------------------------------------------------------

HRESULT CTablonDocument::get_PaperWidth(LONG* pVal)
{
    return answer(paper_width_, pVal);
}

HRESULT CTablonDocument::put_PaperWidth(LONG newVal)
{
    // Stored as given, without a range check; the objects keep their positions. SetAspect is the
    // call that scales them along with the paper.
    paper_width_ = newVal;
    changed();
    notify(kChangeAll);
    return S_OK;
}

HRESULT CTablonDocument::get_PaperHeight(LONG* pVal)
{
    return answer(paper_height_, pVal);
}

HRESULT CTablonDocument::put_PaperHeight(LONG newVal)
{
    paper_height_ = newVal;
    changed();
    notify(kChangeAll);
    return S_OK;
}

// Resizes the paper to cx by cy and scales each object with it. A memory device context does the
// arithmetic: its window is the old paper and its viewport the new one, so LPtoDP maps old
// positions to new with the system's rounding. Going from 2000 x 1000 to 1000 x 500, a corner at
// (400, 200) lands on (200, 100).
HRESULT CTablonDocument::SetAspect(LONG cx, LONG cy, LONG bResizeFont)
{
    platform::GdiOwner<HDC> dc(CreateCompatibleDC(nullptr));
    if (!dc) return E_FAIL;
    // This mode lets width and height scale by different factors; the extents set below have no
    // effect in the default mode.
    SetMapMode(dc.get(), MM_ANISOTROPIC);
    SetWindowOrgEx(dc.get(), 0, 0, nullptr);
    SetViewportOrgEx(dc.get(), 0, 0, nullptr);
    // Uses the old paper size, so the members may be overwritten only after the objects have been
    // mapped.
    SetWindowExtEx(dc.get(), paper_width_, paper_height_, nullptr);
    SetViewportExtEx(dc.get(), cx, cy, nullptr);
    for (const Entry& e : entries_) {
        RECT r{};
        // An object that cannot give its position is left at its old place; the others are still
        // scaled.
        if (FAILED(e.draw->GetPosition(&r))) continue;
        POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
        LPtoDP(dc.get(), corners, 2);
        RECT mapped{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
        e.draw->ResizeTo(&mapped, bResizeFont);
    }
    dc.reset();
    changed();
    paper_width_ = cx;
    paper_height_ = cy;
    notify(kChangeAll);
    return S_OK;
}

HRESULT CTablonDocument::get_GridWidth(LONG* pVal)
{
    return answer(grid_read(grid_width_), pVal);
}

HRESULT CTablonDocument::put_GridWidth(LONG newVal)
{
    // grid_value writes to the member only when it accepts the number, so a refused spacing leaves
    // the grid as it was.
    if (!grid_value(newVal, grid_width_)) return E_INVALIDARG;
    return changed();
}

HRESULT CTablonDocument::get_GridHeight(LONG* pVal)
{
    return answer(grid_read(grid_height_), pVal);
}

HRESULT CTablonDocument::put_GridHeight(LONG newVal)
{
    if (!grid_value(newVal, grid_height_)) return E_INVALIDARG;
    return changed();
}

HRESULT CTablonDocument::get_IsPermanent(LONG* pVal)
{
    return answer(is_permanent_, pVal);
}

// Does not mark the form changed, and save_records does not write it, so the setting lasts only as
// long as this object.
HRESULT CTablonDocument::put_IsPermanent(LONG newVal)
{
    is_permanent_ = newVal;
    return S_OK;
}

HRESULT CTablonDocument::GetViewPosition(LONG* pleft, LONG* ptop, LONG* pright, LONG* pbottom)
{
    if (!pleft || !ptop || !pright || !pbottom) return E_POINTER;
    *pleft = view_position_.left;
    *ptop = view_position_.top;
    *pright = view_position_.right;
    *pbottom = view_position_.bottom;
    return S_OK;
}

HRESULT CTablonDocument::SetViewPosition(LONG left, LONG top, LONG right, LONG bottom)
{
    // Kept as plain view state: setting it neither marks the form changed nor reaches the saved
    // stream.
    view_position_ = RECT{left, top, right, bottom};
    return S_OK;
}

HRESULT CTablonDocument::get_DocVersion(SHORT* pVal)
{
    return answer(doc_version_, pVal);
}

HRESULT CTablonDocument::get_ObjVersion(SHORT* pVal)
{
    return answer(obj_version_, pVal);
}

HRESULT CTablonDocument::get_Dpi(SHORT* pVal)
{
    return answer(dpi_, pVal);
}

HRESULT CTablonDocument::put_Dpi(SHORT newVal)
{
    if (newVal == dpi_) return S_OK;
    dpi_ = newVal;
    // This value is shared by the module, not held per form. It is set before the caches are
    // refreshed, so an object that reads it while refreshing gets the new resolution.
    ModuleDpi() = newVal;
    for (const Entry& e : entries_)
        e.draw->UpdateCache();
    return S_OK;
}

// ---- host, meta class and notices -------------------------------------------------------------

void CTablonDocument::notify(LONG id)
{
    property_notify_.fire<IPropertyNotifySink>([id](IPropertyNotifySink* sink) { sink->OnChanged(id); });
}

HRESULT CTablonDocument::UpdateView()
{
    notify(kChangeAll);
    return S_OK;
}

// Called when a draw object has changed: the host hears of it first, if it has the interface, then
// the form's listeners receive the same change id. The object argument is not used, so listeners
// learn what kind of change it was but not where.
HRESULT CTablonDocument::OnUpdateTablonObject(ULONG dwCHID, IUnknown*)
{
    platform::ComPtr<IQSysObj> sys;
    if (host_ && SUCCEEDED(host_->QueryInterface(IID_IQSysObj, sys.put_void())) && sys) sys->NotifyChanged();
    notify(static_cast<LONG>(dwCHID));
    return S_OK;
}

HRESULT CTablonDocument::SetTablonViewSite(IUnknown* pUnk)
{
    // The view site is shared by the module: setting it through one form replaces the one set
    // through another.
    ModuleViewSite() = pUnk;
    return S_OK;
}

// Hands the host on to the objects now in the list. The form keeps a plain pointer without a
// reference, so the host has to outlive it or be reset with null.
HRESULT CTablonDocument::SetQSysUnknown(IUnknown* pUnk)
{
    if (pUnk == host_) return S_OK;
    host_ = pUnk;
    for (const Entry& e : entries_)
        e.draw->SetGraphelUnknown(pUnk);
    return S_OK;
}

HRESULT CTablonDocument::GetQSysUnknown(IUnknown** ppUnk)
{
    return answer(host_, ppUnk);
}

// A form without a meta class answers S_FALSE and null, which is a success code; callers must
// check the pointer too. A non-null answer carries a reference the caller releases.
HRESULT CTablonDocument::get_MetaClass(IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = meta_class_.get();
    if (!*pVal) return S_FALSE;
    (*pVal)->AddRef();
    return S_OK;
}

// The old meta class is let go before the new one is queried, so a failed query leaves none. The
// host used by the draw objects is not switched here; load_records does that itself after loading.
HRESULT CTablonDocument::put_MetaClass(IUnknown* pVal)
{
    meta_class_.reset();
    if (!pVal) return S_OK;
    const HRESULT hr = pVal->QueryInterface(IID_IUnknown, meta_class_.put_void());
    if (SUCCEEDED(hr)) changed();
    return hr;
}

// Asks the objects from back to front and takes the first that answers S_OK. The object is lent
// without a reference, and when none matches, S_FALSE is the signal to go by.
HRESULT CTablonDocument::FindSysObject(SHORT nSysID, IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    for (const Entry& e : entries_)
        if (e.draw->FindSysObject(nSysID, pVal) == S_OK) return S_OK;
    return S_FALSE;
}

// The same search for automation callers, who release what they get, so it adds the reference the
// plain search does not.
HRESULT CTablonDocument::FindSysObjectHeld(SHORT nSysID, IUnknown** pVal)
{
    const HRESULT hr = FindSysObject(nSysID, pVal);
    if (hr == S_OK && *pVal) (*pVal)->AddRef();
    return hr;
}

HRESULT CTablonDocument::ObjectRelease()
{
    for (const Entry& e : entries_)
        e.draw->ObjectRelease();
    return S_OK;
}

HRESULT CTablonDocument::get_Svg(BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    std::u16string text = u"<svg>";
    text += u"<rect x=\"0\" y=\"0\" width=\"";
    // The numbers consist of ASCII digits and a sign, so their bytes can be appended to the UTF-16
    // text one by one.
    const std::string width = std::to_string(paper_width_), height = std::to_string(paper_height_);
    text.append(width.begin(), width.end());
    text += u"\" height=\"";
    text.append(height.begin(), height.end());
    text += u"\" fill=\"none\" stroke=\"black\" />\n</svg>";
    for (const Entry& e : entries_) {
        platform::Bstr svg;
        // An object that cannot draw itself as SVG is left out without failing the whole text.
        if (FAILED(e.draw->get_Svg(svg.put()))) continue;
        text.append(svg.get() ? svg.get() : u"", svg.length());
        text += u'\n';
    }
    *pVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *pVal ? S_OK : E_OUTOFMEMORY;
}

// ---- delegated fonts and colour ---------------------------------------------------------------

HRESULT CTablonDocument::meta_get(const char16_t* name, VARIANT* value) const
{
    // Reads a property of the meta class by name through IDispatch, so the form needs no
    // compile-time knowledge of its interface. The caller owns the VARIANT that comes back and has
    // to clear it.
    if (!meta_class_) return E_NOTIMPL;
    platform::ComPtr<IDispatch> disp;
    HRESULT hr = meta_class_->QueryInterface(IID_IDispatch, disp.put_void());
    if (FAILED(hr)) return hr;
    LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
    DISPID id = DISPID_UNKNOWN;
    hr = disp->GetIDsOfNames(IID_NULL, names, 1, kUserDefaultLocale, &id);
    if (FAILED(hr)) return hr;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    return disp->Invoke(id, IID_NULL, kUserDefaultLocale, DISPATCH_PROPERTYGET, &none, value, nullptr, nullptr);
}

// The writing counterpart of meta_get. The value stays the caller's: nothing here clears it.
HRESULT CTablonDocument::meta_put(const char16_t* name, VARIANT value, bool by_ref) const
{
    if (!meta_class_) return E_NOTIMPL;
    platform::ComPtr<IDispatch> disp;
    HRESULT hr = meta_class_->QueryInterface(IID_IDispatch, disp.put_void());
    if (FAILED(hr)) return hr;
    LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
    DISPID id = DISPID_UNKNOWN;
    hr = disp->GetIDsOfNames(IID_NULL, names, 1, kUserDefaultLocale, &id);
    if (FAILED(hr)) return hr;
    // IDispatch requires the new value of a property put to be passed as an argument named
    // DISPID_PROPERTYPUT; without it a server may refuse the call.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{&value, &named, 1, 1};
    // Object values are first offered by reference. A server that supports only the plain put
    // refuses that, and the same arguments are then sent again as a plain put.
    if (by_ref) {
        hr =
            disp->Invoke(id, IID_NULL, kUserDefaultLocale, DISPATCH_PROPERTYPUTREF, &params, nullptr, nullptr, nullptr);
        if (SUCCEEDED(hr)) return hr;
    }
    return disp->Invoke(id, IID_NULL, kUserDefaultLocale, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr);
}

HRESULT CTablonDocument::font_get(const char16_t* name, IFontDisp** pVal) const
{
    if (!meta_class_) return E_NOTIMPL;
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    VARIANT v;
    VariantInit(&v);
    HRESULT hr = meta_get(name, &v);
    if (FAILED(hr)) return hr;
    // VT_DISPATCH and VT_UNKNOWN share the same pointer slot in the VARIANT, so punkVal serves for
    // both. A value of another type leaves *pVal null and the meta class's success code stands.
    IUnknown* held = (v.vt == VT_DISPATCH || v.vt == VT_UNKNOWN) ? v.punkVal : nullptr;
    if (held) hr = held->QueryInterface(IID_IFontDisp, reinterpret_cast<void**>(pVal));
    // Releases the reference held by the VARIANT; the one in *pVal came from QueryInterface and
    // stays with the caller.
    VariantClear(&v);
    return hr;
}

// The font is lent to the VARIANT without an AddRef, so it must not be cleared afterwards: that
// would release the caller's own reference.
HRESULT CTablonDocument::font_put(const char16_t* name, IFontDisp* newVal) const
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_DISPATCH;
    v.pdispVal = newVal;
    return meta_put(name, v, true);
}

// This and the other font properties hold nothing in the form: each reads or writes the meta
// class's property of the same name, and answers E_NOTIMPL while no meta class is set.
HRESULT CTablonDocument::get_ActivityFont(IFontDisp** pVal)
{
    return font_get(u"ActivityFont", pVal);
}
HRESULT CTablonDocument::put_ActivityFont(IFontDisp* newVal)
{
    return font_put(u"ActivityFont", newVal);
}
HRESULT CTablonDocument::get_CalendarFont(IFontDisp** pVal)
{
    return font_get(u"CalendarFont", pVal);
}
HRESULT CTablonDocument::put_CalendarFont(IFontDisp* newVal)
{
    return font_put(u"CalendarFont", newVal);
}
HRESULT CTablonDocument::get_FormFont(IFontDisp** pVal)
{
    return font_get(u"FormFont", pVal);
}
HRESULT CTablonDocument::put_FormFont(IFontDisp* newVal)
{
    return font_put(u"FormFont", newVal);
}
HRESULT CTablonDocument::get_ItemFont(IFontDisp** pVal)
{
    return font_get(u"ItemFont", pVal);
}
HRESULT CTablonDocument::put_ItemFont(IFontDisp* newVal)
{
    return font_put(u"ItemFont", newVal);
}

HRESULT CTablonDocument::get_FrameColor(OLE_COLOR* pVal)
{
    if (!meta_class_) return E_NOTIMPL;
    if (!pVal) return E_POINTER;
    VARIANT v;
    VariantInit(&v);
    HRESULT hr = meta_get(u"FrameColor", &v);
    if (FAILED(hr)) return hr;
    // The meta class may keep the colour in another numeric type, so it is converted in place. If
    // that fails, *pVal is not written.
    hr = VariantChangeType(&v, &v, 0, VT_UI4);
    if (SUCCEEDED(hr)) *pVal = v.ulVal;
    VariantClear(&v);
    return hr;
}

HRESULT CTablonDocument::put_FrameColor(OLE_COLOR newVal)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_UI4;
    v.ulVal = newVal;
    return meta_put(u"FrameColor", v, false);
}

// ---- page hosts ---------------------------------------------------------------------------------

HRESULT CTablonDocument::OnStartPage(IUnknown* piUnk)
{
    if (!piUnk) return E_POINTER;
    // No page host offers a scripting context here: the query's failure is the answer.
    platform::ComPtr<IUnknown> context;
    const HRESULT hr = piUnk->QueryInterface(kScriptingContext, context.put_void());
    // Even a host that does offer the context is answered with a failure, so no page is ever
    // started through this method.
    return FAILED(hr) ? hr : E_NOINTERFACE;
}

HRESULT CTablonDocument::OnEndPage()
{
    page_started_ = false;
    return S_OK;
}

// ---- IBackupObject ------------------------------------------------------------------------------

HRESULT CTablonDocument::get_bkoDocument(IUnknown** pVal)
{
    // Lends out the form itself as the document to back up, with a reference the caller releases.
    if (!pVal) return E_POINTER;
    *pVal = controlling_unknown();
    if (!*pVal) return E_FAIL;
    (*pVal)->AddRef();
    return S_OK;
}

HRESULT CTablonDocument::put_bkoDocument(IUnknown*)
{
    return E_NOTIMPL;
}

// Restores only the meta class's state from the stream; paper, grid and draw objects are not part
// of it. Without a meta class that can stream itself nothing is read and the answer is still
// success, matching bkoSave, which then writes nothing.
HRESULT CTablonDocument::bkoLoad(IStream* pstm)
{
    dirty_ = false;
    platform::ComPtr<IPersistStreamInit> meta;
    if (!meta_class_ || FAILED(meta_class_->QueryInterface(IID_IPersistStreamInit, meta.put_void())) || !meta)
        return S_OK;
    return meta->Load(pstm);
}

// Writes the meta class's state alone, with no class id or length in front, so bkoLoad needs a
// meta class of the same kind in place beforehand.
HRESULT CTablonDocument::bkoSave(IStream* pstm, LONG fClearDirty)
{
    if (fClearDirty) dirty_ = false;
    platform::ComPtr<IPersistStreamInit> meta;
    if (!meta_class_ || FAILED(meta_class_->QueryInterface(IID_IPersistStreamInit, meta.put_void())) || !meta)
        return S_OK;
    return meta->Save(pstm, fClearDirty);
}

HRESULT CTablonDocument::bkoSaveDocument(BSTR)
{
    return S_FALSE;
}

// ---- persistence --------------------------------------------------------------------------------

void CTablonDocument::empty_list()
{
    // Runs while the objects are still in the list, since ObjectRelease walks entries_. Afterwards
    // the list is moved aside before the references go, as in final_release.
    ObjectRelease();
    std::vector<Entry> entries;
    entries.swap(entries_);
    for (Entry& e : entries) {
        e.draw.reset();
        e.object->Release();
    }
    list_changed();
}

namespace {

// Bit 6, value 0x40, lies just above the six reserved bits 0 to 5, and says that a class id and
// the meta class's own data follow the flags.
constexpr std::uint32_t kDocFlagMeta = 1u << 6;
// Written ahead of the object count; load_records reads the number to step over it and does not
// check it.
constexpr std::uint32_t kPropertyMapVersion = 0x300;

// Writes both numbers low byte first whatever the machine's byte order: 0x12345678 becomes 78 56
// 34 12. The eight bytes go out in one write.
HRESULT write_pair(IStream* stm, LONG a, LONG b)
{
    std::uint8_t bytes[8];
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(a) >> (8 * i));
        bytes[4 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(b) >> (8 * i));
    }
    return common::write_all(stm, bytes);
}

HRESULT read_pair(IStream* stm, LONG& a, LONG& b)
{
    std::int32_t x = 0, y = 0;
    if (const HRESULT hr = common::read_i32(stm, x); FAILED(hr)) return hr;
    if (const HRESULT hr = common::read_i32(stm, y); FAILED(hr)) return hr;
    // Both results are set only after both reads succeeded, so a stream that ends halfway leaves
    // the caller's numbers as they were. The optional grid at the end of a form relies on this.
    a = x, b = y;
    return S_OK;
}

}  // namespace

// Reads through a buffer when one can be put over the stream, otherwise directly. The buffer is
// finished even after a failed read; an error from the records takes precedence over one from
// finishing.
HRESULT CTablonDocument::load_stream(IStream* pStm)
{
    if (!pStm) return E_POINTER;
    auto buffer = common::StreamReadBuffer::over(pStm);
    if (!buffer) return load_records(pStm);
    const HRESULT hr = load_records(buffer.get());
    const HRESULT given_back = buffer->finish();
    return FAILED(hr) ? hr : given_back;
}

// Reads, in order: paper size, flags, the optional meta class, a version number, the object count,
// the objects and the grid. New objects are appended to entries_, so a caller that wants to
// replace the form's contents moves the old ones out first, as replace_from does.
HRESULT CTablonDocument::load_records(IStream* pStm)
{
    // Everything is read into new objects first: a refused stream leaves the form as it was.
    LONG paper_w = 0, paper_h = 0;
    HRESULT hr = read_pair(pStm, paper_w, paper_h);
    if (FAILED(hr)) return hr;
    std::uint32_t flags = 0;
    if (FAILED(hr = common::read_u32(pStm, flags))) return hr;
    platform::ComPtr<IUnknown> meta;
    if (flags & kDocFlagMeta) {
        CLSID clsid{};
        if (FAILED(hr = ReadClassStm(pStm, &clsid))) return hr;
        // Only the suite's meta form: any other class's stream could not be stepped over.
        if (clsid != kFormMetaClassId) return E_FAIL;
        if (FAILED(hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, meta.put_void())))
            return hr;
        platform::ComPtr<IPersistStreamInit> persist;
        if (FAILED(meta->QueryInterface(IID_IPersistStreamInit, persist.put_void())) || !persist) return E_FAIL;
        if (FAILED(hr = persist->Load(pStm))) return hr;
    }
    std::uint32_t map_version = 0;
    if (FAILED(hr = common::read_u32(pStm, map_version))) return hr;
    std::int32_t count = 0;
    if (FAILED(hr = common::read_i32(pStm, count))) return hr;
    // Each draw object is at least its kind word, position, name count and flags.
    if (count < 0 || !common::StreamHolds(pStm, static_cast<std::uint64_t>(count) * 26)) return E_FAIL;
    std::vector<platform::ComPtr<CQDrawObj>> read;
    // The count has just been checked against the bytes the stream holds, so a damaged one cannot
    // ask for a huge allocation here: 40 objects need at least 1040 bytes to follow.
    read.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        auto made = CQDrawObj::make();
        if (!made) return E_OUTOFMEMORY;
        // Set before the object loads, so it already knows its form while reading its own records.
        made->put_Parent(controlling_unknown());
        if (FAILED(hr = static_cast<IPersistStreamInit*>(made.get())->Load(pStm))) {
            // The user is told that loading failed. The objects read so far are released with the
            // local vector, and the form has not been touched.
            MessageBox(nullptr, u"読み込みに失敗しました", u"TablonDocument", MB_OK);
            return hr;
        }
        read.push_back(std::move(made));
    }
    LONG grid_w = grid_width_, grid_h = grid_height_;
    read_pair(pStm, grid_w, grid_h);  // a stream that ends before the grid keeps the grid

    // From here on the members are replaced; the reads that can refuse the stream are all behind.
    paper_width_ = paper_w, paper_height_ = paper_h;
    for (int i = 0; i < 6; ++i)
        reserved_[i] = (flags >> i) & 1;
    // The top byte carries two four-bit versions. Flags of 0x21000040 mean object version 1,
    // document version 2 and a meta class present.
    obj_version_ = static_cast<SHORT>((flags >> 24) & 0xF);
    doc_version_ = static_cast<SHORT>((flags >> 28) & 0xF);
    meta_class_ = std::move(meta);
    for (auto& made : read) {
        // The detached reference becomes the entry's plain object pointer, and the entry's draw
        // pointer takes a second one, the same ownership that Add sets up.
        IQDrawObj* draw = static_cast<IQDrawObj*>(made.detach());
        entries_.push_back(Entry{draw, platform::ComPtr<IQDrawObj>(draw)});
    }
    list_changed();
    // The loaded meta class acts as host for the objects. The call comes after the new entries are
    // in place, because it passes the host only to objects already in the list.
    SetQSysUnknown(meta_class_.get());
    grid_width_ = grid_w, grid_height_ = grid_h;
    // The objects were each left clean by their own load.
    dirty_ = false;
    return S_OK;
}

// Collects the records in a buffer and passes them on at the end. Finishing is tried even when a
// record failed, but the record's error is answered, and save_records has already told the user if
// an object was the cause.
HRESULT CTablonDocument::save_stream(IStream* pStm, BOOL fClearDirty)
{
    if (!pStm) return E_POINTER;
    auto buffer = common::StreamWriteBuffer::make(pStm);
    if (!buffer) return E_OUTOFMEMORY;
    const HRESULT hr = save_records(buffer.get(), fClearDirty);
    const HRESULT passed_on = buffer->finish();
    if (FAILED(hr)) return hr;
    // The records went into the buffer whole: the stream refused them only as they were passed
    // on, which the user learns as of a refused object.
    if (FAILED(passed_on)) {
        MessageBox(nullptr, u"書き込みに失敗しました", u"TablonDocument", MB_OK);
        // What was not written is still to be saved.
        dirty_ = true;
    }
    return passed_on;
}

// Writes the records in the order load_records reads them; a change to one needs the same change
// in the other.
HRESULT CTablonDocument::save_records(IStream* pStm, BOOL fClearDirty)
{
    HRESULT hr = write_pair(pStm, paper_width_, paper_height_);
    if (FAILED(hr)) return hr;
    platform::ComPtr<IPersistStreamInit> meta;
    CLSID meta_id{};
    if (meta_class_ && SUCCEEDED(meta_class_->QueryInterface(IID_IPersistStreamInit, meta.put_void())) && meta &&
        FAILED(meta->GetClassID(&meta_id)))
        meta.reset();
    // A meta class that cannot stream itself or name its class was dropped above, so its bit stays
    // clear and the reader goes straight on to the version number.
    std::uint32_t flags = meta ? kDocFlagMeta : 0;
    for (int i = 0; i < 6; ++i)
        if (reserved_[i]) flags |= 1u << i;
    if (FAILED(hr = common::write_u32(pStm, flags))) return hr;
    if (meta) {
        if (FAILED(hr = WriteClassStm(pStm, meta_id))) return hr;
        if (FAILED(hr = meta->Save(pStm, fClearDirty))) return hr;
    }
    if (FAILED(hr = common::write_u32(pStm, kPropertyMapVersion))) return hr;
    if (FAILED(hr = common::write_i32(pStm, static_cast<std::int32_t>(entries_.size())))) return hr;
    for (const Entry& e : entries_) {
        platform::ComPtr<IPersistStreamInit> persist;
        hr = e.object->QueryInterface(IID_IPersistStreamInit, persist.put_void());
        if (SUCCEEDED(hr)) hr = persist->Save(pStm, fClearDirty);
        // The first object that cannot be saved ends the save: the count is already written, so
        // leaving one out would make the reader take the following bytes for an object.
        if (FAILED(hr)) {
            MessageBox(nullptr, u"書き込みに失敗しました", u"TablonDocument", MB_OK);
            return hr;
        }
    }
    if (FAILED(hr = write_pair(pStm, grid_width_, grid_height_))) return hr;
    // Cleared only once the last record is written, so a save that fails on the way leaves the
    // form marked as changed.
    if (fClearDirty) dirty_ = false;
    return S_OK;
}

HRESULT CTablonDocument::LoadProperty(IStorage* pStg)
{
    if (!pStg) return E_POINTER;
    platform::ComPtr<IStream> stm;
    HRESULT hr = common::open_contents(pStg, stm.put());
    if (FAILED(hr)) return hr;
    // A successful load clears the changed mark, which is why it has to be set again after this
    // call and not before.
    hr = replace_from(stm.get());
    // A refused storage leaves the objects as they were: nothing to save.
    if (SUCCEEDED(hr)) dirty_ = true;
    return hr;
}

// Replaces the list with the stream's objects, or keeps the old ones if the stream is refused. The
// old entries are set aside first because load_records appends to whatever is there.
HRESULT CTablonDocument::replace_from(IStream* stm)
{
    std::vector<Entry> kept;
    kept.swap(entries_);
    const HRESULT hr = load_stream(stm);
    if (SUCCEEDED(hr)) {
        // empty_list works on entries_, so the lists are exchanged around it. With A and B old and
        // C loaded, entries_ becomes A B, those are released, and the second exchange puts C back.
        entries_.swap(kept);
        empty_list();
        entries_.swap(kept);
    } else {
        entries_.swap(kept);
    }
    // The exchanges bypass the list methods, so on either path the enumerator's copy has to be
    // rebuilt.
    list_changed();
    return hr;
}

HRESULT CTablonDocument::Load(LPCOLESTR pszFileName, DWORD)
{
    if (!pszFileName) return E_INVALIDARG;
    // Only a regular file within the size read whole is opened; what cannot be opened answers
    // the storage layer's code for it (a folder, a named pipe or a device, missing, in use...).
    std::string path;
    if (!platform::storage::path_from_utf16(pszFileName, path)) return STG_E_INVALIDNAME;
    std::string file;
    if (HRESULT hr = platform::storage::read_whole_file(path, kMaxFormFileBytes, file); FAILED(hr)) return hr;
    std::uint8_t head[kFormFileCountOffset + 4];
    // A file too short to hold the header with its length field is refused before any of it is
    // copied.
    if (file.size() < sizeof head) return E_FAIL;
    std::memcpy(head, file.data(), sizeof head);
    // The length of the embedded storage image, stored low byte first: the bytes 00 02 00 00 give
    // 512.
    const std::uint32_t n = static_cast<std::uint32_t>(head[24]) | (static_cast<std::uint32_t>(head[25]) << 8) |
                            (static_cast<std::uint32_t>(head[26]) << 16) | (static_cast<std::uint32_t>(head[27]) << 24);
    // A file with no image is an empty form: the objects are removed and S_FALSE tells the caller
    // that nothing was read. Paper and grid keep their present values.
    if (n == 0) {
        empty_list();
        changed();
        return S_FALSE;
    }
    // A count beyond the file is a cut-short file.
    if (n > file.size() - sizeof head) return E_FAIL;
    std::vector<std::uint8_t> image(file.begin() + sizeof head, file.begin() + sizeof head + n);
    file = {};
    // Declared before the stream, so the stream is released first on the way out, while the
    // storage it belongs to still exists.
    common::MemoryStorage storage;
    if (FAILED(common::OpenMemoryStorage(image, STGM_READ | STGM_SHARE_EXCLUSIVE, storage))) return E_FAIL;
    platform::ComPtr<IStream> stm;
    HRESULT hr = common::open_contents(storage.storage.get(), stm.put());
    if (FAILED(hr)) return hr;
    return replace_from(stm.get());
}

HRESULT CTablonDocument::SaveProperty(IStorage* pStg, LONG fClearDirty)
{
    if (!pStg) return E_POINTER;
    platform::ComPtr<IStream> stm;
    HRESULT hr = common::create_contents(pStg, stm.put());
    if (FAILED(hr)) return hr;
    // When fClearDirty is zero the form and its parts are saved as a copy and keep their changed
    // marks.
    return save_stream(stm.get(), fClearDirty);
}

// Copies the form by saving it to a storage in memory and loading a new document from that. What
// save_records does not write, such as the view position, is not carried over to the clone.
HRESULT CTablonDocument::CloneDocument(IUnknown** ppCloneUnk)
{
    if (!ppCloneUnk) return E_INVALIDARG;
    *ppCloneUnk = nullptr;
    common::MemoryStorage copy;
    HRESULT hr = common::CreateMemoryStorage(copy);
    if (FAILED(hr)) return hr;
    platform::ComPtr<IStream> stm;
    if (FAILED(hr = common::create_contents(copy.storage.get(), stm.put()))) return hr;
    // Saved without clearing: the original stays as dirty as it was.
    if (FAILED(hr = save_stream(stm.get(), FALSE))) return hr;
    LARGE_INTEGER start{};
    // Saving left the position at the end of the records; the new document has to read from the
    // start.
    if (FAILED(hr = stm->Seek(start, STREAM_SEEK_SET, nullptr))) return hr;
    auto made = CTablonDocument::make();
    if (!made) return E_OUTOFMEMORY;
    // If loading fails, the half-made clone is released with its local pointer and *ppCloneUnk
    // stays null.
    if (FAILED(hr = static_cast<IPersistStreamInit*>(made.get())->Load(stm.get()))) return hr;
    *ppCloneUnk = static_cast<ITablonDocument*>(made.detach());
    return S_OK;
}

// A fresh start is passed on to the objects in the list; their entries stay where they are.
void CTablonDocument::on_init_new()
{
    for (const Entry& e : entries_)
        common::InitNewPart(e.object);
}

// Lets a change inside a single draw object count as a change of the form, even if the form's own
// mark is clear. It stops at the first changed object.
bool CTablonDocument::parts_dirty()
{
    for (const Entry& e : entries_)
        if (common::PartIsDirty(e.object)) return true;
    return false;
}

}  // namespace tablonstore
