#pragma once
// The property pages of a form's draw objects. Each edits the first object the frame hands it
// (queried for IQDrawObj): it reads the element into a working copy and its controls when its
// dialog is made, keeps its rules live while the user edits, and writes the controls back through
// the element's setters on Apply. Without an element a page shows its kind's defaults and writes
// nothing. QDrawLineProp edits lines, QDrawRectProp boxes, ellipses and texts, QDrawDateProp
// dates, QDrawArcProp sectors, QDrawObjProp embedded objects and pictures, QDrawObjPropEx the
// drawing field of a host (its pages list it), QDrawGroupProp groups.
#include <platform/com/com_ptr.h>
#include <platform/ui/propertypage.h>

#include <string>
#include <sysquote/iqsysobj.h>
#include <tablonstore/iqdrawobj.h>

namespace tablonstore {

// The controls the pages share; an identifier means the same on every page that has it.
namespace page_ids {
inline constexpr int kEditGuard = 201, kSysList = 203, kFormatLabel = 204, kSpin1 = 205, kRectUrl = 206, kSpin2 = 207,
                     kLeft = 208, kTop = 209, kRight = 210, kBottom = 211, kRectUrlCheck = 212, kText = 214,
                     kFrame = 215, kFill = 216, kCornerX = 217, kCornerY = 218, kWithText = 220, kLineKind = 221,
                     kLineWidth = 222, kUrlCheck = 223, kUrl = 224, kCorner = 225, kFormat = 226, kArc = 228,
                     kSector = 229, kChord = 230, kAlignFirst = 231, kAlignLast = 239, kPrintDate = 242, kDate = 243,
                     kDateFormat = 244, kSample = 249;
}

// The width list: entry to width (0.1 mm), a stored width to the entry that shows it (-1: none),
// the entry's label, and its sample pen (pixels, colour).
SHORT line_width_of_entry(int entry);
int line_width_entry(int width);
std::u16string line_width_label(int entry);
int line_width_sample(int entry);
COLORREF line_width_sample_colour(int entry);
// The alignment button of a stored alignment (231 for a value that is none of the nine) and back.
int alignment_button(SHORT align);
SHORT alignment_of_button(int id);

// The default form font: the user's form defaults' FormFont. E_INVALIDARG for a null pointer,
// else the first failing result of making the defaults, loading them and reading the font.
HRESULT GetDefaultFormFont(IFontDisp** font);

// What a page shows, as read from the element (or its kind's defaults).
struct DrawPageWork {
    SHORT kind = 0;
    LONG system = 0;
    SHORT sys_id = -1;
    RECT rect{0, 0, 0, 0};
    LONG fill = 0, frame = 0, with_text = 0, corner = 0, print_date = 0, with_url = 0, edit = 1;
    SHORT line_type = 0, line_width = 1;
    COLORREF sample_colour = 0;  // the frame colour the line-kind samples are drawn in
    std::u16string text, url, format;
    SHORT align = 0, corner_x = 0, corner_y = 0, arc_type = 0;
    DATE date = 0;
};

// What every page does the same way: the element, the lists and their drawing, the position
// fields, the frame, URL and corner rules, the input-method rule and the dirty mark.
template <typename Derived> class DrawPropPage : public platform::ui::PropertyPageImpl<Derived> {
public:
    const DrawPageWork& work() const noexcept { return work_; }
    IQDrawObj* element() const noexcept { return element_.get(); }

protected:
    DrawPropPage(platform::ui::DialogTemplate tmpl, const char16_t* title, const char16_t* doc);
    ~DrawPropPage() override = default;

    // Takes the first object's IQDrawObj; false without one.
    bool take_element();
    // Reads FrameColor, LineType and LineWidth when the element draws a frame; otherwise the
    // working copy holds kind 0, width 1 and black.
    void read_lines(bool frame);
    // Fills both lists and selects the working copy's entries when `select`.
    void fill_lists(bool select);
    void select_lists(bool select);
    void show_position();
    // The four fields as a rectangle on the element's paper: false, after a message that names
    // the range and with the first wrong field focused, when one holds no whole number or a
    // coordinate off the paper (an element there could be neither seen nor clicked), or when
    // the rectangle of a box is inside out (PositionInverted).
    bool read_checked_position(RECT& rect);
    // The frame rule: the fill, corner and list controls follow "枠線".
    void frame_rule(bool with_fill, bool with_corner);
    // The URL edit follows its check box; unchecking empties it.
    void url_rule();
    // The text edit and the alignment buttons follow "文字列".
    void text_rule();
    // Writes the line kind (unless none is selected and `zero_when_none` is off) and width.
    void apply_lines(bool zero_when_none);
    // Dialog creation ends here: the filled controls marked the page, which starts clean.
    void finish_creation();
    void mark() { this->SetDirty(true); }

    // The handlers every page shares; a page's own OnCommand runs after these.
    bool OnCommand(WORD id, WORD code, HWND control) override;
    bool OnNotify(int id, NMHDR* nm, LRESULT& result) override;
    bool OnDrawItem(int id, DRAWITEMSTRUCT* dis) override;
    bool OnMeasureItem(int id, MEASUREITEMSTRUCT* mis) override;
    // A click on one of the page's check boxes or buttons.
    virtual bool on_click(int id) = 0;

    platform::ComPtr<IQDrawObj> element_;
    DrawPageWork work_;
    int url_check_ = 0, url_edit_ = 0;  // the page's URL controls, none when 0
    bool url_takes_ime_rule_ = true;    // the URL edit switches the input method off
    bool corners_ = false;              // the page has the corner fields
    bool alignment_ = false;            // the page has the alignment buttons
};

class QDrawLineProp final : public DrawPropPage<QDrawLineProp> {
public:
    QDrawLineProp();

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    HRESULT OnApply() override;
    bool on_click(int id) override;
};

class QDrawRectProp final : public DrawPropPage<QDrawRectProp> {
public:
    QDrawRectProp();

protected:
    BOOL OnInitDialog() override;
    HRESULT OnApply() override;
    bool on_click(int id) override;
    void rules();

private:
    platform::ComPtr<IQSysObj> host_;  // the host of a system text
};

class QDrawDateProp final : public DrawPropPage<QDrawDateProp> {
public:
    QDrawDateProp();

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    bool OnNotify(int id, NMHDR* nm, LRESULT& result) override;
    HRESULT OnApply() override;
    bool on_click(int id) override;

private:
    void rules();
    void show_sample();
    void show_date();
    platform::ComPtr<IQSysObj> host_;
};

class QDrawArcProp final : public DrawPropPage<QDrawArcProp> {
public:
    QDrawArcProp();

protected:
    BOOL OnInitDialog() override;
    HRESULT OnApply() override;
    bool on_click(int id) override;

private:
    void rules();
};

// The object page and the custom-element page (`custom`: the system-item list and SysID).
template <bool Custom> class DrawObjectPage final : public DrawPropPage<DrawObjectPage<Custom>> {
public:
    DrawObjectPage();

protected:
    BOOL OnInitDialog() override;
    HRESULT OnApply() override;
    bool on_click(int id) override;

private:
    void list_rule();
    void fill_system_items();
};
using QDrawObjProp = DrawObjectPage<false>;
using QDrawObjPropEx = DrawObjectPage<true>;

class QDrawGroupProp final : public DrawPropPage<QDrawGroupProp> {
public:
    QDrawGroupProp();

protected:
    BOOL OnInitDialog() override;
    HRESULT OnApply() override;
    bool on_click(int id) override;
};

}  // namespace tablonstore
