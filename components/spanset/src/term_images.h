#pragma once
// The images of the term page's extended combo boxes: a strip of 16-pixel images with magenta
// as the transparent colour. Image 0 marks a holiday master, image 1 a time unit, and image 2
// is the overlay every item carries.
#include <platform/ui/imagelist.h>

#include <memory>
#include <type_traits>

namespace spanset {

struct ImageListDeleter {
    void operator()(std::remove_pointer_t<HIMAGELIST>* list) const { ImageList_Destroy(list); }
};
using ImageListOwner = std::unique_ptr<std::remove_pointer_t<HIMAGELIST>, ImageListDeleter>;

inline constexpr int kImageMaster = 0;
inline constexpr int kImageUnit = 1;
inline constexpr int kOverlay = 2;

ImageListOwner make_term_images();

}  // namespace spanset
