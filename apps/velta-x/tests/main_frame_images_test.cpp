// The frame's image strips: each mark drawn on its own when first shown has the pixels it has in
// the whole strip drawn at once and cut into images.
#include <platform/ui/imagelist.h>
#include <platform/ui/qt.h>

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "main_frame_images.h"
#include "velta_ids.h"

namespace veltax {
namespace {

TEST(MainFrameImages, StripsDrawnItemByItemMatchTheWholeStrip)
{
    struct Strip {
        UINT resource;
        int width, height, count;
    };
    // The frame's own strips, and the three drawn as lines and bars.
    const Strip strips[] = {{0, 16, 16, 100},
                            {1, 32, 32, 100},
                            {IDB_DESIGN_SMALL, 16, 16, 16},
                            {IDB_DESIGN_LARGE, 32, 32, 16},
                            {IDB_FORM_SAMPLES, 40, 40, 14},
                            {IDB_NAV_PAGES, 24, 24, 4},
                            {IDB_LINE_WIDTHS, 60, 12, 10},
                            {IDB_LINE_TYPES, 60, 12, 6},
                            {IDB_BAR_WIDTHS, 60, 14, 5}};
    for (const Strip& s : strips) {
        SCOPED_TRACE(s.resource);
        QImage whole(s.width * s.count, s.height, QImage::Format_ARGB32);
        whole.fill(Qt::transparent);
        QPainter p(&whole);
        p.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < s.count; ++i)
            DrawStripItem(p, s.resource, i, QRect(i * s.width, 0, s.width, s.height));
        p.end();
        HIMAGELIST cut = ImageList_Create(s.width, s.height, ILC_COLOR32, s.count, 0);
        ASSERT_EQ(platform::ui::image_list_add(cut, whole), 0);

        HIMAGELIST list = MakeImageStrip(s.resource, s.width, s.height, s.count);
        ASSERT_EQ(ImageList_GetImageCount(list), s.count);
        // Asked for out of order, and twice: the first answer stays.
        for (int i = s.count - 1; i >= 0; --i) {
            const QImage* drawn = platform::ui::image_list_image(list, i);
            ASSERT_NE(drawn, nullptr);
            EXPECT_EQ(drawn->format(), QImage::Format_ARGB32);
            EXPECT_TRUE(*drawn == *platform::ui::image_list_image(cut, i)) << "item " << i;
            EXPECT_EQ(platform::ui::image_list_image(list, i), drawn);
        }
        EXPECT_EQ(platform::ui::image_list_image(list, s.count), nullptr);
        ImageList_Destroy(list);
        ImageList_Destroy(cut);
    }
}

}  // namespace
}  // namespace veltax
