#pragma once
// The form renderer: every draw object of a form by its kind, with its text or date, the guide
// lines on the paper, and the paint of the view (grey around the paper, the paper, the grid, the
// objects and the other guides). Coordinates are form units; the caller maps the context first
// (tablon_mapping.h). Pens, brushes and fonts are the objects' own.
#include <platform/com/com_ptr.h>
#include <platform/gdi/owner.h>
#include <platform/gdi/types.h>

#include <array>
#include <functional>
#include <string_view>
#include <sysquote/iqsysobj.h>
#include <tablonstore/iqdrawobj.h>
#include <tablonstore/itablondocument.h>

#include "tablon_mapping.h"

struct ITablonSystem;

namespace tablonpane {

// Text placement flags: 1 centred, 2 right-aligned, 4 vertically centred, 8 bottom-aligned; 16
// is always set.
constexpr UINT kTextCentre = 1, kTextRight = 2, kTextMiddle = 4, kTextBottom = 8, kTextAlways = 16;
// The placement flags of an object's TextAlign value.
UINT text_flags(SHORT text_align);

// Draws `text` into `rect`, one line per line feed (empty lines skipped), each clipped to the
// rectangle, `line_height` apart (the device's default font height when ≤ 0).
void draw_form_text(HDC dc, std::u16string_view text, const RECT* rect, UINT flags, int line_height);

// The placing of the guide lines (form units).
struct GuideGeometry {
    LONG paper_width = 2970, paper_height = 2100;
    LONG grid_width = 50, grid_height = 50;
    RECT margins{0, 0, 0, 0};  // left, top, right, bottom printer margins
    SheetLayout layout;
};

// The four guide pens the view keeps (0 grid, 1 margin, 2 centre, 3 sheet division), made from
// the form-editor defaults' line attributes; a line the defaults do not give keeps its default pen.
class GuidePens {
public:
    GuidePens();
    void load(ITablonSystem* system);
    HPEN pen(int index) const { return pens_[static_cast<size_t>(index)].get(); }
    COLORREF colour(int index) const { return colours_[static_cast<size_t>(index)]; }

private:
    void set(int index, SHORT style, SHORT width, COLORREF colour);
    std::array<platform::GdiOwner<HPEN>, 4> pens_;
    std::array<COLORREF, 4> colours_{};
};

class FormRenderer {
public:
    // Called after an object is drawn when it is selected (and editable): the selection marks.
    using SelectionMark = std::function<void(HDC, IQDrawObj*)>;

    // Reads the kind of target from the context: old-style or enhanced metafile, or neither.
    void set_target(HDC dc);
    bool metafile() const { return metafile_; }
    bool enhanced() const { return enhanced_; }
    bool old_metafile() const { return metafile_ && !enhanced_; }

    // Every object of the form from the back to the front; `mark` runs for each drawn object it
    // accepts (null: none).
    void draw_document(HDC dc, ITablonDocument* document, const SelectionMark& mark = {});
    void draw_object(HDC dc, IQDrawObj* object);

    void draw_grid(HDC dc, const GuideGeometry& g, HPEN pen) const;
    void draw_margins(HDC dc, const GuideGeometry& g, HPEN pen) const;
    void draw_centre(HDC dc, const GuideGeometry& g, HPEN pen) const;
    void draw_sheet_division(HDC dc, const GuideGeometry& g, HPEN pen, COLORREF colour) const;

private:
    void draw_shape(HDC dc, IQDrawObj* object, SHORT kind, const RECT& r, bool corner);
    void draw_arc(HDC dc, SHORT arc_type, const RECT& r);
    void draw_text_of(HDC dc, IQDrawObj* object, SHORT kind, bool system, bool with_text, SHORT sys_id, IQSysObj* host,
                      const RECT& r);
    void run_path(HDC dc, int count);

    // One point and one type array for every path.
    std::array<POINT, 16> points_{};
    std::array<BYTE, 16> types_{};
    bool metafile_ = false, enhanced_ = false;
};

// The view's paint: what it reads of the view.
struct PaintRequest {
    ITablonDocument* document = nullptr;
    PaperView view;
    GuideGeometry guides;
    const GuidePens* pens = nullptr;
    bool can_edit = true;
    bool grid = true, printer_offset = true, center_line = true, multi_paper = true;
    bool outside = false;          // drawing for a host or a printer rather than the window
    const RECT* bounds = nullptr;  // the outside target rectangle
    FormRenderer::SelectionMark mark;
};

// Paints the view: without a form the grey client; else the mapping, the grey around the paper,
// the paper, the grid, the objects, the margins, the centre lines and the sheet division. Writes
// the effective zoom back into `request.view.scale` in whole-page mode.
void paint_form(FormRenderer& renderer, HDC dc, const RECT& client, PaintRequest& request);

}  // namespace tablonpane
