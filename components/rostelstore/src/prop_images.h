#pragma once
// The toolbar images of the item page: a strip of twelve 16-pixel images drawn here, with
// magenta as the transparent colour. Images 2 to 8 are the page's buttons (new, delete, show
// children, to the parent, to a child, previous, next); the other places stay empty.
#include <platform/ui/imagelist.h>

#include <QImage>

#include <memory>
#include <type_traits>

namespace rostelstore {

struct ImageListDeleter {
    void operator()(std::remove_pointer_t<HIMAGELIST>* list) const { ImageList_Destroy(list); }
};
using ImageListOwner = std::unique_ptr<std::remove_pointer_t<HIMAGELIST>, ImageListDeleter>;

inline constexpr int kPageImageSize = 16;
inline constexpr int kPageImageCount = 12;
inline constexpr QRgb kPageImageKey = 0xFFFF00FF;

// The strip as drawn (kPageImageCount images side by side over the key colour).
QImage page_image_strip();
// An image list of the strip, for the page's toolbar.
ImageListOwner make_page_images();

}  // namespace rostelstore
