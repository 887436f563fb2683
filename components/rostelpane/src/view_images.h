#pragma once
// The node images of the item views, drawn by the library itself: a page for a leaf, a folder
// open or closed for an item with children, a book for the top item, a frame for an item with
// an embedded object; the linked forms carry a small globe mark.
#include <QIcon>

namespace rostelpane {

// Image `index` (0 to 9) of the node image table.
const QIcon& node_image(int index);

}  // namespace rostelpane
