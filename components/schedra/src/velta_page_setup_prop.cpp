/*
 * Builds the page-setup property page in code and moves its settings between the project's
 * document, its print form and the dialog. OnInitDialog loads them into members and shows them,
 * OnCommand turns edits and clicks into changes of those members, and OnApply writes the members
 * back. The values depend on one another in a chain: paper size, frame, available width, then unit
 * width and units per page, so a change early in the chain has to be carried on to its end. The
 * page's own writes to its fields raise the same notifications as typing, so they are made while
 * the initialising flag is up.
 */
#include "velta_page_setup_prop.h"

#include <platform/com/memory.h>
#include <platform/com/runtime.h>
#include <platform/gdi/api.h>
#include <platform/gdi/owner.h>
#include <platform/text/format.h>
#include <platform/ui/controls.h>
#include <platform/ui/imagelist.h>
#include <platform/ui/service.h>

#include <algorithm>
#include <chronoruler/iqtimescale.h>
#include <cmath>
#include <optional>
#include <schedra/iprintrange.h>
#include <schedra/iqsheetdc.h>
#include <tablonstore/iqdrawobj.h>

#include "form_area.h"
#include "page_division.h"
#include "schedra_strings.h"

namespace schedra {

namespace page_setup {

using platform::ui::control;
using platform::ui::ControlKind;
using platform::ui::ControlSpec;
using K = CVeltaPageSetupProp;
namespace s = strings;

// Shared by the captions and group boxes, which the code never addresses again.
constexpr int kLabel = -1;
constexpr LONG kSmallestPaper = 100;  // 10 mm
constexpr int kIconWidth = 16, kIconHeight = 15;

std::u16string text(std::u16string_view v)
{
    return std::u16string(v);
}

// Positions and sizes are in dialog units, so the layout follows the dialog's font. The order of
// the list matters too: it is the tab order, and it decides which edit a spin button attaches to.
platform::ui::DialogTemplate page_template()
{
    platform::ui::DialogTemplate t;
    t.cx = 285;
    t.cy = 185;
    t.style = WS_CHILD;
    const DWORD number = ES_AUTOHSCROLL | WS_TABSTOP;
    // These are not automatic radio buttons: a click checks nothing by itself. OnCommand sets
    // mode_ and set_mode_controls then moves the mark, so the mark and the mode change together.
    const DWORD radio = BS_RADIOBUTTON | WS_TABSTOP;
    // UDS_AUTOBUDDY attaches a spin to the control just before it, so each spin must directly
    // follow its edit in the list. UDS_SETBUDDYINT writes the new number into that edit, whose
    // notification then runs the same code as typing. UDS_NOTHOUSANDS keeps out separators, at
    // which GetDlgItemInt would stop reading.
    const DWORD spin = UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS | UDS_NOTHOUSANDS;
    t.controls = {
        control(kLabel, ControlKind::GroupBox, 7, 4, 271, 50, text(s::kSetupPaperGroup)),
        control(kLabel, ControlKind::Static, 14, 18, 50, 8, text(s::kSetupPaperLabel), SS_LEFT),
        control(K::kPaper, ControlKind::ComboBoxEx, 66, 15, 110, 120, {}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
        control(kLabel, ControlKind::Static, 182, 18, 52, 8, text(s::kSetupPrinterPaperLabel), SS_LEFT),
        control(K::kPrinterPaper, ControlKind::Static, 182, 30, 92, 8, text(s::kSetupPrinterPaper), SS_LEFT),
        control(kLabel, ControlKind::Static, 14, 37, 30, 8, text(s::kSetupSizeLabel), SS_LEFT),
        control(kLabel, ControlKind::Static, 46, 37, 12, 8, text(s::kSetupHeightLabel), SS_LEFT),
        control(K::kPaperHeight, ControlKind::Edit, 60, 35, 32, 12, {}, number),
        control(kLabel, ControlKind::Static, 94, 37, 20, 8, text(s::kSetupMillimetres), SS_LEFT),
        control(kLabel, ControlKind::Static, 118, 37, 12, 8, text(s::kSetupWidthLabel), SS_LEFT),
        control(K::kPaperWidth, ControlKind::Edit, 132, 35, 32, 12, {}, number),
        control(kLabel, ControlKind::Static, 166, 37, 20, 8, text(s::kSetupMillimetres), SS_LEFT),

        control(kLabel, ControlKind::GroupBox, 7, 58, 271, 30, text(s::kSetupFrameGroup)),
        control(kLabel, ControlKind::Static, 14, 72, 10, 8, text(s::kSetupLeft), SS_LEFT),
        control(K::kFrameLeft, ControlKind::Edit, 26, 70, 40, 12, {}, number),
        control(kLabel, ControlKind::Static, 80, 72, 10, 8, text(s::kSetupTop), SS_LEFT),
        control(K::kFrameTop, ControlKind::Edit, 92, 70, 40, 12, {}, number),
        control(kLabel, ControlKind::Static, 146, 72, 10, 8, text(s::kSetupRight), SS_LEFT),
        control(K::kFrameRight, ControlKind::Edit, 158, 70, 40, 12, {}, number),
        control(kLabel, ControlKind::Static, 212, 72, 10, 8, text(s::kSetupBottom), SS_LEFT),
        control(K::kFrameBottom, ControlKind::Edit, 224, 70, 40, 12, {}, number),

        control(kLabel, ControlKind::GroupBox, 7, 92, 271, 88, text(s::kSetupUnitsGroup)),
        control(kLabel, ControlKind::Static, 14, 105, 48, 8, text(s::kSetupUnitsLabel), SS_LEFT),
        control(K::kUnitsText, ControlKind::Static, 64, 105, 200, 8, text(s::kSetupAllUnits), SS_LEFT),
        control(K::kByWidth, ControlKind::Button, 14, 119, 96, 10, text(s::kSetupByWidth), radio | WS_GROUP),
        control(K::kUnitWidth, ControlKind::Edit, 112, 118, 44, 12, {}, number),
        control(K::kUnitWidthSpin, ControlKind::UpDown, 156, 118, 10, 12, {}, spin),
        control(kLabel, ControlKind::Static, 160, 120, 40, 8, text(s::kSetupWidthUnit), SS_LEFT),
        control(K::kByCount, ControlKind::Button, 14, 134, 96, 10, text(s::kSetupByCount), radio),
        control(K::kUnitCount, ControlKind::Edit, 112, 133, 44, 12, {}, number),
        control(K::kUnitCountSpin, ControlKind::UpDown, 156, 133, 10, 12, {}, spin),
        control(kLabel, ControlKind::Static, 160, 135, 40, 8, text(s::kSetupCountUnit), SS_LEFT),
        control(K::kByFont, ControlKind::Button, 14, 149, 150, 10, text(s::kSetupByFont), radio),
        control(K::kOnePage, ControlKind::Button, 14, 164, 128, 10, text(s::kSetupOnePage), radio),
        control(K::kFitPaper, ControlKind::Button, 144, 161, 128, 14, text(s::kSetupFitPaper),
                BS_PUSHBUTTON | WS_TABSTOP),
    };
    return t;
}

// A sheet of paper with its top right corner turned down.
void draw_paper_icon(HDC dc, int left, int)
{
    platform::GdiOwner<HBRUSH> white(CreateSolidBrush(RGB(255, 255, 255)));
    // Declared after the brush, so the selection ends before the brush it refers to is deleted.
    platform::GdiSelection brush(dc, white.get());
    const POINT outline[] = {{left + 3, 1}, {left + 9, 1}, {left + 13, 5}, {left + 13, 14}, {left + 3, 14}};
    Polygon(dc, outline, 5);
    // The two strokes inside the outline draw the fold, joining both ends of the slanted corner
    // edge.
    MoveToEx(dc, left + 9, 1, nullptr);
    LineTo(dc, left + 9, 5);
    LineTo(dc, left + 13, 5);
}

// Scales value by to/from and rounds to the nearest integer, halves away from zero. The product is
// formed in double because it could overflow a LONG. A left edge of 200 going from a paper 2970
// wide to one 4200 wide gives 282.8, so 283. from must not be zero; scale_frame checks that first.
LONG round_scaled(LONG value, LONG to, LONG from)
{
    return static_cast<LONG>(std::llround(static_cast<double>(value) * to / from));
}

// The project's print form; its paper, aspect and schedule frame are reached through the form's
// own interface and its system draw object's.
platform::ComPtr<IUnknown> form_of(IPlanwork* document)
{
    // An empty pointer stands for both a missing document and a failed call, so callers need just
    // one test before they use the form.
    platform::ComPtr<IUnknown> form;
    if (!document || FAILED(document->get_Form(form.put()))) return {};
    return form;
}

// The rectangle of the form's system draw object 0; nullopt when the form has none.
std::optional<RECT> read_frame(IUnknown* form)
{
    const auto object = FindFormSysObject(form, 0);
    if (!object) return std::nullopt;
    RECT rc{};
    if (auto draw = object.query<IQDrawObj>(); draw && SUCCEEDED(draw->GetPosition(&rc))) return rc;
    return std::nullopt;
}

// Does nothing when the form has no system draw object 0 or the object lacks the interface. rc is
// taken by value because SetPosition wants a pointer to a modifiable rectangle.
void write_frame(IUnknown* form, RECT rc)
{
    const auto object = FindFormSysObject(form, 0);
    if (auto draw = object ? object.query<IQDrawObj>() : platform::ComPtr<IQDrawObj>()) draw->SetPosition(&rc);
}

// Asks the document for another of its interfaces. The result is empty without a document or when
// the interface is not supported, so callers test the pointer instead of an HRESULT.
template <typename Face> platform::ComPtr<Face> face_of(IPlanwork* document)
{
    platform::ComPtr<Face> face;
    if (document) document->QueryInterface(uuidof<Face>(), face.put_void());
    return face;
}

bool same_rect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace page_setup

// Needed because an edit control sends its notifications while SetDlgItemInt is still running:
// without the flag, a correction written by a handler would enter OnCommand again as if the user
// had typed it. Instances may nest, and the flag drops with the outermost one that raised it.
class CVeltaPageSetupProp::Quiet {
public:
    // was_ has to be read before the flag is raised. Inside OnInitDialog it is already up, so the
    // destructor leaves it up and the rest of the initialisation stays quiet.
    explicit Quiet(CVeltaPageSetupProp& page) : page_(page), was_(page.initialising()) { page_.begin_initialising(); }
    ~Quiet()
    {
        if (!was_) page_.resume_handling();
    }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

private:
    CVeltaPageSetupProp& page_;
    bool was_;
};

CVeltaPageSetupProp::CVeltaPageSetupProp()
    : NetPropPage(page_setup::page_template(), std::u16string(strings::kPageSetup),
                  std::u16string(strings::kPageSetup)),
      paper_icon_(CreatePageImages(page_setup::kIconWidth, page_setup::kIconHeight, 1, &page_setup::draw_paper_icon))
{
    // The page stays usable without the printer service. printer_ is then empty, the paper list
    // stays empty and take_paper_selection returns at once, while the frame and unit settings
    // still work.
    if (FAILED(CoCreateInstance(presetta::kSpooleryServiceClass, nullptr, CLSCTX_INPROC_SERVER,
                                uuidof<ISpooleryService>(), printer_.put_void())) ||
        !printer_) {
        printer_.reset();
        AfxMessageBox(strings::kNoPrinterService, MB_OK);
    }
}

CVeltaPageSetupProp::~CVeltaPageSetupProp()
{
    // The combo box merely borrows the image list through CBEM_SETIMAGELIST; the page owns it and
    // frees it here.
    if (paper_icon_) ImageList_Destroy(paper_icon_);
}

// The width left for time units is the frame's width less the item field. With a frame from 200 to
// 2770 and an item field of 170 it is 2400. A frame narrower than the field, or one with its edges
// crossed, gives 0 rather than a negative width. Call it after any change of frame_ or
// item_field_width_.
void CVeltaPageSetupProp::update_available_width()
{
    available_width_ = std::max<LONG>(0, frame_.right - item_field_width_ - frame_.left);
}

// Loads the members from the document, its form and its sheet; what cannot be read keeps its
// former value, except that a missing frame becomes an empty one. The available width comes last
// but one because it needs both the frame and the item field, and the unit width is derived from
// it.
void CVeltaPageSetupProp::read_document()
{
    document_ = first_object<IPlanwork>();
    fit_variant_ = false;
    if (document_) {
        SHORT mode = 2;
        // Stored mode 4 is shown as mode 3 with fit_variant_ set, so that OnApply can write 4
        // back. Values outside 0 to 4 become 2, the mode by font size.
        if (SUCCEEDED(document_->get_PageSetMode(&mode))) {
            if (mode >= 0 && mode <= 3)
                mode_ = mode;
            else if (mode == 4)
                mode_ = 3, fit_variant_ = true;
            else
                mode_ = 2;
        }
    }
    if (auto form = page_setup::form_of(document_.get())) {
        // A form that reports no paper leaves the current size, at first 2970 by 2100, which is A4
        // landscape. A missing frame becomes all zeros, which show_frame takes as nothing to edit.
        const SIZE paper = ReadFormPaper(form.get()).value_or(SIZE{paper_width_, paper_height_});
        paper_width_ = paper.cx;
        paper_height_ = paper.cy;
        frame_ = page_setup::read_frame(form.get()).value_or(RECT{});
    }
    // Remembers what the form holds now. OnApply compares against these copies and leaves the
    // paper or the frame alone when it has not changed.
    paper_width_written_ = paper_width_;
    paper_height_written_ = paper_height_;
    frame_written_ = frame_;
    if (auto sheet = page_setup::face_of<IQSheetDC>(document_.get())) {
        sheet->get_UnitPerPage(&units_per_page_);
        sheet->get_rawItemFieldWidth(&item_field_width_);
        sheet->get_MinColumnUnitWidth(TRUE, &min_unit_width_);
    }
    update_available_width();
    // The stored count is the source and the width follows from it: 2400 available and 30 units
    // give 80. A count below 1 would divide by zero or make no sense, so the smallest unit width
    // is used.
    unit_width_ = units_per_page_ >= 1 ? available_width_ / units_per_page_ : min_unit_width_;
}

BOOL CVeltaPageSetupProp::OnInitDialog()
{
    // From here to end_initialising, notifications from the fields being filled neither change the
    // members nor mark the page as changed.
    begin_initialising();
    read_document();
    SendDlgItemMessage(kPaper, CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(paper_icon_));
    fill_papers();
    if (printer_) {
        LONG id = 0;
        // Looks up the list entry for the form's paper size; if there is none, selected_paper_
        // keeps its value, at first the first entry. CB_SETCURSEL sends no CBN_SELCHANGE, so
        // take_paper_selection has to be called explicitly below.
        if (SUCCEEDED(printer_->GetLogPaperID(paper_width_, paper_height_, &id)))
            selected_paper_ = static_cast<SHORT>(id);
        SendDlgItemMessage(kPaper, CB_SETCURSEL, selected_paper_);
    }
    take_paper_selection();
    show_frame();

    total_units_ = 0;
    platform::ComPtr<IUnknown> range;
    platform::ComPtr<IPrintRange> current;
    if (document_ && SUCCEEDED(document_->get_CurrentRange(range.put())) && range &&
        SUCCEEDED(range->QueryInterface(IID_IPrintRange, current.put_void())) && current) {
        // These defaults make the count 0 if neither ID can be read. Both ends belong to the
        // range, so IDs 10 to 39 give 30 units. Without a current range the sheet's column count
        // is used instead.
        LONG first = 0, last = -1;
        current->get_StartID(&first);
        current->get_EndID(&last);
        total_units_ = last - first + 1;
    } else if (auto sheet = page_setup::face_of<IQSheetDC>(document_.get())) {
        sheet->get_Columns(TRUE, &total_units_);
    }
    // The 32-bit message is used because widths and counts need not fit the 16-bit range of
    // UDM_SETRANGE.
    SendDlgItemMessage(kUnitCountSpin, UDM_SETRANGE32, 1, total_units_);
    SendDlgItemMessage(kUnitWidthSpin, UDM_SETRANGE32, min_unit_width_, available_width_);

    set_mode_controls();
    recalculate_units();
    end_initialising();
    return TRUE;
}

// Keeps the position in the combo box equal to the printer service's paper index, which the other
// methods rely on when they pass a selection to GetLogPaperSize.
void CVeltaPageSetupProp::fill_papers()
{
    HWND box = GetDlgItem(kPaper);
    SendMessage(box, CB_RESETCONTENT, 0, 0);
    if (printer_) {
        printer_->put_PhysPaperOnly(FALSE);
        LONG count = 0;
        printer_->GetLogPaperCount(&count);
        // Paper indices are SHORT here, so the count is limited to what the loop variable can
        // reach. The last paper is the custom one: with 12 papers custom_paper_ is 11, and with
        // none it is -1, which matches no selection.
        count = std::clamp<LONG>(count, 0, 0x7FFF);
        custom_paper_ = static_cast<SHORT>(count - 1);
        for (SHORT i = 0; i < count; ++i) {
            platform::Bstr name;
            printer_->GetLogPaperName(i, name.put());
            std::u16string shown = name.str();
            // A paper without a name still gets an entry; skipping it would shift the indices of
            // those after it.
            if (shown.empty()) shown = strings::kUnknownPaper;
            COMBOBOXEXITEM item{};
            item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE;
            // -1 appends the item at the end of the list.
            item.iItem = -1;
            item.pszText = reinterpret_cast<LPWSTR>(shown.data());
            item.iImage = item.iSelectedImage = 0;
            SendMessage(box, CBEM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
        }
    }
}

// Takes over the combo box's selection. A listed paper brings its own size, and outside
// initialisation the frame is scaled to it and the units are recalculated. The custom paper keeps
// the current size and opens the two size fields for typing, which OnApply reads.
void CVeltaPageSetupProp::take_paper_selection()
{
    if (!printer_) return;
    selected_paper_ = static_cast<SHORT>(SendDlgItemMessage(kPaper, CB_GETCURSEL));
    // The first test keeps an empty selection (-1) from counting as custom when custom_paper_ is
    // -1 as well.
    custom_ = selected_paper_ >= 0 && selected_paper_ == custom_paper_;
    EnableDlgItem(kPaperWidth, custom_);
    EnableDlgItem(kPaperHeight, custom_);
    if (!custom_) {
        const LONG old_width = paper_width_, old_height = paper_height_;
        LONG width = 0, height = 0;
        if (SUCCEEDED(printer_->GetLogPaperSize(selected_paper_, &width, &height))) {
            paper_width_ = width;
            paper_height_ = height;
        }
        if (!initialising()) {
            // scale_frame comes first, as it also renews the available width from which the units
            // are then calculated.
            scale_frame(old_width, old_height);
            recalculate_units();
            mark_dirty();
        }
    }
    {
        Quiet quiet(*this);
        // The fields show whole millimetres, rounded to the nearest: 2794 becomes 279 and 2795
        // becomes 280. The members keep the exact tenths.
        SetDlgItemInt(kPaperWidth, (paper_width_ + 5) / 10, true);
        SetDlgItemInt(kPaperHeight, (paper_height_ + 5) / 10, true);
    }
    platform::Bstr physical;
    printer_->GetPhysPaperName(paper_width_, paper_height_, physical.put());
    SetDlgItemText(kPrinterPaper, physical.str());
}

void CVeltaPageSetupProp::scale_frame(LONG from_width, LONG from_height)
{
    // A paper without a size has nothing to scale from: the frame stays.
    if (from_width > 0 && from_height > 0) {
        frame_.left = page_setup::round_scaled(frame_.left, paper_width_, from_width);
        frame_.right = page_setup::round_scaled(frame_.right, paper_width_, from_width);
        frame_.top = page_setup::round_scaled(frame_.top, paper_height_, from_height);
        frame_.bottom = page_setup::round_scaled(frame_.bottom, paper_height_, from_height);
    }
    show_frame();
}

// Shows frame_ in its four fields and renews the available width. It does not recalculate the
// units; callers do that once they have finished with the frame.
void CVeltaPageSetupProp::show_frame()
{
    {
        Quiet quiet(*this);
        SetDlgItemInt(kFrameLeft, frame_.left, true);
        SetDlgItemInt(kFrameTop, frame_.top, true);
        SetDlgItemInt(kFrameRight, frame_.right, true);
        SetDlgItemInt(kFrameBottom, frame_.bottom, true);
    }
    // A form without a schedule frame has nothing to edit.
    const bool any = frame_.left || frame_.top || frame_.right || frame_.bottom;
    for (int id : {kFrameLeft, kFrameTop, kFrameRight, kFrameBottom})
        EnableDlgItem(id, any);
    update_available_width();
}

// Runs on each update of a frame field and reads all four, an empty one as 0. Edges beyond the
// paper are pulled back and shown corrected: on a paper 2970 wide, a right edge of 3100 becomes
// 2970. Just the left and right edges affect the width for units, so the others skip the
// recalculation.
void CVeltaPageSetupProp::frame_edited(int id)
{
    RECT rc{GetDlgItemInt(kFrameLeft, nullptr, true), GetDlgItemInt(kFrameTop, nullptr, true),
            GetDlgItemInt(kFrameRight, nullptr, true), GetDlgItemInt(kFrameBottom, nullptr, true)};
    {
        Quiet quiet(*this);
        auto correct = [this](LONG& value, LONG corrected, int edit) {
            value = corrected;
            SetDlgItemInt(edit, value, true);
        };
        if (rc.left < 0) correct(rc.left, 0, kFrameLeft);
        if (rc.right > paper_width_) correct(rc.right, paper_width_, kFrameRight);
        if (rc.top < 0) correct(rc.top, 0, kFrameTop);
        if (rc.bottom > paper_height_) correct(rc.bottom, paper_height_, kFrameBottom);
    }
    frame_ = rc;
    update_available_width();
    if (id == kFrameLeft || id == kFrameRight) recalculate_units();
    mark_dirty();
}

void CVeltaPageSetupProp::unit_width_edited()
{
    LONG width = GetDlgItemInt(kUnitWidth, nullptr, true);
    const LONG read = width;
    if (width < min_unit_width_)
        width = min_unit_width_;
    else if (width > available_width_)
        width = available_width_;
    // The field is rewritten only if the value was corrected, since setting the text moves the
    // caret away from where the user is typing.
    if (width != read) {
        Quiet quiet(*this);
        SetDlgItemInt(kUnitWidth, width, true);
    }
    unit_width_ = width;
    recalculate_units();
    mark_dirty();
}

// Keeps the count between 1 and the number of units to print: with 30 units, 45 becomes 30 and an
// empty field, read as 0, becomes 1.
void CVeltaPageSetupProp::unit_count_edited()
{
    LONG count = GetDlgItemInt(kUnitCount, nullptr, true);
    const LONG read = count;
    if (count < 1)
        count = 1;
    else if (count > total_units_)
        count = total_units_;
    if (count != read) {
        Quiet quiet(*this);
        SetDlgItemInt(kUnitCount, count, true);
    }
    units_per_page_ = count;
    recalculate_units();
    mark_dirty();
}

bool CVeltaPageSetupProp::has_slack() const
{
    // The helper takes pointers to its values, so it gets local copies and the question leaves the
    // page's own numbers unchanged.
    LONG width = unit_width_, count = total_units_, rest = 0;
    return HasLargePageRemainder(mode_, available_width_, item_field_width_, &width, &count, &rest) != FALSE;
}

// Makes the radio buttons, fields and spins agree with mode_: the field that is the mode's input
// is open and the others are closed. Modes 0 and 1 keep the numbers reached so far as their
// starting point.
void CVeltaPageSetupProp::set_mode_controls()
{
    switch (mode_) {
    case 0:
        CheckRadioButton(kByWidth, kOnePage, kByWidth);
        EnableDlgItem(kUnitWidth, true);
        EnableDlgItem(kUnitCount, false);
        EnableDlgItem(kFitPaper, false);
        break;
    case 1:
        CheckRadioButton(kByWidth, kOnePage, kByCount);
        EnableDlgItem(kUnitWidth, false);
        EnableDlgItem(kUnitCount, true);
        EnableDlgItem(kFitPaper, false);
        break;
    case 3:
        CheckRadioButton(kByWidth, kOnePage, kOnePage);
        EnableDlgItem(kUnitWidth, false);
        EnableDlgItem(kUnitCount, false);
        EnableDlgItem(kFitPaper, has_slack());
        break;
    default:
        // Any value other than 0, 1 and 3 ends here and is stored as 2. This mode takes nothing
        // from the fields, so its units are calculated at once.
        mode_ = 2;
        CheckRadioButton(kByWidth, kOnePage, kByFont);
        EnableDlgItem(kUnitWidth, false);
        EnableDlgItem(kUnitCount, false);
        EnableDlgItem(kFitPaper, false);
        recalculate_units();
        break;
    }
    EnableDlgItem(kUnitWidthSpin, mode_ == 0);
    EnableDlgItem(kUnitCountSpin, mode_ == 1);
}

void CVeltaPageSetupProp::recalculate_units()
{
    // The mode's inputs: the unit width (0), the units per page (1), or the smallest unit width
    // and every unit to print (2 and 3).
    LONG width = mode_ == 0 || mode_ == 1 ? unit_width_ : min_unit_width_;
    LONG count = mode_ == 0 || mode_ == 1 ? units_per_page_ : total_units_;
    LONG rest = 0;
    // width and count go in as the mode's inputs and come back as the resulting split, so both
    // members are taken from them afterwards.
    SplitLengthIntoPages(mode_, available_width_, &width, &count, &rest);
    unit_width_ = width;
    units_per_page_ = count;
    {
        Quiet quiet(*this);
        // The field that is the mode's own input is not rewritten, which leaves the caret and the
        // text being typed alone.
        if (mode_ != 1) SetDlgItemInt(kUnitCount, units_per_page_, true);
        if (mode_ != 0) SetDlgItemInt(kUnitWidth, unit_width_, true);
    }
    // Days unless the time scale reports kind 1, hours, or kind 2, minutes; those two name the
    // step as well.
    std::u16string unit(strings::kUnitDay);
    if (auto scale = page_setup::face_of<IQTimeScale>(document_.get())) {
        SHORT kind = 0, step = 1;
        scale->get_TimeUnit(&kind);
        scale->get_TimeScale(&step);
        if (kind == 1) unit = platform::format_checked(strings::kUnitHours, static_cast<int>(step));
        if (kind == 2) unit = platform::format_checked(strings::kUnitMinutes, static_cast<int>(step));
    }
    // The shown count is capped at the total, so a page with room for 40 units of a range of 30
    // reads as 30 of 30.
    SetDlgItemText(kUnitsText,
                   platform::format_checked(strings::kUnitsShown,
                                            {static_cast<long long>(std::min(units_per_page_, total_units_)),
                                             static_cast<long long>(total_units_), std::u16string_view(unit)}));
}

// Has the helper compute a paper size from the mode's inputs, then selects the matching paper in
// the list and brings the frame and controls into line. The old size is saved first because the
// frame is scaled from it.
void CVeltaPageSetupProp::fit_paper()
{
    const LONG old_width = paper_width_, old_height = paper_height_;
    LONG width = mode_ == 0 || mode_ == 1 ? unit_width_ : min_unit_width_;
    LONG count = mode_ == 0 || mode_ == 1 ? units_per_page_ : total_units_;
    LONG rest = 0, paper_width = paper_width_, paper_height = paper_height_;
    CheckPaperSizeLimit(mode_, available_width_, item_field_width_, &width, &count, &rest, &paper_width, &paper_height);
    unit_width_ = width;
    units_per_page_ = count;
    {
        Quiet quiet(*this);
        SetDlgItemInt(kUnitWidth, unit_width_, true);
        SetDlgItemInt(kUnitCount, units_per_page_, true);
    }
    paper_width_ = paper_width;
    paper_height_ = paper_height;
    if (printer_) {
        // If no listed paper has the computed size, the custom entry is selected, which keeps that
        // size as it is.
        LONG id = custom_paper_;
        if (FAILED(printer_->GetLogPaperID(paper_width_, paper_height_, &id))) id = custom_paper_;
        SendDlgItemMessage(kPaper, CB_SETCURSEL, id);
        // The paper of the new size takes its own size, and with it the frame, from the size the
        // computation produced; the frame then follows from the size before it.
        take_paper_selection();
    }
    if (!initialising()) scale_frame(old_width, old_height);
    set_mode_controls();
    mark_dirty();
}

bool CVeltaPageSetupProp::OnCommand(WORD id, WORD code, HWND control)
{
    switch (id) {
    case kPaper:
        if (code == CBN_SELCHANGE && !initialising()) take_paper_selection();
        return true;
    case kFrameLeft:
    case kFrameTop:
    case kFrameRight:
    case kFrameBottom:
    case kUnitWidth:
    case kUnitCount:
    case kPaperWidth:
    case kPaperHeight:
        // Closes the input method on entering a number field.
        if (code == EN_SETFOCUS) {
            CloseIme(control);
            return true;
        }
        // A typed paper size is just noted as a change here; OnApply reads and checks it, so
        // half-typed numbers are not corrected and do not scale the frame.
        if ((id == kPaperWidth || id == kPaperHeight) && code == EN_CHANGE) {
            if (!initialising()) mark_dirty();
            return true;
        }
        if (code != EN_UPDATE || initialising()) return true;
        if (id == kUnitWidth)
            unit_width_edited();
        else if (id == kUnitCount)
            unit_count_edited();
        else if (id != kPaperWidth && id != kPaperHeight)
            frame_edited(id);
        return true;
    case kByWidth:
    case kByCount:
    case kByFont:
    case kOnePage:
        if (code != BN_CLICKED || initialising()) return true;
        mode_ = static_cast<SHORT>(id == kByWidth ? 0 : id == kByCount ? 1 : id == kByFont ? 2 : 3);
        set_mode_controls();
        if (mode_ == 3) recalculate_units();
        mark_dirty();
        return true;
    case kFitPaper:
        // The leftover is tested again at the click, because the units may have changed since the
        // button was last enabled.
        if (code == BN_CLICKED && !initialising() && mode_ == 3 && has_slack()) fit_paper();
        return true;
    default:
        return NetPropPage::OnCommand(id, code, control);
    }
}

// Writes the mode, the paper, the frame and the units per page in that order. A custom paper is
// first read from its fields, as typing there has not changed the members.
HRESULT CVeltaPageSetupProp::OnApply()
{
    if (custom_) {
        // The fields hold millimetres and the members tenths, so 297 becomes 2970. A typed 5
        // becomes 50, is raised to 100 and is shown as 10, and the user is told of the correction.
        LONG width = 10 * static_cast<LONG>(GetDlgItemInt(kPaperWidth, nullptr, true));
        LONG height = 10 * static_cast<LONG>(GetDlgItemInt(kPaperHeight, nullptr, true));
        const LONG typed_width = width, typed_height = height;
        width = std::clamp(width, page_setup::kSmallestPaper, kMaxPaperSize);
        height = std::clamp(height, page_setup::kSmallestPaper, kMaxPaperSize);
        paper_width_ = width;
        paper_height_ = height;
        if (width != typed_width || height != typed_height) {
            {
                Quiet quiet(*this);
                SetDlgItemInt(kPaperWidth, width / 10, true);
                SetDlgItemInt(kPaperHeight, height / 10, true);
            }
            const std::u16string message(strings::kPaperCorrected), caption(strings::kPaperCorrectedCaption);
            MessageBox(hwnd(), reinterpret_cast<LPCWSTR>(message.c_str()), reinterpret_cast<LPCWSTR>(caption.c_str()),
                       MB_OK);
        }
    }
    // Mode 3 goes back as 4 if the document was read with 4; the other modes are written as they
    // are.
    if (document_) document_->put_PageSetMode(fit_variant_ && mode_ == 3 ? 4 : mode_);
    if (auto form = page_setup::form_of(document_.get())) {
        if (paper_width_ != paper_width_written_ || paper_height_ != paper_height_written_) {
            // The question appears only when the paper has changed. Updating the written copies
            // afterwards keeps a second Apply from asking again.
            const bool resize_text = AfxMessageBox(strings::kResizeTextToo, MB_YESNO | MB_ICONQUESTION) == IDYES;
            if (auto face = FormFace(form.get())) face->SetAspect(paper_width_, paper_height_, resize_text ? 1 : 0);
            paper_width_written_ = paper_width_;
            paper_height_written_ = paper_height_;
        }
        if (!page_setup::same_rect(frame_, frame_written_)) {
            page_setup::write_frame(form.get(), frame_);
            frame_written_ = frame_;
        }
    }
    if (auto sheet = page_setup::face_of<IQSheetDC>(document_.get())) sheet->put_UnitPerPage(units_per_page_);
    return S_OK;
}

}  // namespace schedra
