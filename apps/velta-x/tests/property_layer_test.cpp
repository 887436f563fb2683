// The property pane's layer, item band and calendar categories in the started program: a small project
// made in code (two layers, an activity and a progress line on the first, the new project's item
// columns and rows) opened in the program, with a network view control that records its input
// mode. The real undo engine takes back what the pane writes; the layer edits' document-update
// message is counted on the main window's queue.
#include <platform/com/datetime.h>
#include <platform/com/runtime.h>
#include <platform/testing/paths.h>
#include <platform/ui/window.h>

#include <gtest/gtest.h>

#include <chronoruler/ids.h>
#include <chronoruler/iqtimescale.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <penline/ids.h>
#include <penline/iqline2.h>
#include <presetta/iqcalset.h>
#include <presetta/irostelfield.h>
#include <presetta/irostelfieldset.h>
#include <presetta/iveltadrawattr.h>
#include <schedra/iprojact.h>
#include <schedra/iprojacts.h>
#include <schedra/iprojlayers.h>
#include <schedra/iprojnode.h>
#include <schedra/iqsheetdc.h>
#include <schedra/iqthunderline.h>
#include <spanset/iprojtemplate.h>
#include <string>
#include <vector>

#include "doc_commands_fake.h"
#include "globals.h"
#include "proj_view_fake.h"
#include "property_grid_items.h"
#include "property_pane.h"
#include "property_pane_test_support.h"
#include "view_fixture.h"

using namespace veltax_test;
using platform::ComPtr;
using platform::frame::PropertyGridProperty;

// Named, not anonymous: the fixtures below hold these types.
namespace layer_test {

// A DATE counts whole days, so the tests add plain integers to it. kLayersDay0 + 29 is the
// thirtieth day, 2026-04-30, and kLayersDay0 + 3 is the 2026年04月04日 that the calendar test expects
// in the base date row.
constexpr DATE kLayersDay0 = 46113.0;  // 2026-04-01

// A network view control that keeps its input mode.
class ModeView final
    : public platform::ComObject<ModeView, platform::DispatchImpl<ModeView, ProjViewNotImpl<IProjView>>> {
public:
    static std::span<const platform::DispMember> dispatch_table(const IProjView*) { return {}; }
    // The tests read this field directly after an edit: 4 once a control date was picked, 0 once
    // the progress line was hidden. One test also presets it to 4, so that the return to 0 has to
    // come from the pane.
    SHORT mode = 0;
    // The comma operator does the store first and then yields S_OK as the return value. The small
    // getters and setters of the classes below are written the same way, some with several stores
    // in a row.
    HRESULT get_InputMode(SHORT* p) override { return *p = mode, S_OK; }
    HRESULT put_InputMode(SHORT v) override { return mode = v, S_OK; }
};

// Asks a COM object for another of its interfaces. A null object and a refused interface both end
// in an empty ComPtr, so calls can be chained and one test at the end is enough. The result holds
// its own reference, apart from the pointer passed in.
template <typename I> ComPtr<I> face_in(IUnknown* object)
{
    ComPtr<I> out;
    if (object) object->QueryInterface(uuidof<I>(), out.put_void());
    return out;
}

// A row that was not found gives the text "<missing>" instead of a null access, so a comparison
// fails with readable output and the test can go on to its other checks.
std::u16string value_text(PropertyGridProperty* p)
{
    return p ? p->FormatProperty() : u"<missing>";
}

// A null layer gives the empty string, so a lookup that found no layer fails the name comparison
// instead of crashing.
std::u16string layer_name_of(IProjLayer* layer)
{
    platform::Bstr name;
    if (layer) layer->get_Name(name.put());
    return name.str();
}

// The null test sits in the loop condition, so a row that was not found gives an empty list just
// as a row without choices does. Where a test expects no options it therefore also compares the
// row's text, which shows that the row is there.
std::vector<std::u16string> options_of(PropertyGridProperty* p)
{
    std::vector<std::u16string> out;
    for (int i = 0; p && i < p->GetOptionCount(); ++i)
        out.push_back(p->GetOption(i));
    return out;
}

// A project whose current layer stores styles outside the pane's lists (text style 5, holiday
// style 9, date format 8) and no colour.
class OddLayer final
    : public platform::ComObject<OddLayer,
                                 DcDispatchStub<schedra::RostelNotImpl<schedra::ProjLayerNotImpl<IProjLayer>>>> {
public:
    HRESULT get_Name(BSTR* p) override { return *p = platform::Bstr(u"外").detach(), S_OK; }
    // These three values lie outside the pane's lists. With them the test expects group 85 to hold
    // 86, 87, 88, 108 and 112, so rows 109, 110 and 111 are left out, while the colour row 108
    // stays although no colour is stored.
    HRESULT get_TextStyle(SHORT* p) override { return *p = 5, S_OK; }
    HRESULT get_HolidayStyle(SHORT* p) override { return *p = 9, S_OK; }
    HRESULT get_DateFormat(SHORT* p) override { return *p = 8, S_OK; }
};

class OddLayerProject final
    : public platform::ComObject<OddLayerProject,
                                 platform::DispatchImpl<OddLayerProject, schedra::PlanworkNotImpl<IPlanwork>>> {
public:
    static std::span<const platform::DispMember> dispatch_table(const IPlanwork*) { return {}; }
    ComPtr<OddLayer> layer = OddLayer::make();
    HRESULT get_CurrentLayer(IUnknown** p) override
    {
        // QueryInterface adds a reference for the caller, as an out parameter requires, while the
        // layer field keeps its own. The layer object therefore lives at least as long as this
        // project.
        return layer->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(p));
    }
};

// A line attribute of type 7, which no list names (the program's own line attributes refuse it).
class OddLine final : public platform::ComObject<OddLine, DcDispatchStub<IQLine2>> {
public:
    HRESULT get_Style(SHORT* p) override { return *p = 7, S_OK; }
    // Reports the same type 7 as get_Style, so both ways of reading agree. The width 3 is in
    // tenths of a millimetre and is what the separator test expects as "0.3 mm"; get_Width is
    // refused here, so this call is the one that supplies a width.
    HRESULT GetProperty(SHORT* s, SHORT* w, OLE_COLOR* c) override { return *s = 7, *w = 3, *c = 0, S_OK; }
    HRESULT put_Style(SHORT) override { return E_NOTIMPL; }
    HRESULT get_Color(OLE_COLOR*) override { return E_NOTIMPL; }
    HRESULT put_Color(OLE_COLOR) override { return E_NOTIMPL; }
    HRESULT get_Width(SHORT*) override { return E_NOTIMPL; }
    HRESULT put_Width(SHORT) override { return E_NOTIMPL; }
    HRESULT ShowProperty(HWND, BSTR) override { return E_NOTIMPL; }
    HRESULT SetProperty(SHORT, SHORT, OLE_COLOR) override { return E_NOTIMPL; }
    HRESULT CreatePen(LONG_PTR*) override { return E_NOTIMPL; }
    HRESULT CreateHidePen(SHORT, LONG_PTR*) override { return E_NOTIMPL; }
    HRESULT IsSame(IUnknown*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT Clone(IUnknown**) override { return E_NOTIMPL; }
    HRESULT ConvertTo1(IUnknown**) override { return E_NOTIMPL; }
    HRESULT ConvertFrom1(IUnknown*) override { return E_NOTIMPL; }
    HRESULT CopyFrom(IUnknown*) override { return E_NOTIMPL; }
    HRESULT CopyTo(IUnknown*) override { return E_NOTIMPL; }
    HRESULT UpdateCache() override { return E_NOTIMPL; }
    HRESULT ClearCache() override { return E_NOTIMPL; }
    HRESULT get_IsPrint(LONG*) override { return E_NOTIMPL; }
    HRESULT put_IsPrint(LONG) override { return E_NOTIMPL; }
    HRESULT get_IsMeta(LONG*) override { return E_NOTIMPL; }
    HRESULT put_IsMeta(LONG) override { return E_NOTIMPL; }
    HRESULT CreatePenEx(LONG_PTR*) override { return E_NOTIMPL; }
    HRESULT CreateHidePenEx(SHORT, LONG_PTR*) override { return E_NOTIMPL; }
    HRESULT get_IsExType(LONG*) override { return E_NOTIMPL; }
    HRESULT put_IsExType(LONG) override { return E_NOTIMPL; }
};

// An item column whose separator line is an OddLine.
class OddColumn final : public platform::ComObject<OddColumn, DcDispatchStub<IRostelField>> {
public:
    ComPtr<OddLine> line = OddLine::make();
    // The column answers for IQLine2 with a separate object, so a caller reaches the separator
    // line by asking the column itself, the way the tests do with
    // face_in<IQLine2>(field(0).get()). The pointer handed out belongs to the line and counts its
    // references there.
    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IQLine2) return line->QueryInterface(riid, ppv);
        return E_NOINTERFACE;
    }
    HRESULT get_Width(SHORT* p) override { return *p = 8, S_OK; }
    HRESULT get_Font(IUnknown**) override { return E_FAIL; }
    HRESULT get_TextColor(OLE_COLOR* p) override { return *p = 0, S_OK; }
    HRESULT put_Width(SHORT) override { return E_NOTIMPL; }
    HRESULT put_Font(IUnknown*) override { return E_NOTIMPL; }
    HRESULT ShowProperty(HWND, SHORT) override { return E_NOTIMPL; }
    HRESULT get_Style(SHORT*) override { return E_NOTIMPL; }
    HRESULT put_Style(SHORT) override { return E_NOTIMPL; }
    HRESULT get_Color(OLE_COLOR*) override { return E_NOTIMPL; }
    HRESULT put_Color(OLE_COLOR) override { return E_NOTIMPL; }
    HRESULT get_Index(SHORT*) override { return E_NOTIMPL; }
    HRESULT Clone(IUnknown**) override { return E_NOTIMPL; }
    HRESULT put_TextColor(OLE_COLOR) override { return E_NOTIMPL; }
    HRESULT Renumber(SHORT) override { return E_NOTIMPL; }
    HRESULT InitFromXml(IUnknown*) override { return E_NOTIMPL; }
    HRESULT SetToXml(IUnknown*) override { return E_NOTIMPL; }
    HRESULT get_ObjVersion(SHORT*) override { return E_NOTIMPL; }
    HRESULT put_ObjVersion(SHORT) override { return E_NOTIMPL; }
    HRESULT UpdateCache() override { return E_NOTIMPL; }
};

// The project's item columns: none, or one OddColumn.
class NoColumns final : public platform::ComObject<NoColumns, DcDispatchStub<IRostelFieldSet>> {
public:
    ComPtr<OddColumn> column;  // the one column, when set
    // The count follows the column pointer, so setting or clearing that one field switches between
    // an empty set and a set of one. A test can do this after the project is attached and then
    // rebuild the list.
    HRESULT get_Count(SHORT* p) override { return *p = column ? 1 : 0, S_OK; }
    HRESULT get_UnitWidth(LONG, LONG*) override { return E_NOTIMPL; }
    HRESULT put_UnitWidth(LONG, LONG) override { return E_NOTIMPL; }
    HRESULT get_FieldLen(LONG, LONG*) override { return E_NOTIMPL; }
    HRESULT put_FieldLen(LONG, LONG) override { return E_NOTIMPL; }
    HRESULT ShowProperty(HWND) override { return E_NOTIMPL; }
    HRESULT SetDefault() override { return E_NOTIMPL; }
    HRESULT get_Font(IUnknown**) override { return E_NOTIMPL; }
    HRESULT put_Font(IUnknown*) override { return E_NOTIMPL; }
    HRESULT Add(IUnknown*) override { return E_NOTIMPL; }
    HRESULT Insert(SHORT, IUnknown*) override { return E_NOTIMPL; }
    HRESULT RemoveAll() override { return E_NOTIMPL; }
    // The pointer goes out without AddRef, so the caller must not release it. A caller takes it
    // into a raw IUnknown pointer, as PropertyItemBandTest::field does; received straight into an
    // owning pointer it would be released once too often. Every index but 0, and an empty set, is
    // refused with E_INVALIDARG.
    HRESULT get_Item(SHORT i, IUnknown** p) override
    {
        if (i != 0 || !column) return E_INVALIDARG;
        *p = static_cast<IRostelField*>(column.get());  // lent, as the program's sets do
        return S_OK;
    }
    HRESULT put_Item(SHORT, IUnknown*) override { return E_NOTIMPL; }
    HRESULT get_TitleLen(LONG*) override { return E_NOTIMPL; }
    HRESULT LoadDefault(BSTR) override { return E_NOTIMPL; }
    HRESULT SaveDefault(BSTR) override { return E_NOTIMPL; }
    HRESULT LoadDefaultFromKey(LONG_PTR) override { return E_NOTIMPL; }
    HRESULT SaveDefaultFromKey(LONG_PTR) override { return E_NOTIMPL; }
    HRESULT Renumber() override { return E_NOTIMPL; }
    HRESULT Clone(IUnknown**) override { return E_NOTIMPL; }
    HRESULT Remove(IUnknown*) override { return E_NOTIMPL; }
    HRESULT LoadDefaultFromXml(IUnknown*) override { return E_NOTIMPL; }
    HRESULT SaveDefaultFromXml(IUnknown*) override { return E_NOTIMPL; }
    HRESULT get_DocVersion(SHORT*) override { return E_NOTIMPL; }
    HRESULT put_DocVersion(SHORT) override { return E_NOTIMPL; }
};

// A project without item columns (or with one OddColumn) whose sheet has `rows` rows; the first
// row's line is a line attribute (an OddLine when odd_line is set), the others' lines are no
// line attributes. It records what the pane writes.
class SheetProject final
    : public platform::ComObject<SheetProject,
                                 platform::DispatchImpl<SheetProject, schedra::PlanworkNotImpl<IPlanwork>>,
                                 schedra::QSheetDCNotImpl<IQSheetDC>> {
public:
    static std::span<const platform::DispMember> dispatch_table(const IPlanwork*) { return {}; }
    // Read anew through get_ItemCount, so a test may change it on an attached project and see the
    // effect after the next rebuild: 2 at first, then 0 for an empty group, then 1 for the odd
    // line.
    SHORT rows = 2;
    // The writes recorded in order. A test compares the whole list, so an unexpected _updateXDC or
    // a text written to another row shows up as an extra entry.
    DcCalls calls;
    ComPtr<NoColumns> columns = NoColumns::make();
    ComPtr<IQLine2> line;
    ComPtr<OddLine> odd_line;
    // Row 0 gets a real line attribute from the registered class, so this object must be made
    // after the program has started. get_ItemLine uses the pointer for row 0 without testing it.
    SheetProject() { CoCreateInstance(CLSID_QLine2, nullptr, CLSCTX_INPROC_SERVER, IID_IQLine2, line.put_void()); }
    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IRostelFieldSet) return columns->QueryInterface(riid, ppv);
        return E_NOINTERFACE;
    }
    HRESULT get_ItemArea_Color(OLE_COLOR* p) override { return *p = 0xE0E0E0, S_OK; }
    HRESULT get_ItemFont(IFontDisp**) override { return E_FAIL; }
    HRESULT _updateXDC() override { return calls.push_back("updateXDC"), S_OK; }
    HRESULT get_ItemCount(SHORT* p) override { return *p = rows, S_OK; }
    HRESULT get_ItemText(SHORT i, SHORT, BSTR* p) override
    {
        *p = platform::Bstr(i == 0 ? u"一" : u"二").detach();
        return S_OK;
    }
    // The write is recorded but not kept: get_ItemText goes on answering "一" for row 0 and "二" for
    // the others. What proves an edit is the entry "text 0" in calls, not the text read back.
    HRESULT put_ItemText(SHORT i, SHORT, BSTR) override { return calls.push_back("text " + std::to_string(i)), S_OK; }
    HRESULT get_ItemHeight(SHORT, SHORT* p) override { return *p = 3, S_OK; }
    HRESULT get_ItemFont(SHORT, IFontDisp**) override { return E_FAIL; }
    HRESULT get_ItemFontColor(OLE_COLOR*) override { return E_NOTIMPL; }
    HRESULT get_ItemFontColor(SHORT, OLE_COLOR* p) override { return *p = 0, S_OK; }
    HRESULT get_ItemLine(SHORT i, IUnknown** p) override
    {
        // odd_line is tested first, so setting it replaces the real line of row 0 without touching
        // the other field. Rows from 1 on get the column set below, which has no IQLine2 to give,
        // so asking it for one comes back empty.
        if (i == 0 && odd_line) return odd_line->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(p));
        if (i == 0) return line->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(p));
        // Any object that is no line attribute.
        return columns->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(p));
    }
};

// A calendar row set with one header row of unit 14 and date lines and a period display that no
// list names (the program's own row sets refuse them).
class OddCalendar final : public platform::ComObject<OddCalendar, DcDispatchStub<IQCalSet>> {
public:
    HRESULT get_Count(SHORT* p) override { return *p = 1, S_OK; }
    // Unit 14 is in none of the pane's lists. The test expects "***" for the unit of this header
    // row, the raw "%x" as its format, and no formats to choose from.
    HRESULT get_ID(SHORT, SHORT* p) override { return *p = 14, S_OK; }
    HRESULT get_Format(SHORT, BSTR* p) override { return *p = platform::Bstr(u"%x").detach(), S_OK; }
    HRESULT get_DateLine1(SHORT* p) override { return *p = 14, S_OK; }
    // The two date lines differ on purpose: 14 on the first is expected as "***", while 2 on the
    // second is a listed unit and is expected as "月". So one unknown unit must not disturb the row
    // of the other line.
    HRESULT get_DateLine2(SHORT* p) override { return *p = 2, S_OK; }
    HRESULT get_DisplayMode(LONG* p) override { return *p = 9, S_OK; }
    HRESULT get_BaseMode(SHORT, SHORT* p) override { return *p = -1, S_OK; }
    // Without line objects the pane has to fall back to values of its own. The test expects a
    // solid line, 0.2 mm for the first date line and 0.4 mm for the second.
    HRESULT get_Line1(IUnknown**) override { return E_FAIL; }
    HRESULT get_Line2(IUnknown**) override { return E_FAIL; }
    HRESULT put_Count(SHORT) override { return E_NOTIMPL; }
    HRESULT get_Name(SHORT, BSTR*) override { return E_NOTIMPL; }
    HRESULT put_Name(SHORT, BSTR) override { return E_NOTIMPL; }
    HRESULT put_Format(SHORT, BSTR) override { return E_NOTIMPL; }
    HRESULT get_IsLine(SHORT, LONG*) override { return E_NOTIMPL; }
    HRESULT put_IsLine(SHORT, LONG) override { return E_NOTIMPL; }
    HRESULT Add(SHORT, BSTR, LONG) override { return E_NOTIMPL; }
    HRESULT Remove(SHORT) override { return E_NOTIMPL; }
    HRESULT Insert(SHORT, LONG, SHORT, BSTR, LONG) override { return E_NOTIMPL; }
    HRESULT RemoveAll() override { return E_NOTIMPL; }
    HRESULT RegLoad(BSTR) override { return E_NOTIMPL; }
    HRESULT RegSave(BSTR) override { return E_NOTIMPL; }
    HRESULT put_ID(SHORT, SHORT) override { return E_NOTIMPL; }
    HRESULT CreateSystemDefault(SHORT) override { return E_NOTIMPL; }
    HRESULT put_DateLine1(SHORT) override { return E_NOTIMPL; }
    HRESULT put_DateLine2(SHORT) override { return E_NOTIMPL; }
    HRESULT put_DisplayMode(LONG) override { return E_NOTIMPL; }
    HRESULT MoveCalSetItem(SHORT, SHORT) override { return E_NOTIMPL; }
    HRESULT Clone(IUnknown**) override { return E_NOTIMPL; }
    HRESULT get_DateLine1_Color(OLE_COLOR*) override { return E_NOTIMPL; }
    HRESULT put_DateLine1_Color(OLE_COLOR) override { return E_NOTIMPL; }
    HRESULT get_DateLine2_Color(OLE_COLOR*) override { return E_NOTIMPL; }
    HRESULT put_DateLine2_Color(OLE_COLOR) override { return E_NOTIMPL; }
    HRESULT RegLoadXml(IUnknown*, SHORT) override { return E_NOTIMPL; }
    HRESULT RegSaveXml(IUnknown*, SHORT) override { return E_NOTIMPL; }
    HRESULT get_Title(BSTR*) override { return E_NOTIMPL; }
    HRESULT put_Title(BSTR) override { return E_NOTIMPL; }
    HRESULT get_DocVersion(SHORT*) override { return E_NOTIMPL; }
    HRESULT put_DocVersion(SHORT) override { return E_NOTIMPL; }
    HRESULT put_BaseMode(SHORT, SHORT) override { return E_NOTIMPL; }
    HRESULT get_BaseDate(SHORT, DATE*) override { return E_NOTIMPL; }
    HRESULT put_BaseDate(SHORT, DATE) override { return E_NOTIMPL; }
    HRESULT UpdateCache() override { return E_NOTIMPL; }
};

// A project of a time scale and an OddCalendar, without a sheet.
class OddCalendarProject final
    : public platform::ComObject<OddCalendarProject,
                                 platform::DispatchImpl<OddCalendarProject, schedra::PlanworkNotImpl<IPlanwork>>> {
public:
    static std::span<const platform::DispMember> dispatch_table(const IPlanwork*) { return {}; }
    ComPtr<OddCalendar> calendar = OddCalendar::make();
    ComPtr<IQTimeScale> scale;
    // The time scale is a real object made from its registered class, so the pane's date rows have
    // something to read. Creation can fail, hence the check before use here and in
    // query_extra_interface; the test asserts the pointer before it attaches the project.
    OddCalendarProject()
    {
        CoCreateInstance(CLSID_QTimeScale, nullptr, CLSCTX_INPROC_SERVER, IID_IQTimeScale, scale.put_void());
        if (scale) scale->CreateFromDays(kLayersDay0, 30, nullptr, nullptr, 0, 1);
    }
    // IQSheetDC is not answered, which makes this a project without a sheet. The unit width row
    // 247 depends on one, and the test expects that row to be absent.
    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IQCalSet) return calendar->QueryInterface(riid, ppv);
        if (riid == IID_IQTimeScale && scale) return scale->QueryInterface(riid, ppv);
        return E_NOINTERFACE;
    }
    HRESULT get_IsShowHoliday(LONG* p) override { return *p = 1, S_OK; }
    HRESULT get_CalFont(IFontDisp**) override { return E_FAIL; }
    HRESULT get_CalFontColor(OLE_COLOR* p) override { return *p = 0, S_OK; }
    HRESULT get_CalendarArea_Color(OLE_COLOR* p) override { return *p = 0xF0F0F0, S_OK; }
    HRESULT get_Holiday_Color(OLE_COLOR* p) override { return *p = 0xC0C0FF, S_OK; }
};

}  // namespace layer_test

using namespace layer_test;

// A test opens a project, shows a category, changes rows with edit, change or choose_color, counts
// the posted updates, and then calls undo(). The order of the last two matters, since undo()
// empties the queue that document_updates() counts. The pane belongs to the started main frame;
// its callbacks are replaced so that input mode and tab choices end up in control_ and tabs_.
class PropertyLayerTest : public ViewHostTest {
protected:
    void SetUp() override
    {
        ViewHostTest::SetUp();
        settle_modal_loops();
        start();
        // The pane is a member of the frame, so this pointer is borrowed and is valid only after
        // start() and until the base class takes the window down.
        pane_ = &frame_->m_wndProperties;
        ASSERT_TRUE(pane_->HasWindow());
        control_ = ModeView::make();
        // The callback lends the raw pointer while control_ keeps the object alive. Once control_
        // is cleared it answers null, which the pane has to take as no active view.
        pane_->m_fnActiveControl = [this]() -> IProjView* { return control_.get(); };
        pane_->m_fnUpdateLayerTabs = [] {};
        // Records the tab index the pane asks for. An empty list after a refused change shows that
        // no tab was chosen.
        pane_->m_fnSelectLayerTab = [this](int i) { tabs_.push_back(i); };
    }
    void TearDown() override
    {
        // The pane lets go of its project before the base class closes the program. The null check
        // is needed because googletest also runs TearDown when SetUp stopped early on a failed
        // assertion.
        if (pane_) pane_->DetachDocument();
        pane_ = nullptr;
        control_ = nullptr;
        ViewHostTest::TearDown();
    }

    // The small project: 30 days from 2026-04-01 with the new project's item columns and rows;
    // its first layer "基本" holds an activity and shows its progress line, a second layer "第2"
    // follows. With one_layer the second is left out.
    IPlanwork* open_project(bool one_layer = false)
    {
        // The template comes from the running program's system object, and Init is called before
        // the name and dates are set. The end date is the last day itself, so a difference of 29
        // gives 30 days.
        ComPtr<IProjTemplate> term;
        veltax::theSystem->QueryInterface(IID_IProjTemplate, term.put_void());
        if (!term) return nullptr;
        term->Init();
        term->put_Name(platform::Bstr(u"小さな現場").get());
        term->put_StartDate(kLayersDay0);
        term->put_EndDate(kLayersDay0 + 29);
        term->put_IsDirty(1);
        const auto path = scratch_.path() / "layers.veltax";
        {
            // The project is made and saved by a document object of its own, which is gone at the
            // end of this block. The program then opens the file by the usual route, so the tests
            // work on a loaded project with its frame, view and pane connected.
            veltax::CVeltaXDoc doc;
            ComPtr<IPlanwork> made = doc.CreatePlanwork();
            if (!made) return nullptr;
            made->InitOption(nullptr);
            doc.TakePlanwork(made);
            EXPECT_TRUE(doc.OnSaveDocument(path.u16string().c_str()));
        }
        EXPECT_NE(app_->OpenDocumentFile(path.u16string()), nullptr);
        // Work posted while opening has to run before the project is used, otherwise it could
        // still arrive in the middle of a test and disturb its message counts.
        platform::ui::pump_messages();
        IPlanwork* p = project();
        if (!p) return nullptr;
        auto first = layer(0);
        if (!first) return nullptr;
        first->put_Name(platform::Bstr(u"基本").get());
        ComPtr<IUnknown> a, b, act;
        first->AddNode(40, 100, 0, a.put());
        first->AddNode(140, 100, 0, b.put());
        // The third argument is the row counted from zero: 2 puts both nodes of this activity on
        // the third row, and the 4 used for the second layer is its fifth row. The nodes are
        // placed before AddAct joins them into an activity.
        if (auto n = face_in<IProjNode>(a.get())) n->InitFromID(first.get(), 2, 2, 0);
        if (auto n = face_in<IProjNode>(b.get())) n->InitFromID(first.get(), 7, 2, 0);
        EXPECT_EQ(first->AddAct(a.get(), b.get(), act.put()), S_OK);
        // Both settings are fixed here because tests start from them. Rows 118 and 119 stand under
        // 116 only while the progress line is shown, and the slant is expected to be 0 until row
        // 87 is edited.
        first->put_IsActualLine(1);
        first->put_IsSlant(0);
        if (!one_layer) {
            ComPtr<IUnknown> second;
            EXPECT_EQ(p->AddLayer(0, 2, 7, 1, second.put()), S_OK);
            if (auto l = face_in<IProjLayer>(second.get())) {
                l->put_Name(platform::Bstr(u"第2").get());
                // An activity of its own on the fifth row, so that its shape shows.
                ComPtr<IUnknown> c, d, other;
                l->AddNode(40, 200, 0, c.put());
                l->AddNode(200, 200, 0, d.put());
                if (auto n = face_in<IProjNode>(c.get())) n->InitFromID(l.get(), 3, 4, 0);
                if (auto n = face_in<IProjNode>(d.get())) n->InitFromID(l.get(), 12, 4, 0);
                EXPECT_EQ(l->AddAct(c.get(), d.get(), other.put()), S_OK);
            }
            p->put_CurrentLayer(first.get());
        }
        // With SUITE_UPDATE_GOLDENS set the project also becomes the end-to-end test's project.
        if (std::getenv("SUITE_UPDATE_GOLDENS") && !one_layer && view_->document()) {
            // This runs after both layers are complete and before rebase(). A one-layer project is
            // excluded, so it cannot overwrite the two-layer file the end-to-end test reads. The
            // target lies in the source tree, not in the scratch folder.
            EXPECT_TRUE(view_->document()->OnSaveDocument(
                (std::filesystem::path(platform::testing::source_path()) / "apps/velta-x/tests/data/pane_layers.veltax")
                    .u16string()
                    .c_str()));
        }
        rebase();
        return p;
    }
    // What the test changed itself was made without undo steps: the history starts here.
    void rebase()
    {
        // Leaves the state the tests count from: no undo step, no work waiting in the queue, and
        // no document update left to count. The number returned by document_updates() is dropped,
        // since the call is made for emptying the queue. Tests call this again after changing a
        // layer directly, so that their own change is not taken for a step of the pane.
        if (auto undo = engine()) {
            undo->ClearCommands();
            undo->Commit();
        }
        platform::ui::pump_messages();
        document_updates();
    }
    ComPtr<IProjLayer> layer(SHORT i) const
    {
        // Looks the layer up afresh by its index from zero: 0 is "基本" and 1 is "第2" in the usual
        // project. An index the list refuses gives an empty pointer. A project must be open, as
        // project() is used without a test.
        ComPtr<IUnknown> list_unknown;
        project()->get_Layers(list_unknown.put());
        auto list = face_in<IProjLayers>(list_unknown.get());
        ComPtr<IDispatch> item;
        if (!list || FAILED(list->Item(i, item.put()))) return nullptr;
        return face_in<IProjLayer>(item.get());
    }
    ComPtr<IProjLayer> current() const
    {
        // Fetched anew on every call because edits, hiding and undo can all make another layer
        // current. A layer kept from before such a step may no longer be the one the pane works
        // on.
        ComPtr<IUnknown> unknown;
        project()->get_CurrentLayer(unknown.put());
        return face_in<IProjLayer>(unknown.get());
    }
    // Categories used here are 2 for the layer, 4 for the item band and 5 for the calendar; index
    // picks a row within the category and -1 means none. The rebuild makes the rows show the
    // present values, so rows are looked up by id afterwards and not kept.
    void show(int category, int index = -1)
    {
        pane_->ShowCategory(category, index);
        pane_->RebuildPropertyList();
    }
    // Searches the whole tree, nested groups included, and gives null when the id is absent. Where
    // an id occurs several times, as 224 does once per item column, the first one is found; the
    // fixtures further down have in_group and in_row for the others.
    PropertyGridProperty* row(int id) const
    {
        return pane_->m_wndPropList.FindItemByData(static_cast<DWORD_PTR>(id), TRUE);
    }
    void edit(int id, std::u16string_view text)
    {
        PropertyGridProperty* p = row(id);
        // A failed ASSERT in a helper like this ends the helper, not the test that called it. The
        // test goes on to its own checks, which then fail in their turn.
        ASSERT_NE(p, nullptr) << id;
        pane_->m_wndPropList.EditItem(p, std::u16string(text));
    }
    // A value set as the grid sets it, handed to the pane (also values the grid itself would
    // refuse, such as a number beyond its spin).
    void change(PropertyGridProperty* p, std::u16string_view text)
    {
        ASSERT_NE(p, nullptr);
        // The value is handed over as text even for number rows. That lets "x" or "31" reach the
        // pane's own check instead of being stopped by the grid.
        p->SetValue(platform::Variant(std::u16string(text)));
        pane_->OnPropertyChanged(p);
    }
    void choose_color(int id, COLORREF color)
    {
        // A cast of null gives null, so one assertion covers both an absent row and a row that is
        // no colour row. The new colour is then passed to the pane by hand, in the same way as
        // change() does it.
        auto* item = dynamic_cast<platform::frame::PropertyGridColorProperty*>(row(id));
        ASSERT_NE(item, nullptr) << id;
        item->SetColor(color);
        pane_->OnPropertyChanged(item);
    }
    std::vector<int> ids_under(int group) const
    {
        // Lists the direct children only, in the order shown, so comparisons check order as well
        // as presence. Deeper rows need a call with their own group's id: 116 gives 117, 118 and
        // 119, and 119 in turn gives 120, 121 and 122.
        std::vector<int> ids;
        PropertyGridProperty* g = row(group);
        for (int i = 0; g && i < g->GetSubItemsCount(); ++i)
            ids.push_back(static_cast<int>(g->GetSubItem(i)->GetData()));
        return ids;
    }
    std::vector<int> top_ids() const
    {
        std::vector<int> ids;
        for (int i = 0; i < pane_->m_wndPropList.GetPropertyCount(); ++i)
            ids.push_back(static_cast<int>(pane_->m_wndPropList.GetProperty(i)->GetData()));
        return ids;
    }
    // The document-update messages posted to the main window since the last count (taken off
    // its queue, so that each is counted once).
    int document_updates()
    {
        int n = 0;
        MSG msg{};
        // The same message is given as lower and upper bound, so other messages stay in the queue.
        // The count must be taken before pump_messages() runs, as pumping would dispatch the
        // updates and leave 0 to count. Two edits without a count in between add up to 2.
        while (PeekMessage(&msg, frame_->hwnd(), veltax::QFX_WM_ON_DOCUMENT_UPDATE, veltax::QFX_WM_ON_DOCUMENT_UPDATE,
                           PM_REMOVE))
            ++n;
        return n;
    }
    // Undo as the user does it, once the main frame has taken the pane's refresh request.
    void undo()
    {
        // The order matters: the updates are dropped first, then the pump lets the main frame
        // handle the pane's refresh request, which clears RefreshPending. Undoing with a request
        // still open would not be what a user does, hence the assertion. The second pump runs
        // whatever the undo posted, so later counts start fresh.
        document_updates();
        platform::ui::pump_messages();
        ASSERT_FALSE(veltax::RefreshPending);
        view_->OnEditUndo();
        platform::ui::pump_messages();
    }
    bool can_undo() const
    {
        // Stays 0 when there is no engine or the call writes nothing, so the result is then false.
        // It tells whether at least one step exists, not how many; tests that need one step
        // exactly undo once and expect false.
        LONG can = 0;
        if (auto undo = engine()) undo->CanUndo(&can);
        return can != 0;
    }
    // The progress line's line attribute of the current layer.
    ComPtr<IQLine2> progress_line() const
    {
        // The layer gives its progress line and the progress line gives its line attribute, each
        // through another interface. If either is refused the result is empty, because face_in
        // passes null along.
        auto thunder = face_in<IQThunderLine>(current().get());
        return face_in<IQLine2>(thunder.get());
    }

    veltax::CPropertiesWnd* pane_ = nullptr;
    ComPtr<ModeView> control_;
    std::vector<int> tabs_;
};

// ---- the layer category ----

TEST_F(PropertyLayerTest, TheLayerRowsShowTheCurrentLayerAndOneLayerOffersNoChoices)
{
    ASSERT_NE(open_project(true), nullptr);
    show(2);
    // The order of the groups is checked too. Row 84, the layer's name, is not in this list since
    // it is no top row, but row() finds it by searching all levels.
    EXPECT_EQ(top_ids(), (std::vector<int>{83, 85, 116, 113}));
    EXPECT_EQ(value_text(row(84)), u"基本");
    // With a single layer there is no other name to choose, and the only shown layer may not be
    // hidden, so both rows are expected to show their value without offering choices.
    EXPECT_TRUE(options_of(row(84)).empty());
    EXPECT_EQ(value_text(row(86)), u"表示");
    EXPECT_TRUE(options_of(row(86)).empty());
    EXPECT_EQ(ids_under(85), (std::vector<int>{86, 87, 88, 108, 109, 110, 111, 112}));
    // The progress line is shown: its date and its style group.
    EXPECT_EQ(ids_under(116), (std::vector<int>{117, 118, 119}));
    EXPECT_EQ(ids_under(119), (std::vector<int>{120, 121, 122}));
    EXPECT_EQ(value_text(row(117)), u"表示");
    // The new project's nodes are drawn at their default size.
    EXPECT_EQ(ids_under(113), (std::vector<int>{114}));
    EXPECT_EQ(value_text(row(114)), u"デフォルト");

    // A second layer: both names and both states offered.
    ComPtr<IUnknown> second;
    ASSERT_EQ(project()->AddLayer(0, 2, 7, 1, second.put()), S_OK);
    face_in<IProjLayer>(second.get())->put_Name(platform::Bstr(u"第2").get());
    pane_->RebuildPropertyList();
    EXPECT_EQ(options_of(row(84)), (std::vector<std::u16string>{u"基本", u"第2"}));
    EXPECT_EQ(options_of(row(86)), (std::vector<std::u16string>{u"表示", u"非表示"}));

    // Shapes, names and formats as the layer stores them; a text style outside the list leaves
    // its row out; a hidden progress line leaves its date and style out.
    auto l = current();
    // bar_net decides first: with 1 the shape is "両方" although style 0 alone would be "ネット". With
    // 0 the style decides, where 0 and 1 are shown as "ネット" and 2 and 3 as "バー".
    const struct {
        SHORT style;
        LONG bar_net;
        const char16_t* shown;
    } shapes[] = {{0, 0, u"ネット"}, {1, 0, u"ネット"}, {2, 0, u"バー"}, {3, 0, u"バー"}, {0, 1, u"両方"}};
    for (const auto& s : shapes) {
        l->put_ActivityStyle(s.style);
        l->put_IsBarNet(s.bar_net);
        pane_->RebuildPropertyList();
        EXPECT_EQ(value_text(row(88)), s.shown) << s.style << " " << s.bar_net;
    }
    l->put_DateFormat(3);
    // The holiday style has its own numbering: 2 is "破線" and 3 is "実線". A line attribute counts
    // differently, with 1 for "破線" and 3 for "一点鎖線", so the numbers cannot be carried from one to
    // the other.
    l->put_HolidayStyle(2);
    l->put_IsActualLine(0);
    pane_->RebuildPropertyList();
    EXPECT_EQ(value_text(row(111)), u"実働／暦日");
    EXPECT_EQ(value_text(row(110)), u"破線");
    EXPECT_EQ(ids_under(116), (std::vector<int>{117}));

    // A layer with styles outside the lists (the project's own layers refuse them) leaves
    // their rows out.
    auto odd = OddLayerProject::make();
    ComPtr<IUnknown> unknown;
    odd->QueryInterface(IID_IUnknown, unknown.put_void());
    pane_->Attach(nullptr, unknown.get());
    pane_->RebuildPropertyList();
    EXPECT_EQ(ids_under(85), (std::vector<int>{86, 87, 88, 108, 112}));
    EXPECT_EQ(value_text(row(84)), u"外");
}

TEST_F(PropertyLayerTest, EachLayerSettingIsWrittenAsOneUndoStepAndPostsTheDocumentUpdate)
{
    ASSERT_NE(open_project(), nullptr);
    show(2);
    // Reads one value of the current layer through a pointer to the getter. It starts at -99,
    // which no case expects, so a getter that fails without writing cannot pass for a correct
    // value.
    const auto short_of = [&](HRESULT (STDMETHODCALLTYPE IProjLayer::*get)(SHORT*)) {
        SHORT v = -99;
        (current().get()->*get)(&v);
        return static_cast<int>(v);
    };
    const auto long_of = [&](HRESULT (STDMETHODCALLTYPE IProjLayer::*get)(LONG*)) {
        LONG v = -99;
        (current().get()->*get)(&v);
        return static_cast<int>(v);
    };
    struct Case {
        int id;
        const char16_t* text;
        // Gives a list because one row can stand for several stored values. The same function is
        // called before the edit, after it and after the undo, so it must read the layer afresh
        // each time.
        std::function<std::vector<int>()> read;
        std::vector<int> expected;
    };
    // Row 88 shows why a case may need two numbers: "バー" is IsBarNet 0 with style 2, and "両方" is
    // IsBarNet 1 with the same style 2. The two cases differ in the first value alone. Every case
    // starts from the original layer, since the one before it was undone.
    const Case cases[] = {
        {87, u"傾斜する", [&] { return std::vector<int>{long_of(&IProjLayer::get_IsSlant)}; }, {1}},
        {88,
         u"バー",
         [&] {
             return std::vector<int>{long_of(&IProjLayer::get_IsBarNet), short_of(&IProjLayer::get_ActivityStyle)};
         },
         {0, 2}},
        {88,
         u"両方",
         [&] {
             return std::vector<int>{long_of(&IProjLayer::get_IsBarNet), short_of(&IProjLayer::get_ActivityStyle)};
         },
         {1, 2}},
        {109, u"リバース", [&] { return std::vector<int>{short_of(&IProjLayer::get_TextStyle)}; }, {3}},
        {110, u"実線", [&] { return std::vector<int>{short_of(&IProjLayer::get_HolidayStyle)}; }, {3}},
        {111, u"暦日", [&] { return std::vector<int>{short_of(&IProjLayer::get_DateFormat)}; }, {6}},
        {112, u"-5", [&] { return std::vector<int>{short_of(&IProjLayer::get_Offset)}; }, {-5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        pane_->RebuildPropertyList();
        const std::vector<int> before = c.read();
        edit(c.id, c.text);
        EXPECT_EQ(c.read(), c.expected);
        // Counted before undo(), which would throw the message away. The final can_undo() check
        // then proves that the edit made one step and not several, as a single undo has to empty
        // the history.
        EXPECT_EQ(document_updates(), 1);
        ASSERT_TRUE(can_undo());
        undo();
        EXPECT_EQ(c.read(), before);
        EXPECT_FALSE(can_undo());
    }

    // The progress line: its type, a width from the list in tenths of a millimetre, its colour.
    pane_->RebuildPropertyList();
    auto line = progress_line();
    ASSERT_TRUE(line);
    // A width of 0 is in none of the list's entries and is expected to show as "*****". It is
    // written directly by the test, so rebase() has to follow, or the later undo checks would
    // start from an unclear history.
    line->put_Width(0);
    rebase();
    pane_->RebuildPropertyList();
    EXPECT_EQ(value_text(row(121)), u"*****");
    edit(121, u"1.2 mm");
    SHORT width = 0, style = 0;
    progress_line()->get_Width(&width);
    // The list text is in millimetres and the stored number in tenths of one: "1.2 mm" becomes 12.
    EXPECT_EQ(width, 12);
    EXPECT_EQ(document_updates(), 1);
    edit(120, u"一点鎖線");
    progress_line()->get_Style(&style);
    EXPECT_EQ(style, 3);
    choose_color(122, RGB(0, 128, 255));
    OLE_COLOR color = 0;
    progress_line()->get_Color(&color);
    EXPECT_EQ(color, static_cast<OLE_COLOR>(RGB(0, 128, 255)));
    // The update of the width edit was already counted above, so the 2 here belongs to the type
    // and the colour. Three steps now lie in the history and come back in reverse order: colour,
    // type, width.
    EXPECT_EQ(document_updates(), 2);
    undo();
    progress_line()->get_Style(&style);
    EXPECT_EQ(style, 3) << "the colour comes back first";
    undo();
    progress_line()->get_Style(&style);
    EXPECT_NE(style, 3);
    progress_line()->get_Width(&width);
    EXPECT_EQ(width, 12);
    undo();
    progress_line()->get_Width(&width);
    EXPECT_EQ(width, 0);

    // A control date picked in the calendar moves the line there and puts the view in its
    // progress-line input mode.
    pane_->RebuildPropertyList();
    choose_date_in(row(118), platform::DateTime(kLayersDay0 + 10));
    DATE today = 0;
    face_in<IQThunderLine>(current().get())->get_Today(&today);
    // The tolerance of 1e-5 days is a little under one second, enough for rounding in the date
    // conversion but far less than a day.
    EXPECT_NEAR(today, kLayersDay0 + 10, 1e-5);
    EXPECT_EQ(control_->mode, 4);
    EXPECT_EQ(document_updates(), 1);

    // Hiding the progress line leaves the view's progress-line input mode.
    control_->mode = 4;
    pane_->RebuildPropertyList();
    edit(117, u"非表示");
    LONG actual = 1;
    current()->get_IsActualLine(&actual);
    EXPECT_EQ(actual, 0);
    EXPECT_EQ(control_->mode, 0);
    EXPECT_EQ(document_updates(), 1);
    EXPECT_TRUE(ui_->boxes.empty());
}

TEST_F(PropertyLayerTest, TheLayerColourAsksWhetherTheActivitiesTakeIt)
{
    ASSERT_NE(open_project(), nullptr);
    show(2);
    ComPtr<IUnknown> acts_unknown;
    current()->get_Activities(acts_unknown.put());
    // Reads the line colour of the layer's first activity. open_project puts a single activity on
    // each layer, so item 0 stands for all of them here. The lists are fetched again on each call,
    // so the value is the present one.
    const auto act_color = [&] {
        ComPtr<IUnknown> list_unknown;
        current()->get_Activities(list_unknown.put());
        ComPtr<IProjActs> list = face_in<IProjActs>(list_unknown.get());
        ComPtr<IDispatch> item;
        OLE_COLOR c = 0;
        if (list && SUCCEEDED(list->Item(0, item.put())))
            if (auto act = face_in<IProjAct>(item.get())) act->get_LineColor(&c);
        return c;
    };
    const OLE_COLOR act_before = act_color();
    // The answer is queued before the edit because the question is asked and answered inside it.
    // The layer takes the colour with either answer; the activity follows only with IDYES.
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer);
        ui_->boxes.clear();
        ui_->answers.push_back(answer);
        pane_->RebuildPropertyList();
        // Each round uses a colour of its own, so a colour left over from the first round cannot
        // satisfy the checks of the second.
        const COLORREF chosen = answer == IDYES ? RGB(200, 10, 10) : RGB(10, 200, 10);
        choose_color(108, chosen);
        ASSERT_EQ(ui_->boxes.size(), 1u);
        EXPECT_EQ(ui_->boxes[0].text, u"作業線の色をレイヤの色に統一しますか？");
        EXPECT_EQ(ui_->boxes[0].caption, u"Velta-X");
        OLE_COLOR layer_color = 0;
        current()->get_Color(&layer_color);
        EXPECT_EQ(layer_color, static_cast<OLE_COLOR>(chosen));
        EXPECT_EQ(act_color(), answer == IDYES ? static_cast<OLE_COLOR>(chosen) : act_before);
        EXPECT_EQ(document_updates(), 1);
        // One undo has to bring back the layer's colour and, after IDYES, the activity's as well,
        // so the pane must write both within the same step.
        undo();
        current()->get_Color(&layer_color);
        EXPECT_NE(layer_color, static_cast<OLE_COLOR>(chosen));
        EXPECT_EQ(act_color(), act_before);
    }
}

TEST_F(PropertyLayerTest, AHiddenLayerChosenAsCurrentAsksAndARefusedHideSaysSo)
{
    ASSERT_NE(open_project(), nullptr);
    layer(1)->put_IsShow(0);
    rebase();
    show(2);

    // No: the name comes back, nothing is recorded or posted.
    ui_->answers.push_back(IDNO);
    // The answer No has to leave everything as it was: row 84 shows the old name again, and there
    // is no step, no update and no tab change.
    edit(84, u"第2");
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"非表示レイヤです。\n表示レイヤに変更しますか？");
    EXPECT_EQ(value_text(row(84)), u"基本");
    EXPECT_FALSE(can_undo());
    EXPECT_EQ(document_updates(), 0);
    EXPECT_TRUE(tabs_.empty());

    // Hiding the only shown layer is refused with its message and records nothing.
    ui_->boxes.clear();
    pane_->RebuildPropertyList();
    edit(86, u"非表示");
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"このレイヤを非表示に変更できません");
    LONG shown = 0;
    current()->get_IsShow(&shown);
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(can_undo());
    // A refused hide still posts its update, unlike the No answer above, which posts none. Neither
    // of them leaves an undo step.
    EXPECT_EQ(document_updates(), 1);

    // Yes: the layer is shown and current, its tab chosen, as one step (the refusals before did
    // not swallow it).
    ui_->boxes.clear();
    ui_->answers.push_back(IDYES);
    pane_->RebuildPropertyList();
    edit(84, u"第2");
    EXPECT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(layer_name_of(current().get()), u"第2");
    layer(1)->get_IsShow(&shown);
    EXPECT_EQ(shown, 1);
    // Tab indexes count from zero as the layers do, so 1 is the tab of "第2".
    EXPECT_EQ(tabs_, (std::vector<int>{1}));
    EXPECT_EQ(document_updates(), 1);
    ASSERT_TRUE(can_undo());
    // Choosing the hidden layer changed two things, which layer is current and whether it is
    // shown. A single undo must restore both, and the history must be empty after it.
    undo();
    EXPECT_EQ(layer_name_of(current().get()), u"基本");
    layer(1)->get_IsShow(&shown);
    EXPECT_EQ(shown, 0);
    EXPECT_FALSE(can_undo());

    // Two shown layers: hiding the current one makes the next current and chooses its tab.
    layer(1)->put_IsShow(1);
    rebase();
    // The list still holds the 1 from the choice above. Without clearing it the same index
    // expected below could not be told from the old one.
    tabs_.clear();
    pane_->RebuildPropertyList();
    edit(86, u"非表示");
    EXPECT_EQ(layer_name_of(current().get()), u"第2");
    layer(0)->get_IsShow(&shown);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(tabs_, (std::vector<int>{1}));
    undo();
    layer(0)->get_IsShow(&shown);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(layer_name_of(current().get()), u"基本");
}

TEST_F(PropertyLayerTest, TheNodeSizeIsHeldBetweenThreeAndFiftyAndACustomSizeStartsFromTheScreenFont)
{
    ASSERT_NE(open_project(), nullptr);
    auto attrs = face_in<IVeltaDrawAttr>(project());
    ASSERT_TRUE(attrs);
    // A radius of 0 stands for the default size, which row 114 shows as "デフォルト". The start value
    // -99 keeps a failed read from looking like that default.
    const auto radius = [&] {
        SHORT r = -99;
        attrs->get_NodeRadius(&r);
        return static_cast<int>(r);
    };
    // "カスタム" starts from the screen font size, held to the sizes the size row accepts.
    const std::pair<SHORT, int> fonts[] = {{-4, 3}, {12, 12}, {120, 50}};
    // The font size is limited to 3 to 50 on its way to the radius: -4 becomes 3, 12 stays 12, and
    // 120 becomes 50. Each round is undone to radius 0, so the next one starts from the default
    // again.
    for (const auto& [font, expected] : fonts) {
        SCOPED_TRACE(font);
        project()->put_ScreenFontSize(font);
        show(2);
        edit(114, u"カスタム");
        EXPECT_EQ(radius(), expected);
        EXPECT_EQ(document_updates(), 1);
        undo();
        EXPECT_EQ(radius(), 0);
    }
    project()->put_ScreenFontSize(12);
    pane_->RebuildPropertyList();
    edit(114, u"カスタム");
    pane_->RebuildPropertyList();
    // Row 115 takes the typed size and is present only while the size is custom, so the rebuild
    // after choosing "カスタム" is needed before it can be edited.
    ASSERT_NE(row(115), nullptr);
    EXPECT_EQ(ids_under(113), (std::vector<int>{114, 115}));
    // The updates of the choice above are thrown away here. The loop expects 0 after a refused
    // size, which an old message would spoil.
    document_updates();
    const struct {
        const char16_t* typed;
        const char16_t* message;  // empty: accepted
        int written;
    } sizes[] = {{u"2", u"指定できる大きさの範囲(3)に達していません", 12},
                 {u"51", u"指定できる大きさの範囲(50)を超えています", 12},
                 {u"3", u"", 3},
                 {u"50", u"", 50}};
    for (const auto& s : sizes) {
        // Turns two UTF-16 units into chars for the trace. The digits are plain ASCII, and for a
        // one-digit size the second unit is the literal's terminating zero, so the range stays
        // inside the array.
        SCOPED_TRACE(std::string(s.typed, s.typed + 2));
        ui_->boxes.clear();
        pane_->RebuildPropertyList();
        // Choosing "カスタム" already left a step, so a refused size cannot be checked against an
        // empty history. The state before the edit is compared instead.
        const bool had_step = can_undo();
        edit(115, s.typed);
        EXPECT_EQ(radius(), s.written);
        if (*s.message) {
            ASSERT_EQ(ui_->boxes.size(), 1u);
            EXPECT_EQ(ui_->boxes[0].text, s.message);
            EXPECT_EQ(document_updates(), 0);
            // After a refusal the row must show the stored radius again, 12 for both refused
            // entries, and not the number that was typed.
            EXPECT_EQ(row(115)->GetValue().as_long(), radius());
            EXPECT_EQ(can_undo(), had_step);
        } else {
            EXPECT_TRUE(ui_->boxes.empty());
            EXPECT_EQ(document_updates(), 1);
        }
    }
    undo();
    // The last accepted edit went from 3 to 50. Coming back to 3 after one undo shows that each
    // accepted size is a step of its own.
    EXPECT_EQ(radius(), 3);
    edit(114, u"デフォルト");
    EXPECT_EQ(radius(), 0);
}

TEST_F(PropertyLayerTest, EveryIdOfTheRangePostsTheDocumentUpdateAndNoControlMeansNoChange)
{
    ASSERT_NE(open_project(), nullptr);
    show(2);
    // The groups and the ids without a value of their own still post it.
    for (int id : {83, 85, 89, 100, 113, 116, 119, 123, 154}) {
        SCOPED_TRACE(id);
        // A loose property that is not in the grid, carrying just the id. It is passed straight to
        // ApplyLayerProperty, so group ids can be tried that the grid would not let a user edit.
        PropertyGridProperty value(u"v", platform::Variant(u"x"), u"", static_cast<DWORD_PTR>(id));
        // The function takes a Variant it may change, while GetValue gives a const reference. The
        // property itself is a non-const local object, which makes the cast permissible.
        pane_->ApplyLayerProperty(&value, id, const_cast<platform::Variant&>(value.GetValue()));
        EXPECT_EQ(document_updates(), 1);
    }
    // Without the network view control nothing is written or posted.
    pane_->RebuildPropertyList();
    // The row is editable as before, but the pane finds no active view. open_project set the slant
    // to 0, so a 1 below would mean that the pane wrote in spite of that.
    pane_->m_fnActiveControl = [] { return static_cast<IProjView*>(nullptr); };
    edit(87, u"傾斜する");
    LONG slant = 0;
    current()->get_IsSlant(&slant);
    EXPECT_EQ(slant, 0);
    EXPECT_EQ(document_updates(), 0);
    EXPECT_FALSE(can_undo());
}

// ---- the item band category ----

class PropertyItemBandTest : public PropertyLayerTest {
protected:
    ComPtr<IRostelField> field(SHORT i) const
    {
        auto fields = face_in<IRostelFieldSet>(project());
        // A raw pointer on purpose: the set lends the column without adding a reference. face_in
        // then takes a reference of its own, so the returned pointer may be kept by the caller.
        // Columns count from zero.
        IUnknown* item = nullptr;  // lent by the set
        if (!fields || FAILED(fields->get_Item(i, &item))) return nullptr;
        return face_in<IRostelField>(item);
    }
    ComPtr<IQSheetDC> sheet() const { return face_in<IQSheetDC>(project()); }
    SHORT columns() const
    {
        SHORT n = 0;
        if (auto fields = face_in<IRostelFieldSet>(project())) fields->get_Count(&n);
        return n;
    }
    SHORT rows() const
    {
        SHORT n = 0;
        if (auto s = sheet()) s->get_ItemCount(&n);
        return n;
    }
    // The value row of a kind inside the group with the id.
    PropertyGridProperty* in_group(int group, int id) const
    {
        // Group ids are a base plus an index from zero: 256 for a column, 288 for a column's line,
        // 320 for a row and 18320 for a row's line. The third row is thus 322 with its line group
        // 18322. The value ids inside repeat in each group, so row() would find just the first
        // group's.
        PropertyGridProperty* g = row(group);
        for (int i = 0; g && i < g->GetSubItemsCount(); ++i)
            if (static_cast<int>(g->GetSubItem(i)->GetData()) == id) return g->GetSubItem(i);
        return nullptr;
    }
    std::vector<int> open_rows() const
    {
        std::vector<int> open;
        // Checks each row group of the project and collects the indexes of the expanded ones. An
        // id the grid does not have is passed over as not open.
        for (int i = 0; i < rows(); ++i)
            if (row(320 + i) && row(320 + i)->IsExpanded()) open.push_back(i);
        return open;
    }
};

TEST_F(PropertyItemBandTest, TheColumnsAndRowsOfTheProjectEachHaveTheirGroup)
{
    ASSERT_NE(open_project(), nullptr);
    // The checks below use the column with index 1 and the row with index 2. These assertions stop
    // the test before it reaches for a group that the project does not have.
    ASSERT_GE(columns(), 2);
    ASSERT_GE(rows(), 4);
    show(4);
    EXPECT_EQ(top_ids(), (std::vector<int>{221, 223, 229}));
    EXPECT_EQ(ids_under(221), (std::vector<int>{222}));
    EXPECT_EQ(static_cast<int>(ids_under(223).size()), columns());
    EXPECT_EQ(ids_under(257), (std::vector<int>{224, 225, 289}));
    EXPECT_EQ(ids_under(289), (std::vector<int>{226, 227, 228}));
    EXPECT_EQ(row(257)->GetName(), u"第2項目帯");
    EXPECT_EQ(static_cast<int>(ids_under(229).size()), rows());
    EXPECT_EQ(ids_under(322), (std::vector<int>{230, 231, 232, 18322}));
    EXPECT_EQ(ids_under(18322), (std::vector<int>{233, 234, 235}));
    EXPECT_EQ(row(322)->GetName(), u"第3行");
    SHORT width = 0, height = 0;
    field(1)->get_Width(&width);
    sheet()->get_ItemHeight(2, &height);
    EXPECT_EQ(in_group(257, 224)->GetValue().as_long(), width);
    EXPECT_EQ(in_group(322, 231)->GetValue().as_long(), height);
    EXPECT_TRUE(row(224)->HasSpin());
    // The spin ends at the same 30 that the pane accepts as the greatest width; another test shows
    // 31 refused and 30 taken.
    EXPECT_EQ(row(224)->GetSpinMax(), 30);

    // A project without columns shows the band group empty; a row whose line is no line
    // attribute has no line group.
    auto bare = SheetProject::make();
    ComPtr<IUnknown> unknown;
    bare->QueryInterface(IID_IUnknown, unknown.put_void());
    // The project is attached without a document, so this part concerns the rows the pane builds
    // from the project's interfaces. Later changes to bare take effect at the next rebuild,
    // without attaching again.
    pane_->Attach(nullptr, unknown.get());
    pane_->RebuildPropertyList();
    EXPECT_TRUE(ids_under(223).empty());
    EXPECT_EQ(ids_under(320), (std::vector<int>{230, 231, 232, 18320}));
    // Row 1 lacks the group 18321, which row 0 has as 18320, because the object given as its line
    // has no line attribute. The other three value rows stay.
    EXPECT_EQ(ids_under(321), (std::vector<int>{230, 231, 232}));
    bare->rows = 0;
    pane_->RebuildPropertyList();
    EXPECT_TRUE(ids_under(229).empty());

    // A separator line of an unknown type shows "*****", a row line of one the empty text.
    bare->rows = 1;
    bare->columns->column = OddColumn::make();
    bare->odd_line = OddLine::make();
    pane_->RebuildPropertyList();
    // An unknown type is shown in two ways: the column's separator gives "*****" and the row's
    // line the empty text. The width of the separator is still read, 3 tenths as "0.3 mm".
    EXPECT_EQ(value_text(in_group(288, 226)), u"*****");
    EXPECT_EQ(value_text(in_group(288, 227)), u"0.3 mm");
    EXPECT_EQ(value_text(in_group(18320, 233)), u"");
}

TEST_F(PropertyItemBandTest, ShowingARowOpensItAloneAndAColumnEditClosesEveryRow)
{
    ASSERT_NE(open_project(), nullptr);
    pane_->ShowCategory(4, 2);
    EXPECT_EQ(open_rows(), (std::vector<int>{2}));
    // Opening a row also opens the line group nested in it, while the line group of a neighbouring
    // row and those of the columns stay closed.
    EXPECT_TRUE(row(18322)->IsExpanded());
    EXPECT_FALSE(row(18321)->IsExpanded());
    EXPECT_FALSE(row(289)->IsExpanded());
    // The last row, far down the list, is scrolled into view.
    const SHORT last = static_cast<SHORT>(rows() - 1);
    pane_->ShowCategory(4, last);
    const RECT r = row(320 + last)->GetRect();
    RECT grid{};
    GetClientRect(pane_->m_wndPropList.hwnd(), &grid);
    // The row's rectangle is compared with the grid's client area, so it must lie fully inside:
    // neither cut off at the top nor reaching below the lower edge.
    EXPECT_GE(r.top, 0);
    EXPECT_LE(r.bottom, grid.bottom);
    // Outside the rows: every column's line group open, no row.
    pane_->ShowCategory(4, -1);
    EXPECT_TRUE(open_rows().empty());
    EXPECT_TRUE(row(288)->IsExpanded());

    // A width beyond the band's limits is refused with its message; 30 is taken.
    pane_->ShowCategory(4, 1);
    SHORT before = 0;
    field(1)->get_Width(&before);
    // change() is used instead of edit() because the grid's own spin ends at 30 and 31 has to
    // reach the pane. The row must afterwards show the stored width again, and nothing may be
    // recorded.
    change(in_group(257, 224), u"31");
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"入力値が制限範囲を超えています");
    SHORT width = 0;
    field(1)->get_Width(&width);
    EXPECT_EQ(width, before);
    EXPECT_EQ(in_group(257, 224)->GetValue().as_long(), before);
    EXPECT_FALSE(can_undo());
    platform::ui::pump_messages();

    change(in_group(257, 224), u"30");
    field(1)->get_Width(&width);
    EXPECT_EQ(width, 30);
    // The rows close and the selection moves after the width has been written, so both are checked
    // once the queue has run.
    platform::ui::pump_messages();
    EXPECT_TRUE(open_rows().empty());
    // The pane selects the first width row again: the first column's.
    EXPECT_EQ(pane_->m_wndPropList.GetCurSel(), row(224));
    undo();
    field(1)->get_Width(&width);
    EXPECT_EQ(width, before);
    EXPECT_FALSE(can_undo());
}

TEST_F(PropertyItemBandTest, EveryAcceptedItemEditIsOneUndoStep)
{
    ASSERT_NE(open_project(), nullptr);
    pane_->ShowCategory(4, 2);
    // The line is fetched from the sheet for each read and not kept, so a line object exchanged by
    // an edit or an undo is still the one that is read.
    const auto line_of_row = [&](SHORT i) {
        ComPtr<IUnknown> line;
        sheet()->get_ItemLine(i, line.put());
        return face_in<IQLine2>(line.get());
    };
    const auto text_of_row = [&] {
        platform::Bstr text;
        sheet()->get_ItemText(2, 0, text.put());
        return text.str();
    };
    const auto height_of_row = [&] {
        SHORT h = 0;
        sheet()->get_ItemHeight(2, &h);
        return static_cast<int>(h);
    };
    // Row texts and heights; the limits of the height are refused.
    const std::u16string text_before = text_of_row();
    const int height_before = height_of_row();
    change(in_group(322, 230), u"躯体工事");
    EXPECT_EQ(text_of_row(), u"躯体工事");
    undo();
    EXPECT_EQ(text_of_row(), text_before);
    pane_->ShowCategory(4, 2);
    // 1 and 51 lie outside the range of heights, and "x" is no number at all; all three get the
    // same message. After the loop the empty history shows that none of them left a step.
    for (const char16_t* refused : {u"1", u"51", u"x"}) {
        ui_->boxes.clear();
        change(in_group(322, 231), refused);
        ASSERT_EQ(ui_->boxes.size(), 1u);
        EXPECT_EQ(ui_->boxes[0].text, u"入力値が制限範囲を超えています");
        EXPECT_EQ(height_of_row(), height_before);
    }
    EXPECT_FALSE(can_undo());
    change(in_group(322, 231), u"4");
    EXPECT_EQ(height_of_row(), 4);
    undo();
    EXPECT_EQ(height_of_row(), height_before);

    // The row line: "なし" writes 5, widths in tenths, the colour; one step each.
    pane_->ShowCategory(4, 2);
    SHORT style = 0, width = 0;
    OLE_COLOR color = 0;
    line_of_row(2)->GetProperty(&style, &width, &color);
    change(in_group(18322, 233), u"なし");
    SHORT now = 0;
    line_of_row(2)->get_Style(&now);
    EXPECT_EQ(now, 5);
    pane_->ShowCategory(4, 2);
    change(in_group(18322, 234), u"0.5 mm");
    line_of_row(2)->get_Width(&now);
    // This 5 is a width, the five tenths of "0.5 mm". It has nothing to do with the 5 above, which
    // is the line type for "なし".
    EXPECT_EQ(now, 5);
    // Undo runs backwards: the width returns to the value read before the edits while the type is
    // still "なし", and the second undo restores the type.
    undo();
    line_of_row(2)->get_Width(&now);
    EXPECT_EQ(now, width);
    undo();
    line_of_row(2)->get_Style(&now);
    EXPECT_EQ(now, style);

    // The item area's colour and a separator's type and colour.
    pane_->RebuildPropertyList();
    choose_color(222, RGB(250, 240, 200));
    OLE_COLOR area = 0;
    project()->get_ItemArea_Color(&area);
    EXPECT_EQ(area, static_cast<OLE_COLOR>(RGB(250, 240, 200)));
    undo();
    project()->get_ItemArea_Color(&area);
    EXPECT_NE(area, static_cast<OLE_COLOR>(RGB(250, 240, 200)));
    pane_->ShowCategory(4, -1);
    change(in_group(288, 226), u"二点鎖線");
    // The separator line is reached by asking the column for IQLine2. "二点鎖線" is stored as type 4.
    face_in<IQLine2>(field(0).get())->get_Style(&now);
    EXPECT_EQ(now, 4);
    undo();
    face_in<IQLine2>(field(0).get())->get_Style(&now);
    EXPECT_NE(now, 4);
    EXPECT_FALSE(can_undo());
}

TEST_F(PropertyItemBandTest, FontsAreWrittenAsNewFontObjectsWithThePointSizeOfTheChosenHeight)
{
    ASSERT_NE(open_project(), nullptr);
    pane_->ShowCategory(4, 1);
    // A CY is an integer scaled by 10,000, so a font of 12 points holds 120000 and gives 12.0
    // here. An object that is no font gives 0.
    const auto points_of = [](IUnknown* object) {
        CY size{};
        if (auto font = face_in<IFont>(object)) font->get_Size(&size);
        return static_cast<double>(size.int64) / 10000.0;
    };
    LOGFONTW lf{};
    lf.lfHeight = -16;  // 12 points on a screen of 96 pixels to the inch
    lf.lfWeight = 700;
    // Copies the four letters without a terminator. The structure was zeroed at its declaration,
    // so the next character is already the zero that ends the name.
    std::u16string(u"Sans").copy(lf.lfFaceName, 4);
    // The font dialog's answer is queued first, because clicking the row's button asks for it at
    // once. It carries the font and the text colour together.
    ui_->font_answers.push_back(platform::ui::FontChoice{lf, RGB(0, 0, 160)});
    in_group(321, 232)->OnClickButton(POINT{0, 0});
    ComPtr<IFontDisp> font;
    sheet()->get_ItemFont(1, font.put());
    EXPECT_DOUBLE_EQ(points_of(font.get()), 12.0);
    BOOL bold = FALSE;
    face_in<IFont>(font.get())->get_Bold(&bold);
    EXPECT_TRUE(bold);
    OLE_COLOR color = 0;
    sheet()->get_ItemFontColor(1, &color);
    EXPECT_EQ(color, static_cast<OLE_COLOR>(RGB(0, 0, 160)));
    undo();
    sheet()->get_ItemFontColor(1, &color);
    EXPECT_NE(color, static_cast<OLE_COLOR>(RGB(0, 0, 160)));

    pane_->ShowCategory(4, -1);
    // 24 pixels at 96 to the inch are 24 * 72 / 96 = 18 points, the size expected below. The
    // weight 700 set above is still in the structure.
    lf.lfHeight = -24;
    ui_->font_answers.push_back(platform::ui::FontChoice{lf, RGB(160, 0, 0)});
    in_group(256, 225)->OnClickButton(POINT{0, 0});
    ComPtr<IUnknown> column_font;
    field(0)->get_Font(column_font.put());
    EXPECT_DOUBLE_EQ(points_of(column_font.get()), 18.0);
    field(0)->get_TextColor(&color);
    EXPECT_EQ(color, static_cast<OLE_COLOR>(RGB(160, 0, 0)));
    undo();
    // Two fonts were chosen, each written with its colour, and two undos have emptied the history.
    // Font and colour therefore share one step.
    EXPECT_FALSE(can_undo());
}

TEST_F(PropertyItemBandTest, ARowWithoutALineAttributeAndRowsOutsideTheSheetWriteNothing)
{
    auto bare = SheetProject::make();
    ComPtr<IUnknown> unknown;
    bare->QueryInterface(IID_IUnknown, unknown.put_void());
    pane_->Attach(nullptr, unknown.get());
    pane_->ShowCategory(4, 1);
    platform::ui::pump_messages();
    // Cleared by hand after the queue has run, so that a TRUE seen from here on can come only from
    // the calls below.
    veltax::RefreshPending = FALSE;
    // The line rows of row 1 stand under row 0's line group id to reach the editor: they find
    // no line attribute and write and post nothing.
    auto group = std::make_unique<PropertyGridProperty>(u"g", 18321);
    // The group owns the sub-item, so this raw pointer is valid as long as group is. The parent's
    // id 18321 is 18320 + 1, the line group of row 1, and the pane learns the row from that
    // parent.
    PropertyGridProperty* type =
        group->AddSubItem(std::make_unique<PropertyGridProperty>(u"t", platform::Variant(u"なし"), u"", 233));
    for (int id : {233, 234, 235}) {
        SCOPED_TRACE(id);
        type->SetData(static_cast<DWORD_PTR>(id));
        platform::Variant value(u"なし");
        pane_->ApplyItemBandProperty(type, id, value);
        EXPECT_FALSE(veltax::RefreshPending);
    }
    // Rows and columns outside the project's, and a value without a group, change nothing.
    const std::pair<int, int> outside[] = {{320 + 2, 230}, {256, 224}, {288 + 40, 226}};
    // The sheet has two rows and no columns, so each pair points past the end: 322 would be a
    // third row, 256 a first column, and 328 the separator of a column with index 40.
    for (const auto& [parent, id] : outside) {
        SCOPED_TRACE(id);
        group->SetData(static_cast<DWORD_PTR>(parent));
        type->SetData(static_cast<DWORD_PTR>(id));
        platform::Variant value(u"5");
        pane_->ApplyItemBandProperty(type, id, value);
        EXPECT_FALSE(veltax::RefreshPending);
    }
    PropertyGridProperty loose(u"v", platform::Variant(u"x"), u"", 230);
    platform::Variant value(u"x");
    // The row number normally comes from the parent group. This property has none, so the pane
    // cannot tell which row is meant and has to leave the sheet alone.
    pane_->ApplyItemBandProperty(&loose, 230, value);
    EXPECT_FALSE(veltax::RefreshPending);
    EXPECT_TRUE(bare->calls.empty());
    // Row 0's text reaches the sheet.
    change(in_group(320, 230), u"新");
    // The exact list proves that the earlier calls wrote nothing and that this edit wrote row 0
    // once, without an _updateXDC entry.
    EXPECT_EQ(bare->calls, (std::vector<std::string>{"text 0"}));
    EXPECT_TRUE(veltax::RefreshPending);
}

// ---- the calendar category ----

class PropertyCalendarTest : public PropertyLayerTest {
protected:
    // The value row of a kind inside header row i.
    PropertyGridProperty* in_row(int i, int id) const
    {
        // Header rows use the ids 32500 plus an index from zero, so 32500 is the one named "第1段".
        // Inside each of them 261 is the unit, 262 the format and 263 the base, which is why the
        // parent has to be given too.
        PropertyGridProperty* g = row(32500 + i);
        for (int k = 0; g && k < g->GetSubItemsCount(); ++k)
            if (static_cast<int>(g->GetSubItem(k)->GetData()) == id) return g->GetSubItem(k);
        return nullptr;
    }
    ComPtr<IQCalSet> calendar() const { return face_in<IQCalSet>(project()); }
    ComPtr<IQTimeScale> scale() const { return face_in<IQTimeScale>(project()); }
    // The refresh requests posted to the main window since the last look: their wParam each.
    std::vector<WPARAM> refreshes()
    {
        std::vector<WPARAM> out;
        MSG msg{};
        while (PeekMessage(&msg, frame_->hwnd(), WM_USER, WM_USER, PM_REMOVE))
            out.push_back(msg.wParam);
        // Taking the message off the queue means that the main frame will not see it and cannot
        // clear the flag itself. Left set, it would trip the assertion in undo(). Like the update
        // count, this must be called before the queue is pumped.
        veltax::RefreshPending = FALSE;
        return out;
    }
};

TEST_F(PropertyCalendarTest, TheDateLinesShowTheirBaseOnlyForCumulativeUnitsAndHoursAndMinutesFollowTheTimeUnit)
{
    ASSERT_NE(open_project(), nullptr);
    auto set = calendar();
    ASSERT_TRUE(set);
    show(5);
    EXPECT_EQ(top_ids(), (std::vector<int>{236, 245, 260}));
    EXPECT_EQ(ids_under(245), (std::vector<int>{258, 246, 247, 248, 252, 256, 257, 259}));
    EXPECT_EQ(ids_under(248), (std::vector<int>{249, 251, 250}));
    // A project counted in days offers neither hours nor minutes.
    auto units = options_of(row(239));
    EXPECT_EQ(units.size(), 12u);
    EXPECT_EQ(units.back(), u"曜日");
    // A project counted in days offers five periods. After the time unit is changed to minutes
    // below, "時" and "分" come on top and make seven; the unit list grows at its end in the same
    // way.
    EXPECT_EQ(options_of(row(246)).size(), 5u);
    SHORT rows = 0;
    set->get_Count(&rows);
    ASSERT_GT(rows, 0);
    EXPECT_EQ(static_cast<int>(ids_under(260).size()), rows);
    EXPECT_EQ(row(32500)->GetName(), u"第1段");

    // Date line 1 in cumulative months from a date of its own: the mode and the date rows.
    set->put_DateLine1(3);
    // The index -1 means the first date line here, while header rows use indexes from 0. Base mode
    // 3 is the date of its own, shown as "指定開始日", and it brings the date row 241 with it.
    set->put_BaseMode(-1, 3);
    set->put_BaseDate(-1, kLayersDay0 + 3);
    pane_->RebuildPropertyList();
    EXPECT_EQ(ids_under(236), (std::vector<int>{237, 238, 239, 240, 241, 242}));
    EXPECT_EQ(value_text(row(239)), u"累積月");
    EXPECT_EQ(value_text(row(240)), u"指定開始日");
    EXPECT_EQ(value_text(row(241)), u"2026年04月04日");
    set->put_DateLine1(2);
    pane_->RebuildPropertyList();
    // Unit 2 is the plain month, not a cumulative one, so rows 240 and 241 go away. The base mode
    // and date set above were not changed, so the unit alone decides.
    EXPECT_EQ(ids_under(236), (std::vector<int>{237, 238, 239, 242}));

    // Counted in minutes: both.
    ASSERT_EQ(scale()->put_TimeUnit(2), S_OK);
    pane_->RebuildPropertyList();
    units = options_of(row(239));
    EXPECT_EQ(std::vector<std::u16string>(units.end() - 2, units.end()), (std::vector<std::u16string>{u"時", u"分"}));
    const auto periods = options_of(row(246));
    EXPECT_EQ(periods, (std::vector<std::u16string>{u"日", u"週", u"旬", u"月１", u"月２", u"時", u"分"}));
}

TEST_F(PropertyCalendarTest, AHeaderRowTakesAUnitWithItsFormatAndACumulativeUnitGetsABase)
{
    ASSERT_NE(open_project(), nullptr);
    auto set = calendar();
    // The row starts without a base, so the 0 found after the edit must come from choosing a
    // cumulative unit. rebase() follows because this write is the test's own.
    set->put_BaseMode(0, -1);
    rebase();
    pane_->ShowCategory(5, 0);
    EXPECT_TRUE(row(32500)->IsExpanded());
    SHORT before = 0;
    set->get_ID(0, &before);
    change(in_row(0, 261), u"累積週");
    SHORT unit = 0, mode = -9;
    set->get_ID(0, &unit);
    set->get_BaseMode(0, &mode);
    platform::Bstr format;
    set->get_Format(0, format.put());
    EXPECT_EQ(unit, 6);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(format.str(), u"第%d週");
    // Looked at before undo(), which would let the frame take the message. One request with wParam
    // 0 is expected although unit, format and base were all written.
    EXPECT_EQ(refreshes(), (std::vector<WPARAM>{0}));
    // The row now shows its base and the cumulative week's formats.
    pane_->RebuildPropertyList();
    EXPECT_EQ(value_text(in_row(0, 263)), u"プロジェクト範囲");
    EXPECT_EQ(options_of(in_row(0, 262)), (std::vector<std::u16string>{u"第%d週", u"%d週", u"%d"}));
    undo();
    set->get_ID(0, &unit);
    EXPECT_EQ(unit, before);
    // One undo has emptied the history, so the unit, its first format and the new base belong to a
    // single step.
    EXPECT_FALSE(can_undo());

    // The header-row table: each unit writes its first format.
    const std::pair<const char16_t*, const char16_t*> units[] = {
        {u"年度", u"%gggc"}, {u"年", u"%ggge年"},    {u"月", u"%mm月"}, {u"累積月", u"%dヶ月"},
        {u"旬", u"%ggd"},    {u"週", u"%d"},         {u"日", u"%dd"},   {u"隔日", u"%dd"},
        {u"累積日", u"%d"},  {u"稼動累積日", u"%d"}, {u"曜日", u"%aa"}};
    for (const auto& [text, expected] : units) {
        SCOPED_TRACE(std::string(reinterpret_cast<const char*>(expected), 2));
        // Shown again in each round so that the row to change is built from the unit just written.
        // The edits are not undone here and follow one another on the same header row.
        pane_->ShowCategory(5, 0);
        change(in_row(0, 261), text);
        set->get_Format(0, format.put());
        EXPECT_EQ(format.str(), expected);
    }
}

TEST_F(PropertyCalendarTest, ThePeriodDisplayReloadsItsRowSetAndTheUnitWidthIsHeldToItsRange)
{
    ASSERT_NE(open_project(), nullptr);
    auto set = calendar();
    auto sheet = face_in<IQSheetDC>(project());
    show(5);
    refreshes();
    edit(246, u"月１");
    LONG mode = -1;
    set->get_DisplayMode(&mode);
    // "月１" is the fourth entry of the period list, index 3 counted from zero, and 3 is the stored
    // value.
    EXPECT_EQ(mode, 3);
    EXPECT_EQ(refreshes(), (std::vector<WPARAM>{0}));
    undo();
    set->get_DisplayMode(&mode);
    EXPECT_NE(mode, 3);

    pane_->RebuildPropertyList();
    LONG width = 0;
    sheet->get_ColumnUnitWidth(FALSE, &width);
    // The width has to be a number from a limited range: 0 is too small, 301 too large and "x" no
    // number. All three give the same message, leave the width alone and ask for no refresh.
    for (const char16_t* refused : {u"0", u"301", u"x"}) {
        ui_->boxes.clear();
        change(row(247), refused);
        ASSERT_EQ(ui_->boxes.size(), 1u);
        EXPECT_EQ(ui_->boxes[0].text, u"単位ユニット幅の値が指定範囲外です");
        LONG now = 0;
        sheet->get_ColumnUnitWidth(FALSE, &now);
        EXPECT_EQ(now, width);
        EXPECT_TRUE(refreshes().empty());
    }
    EXPECT_FALSE(can_undo());
    edit(247, u"40");
    LONG now = 0;
    sheet->get_ColumnUnitWidth(FALSE, &now);
    EXPECT_EQ(now, 40);
    // Here the request carries the pane's own window handle as wParam, whereas the unit and period
    // edits send 0.
    EXPECT_EQ(refreshes(), (std::vector<WPARAM>{reinterpret_cast<WPARAM>(pane_->hwnd())}));
    undo();
    sheet->get_ColumnUnitWidth(FALSE, &now);
    EXPECT_EQ(now, width);
}

TEST_F(PropertyCalendarTest, TheEndMayFallOnTheDataLastDayButNotBefore)
{
    ASSERT_NE(open_project(), nullptr);
    DATE first = 0, last = 0;
    ASSERT_EQ(project()->GetActualDateRange(&first, &last), S_OK);
    // Finds the last day that holds data from an end that may carry a time. An end of 46120.0 is
    // midnight, so the last day is 46119; an end of 46120.5 gives 46120. The small subtraction
    // keeps a rounding error just above midnight, such as 46120.0000001, from counting as another
    // day.
    const double last_day = std::ceil(last - 1e-6) - 1;
    show(5);
    // One day earlier than the data allows, so the pane must refuse with its message and record
    // nothing. The rebuild afterwards gives the date row its stored value back before the next
    // attempt.
    choose_date_in(row(238), platform::DateTime(last_day - 1));
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"設定された日付に異常があるか\nデータが存在するため変更できません");
    EXPECT_FALSE(can_undo());
    ui_->boxes.clear();
    pane_->RebuildPropertyList();
    choose_date_in(row(238), platform::DateTime(last_day));
    EXPECT_TRUE(ui_->boxes.empty());
    DATE end = 0;
    scale()->get_EndDate(&end);
    EXPECT_NEAR(end, last_day, 1e-5);
    undo();
    scale()->get_EndDate(&end);
    EXPECT_NEAR(end, kLayersDay0 + 29, 1e-5);
}

TEST_F(PropertyCalendarTest, LinesFontsAndColoursOfTheCalendarAreOneUndoStepEach)
{
    ASSERT_NE(open_project(), nullptr);
    auto set = calendar();
    show(5);
    const auto line_of = [&](bool second) {
        ComPtr<IUnknown> unknown;
        if (second)
            set->get_Line2(unknown.put());
        else
            set->get_Line1(unknown.put());
        return face_in<IQLine2>(unknown.get());
    };
    // The readers below use the result of line_of without testing it, so both lines are asserted
    // first.
    ASSERT_TRUE(line_of(false));
    ASSERT_TRUE(line_of(true));
    struct Case {
        int id;
        const char16_t* text;  // null: a colour
        std::function<long()> read;
        long expected;
    };
    // Makes a reader for one of the two date lines. The flag is captured by value because the
    // parameter is gone once the outer lambda returns; the rest is captured by reference and lives
    // to the end of the test.
    const auto style = [&](bool second) {
        return [&, second] {
            SHORT s = 0;
            line_of(second)->get_Style(&s);
            return static_cast<long>(s);
        };
    };
    const auto width = [&](bool second) {
        return [&, second] {
            SHORT w = 0;
            line_of(second)->get_Width(&w);
            return static_cast<long>(w);
        };
    };
    const auto color = [&](bool second) {
        return [&, second] {
            OLE_COLOR c = 0;
            line_of(second)->get_Color(&c);
            return static_cast<long>(c);
        };
    };
    // The ids run in parallel: 249, 250 and 251 are type, colour and width of the first date line,
    // and 253, 254 and 255 the same for the second. Widths are stored in tenths, so "1.5 mm" is
    // 15. The last case has no colour or line but a plain switch.
    const Case cases[] = {
        {249, u"一点鎖線", style(false), 3},
        {253, u"破線", style(true), 1},
        {251, u"0.7 mm", width(false), 7},
        {255, u"1.5 mm", width(true), 15},
        {250, nullptr, color(false), static_cast<long>(RGB(9, 99, 199))},
        {254, nullptr, color(true), static_cast<long>(RGB(9, 99, 199))},
        {257, nullptr,
         [&] {
             OLE_COLOR c = 0;
             project()->get_CalendarArea_Color(&c);
             return static_cast<long>(c);
         },
         static_cast<long>(RGB(9, 99, 199))},
        {259, nullptr,
         [&] {
             OLE_COLOR c = 0;
             project()->get_Holiday_Color(&c);
             return static_cast<long>(c);
         },
         static_cast<long>(RGB(9, 99, 199))},
        {258, u"非表示",
         [&] {
             LONG on = 0;
             project()->get_IsShowHoliday(&on);
             return static_cast<long>(on);
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        pane_->RebuildPropertyList();
        // The value is read before each edit and compared after a single undo, which must also
        // empty the history. Every case therefore starts from the opened project's own settings.
        const long before = c.read();
        if (c.text)
            edit(c.id, c.text);
        else
            choose_color(c.id, RGB(9, 99, 199));
        EXPECT_EQ(c.read(), c.expected);
        undo();
        EXPECT_EQ(c.read(), before);
        EXPECT_FALSE(can_undo());
    }

    // The calendar font: a new font object with the point size of the chosen height.
    pane_->RebuildPropertyList();
    LOGFONTW lf{};
    lf.lfHeight = -20;  // 15 points
    std::u16string(u"Sans").copy(lf.lfFaceName, 4);
    ui_->font_answers.push_back(platform::ui::FontChoice{lf, RGB(0, 90, 0)});
    row(256)->OnClickButton(POINT{0, 0});
    ComPtr<IFontDisp> font;
    project()->get_CalFont(font.put());
    CY size{};
    face_in<IFont>(font.get())->get_Size(&size);
    // The size is compared as the raw scaled integer: 20 pixels at 96 to the inch are 15 points,
    // and 15 * 10000 is 150000.
    EXPECT_EQ(size.int64, 150000);
    OLE_COLOR font_color = 0;
    project()->get_CalFontColor(&font_color);
    EXPECT_EQ(font_color, static_cast<OLE_COLOR>(RGB(0, 90, 0)));
    // Font and colour came from one dialog answer, and one undo must take both back and leave no
    // step.
    undo();
    EXPECT_FALSE(can_undo());
}

TEST_F(PropertyCalendarTest, UnitsAndPeriodsNoListNamesShowStarsAndOfferNoFormats)
{
    auto odd = OddCalendarProject::make();
    ASSERT_TRUE(odd->scale);
    ComPtr<IUnknown> unknown;
    odd->QueryInterface(IID_IUnknown, unknown.put_void());
    pane_->Attach(nullptr, unknown.get());
    pane_->ShowCategory(5, 0);
    EXPECT_EQ(value_text(row(239)), u"***");
    // The second date line has the listed unit 2, so its text is shown as usual beside the "***"
    // of the first.
    EXPECT_EQ(value_text(row(242)), u"月");
    EXPECT_EQ(value_text(row(246)), u"***");
    EXPECT_EQ(value_text(in_row(0, 261)), u"***");
    EXPECT_EQ(value_text(in_row(0, 262)), u"%x");
    // The value "%x" is still shown, but unit 14 has no formats of its own, so there is nothing to
    // choose from.
    EXPECT_TRUE(options_of(in_row(0, 262)).empty());
    // Without a sheet there is no unit width; without lines the date lines show their defaults.
    EXPECT_EQ(row(247), nullptr);
    EXPECT_EQ(value_text(row(249)), u"実線");
    EXPECT_EQ(value_text(row(251)), u"0.2 mm");
    EXPECT_EQ(value_text(row(255)), u"0.4 mm");
}
