#pragma once
// Qt-facing helpers of the UI layer, for code that owns widgets, images and cursors (program
// shells, frames, resource loaders). Components use the Windows-shaped headers only.
#include <platform/ui/imagelist.h>
#include <platform/ui/window.h>

#include <functional>
#include <string>
#include <string_view>

class QIcon;
class QImage;
class QCursor;
class QString;

namespace platform::ui {

// Adds a Qt image strip to an image list; pixels of the key colour become transparent
// (CLR_NONE keeps every pixel). Answers the index of the first new image, -1 on failure.
int image_list_add(HIMAGELIST list, const QImage& strip, COLORREF key = CLR_NONE);
// Adds `count` images that `draw` paints into a transparent ARGB32 image of the list's size, with
// the image's number in the batch, when the image is first asked for: a long strip of which a
// program shows a few costs only those. Answers the index of the first new image, -1 on failure.
int image_list_add_drawn(HIMAGELIST list, int count, std::function<void(QImage&, int)> draw);
// Image `index` of a list (transparent where the mask or key said so); null when there is none.
const QImage* image_list_image(HIMAGELIST list, int index);

// The private MIME type under which a clipboard format travels.
QString clipboard_mime_type(UINT format);

// Makes a cursor loadable by resource id for LoadCursor(instance, MAKEINTRESOURCE(id)). The first
// registration of an id stands for the life of the process (its handle never dangles).
void register_cursor(WORD id, const QCursor& cursor);

// The virtual-key code of a Qt key (Qt::Key_*), 0 when there is none: for code that sees Qt's
// key events and answers them as WM_KEYDOWN would (accelerator tables, for one).
UINT vk_from_qt_key(int key);

// A menu or button text as Qt shows it. The suite's texts mark an access key either with "&"
// (Qt's own form) or with the control characters U+001E before and U+001F after the key, the
// latter followed by the key's half-width kana reading: "プロパティ(\x1eA\x1fｱ)" becomes
// "プロパティ(&A)". A literal "&" stays "&&"; control characters never reach the screen.
QString mnemonic_text(std::u16string_view text);
// The same text with its access-key marks removed ("プロパティ(A)"), for labels that show no
// access key.
QString plain_menu_text(std::u16string_view text);

// The folder of the suite's icon set: $VELTA_DATA_DIR/icons, else the installed data folder
// beside the program (../share/velta-x/data/icons), else the source tree's data/icons. Empty
// when there is none.
std::u16string icon_folder();
// An icon of the set by name ("input-single"): drawn from its SVG file at whatever size and scale
// it is shown, so it stays crisp at 16 and 32 pixels and at 200 % scaling. A null icon when the
// set has no such name.
QIcon suite_icon(std::u16string_view name);
// The icon of one SVG file, read when a size of it is first drawn (the pictures are those of
// QIcon(path)).
QIcon suite_svg_icon(const QString& path);

}  // namespace platform::ui
