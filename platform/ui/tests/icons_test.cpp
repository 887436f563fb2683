// The icon set: each icon draws, at every size, mode and scale it is shown at, the pixels Qt's
// own SVG icon of the same file draws.
#include <platform/testing/temp_folder.h>
#include <platform/ui/qt.h>

#include <QDir>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

QImage painted(const QIcon& icon, const QSize& size, qreal scale, QIcon::Mode mode)
{
    QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::white);
    QPainter p(&image);
    icon.paint(&p, QRect(QPoint(0, 0), size), Qt::AlignCenter, mode);
    p.end();
    return image;
}

TEST(SuiteIcons, DrawTheSamePixelsAsQtsSvgIconOfTheFile)
{
    const QDir folder(QString::fromStdU16String(platform::ui::icon_folder()));
    const QStringList files = folder.entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name);
    ASSERT_GT(files.size(), 50);
    const QIcon::Mode modes[] = {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected};
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        const QString path = folder.filePath(file);
        const QIcon qt(path);
        // Made afresh for each file and asked in a different order from Qt's icon, so that
        // neither draws from a picture the other left in the pixmap cache.
        const QIcon ours = platform::ui::suite_svg_icon(path);
        ASSERT_FALSE(qt.isNull());
        EXPECT_FALSE(ours.isNull());
        for (const QIcon::Mode mode : modes) {
            for (const int side : {16, 20, 24, 32, 48}) {
                SCOPED_TRACE(side);
                const QSize size(side, side);
                EXPECT_EQ(ours.actualSize(size, mode), qt.actualSize(size, mode));
                EXPECT_EQ(ours.pixmap(size, mode).toImage(), qt.pixmap(size, mode).toImage());
                for (const qreal scale : {1.0, 2.0})
                    EXPECT_EQ(painted(ours, size, scale, mode), painted(qt, size, scale, mode));
            }
        }
    }
}

TEST(SuiteIcons, AFileThatIsNoDrawingGivesANullIcon)
{
    const platform::testing::TempFolder folder("suite-icons");
    const QString dir = QString::fromStdString(folder.path());
    const QString path = QDir(dir).filePath(QStringLiteral("broken.svg"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("<svg xmlns='http://www.w3.org/2000/svg'><rect");
    f.close();
    EXPECT_EQ(platform::ui::suite_svg_icon(path).isNull(), QIcon(path).isNull());
    EXPECT_TRUE(platform::ui::suite_svg_icon(path).isNull());
    EXPECT_TRUE(platform::ui::suite_svg_icon(path).pixmap(16, 16).isNull());
    EXPECT_TRUE(platform::ui::suite_icon(u"no-such-icon").isNull());
}

}  // namespace
