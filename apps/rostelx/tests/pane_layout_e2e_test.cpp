// The property pane's name column between sessions, in the real program: a width the user drags
// the line between the columns to comes back when the program starts again; a double click on
// the line makes the column fit its names again, and that comes back too.
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "rostelx_run.h"

namespace {

TEST(RostelXPaneLayoutInTheProgram, TheNameColumnComesBackAtTheWidthTheUserLeftIt)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = rostelx_test::copy_sample(home);
    ASSERT_FALSE(file.isEmpty());
    // At 1300 pixels the property pane spans x 1100 to 1300; its fitted name column ends at
    // x 1200, on the row of ハイパーリンク at y 195. The second and third sessions share the
    // first one's settings (the same home).
    const auto first = rostelx_test::run_rostelx(home,
                                                 "size 1300,600\n"
                                                 "idle\n"
                                                 "shot fitted\n"
                                                 "drag left 1200,195 to 1250,195\n"
                                                 "idle\n"
                                                 "shot dragged\n"
                                                 "quit\n",
                                                 {file});
    ASSERT_EQ(first.exit_code, 0) << first.output.toStdString() << first.ui_log.toStdString();
    const auto second = rostelx_test::run_rostelx(home,
                                                  "size 1300,600\n"
                                                  "idle\n"
                                                  "shot restored\n"
                                                  "dblclick left 1250,195\n"
                                                  "idle\n"
                                                  "quit\n",
                                                  {file});
    ASSERT_EQ(second.exit_code, 0) << second.output.toStdString() << second.ui_log.toStdString();
    const auto third = rostelx_test::run_rostelx(home,
                                                 "size 1300,600\n"
                                                 "idle\n"
                                                 "shot refitted\n"
                                                 "quit\n",
                                                 {file});
    ASSERT_EQ(third.exit_code, 0) << third.output.toStdString() << third.ui_log.toStdString();

    const auto pane = [&home](const char* name) {
        return QImage(home.filePath(QString::fromLatin1(name) + QStringLiteral(".png")))
            .convertToFormat(QImage::Format_RGB32)
            .copy(1100, 149, 200, 100);
    };
    const QImage fitted = pane("fitted"), dragged = pane("dragged"), restored = pane("restored"),
                 refitted = pane("refitted");
    ASSERT_FALSE(fitted.isNull() || dragged.isNull() || restored.isNull() || refitted.isNull());
    const QRect all(0, 0, 200, 100);
    // The drag widened the column; the next session shows it so, and the one after a double
    // click shows it fitted again.
    EXPECT_GT(rostelx_test::differing(fitted, dragged, all), 100);
    EXPECT_EQ(rostelx_test::differing(dragged, restored, all), 0);
    EXPECT_EQ(rostelx_test::differing(fitted, refitted, all), 0);
    rostelx_test::expect_golden(restored, "pane_name_column_restored", restored.width() * restored.height() / 100);
}

}  // namespace
