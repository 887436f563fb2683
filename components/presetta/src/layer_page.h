#pragma once
// What the two layer drawing pages share: the seven layer display values of the system
// defaults, the controls that edit them (cell lists drawn by the draw helper, the date-text and
// holiday lists, the leader alignment), the frames of the cells and the sample, and the drawing
// of the leader cells.
#include <platform/com/com_ptr.h>
#include <platform/ui/dialog.h>

#include <array>
#include <optional>
#include <penline/iveltadrawhelper.h>
#include <presetta/iveltasystem.h>
#include <vector>

namespace presetta {

struct LayerChoices {
    SHORT display_mode = -1;
    SHORT text_mode = -1;
    SHORT text_format = -1;
    SHORT holiday_style = -1;
    SHORT leader_type = -1;
    SHORT leader_style = -1;
    SHORT leader_align = -1;

    void read(IVeltaSystem* system);
    // Puts the seven values in their fixed order.
    void write(IVeltaSystem* system) const;
};

class LayerControls {
public:
    static constexpr int kDisplayList = 1041;
    static constexpr int kTextList = 1042;
    static constexpr int kFormat = 1044;
    static constexpr int kHoliday = 1179;
    static constexpr int kLeaderTypeList = 126;
    static constexpr int kLeaderStyleList = 101;
    static constexpr int kAlignLeft = 1075;
    static constexpr int kAlignCentre = 1076;
    static constexpr int kAlignRight = 1077;
    static constexpr int kSample = 1043;

    // The shared controls, with a display list of `display_cells` cells; the sample below them
    // is `sample_height` dialog units high.
    static void add_controls(std::vector<platform::ui::ControlSpec>& controls, int display_cells);

    explicit LayerControls(platform::ui::Dialog& page);

    // Set while the page fills its controls: what they report then is not the user's choice.
    bool opening = false;

    IVeltaDrawHelper* helper() const { return helper_.get(); }
    IVeltaSystem* system() const { return system_.get(); }
    LayerChoices& values() { return values_; }

    // The first object that is the system defaults object; nothing when none is.
    void find_system(const std::vector<platform::ComPtr<IUnknown>>& objects);
    void release();

    // Fills the lists with their cells (carrying `display_data` in the display list) and selects
    // the values; `display_cell` is the display list's cell to select.
    void fill(std::span<const SHORT> display_data, int display_cell);
    // A shared control changed: answers true when it was one of them (its value is taken).
    bool on_command(WORD id, WORD code);
    void repaint(std::initializer_list<int> ids, bool at_once = false) const;

    // Draws a cell of one of the two leader lists; false for other controls.
    bool draw_leader_cell(const DRAWITEMSTRUCT& dis) const;
    // Shrinks the rectangle by 2 pixels, draws the frame, and shrinks it by the margin (5 for a
    // cell, 10 for the sample); the background becomes transparent.
    RECT frame(HDC dc, RECT rect, bool sample) const;
    // A selected cell of a list gets its circle.
    void mark_selected(const DRAWITEMSTRUCT& dis) const;
    // A cell is as high as its list.
    bool measure_cell(int id, MEASUREITEMSTRUCT* mis) const;
    // The four cell lists paint on the light-grey brush (WM_CTLCOLORLISTBOX): true when answered.
    bool list_color(UINT msg, LPARAM control, LRESULT& result) const;

private:
    platform::ui::Dialog& page_;
    platform::ComPtr<IVeltaDrawHelper> helper_;
    platform::ComPtr<IVeltaSystem> system_;
    LayerChoices values_;
};

}  // namespace presetta
