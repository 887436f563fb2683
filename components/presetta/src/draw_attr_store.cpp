// The registry and XML defaults forms of the drawing attributes.
#include <platform/com/variant.h>

#include <string>

#include "defaults_values.h"
#include "draw_attr.h"
#include "draw_attr_registry.h"
#include "registry_values.h"
#include "xml_nodes.h"

namespace presetta {

namespace {

// A null BSTR stands for empty text, which the callers then refuse. The length comes from the BSTR
// itself, so the copy does not depend on a terminator.
std::u16string attr_text_of(BSTR text)
{
    return text ? std::u16string(text, SysStringLen(text)) : std::u16string();
}

// 16-bit values are stored sign-extended and read back as their low 16 bits.
DWORD attr_word_of(SHORT value)
{
    // The step through LONG makes the sign extension explicit: -1 becomes 0xFFFFFFFF and 5 stays
    // 5.
    return static_cast<DWORD>(static_cast<LONG>(value));
}
SHORT attr_short_of(DWORD value)
{
    // Undoes attr_word_of: 0xFFFFFFFF is masked to 0xFFFF and becomes -1 again. High bits are
    // dropped, so 0x00010002 reads as 2.
    return static_cast<SHORT>(value & 0xFFFF);
}
// A stored shadow switch is on when it is not 0 (it is written as -1).
VARIANT_BOOL switch_of(DWORD value)
{
    // Only the low 16 bits count: 0xFFFFFFFF is on, while 0x00010000 is off.
    return attr_short_of(value) ? VARIANT_TRUE : VARIANT_FALSE;
}

// The five colours, in the order the registry and the XML form read them.
struct ColorEntry {
    // Serves both as the registry value name and as the XML element name, so renaming it would
    // lose touch with stored defaults.
    std::u16string_view name;
    OLE_COLOR DrawAttrValues::*member;
};
// One table drives the reading and writing of both forms, so a colour added here is handled in all
// four loops.
constexpr ColorEntry kColors[] = {
    {u"Holiday", &DrawAttrValues::holiday},   {u"DateLine1", &DrawAttrValues::date_line1},
    {u"DateLine2", &DrawAttrValues::date_line2}, {u"ItemArea", &DrawAttrValues::item_area},
    {u"CalendarArea", &DrawAttrValues::calendar_area},
};

// The bar and arrow shapes (Slant is IsSlant, kept apart as a 32-bit flag).
struct ShapeEntry {
    std::u16string_view name;
    SHORT DrawAttrValues::*member;
};
// Holds SHORT members only. The slant is a LONG and the arrow type is handled on its own, so both
// have separate lines in every read and write.
constexpr ShapeEntry kShapes[] = {
    {u"BarHeight1", &DrawAttrValues::bar_height1},
    {u"BarHeight2", &DrawAttrValues::bar_height2},
    {u"BarLeft", &DrawAttrValues::bar_left},
    {u"BarRight", &DrawAttrValues::bar_right},
};

// What every defaults load does last: a bar height of 0 means the standard one, and neither
// form knows a node radius.
void finish_defaults(DrawAttrValues& v)
{
    // The readers give 0 for a missing height, which put_BarHeight1 would refuse; 50 is also the
    // height a new set starts with.
    if (v.bar_height1 == 0) v.bar_height1 = 50;
    if (v.bar_height2 == 0) v.bar_height2 = 50;
    // The loads start from a copy of the current values, so without these resets the radius from
    // before the load would survive.
    v.node_radius = 0;
    v.node_radius_set = 0;
}

// False for a null entry or a failed GetProperty. `s` may be used only after true, and the writers
// skip the entry otherwise.
bool line_values(IQLine2* line, LineSpec& s)
{
    return line && SUCCEEDED(line->GetProperty(&s.style, &s.width, &s.color));
}
bool box_values(IQRect2* box, BoxSpec& s)
{
    return box && SUCCEEDED(box->GetProperty(&s.style, &s.width, &s.frame, &s.fore, &s.back, &s.pattern,
                                             &s.pattern_ext, &s.shadow, &s.shadow_color, &s.off_x, &s.off_y));
}

}  // namespace

// ---- registry -------------------------------------------------------------------------------

HRESULT CVeltaDrawAttr::LoadDefault(BSTR bstrKey)
{
    const std::u16string key_text = attr_text_of(bstrKey);
    // The lists are emptied before the key is checked, so a refused key leaves the set without
    // lines and boxes while its colours and shapes stay.
    take_lists({});
    platform::RegKey key;
    // An empty key text would read the user's root key itself.
    if (key_text.empty() || !reg::create_key(HKEY_CURRENT_USER, key_text, key)) return E_INVALIDARG;
    // `key` is a local owner, so the handle is open for the whole read and must not be kept beyond
    // it.
    return LoadDefaultFromKey(reinterpret_cast<LONG_PTR>(key.get()));
}

HRESULT CVeltaDrawAttr::SaveDefault(BSTR bstrKey)
{
    const std::u16string key_text = attr_text_of(bstrKey);
    platform::RegKey key;
    // Saving may create the key, as create_key opens or creates it. Empty text is refused, as in
    // LoadDefault, so that nothing is written directly under the user's root.
    if (key_text.empty() || !reg::create_key(HKEY_CURRENT_USER, key_text, key)) return E_INVALIDARG;
    return SaveDefaultFromKey(reinterpret_cast<LONG_PTR>(key.get()));
}

// The handle still belongs to the caller. The answer is S_OK whatever was found, because
// unreadable values are replaced by defaults.
HRESULT CVeltaDrawAttr::LoadDefaultFromKey(LONG_PTR hKey)
{
    read_registry(reinterpret_cast<HKEY>(hKey));
    return S_OK;
}

HRESULT CVeltaDrawAttr::SaveDefaultFromKey(LONG_PTR hKey)
{
    return write_registry(reinterpret_cast<HKEY>(hKey)) ? S_OK : E_FAIL;
}

void CVeltaDrawAttr::read_registry(HKEY key)
{
    DrawAttrLists lists;
    for (std::u16string_view s : kLineKeys) {
        DWORD color = 0, style = 0, width = 0;
        reg::RegGetColor(key, u"Color", s, color);
        reg::RegGetDword(key, u"PenStyle", s, style, 0);
        reg::RegGetDword(key, u"PenWidth", s, width, 1);
        platform::ComPtr<IQLine2> line;
        if (SUCCEEDED(MakeLine({attr_short_of(style), attr_short_of(width), color}, line)))
            lists.lines.push_back(std::move(line));
    }
    for (std::u16string_view s : kBoxKeys) {
        DWORD frame = 0, fore = 0, back = 0, shadow_color = 0, style = 0, width = 0, pattern = 0, ext = 0, shadow = 0,
              off_x = 0, off_y = 0;
        reg::RegGetColor(key, u"FrameColor", s, frame);
        reg::RegGetColor(key, u"ForeColor", s, fore);
        reg::RegGetColor(key, u"BackColor", s, back);
        reg::RegGetColor(key, u"ShadowColor", s, shadow_color);
        reg::RegGetDword(key, u"PenStyle", s, style, 0);
        reg::RegGetDword(key, u"PenWidth", s, width, 1);
        reg::RegGetDword(key, u"FillPattern", s, pattern, 0);
        // The default has to be given in stored form: -1 goes in as 0xFFFFFFFF and attr_short_of
        // turns it back into -1.
        reg::RegGetDword(key, u"PatternExt", s, ext, attr_word_of(-1));
        reg::RegGetDword(key, u"Shadow", s, shadow, 0);
        reg::RegGetDword(key, u"ShadowOffsetX", s, off_x, 0);
        reg::RegGetDword(key, u"ShadowOffsetY", s, off_y, 0);
        // Positional initialisation: the order must follow BoxSpec. The colours share one type, so
        // exchanging frame, fore and back would compile without complaint.
        const BoxSpec spec{attr_short_of(style),
                           attr_short_of(width),
                           frame,
                           fore,
                           back,
                           attr_short_of(pattern),
                           attr_short_of(ext),
                           switch_of(shadow),
                           shadow_color,
                           attr_short_of(off_x),
                           attr_short_of(off_y)};
        platform::ComPtr<IQRect2> box;
        if (SUCCEEDED(MakeBox(spec, box))) lists.rects.push_back(std::move(box));
    }
    // Filled as a copy, so the set keeps its old values while the reads, which can show messages,
    // are still running.
    DrawAttrValues v = v_;
    for (const ColorEntry& c : kColors) {
        DWORD color = 0;
        reg::RegGetColor(key, u"Color", c.name, color);
        v.*c.member = color;
    }
    for (const ShapeEntry& e : kShapes) {
        DWORD value = 0;
        // These reads show no message and give 0 for a missing value; for the two heights
        // finish_defaults then turns 0 into 50.
        reg::RegGetDrawAttrValue(key, e.name, value);
        v.*e.member = attr_short_of(value);
    }
    DWORD slant = 0, arrow = 0;
    reg::RegGetDrawAttrValue(key, u"Slant", slant);
    reg::RegGetDrawAttrValue(key, u"ArrowType", arrow);
    // The slant keeps all 32 bits, unlike the arrow type below, which is cut to its low 16.
    v.is_slant = static_cast<LONG>(slant);
    v.arrow_type = attr_short_of(arrow);
    finish_defaults(v);
    v_ = v;
    take_lists(std::move(lists));
}

// Every entry is tried; a failed write ends only that entry's writes.
bool CVeltaDrawAttr::write_registry(HKEY key) const
{
    bool all = true;
    // Bounded by both the keys and the entries held. With a shorter list, the stored values of the
    // remaining keys are neither written nor removed.
    for (std::size_t i = 0; i < kLineKeys.size() && i < lists_.lines.size(); ++i) {
        LineSpec s;
        // An entry that cannot be read is passed over and does not turn the result false.
        if (!line_values(lists_.lines[i].get(), s)) continue;
        const std::u16string_view k = kLineKeys[i];
        // `all` stands last on purpose: the writes run even after an earlier entry failed, and
        // that failure is still carried along. With `all` first, one failure would stop every
        // later entry.
        all = reg::RegSetDword(key, u"Color", k, s.color) &&
              reg::RegSetDword(key, u"PenStyle", k, attr_word_of(s.style)) &&
              reg::RegSetDword(key, u"PenWidth", k, attr_word_of(s.width)) && all;
    }
    for (std::size_t i = 0; i < kBoxKeys.size() && i < lists_.rects.size(); ++i) {
        BoxSpec s;
        if (!box_values(lists_.rects[i].get(), s)) continue;
        const std::u16string_view k = kBoxKeys[i];
        // Same chain as for the lines: the first failed write ends this box's remaining ones, and
        // the next box is tried all the same.
        all = reg::RegSetDword(key, u"FrameColor", k, s.frame) && reg::RegSetDword(key, u"ForeColor", k, s.fore) &&
              reg::RegSetDword(key, u"BackColor", k, s.back) &&
              reg::RegSetDword(key, u"ShadowColor", k, s.shadow_color) &&
              reg::RegSetDword(key, u"PenStyle", k, attr_word_of(s.style)) &&
              reg::RegSetDword(key, u"PenWidth", k, attr_word_of(s.width)) &&
              reg::RegSetDword(key, u"FillPattern", k, attr_word_of(s.pattern)) &&
              reg::RegSetDword(key, u"PatternExt", k, attr_word_of(s.pattern_ext)) &&
              reg::RegSetDword(key, u"Shadow", k, attr_word_of(s.shadow)) &&
              reg::RegSetDword(key, u"ShadowOffsetX", k, attr_word_of(s.off_x)) &&
              reg::RegSetDword(key, u"ShadowOffsetY", k, attr_word_of(s.off_y)) && all;
    }
    for (const ColorEntry& c : kColors)
        all = reg::RegSetDword(key, u"Color", c.name, v_.*c.member) && all;
    for (const ShapeEntry& e : kShapes)
        all = reg::RegSetDword(key, u"DrawAttribute", e.name, attr_word_of(v_.*e.member)) && all;
    // Written as the full 32-bit value, so that read_registry returns the same number, whatever
    // the caller put.
    all = reg::RegSetDword(key, u"DrawAttribute", u"Slant", static_cast<DWORD>(v_.is_slant)) && all;
    all = reg::RegSetDword(key, u"DrawAttribute", u"ArrowType", attr_word_of(v_.arrow_type)) && all;
    return all;
}

// ---- XML ------------------------------------------------------------------------------------

HRESULT CVeltaDrawAttr::LoadDefaultFromXml(IUnknown* pUnk)
{
    const auto document = xml::as_document(pUnk);
    // S_FALSE is a success code: a caller that tests only FAILED does not notice that nothing was
    // loaded. The set is unchanged in that case.
    if (!document) return S_FALSE;
    read_xml(document.get());
    return S_OK;
}

HRESULT CVeltaDrawAttr::SaveDefaultFromXml(IUnknown* pUnk)
{
    const auto document = xml::as_document(pUnk);
    if (!document) return S_FALSE;
    // write_xml reports nothing back, so S_OK means that a document was there, not that every
    // entry was written. The caller still has to save the document itself.
    write_xml(document.get());
    return S_OK;
}

namespace {

// Builds the path that picks an entry by its status: Lines, Line and Grid give
// /dataRoot/Lines/Line[@status='Grid']. The status is inserted without escaping, which works
// because the keys in kLineKeys and kBoxKeys contain no quote.
std::u16string entry_query(std::u16string_view list, std::u16string_view item, std::u16string_view status)
{
    std::u16string q = u"/dataRoot/";
    q += list;
    q += u'/';
    q += item;
    q += u"[@status='";
    q += status;
    q += u"']";
    return q;
}

// Reads an attribute converted to vt, or gives def when there is none to be had. vt, T and the
// field must belong together, such as VT_UI4 with ulVal, because the VARIANT fields share their
// storage.
template <typename T> T attr(IXMLDOMElement* element, std::u16string_view name, VARTYPE vt, T def, T VARIANT::*field)
{
    const auto v = xml::attribute(element, name, vt);
    return v ? v->get().*field : def;
}

// The entry element of a status below /dataRoot/<list>, found or appended; null when
// /dataRoot is missing.
platform::ComPtr<IXMLDOMElement> entry_of(IXMLDOMDocument* document, std::u16string_view list, std::u16string_view item,
                                          std::u16string_view status)
{
    // Reusing the element found keeps repeated saves from piling up entries for the same status.
    if (auto found = xml::select_single(document, entry_query(list, item, status))) return xml::as_element(found.get());
    const auto root = xml::select_single(document, u"/dataRoot");
    if (!root) return {};
    const auto parent = common::xml::child_element(document, root.get(), list);
    auto element = xml::create_element(document, item);
    if (!parent || !element || FAILED(xml::append(parent.get(), element.get()))) return {};
    // A new element has no status attribute yet. The caller must set it, or the next search by
    // status would miss the element and append another.
    return element;
}

}  // namespace

// Follows read_registry's plan: build lists and values aside, finish the defaults, then store
// both. A status without an element still yields an entry with the spec's starting values, so that
// later entries keep their index.
void CVeltaDrawAttr::read_xml(IXMLDOMDocument* document)
{
    DrawAttrLists lists;
    for (std::u16string_view s : kLineKeys) {
        LineSpec spec{0, 1, 0};
        if (const auto node = xml::select_single(document, entry_query(u"Lines", u"Line", s))) {
            const auto e = xml::as_element(node.get());
            if (!e) continue;
            spec.color = attr<ULONG>(e.get(), u"Color", VT_UI4, 0, &VARIANT::ulVal);
            spec.style = attr<SHORT>(e.get(), u"Style", VT_I2, 0, &VARIANT::iVal);
            spec.width = attr<SHORT>(e.get(), u"Width", VT_I2, 0, &VARIANT::iVal);
        }
        platform::ComPtr<IQLine2> line;
        if (SUCCEEDED(MakeLine(spec, line))) lists.lines.push_back(std::move(line));
    }
    for (std::u16string_view s : kBoxKeys) {
        // Starts as a box of width 1 with a pattern extension of -1 and all colours 0, which is
        // what a missing element gives.
        BoxSpec spec;
        if (const auto node = xml::select_single(document, entry_query(u"Rects", u"Rect", s))) {
            const auto e = xml::as_element(node.get());
            if (!e) continue;
            spec.frame = attr<ULONG>(e.get(), u"Frame", VT_UI4, 0, &VARIANT::ulVal);
            spec.width = attr<SHORT>(e.get(), u"Width", VT_I2, 1, &VARIANT::iVal);
            spec.style = attr<SHORT>(e.get(), u"Style", VT_I2, 0, &VARIANT::iVal);
            spec.fore = attr<ULONG>(e.get(), u"Fore", VT_UI4, 0, &VARIANT::ulVal);
            spec.back = attr<ULONG>(e.get(), u"Back", VT_UI4, 0, &VARIANT::ulVal);
            // The attribute Shadow holds the shadow's colour; whether there is a shadow at all is
            // in IsShadow, read below.
            spec.shadow_color = attr<ULONG>(e.get(), u"Shadow", VT_UI4, 0, &VARIANT::ulVal);
            spec.pattern = attr<SHORT>(e.get(), u"Pattern", VT_I2, 0, &VARIANT::iVal);
            spec.pattern_ext = attr<SHORT>(e.get(), u"PatternExt", VT_I2, -1, &VARIANT::iVal);
            spec.off_x = attr<SHORT>(e.get(), u"Off_x", VT_I2, 0, &VARIANT::iVal);
            spec.off_y = attr<SHORT>(e.get(), u"Off_y", VT_I2, 0, &VARIANT::iVal);
            spec.shadow = attr<VARIANT_BOOL>(e.get(), u"IsShadow", VT_BOOL, VARIANT_FALSE, &VARIANT::boolVal);
        }
        platform::ComPtr<IQRect2> box;
        if (SUCCEEDED(MakeBox(spec, box))) lists.rects.push_back(std::move(box));
    }
    DrawAttrValues v = v_;
    for (const ColorEntry& c : kColors) {
        const auto value = xml::entry_value(document, u"Color", c.name, VT_UI4);
        // A missing or unconvertible colour becomes 0; the colour the set had before is not kept.
        v.*c.member = value ? value->get().ulVal : 0;
    }
    for (const ShapeEntry& e : kShapes) {
        const auto value = xml::entry_value(document, u"DrawAttribute", e.name, VT_I2);
        v.*e.member = value ? value->get().iVal : 0;
    }
    const auto slant = xml::entry_value(document, u"DrawAttribute", u"Slant", VT_BOOL);
    // A true VT_BOOL is -1 and is stored as 1. A missing entry gives 0, although a new set starts
    // with 1.
    v.is_slant = slant && slant->get().boolVal ? 1 : 0;
    const auto arrow = xml::entry_value(document, u"DrawAttribute", u"ArrowType", VT_I2);
    v.arrow_type = arrow ? arrow->get().iVal : 0;
    finish_defaults(v);
    v_ = v;
    // Also rebuilds the enumerator, so it lists the loaded entries.
    take_lists(std::move(lists));
}

// Entries are paired with their status keys by index, as in write_registry. An entry that cannot
// be read, found or made is skipped and the rest are still written; a document without /dataRoot
// receives nothing.
void CVeltaDrawAttr::write_xml(IXMLDOMDocument* document) const
{
    for (std::size_t i = 0; i < kLineKeys.size() && i < lists_.lines.size(); ++i) {
        LineSpec s;
        if (!line_values(lists_.lines[i].get(), s)) continue;
        const auto e = entry_of(document, u"Lines", u"Line", kLineKeys[i]);
        if (!e) continue;
        // Written every time: a found element already has this status, but one just appended by
        // entry_of gets it here.
        xml::set_attribute(e.get(), u"status", platform::Variant(kLineKeys[i]));
        xml::set_number(e.get(), u"Color", s.color);
        xml::set_number(e.get(), u"Style", s.style);
        xml::set_number(e.get(), u"Width", s.width);
    }
    for (std::size_t i = 0; i < kBoxKeys.size() && i < lists_.rects.size(); ++i) {
        BoxSpec s;
        if (!box_values(lists_.rects[i].get(), s)) continue;
        const auto e = entry_of(document, u"Rects", u"Rect", kBoxKeys[i]);
        if (!e) continue;
        xml::set_attribute(e.get(), u"status", platform::Variant(kBoxKeys[i]));
        xml::set_number(e.get(), u"Frame", s.frame);
        xml::set_number(e.get(), u"Width", s.width);
        xml::set_number(e.get(), u"Style", s.style);
        xml::set_number(e.get(), u"Fore", s.fore);
        xml::set_number(e.get(), u"Back", s.back);
        xml::set_number(e.get(), u"Shadow", s.shadow_color);
        xml::set_number(e.get(), u"Pattern", s.pattern);
        xml::set_number(e.get(), u"PatternExt", s.pattern_ext);
        xml::set_number(e.get(), u"Off_x", s.off_x);
        xml::set_number(e.get(), u"Off_y", s.off_y);
        // Any value other than 0 is written as -1, the number form of VARIANT_TRUE, which read_xml
        // converts back through VT_BOOL.
        xml::set_number(e.get(), u"IsShadow", s.shadow ? -1 : 0);
    }
    // Colours are stored as decimal text: 0xC0C0FF becomes 12632319, which entry_value converts
    // back through VT_UI4.
    for (const ColorEntry& c : kColors)
        xml::write_entry(document, u"Color", c.name, xml::decimal(v_.*c.member));
    for (const ShapeEntry& e : kShapes)
        xml::write_entry(document, u"DrawAttribute", e.name, xml::decimal(v_.*e.member));
    // Only on or off survives in this form: a slant of 5 is written as -1 and read back as 1,
    // whereas the registry keeps the number.
    xml::write_entry(document, u"DrawAttribute", u"Slant", xml::decimal(v_.is_slant ? -1 : 0));
    xml::write_entry(document, u"DrawAttribute", u"ArrowType", xml::decimal(v_.arrow_type));
}

}  // namespace presetta
