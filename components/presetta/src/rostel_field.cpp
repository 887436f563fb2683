// One item column: its members, property frame, stream record, XML element and JSON form.
#include "rostel_field.h"

#include <common/json_forms.h>
#include <common/stream_io.h>
#include <common/xml_dom.h>
#include <platform/com/runtime.h>
#include <platform/storage/ole_persist.h>

#include <penline/ids.h>
#include <penline/iqline.h>
#include <string>

#include "field_frame.h"
#include "font_xml.h"
#include "presetta_strings.h"
#include "storage_clone.h"
#include "xml_nodes.h"

namespace presetta {

using common::Json;

namespace {

// The stock frame's own colour and font pages.
constexpr CLSID kQStd64ColorProp = make_guid("5D196C19-5CC5-465E-BD67-21247C98D5FD");
constexpr CLSID kQStd64FontProp = make_guid("18667C73-B079-4F29-8328-BF900CD2FBB6");

// A font in a stored record may only be the standard font.
const CLSID kFieldFontClasses[] = {CLSID_StdFont};

// The property block: its header, then Width, Font, Style, Color and TextColor.
constexpr DWORD kBlockHeader = 0x300;

// Sets out only on success, so a caller's pointer is never replaced by a half-made line.
HRESULT new_line(platform::ComPtr<IQLine2>& out)
{
    platform::ComPtr<IQLine2> line;
    HRESULT hr = CoCreateInstance(CLSID_QLine2, nullptr, CLSCTX_INPROC_SERVER, IID_IQLine2, line.put_void());
    if (FAILED(hr)) return hr;
    if (!line) return E_NOINTERFACE;
    out = std::move(line);
    return S_OK;
}

// A copy of the line to read into, so that a refused read leaves the column's own line alone.
HRESULT copy_of(IQLine2* line, platform::ComPtr<IQLine2>& out)
{
    // The column can be without a line, for instance when InitFromXml could not make one; reading
    // then starts from a new line.
    if (!line) return new_line(out);
    platform::ComPtr<IUnknown> unk;
    HRESULT hr = line->Clone(unk.put());
    if (FAILED(hr)) return hr;
    return unk->QueryInterface(out.put());
}

// Converts a copy, so the caller's variant keeps its type; out is written only when the conversion
// succeeds.
HRESULT as_short(const VARIANT& v, SHORT& out)
{
    platform::Variant copy(v);
    HRESULT hr = copy.change_type(VT_I2);
    if (SUCCEEDED(hr)) out = copy.get().iVal;
    return hr;
}
HRESULT as_color(const VARIANT& v, OLE_COLOR& out)
{
    platform::Variant copy(v);
    HRESULT hr = copy.change_type(VT_UI4);
    if (SUCCEEDED(hr)) out = copy.get().ulVal;
    return hr;
}

}  // namespace

HRESULT MakeFieldFont(platform::ComPtr<IFontDisp>& out)
{
    // FONTDESC takes a writable pointer to the name, so the face is copied into a local string
    // that lives until the font has been made.
    std::u16string face(strings::kFieldFontFace);
    FONTDESC desc{};
    // The size of FONTDESC where pointers take eight bytes.
    desc.cbSizeofstruct = 40;
    desc.lpstrName = face.data();
    // Font sizes are CY values, which count in ten-thousandths: 240000 stands for 24 points.
    desc.cySize.int64 = 24 * 10000;
    desc.sWeight = 400;
    desc.sCharset = 1;
    return OleCreateFontIndirect(&desc, IID_IFontDisp, out.put_void());
}

// A failed clone also gives null, which put_Font takes as a sign to keep the font it has.
platform::ComPtr<IFontDisp> CloneFont(IUnknown* font)
{
    platform::ComPtr<IFont> given;
    platform::ComPtr<IFontDisp> copy;
    if (!font || FAILED(font->QueryInterface(given.put())) || !given) return copy;
    platform::ComPtr<IFont> cloned;
    if (SUCCEEDED(given->Clone(cloned.put())) && cloned) cloned->QueryInterface(copy.put());
    return copy;
}

// The line is required and its failure ends the construction. The font is not: if it cannot be
// made, font_ stays null and get_Font answers with a null pointer.
HRESULT CRostelField::final_construct()
{
    HRESULT hr = new_line(line_);
    if (FAILED(hr)) return hr;
    line_->put_IsExType(1);
    MakeFieldFont(font_);
    dirty_ = true;
    return S_OK;
}

HRESULT CRostelField::query_extra_interface(REFIID riid, void** ppv)
{
    if (riid == IID_IQLine2 && line_) return platform::delegate_query(line_.get(), riid, ppv);
    if (ppv) *ppv = nullptr;
    return E_NOINTERFACE;
}

std::span<const platform::DispMember> CRostelField::dispatch_table(const IRostelField*)
{
    using C = CRostelField;
    using namespace platform;
    // The numbers are the dispatch ids that page_of_property switches on, so the two must change
    // together. Index can only be read here; a new number comes in through Renumber.
    static const DispMember table[] = {
        disp_property<&C::get_Width, &C::put_Width>(1, u"Width", VT_I2),
        disp_property<&C::get_Font, &C::put_Font>(2, u"Font", VT_DISPATCH, disp_font),
        disp_method<&C::disp_ShowProperty>(3, u"ShowProperty"),
        disp_property<&C::get_Style, &C::put_Style>(4, u"Style", VT_I2),
        disp_property<&C::get_Color, &C::put_Color>(5, u"Color", VT_UI4, disp_color),
        disp_property_get<&C::get_Index>(6, u"Index", VT_I2),
        disp_method<&C::Clone>(7, u"Clone", VT_UNKNOWN),
        disp_property<&C::get_TextColor, &C::put_TextColor>(8, u"TextColor", VT_UI4, disp_color),
        disp_method<&C::Renumber>(9, u"Renumber"),
        disp_method<&C::InitFromXml>(10, u"InitFromXml"),
        disp_method<&C::SetToXml>(11, u"SetToXml"),
        disp_property<&C::get_ObjVersion, &C::put_ObjVersion>(12, u"ObjVersion", VT_I2),
        disp_method<&C::UpdateCache>(13, u"UpdateCache"),
    };
    return table;
}

// Every property of a column names its page, so the column lists none of its own: its pages are
// shown through ShowProperty.
std::span<const CLSID> CRostelField::property_pages()
{
    return {};
}

const CLSID* CRostelField::page_of_property(DISPID dispID)
{
    // The cases are the ids of dispatch_table; Color and TextColor share one page. Members without
    // a page of their own, such as Index and ObjVersion, give null.
    switch (dispID) {
    case 1: return &CLSID_RostelFieldProp;
    case 2: return &kStockFontPage;
    case 4: return &CLSID_QLine2Prop;
    case 5:
    case 8: return &kStockColorPage;
    default: return nullptr;
    }
}

// Automation has no window handle type, so the handle travels as a 64-bit integer and is turned
// back here.
HRESULT CRostelField::disp_ShowProperty(LONGLONG hWnd, SHORT nIndex)
{
    return ShowProperty(reinterpret_cast<HWND>(static_cast<LONG_PTR>(hWnd)), nIndex);
}

void CRostelField::on_init_new()
{
    if (line_) {
        line_->UpdateCache();
        common::InitNewPart(line_.get());
    }
}

bool CRostelField::parts_dirty()
{
    // Callers can get the line itself through IQLine2 and change it without passing through the
    // column, so dirty_ alone would miss such changes.
    return common::PartIsDirty(line_.get());
}

// ---- members ----------------------------------------------------------------------------------

HRESULT CRostelField::get_Width(SHORT* pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = width_;
    return S_OK;
}
HRESULT CRostelField::put_Width(SHORT newVal)
{
    // load_stream passes the block's width through this range as well. InitFromXml and read_json
    // set width_ directly.
    if (newVal < 4 || newVal > 30) return E_INVALIDARG;
    width_ = newVal;
    dirty_ = true;
    return S_OK;
}

HRESULT CRostelField::get_Font(IUnknown** pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = nullptr;
    // A column without a font is not an error: the caller gets success and a null pointer.
    if (!font_) return S_OK;
    return font_->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(pVal));
}
// The column keeps a copy; a null or non-font argument keeps the font but still counts as a change.
HRESULT CRostelField::put_Font(IUnknown* newVal)
{
    if (auto copy = CloneFont(newVal)) font_ = std::move(copy);
    dirty_ = true;
    return S_OK;
}

HRESULT CRostelField::get_Style(SHORT* pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = 0;
    if (!line_) return S_FALSE;
    // At version 0 the style is the one the line has after conversion to the older interface,
    // which is also the form save_stream then writes.
    if (obj_version_ > 0) return line_->get_Style(pVal);
    platform::ComPtr<IUnknown> older;
    platform::ComPtr<IQLine> line1;
    if (FAILED(line_->ConvertTo1(older.put())) || !older || FAILED(older->QueryInterface(line1.put())))
        return E_NOINTERFACE;
    return line1->get_Style(pVal);
}
HRESULT CRostelField::put_Style(SHORT newVal)
{
    // S_FALSE still counts as success. load_stream relies on this: with an older record the
    // block's style is passed over here and reading goes on to the colours.
    if (obj_version_ <= 0 || !line_) return S_FALSE;
    const HRESULT hr = line_->put_Style(newVal);
    if (SUCCEEDED(hr)) dirty_ = true;
    return hr;
}

HRESULT CRostelField::get_Color(OLE_COLOR* pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = 0;
    if (!line_) return S_FALSE;
    return line_->get_Color(pVal);
}
HRESULT CRostelField::put_Color(OLE_COLOR newVal)
{
    if (!line_) return S_FALSE;
    const HRESULT hr = line_->put_Color(newVal);
    if (SUCCEEDED(hr)) dirty_ = true;
    return hr;
}

HRESULT CRostelField::get_Index(SHORT* pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = index_;
    return S_OK;
}

HRESULT CRostelField::get_TextColor(OLE_COLOR* pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = text_color_;
    return S_OK;
}
HRESULT CRostelField::put_TextColor(OLE_COLOR newVal)
{
    text_color_ = newVal;
    dirty_ = true;
    return S_OK;
}

HRESULT CRostelField::Renumber(SHORT nNumber)
{
    // Only negative numbers are refused here; the upper limit of kMaxFieldIndex is applied when
    // the column is saved.
    if (nNumber < 0) return E_INVALIDARG;
    // The number is saved with the column: only a new one is a change.
    if (index_ == nNumber) return S_OK;
    index_ = nNumber;
    dirty_ = true;
    return S_OK;
}

HRESULT CRostelField::get_ObjVersion(SHORT* pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = obj_version_;
    return S_OK;
}
HRESULT CRostelField::put_ObjVersion(SHORT newVal)
{
    // The version selects how get_Style answers and which form of the line save_stream writes: 0
    // for the older one, 1 for the current one. Changing it does not mark the column as changed.
    if (newVal != 0 && newVal != 1) return E_INVALIDARG;
    obj_version_ = newVal;
    return S_OK;
}

HRESULT CRostelField::UpdateCache()
{
    return line_ ? line_->UpdateCache() : S_FALSE;
}

HRESULT CRostelField::Clone(IUnknown** ppClone)
{
    return CloneThroughStorage(*this, dirty_, ppClone);
}

// ---- property frame ---------------------------------------------------------------------------

HRESULT CRostelField::ShowProperty(HWND hWnd, SHORT nIndex)
{
    // The number is set before the snapshot is taken, so putting the snapshot back after the frame
    // keeps nIndex.
    index_ = nIndex;
    Json before;
    const HRESULT taken = common::JsonGuard([&] {
        before = json_value();
        return S_OK;
    });
    // Without a snapshot there would be nothing to go back to, so the frame is not opened.
    if (FAILED(taken)) return taken;
    static const CLSID pages[] = {CLSID_RostelFieldProp, CLSID_QLine2Prop, kQStd64ColorProp, kQStd64FontProp};
    const HRESULT hr = ShowFieldFrame(hWnd, strings::kFieldCaption, static_cast<IRostelField*>(this), pages,
                                      strings::kFieldColorAliases, strings::kFieldFontAliases);
    // The pages work on the column itself. When the frame answers S_FALSE, the snapshot is read
    // back to undo what they applied.
    if (hr == S_FALSE) common::JsonGuard([&] { return read_json(before) ? S_OK : E_FAIL; });
    return hr;
}

// ---- stream record ----------------------------------------------------------------------------

HRESULT CRostelField::save_stream(IStream* pStm, BOOL fClearDirty)
{
    // The record is a 16-bit header, the 16-bit width, the line's own record and the property
    // block. load_stream reads them in this order, so a change here needs the same change there.
    if (!pStm) return E_POINTER;
    // A number that does not fit its 12 bits would come back as another column's.
    if (index_ < 0 || index_ > kMaxFieldIndex) return E_INVALIDARG;
    if (!line_) return E_UNEXPECTED;
    // The version goes into the top four bits and the number into the lower twelve: version 1 and
    // number 5 give 0x1005.
    const auto header = static_cast<std::uint16_t>(static_cast<std::uint16_t>(obj_version_) << 12 | index_);
    HRESULT hr = common::write_u16(pStm, header);
    if (SUCCEEDED(hr)) hr = common::write_i16(pStm, width_);
    if (FAILED(hr)) return hr;
    platform::ComPtr<IUnknown> record_owner;
    // The version decides which object writes the line: the line itself, or a temporary older one
    // converted from it. load_stream picks its reader by the same version from the header.
    if (obj_version_ > 0) {
        record_owner = platform::ComPtr<IUnknown>(line_.get());
    } else if (FAILED(hr = line_->ConvertTo1(record_owner.put()))) {
        return hr;
    }
    platform::ComPtr<IPersistStreamInit> record;
    if (!record_owner || FAILED(record_owner->QueryInterface(record.put())) || !record) return E_NOINTERFACE;
    if (FAILED(hr = record->Save(pStm, fClearDirty))) return hr;

    // The getters are used so that the block's style agrees with the version being written; at
    // version 0 it is the converted one.
    SHORT style = 0;
    OLE_COLOR color = 0;
    get_Style(&style);
    get_Color(&color);
    VARIANT block[5];
    for (auto& v : block)
        VariantInit(&v);
    block[0].vt = VT_I2;
    block[0].iVal = width_;
    block[1].vt = VT_DISPATCH;
    // The pointer is lent without a reference of its own. font_ keeps the font alive during the
    // call, and the block must not be cleared, since that would release a reference it never took.
    block[1].pdispVal = font_.get();
    block[2].vt = VT_I2;
    block[2].iVal = style;
    block[3].vt = VT_UI4;
    block[3].ulVal = color;
    block[4].vt = VT_UI4;
    block[4].ulVal = text_color_;
    return platform::write_property_map(pStm, kBlockHeader, block);
}

// Works in two stages. First the line goes into a copy and the block into local variants, and a
// failure there returns with the members untouched. Then the members are replaced and the block's
// values applied; a refusal at that point still gives E_FAIL, but what was taken so far stays.
HRESULT CRostelField::load_stream(IStream* pStm)
{
    if (!pStm) return E_POINTER;
    std::uint16_t header = 0;
    std::int16_t width = 0;
    HRESULT hr = common::read_u16(pStm, header);
    if (SUCCEEDED(hr)) hr = common::read_i16(pStm, width);
    if (FAILED(hr)) return hr;
    // The shift is made on a signed number, so the version can come out negative: 0x1005 gives 1,
    // 0xF005 gives -1. Zero and negative versions both take the older path.
    const auto version = static_cast<SHORT>(static_cast<std::int16_t>(header) >> 12);
    platform::ComPtr<IQLine2> line;
    if (FAILED(hr = copy_of(line_.get(), line))) return hr;
    if (version > 0) {
        platform::ComPtr<IPersistStreamInit> record;
        if (FAILED(line->QueryInterface(record.put())) || !record) return E_NOINTERFACE;
        if (FAILED(hr = record->Load(pStm))) return hr;
    } else {
        platform::ComPtr<IPersistStreamInit> older;
        // An older record can only be read by the older line class, so a temporary object loads it
        // and the copy takes its values over by conversion.
        hr = CoCreateInstance(CLSID_QLine, nullptr, CLSCTX_INPROC_SERVER, IID_IPersistStreamInit, older.put_void());
        if (FAILED(hr)) return hr;
        if (!older) return E_NOINTERFACE;
        if (FAILED(hr = older->Load(pStm)) || FAILED(hr = line->ConvertFrom1(older.get()))) return hr;
    }
    line->put_IsExType(1);
    line->UpdateCache();
    // The line's values are kept now because put_Color further down overwrites the colour with the
    // block's; for an older record they are set again at the end.
    SHORT style = 0, line_width = 0;
    OLE_COLOR color = 0;
    line->GetProperty(&style, &line_width, &color);

    // The property block is read whole before anything is taken: a damaged stream changes nothing.
    DWORD block_header = 0;
    hr = common::read_u32(pStm, reinterpret_cast<std::uint32_t&>(block_header));
    platform::Variant values[5];
    // After the first failure the remaining values are skipped, as the stream no longer stands at
    // the start of a value.
    for (auto& v : values)
        if (SUCCEEDED(hr)) hr = platform::read_variant_from_stream(pStm, v.put(), kFieldFontClasses);
    if (FAILED(hr)) return E_FAIL;

    index_ = static_cast<SHORT>(header & 0x0FFF);
    width_ = width;
    // Must be set before the block is applied, because put_Style looks at obj_version_ to decide
    // whether it may change the line.
    obj_version_ = version;
    line_ = std::move(line);
    // put_Font keeps the present font when it gets null. Without this reset a record that holds no
    // font would leave the column with its previous one.
    font_.reset();
    // The values go through the column's own properties, whose ranges apply; the first refusal
    // ends the block.
    SHORT number = 0;
    OLE_COLOR colour = 0;
    hr = as_short(values[0].get(), number);
    if (SUCCEEDED(hr)) hr = put_Width(number);
    if (SUCCEEDED(hr)) {
        // Both types hold an interface pointer in the same place of the union, and IDispatch
        // derives from IUnknown, so punkVal serves for either. Any other type counts as no font.
        const VARIANT& f = values[1].get();
        put_Font(f.vt == VT_DISPATCH || f.vt == VT_UNKNOWN ? f.punkVal : nullptr);
    }
    if (SUCCEEDED(hr)) hr = as_short(values[2].get(), number);
    if (SUCCEEDED(hr)) hr = put_Style(number);
    if (SUCCEEDED(hr)) hr = as_color(values[3].get(), colour);
    if (SUCCEEDED(hr)) hr = put_Color(colour);
    if (SUCCEEDED(hr)) hr = as_color(values[4].get(), colour);
    if (SUCCEEDED(hr)) hr = put_TextColor(colour);
    // An older record keeps its converted line and ignores the block's style and colour.
    if (version <= 0) line_->SetProperty(style, line_width, color);
    common::InitNewPart(line_.get());
    // Comes after the setters, since each of them that succeeds marks the column as changed.
    dirty_ = false;
    // The line is now in its current form whatever the record held, so the next save writes
    // version 1 unless put_ObjVersion says otherwise.
    obj_version_ = 1;
    return FAILED(hr) ? E_FAIL : S_OK;
}

// ---- XML --------------------------------------------------------------------------------------

HRESULT CRostelField::InitFromXml(IUnknown* pNode)
{
    platform::ComPtr<IXMLDOMNode> node;
    if (!pNode || FAILED(pNode->QueryInterface(node.put())) || !node) return S_FALSE;
    const auto element = xml::as_element(node.get());
    if (element) {
        const auto id = xml::attribute(element.get(), u"id", VT_I4);
        // XML counts columns from 1, the member from 0: id 3 gives index 2. A missing id gives -1,
        // which save_stream refuses until Renumber sets a number.
        index_ = static_cast<SHORT>(id ? id->get().lVal - 1 : -1);
        const auto width = xml::short_attribute(element.get(), u"Width");
        width_ = width ? *width : 0;
        const auto text = xml::attribute(element.get(), u"TextColor", VT_UI4);
        text_color_ = text ? text->get().ulVal : 0;
    } else {
        width_ = 0;
        index_ = -1;
        text_color_ = 0;
    }
    // A missing Font element keeps the present font, while one that cannot be read removes it.
    if (const auto font_node = xml::as_element(xml::select_single(node.get(), u"Font").get())) {
        platform::ComPtr<IFontDisp> read;
        if (ReadFontElement(font_node.get(), read.put()))
            font_ = std::move(read);
        else
            font_.reset();
    }
    // These values hold only when there is no Line element: style 0, width 1, black. An element
    // that lacks its Width attribute gives width 0 instead.
    SHORT style = 0, width = 1;
    OLE_COLOR color = 0;
    if (const auto line_node = xml::as_element(xml::select_single(node.get(), u"Line").get())) {
        style = xml::short_attribute(line_node.get(), u"Style").value_or(0);
        width = xml::short_attribute(line_node.get(), u"Width").value_or(0);
        const auto c = xml::attribute(line_node.get(), u"Color", VT_UI4);
        color = c ? c->get().ulVal : 0;
    }
    platform::ComPtr<IQLine2> line;
    // The line is made anew rather than changed, so nothing of the old one remains. If it cannot
    // be made, line_ becomes null, which the members test for.
    if (SUCCEEDED(new_line(line))) line->SetProperty(style, width, color);
    line_ = std::move(line);
    dirty_ = true;
    return S_OK;
}

HRESULT CRostelField::SetToXml(IUnknown* pNode)
{
    platform::ComPtr<IXMLDOMNode> node;
    if (!pNode || FAILED(pNode->QueryInterface(node.put())) || !node) return S_FALSE;
    if (const auto element = xml::as_element(node.get())) {
        // The reverse of InitFromXml: index 2 is written as id 3.
        xml::set_number(element.get(), u"id", static_cast<LONG>(index_) + 1);
        xml::set_number(element.get(), u"Width", width_);
        xml::set_number(element.get(), u"TextColor", text_color_);
    }
    platform::ComPtr<IXMLDOMDocument> document;
    node->get_ownerDocument(document.put());
    if (const auto font_node = xml::as_element(common::xml::child_element(document.get(), node.get(), u"Font").get()))
        WriteFontElement(font_node.get(), font_.get());
    if (const auto line_node = xml::as_element(common::xml::child_element(document.get(), node.get(), u"Line").get())) {
        SHORT style = 0, width = 0;
        OLE_COLOR color = 0;
        // The attributes are written only when the line gives all three values, so the element
        // never holds just some of them.
        if (line_ && SUCCEEDED(line_->GetProperty(&style, &width, &color))) {
            xml::set_attribute(line_node.get(), u"status", platform::Variant(u"Rostel"));
            xml::set_number(line_node.get(), u"Color", color);
            xml::set_number(line_node.get(), u"Style", style);
            xml::set_number(line_node.get(), u"Width", width);
        }
    }
    return S_OK;
}

// ---- JSON -------------------------------------------------------------------------------------

Json CRostelField::json_value() const
{
    Json j = Json::object();
    // The number is written as it is, counted from 0, unlike the id in the XML element: index 2 is
    // 2 here and 3 there.
    j["id"] = index_;
    j["width"] = width_;
    j["line"] = common::JsonFromSubObject(line_.get());
    j["font"] = common::FontToJson(font_.get());
    j["textcolor"] = common::ColorToJson(text_color_);
    return j;
}

// Read aside and taken whole: a refused text leaves the column as it was.
bool CRostelField::read_json(Json& j)
{
    // -1 stands for a missing or non-numeric id, so a column whose number is -1 is not read back
    // either.
    const auto id = static_cast<SHORT>(j.contains("id") && j["id"].is_number() ? common::JsonGetInt(j, "id", -1) : -1);
    if (id == -1) return false;
    // A missing width reads as 0 and refuses the whole object, as does a missing line just below.
    // The font may be missing.
    const auto width = static_cast<SHORT>(common::JsonGetInt(j, "width", 0));
    if (width == 0) return false;
    const Json line_value = common::JsonGetValue(j, "line");
    if (line_value.is_null()) return false;
    platform::ComPtr<IQLine2> line;
    if (FAILED(copy_of(line_.get(), line))) return false;
    common::SubObjectFromJson(line.get(), line_value);
    line->put_IsExType(1);
    line->UpdateCache();
    const Json font_value = common::JsonGetValue(j, "font");
    platform::ComPtr<IFontDisp> font;
    // adopt takes over the reference that JsonToFont returns. With no font in the object the
    // pointer stays null, and the column ends up without a font.
    if (!font_value.is_null()) font = platform::ComPtr<IFontDisp>::adopt(common::JsonToFont(font_value));
    index_ = id;
    width_ = width;
    line_ = std::move(line);
    font_ = std::move(font);
    text_color_ = common::JsonToColor(common::JsonGetValue(j, "textcolor"), 0);
    // As after load_stream, a column just read counts as unchanged; InitFromXml marks it as
    // changed instead.
    dirty_ = false;
    return true;
}

}  // namespace presetta
