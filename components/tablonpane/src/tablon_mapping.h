#pragma once
// The mapping of a form onto a device context: form units (0.1 mm, origin at the paper's top
// left, y down) to device units, for the screen (the whole page fitted into the window, or the
// paper at a zoom with scrolling), for printer sheets and for metafiles. Every mapping ends in
// MM_ANISOTROPIC.
#include <platform/gdi/types.h>

#include <optional>

namespace tablonpane {

// How printer sheets tile a form that is larger than one sheet (sizes in 0.1 mm).
struct SheetLayout {
    LONG columns = 1, rows = 1;
    LONG sheet_width = 2100, sheet_height = 2970;  // the physical sheet, as the printer reports it
    SHORT orientation = 1;                         // 2 lays the sheet on its side
    LONG overlap_width = 0, overlap_height = 0;    // what consecutive sheets print twice
};

// What the mapping reads of the view.
struct PaperView {
    LONG paper_width = 2970, paper_height = 2100;
    bool full = true;    // the whole page fitted into the target
    SHORT scale = 100;   // percent; in whole-page mode the effective zoom is written back here
    POINT scroll{0, 0};  // scroll positions in device units, used when the paper is larger than the client
    bool printing = false;
    bool multi_paper = false;
    SheetLayout layout;
    int sheet = 0;  // the sheet being printed
};

// What the mapping reads of the device.
struct DeviceFacts {
    int technology = DT_RASDISPLAY;
    bool metafile = false;  // the context records an old-style or an enhanced metafile
    SIZE physical{0, 0};    // PHYSICALWIDTH, PHYSICALHEIGHT
    POINT physical_offset{0, 0};
};
DeviceFacts read_device(HDC dc);

// Window and viewport of a mapping.
struct Mapping {
    POINT window_org{0, 0};
    SIZE window_ext{1, 1};
    POINT viewport_org{0, 0};
    SIZE viewport_ext{1, 1};
    bool operator==(const Mapping& o) const
    {
        return window_org.x == o.window_org.x && window_org.y == o.window_org.y && window_ext.cx == o.window_ext.cx &&
               window_ext.cy == o.window_ext.cy && viewport_org.x == o.viewport_org.x &&
               viewport_org.y == o.viewport_org.y && viewport_ext.cx == o.viewport_ext.cx &&
               viewport_ext.cy == o.viewport_ext.cy;
    }
};

// The part of the form one printed sheet shows: its size (W, H) and where it starts on the form.
struct SheetWindow {
    SIZE size;
    POINT offset;
};
SheetWindow sheet_window(const PaperView& view);

// The whole paper into a metafile target rectangle; nullopt when the device's technology is one
// the paper cannot be laid on (the context is then left as it was).
std::optional<Mapping> metafile_target_mapping(const PaperView& view, const DeviceFacts& device, const RECT& target);

// A printed sheet at full scale: the form's origin on the physical paper's corner.
Mapping sheet_mapping(const PaperView& view, const DeviceFacts& device);

// The whole page fitted into `target`, centred and inset by 10 device units; `paper_device` is
// the paper's device size at true scale. `view.scale` receives the effective zoom.
Mapping full_page_mapping(PaperView& view, const RECT& target, SIZE paper_device);

// The paper at `view.scale` in a client of `client` size: centred on an axis where it fits,
// scrolled where it does not.
Mapping zoom_mapping(const PaperView& view, SIZE client, SIZE paper_device);

// The paper's device size at true scale on `dc` (0.1 mm by the context's resolution).
SIZE paper_device_size(HDC dc, LONG paper_width, LONG paper_height);

// The paper's device size at the view's zoom: the extent the scroll bars range over.
SIZE zoomed_extent(HDC dc, const PaperView& view);

// Sets up the context's mapping for the view. `target` is the outside rectangle to fill (a host's
// or a metafile's bounds) or null for the window's client area `client`. Answers false when the
// context was left without a paper mapping (a metafile of a technology the paper cannot be laid on).
bool map_form(HDC dc, PaperView& view, const RECT* target, const RECT& client);

void apply_mapping(HDC dc, const Mapping& m);

}  // namespace tablonpane
