// The heading item: binding to an item or a row, the row's and the area's formatting, the
// document's members it passes on, and its faces.
#include "proj_item.h"

#include <platform/com/memory.h>

#include <rostelstore/irosteldocument.h>
#include <schedra/iplanwork.h>
#include <schedra/iprojlayers.h>

#include "member_access.h"

namespace schedra {

using platform::ComPtr;

namespace {

// The document's whole state travels under this request key; the status text it answers is
// dropped.
constexpr std::u16string_view kBackupKey = u"jsonbackup";

}  // namespace

std::span<const platform::DispMember> CProjItem::dispatch_table(const IProjItem*)
{
    using C = CProjItem;
    using namespace platform;
    // Late-bound callers reach the members by these numbers, so a number must stay with its
    // member. ItemFont names its putter twice because a font may be assigned by value or by
    // reference.
    static const DispMember table[] = {
        disp_property<&C::get_Document, &C::put_Document>(1, u"Document", VT_UNKNOWN),
        disp_property<&C::get_ItemObject, &C::put_ItemObject>(2, u"ItemObject", VT_UNKNOWN),
        disp_property_ref<&C::get_ItemFont, &C::put_ItemFont, &C::put_ItemFont>(3, u"ItemFont", VT_DISPATCH, disp_font),
        disp_property<&C::get_TextColor, &C::put_TextColor>(4, u"TextColor", VT_UI4, disp_color),
        disp_property<&C::get_LineColor, &C::put_LineColor>(5, u"LineColor", VT_UI4, disp_color),
        disp_property<&C::get_HeadingPosition, &C::put_HeadingPosition>(6, u"HeadingPosition", VT_I2),
        disp_property<&C::get_IsTitle, &C::put_IsTitle>(7, u"IsTitle", VT_I4),
        disp_method<&C::NotifyChanged>(8, u"NotifyChanged"),
        disp_method<&C::GetMinSize>(9, u"GetMinSize", VT_I2),
        disp_method<&C::InsertAfterItemFieldString>(10, u"InsertAfterItemFieldString"),
        disp_method<&C::RemoveItemField>(11, u"RemoveItemField"),
        disp_method<&C::UpdateCache>(12, u"UpdateCache"),
    };
    return table;
}

// The face is asked for at each call and only document_ is kept, so every caller has to test for
// null.
ComPtr<IPlanwork> CProjItem::planwork() const
{
    ComPtr<IPlanwork> face;
    if (document_) document_->QueryInterface(IID_IPlanwork, face.put_void());
    return face;
}

ComPtr<IQJson> CProjItem::document_json() const
{
    ComPtr<IQJson> face;
    if (document_) document_->QueryInterface(IID_IQJson, face.put_void());
    return face;
}

HRESULT CProjItem::get_Document(IUnknown** pVal)
{
    return answer_unknown(document_, pVal);
}

HRESULT CProjItem::put_Document(IUnknown* newVal)
{
    // The old faces go first: a null or an object without IPlanwork leaves the item with no
    // document at all rather than with the previous one.
    field_set_ = nullptr;
    sheet_ = nullptr;
    document_ = nullptr;
    if (!newVal) return S_OK;
    ComPtr<IPlanwork> face;
    if (FAILED(newVal->QueryInterface(IID_IPlanwork, face.put_void())) || !face) return E_NOINTERFACE;
    newVal->QueryInterface(IID_IUnknown, document_.put_void());
    // The field set and the sheet are optional. Their results are not tested; a document without
    // them leaves the pointers null, and the members that need them check for that.
    newVal->QueryInterface(kIidRostelFieldSet, field_set_.put_void());
    newVal->QueryInterface(IID_IQSheetDC, sheet_.put_void());
    return S_OK;
}

HRESULT CProjItem::get_ItemObject(IUnknown** pVal)
{
    return answer_unknown(item_, pVal);
}

// The document has to be set before this call, because the item is checked against the document's
// item tree and its row is looked up in the document's sheet.
HRESULT CProjItem::put_ItemObject(IUnknown* newVal)
{
    item_ = nullptr;
    row_line_ = nullptr;
    if (!newVal) return S_OK;
    ComPtr<IRostel> item;
    ComPtr<IRostelDocument> items;
    if (FAILED(newVal->QueryInterface(IID_IRostel, item.put_void())) || !item || !document_ ||
        FAILED(document_->QueryInterface(IID_IRostelDocument, items.put_void())) || !items)
        return E_NOINTERFACE;
    // Only an item of this document's own item tree can be bound.
    ComPtr<IUnknown> owner;
    item->get_Document(owner.put());
    // One COM object may show different pointers for different interfaces, so both sides are
    // brought to their IUnknown before they are compared.
    if (!owner || unknown_of(owner.get()) != unknown_of(items.get())) return E_INVALIDARG;

    item_ = item;
    // Without a sheet the item is bound, but it has no row that could be found.
    if (!sheet_) {
        heading_position_ = -1;
        return S_OK;
    }
    const SHORT row = sheet_->FindItemIndex(item_.get());
    // A negative answer means the sheet shows no row for the item. The position keeps that value
    // and the heading item then stands for the whole area.
    heading_position_ = row;
    if (row < 0) {
        is_title_ = 1;
        return S_OK;
    }
    // The row's line is optional: if it is missing or has no IQLine2 face, row_line_ stays null
    // and the binding still succeeds. LineColor then has nothing to work on.
    ComPtr<IUnknown> line;
    if (SUCCEEDED(sheet_->get_ItemLine(row, line.put())) && line)
        line->QueryInterface(IID_IQLine2, row_line_.put_void());
    // From here the font and colour properties address row heading_position_ of the sheet instead
    // of the document.
    is_title_ = 0;
    return S_OK;
}

// Without a document or a sheet the answer is S_OK with a null font, so a caller has to test the
// pointer as well as the result.
HRESULT CProjItem::get_ItemFont(IFontDisp** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    if (is_title_) {
        const auto doc = planwork();
        return doc ? doc->get_ItemFont(pVal) : S_OK;
    }
    return sheet_ ? sheet_->get_ItemFont(heading_position_, pVal) : S_OK;
}

HRESULT CProjItem::put_ItemFont(IFontDisp* newVal)
{
    if (!is_title_) return sheet_ ? sheet_->put_ItemFont(heading_position_, newVal) : S_OK;
    const auto doc = planwork();
    if (!doc) return S_OK;
    // The document takes the font first; if it refuses, no row has been touched.
    const HRESULT hr = doc->put_ItemFont(newVal);
    if (FAILED(hr)) return hr;
    // The rows let go of their own fonts and follow the new document font.
    SHORT rows = 0;
    // Results of single rows are ignored, so one row that refuses does not keep the later ones
    // from being reset.
    if (sheet_ && SUCCEEDED(sheet_->get_ItemCount(&rows)))
        for (SHORT row = 0; row < rows; ++row)
            sheet_->put_ItemFont(row, nullptr);
    return S_OK;
}

HRESULT CProjItem::get_TextColor(OLE_COLOR* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0;
    if (is_title_) {
        const auto doc = planwork();
        return doc ? doc->get_ItemFontColor(pVal) : S_OK;
    }
    return sheet_ ? sheet_->get_ItemFontColor(heading_position_, pVal) : S_OK;
}

HRESULT CProjItem::put_TextColor(OLE_COLOR newVal)
{
    if (!is_title_) return sheet_ ? sheet_->put_ItemFontColor(heading_position_, newVal) : S_OK;
    const auto doc = planwork();
    if (!doc) return S_OK;
    // As with the font, the rows are reached only after the document has accepted the colour.
    const HRESULT hr = doc->put_ItemFontColor(newVal);
    if (FAILED(hr)) return hr;
    // Unlike the font, every row takes the new colour itself.
    SHORT rows = 0;
    if (sheet_ && SUCCEEDED(sheet_->get_ItemCount(&rows)))
        for (SHORT row = 0; row < rows; ++row)
            sheet_->put_ItemFontColor(row, newVal);
    return S_OK;
}

HRESULT CProjItem::get_LineColor(OLE_COLOR* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0;
    // Only a bound row has a line colour. Reading without one is answered with E_NOTIMPL, while
    // put_LineColor ignores the value and returns S_OK.
    return row_line_ ? row_line_->get_Color(pVal) : E_NOTIMPL;
}

HRESULT CProjItem::put_LineColor(OLE_COLOR newVal)
{
    return row_line_ ? row_line_->put_Color(newVal) : S_OK;
}

HRESULT CProjItem::get_HeadingPosition(SHORT* pVal)
{
    return answer(heading_position_, pVal);
}

HRESULT CProjItem::put_HeadingPosition(SHORT newVal)
{
    if (!sheet_) return S_OK;
    ComPtr<IUnknown> item;
    const HRESULT hr = sheet_->get_ItemObject(newVal, item.put());
    if (FAILED(hr)) return hr;
    if (!item) return E_INVALIDARG;
    // The row is bound through its item, so that position, row line and IsTitle change together.
    // The position finally stored is the one the sheet finds for that item.
    return put_ItemObject(item.get());
}

HRESULT CProjItem::get_IsTitle(LONG* pVal)
{
    return answer(is_title_, pVal);
}

HRESULT CProjItem::put_IsTitle(LONG)
{
    // IsTitle follows from the binding made in put_ItemObject and cannot be set by itself.
    return E_NOTIMPL;
}

HRESULT CProjItem::NotifyChanged()
{
    const auto doc = planwork();
    return doc ? doc->NotifyChanged() : S_OK;
}

// The answer is 2 unless the document has a layers face. That face gets the current row, which is
// -1 while nothing has been bound.
HRESULT CProjItem::GetMinSize(SHORT* pnMin)
{
    if (!pnMin) return E_POINTER;
    *pnMin = 2;
    ComPtr<IProjLayers> layers;
    if (!document_ || FAILED(document_->QueryInterface(IID_IProjLayers, layers.put_void())) || !layers) return S_OK;
    return layers->GetMinSize(heading_position_, pnMin);
}

HRESULT CProjItem::InsertAfterItemFieldString(SHORT nField, IUnknown* pObj)
{
    const auto doc = planwork();
    // S_FALSE tells the caller that there was no document to pass the request to; it still counts
    // as success for SUCCEEDED.
    return doc ? doc->InsertAfterItemFieldString(nField, pObj) : S_FALSE;
}

HRESULT CProjItem::RemoveItemField(IUnknown* pObj)
{
    const auto doc = planwork();
    return doc ? doc->RemoveItemField(pObj) : S_FALSE;
}

HRESULT CProjItem::UpdateCache()
{
    // Only a bound row's line is refreshed; for the whole area this does nothing.
    if (row_line_) row_line_->UpdateCache();
    return S_OK;
}

HRESULT CProjItem::GetJson(BSTR* json)
{
    if (!json) return E_POINTER;
    *json = nullptr;
    const auto face = document_json();
    if (!face) return E_FAIL;
    platform::Bstr status;
    // The temporary key string lives until the call returns, and status is released by its wrapper
    // on leaving.
    return face->Get(platform::Bstr(kBackupKey).get(), json, status.put());
}

HRESULT CProjItem::SetJson(BSTR json)
{
    const auto face = document_json();
    if (!face) return E_FAIL;
    platform::Bstr status;
    return face->Post(platform::Bstr(kBackupKey).get(), json, status.put());
}

HRESULT CProjItem::query_extra_interface(REFIID riid, void** ppv)
{
    *ppv = nullptr;
    // The casts bring the different interface pointers to one type, which the chained conditional
    // needs.
    IUnknown* member = riid == kIidRostelFieldSet ? field_set_.get()
                       : riid == IID_IQLine2      ? static_cast<IUnknown*>(row_line_.get())
                       : riid == IID_IQSheetDC    ? static_cast<IUnknown*>(sheet_.get())
                       : riid == IID_IRostel      ? static_cast<IUnknown*>(item_.get())
                                                  : nullptr;
    // The reference handed out belongs to the kept object, not to the heading item: asking that
    // interface for IUnknown leads to the row line, sheet, item or field set. A face that is not
    // held is answered like an unknown one.
    return member ? member->QueryInterface(riid, ppv) : E_NOINTERFACE;
}

}  // namespace schedra
