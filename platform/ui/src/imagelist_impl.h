#pragma once
// The image list behind an HIMAGELIST.
#include <platform/ui/imagelist.h>

#include <QImage>
#include <QPixmap>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace platform::ui {

class ImageList {
public:
    ImageList(int cx, int cy, UINT flags) : cx_(cx), cy_(cy), flags_(flags) {}
    int width() const noexcept { return cx_; }
    int height() const noexcept { return cy_; }
    UINT flags() const noexcept { return flags_; }
    int count() const noexcept { return static_cast<int>(images_.size()); }
    // Cuts a strip into images of the list's width; pixels of the key colour (or where the mask
    // is white) become transparent. Answers the index of the first new image, -1 on failure.
    int add(const QImage& strip, const QImage* mask, std::optional<COLORREF> key);
    // Adds `count` images that `draw` paints, each when it is first asked for, into a transparent
    // ARGB32 image of the list's size (with its number in the batch). Answers the first index.
    int add_drawn(int count, std::function<void(QImage&, int)> draw);
    bool remove(int index);
    void clear() { images_.clear(); }
    const QImage* image(int index) const;
    QPixmap pixmap(int index) const;
    // The image that overlay number `overlay` (1..15) stands for, as a pixmap.
    QPixmap overlay_pixmap(int overlay) const;
    bool set_overlay(int image, int overlay);

private:
    // An image, or the painter that draws it on first use.
    struct Entry {
        QImage image;
        std::shared_ptr<const std::function<void(QImage&, int)>> draw;
        int number = 0;
    };
    int cx_, cy_;
    UINT flags_;
    mutable std::vector<Entry> images_;
    std::map<int, int> overlays_;
};

// True for a live image list handle.
bool image_list_valid(HIMAGELIST list);

}  // namespace platform::ui
