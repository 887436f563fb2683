#pragma once
// The main frame's pictures: the image strips of the command bar and the navigation bar, the
// caption bar's picture and the panes' icons, drawn here in place of bitmap resources.
#include <platform/ui/types.h>

#include <map>
#include <span>
#include <vector>

#include <QSize>

class QIcon;
class QImage;
class QPainter;
class QRect;

namespace platform::frame {
class CommandCategory;
}

namespace veltax {

// A strip of `count` images of item_width × height for the resource id (line widths and line
// types show themselves; other strips get distinct marks). The caller destroys the list.
HIMAGELIST MakeImageStrip(UINT resource, int item_width, int height, int count);
// Item `index` of the strip for the resource, drawn into `box` (inside it, antialiased).
void DrawStripItem(QPainter& p, UINT resource, int index, const QRect& box);
// The choices of the command bar's attribute galleries and lists, in the order of their items.
enum class AttributeChoices {
    line_widths,       // the ten widths, 0.1 mm ... 3.0 mm
    line_types,        // 実線, 破線, 点線, 一点鎖線, 二点鎖線, なし
    form_line_types,   // 実線, 点線, 破線, 一点鎖線, 二点鎖線, なし
    bar_ends,          // the eight bar shapes: left end item / 4, right end item % 4
    bar_widths,        // 極細 ... 極太
    patterns_solid,    // one: a single colour
    patterns_gradient, // eight gradients
    patterns_hatch,    // six hatchings
    patterns_clear,    // one: transparent
    comment_shapes,    // nine frames: left end item / 3, right end item % 3
    text_positions,    // nine places of a comment's text: row item / 3, column item % 3
};
// Each choice drawn by the suite's draw helper (and its line and box attributes) at `size`, with
// pixmaps for the normal and the doubled scale: the picture is the thing chosen. Empty pictures
// when the draw helper cannot be made.
std::vector<QIcon> MakeAttributePictures(AttributeChoices choices, QSize size);

// The command bar's pictures from the suite's icon set, by the image indexes the elements use:
// one table for the categories that share the main strips, one for the design category.
void SetCommandIcons(platform::frame::CommandCategory* category, bool design);
// A picture of the icon set by name (null when the set has none).
QIcon SuiteIcon(const char16_t* name);
// The line-shape and line-type menu buttons name the choice they show by image index: shape + 2
// (28 when the selection's shapes differ) and type + 22 (55 when mixed). The home category's
// pictures at those indexes are the input modes and the help links, so these buttons and their
// lists carry their own pictures under the same indexes.
std::map<int, QIcon> LineShapeIcons();
std::map<int, QIcon> LineStyleIcons();

// The caption bar's picture (white is its transparent colour).
QImage MakeCaptionImage();
// The small icon of a pane for the icon resource id.
QIcon MakePaneIcon(UINT resource);

// The pictures of the print-form pane's toolbar buttons.
enum class FormGlyph {
    select,
    horizontal_line,
    vertical_line,
    slanted_line,
    rectangle,
    rounded_rectangle,
    ellipse,
    sector,
    text,
    date,
    picture,
    object,
    system_text,
    system_date,
    graph,
    previous_page,
    next_page,
    zoom_in,
    zoom_out,
    whole_page,
    undo,
    redo,
};
// A strip of size × size images, one per glyph in the order given (a toolbar's buttons without
// its separators), on a transparent ground. The caller destroys the list.
HIMAGELIST MakeFormToolImages(std::span<const FormGlyph> glyphs, int size);

}  // namespace veltax
