// The activity's item columns: the cell texts of the fourteen activity columns, and the column
// definitions of the item data it carries.
#include <platform/com/datetime.h>

#include <chronoruler/iqtimescale.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <new>
#include <rostelstore/irosteldocument.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojlayers.h>

#include "act_faces.h"
#include "date_order.h"
#include "draw_text_helpers.h"
#include "item_helpers.h"
#include "member_access.h"
#include "net_geometry.h"
#include "proj_act.h"
#include "proj_node.h"
#include "schedra_strings.h"

namespace schedra {

using platform::ComPtr;

namespace {

// ASCII digits and signs as UTF-16.
void append_ascii(std::u16string& text, const char* ascii, int n)
{
    // Stops at n or at the terminating null, whichever comes first, so a length larger than the
    // text does no harm and a negative one appends nothing.
    for (int i = 0; i < n && ascii[i]; ++i)
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(ascii[i])));
}

// The decimal digits of the value, zero-padded to at least `width` of them. A list of thousands
// of rows writes several numbers a row; this is the same text a formatted print gives, without
// going through one.
void append_padded(std::u16string& text, std::uint64_t value, int width)
{
    // Twenty digits are enough for the largest 64-bit value, 18446744073709551615.
    char16_t digits[20];
    int n = 0;
    // The body runs at least once, so zero yields the digit 0 even when width is 0.
    do {
        digits[n++] = static_cast<char16_t>(u'0' + value % 10);
        value /= 10;
    } while (value != 0);
    // The digits were collected lowest first; the padding goes out before they are unwound. At
    // width 2, 7 becomes "07", while 2024 keeps all four digits.
    for (int i = n; i < width; ++i)
        text.push_back(u'0');
    while (n > 0)
        text.push_back(digits[--n]);
}

// A signed count as plain decimal digits, a minus before a negative one.
void append_count(std::u16string& text, std::int64_t value)
{
    if (value < 0) text.push_back(u'-');
    // The negation is done on the unsigned value, because negating the smallest 64-bit integer as
    // a signed number would overflow.
    append_padded(text, value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value), 0);
}

// The identifier as eight upper-case hexadecimal digits.
void append_hex8(std::u16string& text, std::uint32_t value)
{
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    // Starts at the top four bits, so leading zeros are kept: 0x1A2B gives "00001A2B".
    for (int shift = 28; shift >= 0; shift -= 4)
        text.push_back(kHex[(value >> shift) & 0xF]);
}

// The date split by the standard conversion, as "yyyy/mm/dd" or "yyyy/mm/dd hh:mm"; every part
// -1 when it cannot be converted.
void date_text(DATE date, bool with_time, std::u16string& text)
{
    text.clear();
    SYSTEMTIME st{};
    if (!VariantTimeToSystemTime(date, &st)) {
        char buffer[64];
        // The minus sign counts towards the field width, so the text reads "-001/-1/-1", followed
        // by " -1:-1" when the time is wanted.
        const int n = with_time ? std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d %02d:%02d", -1, -1, -1, -1, -1)
                                : std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d", -1, -1, -1);
        append_ascii(text, buffer, n);
        return;
    }
    append_padded(text, st.wYear, 4);
    text.push_back(u'/');
    append_padded(text, st.wMonth, 2);
    text.push_back(u'/');
    append_padded(text, st.wDay, 2);
    if (!with_time) return;
    text.push_back(u' ');
    append_padded(text, st.wHour, 2);
    text.push_back(u':');
    append_padded(text, st.wMinute, 2);
}

// OLE dates before 1899-12-30 count days backwards but the time of day forwards; this maps
// them onto one continuous scale and back.
double to_linear(DATE d)
{
    // The OLE date -1.25 means day -1 at 06:00. Its ceiling is -1, so the result is -2 + 1.25 =
    // -0.75, which is a quarter day after -1. Dates above the small tolerance below zero are
    // already linear and pass unchanged.
    return d > -kHalfSecondDays ? d : 2 * std::ceil(d) - d;
}
DATE from_linear(double x)
{
    // The inverse of to_linear: -0.75 has the floor -1, and -2 + 0.75 gives -1.25 again. Whole
    // days map to themselves in both directions.
    return x > -kHalfSecondDays ? x : 2 * std::floor(x) - x;
}

DATE node_date(IProjNode* node)
{
    // A missing node gives 0, which as an OLE date is 1899-12-30, not an error.
    DATE d = 0;
    if (node) node->get_Date(&d);
    return d;
}

// The plain decimal count, or with a time scale its number text times the scale's factor.
void term_text(LONG count, const ComPtr<IQTimeScale>& scale, SHORT factor, std::u16string& text)
{
    if (!scale) {
        text.clear();
        append_count(text, count);
        return;
    }
    // With a factor of 8, a count of 3 is written as 24. The product is formed in double, so a
    // large count cannot overflow an integer.
    FormatNumberText(text, static_cast<double>(count) * factor, u"-", u",", u"", u"");
}

}  // namespace

// The face keeps no identity or reference count of its own. Forwarding all three IUnknown methods
// to the owner's controlling unknown keeps COM identity intact and keeps the owner alive while
// someone holds the face.
HRESULT ActColumnFace::QueryInterface(REFIID riid, void** ppv)
{
    return owner_.controlling_unknown()->QueryInterface(riid, ppv);
}
ULONG ActColumnFace::AddRef()
{
    return owner_.controlling_unknown()->AddRef();
}
ULONG ActColumnFace::Release()
{
    return owner_.controlling_unknown()->Release();
}

// Tries the item data as a document first and as a single item second. Once a document is found
// its answer is final, even if it offers no column interface. The result is null when the activity
// carries no data.
ComPtr<IRostelColumn> ActColumnFace::data_columns() const
{
    ComPtr<IRostelColumn> columns;
    const ComPtr<IUnknown> data = ActItemData(owner_);
    if (!data) return columns;
    ComPtr<IRostelDocument> document;
    if (SUCCEEDED(data->QueryInterface(IID_IRostelDocument, document.put_void())) && document) {
        document->QueryInterface(IID_IRostelColumn, columns.put_void());
        return columns;
    }
    ComPtr<IRostel> item;
    if (SUCCEEDED(data->QueryInterface(IID_IRostel, item.put_void())) && item)
        item->QueryInterface(IID_IRostelColumn, columns.put_void());
    return columns;
}

// Null when the activity is in no layer or the layer offers no column interface; the width and
// format methods below turn that into E_FAIL.
ComPtr<IRostelColumn> ActColumnFace::layer_columns() const
{
    ComPtr<IRostelColumn> columns;
    if (IUnknown* layer = owner_.layer_unknown()) layer->QueryInterface(IID_IRostelColumn, columns.put_void());
    return columns;
}

HRESULT ActColumnFace::get_Columns(SHORT* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0;
    // An activity without item data is not an error here: it reports zero columns.
    const auto columns = data_columns();
    return columns ? columns->get_Columns(pVal) : S_OK;
}

HRESULT ActColumnFace::GetColumnInfo(SHORT nIndex, BSTR* pName, SHORT* pFmt, SHORT* pWidth)
{
    const auto columns = data_columns();
    return columns ? columns->GetColumnInfo(nIndex, pName, pFmt, pWidth) : S_OK;
}

// Widths and formats are forwarded to the layer, unlike the column count and definitions above,
// which come from the activity's item data. A change made through one activity is thus a change to
// its layer.
HRESULT ActColumnFace::get_ColWidth(SHORT nIndex, SHORT* pVal)
{
    const auto columns = layer_columns();
    return columns ? columns->get_ColWidth(nIndex, pVal) : E_FAIL;
}
HRESULT ActColumnFace::put_ColWidth(SHORT nIndex, SHORT newVal)
{
    const auto columns = layer_columns();
    return columns ? columns->put_ColWidth(nIndex, newVal) : E_FAIL;
}
HRESULT ActColumnFace::get_ColFormat(SHORT nIndex, SHORT* pVal)
{
    const auto columns = layer_columns();
    return columns ? columns->get_ColFormat(nIndex, pVal) : E_FAIL;
}
HRESULT ActColumnFace::put_ColFormat(SHORT nIndex, SHORT newVal)
{
    const auto columns = layer_columns();
    return columns ? columns->put_ColFormat(nIndex, newVal) : E_FAIL;
}

namespace {

// Only the dates and the terms look at the time scale.
bool reads_time_scale(SHORT id)
{
    // Must stay in step with the switch in cell_text: a case that used the scale without its id
    // being listed here would find the scale empty unless an earlier cell had looked it up.
    return (id >= 4 && id <= 5) || (id >= 7 && id <= 10);
}

}  // namespace

void ActColumnFace::CellScale::look_up(IUnknown* doc)
{
    if (looked) return;
    // Set before the lookup, so a document without a time scale is asked only once and not again
    // for each cell.
    looked = true;
    if (!doc || FAILED(doc->QueryInterface(IID_IQTimeScale, scale.put_void())) || !scale) return;
    // If the unit or factor cannot be read, the scale still counts as present, with unit 0 and a
    // factor of 1 that leaves the counts as they are.
    if (FAILED(scale->get_TimeUnit(&unit))) unit = 0;
    if (FAILED(scale->get_TimeScale(&factor))) factor = 1;
}

void ActColumnFace::HeadingNames::look_up(IUnknown* doc)
{
    if (looked) return;
    // As with the scale, a failed lookup is remembered; parent then stays null and the rows have
    // no names.
    looked = true;
    root = GetItemDocumentRoot(doc);
    if (root) root->QueryInterface(IID_IRostel, parent.put_void());
}

const std::optional<std::u16string>& ActColumnFace::HeadingNames::at(SHORT row)
{
    // Inserts an empty entry first, so a row without an item is remembered as nameless and is not
    // searched for again.
    const auto [place, added] = names.try_emplace(row);
    if (added) {
        ComPtr<IUnknown> item;
        if (parent) parent->FindIndex(row, item.put());
        if (item) place->second = GetItemName(item.get());
    }
    return place->second;
}

void ActColumnFace::share(CellShared& shared) const
{
    IUnknown* const layer = owner_.layer_unknown();
    // Consecutive activities of the same layer reuse everything gathered so far. A different layer
    // may belong to another document, so the state is then dropped as a whole, including the names
    // and column ids.
    if (shared.started && shared.layer.get() == layer) return;
    shared = CellShared{};
    shared.started = true;
    shared.layer = ComPtr<IUnknown>(layer);
    shared.doc = GetDocumentFromLayer(layer);
    ComPtr<IProjLayers> layers;
    // May leave list_columns null, in which case column_id takes each index as the identifier.
    if (shared.doc && SUCCEEDED(shared.doc->QueryInterface(IID_IProjLayers, layers.put_void())) && layers)
        layers->QueryInterface(IID_IRostelColumn, shared.list_columns.put_void());
}

void ActColumnFace::heading_text(CellShared& shared, std::u16string& text) const
{
    const ActValues& v = owner_.values();
    // The shapes drawn on a row of their own name that row's item; the others, their movable
    // node's.
    if (v.shape == 3 || v.shape == 4) {
        if (!owner_.layer_unknown()) {
            text = strings::kHeadingUnknown;
            return;
        }
        shared.headings.look_up(shared.doc.get());
        // A row without a name leaves the text empty, unlike the node path below, which puts in
        // the text for an unavailable heading.
        if (const auto& name = shared.headings.at(v.heading_position)) text = *name;
        return;
    }
    IProjNode* node = nullptr;
    // When no movable node can be determined the cell stays empty; a successful answer with a null
    // node gets the unavailable text instead.
    if (!owner_.line_movable_node(node)) return;
    if (!node) {
        text = strings::kHeadingUnavailable;
        return;
    }
    // A node of the same layer has the same document, whose rows are known already; any other
    // node answers for itself.
    const CProjNode* const own = OwnObject<CProjNode>(node);
    // The shortcut is taken only for a node that is an object of this module and lies in the same
    // layer, since the cached rows are those of this activity's document.
    if (!own || own->layer_unknown() != owner_.layer_unknown()) {
        platform::Bstr heading;
        node->get_Heading(heading.put());
        text = heading.view();
        return;
    }
    shared.headings.look_up(shared.doc.get());
    if (!shared.headings.root) return;
    const auto& name = shared.headings.at(own->values().heading_position);
    text = name ? std::u16string_view(*name) : std::u16string_view(strings::kHeadingUnavailable);
}

// Returns false only for an identifier outside 0 to 13. The text is cleared first, so a known
// column with nothing to show answers true with an empty string.
bool ActColumnFace::cell_text(SHORT id, CellShared& shared, std::u16string& text) const
{
    const ActValues& v = owner_.values();
    CellScale& looked = shared.scale;
    // Looked up on first need, so a list that shows neither dates nor terms does not ask for the
    // time scale at all.
    if (reads_time_scale(id)) looked.look_up(shared.doc.get());
    const ComPtr<IQTimeScale>& scale = looked.scale;
    const SHORT unit = looked.unit;
    text.clear();
    switch (id) {
    case 0:
        append_hex8(text, static_cast<ULONG>(v.act_id));
        return true;
    case 1:
        // An empty name is cached too, so a layer that cannot be asked is tried once per shared
        // state and not once per row.
        if (!shared.layer_name) {
            ComPtr<IProjLayer> layer;
            platform::Bstr name;
            if (IUnknown* l = owner_.layer_unknown();
                l && SUCCEEDED(l->QueryInterface(IID_IProjLayer, layer.put_void())) && layer)
                layer->get_Name(name.put());
            shared.layer_name.emplace(name.view());
        }
        text = *shared.layer_name;
        return true;
    case 2:
        heading_text(shared, text);
        return true;
    case 3:
        text = v.name;
        return true;
    case 4:
        // The time of day appears only when there is a time scale and its unit is not 0.
        date_text(node_date(owner_.start_node()), scale && unit != 0, text);
        return true;
    case 5: {
        DATE end = node_date(owner_.end_node());
        if (scale && unit == 0) {
            // A whole-day end means the day before it: the activity ends as that day closes.
            const double e = to_linear(end), s = to_linear(node_date(owner_.start_node()));
            // With a start of 45000 and an end of 45003 the cell shows day 45002. An end equal to
            // the start is left alone, or it would show a day before the start. The subtraction is
            // done on the linear scale so that it also holds for dates before 1899-12-30.
            if (e > s) end = from_linear(e - 1.0);
        }
        date_text(end, scale && unit != 0, text);
        return true;
    }
    case 6:
        append_count(text, v.ratio);
        text.push_back(u'%');
        return true;
    case 7:
        term_text(v.days, scale, looked.factor, text);
        return true;
    case 8:
        term_text(v.workdays, scale, looked.factor, text);
        return true;
    case 9:
        term_text(v.work, scale, looked.factor, text);
        return true;
    case 10:
        // What remains is the term minus the work done. With 10 days, 7 workdays and 3 of work it
        // is 4 when is_accross_holiday is set and 7 when it is not.
        term_text((v.is_accross_holiday ? v.workdays : v.days) - v.work, scale, looked.factor, text);
        return true;
    case 11:
        FormatNumberText(text, v.cost, u"-", u",", u"", u"");
        return true;
    case 12:
        text = v.url;
        return true;
    case 13:
        text = owner_.embedded().has_object() ? strings::kObjectPresent : strings::kObjectAbsent;
        return true;
    default:
        return false;
    }
}

namespace {

// Column indexes become identifiers through the layer list's column face.
SHORT column_id(IRostelColumn* list_columns, SHORT index)
{
    SHORT id = index;
    // A failing call may have written to id already, so the index is put back.
    if (list_columns && FAILED(list_columns->get_ColID(index, &id))) id = index;
    return id;
}

// What a pass over many rows keeps between them; recognised again by its private face.
PLATFORM_INTERFACE(ICellTextsPass, IUnknown, "1818B41E-8771-42C1-9DBC-45005F62D610"){};

class CellTextsPass final : public platform::ComObject<CellTextsPass, ICellTextsPass> {
public:
    // Lives as long as the caller holds the pass, which is what carries the names, scale and
    // column ids from one row to the next.
    ActColumnFace::CellShared shared;
};

}  // namespace

// Answers with this activity's cell text for the column, not with the column's title. Each call
// builds its shared state anew, so reading many cells is cheaper through GetCellTexts or
// GetPassCellTexts.
HRESULT ActColumnFace::get_ColName(SHORT nIndex, BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    CellShared shared;
    share(shared);
    std::u16string text;
    if (!cell_text(column_id(shared.list_columns.get(), nIndex), shared, text)) return E_INVALIDARG;
    return answer_text(text, pVal);
}

void ActColumnFace::row_texts(const SHORT* indexes, LONG count, std::u16string* texts, BOOL* answered,
                              CellShared& shared) const
{
    const auto n = static_cast<std::size_t>(count);
    // The identifiers are worked out again only when the caller asks for other columns or share
    // has reset the state; for the usual run of rows with equal columns this is a comparison.
    if (shared.indexes.size() != n || !std::equal(indexes, indexes + count, shared.indexes.begin())) {
        shared.indexes.assign(indexes, indexes + count);
        shared.ids.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            shared.ids[i] = column_id(shared.list_columns.get(), indexes[i]);
    }
    for (std::size_t i = 0; i < n; ++i) {
        // An unknown column marks only its own cell as unanswered, and the remaining cells are
        // still filled.
        answered[i] = cell_text(shared.ids[i], shared, texts[i]) ? TRUE : FALSE;
        if (!answered[i]) texts[i].clear();
    }
}

HRESULT ActColumnFace::GetCellTexts(const SHORT* indexes, LONG count, std::u16string* texts, BOOL* answered)
{
    if (count < 0) return E_INVALIDARG;
    if (count > 0 && (!indexes || !texts || !answered)) return E_POINTER;
    // A C++ exception must not leave a COM method, so running out of memory is turned into a
    // result code. Some of the texts may have been filled by then.
    try {
        CellShared shared;
        share(shared);
        row_texts(indexes, count, texts, answered, shared);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

// The caller starts with a null *pass, receives an object on the first row, hands it back for each
// further row and releases it at the end.
HRESULT ActColumnFace::GetPassCellTexts(const SHORT* indexes, LONG count, std::u16string* texts, BOOL* answered,
                                        IUnknown** pass)
{
    if (!pass) return E_POINTER;
    if (count < 0) return E_INVALIDARG;
    if (count > 0 && (!indexes || !texts || !answered)) return E_POINTER;
    CellTextsPass* kept = nullptr;
    if (*pass) {
        ComPtr<ICellTextsPass> face;
        // Only an object that knows the private interface can be a pass, which is what makes the
        // downcast below valid; anything else is refused.
        if (FAILED((*pass)->QueryInterface(IID_ICellTextsPass, face.put_void())) || !face) return E_INVALIDARG;
        // The plain pointer outlives the local face because the caller's reference in *pass keeps
        // the object alive during the call.
        kept = static_cast<CellTextsPass*>(face.get());
    } else {
        ComPtr<CellTextsPass> made = CellTextsPass::make();
        if (!made) return E_OUTOFMEMORY;
        // Taken before detach moves the only reference into *pass. From then on the caller owns
        // the object, even if filling the row fails.
        kept = made.get();
        *pass = static_cast<ICellTextsPass*>(made.detach());
    }
    try {
        // Makes one pass usable across layers: share starts the state afresh when this activity's
        // layer is not the one of the previous row.
        share(kept->shared);
        row_texts(indexes, count, texts, answered, kept->shared);
    } catch (const std::bad_alloc&) {
        // What the pass holds may be half made: the next row starts it afresh.
        kept->shared.started = false;
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT ActColumnFace::put_ColName(SHORT, BSTR)
{
    // Cell texts are derived from the activity's values and cannot be set through this face.
    return E_NOTIMPL;
}
HRESULT ActColumnFace::get_IsColVisible(SHORT, LONG* pVal)
{
    // Every column counts as visible, and likewise as printable below; the matching setters accept
    // a value and ignore it.
    return answer(LONG{1}, pVal);
}
HRESULT ActColumnFace::put_IsColVisible(SHORT, LONG)
{
    return S_OK;
}
HRESULT ActColumnFace::get_IsColPrint(SHORT, LONG* pVal)
{
    return answer(LONG{1}, pVal);
}
HRESULT ActColumnFace::put_IsColPrint(SHORT, LONG)
{
    return S_OK;
}
HRESULT ActColumnFace::ItemDown(SHORT)
{
    return S_OK;
}
HRESULT ActColumnFace::ItemUp(SHORT)
{
    return S_OK;
}
HRESULT ActColumnFace::ColumnUpdate()
{
    return S_OK;
}
HRESULT ActColumnFace::get_ColID(SHORT nIndex, SHORT* pVal)
{
    // On the activity itself index and identifier are the same number. A different order can come
    // only from the layer list's column face, which column_id consults.
    return answer(nIndex, pVal);
}
HRESULT ActColumnFace::put_ColID(SHORT, SHORT)
{
    return S_OK;
}
SHORT ActColumnFace::FindIndex(SHORT nID)
{
    // The inverse of get_ColID, hence also the identity; the identifier is not checked against the
    // known columns.
    return nID;
}

}  // namespace schedra
