// The image comparison that drawing tests use: tolerance per channel, a budget of differing
// pixels, and the pictures it leaves behind on failure.
#include <platform/ui/screenshot.h>

#include <QFileInfo>
#include <QPainter>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using platform::ui::compare_images;

QImage picture(int line_y, QColor colour = Qt::black)
{
    QImage img(60, 40, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(colour);
    p.drawLine(5, line_y, 54, line_y);
    return img;
}

class ImageCompare : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/ui-images-XXXXXX";
        dir_ = ::mkdtemp(tmpl);
        ::setenv("SUITE_TEST_OUTPUT_DIR", dir_.c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("SUITE_TEST_OUTPUT_DIR");
        std::filesystem::remove_all(dir_);
    }
    std::string dir_;
};

TEST_F(ImageCompare, IdenticalAndNearPicturesPass)
{
    EXPECT_TRUE(compare_images(picture(10), picture(10), {}, "same").passed);
    const auto near = compare_images(picture(10, QColor(20, 20, 20)), picture(10), {.channel = 20}, "near");
    EXPECT_TRUE(near.passed) << near.message;
    EXPECT_EQ(near.largest_channel_difference, 20);
    EXPECT_FALSE(compare_images(picture(10, QColor(21, 21, 21)), picture(10), {.channel = 20}, "near2").passed);
    EXPECT_TRUE(std::filesystem::is_empty(dir_ + "/") == false);  // the failed one left its pictures
}

TEST_F(ImageCompare, AMovedLineFailsAndLeavesADifferencePicture)
{
    const auto r = compare_images(picture(12), picture(10), {.channel = 40, .pixels = 10}, "moved line");
    ASSERT_FALSE(r.passed);
    EXPECT_EQ(r.differing_pixels, 100);  // 50 pixels where it was, 50 where it is now
    EXPECT_NE(r.message.find("100 pixels differ"), std::string::npos) << r.message;
    ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(r.actual_path)));
    const QImage diff(QString::fromStdString(r.difference_path));
    ASSERT_FALSE(diff.isNull()) << r.difference_path;
    EXPECT_EQ(diff.pixel(20, 10), qRgb(255, 0, 0));
    EXPECT_EQ(diff.pixel(20, 12), qRgb(255, 0, 0));
    EXPECT_NE(diff.pixel(20, 20), qRgb(255, 0, 0));
    EXPECT_EQ(QImage(QString::fromStdString(r.actual_path)).pixel(20, 12), qRgb(0, 0, 0));

    // Within the pixel budget the same change passes.
    EXPECT_TRUE(compare_images(picture(12), picture(10), {.channel = 40, .pixels = 100}, "budget").passed);
}

TEST_F(ImageCompare, PicturesOfDifferentSizesFail)
{
    const auto r = compare_images(picture(10).copy(0, 0, 50, 40), picture(10), {.pixels = 100000}, "size");
    EXPECT_FALSE(r.passed);
    EXPECT_FALSE(r.same_size);
    EXPECT_NE(r.message.find("size 50x40 instead of 60x40"), std::string::npos) << r.message;
}

}  // namespace
