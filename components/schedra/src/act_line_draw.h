#pragma once
// CQLine2Draw: what the activity's drawing pages share. It holds the line whose colour the line
// samples use and the suite's draw helper, fills the line kind, line width and line form lists,
// and draws their owner-drawn items (and the gradient and hatch swatches of the bar page):
// - width entries: the entry's text, then a line as wide as the entry in the line's colour;
// - kind entries: the entry's text, then a sample of a fresh line object of that kind;
// - form entries: the form's glyph at the right, merged onto the item, and its name;
// - gradients and hatchings in the box's fill colour, black without a box.
#include <platform/com/com_ptr.h>
#include <platform/gdi/types.h>
#include <platform/ui/types.h>

#include <penline/iqline2.h>
#include <penline/iveltadrawhelper.h>

namespace schedra {

class CQLine2Draw {
public:
    static constexpr int kKindList = 1042, kWidthList = 204, kFormList = 1041;
    static constexpr int kKinds = 6, kWidths = 10, kForms = 6;
    static constexpr int kGradients = 8, kHatches = 6;

    // The line form written for an entry (5 without a selection) and the entry shown for a
    // shape (-1: none shows it; the reversed both-fixed form 4 shows as both fixed).
    static SHORT FormValue(int entry);
    static int FormEntry(SHORT shape);
    // The width of the sample line of a width entry, in pixels.
    static int WidthSamplePixels(int entry);

    CQLine2Draw();
    virtual ~CQLine2Draw();
    CQLine2Draw(const CQLine2Draw&) = delete;
    CQLine2Draw& operator=(const CQLine2Draw&) = delete;

    IQLine2* attribute_line() const noexcept { return line_.get(); }
    IVeltaDrawHelper* draw_helper() const noexcept { return helper_.get(); }

protected:
    // Creates the draw helper when the page has none; false when it cannot be made.
    bool make_draw_helper();
    // Fills the kind, width and form lists of the page with their entries.
    static void fill_line_lists(HWND page);
    // Fills a list with `count` entries of empty text (the swatch lists).
    static void fill_empty(HWND list, int count);

    // The owner-drawn items of the lists; an item with a negative index draws nothing.
    void draw_kind_item(const DRAWITEMSTRUCT& dis) const;
    void draw_width_item(const DRAWITEMSTRUCT& dis) const;
    void draw_form_item(const DRAWITEMSTRUCT& dis) const;
    static void draw_gradient_item(const DRAWITEMSTRUCT& dis, COLORREF colour);
    static void draw_hatch_item(const DRAWITEMSTRUCT& dis, COLORREF colour);

    // The attribute line's colour, black without one.
    COLORREF line_colour() const;

    platform::ComPtr<IQLine2> line_;
    platform::ComPtr<IVeltaDrawHelper> helper_;

private:
    HBITMAP glyphs_ = nullptr;
};

}  // namespace schedra
