// The print preview in the program: a user opens a copy of the sample form and previews it; the
// preview shows its one page as the print job draws it, and Esc closes it without printing.

#include <platform/testing/paths.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tablonx_run.h"

namespace {

// The preview with the sample's dates (the day's) painted white.
QImage masked_preview(const QImage& shot)
{
    QImage page = shot.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&page);
    for (const QRect& r : {QRect(100, 172, 160, 36), QRect(60, 578, 160, 22)})
        painter.fillRect(r, Qt::white);
    return page;
}

TEST(TablonXPreviewInTheProgram, ThePreviewShowsTheFormsOnePageAndClosesWithoutPrinting)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = home.filePath(QStringLiteral("様式.lytx"));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(platform::testing::source_path("/data/samples/sample.lytx")), file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);

    // Page Down on the only page stays on it; Esc closes the preview, and the program goes on.
    const QByteArray script = "size 1200,800\nwaitfor ライブラリ\ncommand 57609\nidle\nshot dialog preview\n"
                              "key pagedown\nidle\nshot dialog turned\nkey escape\nidle\nquit\n";
    const auto run = tablonx_test::run_tablonx(home, script, {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    EXPECT_FALSE(run.ui_log.contains(QStringLiteral("印刷できませんでした"))) << run.ui_log.toStdString();

    const QImage preview(home.filePath(QStringLiteral("preview.png")));
    const QImage turned(home.filePath(QStringLiteral("turned.png")));
    ASSERT_FALSE(preview.isNull());
    ASSERT_FALSE(turned.isNull());
    EXPECT_EQ(masked_preview(turned), masked_preview(preview));
    const QImage shown = masked_preview(preview);
    tablonx_test::expect_golden(shown, "print_preview", 400);
}

}  // namespace
