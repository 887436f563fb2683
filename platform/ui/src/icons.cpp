// The suite's icon set: SVG files by name, found in the shipped data folder (see qt.h).
#include <platform/com/build_tree.h>
#include <platform/ui/qt.h>

#include <QApplication>
#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

#include <cstdlib>
#include <memory>

#include "qt_text.h"

namespace platform::ui {

std::u16string icon_folder()
{
    // The data folder named by the environment, then the installed data beside the program, then
    // the data of the checkout this library was built from (run from its build folder).
    QStringList candidates;
    if (const char* dir = std::getenv("VELTA_DATA_DIR"); dir && *dir)
        candidates << QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("icons"));
    if (QCoreApplication::instance())
        candidates
            << QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../share/velta-x/data/icons"));
    for (const QString& c : candidates)
        if (QFileInfo(c).isDir()) return u16(QDir::cleanPath(c));
    // Only then the build folder's cache is read.
    static const char anchor = 0;
    if (const std::u16string data = platform::build_tree_data_dir(&anchor); !data.empty()) {
        const QString c = QDir(QString::fromStdU16String(data)).filePath(QStringLiteral("icons"));
        if (QFileInfo(c).isDir()) return u16(QDir::cleanPath(c));
    }
    return {};
}

namespace {

// An icon drawn from one SVG file, parsed at the first question about it. Qt's own SVG icon
// engine parses each file twice when the icon is made, only to learn that it is valid, and again
// for each size it draws; the program makes some seventy icons at start. The pictures are drawn
// as that engine draws them: the drawing scaled into the asked size keeping its proportions, on a
// transparent premultiplied image, then the style's picture for the mode.
class SvgFileIconEngine final : public QIconEngine {
public:
    explicit SvgFileIconEngine(QString path) : path_(std::move(path)), serial_(next_serial()) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        const QString key = QStringLiteral("suite_svg_%1_%2x%3_%4")
                                .arg(serial_)
                                .arg(size.width())
                                .arg(size.height())
                                .arg(static_cast<int>(mode));
        QPixmap pm;
        if (QPixmapCache::find(key, &pm)) return pm;
        QSvgRenderer& renderer = drawing();
        if (!renderer.isValid()) return {};
        QSize actual = renderer.defaultSize();
        if (!actual.isNull()) actual.scale(size, Qt::KeepAspectRatio);
        if (actual.isEmpty()) return {};
        QImage image(actual, QImage::Format_ARGB32_Premultiplied);
        image.fill(0x00000000);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();
        pm = QPixmap::fromImage(image);
        if (qobject_cast<QApplication*>(QCoreApplication::instance()) && QApplication::style()) {
            QStyleOption option(0);
            option.palette = QGuiApplication::palette();
            const QPixmap generated = QApplication::style()->generatedIconPixmap(mode, pm, &option);
            if (!generated.isNull()) pm = generated;
        }
        if (!pm.isNull()) QPixmapCache::insert(key, pm);
        return pm;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        QSize size = rect.size();
        if (painter->device()) size *= painter->device()->devicePixelRatio();
        painter->drawPixmap(rect, pixmap(size, mode, state));
    }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        const QPixmap pm = pixmap(size, mode, state);
        return pm.isNull() ? QSize() : pm.size();
    }

    // A file that does not parse gives a null icon, as Qt's engine would have made it.
    bool isNull() override { return !drawing().isValid(); }

    QString key() const override { return QStringLiteral("suite-svg"); }
    QIconEngine* clone() const override { return new SvgFileIconEngine(*this); }

private:
    static int next_serial()
    {
        static QAtomicInt last;
        return last.fetchAndAddRelaxed(1);
    }

    // The file parsed once, at the first question about it, for every size and mode drawn later
    // (the set's drawings are still pictures: each draw of one gives the same pixels).
    QSvgRenderer& drawing()
    {
        if (!drawing_) drawing_ = std::make_shared<QSvgRenderer>(path_);
        return *drawing_;
    }

    QString path_;
    int serial_;
    std::shared_ptr<QSvgRenderer> drawing_;
};

}  // namespace

QIcon suite_svg_icon(const QString& path)
{
    return QIcon(new SvgFileIconEngine(path));
}

QIcon suite_icon(std::u16string_view name)
{
    // The set does not change while the program runs: each icon is read once.
    static QHash<QString, QIcon> cache;
    const QString key = qstr(name);
    if (auto it = cache.constFind(key); it != cache.constEnd()) return *it;
    QIcon icon;
    // Looked for until found: the program's first icons are asked for by the hundred.
    static std::u16string folder;
    if (folder.empty()) folder = icon_folder();
    if (!folder.empty() && !key.isEmpty() && !key.contains(QLatin1Char('/'))) {
        const QString path = QDir(qstr(folder)).filePath(key + QStringLiteral(".svg"));
        if (QFileInfo::exists(path)) icon = suite_svg_icon(path);
    }
    cache.insert(key, icon);
    return icon;
}

}  // namespace platform::ui
