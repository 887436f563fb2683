/*
 * Keeps an XML resource document and a list of COM wrappers over the child nodes of its data root,
 * and serves both to a container. put_XMLDOMUnknown, put_xml, load_stream and UpdateRapper lead to
 * rebuild(), which makes the wrappers anew and rewinds the enumerator. Index lookups and
 * enumeration read that list, while the progress methods query the document directly. The wrappers
 * point back to the control without holding it, so the shared flag alive_ tells them when it has
 * gone. Change notices go outward through NotifyChanged to the container's site.
 */
#include "rdom_ctl.h"

#include <platform/com/memory.h>
#include <platform/com/variant.h>
#include <platform/gdi/api.h>
#include <platform/ui/clipboard.h>

#include "rdom.h"
#include "rdom_item.h"
#include "resource_doc.h"

namespace glossar {

namespace {

// The caller owns the new BSTR and frees it. A null result from the allocation is reported as
// E_OUTOFMEMORY.
HRESULT text_out(std::u16string_view text, BSTR* out)
{
    if (!out) return E_POINTER;
    *out = platform::bstr_from(text);
    return *out ? S_OK : E_OUTOFMEMORY;
}

// The progress entry at a position under the data root (null when there is none).
platform::ComPtr<IXMLDOMNode> progress_at(IXMLDOMNode* root, LONG pos)
{
    platform::ComPtr<IXMLDOMNode> found;
    if (!root) return found;
    // For position 12 the query reads pm:Progress[@pos = 12]. It is relative to root, so an entry
    // nested deeper does not match, and among duplicates the first in document order is taken.
    platform::Bstr query(u"pm:Progress[@pos = " + NumberText(pos) + u"]");
    root->selectSingleNode(query.get(), found.put());
    return found;
}

}  // namespace

std::span<const platform::DispMember> CRDOMCtl::dispatch_table(const IRDOMCtl*)
{
    using C = CRDOMCtl;
    using namespace platform;
    // Static because the returned span only points at the rows. ShowProperty, GetProgressRatio and
    // SetProgressSegment have no row, so a lookup by name in this table does not find them.
    static const DispMember table[] = {
        disp_property<&C::get_XMLDOMUnknown, &C::put_XMLDOMUnknown>(1, u"XMLDOMUnknown", VT_UNKNOWN),
        disp_method<&C::UpdateRapper>(3, u"UpdateRapper"),
        disp_method<&C::AddProgressItem>(4, u"AddProgressItem"),
        disp_property<&C::get_xml, &C::put_xml>(7, u"xml", VT_BSTR),
    };
    return table;
}

HRESULT CRDOMCtl::final_construct()
{
    // The widths are copied because put_ColWidth changes them for this control alone;
    // kResourceColumns supplies just the starting values.
    for (std::size_t i = 0; i < widths_.size(); ++i)
        widths_[i] = kResourceColumns[i].width;
    // The control is not made without a document.
    const HRESULT hr = NewResourceDocument(false, document_);
    if (FAILED(hr)) return hr;
    dirty_ = true;
    return S_OK;
}

// The flag drops before the list is cleared. An item that a client still holds outlives the list,
// and its root() tests the flag before it uses the uncounted pointer to this control.
void CRDOMCtl::final_release()
{
    *alive_ = false;
    items_.clear();
    RDOMCtlFaces::final_release();
}

// Answers for IXMLDOMDocument with the held document's own pointer, so a query made on that
// pointer goes to the document and not back to the control. The items' document_root() relies on
// this answer: it accepts an object as root only if it yields this interface.
HRESULT CRDOMCtl::query_extra_interface(REFIID riid, void** ppv)
{
    if (riid == IID_IXMLDOMDocument && document_) {
        if (!ppv) return E_POINTER;
        *ppv = static_cast<IXMLDOMDocument*>(document_.get());
        document_->AddRef();
        return S_OK;
    }
    return RDOMCtlFaces::query_extra_interface(riid, ppv);
}

HRESULT CRDOMCtl::GetClassID(CLSID* pClassID)
{
    if (!pClassID) return E_POINTER;
    *pClassID = CLSID_RDOMCtl;
    return S_OK;
}

HRESULT CRDOMCtl::OnDraw(platform::ui::ATL_DRAWINFO& di)
{
    if (!di.hdcDraw || !di.prcBounds) return E_INVALIDARG;
    const RECTL& r = *di.prcBounds;
    Rectangle(di.hdcDraw, r.left, r.top, r.right, r.bottom);
    // The DC belongs to the caller, so the old alignment is kept and put back below. With
    // TA_BASELINE the middle of the bounds is where the baseline runs, not the middle of the
    // letters.
    const UINT old = SetTextAlign(di.hdcDraw, TA_CENTER | TA_BASELINE);
    const std::u16string text = u"pm:Resource";
    TextOutW(di.hdcDraw, (r.left + r.right) / 2, (r.top + r.bottom) / 2, reinterpret_cast<LPCWSTR>(text.c_str()),
             static_cast<int>(text.size()));
    SetTextAlign(di.hdcDraw, old);
    return S_OK;
}

// Drops the wrappers and makes one for each child of the data root, in document order. The
// enumerator goes back to 0, as its old position meant nothing in the new list. Without a data
// root the list stays empty.
void CRDOMCtl::rebuild()
{
    items_.clear();
    position_ = 0;
    auto root = DataRoot(document_.get());
    if (!root) return;
    // Walked sibling by sibling: the platform's child list finds each next node from the first,
    // which a document of ten thousand resources cannot afford.
    platform::ComPtr<IXMLDOMNode> next;
    if (FAILED(root->get_firstChild(next.put()))) return;
    while (next) {
        platform::ComPtr<IXMLDOMNode> child = std::move(next);
        // The next sibling is fetched before the item is made. A failure empties next, so the walk
        // ends after the current child.
        if (FAILED(child->get_nextSibling(next.put()))) next.reset();
        auto item = CRDOMItem::make();
        if (!item) break;  // the items made so far stay
        // The item gets this control's pointer uncounted, along with the flag. A counted one would
        // form a cycle with items_ and keep the control from ever being released.
        item->attach_owned(child.get(), controlling_unknown(), alive_);
        platform::ComPtr<IUnknown> unk;
        if (FAILED(item->QueryInterface(IID_IUnknown, unk.put_void()))) break;
        items_.push_back(std::move(unk));
    }
}

// ---- IRDOMCtl -------------------------------------------------------------------------------

HRESULT CRDOMCtl::get_XMLDOMUnknown(IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    if (document_) document_->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(pVal));
    return S_OK;
}

HRESULT CRDOMCtl::put_XMLDOMUnknown(IUnknown* newVal)
{
    // The items wrap nodes of the held document, so a new one makes them stale. After a failure
    // the list is left alone.
    const HRESULT hr = TakeDocument(newVal, document_);
    if (SUCCEEDED(hr)) rebuild();
    return hr;
}

HRESULT CRDOMCtl::ShowProperty(HWND hWnd)
{
    return ShowResourceFrame(hWnd, static_cast<IRDOMCtl*>(this));
}

HRESULT CRDOMCtl::DoVerb(LONG iVerb, MSG* lpmsg, IOleClientSite* pActiveSite, LONG lindex, HWND hwndParent,
                         LPCRECT lprcPosRect)
{
    if (iVerb == OLEIVERB_OPEN || iVerb == OLEIVERB_PROPERTIES) {
        // The frame's answer for a cancel (S_FALSE) is no failure of the verb.
        const HRESULT hr = ShowProperty(hwndParent);
        return FAILED(hr) ? hr : S_OK;
    }
    return RDOMCtlFaces::DoVerb(iVerb, lpmsg, pActiveSite, lindex, hwndParent, lprcPosRect);
}

// To be called after the document was edited from outside: the list is made again before the
// notice goes out, so a listener that reads the items at once sees the new ones.
HRESULT CRDOMCtl::UpdateRapper()
{
    // The pages changed the document: it is to be saved with its container.
    dirty_ = true;
    rebuild();
    return NotifyChanged(-1);
}

HRESULT CRDOMCtl::AddProgressItem(LONG nPos, SHORT nRatio)
{
    if (!document_) return E_FAIL;
    auto root = DataRoot(document_.get());
    if (!root) return E_INVALIDARG;
    // The unsigned casts fold the test for negatives into the upper bound: a ratio of -1 becomes
    // 65535 and fails against 100. Accepted are ratios 0 to 100 and positions 0 to 32000.
    if (static_cast<USHORT>(nRatio) > 100 || static_cast<ULONG>(nPos) > 32000) return E_INVALIDARG;
    // A position that already has an entry gets just its ratio replaced; progID and counter_ stay
    // as they are.
    if (auto found = progress_at(root.get(), nPos)) {
        if (!found.query<IXMLDOMElement>()) return E_NOINTERFACE;
        return SetAttributeText(found.get(), u"ratio", NumberText(nRatio));
    }
    platform::ComPtr<IXMLDOMElement> entry;
    HRESULT hr = NewElement(document_.get(), kProgress, entry);
    if (FAILED(hr)) return hr;
    SetAttributeText(entry.get(), u"progID", NumberText(counter_ + 1));
    SetAttributeText(entry.get(), u"pos", NumberText(nPos));
    SetAttributeText(entry.get(), u"ratio", NumberText(nRatio));
    ++counter_;
    platform::ComPtr<IXMLDOMNode> added;
    return root->appendChild(entry.get(), added.put());
}

// A position without an entry gives -1 and still S_OK, so callers test the value, not the result.
// The temporary data root lives until the end of the full expression, long enough for the query.
HRESULT CRDOMCtl::GetProgressRatio(LONG nPos, SHORT* pRatio)
{
    if (!pRatio) return E_POINTER;
    *pRatio = -1;
    auto found = progress_at(DataRoot(document_.get()).get(), nPos);
    if (found) *pRatio = static_cast<SHORT>(TextToLong(AttributeText(found.get(), u"ratio")));
    return S_OK;
}

// Sets the byte to 1 at each position that has a progress entry and leaves the other bytes alone,
// so the caller clears the buffer first. With entries at 2 and 7 and nCount 5, just pBuffer[2] is
// written.
HRESULT CRDOMCtl::SetProgressSegment(BYTE* pBuffer, LONG nCount)
{
    auto root = DataRoot(document_.get());
    if (!root) return S_OK;
    if (!pBuffer && nCount > 0) return E_POINTER;
    platform::ComPtr<IXMLDOMNodeList> entries;
    platform::Bstr query(u"pm:Progress");
    if (FAILED(root->selectNodes(query.get(), entries.put())) || !entries) return S_OK;
    for (;;) {
        platform::ComPtr<IXMLDOMNode> entry;
        if (entries->nextNode(entry.put()) != S_OK || !entry) break;
        if (!entry.query<IXMLDOMElement>()) return E_NOINTERFACE;
        const long pos = TextToLong(AttributeText(entry.get(), u"pos"));
        if (pos >= 0 && pos < nCount) pBuffer[pos] = 1;
    }
    return S_OK;
}

HRESULT CRDOMCtl::get_xml(BSTR* pVal)
{
    return text_out(XmlText(document_.get()), pVal);
}

HRESULT CRDOMCtl::put_xml(BSTR newVal)
{
    if (!document_) return E_FAIL;
    // A text that does not parse is refused before the held document is touched.
    platform::ComPtr<IXMLDOMDocument> scratch;
    HRESULT hr = platform::CreateXmlDocument(scratch.put());
    if (FAILED(hr)) return hr;
    platform::Bstr text(platform::bstr_view(newVal));
    // loadXML can report a parse failure through this flag rather than a failing HRESULT, so both
    // are tested, here and on the second load.
    VARIANT_BOOL ok = VARIANT_FALSE;
    if (FAILED(hr = scratch->loadXML(text.get(), &ok))) return hr;
    if (ok != VARIANT_TRUE) return E_FAIL;
    if (FAILED(hr = document_->loadXML(text.get(), &ok))) return hr;
    if (ok != VARIANT_TRUE) return E_FAIL;
    rebuild();
    return S_OK;
}

// ---- IRostel --------------------------------------------------------------------------------

HRESULT CRDOMCtl::get_Name(BSTR* pVal) { return text_out(u"割付リソース", pVal); }

// The control names itself as its parent. An item right under the data root forwards its own
// get_Parent here, and so receives the control.
HRESULT CRDOMCtl::get_Parent(IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    return QueryInterface(IID_IUnknown, reinterpret_cast<void**>(pVal));
}

// Gives the first item, not a collection; an empty list answers S_FALSE with null.
HRESULT CRDOMCtl::get_Children(IDispatch** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    if (items_.empty()) return S_FALSE;
    return items_.front()->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(pVal));
}

HRESULT CRDOMCtl::get_Count(SHORT* pVal) { return value_out(pVal, static_cast<SHORT>(items_.size())); }

HRESULT CRDOMCtl::FindIndex(SHORT nIndex, IUnknown** ppUnk)
{
    if (!ppUnk) return E_POINTER;
    *ppUnk = nullptr;
    // An index out of range is no error: the caller gets S_OK and a null pointer.
    if (nIndex < 0 || static_cast<std::size_t>(nIndex) >= items_.size()) return S_OK;
    *ppUnk = items_[static_cast<std::size_t>(nIndex)].get();
    (*ppUnk)->AddRef();
    return S_OK;
}

// Asks the container's client site first and falls back to the site_ pointer when that gives no
// IRostel. The target's own result is dropped, and having no listener is a success too.
HRESULT CRDOMCtl::NotifyChanged(LONG lCHID)
{
    platform::ComPtr<IRostel> target;
    if (IOleClientSite* site = control_core().client_site())
        site->QueryInterface(IID_IRostel, target.put_void());
    if (!target && site_) site_->QueryInterface(IID_IRostel, target.put_void());
    if (target) target->NotifyChanged(lCHID);
    return S_OK;
}

// ---- IRostelColumn --------------------------------------------------------------------------

HRESULT CRDOMCtl::get_Columns(SHORT* pVal) { return value_out(pVal, SHORT{10}); }

HRESULT CRDOMCtl::GetColumnInfo(SHORT nIndex, BSTR* pName, SHORT* pFmt, SHORT* pWidth)
{
    if (!pName || !pFmt || !pWidth) return E_POINTER;
    if (nIndex < 0 || nIndex >= 10) return E_INVALIDARG;
    *pName = platform::bstr_from(kResourceColumns[nIndex].title);
    *pFmt = kResourceColumns[nIndex].format;
    *pWidth = widths_[static_cast<std::size_t>(nIndex)];
    return S_OK;
}

HRESULT CRDOMCtl::get_ColWidth(SHORT nIndex, SHORT* pVal)
{
    if (!pVal) return E_POINTER;
    if (nIndex < 0 || nIndex >= 10) return E_INVALIDARG;
    *pVal = widths_[static_cast<std::size_t>(nIndex)];
    return S_OK;
}

HRESULT CRDOMCtl::put_ColWidth(SHORT nIndex, SHORT newVal)
{
    if (nIndex < 0 || nIndex >= 10) return E_INVALIDARG;
    widths_[static_cast<std::size_t>(nIndex)] = newVal;
    return S_OK;
}

HRESULT CRDOMCtl::get_ColFormat(SHORT nIndex, SHORT* pVal)
{
    if (!pVal) return E_POINTER;
    if (nIndex < 0 || nIndex >= 10) return E_INVALIDARG;
    *pVal = kResourceColumns[nIndex].format;
    return S_OK;
}

// Gives the column's title. The method of the same name on an item gives that item's cell text
// instead.
HRESULT CRDOMCtl::get_ColName(SHORT nIndex, BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    if (nIndex < 0 || nIndex >= 10) return E_INVALIDARG;
    return text_out(kResourceColumns[nIndex].title, pVal);
}

// ---- IEnumVARIANT ---------------------------------------------------------------------------

HRESULT CRDOMCtl::Next(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched)
{
    if (!rgVar || (celt != 1 && !pCeltFetched)) return E_POINTER;
    if (pCeltFetched) *pCeltFetched = 0;
    if (items_.empty()) return E_FAIL;
    if (position_ >= items_.size()) return S_FALSE;
    ULONG written = 0;
    // Copies items until celt or the end of the list is reached. With 5 items, position_ 4 and
    // celt 3, one value is written and the result is S_FALSE. The slots are initialised, not
    // cleared, so whatever they held before is not released.
    while (written < celt && position_ < items_.size()) {
        IDispatch* item = nullptr;
        items_[position_]->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&item));
        VariantInit(&rgVar[written]);
        rgVar[written].vt = VT_DISPATCH;
        rgVar[written].pdispVal = item;
        ++written;
        ++position_;
    }
    if (pCeltFetched) *pCeltFetched = written;
    return written == celt ? S_OK : S_FALSE;
}

HRESULT CRDOMCtl::Skip(ULONG celt)
{
    // With 5 items and position_ 3, left is 2: Skip(2) succeeds and stops at the end, while
    // Skip(3) also stops there but returns S_FALSE.
    const std::size_t left = items_.size() - std::min(position_, items_.size());
    if (celt > left) {
        position_ = items_.size();
        return S_FALSE;
    }
    position_ += celt;
    return S_OK;
}

HRESULT CRDOMCtl::Reset()
{
    position_ = 0;
    return S_OK;
}

HRESULT CRDOMCtl::Clone(IEnumVARIANT** ppEnum)
{
    if (ppEnum) *ppEnum = nullptr;
    return E_NOTIMPL;
}

// ---- data and persistence -------------------------------------------------------------------

HRESULT CRDOMCtl::data_for(FORMATETC* format, STGMEDIUM* medium)
{
    if (!format || !medium) return E_INVALIDARG;
    // The cache of text entries is never filled.
    if (format->cfFormat == CF_TEXT) return DV_E_FORMATETC;
    if (format->cfFormat != CF_ENHMETAFILE || !(format->tymed & TYMED_ENHMF)) return DV_E_FORMATETC;
    const SIZEL extent = control_core().extent;
    // The picture at 96 pixels an inch of the control's extent (HIMETRIC).
    const LONG cx = std::max<LONG>(1, extent.cx * 96 / 2540), cy = std::max<LONG>(1, extent.cy * 96 / 2540);
    // The frame is passed in HIMETRIC, as CreateEnhMetaFileW expects, while the drawing bounds are
    // in pixels. An extent of 5080 gives 5080 * 96 / 2540 = 192 pixels.
    const RECT frame{0, 0, extent.cx, extent.cy};
    HDC dc = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
    if (!dc) return E_OUTOFMEMORY;
    const RECTL bounds{0, 0, cx, cy};
    platform::ui::ATL_DRAWINFO di;
    di.hdcDraw = dc;
    di.prcBounds = &bounds;
    OnDraw(di);
    HENHMETAFILE picture = CloseEnhMetaFile(dc);
    if (!picture) return E_OUTOFMEMORY;
    medium->tymed = TYMED_ENHMF;
    medium->hGdi = picture;
    // With no release object set, the receiver of the medium owns the metafile and deletes it.
    medium->pUnkForRelease = nullptr;
    return S_OK;
}

HRESULT CRDOMCtl::load_stream(IStream* pStm)
{
    if (!document_) return E_NOINTERFACE;
    const HRESULT hr = LoadDocument(document_.get(), pStm);
    // A refused stream leaves the document's text as it was, read back into nodes of its own:
    // the items follow the document's nodes either way.
    rebuild();
    if (FAILED(hr)) return hr;
    dirty_ = false;
    return S_OK;
}

HRESULT CRDOMCtl::save_stream(IStream* pStm, BOOL fClearDirty)
{
    if (!document_) return E_NOINTERFACE;
    const HRESULT hr = SaveDocument(document_.get(), pStm);
    // The flag is cleared only after a successful write that asked for it, so saving a copy leaves
    // the control dirty.
    if (SUCCEEDED(hr) && fClearDirty) dirty_ = false;
    return hr;
}

}  // namespace glossar
