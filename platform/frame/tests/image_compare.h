#pragma once
// Compares a picture with a golden one kept beside the tests, within a per-channel tolerance
// and a share of pixels allowed beyond it (anti-aliasing). FRAME_UPDATE_GOLDENS=1 writes the
// golden picture instead.
#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace frame_test {

inline void expect_matches_golden(const QImage& actual, const std::string& name, int channel_tolerance,
                                  double share_allowed)
{
    const QString path = QStringLiteral(SUITE_TEST_SOURCE_DIR "/tests/data/") + QString::fromStdString(name);
    if (std::getenv("FRAME_UPDATE_GOLDENS")) {
        ASSERT_TRUE(actual.save(path)) << path.toStdString();
        return;
    }
    QImage golden(path);
    ASSERT_FALSE(golden.isNull()) << "no golden picture " << path.toStdString();
    golden = golden.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(golden.size(), actual.size());
    long long beyond = 0;
    int worst = 0;
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x) {
            const QRgb a = actual.pixel(x, y), g = golden.pixel(x, y);
            const int d =
                std::max({std::abs(qRed(a) - qRed(g)), std::abs(qGreen(a) - qGreen(g)), std::abs(qBlue(a) - qBlue(g))});
            worst = std::max(worst, d);
            if (d > channel_tolerance) ++beyond;
        }
    const double share = static_cast<double>(beyond) / (static_cast<double>(actual.width()) * actual.height());
    EXPECT_LE(share, share_allowed) << beyond << " pixels differ by more than " << channel_tolerance << " (worst "
                                    << worst << ")";
}

}  // namespace frame_test
