#pragma once
// Shared helpers of the drawing tests: memory surfaces, pixel access and golden images.
#include <platform/gdi.h>
#include <platform/gdi/qt.h>
#include <platform/testing/goldens.h>
#include <platform/testing/paths.h>

#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace gdi_test {

// A memory DC with a white colour bitmap of the given size selected.
class Surface {
public:
    Surface(int w, int h)
    {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateBitmap(w, h, 1, 32, nullptr);
        old = SelectObject(dc, bitmap);
        RECT r{0, 0, w, h};
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~Surface()
    {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    const QImage& image() const { return *platform::BitmapImage(bitmap); }
    COLORREF px(int x, int y) const { return GetPixel(dc, x, y); }

    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
};

inline std::string data_path(const std::string& name)
{
    return platform::testing::source_path(SUITE_TEST_SOURCE_DIR) + "/tests/data/" + name;
}

using platform::testing::updating_goldens;

// Compares an image with a checked-in golden PNG: a pixel differs when a channel is off by more
// than `channel_tolerance`; at most `max_bad_fraction` of the pixels may differ.
inline void expect_golden(const QImage& actual, const std::string& name, int channel_tolerance = 40,
                          double max_bad_fraction = 0.002)
{
    const std::string path = data_path(name);
    if (updating_goldens()) {
        ASSERT_TRUE(actual.save(QString::fromStdString(path), "PNG")) << path;
        return;
    }
    QImage golden(QString::fromStdString(path));
    ASSERT_FALSE(golden.isNull()) << "missing golden " << path << " (run with SUITE_UPDATE_GOLDENS=1)";
    const QImage a = actual.convertToFormat(QImage::Format_RGB32);
    golden = golden.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(a.size(), golden.size()) << name;
    long long bad = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = golden.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > channel_tolerance ||
                std::abs(qGreen(p) - qGreen(q)) > channel_tolerance ||
                std::abs(qBlue(p) - qBlue(q)) > channel_tolerance)
                ++bad;
        }
    const double fraction = static_cast<double>(bad) / (static_cast<double>(a.width()) * a.height());
    EXPECT_LE(fraction, max_bad_fraction) << name << ": " << bad << " pixels differ";
    if (fraction > max_bad_fraction)
        a.save(QString::fromStdString(platform::testing::binary_path() + "/" + name + ".actual.png"), "PNG");
}

// The bounding box of the pixels darker than `threshold` inside `area` (all of the image when
// empty); an empty rectangle when there are none.
inline QRect ink_box(const QImage& img, QRect area = {}, int threshold = 160)
{
    if (area.isEmpty()) area = img.rect();
    int x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(img.pixel(x, y)) < threshold) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    return x1 < 0 ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
}

// Text depends on the installed fonts: goldens of text compare the ink boxes of bands.
inline void expect_golden_ink(const QImage& actual, const std::string& name, const std::vector<QRect>& bands,
                              int tolerance = 4)
{
    const std::string path = data_path(name);
    if (updating_goldens()) {
        ASSERT_TRUE(actual.save(QString::fromStdString(path), "PNG")) << path;
        return;
    }
    const QImage golden(QString::fromStdString(path));
    ASSERT_FALSE(golden.isNull()) << "missing golden " << path;
    ASSERT_EQ(actual.size(), golden.size());
    for (const QRect& band : bands) {
        const QRect a = ink_box(actual, band), g = ink_box(golden, band);
        ASSERT_EQ(a.isEmpty(), g.isEmpty()) << name << " band " << band.y();
        if (a.isEmpty()) continue;
        EXPECT_NEAR(a.left(), g.left(), tolerance) << name << " band y=" << band.y();
        EXPECT_NEAR(a.right(), g.right(), tolerance) << name << " band y=" << band.y();
        EXPECT_NEAR(a.top(), g.top(), tolerance) << name << " band y=" << band.y();
        EXPECT_NEAR(a.bottom(), g.bottom(), tolerance) << name << " band y=" << band.y();
    }
}

}  // namespace gdi_test
