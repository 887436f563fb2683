/*
 * Implements a list of item documents that remembers which member is current, along with two
 * texts. The base collection stores the members and walks, finds and streams them. The code here
 * checks what goes in, keeps the current index on the same member when others are removed, and
 * writes its own three fields ahead of the base's stream. Late-bound callers come in through the
 * dispatch table.
 */
#include "sub_items.h"

#include <common/record_forms.h>
#include <common/text_convert.h>
#include <platform/com/memory.h>

#include <rostelstore/irosteldocument.h>

namespace schedra {

namespace {

// Hands the caller a new string. A null result from the allocation becomes E_OUTOFMEMORY, with
// *pVal left null.
HRESULT copy_out(const std::u16string& text, BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = platform::bstr_from(text);
    return *pVal ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

// The table is built once, on the first call, and is static, so the returned span stays valid. The
// pointer parameter is unused; it only selects the interface whose table is wanted.
std::span<const platform::DispMember> CSubItems::dispatch_table(const ISubItems*)
{
    using C = CSubItems;
    using namespace platform;
    static const DispMember table[] = {
        disp_property_get<&C::get__NewEnum>(DISPID_NEWENUM, u"_NewEnum", VT_UNKNOWN),
        disp_property_get<&C::get_Count>(1, u"Count", VT_I2),
        disp_method<&C::Add>(2, u"Add"),
        disp_method<&C::Item>(3, u"Item", VT_DISPATCH),
        disp_method<&C::FindIndex>(4, u"FindIndex", VT_I2),
        disp_method<&C::Remove>(5, u"Remove"),
        disp_method<&C::RemoveAll>(6, u"RemoveAll"),
        disp_property<&C::get_SubMasterID, &C::put_SubMasterID>(7, u"SubMasterID", VT_I2),
        disp_property<&C::get_PrimaryName, &C::put_PrimaryName>(8, u"PrimaryName", VT_BSTR),
        disp_property<&C::get_ItemDataSource, &C::put_ItemDataSource>(9, u"ItemDataSource", VT_BSTR),
        disp_property_get<&C::get_DocVersion>(10, u"DocVersion", VT_I2),
        disp_property_get<&C::get_ObjVersion>(11, u"ObjVersion", VT_I2),
    };
    return table;
}

HRESULT CSubItems::Add(VARIANT varItem)
{
    IUnknown* const member = varItem.punkVal;
    if (!member) return E_INVALIDARG;
    platform::ComPtr<IRostelDocument> doc;
    // Asked only as a test: what is stored is the caller's own pointer, not the interface found
    // here.
    if (FAILED(member->QueryInterface(IID_IRostelDocument, doc.put_void())) || !doc) return E_NOINTERFACE;
    return add_member(member);
}

void CSubItems::release_member(IUnknown* member)
{
    // This reference lasts until the function returns, so the object is still alive after the
    // Release below. That Release runs even when the member is no item document.
    platform::ComPtr<IRostelDocument> doc;
    if (SUCCEEDED(member->QueryInterface(IID_IRostelDocument, doc.put_void())) && doc) {
        doc->RequestNotify(nullptr, static_cast<ULONG>(-2), nullptr);
        doc->Init(1);
    }
    member->Release();
}

HRESULT CSubItems::Remove(VARIANT varItem, LONG bRelease)
{
    std::size_t at = 0;
    const HRESULT hr = remove(varItem, bRelease, &at);
    if (FAILED(hr)) return hr;
    // Keeps the index on the same member. With 2 current, removing 0 gives 1, removing 2 gives -1,
    // and removing 3 leaves 2.
    if (sub_master_id_ == static_cast<SHORT>(at))
        sub_master_id_ = -1;
    else if (sub_master_id_ > static_cast<SHORT>(at))
        --sub_master_id_;
    return S_OK;
}

HRESULT CSubItems::RemoveAll(LONG bRelease)
{
    remove_all(bRelease);
    sub_master_id_ = -1;
    return S_OK;
}

HRESULT CSubItems::get_SubMasterID(SHORT* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = sub_master_id_;
    return S_OK;
}
HRESULT CSubItems::put_SubMasterID(SHORT newVal)
{
    // With three members -1 to 2 are accepted; with an empty list only -1 is.
    if (newVal < -1 || newVal >= static_cast<SHORT>(members().size())) return E_INVALIDARG;
    sub_master_id_ = newVal;
    dirty_ = true;
    return S_OK;
}
HRESULT CSubItems::get_PrimaryName(BSTR* pVal)
{
    return copy_out(primary_name_, pVal);
}
HRESULT CSubItems::put_PrimaryName(BSTR newVal)
{
    primary_name_ = platform::bstr_view(newVal);
    dirty_ = true;
    return S_OK;
}
HRESULT CSubItems::get_ItemDataSource(BSTR* pVal)
{
    return copy_out(item_data_source_, pVal);
}
HRESULT CSubItems::put_ItemDataSource(BSTR newVal)
{
    item_data_source_ = platform::bstr_view(newVal);
    dirty_ = true;
    return S_OK;
}

HRESULT CSubItems::save_stream(IStream* pStm, BOOL fClearDirty)
{
    // The order of the fields is the stored format: load_stream must read them in the same
    // sequence.
    HRESULT hr = common::write_i16(pStm, sub_master_id_);
    if (SUCCEEDED(hr)) hr = common::WriteCountedString(pStm, primary_name_);
    if (SUCCEEDED(hr)) hr = common::WriteCountedString(pStm, item_data_source_);
    if (FAILED(hr)) return hr;
    return collection_save(pStm, fClearDirty);
}

HRESULT CSubItems::load_stream(IStream* pStm)
{
    // Everything is read into locals first, so a stream that fails part way leaves the index and
    // both texts as they were.
    std::int16_t id = 0;
    common::CountedText name, source;
    HRESULT hr = common::read_i16(pStm, id);
    if (SUCCEEDED(hr)) hr = common::ReadCountedString(pStm, name);
    if (SUCCEEDED(hr)) hr = common::ReadCountedString(pStm, source);
    if (SUCCEEDED(hr)) hr = collection_load(pStm);
    if (FAILED(hr)) return hr;
    sub_master_id_ = id;
    // A text that is absent from the record becomes an empty one.
    primary_name_ = name.value_or(u"");
    item_data_source_ = source.value_or(u"");
    return S_OK;
}

common::Json CSubItems::json_value() const
{
    return common::Json{{"id", sub_master_id_},
                        {"name", common::ToUtf8(primary_name_)},
                        {"datasource", common::ToUtf8(item_data_source_)},
                        {"list", json_list()}};
}

bool CSubItems::read_json(common::Json& j)
{
    const int id = common::JsonGetInt(j, "id", -1);
    std::u16string name = common::Utf8ToU16(common::JsonGetString(j, "name", ""));
    std::u16string source = common::Utf8ToU16(common::JsonGetString(j, "datasource", ""));
    const common::Json list = common::JsonGetValue(j, "list");
    // Missing, null or empty: the members stay as they are.
    if (!list.is_null() && !list.empty() && !set_items_from_json(list, CLSID_RostelDocument)) return false;
    // The fields are set only after the list has been accepted, so a refused list leaves them
    // unchanged. A missing id arrives here as -1.
    sub_master_id_ = static_cast<SHORT>(id);
    primary_name_ = std::move(name);
    item_data_source_ = std::move(source);
    return true;
}

}  // namespace schedra
