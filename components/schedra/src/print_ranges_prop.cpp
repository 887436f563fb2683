/*
 * Runs the property page that edits a plan document's print ranges: a list, plus the name, dates,
 * rows and managed span of the selected range. OnInitDialog fetches the document's objects and
 * fills the boxes, load_controls copies the current range into the page's fields, the handlers
 * edit those fields, and OnApply writes them back. Dates are held as slot numbers of the time
 * scale and rows as zero-based positions, both equal to box entries. load_controls overwrites
 * unsaved edits, so selection_changed, choose_whole_range and generate apply first. Quiet keeps
 * the page's own control changes from being handled as the user's.
 */
#include "print_ranges_prop.h"

#include <platform/com/memory.h>
#include <platform/com/variant.h>
#include <platform/gdi/api.h>
#include <platform/gdi/owner.h>
#include <platform/text/format.h>
#include <platform/ui/controls.h>
#include <platform/ui/imagelist.h>
#include <platform/ui/service.h>

#include <algorithm>
#include <cmath>
#include <rostelstore/irostel.h>
#include <rostelstore/irosteldocument.h>

#include "range_gen_dlg.h"

namespace schedra {

namespace ranges_page {

using platform::ui::control;
using platform::ui::ControlKind;
using K = CPrintRangesProp;

// Shared by the captions and the group box, which the page does not address after creating them.
constexpr int kLabel = -1;
constexpr int kToolbarHeight = 26;
constexpr int kMaxName = 4095;
constexpr int kScrollBarWidth = 17;  // the list leaves room for its vertical scroll bar
constexpr UINT kRowAboveEnd = 1650;
constexpr UINT kOutsideSpan = 1651;
constexpr UINT kRowBelowStart = 1652;
constexpr UINT kOutsideSpanEnd = 1653;
constexpr UINT kChooseToDelete = 1655;

// The two span ids have no case of their own and share the default text with any unknown id. The
// views point at literals, so they stay valid after the return.
std::u16string_view message_text(UINT id)
{
    switch (id) {
    case kRowAboveEnd: return u"終了段より大きくなりました";
    case kRowBelowStart: return u"開始段より小さくなりました";
    case kChooseToDelete: return u"削除される印刷範囲を選択してください";
    default: return u"印刷範囲設定期間を超えました";
    }
}

platform::ui::DialogTemplate page_template()
{
    platform::ui::DialogTemplate t;
    t.cx = 285;
    t.cy = 185;
    t.style = WS_CHILD;
    // A drop-down list takes no typed text, so its selected index is its whole value. The height
    // of 150 given to these boxes includes the opened list.
    const DWORD list = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    // No buddy style is set: a spin changes no text itself and just reports its arrows, which
    // OnNotify turns into date steps.
    const DWORD spin = UDS_ARROWKEYS;
    t.controls = {
        control(kLabel, ControlKind::Static, 7, 20, 60, 8, u"範囲リスト：", SS_LEFT),
        control(K::kList, ControlKind::ListView, 7, 30, 84, 148, {},
                LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP),
        control(kLabel, ControlKind::GroupBox, 96, 18, 182, 124, u"印刷される範囲の設定："),
        control(K::kNumber, ControlKind::Static, 102, 31, 36, 8, u"No.????", SS_LEFT),
        control(K::kName, ControlKind::Edit, 140, 29, 132, 12, {}, ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER),
        control(K::kLinked, ControlKind::Button, 102, 45, 120, 10, u"管理範囲と連動する", BS_AUTOCHECKBOX | WS_TABSTOP),
        control(kLabel, ControlKind::Static, 226, 45, 12, 8, u"月", SS_CENTER),
        control(kLabel, ControlKind::Static, 250, 45, 12, 8, u"週", SS_CENTER),
        control(kLabel, ControlKind::Static, 102, 60, 36, 8, u"開始日：", SS_LEFT),
        control(K::kStartDate, ControlKind::ComboBoxEx, 140, 58, 84, 150, {}, list),
        control(K::kStartMonthSpin, ControlKind::UpDown, 228, 57, 10, 14, {}, spin),
        control(K::kStartWeekSpin, ControlKind::UpDown, 252, 57, 10, 14, {}, spin),
        control(kLabel, ControlKind::Static, 102, 76, 36, 8, u"終了日：", SS_LEFT),
        control(K::kEndDate, ControlKind::ComboBoxEx, 140, 74, 84, 150, {}, list),
        control(K::kEndMonthSpin, ControlKind::UpDown, 228, 73, 10, 14, {}, spin),
        control(K::kEndWeekSpin, ControlKind::UpDown, 252, 73, 10, 14, {}, spin),
        control(kLabel, ControlKind::Static, 102, 92, 36, 8, u"開始段：", SS_LEFT),
        control(K::kStartRow, ControlKind::ComboBoxEx, 140, 90, 132, 150, {}, list),
        control(kLabel, ControlKind::Static, 102, 108, 36, 8, u"終了段：", SS_LEFT),
        control(K::kEndRow, ControlKind::ComboBoxEx, 140, 106, 132, 150, {}, list),
        control(kLabel, ControlKind::Static, 102, 124, 36, 8, u"管理開始：", SS_LEFT),
        control(K::kManagedStart, ControlKind::ComboBoxEx, 140, 122, 64, 150, {}, list),
        control(kLabel, ControlKind::Static, 206, 124, 4, 8, u"-", SS_CENTER),
        control(K::kManagedEnd, ControlKind::ComboBoxEx, 212, 122, 62, 150, {}, list),
        control(kLabel, ControlKind::Static, 102, 150, 36, 8, u"ヘッダー：", SS_LEFT),
        control(K::kHeader, ControlKind::ComboBoxEx, 140, 148, 100, 150, {}, list),
        control(K::kClearHeader, ControlKind::Button, 244, 147, 34, 14, u"クリア", BS_PUSHBUTTON | WS_TABSTOP),
        control(kLabel, ControlKind::Static, 102, 166, 36, 8, u"フッター：", SS_LEFT),
        control(K::kFooter, ControlKind::ComboBoxEx, 140, 164, 100, 150, {}, list),
        control(K::kClearFooter, ControlKind::Button, 244, 163, 34, 14, u"クリア", BS_PUSHBUTTON | WS_TABSTOP),
    };
    return t;
}

// The toolbar's pictures: the whole range, a new sheet, a crossed sheet, the adjusted display,
// a month grid and a week strip.
void draw_tool(HDC dc, int left, int index)
{
    // Locals are destroyed in reverse order, so the selection ends before the pen is deleted.
    // Windows does not allow a pen to be deleted while it is selected into a device context.
    platform::GdiOwner<HPEN> pen(CreatePen(PS_SOLID, 1, RGB(40, 40, 40)));
    platform::GdiSelection pen_in(dc, pen.get());
    platform::GdiSelection white(dc, GetStockObject(WHITE_BRUSH));
    switch (index) {
    case 0:
        Rectangle(dc, left + 1, 2, left + 15, 13);
        Rectangle(dc, left + 4, 5, left + 12, 10);
        break;
    case 1:
        Rectangle(dc, left + 3, 1, left + 12, 14);
        MoveToEx(dc, left + 7, 5, nullptr);
        LineTo(dc, left + 7, 11);
        MoveToEx(dc, left + 4, 8, nullptr);
        LineTo(dc, left + 11, 8);
        break;
    case 2: {
        Rectangle(dc, left + 3, 1, left + 12, 14);
        // The sheet above is drawn with the dark pen first; the red one is selected for the cross
        // alone, and the braces end its life with this case.
        platform::GdiOwner<HPEN> red(CreatePen(PS_SOLID, 2, RGB(200, 30, 30)));
        platform::GdiSelection red_in(dc, red.get());
        MoveToEx(dc, left + 2, 3, nullptr);
        LineTo(dc, left + 13, 13);
        MoveToEx(dc, left + 13, 3, nullptr);
        LineTo(dc, left + 2, 13);
        break;
    }
    case 3:
        Rectangle(dc, left + 1, 3, left + 15, 12);
        MoveToEx(dc, left + 5, 3, nullptr);
        LineTo(dc, left + 5, 12);
        MoveToEx(dc, left + 10, 3, nullptr);
        LineTo(dc, left + 10, 12);
        break;
    case 4:
        Rectangle(dc, left + 1, 1, left + 15, 14);
        // Lines fall at 5, 9 and 13 in both directions, which cuts the frame into four columns and
        // four rows.
        for (int x = 5; x < 15; x += 4) {
            MoveToEx(dc, left + x, 1, nullptr);
            LineTo(dc, left + x, 14);
        }
        for (int y = 5; y < 14; y += 4) {
            MoveToEx(dc, left + 1, y, nullptr);
            LineTo(dc, left + 15, y);
        }
        break;
    default:
        Rectangle(dc, left + 1, 4, left + 15, 11);
        // Six strokes, at 3, 5, 7, 9, 11 and 13, divide the strip into seven narrow columns.
        for (int x = 3; x < 15; x += 2) {
            MoveToEx(dc, left + x, 4, nullptr);
            LineTo(dc, left + x, 11);
        }
        break;
    }
}

// The list's pictures: a range, a date, a row.
void draw_icon(HDC dc, int left, int index)
{
    platform::GdiOwner<HPEN> pen(CreatePen(PS_SOLID, 1, RGB(40, 40, 40)));
    platform::GdiSelection pen_in(dc, pen.get());
    platform::GdiSelection white(dc, GetStockObject(WHITE_BRUSH));
    switch (index) {
    case 0:
        Rectangle(dc, left + 2, 2, left + 14, 14);
        Rectangle(dc, left + 5, 5, left + 11, 11);
        break;
    case 1:
        Rectangle(dc, left + 2, 3, left + 14, 14);
        MoveToEx(dc, left + 2, 6, nullptr);
        LineTo(dc, left + 14, 6);
        break;
    default:
        // Three bars start at 3, 7 and 11. Rectangle leaves out its bottom edge, so each bar is
        // three pixels high with one free line before the next.
        for (int y = 3; y < 14; y += 4)
            Rectangle(dc, left + 2, y, left + 14, y + 3);
        break;
    }
}

// Whole days of the automation date type: day 0 is 30 December 1899, a negative date counts its
// day towards zero and its time of day away from it.
long long day_of(DATE d)
{
    // -1.25 means 29 December 1899 at 06:00: ceil gives day -1, the right date, where floor would
    // give -2, a day too early.
    return static_cast<long long>(d >= 0 ? std::floor(d) : std::ceil(d));
}

// A Gregorian calendar date with the month from 1 to 12 and the day from 1 to 31.
struct Civil {
    long long y;
    unsigned m, d;
};

constexpr long long kUnixDay0 = 25569;  // 1 January 1970 as a day number

// Turns a day number into a date by counting from 1 March in 400-year eras of 146097 days, so that
// a leap day comes last in its counted year. Day 25569 gives z 719468, era 4, doe 135080, yoe 369,
// doy 306 and mp 10, hence 1 January 1970.
Civil civil_of(long long day)
{
    long long z = day - kUnixDay0 + 719468;
    // Integer division rounds towards zero. The shift by 146096 makes it round down for negative
    // z, which keeps doe between 0 and 146096.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    // mp counts months from March: 0 is March and 10 is January. January and February thus belong
    // to the next calendar year, which the return line adds through (m <= 2).
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<long long>(yoe) + era * 400 + (m <= 2), m, d};
}

// The inverse of civil_of. For 1 March 2024 the era is 5, yoe 24, doy 0 and doe 8766, so the
// result is 730485 + 8766 - 719468 + 25569 = 45352.
long long day_from_civil(long long y, unsigned m, unsigned d)
{
    // January and February are counted as the last months of the year before, matching the March
    // start used by doy.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468 + kUnixDay0;
}

int weekday_of(long long day)
{
    // The result runs from 0 for Sunday to 6 for Saturday. The second modulo keeps days before day
    // 0 in range: day -7 gives -1, then 6, a Saturday again.
    return static_cast<int>(((day + 6) % 7 + 7) % 7);  // day 0 was a Saturday
}

// The first boundary (the 1st of a month, or a Sunday) after the day, and the last one before it.
long long boundary_after(long long day, bool month)
{
    if (month) {
        const Civil c = civil_of(day);
        return c.m == 12 ? day_from_civil(c.y + 1, 1, 1) : day_from_civil(c.y, c.m + 1, 1);
    }
    // On a Sunday this adds 7, not 0, so the result lies strictly after the day and repeated steps
    // keep moving.
    return day + (7 - weekday_of(day));
}
long long boundary_before(long long day, bool month)
{
    if (month) {
        const Civil c = civil_of(day);
        // Inside a month its own 1st is the answer; on the 1st itself the month before is taken.
        // 15 March gives 1 March, and 1 March gives 1 February.
        if (c.d > 1) return day_from_civil(c.y, c.m, 1);
        return c.m == 1 ? day_from_civil(c.y - 1, 12, 1) : day_from_civil(c.y, c.m - 1, 1);
    }
    const int w = weekday_of(day);
    // A Wednesday, weekday 3, goes back three days to Sunday. A Sunday goes back a full week, as a
    // step of 0 would leave the date stuck.
    return day - (w == 0 ? 7 : w);
}

}  // namespace ranges_page

// Raises the initialising flag while the page sets its own controls, and puts back what was there.
class CPrintRangesProp::Quiet {
public:
    // The old state is saved before the flag is raised. Guards nest, for example when
    // load_controls calls select_combo: the inner one finds the flag already up and leaves it up
    // when it ends.
    explicit Quiet(CPrintRangesProp& page) : page_(page), was_(page.initialising()) { page_.begin_initialising(); }
    ~Quiet()
    {
        if (!was_) page_.resume_handling();
    }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

private:
    CPrintRangesProp& page_;
    bool was_;
};

CPrintRangesProp::CPrintRangesProp()
    : NetPropPage(ranges_page::page_template(), u"印刷範囲", u"印刷範囲"),
      icons_(CreatePageImages(16, 16, 3, &ranges_page::draw_icon))
{
}

// The toolbar pictures are created in OnInitDialog rather than in the constructor, hence the test
// before they are destroyed.
CPrintRangesProp::~CPrintRangesProp()
{
    if (icons_) ImageList_Destroy(icons_);
    if (tool_images_) ImageList_Destroy(tool_images_);
}

// Editing needs all four objects. Where one is missing, load_controls falls back to the disabled
// whole-range display, and add_range and generate do nothing.
bool CPrintRangesProp::usable() const
{
    return document_ && scale_ && ranges_ && items_root_;
}

// Formats a slot for the date boxes. Time unit 0 shows the date alone, other units add hours and
// minutes. If the scale gives no time, d stays 0 and the text is that of 30 December 1899.
std::u16string CPrintRangesProp::date_text(LONG slot) const
{
    DATE d = 0;
    if (scale_) scale_->GetTime(slot, show_holiday_, &d);
    SYSTEMTIME st{};
    VariantTimeToSystemTime(d, &st);
    if (time_unit_ == 0)
        return platform::format_checked(u"%04d年%02d月%02d日", {static_cast<long long>(st.wYear),
                                                             static_cast<long long>(st.wMonth),
                                                             static_cast<long long>(st.wDay)});
    return platform::format_checked(u"%04d年%02d月%02d日 %02d:%02d",
                                    {static_cast<long long>(st.wYear), static_cast<long long>(st.wMonth),
                                     static_cast<long long>(st.wDay), static_cast<long long>(st.wHour),
                                     static_cast<long long>(st.wMinute)});
}

// Gathers the document's objects, then the scale's extent and the row names, fills the boxes, and
// selects the current range last, since a box can select only entries it already has.
BOOL CPrintRangesProp::OnInitDialog()
{
    // Stays raised until the last step, so notices from filling the controls do not reach the edit
    // handlers. Quiet guards used meanwhile see it raised and do not lower it.
    begin_initialising();
    document_ = first_object<IPlanwork>();
    if (document_) {
        platform::ComPtr<IUnknown> unk;
        if (SUCCEEDED(document_->get_PrintRanges(unk.put())) && unk) ranges_ = unk.query<IPrintRanges>();
        // Second way to the collection: the document itself is asked for the interface when its
        // property yields none.
        if (!ranges_) document_->QueryInterface(IID_IPrintRanges, ranges_.put_void());
        unk = nullptr;
        if (SUCCEEDED(document_->get_TimeScale(unk.put())) && unk) scale_ = unk.query<IQTimeScale>();
        platform::ComPtr<IRostelDocument> items;
        document_->QueryInterface(IID_IRostelDocument, items.put_void());
        if (items) items->get_Root(items_root_.put());
        unk = nullptr;
        if (SUCCEEDED(document_->get_CurrentRange(unk.put())) && unk) current_ = unk.query<IPrintRange>();
        if (current_ && ranges_) ranges_->FindIndex(current_.get(), &index_);
        // -1 stands for the whole range, with no entry selected. Otherwise index_ is the position
        // of current_ in the collection, which is also its position in the list.
        if (index_ < 0) index_ = -1;
        // Starts at 1, so the display adjustment counts as on if the call fails without writing a
        // value.
        LONG flag = 1;
        document_->get_IsAutoRelocate(&flag);
        auto_relocate_ = flag != 0;
        document_->get_PrintHeaderPosition(&header_);
        document_->get_PrintFooterPosition(&footer_);
        document_->get_IsShowHoliday(&show_holiday_);
    }

    // The leading number picks the picture in draw_tool, 0 to 5. The -1 entries carry neither a
    // command nor a text.
    const PageToolButton buttons[] = {
        {0, kWholeRange, u"全範囲"}, {-1, 0, {}}, {1, kAdd, u"新規作成"}, {2, kDelete, u"削除"}, {-1, 0, {}},
        {3, kAutoRelocate, u"表示調整", BTNS_CHECK}, {-1, 0, {}}, {4, kMonthly, u"月間生成"}, {5, kWeekly, u"週間生成"},
    };
    tool_images_ = CreatePageImages(16, 15, 6, &ranges_page::draw_tool);
    HWND toolbar = create_toolbar(ranges_page::kToolbarHeight, tool_images_, buttons);

    if (scale_) {
        scale_->get_TimeUnit(&time_unit_);
        LONG count = 0;
        scale_->GetTimeCount(show_holiday_, &count);
        // The last valid slot, inclusive, needed before the date boxes are filled. With a count of
        // 31, time unit 0 ends at slot 30, while other units offer one more entry, slot 31.
        last_slot_ = time_unit_ == 0 ? count - 1 : count;
        // The least distance between first and last slot. A distance of 6 makes the shortest span
        // seven slots, both ends included.
        if (time_unit_ == 0) min_span_ = 6;
    }
    if (items_root_) {
        if (auto root = items_root_.query<IRostel>()) {
            SHORT children = 0;
            root->get_ChildCount(&children);
            // Rows are zero-based, so five children give a last row of 4, and a root without
            // children gives -1.
            last_row_ = static_cast<SHORT>(children - 1);
        }
    }

    for (int id : {kStartDate, kEndDate, kManagedStart, kManagedEnd}) {
        HWND box = GetDlgItem(id);
        SendMessage(box, CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(icons_));
        if (!scale_) continue;
        // Entries go in by slot order from 0, which makes the box index the slot number.
        // combo_changed and select_combo depend on that and do no conversion.
        for (LONG i = 0; i <= last_slot_; ++i) {
            std::u16string shown = date_text(i);
            COMBOBOXEXITEMW entry{};
            entry.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_OVERLAY;
            // -1 appends at the end, which keeps the entries in insertion order.
            entry.iItem = -1;
            // The control copies the text while it handles the message, so the local string may
            // end with this pass of the loop.
            entry.pszText = reinterpret_cast<LPWSTR>(shown.data());
            entry.iImage = entry.iSelectedImage = 1;
            entry.iOverlay = 2;
            SendMessage(box, CBEM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&entry));
        }
    }
    // The row lists: the root's children, numbered from 1.
    std::vector<std::u16string> rows;
    if (items_root_) {
        platform::ComPtr<IEnumVARIANT> children;
        items_root_->QueryInterface(IID_IEnumVARIANT, children.put_void());
        if (children) {
            children->Reset();
            for (;;) {
                VARIANT v;
                VariantInit(&v);
                ULONG fetched = 0;
                if (children->Next(1, &v, &fetched) != S_OK || fetched == 0) break;
                // The item enumerator lends its children's pointers without a type tag.
                IUnknown* child = v.punkVal;
                std::u16string name;
                platform::ComPtr<IRostel> row;
                // A child without this interface still gets an entry, with its number and no name.
                // Skipping it would shift the later rows against their positions under the root.
                if (child && SUCCEEDED(child->QueryInterface(IID_IRostel, row.put_void())) && row) {
                    platform::Bstr text;
                    row->get_Name(text.put());
                    name = text.str();
                }
                // The size before the push plus one gives the shown number: the first row reads 1
                // while its box index is 0.
                rows.push_back(platform::format_checked(u"%3d段:", static_cast<long long>(rows.size() + 1)) + name);
            }
        }
    }
    for (int id : {kStartRow, kEndRow, kHeader, kFooter}) {
        HWND box = GetDlgItem(id);
        SendMessage(box, CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(icons_));
        // The same texts serve the first row, last row, header and footer boxes. The reference is
        // not const because the entry structure takes a writable pointer.
        for (auto& shown : rows) {
            COMBOBOXEXITEMW entry{};
            entry.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_OVERLAY;
            entry.iItem = -1;
            entry.pszText = reinterpret_cast<LPWSTR>(shown.data());
            entry.iImage = entry.iSelectedImage = entry.iOverlay = 2;
            SendMessage(box, CBEM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&entry));
        }
    }
    if (toolbar) SendMessage(toolbar, TB_CHECKBUTTON, kAutoRelocate, auto_relocate_ ? TRUE : FALSE);

    HWND list = GetDlgItem(kList);
    // 1 selects the small-icon list, the one that report view draws from.
    SendMessage(list, LVM_SETIMAGELIST, 1, reinterpret_cast<LPARAM>(icons_));
    SendMessage(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    RECT client{};
    GetClientRect(list, &client);
    std::u16string heading = u"印刷範囲名";
    LVCOLUMNW column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
    column.fmt = LVCFMT_LEFT;
    // The clamp keeps the width from going negative when the list is narrower than a scroll bar.
    column.cx = std::max<int>(0, client.right - client.left - ranges_page::kScrollBarWidth);
    column.pszText = reinterpret_cast<LPWSTR>(heading.data());
    SendMessage(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));

    fill_list();
    load_controls();
    // Runs after load_controls because it has the last word on the tools, for example when the
    // collection is empty.
    enable_after_refill();
    end_initialising();
    return TRUE;
}

// Rebuilds the list from the collection and selects index_ again. Entry i stands for member i,
// which selection_changed relies on, so a member whose name cannot be read still gets an entry,
// with empty text.
void CPrintRangesProp::fill_list()
{
    // Deleting, inserting and selecting entries raise change notices, which would otherwise end up
    // in selection_changed.
    Quiet quiet(*this);
    HWND list = GetDlgItem(kList);
    SendMessage(list, LVM_DELETEALLITEMS, 0, 0);
    if (!ranges_) return;
    SHORT count = 0;
    ranges_->get_Count(&count);
    for (SHORT i = 0; i < count; ++i) {
        platform::ComPtr<IDispatch> item;
        std::u16string name;
        if (SUCCEEDED(ranges_->Item(i, item.put())) && item)
            if (auto range = item.query<IPrintRange>()) {
                platform::Bstr text;
                range->get_Name(text.put());
                name = text.str();
            }
        LVITEMW entry{};
        entry.mask = LVIF_TEXT | LVIF_IMAGE;
        entry.iItem = i;
        entry.pszText = reinterpret_cast<LPWSTR>(name.data());
        entry.iImage = 0;
        SendMessage(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&entry));
    }
    if (index_ >= 0) {
        LVITEMW state{};
        state.state = state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessage(list, LVM_SETITEMSTATE, static_cast<WPARAM>(index_), reinterpret_cast<LPARAM>(&state));
    }
}

// Selects an entry by slot or row number. A value of -1 clears the box, which is how a header or
// footer without a row is shown.
void CPrintRangesProp::select_combo(int id, LONG value)
{
    Quiet quiet(*this);
    SendDlgItemMessage(id, CB_SETCURSEL, static_cast<WPARAM>(value));
}

void CPrintRangesProp::disable_range_controls()
{
    for (int id : {kManagedEnd, kEndDate, kEndRow, kManagedStart, kStartDate, kStartRow, kName, kStartMonthSpin,
                   kEndMonthSpin, kStartWeekSpin, kEndWeekSpin, kHeader, kFooter, kClearHeader, kClearFooter})
        EnableDlgItem(id, false);
    enable_tool(kDelete, false);
    enable_tool(kWholeRange, false);
}

// Copies the selected range into the page's fields and controls, or shows the whole range when
// none is selected. Edits still held in the fields are lost, so a caller that wants to keep them
// applies first.
void CPrintRangesProp::load_controls()
{
    Quiet quiet(*this);
    if (index_ < 0 || !usable()) {
        name_ = u"全範囲";
        linked_ = true;
        start_ = 0;
        // The whole range runs over all slots and rows. These values are for display: with no
        // current range, OnApply writes no dates or rows.
        end_ = last_slot_;
        start_row_ = 0;
        end_row_ = last_row_;
        SetDlgItemText(kNumber, u"No.xxxx");
        SetDlgItemText(kName, name_);
        CheckDlgButton(kLinked, BST_CHECKED);
        select_combo(kManagedStart, managed_start_);
        select_combo(kManagedEnd, managed_end_);
        select_combo(kStartDate, start_);
        select_combo(kEndDate, end_);
        select_combo(kStartRow, start_row_);
        select_combo(kEndRow, end_row_);
        select_combo(kHeader, header_);
        select_combo(kFooter, footer_);
        disable_range_controls();
        return;
    }
    for (int id : {kEndDate, kEndRow, kStartDate, kStartMonthSpin, kEndMonthSpin, kStartWeekSpin, kEndWeekSpin, kStartRow,
                   kName, kHeader, kFooter})
        EnableDlgItem(id, true);
    // An index without its range object: there is nothing to read from, so the controls are
    // disabled and their contents stay.
    if (!current_) {
        disable_range_controls();
        return;
    }
    platform::Bstr name;
    current_->get_Name(name.put());
    name_ = name.str();
    current_->get_StartID(&start_);
    current_->get_EndID(&end_);
    // Taken as linked unless the range says otherwise.
    LONG sync = 1;
    current_->get_IsSync(&sync);
    linked_ = sync != 0;
    // While linked, the managed span follows the start and end dates, so its boxes take no input.
    EnableDlgItem(kManagedStart, !linked_);
    EnableDlgItem(kManagedEnd, !linked_);
    CheckDlgButton(kLinked, linked_ ? BST_CHECKED : BST_UNCHECKED);
    if (!linked_) {
        if (FAILED(current_->get_ManagedStartID(&managed_start_))) managed_start_ = start_;
        // A managed start outside the range falls back to the range's start and a managed end
        // outside it to the range's end. For a range of 10 to 40, managed values 5 and 50 become
        // 10 and 40.
        if (managed_start_ < start_) managed_start_ = start_;
        if (managed_start_ > end_) managed_start_ = start_;
        if (FAILED(current_->get_ManagedEndID(&managed_end_))) managed_end_ = end_;
        if (managed_end_ < start_ || managed_end_ > end_) managed_end_ = end_;
    } else {
        managed_start_ = start_;
        managed_end_ = end_;
    }
    // Position 0 is the first row and position 1 the last; OnApply writes them back with the same
    // numbers.
    current_->get_HeadingPosition(0, &start_row_);
    current_->get_HeadingPosition(1, &end_row_);
    // Numbered from 1 for the user: index 0 shows as No.1.
    SetDlgItemText(kNumber, platform::format_checked(u"No.%d", static_cast<long long>(index_ + 1)));
    SetDlgItemText(kName, name_);
    select_combo(kManagedStart, managed_start_);
    select_combo(kManagedEnd, managed_end_);
    select_combo(kStartDate, start_);
    select_combo(kEndDate, end_);
    select_combo(kStartRow, start_row_);
    select_combo(kEndRow, end_row_);
    enable_tool(kDelete, true);
    enable_tool(kWholeRange, true);
    // Header and footer belong to the document, not to the range, so they keep their values when
    // another range is selected.
    select_combo(kHeader, header_);
    select_combo(kFooter, footer_);
    EnableDlgItem(kClearHeader, true);
    EnableDlgItem(kClearFooter, true);
}

void CPrintRangesProp::enable_after_refill()
{
    if (!ranges_ || !usable()) {
        disable_range_controls();
        // usable() asks for the collection too, so in this branch the three creating tools are
        // switched off.
        enable_tool(kAdd, usable());
        enable_tool(kMonthly, usable());
        enable_tool(kWeekly, usable());
        return;
    }
    SHORT count = 0;
    ranges_->get_Count(&count);
    if (count > 0) {
        EnableDlgItem(kClearHeader, true);
        EnableDlgItem(kClearFooter, true);
        // Enabled even when no entry is selected; delete_range then asks the user to choose one.
        enable_tool(kDelete, true);
        // With no range selected the whole range is in force already, and the tool has nothing to
        // do.
        enable_tool(kWholeRange, index_ >= 0);
    } else {
        disable_range_controls();
    }
}

// Just informs the user. Putting a box back to its old entry is left to the caller.
void CPrintRangesProp::refuse(UINT message)
{
    MessageBeep(0);
    const std::u16string text(ranges_page::message_text(message));
    AfxMessageBox(text, MB_OK | MB_ICONSTOP);
}

void CPrintRangesProp::apply_now()
{
    this->Apply();
}

// Moves the page to the entry selected in the list: the old range is saved, the new one fetched
// and made the document's current range, then the controls are reloaded.
void CPrintRangesProp::selection_changed()
{
    HWND list = GetDlgItem(kList);
    const int selected = static_cast<int>(SendMessage(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    // Also ends the call when a further notice arrives for a change that has already been taken
    // over.
    if (selected == index_) return;
    // Moving from one entry to another can raise a notice for the deselected entry first, when
    // nothing is selected yet. Acting on it would switch to the whole range in between.
    if (selected < 0) return;  // only a click below the entries chooses the whole range
    // Must come before current_ and index_ change: OnApply writes the fields to current_, and
    // later they would land in the newly selected range.
    apply_now();
    current_ = nullptr;
    index_ = static_cast<SHORT>(selected);
    platform::ComPtr<IDispatch> item;
    if (ranges_ && SUCCEEDED(ranges_->Item(index_, item.put())) && item) current_ = item.query<IPrintRange>();
    if (document_) {
        // If the entry yields no range, current_ is null here and the document is left without a
        // current range.
        document_->put_CurrentRange(current_.get());
        document_->NotifyChanged();
    }
    load_controls();
    mark_dirty();
}

void CPrintRangesProp::choose_whole_range()
{
    if (index_ < 0) return;
    // Cleared before the apply, so the document receives -1 for both, while the range being left
    // still gets its other pending edits.
    header_ = footer_ = -1;
    select_combo(kHeader, -1);
    select_combo(kFooter, -1);
    apply_now();
    {
        Quiet quiet(*this);
        LVITEMW state{};
        // With state left at 0, the mask clears both bits of the entry. index_ is still needed to
        // name that entry, so it is reset after this block.
        state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        SendDlgItemMessage(kList, LVM_SETITEMSTATE, static_cast<WPARAM>(index_), reinterpret_cast<LPARAM>(&state));
    }
    index_ = -1;
    current_ = nullptr;
    InvalidateRect(GetDlgItem(kList), nullptr, TRUE);
    if (document_) {
        document_->put_CurrentRange(nullptr);
        document_->NotifyChanged();
    }
    load_controls();
    mark_dirty();
}

// Adds a range over all slots and rows. The first range of an empty collection becomes the current
// one; a later one is just listed, and the selection stays where it was.
void CPrintRangesProp::add_range()
{
    if (!usable()) return;
    SHORT before = 0;
    ranges_->get_Count(&before);
    platform::ComPtr<IUnknown> made;
    if (FAILED(document_->AddPrintRange(0, last_slot_, 0, last_row_, made.put()))) return;
    if (before == 0 && made) {
        current_ = made.query<IPrintRange>();
        document_->put_CurrentRange(made.get());
        // Must precede fill_list and load_controls, which both go by index_.
        ranges_->FindIndex(made.get(), &index_);
        fill_list();
        load_controls();
    } else {
        fill_list();
    }
    enable_after_refill();
    mark_dirty();
}

void CPrintRangesProp::delete_range()
{
    if (index_ < 0 || !current_) {
        const std::u16string text(ranges_page::message_text(ranges_page::kChooseToDelete));
        AfxMessageBox(text, MB_OK | MB_ICONSTOP);
        return;
    }
    // Only S_OK counts as deleted; on any other result the selection and the list stay as they
    // are.
    if (document_ && document_->DeletePrintRange(current_.get(), TRUE) == S_OK) {
        current_ = nullptr;
        index_ = -1;
        platform::ComPtr<IUnknown> now;
        // The document decides what is current after a deletion, so the page asks it instead of
        // picking a neighbour. The index has to be looked up anew because later members may have
        // moved.
        if (SUCCEEDED(document_->get_CurrentRange(now.put())) && now) {
            current_ = now.query<IPrintRange>();
            if (current_) ranges_->FindIndex(current_.get(), &index_);
            // A range that is not in the collection is treated like none, keeping index_ and
            // current_ in step.
            if (index_ < 0) index_ = -1, current_ = nullptr;
        }
        fill_list();
        load_controls();
        enable_after_refill();
    }
    mark_dirty();
}

// Asks how far to go before and after, lets the document generate monthly or weekly ranges over
// the scale's dates, then reloads the page from the result.
void CPrintRangesProp::generate(bool monthly)
{
    if (!usable()) return;
    // Covers the modal dialog and the refill until the method returns.
    Quiet quiet(*this);
    // The selected range's pending edits reach it before the generation reloads the controls.
    apply_now();
    INT_PTR answer = 0;
    LONG before = 0, after = 0;
    if (monthly) {
        CMonthGenDlg dialog;
        // Monthly generation proposes no additional months; the weekly dialog below starts with
        // one week on either side.
        dialog.months_before = 0;
        dialog.months_after = 0;
        answer = dialog.DoModal(GetActiveWindow());
        before = dialog.months_before;
        after = dialog.months_after;
    } else {
        CWeekGenDlg dialog;
        dialog.prev_week = 1;
        dialog.next_week = 1;
        answer = dialog.DoModal(GetActiveWindow());
        before = dialog.prev_week;
        after = dialog.next_week;
    }
    // Cancelling generates nothing, but the edits applied above stay applied.
    if (answer != IDOK) return;
    DATE start = 0, end = 0;
    scale_->get_StartDate(&start);
    scale_->get_EndDate(&end);
    if (monthly) {
        document_->put_IsPrevMonth(before);
        document_->put_IsNextMonth(after);
        // With time unit 0 the end handed over is one day later: a scale end of 31 March is passed
        // as 1 April.
        if (time_unit_ == 0) end += 1;
        document_->GenerateMonthlyRange(start, end, TRUE);
    } else {
        document_->put_IsPrevWeek(before);
        document_->put_IsNextWeek(after);
        document_->GenerateWeeklyRange(start, end, TRUE);
    }
    // The selection follows the document's current range, which the generation may have changed.
    current_ = nullptr;
    index_ = -1;
    platform::ComPtr<IUnknown> now;
    if (SUCCEEDED(document_->get_CurrentRange(now.put())) && now) {
        current_ = now.query<IPrintRange>();
        if (current_) ranges_->FindIndex(current_.get(), &index_);
        if (index_ < 0) index_ = -1, current_ = nullptr;
    }
    fill_list();
    load_controls();
    enable_after_refill();
    mark_dirty();
}

// Checks a newly chosen slot or row and stores it. Three rules hold the dates together: the
// managed start is not before the start, the managed end not after the end, and the managed span
// covers at least min_span_. A refused choice returns early, before the page is marked changed.
void CPrintRangesProp::combo_changed(int id)
{
    const LONG v = static_cast<LONG>(SendDlgItemMessage(id, CB_GETCURSEL));
    // The box reports -1 when nothing is selected.
    if (v < 0) return;
    switch (id) {
    case kManagedStart:
        if (linked_) return;
        // With a minimum of 6 and a managed end at slot 20, slot 14 is the latest start accepted
        // and 15 is refused.
        if (v > managed_end_ - min_span_) {
            refuse(ranges_page::kOutsideSpan);
            select_combo(kManagedStart, managed_start_);
            return;
        }
        if (v < start_) {
            refuse(ranges_page::kOutsideSpan);
            // Too early is corrected to the range's own start instead of going back to the
            // previous choice.
            managed_start_ = start_;
            select_combo(kManagedStart, managed_start_);
            return;
        }
        managed_start_ = v;
        break;
    case kManagedEnd:
        if (linked_) return;
        if (v - min_span_ < managed_start_) {
            refuse(ranges_page::kOutsideSpanEnd);
            select_combo(kManagedEnd, managed_end_);
            return;
        }
        managed_end_ = v;
        // A managed end past the range is cut back to the range's end with just a beep, and the
        // change still counts as an edit.
        if (v > end_) {
            MessageBeep(0);
            managed_end_ = end_;
            select_combo(kManagedEnd, managed_end_);
        }
        break;
    case kStartDate:
        // Measured against the managed end, not the range's end: the managed span lies inside the
        // range, so its end is the tighter limit.
        if (v > managed_end_ - min_span_) {
            refuse(ranges_page::kOutsideSpan);
            select_combo(kStartDate, start_);
            return;
        }
        start_ = v;
        // Unlinked, the managed start moves only when the new start has passed it. With a managed
        // start of 10, a start of 8 leaves it alone and a start of 12 pulls it to 12.
        if (linked_ || v > managed_start_) {
            managed_start_ = v;
            select_combo(kManagedStart, managed_start_);
        }
        break;
    case kEndDate:
        if (v - min_span_ < managed_start_) {
            refuse(ranges_page::kOutsideSpanEnd);
            select_combo(kEndDate, end_);
            return;
        }
        end_ = v;
        // The mirror case: an end that falls before the managed end takes it along.
        if (linked_ || v < managed_end_) {
            managed_end_ = v;
            select_combo(kManagedEnd, managed_end_);
        }
        break;
    case kStartRow:
        // Equal rows are allowed, which gives a range of a single row.
        if (v > end_row_) {
            refuse(ranges_page::kRowAboveEnd);
            select_combo(kStartRow, start_row_);
            return;
        }
        start_row_ = static_cast<SHORT>(v);
        break;
    case kEndRow:
        if (v < start_row_) {
            refuse(ranges_page::kRowBelowStart);
            select_combo(kEndRow, end_row_);
            return;
        }
        end_row_ = static_cast<SHORT>(v);
        break;
    default:
        return;
    }
    mark_dirty();
}

// Keeps the header row at or above the footer row by pulling the box just changed to the other
// one's value. With the footer at 3, choosing header 5 gives 3.
void CPrintRangesProp::header_footer_changed(int id)
{
    const auto v = static_cast<SHORT>(SendDlgItemMessage(id, CB_GETCURSEL));
    if (id == kHeader) {
        header_ = v;
        // A footer of -1 means none is set and does not limit the header.
        if (footer_ >= 0 && footer_ < header_) {
            header_ = footer_;
            select_combo(kHeader, header_);
        }
    } else {
        footer_ = v;
        if (footer_ < header_) {
            footer_ = header_;
            select_combo(kFooter, footer_);
        }
    }
    mark_dirty();
}

// Moves the start or end date to a month or week boundary. From 15 March, a later month step takes
// the start to 1 April and an earlier one to 1 March. The boundary found is the first day of a
// period, while an end date names the last day included, so the end side subtracts one day.
void CPrintRangesProp::spin(int id, int delta)
{
    mark_dirty();
    if (!document_ || !scale_) return;
    const bool month = id == kStartMonthSpin || id == kEndMonthSpin;
    const bool start_side = id == kStartMonthSpin || id == kStartWeekSpin;
    const bool later = delta >= 1;
    DATE d = 0, first = 0, last = 0;
    // The boundary arithmetic needs calendar days, so the slot becomes a date here and GetID turns
    // the result back into a slot.
    scale_->GetTime(start_side ? start_ : end_, show_holiday_, &d);
    scale_->get_StartDate(&first);
    scale_->get_EndDate(&last);
    const long long day = ranges_page::day_of(d);
    const long long lo = ranges_page::day_of(first), hi = ranges_page::day_of(last);
    long long moved = 0;
    if (later) {
        moved = ranges_page::boundary_after(day, month);
        // An end on 31 March first reaches 1 April, then 1 May, and the subtraction below makes it
        // 30 April. A single step would return to 31 March.
        if (!start_side) moved = ranges_page::boundary_after(moved, month);
        moved = std::min(moved, hi);
    } else {
        // Bounded by the scale's first day. For the end side the day is subtracted after this.
        moved = std::max(ranges_page::boundary_before(day, month), lo);
    }
    if (!start_side) moved -= 1;
    LONG slot = 0;
    scale_->GetID(static_cast<DATE>(moved), show_holiday_, &slot);
    if (start_side) {
        if (slot < 0) MessageBeep(0), slot = 0;
        if (slot > managed_end_) MessageBeep(0), slot = end_;
        // start_ is assigned after this check, so a refusal leaves both the field and the box as
        // they were.
        if (slot > managed_end_ - min_span_) {
            refuse(ranges_page::kOutsideSpan);
            return;
        }
        start_ = slot;
        select_combo(kStartDate, start_);
        if (linked_ || managed_start_ < start_) {
            managed_start_ = start_;
            select_combo(kManagedStart, managed_start_);
        }
    } else {
        // An end before the managed start gets a beep; one that is merely too close to it gets the
        // message below.
        if (slot < 0 || slot < managed_start_) {
            MessageBeep(0);
            return;
        }
        if (slot - min_span_ < managed_start_) {
            refuse(ranges_page::kOutsideSpan);
            return;
        }
        end_ = slot;
        select_combo(kEndDate, end_);
        if (linked_ || end_ < managed_end_) {
            managed_end_ = end_;
            select_combo(kManagedEnd, managed_end_);
        }
    }
    // A spin step is written to the range at once, whereas a choice in a box waits for the next
    // apply.
    apply_now();
    mark_dirty();
}

// Routes the toolbar, name, check box, combo and button commands. Returning true ends the
// handling; ids not listed go to the base page.
bool CPrintRangesProp::OnCommand(WORD id, WORD code, HWND control)
{
    switch (id) {
    case kWholeRange:
        choose_whole_range();
        return true;
    case kAdd:
        add_range();
        return true;
    case kDelete:
        delete_range();
        return true;
    case kMonthly:
    case kWeekly:
        generate(id == kMonthly);
        return true;
    case kAutoRelocate:
        if (initialising()) return true;
        // The toolbar has already toggled the button, so its state is read back and not flipped
        // here.
        auto_relocate_ = SendDlgItemMessage(NetPropPage::kToolbar, TB_ISBUTTONCHECKED, kAutoRelocate) != 0;
        mark_dirty();
        return true;
    case kName:
        if (code == EN_SETFOCUS) {
            OpenIme(control);
            return true;
        }
        // One edit raises both codes, and the second pass just repeats the same update.
        if (code != EN_UPDATE && code != EN_CHANGE) return true;
        if (initialising()) return true;
        name_ = GetDlgItemText(kName).substr(0, ranges_page::kMaxName);
        // The list entry follows the typing, while the range itself gets the name in OnApply.
        if (index_ >= 0) {
            LVITEMW entry{};
            entry.iSubItem = 0;
            entry.pszText = reinterpret_cast<LPWSTR>(name_.data());
            SendDlgItemMessage(kList, LVM_SETITEMTEXTW, static_cast<WPARAM>(index_), reinterpret_cast<LPARAM>(&entry));
        }
        mark_dirty();
        return true;
    case kLinked:
        if (code != BN_CLICKED || initialising()) return true;
        linked_ = IsDlgButtonChecked(kLinked) == BST_CHECKED;
        // Linking copies the dates into the managed span. Unlinking keeps the values as a starting
        // point and opens their boxes for input.
        if (linked_) {
            managed_start_ = start_;
            managed_end_ = end_;
            select_combo(kManagedStart, managed_start_);
            select_combo(kManagedEnd, managed_end_);
        }
        EnableDlgItem(kManagedStart, !linked_);
        EnableDlgItem(kManagedEnd, !linked_);
        mark_dirty();
        return true;
    case kStartDate:
    case kEndDate:
    case kStartRow:
    case kEndRow:
    case kManagedStart:
    case kManagedEnd:
        if (code == CBN_SELCHANGE && !initialising()) combo_changed(id);
        return true;
    case kHeader:
    case kFooter:
        if (code == CBN_SELCHANGE && !initialising()) header_footer_changed(id);
        return true;
    case kClearHeader:
    case kClearFooter:
        // The value is set directly, without header_footer_changed, so clearing one side leaves
        // the other alone.
        if (code != BN_CLICKED) return true;
        (id == kClearHeader ? header_ : footer_) = -1;
        select_combo(id == kClearHeader ? kHeader : kFooter, -1);
        mark_dirty();
        return true;
    default:
        return NetPropPage::OnCommand(id, code, control);
    }
}

bool CPrintRangesProp::OnNotify(int id, NMHDR* nm, LRESULT& result)
{
    if (!nm) return NetPropPage::OnNotify(id, nm, result);
    if (id == kList) {
        if (nm->code == LVN_ITEMCHANGED && !initialising()) {
            const auto* change = reinterpret_cast<const NMLISTVIEW*>(nm);
            // The exclusive or leaves the bits that changed, so a notice about focus alone does
            // not reload the page.
            if ((change->uNewState ^ change->uOldState) & LVIS_SELECTED) selection_changed();
        } else if (nm->code == NM_CLICK && !initialising()) {
            // A click on no entry below the last one chooses the whole range; an empty list has
            // no last entry, and the click does nothing.
            const auto* click = reinterpret_cast<const NMITEMACTIVATE*>(nm);
            const int count = static_cast<int>(SendDlgItemMessage(kList, LVM_GETITEMCOUNT));
            if (click->iItem < 0 && count > 0) choose_whole_range();
        }
        result = 0;
        return true;
    }
    if (nm->code == UDN_DELTAPOS &&
        (id == kStartMonthSpin || id == kEndMonthSpin || id == kStartWeekSpin || id == kEndWeekSpin)) {
        const auto* change = reinterpret_cast<const NMUPDOWN*>(nm);
        // The result is set either way, so the position also stays put while the page is
        // initialising.
        if (!initialising()) spin(id, change->iDelta);
        result = 1;  // the spin's own position stays where it is
        return true;
    }
    return NetPropPage::OnNotify(id, nm, result);
}

// Writes the page's fields to the current range, if there is one, and then the shared settings to
// the document. Results of the single calls are not checked, and S_OK is returned in any case.
HRESULT CPrintRangesProp::OnApply()
{
    if (current_) {
        platform::Bstr name(name_);
        current_->put_Name(name.get());
        current_->put_StartID(start_);
        current_->put_EndID(end_);
        current_->put_IsSync(linked_ ? 1 : 0);
        // A linked range gets no managed slots from the page, just the sync flag set above.
        if (!linked_) {
            current_->put_ManagedStartID(managed_start_);
            current_->put_ManagedEndID(managed_end_);
        }
        current_->put_HeadingPosition(0, start_row_);
        current_->put_HeadingPosition(1, end_row_);
        // Comes after the dates, flag and rows are in place, so the recalculation sees the new
        // values.
        current_->RecalcDays();
    }
    // Outside the test for a range, because these settings also apply when the whole range is
    // selected. The notification comes last, after everything has been written.
    if (document_) {
        document_->put_IsAutoRelocate(auto_relocate_ ? 1 : 0);
        document_->put_PrintHeaderPosition(header_);
        document_->put_PrintFooterPosition(footer_);
        document_->NotifyChanged();
    }
    return S_OK;
}

}  // namespace schedra
