// Starts the real velta-x as the README does (the build's registry store, the shipped defaults),
// in a home folder of the test's own, playing an input script offscreen; answers how it ended,
// what it printed and what its UI log holds.
#pragma once

#include <platform/testing/paths.h>
#include <platform/ui/screenshot.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRect>
#include <QString>
#include <nlohmann/json.hpp>

#include "program_script_run.h"

namespace veltax_test {

using ProgramRun = apps_test::ProgramRun;
using apps_test::differing;
using apps_test::expect_golden;
using apps_test::ink;

// `env_overrides` adds or replaces variables ("NAME=value"), such as a home folder of the test's own.
inline ProgramRun run_program(const QTemporaryDir& home, const QByteArray& script, const QStringList& args = {},
                              const QStringList& env_overrides = {}, const QString& working_dir = {})
{
    // The library page starts on the working folder when no library folder is set.
    return apps_test::run_scripted(home, script,
                                   {.binary = QStringLiteral("velta-x"),
                                    .args = args,
                                    .env_overrides = env_overrides,
                                    .working_dir = working_dir});
}

// The editor started on `file` with the script, in a home of its own.
inline ProgramRun run_editor(const QTemporaryDir& home, const QByteArray& script, const QString& file)
{
    return run_program(home, script, {file});
}

// A writable copy of the shipped sample project in `folder` under `name`, as a user's own file.
inline QString sample_copy(const QString& folder, const QString& name = QStringLiteral("駅前ビル.veltax"))
{
    const QString file = QDir(folder).filePath(name);
    EXPECT_TRUE(QFile::copy(QString::fromStdString(platform::testing::source_path("/data/samples/sample.veltax")), file))
        << file.toStdString();
    EXPECT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner)) << file.toStdString();
    return file;
}

inline QString sample_copy(const QTemporaryDir& home, const QString& name = QStringLiteral("駅前ビル.veltax"))
{
    return sample_copy(home.path(), name);
}

// Script lines that, with the print dialog open, print to the PDF printer into `pdf` and wait
// until the file is written.
inline QByteArray print_to_pdf_lines(const QString& pdf)
{
    return "file \"" + pdf.toUtf8() + "\"\nclick left #201 5,5\nwaitfile \"" + pdf.toUtf8() + "\" 30000\n";
}

// The file's bytes; empty when it cannot be read.
inline QByteArray file_bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The print form of a project written as JSON (the document follows its signature); empty when
// the file cannot be read or holds no JSON object.
inline QJsonObject form_of(const QString& path)
{
    const QByteArray bytes = file_bytes(path);
    const qsizetype start = bytes.indexOf('{');
    if (start < 0) return {};
    return QJsonDocument::fromJson(bytes.mid(start)).object().value(QStringLiteral("form")).toObject();
}

// The print form of a project exported as JSON (its 128-digit digest comes before the JSON text),
// in the document's own names; null when the file cannot be read or holds no form.
inline nlohmann::json form_json(const QString& path)
{
    const QByteArray bytes = file_bytes(path);
    if (bytes.size() <= 128) return {};
    const auto json = nlohmann::json::parse(bytes.mid(128).toStdString(), nullptr, false);
    if (json.is_discarded() || !json.is_object() || !json.contains("form")) return {};
    return json["form"];
}

// The objects of that print form; an empty array when there is none.
inline nlohmann::json form_objects(const QString& path)
{
    const nlohmann::json form = form_json(path);
    return form.is_object() ? form.value("objs", nlohmann::json::array()) : nlohmann::json::array();
}

// The two pictures alike inside `part` (at most five pixels differ by more than the tolerance).
inline bool same_picture(const QImage& a, const QImage& b, const QRect& part)
{
    return platform::ui::compare_images(a.copy(part), b.copy(part), {.channel = 48, .pixels = 5}, "part").passed;
}

// The pixels that differ at all between the two pictures: inside `area`, or over the whole
// picture when no area is given (every pixel when their sizes differ).
inline int differing_pixels(const QImage& a, const QImage& b, const QRect& area = {})
{
    if (area.isNull() && a.size() != b.size()) return a.width() * a.height();
    const QRect box = area.isNull() ? a.rect() : area;
    int n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) ++n;
    return n;
}

// An internet shortcut to `address` at `path`, its folders made as needed.
inline void write_shortcut(const QString& path, const QString& address)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(QStringLiteral("[InternetShortcut]\r\nURL=%1\r\n").arg(address).toUtf8());
}

}  // namespace veltax_test
