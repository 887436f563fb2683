// Window pictures and image comparison.
#include <platform/ui/screenshot.h>
#include <platform/ui/window.h>

#include <QDir>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace platform::ui {

QImage screenshot(HWND hwnd)
{
    if (!IsWindow(hwnd)) return {};
    return hwnd->widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

namespace {

QString output_folder()
{
    const char* dir = std::getenv("SUITE_TEST_OUTPUT_DIR");
    const QString path = dir && *dir ? QString::fromLocal8Bit(dir) : QDir::current().filePath("image-failures");
    QDir().mkpath(path);
    return path;
}

// A file name made of the caller's name with anything but letters, digits, '-' and '_' replaced.
QString file_stem(std::string_view name)
{
    QString s = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    for (QChar& c : s)
        if (!c.isLetterOrNumber() && c != u'-' && c != u'_') c = u'_';
    return s.isEmpty() ? QStringLiteral("image") : s;
}

}  // namespace

ImageComparison compare_images(const QImage& actual_in, const QImage& expected_in, const ImageTolerance& tolerance,
                               std::string_view name)
{
    ImageComparison r;
    const QImage actual = actual_in.convertToFormat(QImage::Format_RGB32);
    const QImage expected = expected_in.convertToFormat(QImage::Format_RGB32);
    r.same_size = actual.size() == expected.size();
    const int w = std::max(actual.width(), expected.width());
    const int h = std::max(actual.height(), expected.height());
    QImage diff(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool in_a = x < actual.width() && y < actual.height();
            const bool in_e = x < expected.width() && y < expected.height();
            const QRgb e = in_e ? expected.pixel(x, y) : qRgb(255, 255, 255);
            bool differs = !(in_a && in_e);
            if (!differs) {
                const QRgb a = actual.pixel(x, y);
                const int d = std::max({std::abs(qRed(a) - qRed(e)), std::abs(qGreen(a) - qGreen(e)),
                                        std::abs(qBlue(a) - qBlue(e))});
                r.largest_channel_difference = std::max(r.largest_channel_difference, d);
                differs = d > tolerance.channel;
            }
            if (differs) {
                ++r.differing_pixels;
                diff.setPixel(x, y, qRgb(255, 0, 0));
            } else {
                const int g = 191 + qGray(e) / 4;  // a faded copy shows where the difference lies
                diff.setPixel(x, y, qRgb(g, g, g));
            }
        }
    }
    r.passed = r.same_size && r.differing_pixels <= tolerance.pixels;
    if (r.passed) return r;

    const QDir dir(output_folder());
    const QString stem = file_stem(name);
    r.actual_path = dir.filePath(stem + ".actual.png").toStdString();
    r.difference_path = dir.filePath(stem + ".diff.png").toStdString();
    actual.save(QString::fromStdString(r.actual_path), "PNG");
    expected.save(dir.filePath(stem + ".expected.png"), "PNG");
    diff.save(QString::fromStdString(r.difference_path), "PNG");
    r.message = std::string(name) + ": ";
    if (!r.same_size)
        r.message += "size " + std::to_string(actual.width()) + "x" + std::to_string(actual.height()) +
                     " instead of " + std::to_string(expected.width()) + "x" + std::to_string(expected.height());
    else
        r.message += std::to_string(r.differing_pixels) + " pixels differ by more than " +
                     std::to_string(tolerance.channel) + " (allowed " + std::to_string(tolerance.pixels) +
                     ", largest difference " + std::to_string(r.largest_channel_difference) + ")";
    r.message += "; see " + r.actual_path + " and " + r.difference_path;
    return r;
}

}  // namespace platform::ui
