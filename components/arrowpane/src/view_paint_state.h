#pragma once
// What the painters of the network view keep between paints: the off-screen picture (made at
// the first paint with a document and made again, larger, when the control grows beyond it),
// the bar heights in pixels of the last paint and the marked calendar column.
#include <platform/gdi/api.h>
#include <platform/gdi/owner.h>
#include <platform/gdi/types.h>

#include <cstdint>
#include <penline/iqrect2.h>
#include <schedra/iprojact.h>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "view_geometry.h"

namespace arrowpane {

// What became of one activity in a pass: not shown by the visibility rules, drawn, or passed
// over because nothing it draws could reach the clip.
enum class ActivityPaint { Hidden, Drawn, OffClip };

// The clip box a pass tests activities against (with the kind of clip GetClipBox answered), the
// line height of the pass's font and, in the main pass, the widest of the characters of date
// figures in it (0 when not measured).
struct ActivityCull {
    RECT clip{0, 0, 0, 0};
    int clip_kind = 0;
    LONG line_height = 0;
    LONG widest_figure = 0;
    // In the holiday pass: for each strip of kHolidayStrip pixels across the clip box from its
    // left edge, over its full height, whether it meets the clip (none when not made).
    std::vector<unsigned char> holiday_strips;
};
inline constexpr LONG kHolidayStrip = 16;
// Fills the holiday strips of `cull` (its clip box and kind set) from the context's clip, for a
// mapping that only moves points; leaves them empty otherwise.
void KeepHolidayStrips(HDC hdc, ActivityCull& cull);
// Whether the context's clip meets the band from `left` to `right` over the full height of the
// clip box of `cull`, as RectVisible answers, from the strips where they tell.
bool HolidayBandMeetsClip(HDC hdc, LONG left, LONG right, const ActivityCull& cull);

// One activity of a layer as the first walk over the layer's activities in a paint found it, for
// the walks after it in the same paint: whether it shows by the visibility rules and, when both
// its nodes were found, the points of its ends (-1 until a walk has asked); and whether it runs
// across holidays (-1 until a walk has asked).
struct ActivitySeen {
    platform::ComPtr<IProjAct> act;
    POINT p1{0, 0};
    POINT p2{0, 0};
    signed char shows = -1;
    signed char across = -1;
    // What the ends' nodes let the line do: 1 start at a half node, 2 end at one; -1 not asked.
    signed char ends = -1;
    // The activity's line style as the paint of serial line_style_paint (0: none) read it.
    SHORT line_style = 0;
    unsigned line_style_paint = 0;
};

// The pens and brush of one value of an activity's box attribute, within one pass over a
// layer's activities. Every activity has an attribute of its own, and most hold one of a few
// values: each value's pens are made once, by the first attribute that holds it (the owner,
// whose cache keeps them until the pass ends), and lent to the activities after it.
struct SharedPens {
    struct Key {
        SHORT line_style = 0, line_width = 0;
        OLE_COLOR line_colour = 0;
        SHORT hide_type = -1;  // -1: the normal pen
        SHORT brush = 0;       // 0: none, 1: the attribute's fill, 2: the null brush
        SHORT pattern = 0, pattern_ext = 0;
        OLE_COLOR fore = 0;
        bool operator==(const Key&) const = default;
    };
    struct Entry {
        Key key;
        HGDIOBJ pen = nullptr;
        HGDIOBJ brush = nullptr;
        COLORREF colour = 0;
        SHORT width = 1;
        platform::ComPtr<IQRect2> owner;
    };
    std::vector<Entry> entries;

    // The owners' caches give their pens back.
    void clear()
    {
        for (Entry& entry : entries)
            if (entry.owner) entry.owner->ClearCache();
        entries.clear();
    }
    SharedPens() = default;
    SharedPens(const SharedPens&) = delete;
    SharedPens& operator=(const SharedPens&) = delete;
    ~SharedPens() { clear(); }
};

struct ViewPaintState {
    platform::GdiOwner<HDC> memory_dc;
    platform::GdiOwner<HBITMAP> picture;  // selected into memory_dc while it lives
    platform::GdiOwner<HBITMAP> scratch;  // work surface of blends and inverting fills
    platform::GdiOwner<HDC> work_dc;      // holds the scratch picture while both live
    HGDIOBJ work_before = nullptr;
    HGDIOBJ picture_before = nullptr;  // what memory_dc held before the picture
    SIZE size{0, 0};
    int bar_height1 = 0;  // pixels
    int bar_height2 = 0;
    LONG marked_column = -1;  // the calendar column marked in the header, none at first
    // While the panes are drawn: every node the visibility updates of this paint placed, so that
    // the activities' ends are read without asking their nodes again.
    NodesSeen nodes_seen;
    // Also while the panes are drawn: for each layer (by identity) the nodes its visibility update
    // did not find outside the network, in the layer's order; the nodes' pass walks only these.
    std::unordered_map<IUnknown*, std::vector<platform::ComPtr<IUnknown>>> nodes_to_draw;
    // Also while the panes are drawn: for each layer (by identity) its activities in order, as the
    // holiday pass met them, so that the main pass neither walks the collection again nor asks an
    // activity's ends twice.
    std::unordered_map<IUnknown*, std::vector<ActivitySeen>> acts_seen;
    // The layers (by identity) whose visibility answer this paint made or kept: their walks are
    // kept with the answer when the paint ends.
    std::vector<IUnknown*> walks_to_keep;
    // Also while the panes are drawn: for each layer (by identity) whose index answered, the
    // activities that can show in the network, in the layer's order; the passes walk only these.
    std::unordered_map<IUnknown*, std::vector<IUnknown*>> acts_to_walk;
    // Also while the panes are drawn: in the activity font, a width no character's advance
    // exceeds and the widest of the date figures' characters; 0 when not measured.
    LONG text_char_bound = 0;
    LONG figure_width = 0;
    // Whether paints and hit tests search the layers' indexes (off: they walk every object, as
    // a check of the indexed answers).
    bool use_layer_index = true;
    // The network's rectangle of this paint, against which its nodes are placed.
    RECT network{0, 0, 0, 0};
    // Kept from one paint to the next, for each layer (by identity) whose index answered: the
    // generation of its network and the rectangle of the last paint, and the nodes that paint
    // placed. A node's point is kept by the node and read by hit tests and marks between
    // paints; a paint that places only what can show places these again as well, so that no
    // node keeps a point inside the network that it no longer has. With another generation or
    // rectangle every node is placed.
    struct LayerPlacement {
        unsigned long long generation = 0;
        RECT rect{0, 0, 0, 0};
        std::vector<IUnknown*> placed;  // members of the layer while the generation holds
    };
    std::unordered_map<IUnknown*, LayerPlacement> placements;
    // Kept from one paint to the next, for each layer (by identity) with a progress line: the
    // points the line passed through, one for each activity of the line's list (has_point 0
    // where the activity gave none), with what they were worked out of: the networks' inputs
    // generation, the sheet's mapping of columns and rows and the row height. While those and
    // the list stand, a paint draws the line through these points without asking the
    // activities and their nodes again.
    struct ProgressLineKept {
        ULONGLONG inputs = 0;
        LONG row_height = 0;
        std::vector<LONG> sheet;
        std::vector<IUnknown*> acts;  // members of the line's list while the generation holds
        std::vector<POINT> points;
        std::vector<unsigned char> has_point;
    };
    std::unordered_map<IUnknown*, ProgressLineKept> progress_lines;
    // The sheet's screen mapping of this paint (see CProjView::sheet_mapping), made once when
    // first asked.
    std::vector<LONG> sheet_map;
    bool sheet_map_made = false;
    // Kept from one paint to the next, for each layer (by identity) whose index answered: what
    // its visibility update gave the paint (the nodes it placed with their points, the nodes to
    // draw and the activities to walk) and what that was worked out of. While those stand the
    // nodes hold the points and marks that update gave them, and a paint takes its answer
    // without placing them again.
    struct VisibilityKept {
        ULONGLONG inputs = 0;
        ULONGLONG generation = 0;
        // The count of fresh node placings by any view once this one's were made.
        ULONGLONG placings = 0;
        RECT rect{0, 0, 0, 0};
        LONG reach = 0, text_char_bound = 0, figure_width = 0;
        bool same_sheet = false;
        std::vector<LONG> sheet;
        // Borrowed, as the index lends them: members of the layer while the inputs stand.
        std::vector<std::pair<IUnknown*, NodeSeen>> seen;
        std::vector<IUnknown*> to_draw;
        std::vector<IUnknown*> acts;
        // The walk of `acts` by the paint that last gave this answer: what each activity's ends
        // and its crossing of holidays read is among the inputs, so the next paint takes them.
        std::vector<ActivitySeen> walked;
    };
    std::unordered_map<IUnknown*, VisibilityKept> visibilities;
    // The sizes of texts measured in the activity font of the main pass, by text, kept from one
    // paint to the next while that font, the device's resolution and its mapping stay: a paint
    // measures the names and date figures of every activity it shows. Answered only while the
    // pass's font (`selected`) is the context's.
    struct TextSizes {
        LOGFONTW font{};
        int dpi = 0;
        int map_mode = 0;
        HGDIOBJ selected = nullptr;
        // Texts of up to kInline characters (names and date figures, as a rule) are kept in
        // one table of cells that each hold the text itself: a lookup reads one cell, where a
        // map would read its bucket, its node and the text apart, each elsewhere in memory.
        // Longer texts are kept in `longer`.
        struct Cell {
            static constexpr std::size_t kInline = 23;
            std::uint64_t hash = 0;
            std::uint16_t length = kEmpty;  // kEmpty: a free cell
            char16_t text[kInline]{};
            SIZE size{0, 0};
            static constexpr std::uint16_t kEmpty = 0xFFFF;
        };
        std::vector<Cell> cells;  // a power of two of them, at most half used; or none
        std::size_t cells_used = 0;
        std::unordered_map<std::u16string, SIZE> longer;

        const SIZE* find(std::u16string_view text) const;
        void put(std::u16string_view text, SIZE size);
        std::size_t size() const { return cells_used + longer.size(); }
        void clear()
        {
            cells.clear();
            cells_used = 0;
            longer.clear();
        }
    };
    TextSizes text_sizes;
    // While a layer's activities are drawn: their pens, shared by value (not with share_pens
    // off, which makes each activity's own, as a check of the shared ones).
    SharedPens* shared_pens = nullptr;
    bool share_pens = true;
    // Whether the holiday pass leaves the arrowheads to the main pass, which draws each whole
    // over its part (off: both passes draw them, as a check).
    bool heads_in_main_pass_only = true;
    // While a visibility update is kept: every node it placed, as placed.
    std::vector<std::pair<IUnknown*, NodeSeen>>* placing = nullptr;
    // Kept from one paint to the next, for each activity marked (by the pointer of its face):
    // the region of its status mark, ready to clip the inversion, with everything the helper
    // made it of. Making the region (a polygon turned into rectangles) costs more than the
    // inversion itself on a dense network, and nearly every mark comes again unchanged: a paint
    // takes a kept region whose inputs all stand, and drops the regions it did not mark.
    struct MarkRegion {
        // The helper's settings that shape the region, the ends, the mark's grown width and
        // where the context puts its logical points (device offset and window origin).
        struct Key {
            POINT p1{0, 0}, p2{0, 0};
            SHORT line_style = 0, line_shape = 0, arrow_weight = 0, grown = 0;
            SHORT disp_mode = 0, node_radius = 0, bar_offset = 0, bar_height = 0;
            LONG unit_height = 0, slant = 0, std_x = 0, std_y = 0;
            POINT device{0, 0};
            LONG dy = 0;
            bool operator==(const Key& o) const
            {
                return p1.x == o.p1.x && p1.y == o.p1.y && p2.x == o.p2.x && p2.y == o.p2.y &&
                       line_style == o.line_style && line_shape == o.line_shape && arrow_weight == o.arrow_weight &&
                       grown == o.grown && disp_mode == o.disp_mode && node_radius == o.node_radius &&
                       bar_offset == o.bar_offset && bar_height == o.bar_height && unit_height == o.unit_height &&
                       slant == o.slant && std_x == o.std_x && std_y == o.std_y && device.x == o.device.x &&
                       device.y == o.device.y && dy == o.dy;
            }
        };
        Key key;
        platform::GdiOwner<HRGN> region;  // moved to where the clip takes it
        RECT box{0, 0, 0, 0};             // the region's box as the helper made it
        int kind = 0;                     // GetRgnBox's answer for it
        SHORT line_shape_after = 0;       // the helper's route shape once it made the region
        unsigned serial = 0;              // the paint that last marked with it
    };
    std::unordered_map<IUnknown*, MarkRegion> mark_regions;
    // The fonts paints selected (the scaled forms of the document's and the objects' fonts), by
    // the logical font each was made of, kept from one paint to the next: the context keeps the
    // glyphs and the pixels of labels it learnt for a font object, which a font made afresh for
    // every paint would lose. Only the view's paints take them; RestoreFont leaves them be.
    struct KeptFonts {
        struct Kept {
            LOGFONTW lf{};
            platform::GdiOwner<HFONT> font;
        };
        std::vector<Kept> fonts;
        // The kept font of the logical font, made now when none is kept; null when none can be made.
        HFONT font(const LOGFONTW& lf);
        bool holds(HGDIOBJ font) const;
    };
    KeptFonts kept_fonts;
    // The serial of the paint under way: the marks' regions and the line styles its walks read
    // are stamped with it.
    unsigned mark_serial = 0;
    // Whether paints keep the marks' regions (off: each mark's region is made afresh, as a check).
    bool keep_mark_regions = true;

    ViewPaintState() = default;
    ViewPaintState(const ViewPaintState&) = delete;
    ViewPaintState& operator=(const ViewPaintState&) = delete;
    // The work context (its scratch picture is made when a paint first needs one), or null
    // before the first paint.
    HDC work() const { return work_dc.get(); }
    // Puts a new scratch picture in place (the old one leaves the work context first).
    void set_scratch(platform::GdiOwner<HBITMAP> bitmap)
    {
        if (work_dc && work_before) SelectObject(work_dc.get(), work_before);
        work_before = nullptr;
        scratch = std::move(bitmap);
        if (work_dc && scratch) work_before = SelectObject(work_dc.get(), scratch.get());
    }
    ~ViewPaintState()
    {
        // The picture goes back out of the context before either is deleted.
        if (memory_dc && picture_before) SelectObject(memory_dc.get(), picture_before);
        if (work_dc && work_before) SelectObject(work_dc.get(), work_before);
    }
};

}  // namespace arrowpane
