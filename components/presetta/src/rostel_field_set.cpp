// The item column set: its members, lengths, defaults, property frame, Clone and its stream
// and JSON forms.
#include "rostel_field_set.h"

#include <common/json_forms.h>
#include <common/stream_io.h>
#include <platform/storage/ole_persist.h>

#include <string>

#include "field_frame.h"
#include "presetta_strings.h"
#include "rostel_field.h"
#include "storage_clone.h"
#include "stream_text.h"

namespace presetta {

using common::Json;

namespace {

const CLSID kFieldSetFontClasses[] = {CLSID_StdFont};

// The smallest column record: header, width, line, block header, Width, a null Font, Style,
// Color, TextColor.
constexpr std::uint64_t kMinFieldRecord = 2 + 2 + 6 + 4 + 4 + 18 + 4 + 6 + 6;

// A set without a font still writes a VT_DISPATCH value holding null, so the font slot is present
// in the stream and load_stream can read it in every case. The variant only borrows the pointer:
// it is not cleared here, because clearing would release a reference this function never took.
HRESULT write_field_font(IStream* stream, IFontDisp* font)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_DISPATCH;
    v.pdispVal = font;
    return platform::write_variant_to_stream(v, stream);
}

}  // namespace

// Gives null both for a null entry and for an object without the interface, so callers test the
// result instead of an HRESULT.
platform::ComPtr<IRostelField> FieldOf(IUnknown* column)
{
    platform::ComPtr<IRostelField> field;
    if (column && FAILED(column->QueryInterface(field.put()))) field.reset();
    return field;
}

CRostelFieldSet::CRostelFieldSet()
{
    MakeFieldFont(font_);
}

std::span<const platform::DispMember> CRostelFieldSet::dispatch_table(const IRostelFieldSet*)
{
    using C = CRostelFieldSet;
    using namespace platform;
    // ShowProperty and the two key methods go through disp_ wrappers because their handle
    // arguments arrive as 64-bit integers. Clone needs the cast to pick the set's own overload,
    // since the enumerator's Clone is in scope under the same name.
    static const DispMember table[] = {
        disp_property_get<&C::get_Count>(1, u"Count", VT_I2),
        disp_property<&C::get_UnitWidth, &C::put_UnitWidth>(2, u"UnitWidth", VT_I4),
        disp_property<&C::get_FieldLen, &C::put_FieldLen>(3, u"FieldLen", VT_I4),
        disp_method<&C::disp_ShowProperty>(4, u"ShowProperty"),
        disp_method<&C::SetDefault>(5, u"SetDefault"),
        disp_property<&C::get_Font, &C::put_Font>(6, u"Font", VT_DISPATCH, disp_font),
        disp_method<&C::Add>(7, u"Add"),
        disp_method<&C::Insert>(8, u"Insert"),
        disp_method<&C::RemoveAll>(9, u"RemoveAll"),
        disp_property<&C::get_Item, &C::put_Item>(10, u"Item", VT_UNKNOWN),
        disp_property_get<&C::get_TitleLen>(11, u"TitleLen", VT_I4),
        disp_method<&C::LoadDefault>(12, u"LoadDefault"),
        disp_method<&C::SaveDefault>(13, u"SaveDefault"),
        disp_method<&C::disp_LoadDefaultFromKey>(14, u"LoadDefaultFromKey"),
        disp_method<&C::disp_SaveDefaultFromKey>(15, u"SaveDefaultFromKey"),
        disp_method<&C::Renumber>(16, u"Renumber"),
        disp_method<static_cast<HRESULT (C::*)(IUnknown**)>(&C::Clone)>(17, u"Clone", VT_UNKNOWN),
        disp_method<&C::Remove>(18, u"Remove"),
        disp_method<&C::LoadDefaultFromXml>(19, u"LoadDefaultFromXml"),
        disp_method<&C::SaveDefaultFromXml>(20, u"SaveDefaultFromXml"),
        disp_property<&C::get_DocVersion, &C::put_DocVersion>(21, u"DocVersion", VT_I2),
    };
    return table;
}

std::span<const CLSID> CRostelFieldSet::property_pages()
{
    static const CLSID pages[] = {CLSID_RostelFieldSetProp, kStockFontPage};
    return pages;
}

const CLSID* CRostelFieldSet::page_of_property(DISPID dispID)
{
    return dispID == 6 ? &kStockFontPage : nullptr;
}

HRESULT CRostelFieldSet::disp_ShowProperty(LONGLONG hWnd)
{
    // The handle is narrowed to pointer size first, so a 32-bit build drops the upper half of the
    // number before it becomes an HWND.
    return ShowProperty(reinterpret_cast<HWND>(static_cast<LONG_PTR>(hWnd)));
}
HRESULT CRostelFieldSet::disp_LoadDefaultFromKey(LONGLONG hKey)
{
    return LoadDefaultFromKey(static_cast<LONG_PTR>(hKey));
}
HRESULT CRostelFieldSet::disp_SaveDefaultFromKey(LONGLONG hKey)
{
    return SaveDefaultFromKey(static_cast<LONG_PTR>(hKey));
}

// The one place where columns_ is replaced. The enumerator keeps its own list, so it is emptied,
// refilled in the same order and rewound; changing columns_ directly would leave it walking the
// old columns.
void CRostelFieldSet::take_columns(std::vector<platform::ComPtr<IUnknown>> columns)
{
    columns_ = std::move(columns);
    enum_clear();
    for (const auto& column : columns_)
        enum_add_object(0, column.get());
    Reset();
}

void CRostelFieldSet::on_init_new()
{
    for (const auto& column : columns_)
        common::InitNewPart(column.get());
}

// A change in a single column is enough to make the whole set count as changed; the search stops
// at the first one found.
bool CRostelFieldSet::parts_dirty()
{
    for (const auto& column : columns_)
        if (common::PartIsDirty(column.get())) return true;
    return false;
}

// ---- columns ----------------------------------------------------------------------------------

HRESULT CRostelFieldSet::get_Count(SHORT* pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = static_cast<SHORT>(columns_.size());
    return S_OK;
}

// The set takes over the caller's reference. Only columns are taken: anything else would leave
// a set that cannot be measured or stored.
HRESULT CRostelFieldSet::Add(IUnknown* pField)
{
    // The check comes before adopt, so on E_INVALIDARG the reference still belongs to the caller.
    if (!pField || !FieldOf(pField)) return E_INVALIDARG;
    auto columns = columns_;
    columns.push_back(platform::ComPtr<IUnknown>::adopt(pField));
    take_columns(std::move(columns));
    dirty_ = true;
    return S_OK;
}

// The new column goes after nIndex, not before it: in a set of three, index 0 makes it the second
// column and index 2 the last. Nothing can therefore be put in front of the first column, and an
// empty set refuses every index, so its first column has to come through Add. As with Add, the
// reference is taken only on success.
HRESULT CRostelFieldSet::Insert(SHORT nIndex, IUnknown* pField)
{
    if (!pField || !FieldOf(pField) || nIndex < 0 || static_cast<std::size_t>(nIndex) >= columns_.size())
        return E_INVALIDARG;
    auto columns = columns_;
    columns.insert(columns.begin() + nIndex + 1, platform::ComPtr<IUnknown>::adopt(pField));
    take_columns(std::move(columns));
    dirty_ = true;
    return S_OK;
}

HRESULT CRostelFieldSet::RemoveAll()
{
    take_columns({});
    dirty_ = true;
    return S_OK;
}

// The list's reference passes to the caller.
HRESULT CRostelFieldSet::Remove(IUnknown* pField)
{
    // Columns are matched by pointer, so the caller must pass the same interface pointer the set
    // holds. Only the first match leaves; S_FALSE means none was found.
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (columns_[i].get() != pField) continue;
        // The remaining columns are copied with references of their own. Detaching the removed one
        // empties its slot in the old list, so releasing that list in take_columns does not
        // release the reference the caller now owns.
        std::vector<platform::ComPtr<IUnknown>> rest;
        for (std::size_t k = 0; k < columns_.size(); ++k)
            if (k != i) rest.push_back(columns_[k]);
        (void)columns_[i].detach();
        take_columns(std::move(rest));
        return S_OK;
    }
    return S_FALSE;
}

HRESULT CRostelFieldSet::get_Item(SHORT nIndex, IUnknown** pVal)
{
    // The pointer handed out is lent, with no reference added: the caller must not release it, and
    // must take its own reference to keep it beyond the column's stay in the set.
    if (!pVal || nIndex < 0 || static_cast<std::size_t>(nIndex) >= columns_.size()) return E_INVALIDARG;
    *pVal = columns_[static_cast<std::size_t>(nIndex)].get();
    return S_OK;
}
HRESULT CRostelFieldSet::put_Item(SHORT, IUnknown*)
{
    return E_NOTIMPL;
}

// Each column whose number changes counts as changed; columns already in order leave the set clean
// (the view renumbers them whenever it lays out the item area).
HRESULT CRostelFieldSet::Renumber()
{
    // Numbers run from 0 without gaps: columns numbered 0, 3, 1 become 0, 1, 2. An entry without
    // the column interface uses up no number, since n advances only inside the call.
    SHORT n = 0;
    for (const auto& column : columns_)
        if (const auto field = FieldOf(column.get())) field->Renumber(n++);
    return S_OK;
}

HRESULT CRostelFieldSet::get_DocVersion(SHORT* pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = doc_version_;
    return S_OK;
}
HRESULT CRostelFieldSet::put_DocVersion(SHORT newVal)
{
    // The unsigned cast covers negative values as well: -1 becomes 65535 and is refused, so only 0
    // and 1 pass.
    if (static_cast<USHORT>(newVal) > 1) return E_INVALIDARG;
    doc_version_ = newVal;
    // The version is handed on to the columns too, so that they follow the set's.
    for (const auto& column : columns_)
        if (const auto field = FieldOf(column.get())) field->put_ObjVersion(newVal);
    dirty_ = true;
    return S_OK;
}

// ---- lengths ----------------------------------------------------------------------------------

HRESULT CRostelFieldSet::get_UnitWidth(LONG bPrint, LONG* pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = bPrint ? unit_print_ : unit_screen_;
    return S_OK;
}
HRESULT CRostelFieldSet::put_UnitWidth(LONG bPrint, LONG newVal)
{
    // FieldLen is a product with this unit, so zero or a negative unit would make lengths zero or
    // negative.
    if (newVal <= 0) return E_INVALIDARG;
    (bPrint ? unit_print_ : unit_screen_) = newVal;
    dirty_ = true;
    return S_OK;
}

// The widths are summed in 16 bits, as the layouts that read the length always have.
HRESULT CRostelFieldSet::get_FieldLen(LONG bPrint, LONG* pVal)
{
    if (!pVal) return E_INVALIDARG;
    // The three standard columns give 20 + 4 + 6 = 30, which is 1500 in the default print unit of
    // 50 and 540 in the screen unit of 18. A column whose width cannot be read counts as zero.
    SHORT sum = 0;
    for (const auto& column : columns_) {
        SHORT width = 0;
        if (const auto field = FieldOf(column.get()); field && SUCCEEDED(field->get_Width(&width)))
            sum = static_cast<SHORT>(sum + width);
    }
    *pVal = static_cast<LONG>(sum) * (bPrint ? unit_print_ : unit_screen_);
    return S_OK;
}
HRESULT CRostelFieldSet::put_FieldLen(LONG, LONG)
{
    return E_NOTIMPL;
}

HRESULT CRostelFieldSet::get_TitleLen(LONG* pVal)
{
    if (!pVal) return E_INVALIDARG;
    // The bare sum of the widths, 30 for the standard columns, with no unit applied. It is kept in
    // 32 bits, so unlike FieldLen it does not wrap past 32767.
    LONG sum = 0;
    for (const auto& column : columns_) {
        SHORT width = 0;
        if (const auto field = FieldOf(column.get()); field && SUCCEEDED(field->get_Width(&width))) sum += width;
    }
    *pVal = sum;
    return S_OK;
}

// ---- font, defaults, frame ----------------------------------------------------------------------

HRESULT CRostelFieldSet::get_Font(IUnknown** pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = nullptr;
    // A set without a font answers S_OK with null. Otherwise the query adds a reference that the
    // caller must release, unlike the lent pointer from get_Item.
    if (!font_) return S_OK;
    return font_->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(pVal));
}
HRESULT CRostelFieldSet::put_Font(IUnknown* newVal)
{
    // When CloneFont yields nothing, the present font stays.
    if (auto copy = CloneFont(newVal)) font_ = std::move(copy);
    dirty_ = true;
    return S_OK;
}

// Appends the three standard columns: a wide title column, a narrow one behind a dotted line,
// and a medium one, each numbered by its place in the set.
HRESULT CRostelFieldSet::SetDefault()
{
    struct Standard {
        SHORT width;
        SHORT style;
    };
    // A style of -1 leaves the column with the style it was made with.
    static const Standard standard[] = {{20, -1}, {4, 1}, {6, -1}};
    // The new columns join a copy of the list, so running out of memory midway leaves the set as
    // it was.
    auto columns = columns_;
    for (const Standard& s : standard) {
        auto column = CRostelField::make();
        if (!column) return E_OUTOFMEMORY;
        column->put_Width(s.width);
        // The list size before the push is the new column's place: an empty set gets 0, 1, 2, and
        // one that already holds two columns gets 2, 3, 4.
        column->Renumber(static_cast<SHORT>(columns.size()));
        if (s.style >= 0) column->put_Style(s.style);
        column->put_Font(font_.get());
        columns.push_back(platform::ComPtr<IUnknown>(static_cast<IRostelField*>(column.get())));
    }
    take_columns(std::move(columns));
    return InitNew();
}

HRESULT CRostelFieldSet::ShowProperty(HWND hWnd)
{
    // The frame works on this live set, so its state is kept as JSON first and read back if the
    // frame returns S_FALSE. The snapshot holds the columns and the font. Reading it back makes
    // new column objects, so column pointers fetched earlier are no longer those in the set.
    Json before;
    const HRESULT taken = common::JsonGuard([&] {
        before = json_value();
        return S_OK;
    });
    // Without a snapshot there would be nothing to go back to, so the frame is not opened.
    if (FAILED(taken)) return taken;
    static const CLSID pages[] = {CLSID_RostelFieldSetProp};
    const HRESULT hr = ShowFieldFrame(hWnd, strings::kFieldSetCaption, static_cast<IRostelFieldSet*>(this), pages,
                                      strings::kFieldSetColorAliases, strings::kFieldSetFontAliases);
    if (hr == S_FALSE) common::JsonGuard([&] { return read_json(before) ? S_OK : E_FAIL; });
    return hr;
}

HRESULT CRostelFieldSet::Clone(IUnknown** ppClone)
{
    return CloneThroughStorage(*this, dirty_, ppClone);
}

// ---- stream -----------------------------------------------------------------------------------

HRESULT CRostelFieldSet::save_stream(IStream* pStm, BOOL fClearDirty)
{
    if (!pStm) return E_POINTER;
    // The order is version, column count, one record per column, then the font; load_stream reads
    // in exactly this order, so the two must change together.
    HRESULT hr = common::write_i16(pStm, doc_version_);
    if (SUCCEEDED(hr)) hr = common::write_i16(pStm, static_cast<std::int16_t>(columns_.size()));
    for (const auto& column : columns_) {
        // A failed write ends the save at once, before the next column or the font is written.
        if (FAILED(hr)) return hr;
        platform::ComPtr<IPersistStreamInit> record;
        if (FAILED(column->QueryInterface(record.put())) || !record) return E_NOINTERFACE;
        hr = record->Save(pStm, fClearDirty);
    }
    if (SUCCEEDED(hr)) hr = write_field_font(pStm, font_.get());
    return hr;
}

// Read whole before anything is taken: a refused stream leaves the set as it was.
HRESULT CRostelFieldSet::load_stream(IStream* pStm)
{
    if (!pStm) return E_POINTER;
    std::int16_t version = 0, count = 0;
    HRESULT hr = common::read_i16(pStm, version);
    if (SUCCEEDED(hr)) hr = common::read_i16(pStm, count);
    if (FAILED(hr)) return hr;
    // The count is checked against the bytes left before any column is made. The smallest record
    // is 52 bytes, so a count of 100 needs at least 5200; with fewer left the stream is refused.
    // If the remaining size is unknown, the reads themselves have to fail. A negative count skips
    // the loop and gives no columns.
    if (count > 0)
        if (const auto left = bytes_left(pStm); left && static_cast<std::uint64_t>(count) * kMinFieldRecord > *left)
            return STG_E_READFAULT;
    std::vector<platform::ComPtr<IUnknown>> columns;
    for (int i = 0; i < count; ++i) {
        auto column = CRostelField::make();
        if (!column) return E_OUTOFMEMORY;
        IPersistStreamInit* const record = column.get();
        if (FAILED(hr = record->Load(pStm))) return hr;
        columns.push_back(platform::ComPtr<IUnknown>(static_cast<IRostelField*>(column.get())));
    }
    // A font may only be the standard font: any other class fails the value and creates nothing.
    platform::Variant font;
    if (FAILED(platform::read_variant_from_stream(pStm, font.put(), kFieldSetFontClasses))) return E_FAIL;
    take_columns(std::move(columns));
    const VARIANT& f = font.get();
    // Both variant types keep their interface pointer in the same place, so punkVal serves for
    // either; other types count as no font.
    font_ = CloneFont(f.vt == VT_DISPATCH || f.vt == VT_UNKNOWN ? f.punkVal : nullptr);
    // The version read above does not carry over: a loaded set is at version 1.
    doc_version_ = 1;
    return InitNew();
}

// ---- JSON -------------------------------------------------------------------------------------

Json CRostelFieldSet::json_value() const
{
    Json items = Json::array();
    for (const auto& column : columns_)
        items.push_back(common::JsonFromSubObject(column.get()));
    Json j = Json::object();
    j["items"] = std::move(items);
    j["font"] = common::FontToJson(font_.get());
    return j;
}

// A column whose JSON is refused is left out; the rest are taken.
bool CRostelFieldSet::read_json(Json& j)
{
    // The columns and font are built aside first. Only failing to make a column returns false, and
    // the set is then unchanged.
    std::vector<platform::ComPtr<IUnknown>> columns;
    const Json items = common::JsonGetValue(j, "items");
    // Missing or non-array items are not an error: the set ends up with no columns.
    if (items.is_array()) {
        for (const Json& item : items) {
            auto column = CRostelField::make();
            if (!column) return false;
            if (!item.is_object() || !common::SubObjectFromJson(static_cast<IRostelField*>(column.get()), item))
                continue;
            columns.push_back(platform::ComPtr<IUnknown>(static_cast<IRostelField*>(column.get())));
        }
    }
    const Json font_value = common::JsonGetValue(j, "font");
    platform::ComPtr<IFontDisp> font;
    // JsonToFont hands over a reference, so it is adopted rather than counted again. A null or
    // missing value leaves the set without a font.
    if (!font_value.is_null()) font = platform::ComPtr<IFontDisp>::adopt(common::JsonToFont(font_value));
    take_columns(std::move(columns));
    font_ = std::move(font);
    InitNew();
    return true;
}

}  // namespace presetta
