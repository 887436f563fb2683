// The activity's item columns: the cell texts of the fourteen activity columns, and the column
// definitions of the item data it carries.
#include <platform/com/datetime.h>

#include <chronoruler/iqtimescale.h>
#include <cmath>
#include <cstdio>
#include <rostelstore/irosteldocument.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojlayers.h>

#include "act_faces.h"
#include "date_order.h"
#include "draw_text_helpers.h"
#include "member_access.h"
#include "net_geometry.h"
#include "proj_act.h"
#include "schedra_strings.h"

namespace schedra {

using platform::ComPtr;

namespace {

// ASCII digits and signs as UTF-16.
void append_ascii(std::u16string& text, const char* ascii, int n)
{
    for (int i = 0; i < n && ascii[i]; ++i)
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(ascii[i])));
}

// The date split by the standard conversion; every part -1 when it cannot be converted.
void date_text(DATE date, bool with_time, std::u16string& text)
{
    SYSTEMTIME st{};
    int y = -1, mo = -1, d = -1, h = -1, mi = -1;
    if (VariantTimeToSystemTime(date, &st)) {
        y = st.wYear, mo = st.wMonth, d = st.wDay, h = st.wHour, mi = st.wMinute;
    }
    char buffer[64];
    const int n = with_time ? std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d %02d:%02d", y, mo, d, h, mi)
                            : std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d", y, mo, d);
    text.clear();
    append_ascii(text, buffer, n);
}

// OLE dates before 1899-12-30 count days backwards but the time of day forwards; this maps
// them onto one continuous scale and back.
double to_linear(DATE d)
{
    return d > -kHalfSecondDays ? d : 2 * std::ceil(d) - d;
}
DATE from_linear(double x)
{
    return x > -kHalfSecondDays ? x : 2 * std::floor(x) - x;
}

DATE node_date(IProjNode* node)
{
    DATE d = 0;
    if (node) node->get_Date(&d);
    return d;
}

// The plain "%d" of a count, or with a time scale its number text times the scale.
void term_text(LONG count, const ComPtr<IQTimeScale>& scale, std::u16string& text)
{
    if (!scale) {
        char buffer[16];
        text.clear();
        append_ascii(text, buffer, std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(count)));
        return;
    }
    SHORT factor = 1;
    if (FAILED(scale->get_TimeScale(&factor))) factor = 1;
    FormatNumberText(text, static_cast<double>(count) * factor, u"-", u",", u"", u"");
}

}  // namespace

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
    const auto columns = data_columns();
    return columns ? columns->get_Columns(pVal) : S_OK;
}

HRESULT ActColumnFace::GetColumnInfo(SHORT nIndex, BSTR* pName, SHORT* pFmt, SHORT* pWidth)
{
    const auto columns = data_columns();
    return columns ? columns->GetColumnInfo(nIndex, pName, pFmt, pWidth) : S_OK;
}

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
    return (id >= 4 && id <= 5) || (id >= 7 && id <= 10);
}

}  // namespace

void ActColumnFace::CellScale::look_up(IUnknown* doc)
{
    if (looked) return;
    looked = true;
    if (doc && SUCCEEDED(doc->QueryInterface(IID_IQTimeScale, scale.put_void())) && scale &&
        FAILED(scale->get_TimeUnit(&unit)))
        unit = 0;
}

bool ActColumnFace::cell_text(SHORT id, IUnknown* doc, std::u16string& text) const
{
    CellScale scale;
    return cell_text(id, doc, scale, text);
}

bool ActColumnFace::cell_text(SHORT id, IUnknown* doc, CellScale& looked, std::u16string& text) const
{
    const ActValues& v = owner_.values();
    if (reads_time_scale(id)) looked.look_up(doc);
    const ComPtr<IQTimeScale>& scale = looked.scale;
    const SHORT unit = looked.unit;
    char buffer[32];
    text.clear();
    switch (id) {
    case 0:
        append_ascii(
            text, buffer,
            std::snprintf(buffer, sizeof buffer, "%08lX", static_cast<unsigned long>(static_cast<ULONG>(v.act_id))));
        return true;
    case 1: {
        ComPtr<IProjLayer> layer;
        platform::Bstr name;
        if (IUnknown* l = owner_.layer_unknown();
            l && SUCCEEDED(l->QueryInterface(IID_IProjLayer, layer.put_void())) && layer)
            layer->get_Name(name.put());
        text = name.view();
        return true;
    }
    case 2: {
        platform::Bstr heading;
        owner_.get_Heading(heading.put());
        text = heading.view();
        return true;
    }
    case 3:
        text = v.name;
        return true;
    case 4:
        date_text(node_date(owner_.start_node()), scale && unit != 0, text);
        return true;
    case 5: {
        DATE end = node_date(owner_.end_node());
        if (scale && unit == 0) {
            // A whole-day end means the day before it: the activity ends as that day closes.
            const double e = to_linear(end), s = to_linear(node_date(owner_.start_node()));
            if (e > s) end = from_linear(e - 1.0);
        }
        date_text(end, scale && unit != 0, text);
        return true;
    }
    case 6:
        append_ascii(text, buffer, std::snprintf(buffer, sizeof buffer, "%d%%", v.ratio));
        return true;
    case 7:
        term_text(v.days, scale, text);
        return true;
    case 8:
        term_text(v.workdays, scale, text);
        return true;
    case 9:
        term_text(v.work, scale, text);
        return true;
    case 10:
        term_text((v.is_accross_holiday ? v.workdays : v.days) - v.work, scale, text);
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

ComPtr<IUnknown> ActColumnFace::document(ComPtr<IRostelColumn>& list_columns) const
{
    const ComPtr<IUnknown> doc = GetDocumentFromLayer(owner_.layer_unknown());
    ComPtr<IProjLayers> layers;
    if (doc && SUCCEEDED(doc->QueryInterface(IID_IProjLayers, layers.put_void())) && layers)
        layers->QueryInterface(IID_IRostelColumn, list_columns.put_void());
    return doc;
}

namespace {

// Column indexes become identifiers through the layer list's column face.
SHORT column_id(IRostelColumn* list_columns, SHORT index)
{
    SHORT id = index;
    if (list_columns && FAILED(list_columns->get_ColID(index, &id))) id = index;
    return id;
}

}  // namespace

HRESULT ActColumnFace::get_ColName(SHORT nIndex, BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    ComPtr<IRostelColumn> list_columns;
    const ComPtr<IUnknown> doc = document(list_columns);
    std::u16string text;
    if (!cell_text(column_id(list_columns.get(), nIndex), doc.get(), text)) return E_INVALIDARG;
    return answer_text(text, pVal);
}

HRESULT ActColumnFace::GetCellTexts(const SHORT* indexes, LONG count, std::u16string* texts, BOOL* answered)
{
    if (count < 0) return E_INVALIDARG;
    if (count > 0 && (!indexes || !texts || !answered)) return E_POINTER;
    ComPtr<IRostelColumn> list_columns;
    const ComPtr<IUnknown> doc = document(list_columns);
    CellScale scale;
    for (LONG i = 0; i < count; ++i) {
        answered[i] = cell_text(column_id(list_columns.get(), indexes[i]), doc.get(), scale, texts[i]) ? TRUE : FALSE;
        if (!answered[i]) texts[i].clear();
    }
    return S_OK;
}

HRESULT ActColumnFace::put_ColName(SHORT, BSTR)
{
    return E_NOTIMPL;
}
HRESULT ActColumnFace::get_IsColVisible(SHORT, LONG* pVal)
{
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
    return answer(nIndex, pVal);
}
HRESULT ActColumnFace::put_ColID(SHORT, SHORT)
{
    return S_OK;
}
SHORT ActColumnFace::FindIndex(SHORT nID)
{
    return nID;
}

}  // namespace schedra
