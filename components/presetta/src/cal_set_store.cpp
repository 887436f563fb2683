// The registry and XML forms of the calendar set.
#include <platform/com/color.h>
#include <platform/com/variant.h>

#include "cal_set.h"
#include "presetta_strings.h"
#include "registry_values.h"
#include "xml_nodes.h"

namespace presetta {

namespace {

// A null BSTR is a valid empty text. The length is taken from the BSTR itself, so embedded null
// characters are kept.
std::u16string store_text_of(BSTR text)
{
    return text ? std::u16string(text, SysStringLen(text)) : std::u16string();
}

// The set identifier a key text ends with: its last two characters as a decimal number, 0 when
// they are not digits.
int id_of_key(std::u16string_view key)
{
    // A key ending in "35" gives 35: tens digit 3 for the mode number, units digit 5 for the
    // calendar within it. Keys with fewer than two characters give 0.
    if (key.size() < 2) return 0;
    const char16_t a = key[key.size() - 2], b = key[key.size() - 1];
    if (a < u'0' || a > u'9' || b < u'0' || b > u'9') return 0;
    return (a - u'0') * 10 + (b - u'0');
}

// Registry words hold 16-bit values sign-extended; only the low 16 bits are read.
DWORD word_of(SHORT value)
{
    // The step through LONG carries the sign into the upper half: -1 becomes 0xFFFFFFFF, and
    // short_of turns that back into -1.
    return static_cast<DWORD>(static_cast<LONG>(value));
}
SHORT short_of(DWORD value)
{
    return static_cast<SHORT>(value & 0xFFFF);
}

// Answers an empty text when the date cannot be converted, so callers get no separate error.
std::u16string date_text(DATE value)
{
    platform::Bstr text;
    if (FAILED(VarBstrFromDate(value, 0, 0, text.put()))) return {};
    return std::u16string(platform::bstr_view(text.get()));
}

// Separates a missing date from a date of zero, which lets each caller choose its own fallback.
std::optional<DATE> date_attribute(IXMLDOMElement* element, std::u16string_view name)
{
    const auto v = xml::attribute(element, name, VT_DATE);
    if (!v) return std::nullopt;
    return v->get().date;
}

}  // namespace

// ---- registry -------------------------------------------------------------------------------

HRESULT CQCalSet::RegLoad(BSTR bstrKey)
{
    const std::u16string key_text = store_text_of(bstrKey);
    // An empty key text would read the user's root key itself.
    if (key_text.empty()) return E_INVALIDARG;
    return ReadRegistry(key_text);
}

// Rebuilds rows, display mode and line kinds from one key. The registry form carries no row names,
// base modes, base dates or line colours, so those of the date lines are not touched by the
// row-reading path. The mode is not stored as a value either: it comes from the last two
// characters of the key text.
HRESULT CQCalSet::ReadRegistry(const std::u16string& key_text)
{
    platform::RegKey key;
    if (!reg::create_key(HKEY_CURRENT_USER, key_text, key)) return E_INVALIDARG;
    s_.rows.clear();
    const int id = id_of_key(key_text);
    DWORD count_word = 0;
    if (!reg::read_dword(key.get(), u"Count", count_word)) {
        // CreateSystemDefault takes the mode number counted from 1, which is the tens digit, while
        // s_.display_mode below counts from 0. Identifier 35 means number 3 and display mode 2.
        CreateSystemDefault(static_cast<SHORT>(id / 10));
        return S_OK;
    }
    s_.display_mode = id / 10 - 1;
    const SHORT count = short_of(count_word);
    // Only the low 16 bits count and they are signed, so a stored 0xFFFF reads as -1 and lands
    // here together with 0.
    if (count <= 0) {
        CreateSystemDefault(static_cast<SHORT>(id / 10));
        dirty_ = true;
        return S_OK;
    }
    for (int n = 1; n <= count; ++n) {
        DWORD kind = 0, line = 0;
        std::u16string format;
        // Both the kind and the format are required. If either is missing, the rows read so far
        // are dropped, so a partly read list never stays in the set.
        if (!reg::read_dword(key.get(), reg::numbered(u"ID", n), kind) ||
            !reg::read_text(key.get(), reg::numbered(u"Format", n), format)) {
            s_.rows.clear();
            return S_FALSE;
        }
        // This value is optional: a row stored without it gets 0.
        if (!reg::read_dword(key.get(), reg::numbered(u"IsLine", n), line)) line = 0;
        const HRESULT hr = append_row(CalItem::make(short_of(kind), std::move(format), static_cast<LONG>(line)));
        if (FAILED(hr)) {
            s_.rows.clear();
            return hr;
        }
    }
    // The defaults are set before reading because the results of the two reads are ignored. An
    // absent value thus leaves -1.
    DWORD line1 = word_of(-1), line2 = word_of(-1);
    reg::read_dword(key.get(), u"DateLine1", line1);
    reg::read_dword(key.get(), u"DateLine2", line2);
    s_.line_kind[0] = short_of(line1);
    s_.line_kind[1] = short_of(line2);
    dirty_ = true;
    return S_OK;
}

HRESULT CQCalSet::RegSave(BSTR bstrKey)
{
    const std::u16string key_text = store_text_of(bstrKey);
    if (key_text.empty()) return E_INVALIDARG;
    return WriteRegistry(key_text);
}

// Writes the values that ReadRegistry expects, with rows numbered from 1. Rows left in the key by
// an earlier, longer save are not removed; Count tells the reader where to stop. S_FALSE after the
// key is open means that some values may already be written.
HRESULT CQCalSet::WriteRegistry(const std::u16string& key_text)
{
    // A format the reader could not take back would make the whole set unreadable: such a set
    // is not written at all.
    for (const CalItem& r : s_.rows)
        if (!reg::fits_text_limit(r.format)) return S_FALSE;
    platform::RegKey key;
    if (!reg::create_key(HKEY_CURRENT_USER, key_text, key)) return E_INVALIDARG;
    HKEY k = key.get();
    if (!reg::write_dword(k, u"Count", word_of(static_cast<SHORT>(s_.rows.size())))) return S_FALSE;
    int n = 0;
    for (const CalItem& r : s_.rows) {
        ++n;
        if (!reg::write_dword(k, reg::numbered(u"ID", n), word_of(r.kind)) ||
            !reg::write_text(k, reg::numbered(u"Format", n), r.format) ||
            !reg::write_dword(k, reg::numbered(u"IsLine", n), static_cast<DWORD>(r.line)))
            return S_FALSE;
    }
    if (!reg::write_dword(k, u"DateLine1", word_of(s_.line_kind[0])) ||
        !reg::write_dword(k, u"DateLine2", word_of(s_.line_kind[1])))
        return S_FALSE;
    return S_OK;
}

// ---- XML ------------------------------------------------------------------------------------

HRESULT CQCalSet::RegLoadXml(IUnknown* pXmlDoc, SHORT nSetID)
{
    // The rows are emptied up front because ReadXmlSet appends to them.
    s_.rows.clear();
    const auto document = xml::as_document(pXmlDoc);
    if (!document) {
        CreateSystemDefault(static_cast<SHORT>(nSetID / 10));
        return S_OK;
    }
    ReadXmlSet(document.get(), nSetID);
    return S_OK;
}

void CQCalSet::ReadXmlSet(IXMLDOMDocument* document, SHORT id)
{
    const auto set_node =
        xml::select_single(document, u"/dataRoot/QCal/QCalSets/QCalSet[@SetID=" + xml::decimal(id) + u"]");
    const auto items = xml::select_nodes(set_node.get(), u"QCalItem");
    // A set without rows is treated like one that is absent: both give the system default under
    // the standard title.
    if (!set_node || items.empty()) {
        CreateSystemDefault(static_cast<SHORT>(id / 10));
        title_ = strings::kStandardTitle;
        return;
    }
    s_.display_mode = id / 10 - 1;
    for (const auto& node : items) {
        const auto item = xml::as_element(node.get());
        const auto format = xml::attribute(item.get(), u"Format", VT_BSTR);
        // The XML form has no line value for a row, so each row gets 1. A missing CalID becomes
        // kind 0 and a missing format becomes an empty text.
        CalItem r = CalItem::make(xml::short_attribute(item.get(), u"CalID").value_or(0),
                                  format ? std::u16string(platform::bstr_view(format->get().bstrVal)) : u"", 1);
        r.base_mode = xml::short_attribute(item.get(), u"BaseMode").value_or(0);
        if (r.base_mode == kBaseOwnDate) r.base_date = {date_attribute(item.get(), u"BaseDate").value_or(0.0), true};
        // A refused row ends the row reading, but the rows before it stay and the set's own
        // attributes are still read.
        if (FAILED(append_row(std::move(r)))) break;
    }
    const auto set = xml::as_element(set_node.get());
    const auto name = xml::attribute(set.get(), u"Name", VT_BSTR);
    title_ = name ? std::u16string(platform::bstr_view(name->get().bstrVal)) : std::u16string(strings::kStandardTitle);
    s_.line_kind[0] = xml::short_attribute(set.get(), u"DateLine1").value_or(-1);
    s_.line_kind[1] = xml::short_attribute(set.get(), u"DateLine2").value_or(-1);
    for (int i = 0; i < 2; ++i) {
        const std::u16string n = xml::decimal(i + 1);
        s_.line_base_mode[i] = xml::short_attribute(set.get(), u"Line" + n + u"_BaseMode").value_or(0);
        const auto date = date_attribute(set.get(), u"Line" + n + u"_BaseDate");
        // Unlike a row, which falls back to date 0, a date line without a stored date takes the
        // current moment.
        s_.line_base_date[i] = date ? Moment{*date, true} : Moment::now();
    }
    // Lines without an element of their own take the standard attributes.
    const SHORT standard_width[2] = {2, 5};
    const OLE_COLOR standard_color[2] = {GetSysColor(COLOR_BTNFACE), 0x00FF00};
    for (int i = 0; i < 2; ++i) {
        if (!s_.line[i]) continue;
        const auto element =
            xml::as_element(xml::select_single(set_node.get(), u"DateLine" + xml::decimal(i + 1)).get());
        if (!element) {
            // The standard is style 0, with width 2 in the button face colour for the first line
            // and width 5 in green for the second.
            s_.line[i]->SetProperty(0, standard_width[i], standard_color[i]);
            continue;
        }
        const auto color = xml::attribute(element.get(), u"Color", VT_UI4);
        // Once the element exists, a missing attribute means 0 and not the standard value above.
        s_.line[i]->SetProperty(xml::short_attribute(element.get(), u"Style").value_or(0),
                                xml::short_attribute(element.get(), u"Width").value_or(0),
                                color ? color->get().ulVal : 0);
    }
}

HRESULT CQCalSet::RegSaveXml(IUnknown* pXmlDoc, SHORT nSetID)
{
    const auto document = xml::as_document(pXmlDoc);
    // Identifiers below 10 have no mode number in the tens place, so there is no group to file
    // them under.
    if (!document || nSetID / 10 == 0) return S_FALSE;
    return WriteXmlSet(document.get(), nSetID);
}

HRESULT CQCalSet::WriteXmlSet(IXMLDOMDocument* document, SHORT id)
{
    using xml::set_number;
    const int number = id / 10;
    auto sets = xml::select_single(document, u"/dataRoot/QCal/QCalSets[@id=" + xml::decimal(number) + u"]");
    // The group for a mode is created on first use, but its parent QCal element must exist
    // already; without it nothing is written.
    if (!sets) {
        const auto qcal = xml::select_single(document, u"/dataRoot/QCal");
        if (!qcal) return S_FALSE;
        const auto created = xml::create_element(document, u"QCalSets");
        if (!created) return E_FAIL;
        set_number(created.get(), u"id", static_cast<SHORT>(number));
        xml::set_attribute(created.get(), u"Label", platform::Variant(display_mode_label(number)));
        HRESULT hr = xml::append(qcal.get(), created.get());
        if (FAILED(hr)) return hr;
        sets = created;
    }

    // The new set is built completely before it is attached. A failure on the way therefore leaves
    // an existing set with this identifier in place.
    const auto set = xml::create_element(document, u"QCalSet");
    if (!set) return E_FAIL;
    // The id attribute is the place within the group counted from 1, while SetID is the full
    // identifier by which sets are looked up. Identifier 35 gives id 6 and SetID 35.
    set_number(set.get(), u"id", static_cast<SHORT>(id % 10 + 1));
    set_number(set.get(), u"SetID", id);
    xml::set_attribute(set.get(), u"Name", platform::Variant(title_));
    set_number(set.get(), u"DateLine1", s_.line_kind[0]);
    set_number(set.get(), u"DateLine2", s_.line_kind[1]);
    for (int i = 0; i < 2; ++i) {
        // Only the counting kinds count from a base.
        if (!is_counting_kind(s_.line_kind[i])) continue;
        const std::u16string n = xml::decimal(i + 1);
        set_number(set.get(), u"Line" + n + u"_BaseMode", s_.line_base_mode[i]);
        if (s_.line_base_mode[i] == kBaseOwnDate)
            xml::set_attribute(set.get(), u"Line" + n + u"_BaseDate",
                               platform::Variant(date_text(s_.line_base_date[i].value)));
    }
    int position = 0;
    for (const CalItem& r : s_.rows) {
        const auto item = xml::create_element(document, u"QCalItem");
        if (!item) return E_FAIL;
        set_number(item.get(), u"id", ++position);
        set_number(item.get(), u"CalID", r.kind);
        xml::set_attribute(item.get(), u"Format", platform::Variant(r.format));
        set_number(item.get(), u"BaseMode", r.base_mode);
        // The date is written only in own-date mode, the one case in which ReadXmlSet looks for
        // it.
        if (r.base_mode == kBaseOwnDate)
            xml::set_attribute(item.get(), u"BaseDate", platform::Variant(date_text(r.base_date.value)));
        const HRESULT hr = xml::append(set.get(), item.get());
        if (FAILED(hr)) return hr;
    }
    for (int i = 0; i < 2; ++i) {
        const auto line = xml::create_element(document, u"DateLine" + xml::decimal(i + 1));
        if (!line) return E_FAIL;
        // These zeros are written as they are when the line object does not exist.
        SHORT style = 0, width = 0;
        OLE_COLOR color = 0;
        if (s_.line[i]) s_.line[i]->GetProperty(&style, &width, &color);
        set_number(line.get(), u"Color", color);
        set_number(line.get(), u"Style", style);
        set_number(line.get(), u"Width", width);
        const HRESULT hr = xml::append(set.get(), line.get());
        if (FAILED(hr)) return hr;
    }

    // Replacing the old element keeps SetID unique within the group and keeps the set's place in
    // the document.
    const auto old = xml::select_single(sets.get(), u"QCalSet[@SetID=" + xml::decimal(id) + u"]");
    if (old) {
        platform::ComPtr<IXMLDOMNode> replaced;
        // replaceChild hands back the removed node; the smart pointer releases it on return.
        return sets->replaceChild(set.get(), old.get(), replaced.put());
    }
    return xml::append(sets.get(), set.get());
}

}  // namespace presetta
