#pragma once
// Qt-facing helpers of the UI layer, for code that owns widgets, images and cursors (program
// shells, frames, resource loaders). Components use the Windows-shaped headers only.
#include <platform/ui/imagelist.h>
#include <platform/ui/window.h>

class QImage;
class QCursor;
class QString;

namespace platform::ui {

// Adds a Qt image strip to an image list; pixels of the key colour become transparent
// (CLR_NONE keeps every pixel). Answers the index of the first new image, -1 on failure.
int image_list_add(HIMAGELIST list, const QImage& strip, COLORREF key = CLR_NONE);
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

}  // namespace platform::ui
