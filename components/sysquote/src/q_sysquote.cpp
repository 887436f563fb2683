/*
 * Keeps an ordered table of string items and offers it to interface callers and, through a
 * dispatch table, to automation. Entries come in singly through Add or as a whole list through
 * replace_entries; both mirror entries_ into the enumerator's list and reset it, so the two lists
 * must change together. Text, format and visibility calls look up an item by SysID or ID each time
 * and forward to it, and a setter that returns S_OK sets dirty_. The disp_ methods adapt reference
 * counts, window handles and class identifiers to automation. Clone and ShowProperty rely on the
 * stored forms to copy the table and to undo edits.
 */
#include "q_sysquote.h"

#include <common/memory_storage.h>
#include <common/stock_frame.h>
#include <common/text_convert.h>
#include <platform/com/memory.h>
#include <platform/storage/hglobal.h>
#include <platform/storage/ole_persist.h>
#include <platform/ui/service.h>

#include <algorithm>

#include "sysquote_item.h"

namespace sysquote {

// The cast picks the container interface out of the class's several bases; events_ is given it
// together with the event interface it serves.
CQSysquote::CQSysquote() : events_(static_cast<IConnectionPointContainer*>(this), IID__IQSysquoteEvents) {}

std::span<const platform::DispMember> CQSysquote::dispatch_table(const IQSysquote*)
{
    using C = CQSysquote;
    using namespace platform;
    // Built on the first call and shared by all instances. The numbers are dispatch identifiers
    // that callers may have bound to, so an existing one must keep its member. Clone needs its
    // cast because the enumerator base brings in an overload of that name.
    static const DispMember table[] = {
        disp_method<&C::disp_ShowProperty>(1, u"ShowProperty"),
        disp_property<&C::get_XMLDOMUnknown, &C::put_XMLDOMUnknown>(2, u"XMLDOMUnknown", VT_UNKNOWN),
        disp_method<&C::GetQSysUnknown>(3, u"GetQSysUnknown", VT_UNKNOWN),
        disp_method<&C::SetQSysUnknown>(4, u"SetQSysUnknown"),
        disp_property<&C::get_SysText, &C::put_SysText>(5, u"SysText", VT_BSTR),
        disp_property<&C::get_SysFormat, &C::put_SysFormat>(6, u"SysFormat", VT_BSTR),
        disp_property<&C::get_SysVisible, &C::put_SysVisible>(7, u"SysVisible", VT_I4),
        disp_method_byref<&C::FindText>(8, u"FindText"),
        disp_method_byref<&C::FindDate>(9, u"FindDate"),
        disp_method<&C::disp_Add>(10, u"Add"),
        disp_method<&C::disp_Remove>(11, u"Remove"),
        disp_method<&C::LoadDefault>(12, u"LoadDefault"),
        disp_method<&C::SaveDefault>(13, u"SaveDefault"),
        disp_method<&C::disp_LoadDefaultFromKey>(14, u"LoadDefaultFromKey"),
        disp_method<&C::disp_SaveDefaultFromKey>(15, u"SaveDefaultFromKey"),
        disp_property_get<&C::get_Count>(16, u"Count", VT_I2),
        disp_method<static_cast<HRESULT (C::*)(IUnknown**)>(&C::Clone)>(17, u"Clone", VT_UNKNOWN),
        // A class identifier travels through automation as its registry text.
        disp_property<&C::disp_get_DataClassID, &C::disp_put_DataClassID>(18, u"DataClassID", VT_BSTR),
        disp_property<&C::get_IsDefault, &C::put_IsDefault>(19, u"IsDefault", VT_I4),
        disp_method_byref<&C::GetSystemRange>(20, u"GetSystemRange"),
        disp_method_byref<&C::GetExtRange>(21, u"GetExtRange"),
        disp_method<&C::FindName>(22, u"FindName", VT_BSTR),
        disp_property<&C::get_ExtText, &C::put_ExtText>(23, u"ExtText", VT_BSTR),
        disp_property<&C::get_ExtFormat, &C::put_ExtFormat>(24, u"ExtFormat", VT_BSTR),
        disp_property<&C::get_ExtVisible, &C::put_ExtVisible>(25, u"ExtVisible", VT_I4),
        disp_method<&C::LoadDefaultFromXml>(26, u"LoadDefaultFromXml"),
        disp_method<&C::SaveDefaultFromXml>(27, u"SaveDefaultFromXml"),
    };
    return table;
}

// ---- entries ---------------------------------------------------------------------------------

void CQSysquote::replace_entries(Entries entries)
{
    entries_ = std::move(entries);
    // The enumerator has a list of its own, so it is emptied and refilled in table order, and
    // Reset then sends it back to the start. Setting dirty_ is left to the caller, as Remove does.
    enum_clear();
    for (const Entry& e : entries_)
        enum_add_object(0, e.object.get());
    Reset();
}

HRESULT CQSysquote::new_item(platform::ComPtr<ISysquoteItem>& out)
{
    return CSysquoteItem::create_instance(nullptr, IID_ISysquoteItem, out.put_void());
}

// The getter is passed as a member pointer, so one loop serves SysID and ID. An entry whose getter
// fails is skipped, and the first match in table order wins: with SysIDs 4, 7, 7 a search for 7
// gives the second entry. The returned pointer carries no reference, so use it only while the
// entry stays listed.
ISysquoteItem* CQSysquote::find_by(HRESULT (ISysquoteItem::*get)(SHORT*), SHORT number) const
{
    for (const Entry& e : entries_) {
        SHORT value = 0;
        if (SUCCEEDED((e.item.get()->*get)(&value)) && value == number) return e.item.get();
    }
    return nullptr;
}

HRESULT CQSysquote::changed(HRESULT hr)
{
    if (hr == S_OK) dirty_ = true;
    return hr;
}

// A null entry would break every lookup, and one that cannot save itself would make the stored
// count disagree with the records that follow it: both are refused.
HRESULT CQSysquote::Add(IUnknown* pUnk)
{
    if (!pUnk) return E_POINTER;
    Entry e;
    if (FAILED(pUnk->QueryInterface(e.item.put())) || !e.item) return E_INVALIDARG;
    if (entries_.size() >= kMaxEntries) return E_OUTOFMEMORY;
    // The caller's reference is taken over only after the checks have passed, so after a refusal
    // the caller still owns it. An object added twice fills two entries.
    e.object = platform::ComPtr<IUnknown>::adopt(pUnk);
    entries_.push_back(std::move(e));
    enum_add_object(0, pUnk);
    Reset();
    dirty_ = true;
    return S_OK;
}

HRESULT CQSysquote::Remove(IUnknown* pUnk)
{
    // The match is on the pointer value Add stored, not on COM identity, so a different interface
    // pointer to the same object may not be found. Null matches nothing, and an object that is not
    // listed still gives S_OK.
    const auto at = std::find_if(entries_.begin(), entries_.end(),
                                 [pUnk](const Entry& e) { return pUnk && e.object.get() == pUnk; });
    if (at == entries_.end()) return S_OK;
    // The list's reference goes to the caller.
    [[maybe_unused]] IUnknown* handed_back = at->object.detach();
    Entries rest;
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
        if (it != at) rest.push_back(std::move(*it));
    // Going through replace_entries keeps the enumerator in step: removing B from A, B, C leaves
    // A, C in both lists.
    replace_entries(std::move(rest));
    dirty_ = true;
    return S_OK;
}

// An automation caller keeps its own reference to the argument and releases it after the call,
// and releases what it receives back.
HRESULT CQSysquote::disp_Add(IUnknown* pUnk)
{
    // The extra reference is the one Add takes over. When Add fails it has taken nothing, so the
    // reference is released again below.
    if (pUnk) pUnk->AddRef();
    const HRESULT hr = Add(pUnk);
    if (FAILED(hr) && pUnk) pUnk->Release();
    return hr;
}

HRESULT CQSysquote::disp_Remove(IUnknown* pUnk)
{
    // Asked before the removal, because Remove returns S_OK whether or not it found the object and
    // the entry is gone afterwards. Only a listed object has a list reference to drop.
    const bool listed = std::any_of(entries_.begin(), entries_.end(),
                                    [pUnk](const Entry& e) { return pUnk && e.object.get() == pUnk; });
    const HRESULT hr = Remove(pUnk);
    if (listed) pUnk->Release();
    return hr;
}

HRESULT CQSysquote::get_Count(SHORT* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = static_cast<SHORT>(entries_.size());
    return S_OK;
}

// ---- by SysID and by ID ----------------------------------------------------------------------

namespace {

// A member of the entry found, E_INVALIDARG when there is none.
template <typename... Args, typename... Given>
HRESULT call(ISysquoteItem* item, HRESULT (ISysquoteItem::*member)(Args...), Given... args)
{
    return item ? (item->*member)(args...) : E_INVALIDARG;
}

}  // namespace

HRESULT CQSysquote::get_SysText(SHORT nSysID, BSTR* pVal)
{
    return call(find_by_sys_id(nSysID), &ISysquoteItem::get_Data, pVal);
}
HRESULT CQSysquote::put_SysText(SHORT nSysID, BSTR newVal)
{
    // A SysID that is not in the table gives E_INVALIDARG, which changed passes on with dirty_
    // untouched.
    return changed(call(find_by_sys_id(nSysID), &ISysquoteItem::put_Data, newVal));
}
HRESULT CQSysquote::get_SysFormat(SHORT nSysID, BSTR* pVal)
{
    return call(find_by_sys_id(nSysID), &ISysquoteItem::get_Format, pVal);
}
HRESULT CQSysquote::put_SysFormat(SHORT nSysID, BSTR newVal)
{
    return changed(call(find_by_sys_id(nSysID), &ISysquoteItem::put_Format, newVal));
}
HRESULT CQSysquote::get_SysVisible(SHORT nSysID, LONG* pVal)
{
    return call(find_by_sys_id(nSysID), &ISysquoteItem::get_Visible, pVal);
}
HRESULT CQSysquote::put_SysVisible(SHORT nSysID, LONG newVal)
{
    return changed(call(find_by_sys_id(nSysID), &ISysquoteItem::put_Visible, newVal));
}

HRESULT CQSysquote::FindName(SHORT nID, BSTR* pbstrName)
{
    // An unknown ID gives S_FALSE here, where the Ext getters answer E_INVALIDARG.
    ISysquoteItem* item = find_by_id(nID);
    return item ? item->get_Name(pbstrName) : S_FALSE;
}
HRESULT CQSysquote::get_ExtText(SHORT nID, BSTR* pVal)
{
    return call(find_by_id(nID), &ISysquoteItem::get_Data, pVal);
}
HRESULT CQSysquote::put_ExtText(SHORT nID, BSTR newVal)
{
    return changed(call(find_by_id(nID), &ISysquoteItem::put_Data, newVal));
}
HRESULT CQSysquote::get_ExtFormat(SHORT nID, BSTR* pVal)
{
    return call(find_by_id(nID), &ISysquoteItem::get_Format, pVal);
}
HRESULT CQSysquote::put_ExtFormat(SHORT nID, BSTR newVal)
{
    return changed(call(find_by_id(nID), &ISysquoteItem::put_Format, newVal));
}
HRESULT CQSysquote::get_ExtVisible(SHORT nID, LONG* pVal)
{
    return call(find_by_id(nID), &ISysquoteItem::get_Visible, pVal);
}
HRESULT CQSysquote::put_ExtVisible(SHORT nID, LONG newVal)
{
    return changed(call(find_by_id(nID), &ISysquoteItem::put_Visible, newVal));
}

// Nothing is looked up by name.
HRESULT CQSysquote::FindText(BSTR, BSTR*, BSTR*)
{
    return S_OK;
}
HRESULT CQSysquote::FindDate(BSTR, BSTR*, DATE*)
{
    return S_OK;
}

namespace {

// low starts at 32000 and high at 0; the answer is (min(low, high), high), so a table without
// such entries answers 0 and 0.
template <typename Pick> HRESULT range_of(Pick pick, SHORT* pMin, SHORT* pMax)
{
    if (!pMin || !pMax) return E_POINTER;
    SHORT low = 32000, high = 0;
    pick([&](SHORT v) {
        low = std::min(low, v);
        high = std::max(high, v);
    });
    *pMin = std::min(low, high);
    *pMax = high;
    return S_OK;
}

}  // namespace

HRESULT CQSysquote::GetSystemRange(SHORT* pMin, SHORT* pMax)
{
    return range_of(
        [this](auto take) {
            for (const Entry& e : entries_) {
                // Starts at -1 so that a getter that succeeds without writing is not counted. With
                // SysIDs 3, -1 and 8 the answer is 3 and 8.
                SHORT sys = -1;
                if (SUCCEEDED(e.item->get_SysID(&sys)) && sys >= 0) take(sys);
            }
        },
        pMin, pMax);
}

HRESULT CQSysquote::GetExtRange(SHORT* pMin, SHORT* pMax)
{
    return range_of(
        [this](auto take) {
            for (const Entry& e : entries_) {
                // A negative SysID selects the entry, and its ID is what enters the range. Here
                // sys starts at 0, so an unwritten value leaves the entry out.
                SHORT sys = 0, id = 0;
                if (SUCCEEDED(e.item->get_SysID(&sys)) && sys < 0 && SUCCEEDED(e.item->get_ID(&id))) take(id);
            }
        },
        pMin, pMax);
}

// ---- plain values ----------------------------------------------------------------------------

HRESULT CQSysquote::get_XMLDOMUnknown(IUnknown** pVal)
{
    if (pVal) *pVal = nullptr;
    return E_NOTIMPL;
}
HRESULT CQSysquote::put_XMLDOMUnknown(IUnknown*)
{
    return S_OK;
}

HRESULT CQSysquote::GetQSysUnknown(IUnknown** ppUnk)
{
    if (!ppUnk) return E_POINTER;
    *ppUnk = nullptr;
    // The caller gets its own reference to the host; without a host the answer is S_OK with null.
    if (host_) return host_->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ppUnk));
    return S_OK;
}

HRESULT CQSysquote::SetQSysUnknown(IUnknown* pUnk)
{
    // The old host is let go first, so null clears it and an object that lacks the interface
    // leaves no host at all.
    host_.reset();
    if (!pUnk) return S_OK;
    return pUnk->QueryInterface(host_.put());
}

HRESULT CQSysquote::get_DataClassID(GUID* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = data_class_;
    return S_OK;
}
HRESULT CQSysquote::put_DataClassID(GUID newVal)
{
    data_class_ = newVal;
    return S_OK;
}
HRESULT CQSysquote::disp_get_DataClassID(BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = platform::bstr_from(platform::guid_to_u16string(data_class_));
    return *pVal ? S_OK : E_OUTOFMEMORY;
}
HRESULT CQSysquote::disp_put_DataClassID(BSTR newVal)
{
    const auto guid = platform::guid_from_string(platform::bstr_view(newVal));
    if (!guid) return E_INVALIDARG;
    return put_DataClassID(*guid);
}

HRESULT CQSysquote::get_IsDefault(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = is_default_;
    return S_OK;
}
HRESULT CQSysquote::put_IsDefault(LONG newVal)
{
    is_default_ = newVal;
    return S_OK;
}

// ---- copies and the page ---------------------------------------------------------------------

HRESULT CQSysquote::Clone(IUnknown** ppClone)
{
    if (!ppClone) return E_POINTER;
    *ppClone = nullptr;
    // The copy is made through the storage form, so it receives the class identifier and the
    // entries; is_default_, the host and the event connections do not go with it.
    common::MemoryStorage memory;
    HRESULT hr = common::CreateMemoryStorage(memory);
    IStorage* const storage = memory.storage.get();
    if (SUCCEEDED(hr)) hr = OleSave(static_cast<IPersistStorage*>(this), storage, FALSE);
    // OleSave does not call SaveCompleted itself; the null argument ends the save without handing
    // the object a new storage.
    if (SUCCEEDED(hr)) hr = SaveCompleted(nullptr);
    if (SUCCEEDED(hr)) hr = storage->Commit(STGC_DEFAULT);
    if (FAILED(hr)) return hr;

    platform::ComPtr<IPersistStorage> copy;
    hr = create_instance(nullptr, IID_IPersistStorage, copy.put_void());
    if (SUCCEEDED(hr)) hr = copy->Load(storage);
    if (SUCCEEDED(hr)) hr = copy->SaveCompleted(nullptr);
    if (SUCCEEDED(hr)) hr = storage->Commit(STGC_DEFAULT);
    if (FAILED(hr)) return hr;
    return copy->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ppClone));
}

HRESULT CQSysquote::ShowProperty(HWND hWnd, BSTR bstrTitle)
{
    const HWND owner = hWnd ? hWnd : GetActiveWindow();
    // The page writes into the table as the user works; Cancel reads this snapshot back.
    platform::Bstr snapshot;
    if (const HRESULT hr = GetJson(snapshot.put()); FAILED(hr)) return hr;
    // A reference of its own keeps the table alive while the frame is open, even if others release
    // theirs meanwhile.
    platform::ComPtr<IQSysquote> self(static_cast<IQSysquote*>(this));
    IUnknown* objects[] = {self.get()};
    const HRESULT hr =
        common::ShowStockPropertyFrame(owner, bstrTitle, objects, 1, &CLSID_QSysquoteProp, 1, self.get());
    // S_FALSE stands for Cancel. A table that was empty comes back empty too, because the JSON
    // read clears the entries before it looks at the null member list.
    if (hr == S_FALSE) SetJson(snapshot.get());
    return hr;
}

HRESULT CQSysquote::disp_ShowProperty(LONGLONG hWnd, BSTR bstrTitle)
{
    // Automation passes the handle as a 64-bit integer; LONG_PTR brings it to pointer width before
    // the cast to a handle.
    return ShowProperty(reinterpret_cast<HWND>(static_cast<LONG_PTR>(hWnd)), bstrTitle);
}

}  // namespace sysquote
