// The paper category of the property pane: the print form's paper kind and size, the default
// form font, the current page, the display aids of the print-form view and the project's system
// strings that print forms show. The print form is reached through its document interface; a
// form that cannot tell its paper size gets no paper rows. The view's
// display aids are settings of the view, written without an undo step; everything written into
// the project is one undo step, taken as a full snapshot where the form's layout follows.
#include <platform/com/datetime.h>
#include <platform/com/dispatch.h>
#include <platform/com/memory.h>
#include <platform/gdi/api.h>
#include <platform/storage/font.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <algorithm>
#include <optional>
#include <presetta/ispooleryservice.h>
#include <presetta/iveltasystem.h>
#include <schedra/iplanwork.h>
#include <schedra/iqsheetdc.h>
#include <string>
#include <sysquote/iqsysquote.h>
#include <tablonpreset/itablonsystem.h>
#include <tablonstore/itablondocument.h>
#include <templex/iveltametaform.h>

#include "doc_undo_step.h"
#include "globals.h"
#include "main_frame.h"
#include "property_grid_items.h"
#include "property_pane.h"
#include "property_pane_frame.h"
#include "property_pane_strings.h"
#include "property_pane_values.h"
#include "tablon_faces.h"

namespace veltax {

using platform::ComPtr;
using platform::frame::PropertyGridFontProperty;
using platform::frame::PropertyGridProperty;
namespace v = pane_values;

// Named, not anonymous: the pane's sources are compiled together.
namespace paper_rows {

// Stands in a display-aid row when there is no form view to ask, so that neither real state is
// claimed.
constexpr char16_t kMixed[] = u"*****";
constexpr char16_t kShown[] = u"表示";
constexpr char16_t kHidden[] = u"非表示";
constexpr char16_t kSplit[] = u"分割";
constexpr char16_t kWhole[] = u"非分割";
constexpr char16_t kTooSmall[] = u"用紙のサイズが小さすぎて工程の内容を表示できません";
// Shared by the paper size and the grid size, which are refused with the same words.
constexpr char16_t kOutOfRange[] = u"指定できる大きさの範囲を超えています";
constexpr char16_t kResizeFont[] = u"フォントの大きさを変更しますか";
constexpr char16_t kDateFormat[] = u"%Y年%m月%d日";
constexpr char16_t kDefaultsKey[] = u"Software\\QUELLARCorp\\Velta-X";
constexpr DWORD kFontDialogFlags = 0x00000001 | 0x00000100;  // CF_SCREENFONTS | CF_EFFECTS

// The editor compares the chosen text with kShown or kSplit, not its index, so the order here
// affects only the list. The words themselves must stay the ones the editor compares with.
constexpr const char16_t* kShownOptions[] = {kShown, kHidden};
constexpr const char16_t* kSplitOptions[] = {kWhole, kSplit};
// Each entry starts with at most two digits, which is as far as grid_millimetres reads; a
// three-digit size would be cut to its first two digits.
constexpr const char16_t* kGridSizes[] = {u"1 mm", u"2 mm", u"3 mm", u"4 mm",  u"5 mm",  u"6 mm",
                                          u"7 mm", u"8 mm", u"9 mm", u"10 mm", u"15 mm", u"20 mm"};
// Paper sizes the form takes, in 0.1 mm (10 mm to 3200 mm).
constexpr LONG kPaperMin = 100, kPaperMax = 32000;
// User strings carry their own id above this base.
constexpr int kUserStringBase = 33000, kUserStringLast = 36000;

const char16_t* help_of(int id)
{
    // Covers the fixed rows only. Any other id, such as that of a system string, gets an empty
    // text, which row() then passes on as no help.
    switch (id) {
    case 51:
        return u"印刷時の用紙サイズを設定します。";
    case 52:
        return u"用紙の幅（mm）を表示します。用紙の種類で任意を選択しているとき最大3200まで設定可能です。";
    case 53:
        return u"用紙の高さ（mm）を表示します。用紙の種類で任意を選択しているとき最大3200まで設定可能です。";
    case 63:
        return u"書式のデフォルトフォントを指定します。";
    case 55:
        return u"フォームビューに表示されているページを表示します。ページ（ｎ/"
               u"○）の○部分の数値はデータが何ページにわたっ"
               u"て印刷されるのかを表示しています。";
    case 56:
        return u"フォームビュー用紙表示内にグリッドを表示するか否かを設定します。";
    case 57:
        return u"グリッドの幅(1mm単位)";
    case 58:
        return u"グリッドの高さ(1mm単位)";
    case 59:
        return u"フォームビュー用紙表示内に余白線を表示するか否かを設定します。";
    case 60:
        return u"フォームビュー用紙表示内に中心線を表示するか否かを設定します。";
    case 61:
        return u"フォームビュー用紙表示内マウスポインタの位置情報を表示するか否かを設定します。";
    case 62:
        return u"フォームビュー用紙表示内に分割印刷際に分割の目安となる線を表示するか否かを設定します。";
    default:
        return u"";
    }
}

// Asks an object for another of its interfaces. A null object or a refused query both give null,
// so lookups can be chained and tested once at the end; the result holds a reference of its own.
template <typename I> ComPtr<I> face_of(IUnknown* object)
{
    ComPtr<I> face;
    if (object) object->QueryInterface(uuidof<I>(), face.put_void());
    return face;
}

std::unique_ptr<PropertyGridProperty> row(int id, const char16_t* name, platform::Variant value, bool editable,
                                          std::u16string help = {})
{
    // An explicit help text wins; an empty one falls back to the id's fixed text. This lets the
    // system strings bring their own captions through the same function.
    if (help.empty()) help = help_of(id);
    auto r =
        std::make_unique<PropertyGridProperty>(name, std::move(value), std::move(help), static_cast<DWORD_PTR>(id));
    r->AllowEdit(editable ? TRUE : FALSE);
    return r;
}

std::unique_ptr<PropertyGridProperty> list_row(int id, const char16_t* name, std::u16string value,
                                               std::span<const char16_t* const> options)
{
    // Typing is switched off, so a new value comes from the option list and the editor can match
    // it by exact text.
    auto r = row(id, name, platform::Variant(value), false);
    for (const char16_t* o : options)
        r->AddOption(o, TRUE);
    return r;
}

// ---- the print form ----

ComPtr<ITablonDocument> form_of(IPlanwork* project)
{
    ComPtr<IUnknown> form;
    if (!project || FAILED(project->get_Form(form.put())) || !form) return nullptr;
    return face_of<ITablonDocument>(form.get());
}

// The form's paper in 0.1 mm; nullopt without a form or when it cannot tell its size.
std::optional<SIZE> paper_of(ITablonDocument* form)
{
    SIZE size{};
    // Both sides must be readable; one failing getter discards the whole size, because half a size
    // would give wrong paper rows.
    if (!form || FAILED(form->get_PaperWidth(&size.cx)) || FAILED(form->get_PaperHeight(&size.cy))) return std::nullopt;
    return size;
}

// The meta form the print form holds; null without one.
ComPtr<IVeltaMetaForm> meta_of(ITablonDocument* form)
{
    ComPtr<IUnknown> meta;
    if (!form || FAILED(form->get_MetaClass(meta.put())) || !meta) return nullptr;
    return face_of<IVeltaMetaForm>(meta.get());
}

// ---- the project's form defaults and strings ----

// The form-editor defaults of the project (its system object's ITablonSystem).
ComPtr<ITablonSystem> project_defaults(IPlanwork* project)
{
    auto system = face_of<IVeltaSystem>(project);
    return face_of<ITablonSystem>(system.get());
}

// Describes the default form font for the font row. The handle belongs to the font object and must
// not be deleted here; disp is declared outside the condition so that the object is still alive
// when GetObject reads the handle. Missing defaults, a missing font or a failed read end in the
// device's stock font, so the row has something to show.
LOGFONTW form_logfont(ITablonSystem* defaults)
{
    LOGFONTW lf{};
    ComPtr<IFontDisp> disp;
    HFONT handle = nullptr;
    if (defaults && SUCCEEDED(defaults->get_FormFont(disp.put())) && disp)
        if (auto font = face_of<IFont>(disp.get())) font->get_hFont(&handle);
    if (!handle || GetObject(handle, sizeof lf, &lf) == 0)
        GetObject(GetStockObject(DEVICE_DEFAULT_FONT), sizeof lf, &lf);
    return lf;
}

// The data id of a system string by its system field number; -1 for none the pane edits.
int string_data_id(SHORT field, SHORT id)
{
    if (field == 1) return 80;
    if (field >= 2 && field <= 16) return field + 63;
    if (field == 17) return 81;
    if (field == 18) return 82;
    if (field < 0) return kUserStringBase + id;
    return -1;
}

// The system field number written by a data id of 65 to 82 (79 writes nothing); -1 for none.
SHORT field_of(int data_id)
{
    if (data_id >= 65 && data_id <= 78) return static_cast<SHORT>(data_id - 63);
    if (data_id == 80) return 1;
    if (data_id == 81) return 17;
    if (data_id == 82) return 18;
    return -1;
}

// These rows are shown for reading only. field_of still knows most of their ids, so this test, not
// the mapping, is what keeps the user from typing into them.
bool string_editable(int data_id)
{
    return !((data_id >= 66 && data_id <= 70) || data_id == 72 || data_id == 79 || data_id == 81 || data_id == 82);
}

// Takes the length from the BSTR itself, so embedded nulls survive, and turns a null BSTR, which
// stands for an empty string, into empty text.
std::u16string bstr_text(BSTR s)
{
    return s ? std::u16string(s, SysStringLen(s)) : std::u16string();
}

// The whole millimetres a grid text starts with ("15 mm" gives 15); 0 when it starts with no
// number.
int grid_millimetres(std::u16string_view text)
{
    // Stops after two digits or at the first other character, so the sum stays below 100 and its
    // tenths always fit the SHORT the view takes.
    int n = 0;
    for (std::size_t i = 0; i < text.size() && i < 2 && text[i] >= u'0' && text[i] <= u'9'; ++i)
        n = n * 10 + (text[i] - u'0');
    return n;
}

std::u16string grid_text(LONG tenths)
{
    // Whole millimetres only: 150 tenths give "15 mm", and 155 give the same text.
    return v::number_text(tenths / 10) + u" mm";
}

}  // namespace paper_rows

namespace p = paper_rows;

// Without an installed callback there is no view; callers must test for null, as the view's rows
// and settings depend on it.
ITablonView* CPropertiesWnd::FormView() const
{
    return m_fnFormView ? m_fnFormView() : nullptr;
}

ComPtr<ISpooleryService> CPropertiesWnd::PrinterService() const
{
    IUnknown* service = m_fnPrinterService ? m_fnPrinterService() : nullptr;
    return p::face_of<ISpooleryService>(service);
}

// ---- building ----

void CPropertiesWnd::FillPaperProperties()
{
    // Builds three groups in grid order: paper, display, strings. The ids given to the rows here
    // are the ones ApplyPaperProperty switches on, so both have to change together. Without a
    // project only the empty paper group appears.
    ComPtr<IPlanwork> project = Project();
    auto paper = std::make_unique<PropertyGridProperty>(u"用紙", 50);
    if (!project) {
        AddGroup(std::move(paper));
        return;
    }

    // ---- 用紙 ----
    const ComPtr<ITablonDocument> form = p::form_of(project.get());
    const std::optional<SIZE> size = p::paper_of(form.get());
    const ComPtr<ISpooleryService> printer = PrinterService();
    // Needs the form's size and a printer service, since the service turns the size into a paper
    // name. Otherwise the group is still added, but empty.
    if (size && printer) {
        LONG logical = -1;
        platform::Bstr name;
        if (SUCCEEDED(printer->GetLogPaperID(size->cx, size->cy, &logical)))
            printer->GetLogPaperName(static_cast<SHORT>(logical), name.put());
        const std::u16string kind = name.str();
        // Width and height can be typed only while the kind is the custom one. The rows show whole
        // millimetres, so a stored 2100 appears as 210.
        const bool custom = kind == kCustomPaperName;
        paper->AddSubItem(p::list_row(51, u"用紙の種類", kind, PaperNames()));
        paper->AddSubItem(p::row(52, u"用紙の幅(mm)", platform::Variant(static_cast<LONG>(size->cx / 10)), custom));
        paper->AddSubItem(p::row(53, u"用紙の高さ(mm)", platform::Variant(static_cast<LONG>(size->cy / 10)), custom));
    }
    AddGroup(std::move(paper));

    // ---- 表示 ----
    // Shown also for a form that does not name its paper: the form font, the page and the view's
    // aids do not depend on it.
    auto shown = std::make_unique<PropertyGridProperty>(u"表示", 54);
    if (auto defaults = p::project_defaults(project.get()))
        shown->AddSubItem(std::make_unique<PropertyGridFontProperty>(u"フォント", p::form_logfont(defaults.get()),
                                                                     p::kFontDialogFlags, p::help_of(63), 63, 0));
    SHORT page = 0, pages = 0;
    if (auto sheet = p::face_of<IQSheetDC>(project.get())) {
        sheet->get_CurrentPage(&page);
        sheet->get_MaxPage(&pages);
    }
    {
        const std::u16string name = u"ページ(n/" + v::number_text(pages) + u")";
        auto r = p::row(55, name.c_str(), platform::Variant(page), true);
        // The upper limit is at least 1, so the spin range stays valid when the sheet is missing
        // or reports no pages.
        r->EnableSpinControl(TRUE, 1, std::max<int>(1, pages));
        shown->AddSubItem(std::move(r));
    }
    ITablonView* view = FormView();
    // Reads one on/off setting through a pointer to its getter. It dereferences the view, so
    // callers test the view first; a getter that fails without writing leaves 0, which counts as
    // off.
    const auto flag = [&](HRESULT (STDMETHODCALLTYPE ITablonView::*get)(LONG*)) {
        LONG on = 0;
        (view->*get)(&on);
        return on != 0;
    };
    const auto shown_row = [&](int id, const char16_t* name, HRESULT (STDMETHODCALLTYPE ITablonView::*get)(LONG*)) {
        shown->AddSubItem(
            p::list_row(id, name, view ? (flag(get) ? p::kShown : p::kHidden) : p::kMixed, p::kShownOptions));
    };
    shown_row(56, u"グリッド", &ITablonView::get_Grid);
    // The two grid size rows exist only while the grid is shown, which is why switching the grid
    // has to rebuild this pane.
    if (view && flag(&ITablonView::get_Grid)) {
        LONG gw = 0, gh = 0;
        view->get_GridWidth(&gw);
        view->get_GridHeight(&gh);
        shown->AddSubItem(p::list_row(57, u"グリッド幅", p::grid_text(gw), p::kGridSizes));
        shown->AddSubItem(p::list_row(58, u"グリッド高", p::grid_text(gh), p::kGridSizes));
    }
    shown_row(59, u"余白線", &ITablonView::get_PrinterOffset);
    shown_row(60, u"中心線", &ITablonView::get_CenterLine);
    shown_row(61, u"マウスポインタ", &ITablonView::get_CursorPosition);
    // Built apart from shown_row because its two states read split and not split instead of shown
    // and hidden.
    shown->AddSubItem(p::list_row(62, u"分割印刷",
                                  view ? (flag(&ITablonView::get_MultiPaper) ? p::kSplit : p::kWhole) : p::kMixed,
                                  p::kSplitOptions));
    AddGroup(std::move(shown));

    // ---- 拡張文字 ----
    auto group = std::make_unique<PropertyGridProperty>(u"拡張文字", 64);
    // The callback adds one row per string. Only a date that comes from the host and was really
    // read is reformatted; other entries keep their text as delivered.
    const bool has_strings = apps_common::ReadSystemStrings(project.get(), [&](const apps_common::SystemString& entry) {
        std::u16string value = entry.text;
        if (entry.from_host && entry.kind == apps_common::kSystemDateField && entry.date_read)
            value = platform::DateTime(entry.date).Format(p::kDateFormat);
        const int data_id = p::string_data_id(entry.field, entry.id);
        group->AddSubItem(
            p::row(data_id, entry.name.c_str(), platform::Variant(value), p::string_editable(data_id), entry.caption));
    });
    // When no strings could be read, the unfinished group is dropped with its pointer and never
    // reaches the grid.
    if (!has_strings) return;
    AddGroup(std::move(group));
}

// ---- editing ----

void CPropertiesWnd::ApplyPaperProperty(PropertyGridProperty* prop, int data_id, platform::Variant& value)
{
    ComPtr<IPlanwork> project = Project();
    // The main window is required because later steps post to it or take the paper size from it.
    if (!project || !prop || !PaneMainWindow()) return;
    // A value the editor cannot read as text stands for an empty one.
    if (FAILED(value.change_type(VT_BSTR))) value = platform::Variant(u"");
    const std::u16string text = value.as_string();
    IUnknown* sink = static_cast<IPropertyNotifySink*>(&m_xPropertyNotifySink);
    ITablonView* view = FormView();

    // A new paper size for the form: asked whether the form's fonts follow, then written as one
    // step that the form's layout follows (only while the form view shows the form).
    const auto resize = [&](ITablonDocument* form, LONG width, LONG height) {
        const int answer = AfxMessageBox(p::kResizeFont, MB_YESNO);
        if (!view) return;
        {
            // The inner block ends the step before the notices and the refresh go out. If the form
            // refuses the size, the step is revoked and nobody is notified.
            DocUndoStep step(project.get(), DocUndoStep::Kind::full);
            if (FAILED(form->SetAspect(width, height, answer == IDYES ? 1 : 0))) {
                step.revoke();
                return;
            }
        }
        project->RequestNotify(sink, -1);
        RequestRefresh(false);
        PostDocumentUpdate();
    };

    switch (data_id) {
    case 51: {
        const bool custom = text == kCustomPaperName;
        // The custom kind only unlocks the two size rows; nothing is written until a size is typed
        // there. A named kind locks them again and goes on to set its own size.
        for (int id : {52, 53})
            if (PropertyGridProperty* size = m_wndPropList.FindItemByData(static_cast<DWORD_PTR>(id), TRUE))
                size->AllowEdit(custom ? TRUE : FALSE);
        if (custom) return;
        const ComPtr<ITablonDocument> form = p::form_of(project.get());
        auto* frame = dynamic_cast<CMainFrame*>(PaneMainWindow());
        if (!form || !frame) return;
        short kind = -1;
        int orientation = 1;
        ParsePaperName(text, &kind, &orientation);
        const SIZE size = frame->GetPaperSize(kind, orientation != 0 ? TRUE : FALSE);
        if (size.cx <= 0 || size.cy <= 0) return;
        // Converts a shown size back to 0.1 mm for the comparison, 210 giving 2100. A missing or
        // unreadable row gives -1, which can never equal the positive size checked above.
        const auto shown_tenths = [this](int id) -> LONG {
            PropertyGridProperty* r = m_wndPropList.FindItemByData(static_cast<DWORD_PTR>(id), TRUE);
            if (!r) return -1;
            platform::Variant n = r->GetValue();
            if (FAILED(n.change_type(VT_I4))) return -1;
            return n.get().lVal * 10;
        };
        // Choosing the paper already shown stops here, without a question or an undo step.
        if (size.cx == shown_tenths(52) && size.cy == shown_tenths(53)) return;
        if (project->_checkXDC(size.cx, size.cy) == 1) {
            AfxMessageBox(p::kTooSmall, MB_ICONERROR);
            return;
        }
        resize(form.get(), size.cx, size.cy);
        return;
    }
    case 52:
    case 53: {
        const ComPtr<ITablonDocument> form = p::form_of(project.get());
        if (!form) return;
        const std::optional<long> typed = v::whole_number(text);
        // Text that is no whole number becomes -1 and fails the same range test as a wrong size.
        // The product is 64-bit, so even the largest 32-bit entry cannot overflow. Typing 9 gives
        // 90 and is refused; 3200 gives 32000 and is just accepted.
        const long long tenths = typed ? static_cast<long long>(*typed) * 10 : -1;
        if (tenths < p::kPaperMin || tenths > p::kPaperMax) {
            prop->ResetOriginalValue();
            AfxMessageBox(p::kOutOfRange, MB_OK);
            return;
        }
        // Only one side was typed; the other is read from the view, so that the form gets a
        // complete size.
        LONG other = 100;
        if (view) (data_id == 52 ? view->get_PaperHeight(&other) : view->get_PaperWidth(&other));
        const LONG width = data_id == 52 ? static_cast<LONG>(tenths) : other;
        const LONG height = data_id == 52 ? other : static_cast<LONG>(tenths);
        if (project->_checkXDC(width, height) == 1) {
            prop->ResetOriginalValue();
            AfxMessageBox(p::kTooSmall, MB_ICONERROR);
            return;
        }
        prop->SetOriginalValue(platform::Variant(static_cast<LONG>(*typed)));
        resize(form.get(), width, height);
        return;
    }
    case 55: {
        const std::optional<long> page = v::whole_number(text);
        auto sheet = p::face_of<IQSheetDC>(project.get());
        if (!sheet) return;
        if (!page) {
            prop->ResetOriginalValue();
            return;
        }
        {
            // A page the sheet does not have is refused and records nothing.
            DocUndoStep step(project.get());
            // The range is tested before the cast to SHORT; otherwise 65537 would wrap to page 1
            // and be accepted.
            if (*page < 1 || *page > 32767 || FAILED(sheet->put_CurrentPage(static_cast<SHORT>(*page)))) {
                step.revoke();
                prop->ResetOriginalValue();
                return;
            }
        }
        // Stored as a SHORT, the type the row was built with.
        prop->SetOriginalValue(platform::Variant(static_cast<SHORT>(*page)));
        RequestRefresh(false);
        PostDocumentUpdate();
        return;
    }
    case 56:
        if (!view) return;
        view->put_Grid(text == p::kShown ? 1 : 0);
        // Passing false includes this pane in the refresh, so the grid size rows appear or vanish
        // with the grid. The other display aids change no rows and pass true.
        RequestRefresh(false);
        return;
    case 57:
    case 58: {
        if (!view) return;
        const int n = p::grid_millimetres(text);
        const auto tenths = static_cast<SHORT>(n * 10);
        // Text without a leading number, or a zero size, gives 0 and is refused before the view or
        // the stored value changes.
        if (tenths <= 0) {
            RefuseValue(prop, p::kOutOfRange);
            return;
        }
        prop->SetOriginalValue(platform::Variant(text));
        if (data_id == 57)
            view->put_GridWidth(tenths);
        else
            view->put_GridHeight(tenths);
        RequestRefresh(true);
        return;
    }
    case 59:
    case 60:
    case 61:
    case 62: {
        if (!view) return;
        // The comparison is made first and then picks 1 or 0, so any text other than the "on" word
        // switches the aid off.
        const LONG on = text == (data_id == 62 ? p::kSplit : p::kShown) ? 1 : 0;
        if (data_id == 59) view->put_PrinterOffset(on);
        if (data_id == 60) view->put_CenterLine(on);
        if (data_id == 61) view->put_CursorPosition(on);
        if (data_id == 62) view->put_MultiPaper(on);
        RequestRefresh(true);
        return;
    }
    case 63: {
        auto* item = dynamic_cast<PropertyGridFontProperty*>(prop);
        if (!item) return;
        ComPtr<IFontDisp> font = FontFromItem(*item);
        if (!font) return;
        // The program's defaults take the font first, so that new projects start with it.
        if (auto defaults = p::face_of<ITablonSystem>(theSystem.get())) {
            defaults->put_FormFont(font.get());
            // Saving the program's defaults happens before the project's undo step opens and is
            // not part of it.
            defaults->SaveDefault(platform::Bstr(p::kDefaultsKey).get());
        }
        auto own = p::project_defaults(project.get());
        if (!own) return;
        {
            DocUndoStep step(project.get(), DocUndoStep::Kind::full);
            if (FAILED(own->put_FormFont(font.get()))) {
                step.revoke();
                prop->ResetOriginalValue();
                return;
            }
            // The meta form and the view are given the new font as well, inside the same step, so
            // that they agree with the project's defaults. Either may be absent.
            if (auto meta = p::meta_of(p::form_of(project.get()).get())) meta->put_FormFont(font.get());
            if (view) view->SetTablonSystemData(own.get());
        }
        project->RequestNotify(sink, -1);
        PostDocumentUpdate();
        return;
    }
    default:
        break;
    }

    // The system strings: a reserved word by its field number, a user string by its id.
    auto strings = p::face_of<IQSysquote>(project.get());
    // Reached by ids without a case above. A project that offers no string interface is left
    // unchanged.
    if (!strings) return;
    const platform::Bstr typed(text);
    // A field number of -1 means the id is no writable reserved word, so the user string range is
    // tried next.
    if (const SHORT field = p::field_of(data_id); field >= 0) {
        DocUndoStep step(project.get(), DocUndoStep::Kind::full);
        if (FAILED(strings->put_SysText(field, typed.get()))) {
            step.revoke();
            prop->ResetOriginalValue();
            return;
        }
    } else if (data_id >= p::kUserStringBase && data_id <= p::kUserStringLast) {
        DocUndoStep step(project.get(), DocUndoStep::Kind::full);
        // Subtracting the base restores the string's own id, 33005 giving 5. The range check
        // limits the result to 0 to 3000, which fits a SHORT.
        if (FAILED(strings->put_ExtText(static_cast<SHORT>(data_id - p::kUserStringBase), typed.get()))) {
            step.revoke();
            prop->ResetOriginalValue();
            return;
        }
    } else {
        // Ids that belong to neither kind, such as 79 or -1, leave without an undo step or a
        // refresh.
        return;
    }
    // Reached only after a successful write, since each failure above has already returned with
    // its step revoked.
    RequestRefresh(false);
    PostDocumentUpdate();
}

}  // namespace veltax
