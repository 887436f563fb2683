// The form editor end to end: a user opens a copy of the sample form, draws a rectangle with the
// mouse, saves it as a JSON form file and with Ctrl+S; the next starts open the saved form file
// and the JSON file, and the box is in both.
#include <platform/testing/goldens.h>
#include <platform/ui/screenshot.h>

#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tablonx_run.h"

namespace {

// The part of the form around the new box in a 1200 × 800 window: the schedule's grid and the
// box, clear of the sample dates (which are the day's).
constexpr QRect kBoxArea(600, 420, 480, 240);

void expect_golden(const QImage& shot, const char* name)
{
    ASSERT_FALSE(shot.isNull());
    const QImage area = shot.copy(kBoxArea);
    const QString golden = QStringLiteral(SUITE_TEST_SOURCE_DIR "/tests/data/e2e_box.png");
    if (platform::testing::updating_goldens()) {
        ASSERT_TRUE(area.save(golden));
        return;
    }
    const QImage expected(golden);
    ASSERT_FALSE(expected.isNull()) << "missing golden " << golden.toStdString();
    const auto result = platform::ui::compare_images(area, expected, {.channel = 48, .pixels = 200}, name);
    EXPECT_TRUE(result.passed) << result.message;
}

TEST(TablonXInTheProgram, ABoxDrawnWithTheMouseIsSavedAndOpensFromTheFormFileAndTheJson)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = home.filePath(QStringLiteral("様式.lytx"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(SUITE_SOURCE_DIR "/data/samples/sample.lytx"), file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    const QString json = home.filePath(QStringLiteral("様式"));

    // The rectangle tool from the draw menu, a drag on the form, the JSON save ("様式" gets
    // ".json"), then Ctrl+S over the form file.
    const QByteArray first = "size 1200,800\nwait 800\nshot opened\ncommand 32787\n"
                             "drag left 700,450 to 900,550 steps 6\nwait 300\nfile \"" +
                             json.toUtf8() + "\"\ncommand 33046\nwait 300\nkey ctrl+s\nwait 500\nquit\n";
    const auto edit = tablonx_test::run_tablonx(home, first, {file});
    ASSERT_EQ(edit.exit_code, 0) << edit.output.toStdString();
    // Saved without a question or a failure.
    EXPECT_FALSE(edit.ui_log.contains(QStringLiteral("box\t"))) << edit.ui_log.toStdString();

    // The JSON file's picture is a PDF of one page.
    QFile saved_json(json + QStringLiteral(".json"));
    ASSERT_TRUE(saved_json.open(QIODevice::ReadOnly)) << edit.ui_log.toStdString();
    const QJsonObject object = QJsonDocument::fromJson(saved_json.readAll()).object();
    EXPECT_EQ(object.value(QStringLiteral("version")).toString(), QStringLiteral("1.1"));
    const QByteArray pdf = QByteArray::fromBase64(
        object.value(QStringLiteral("view")).toObject().value(QStringLiteral("data")).toString().toLatin1());
    const QString pdf_path = home.filePath(QStringLiteral("view.pdf"));
    QFile out(pdf_path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(pdf);
    out.close();
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf_path});
    ASSERT_TRUE(info.waitForFinished(30000));
    EXPECT_TRUE(
        QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));

    // The sample as it opened: no box yet. The whole window as the checked-in picture shows it,
    // the sample dates (the day's) and the status text (naming the test's folder) painted over.
    const QImage opened(home.filePath(QStringLiteral("opened.png")));
    ASSERT_FALSE(opened.isNull());
    QImage window = opened.convertToFormat(QImage::Format_RGB32);
    for (const QRect& day : {QRect(210, 160, 200, 45), QRect(160, 688, 200, 24), QRect(0, 779, 1200, 21)})
        for (int y = day.top(); y <= day.bottom(); ++y)
            for (int x = day.left(); x <= day.right(); ++x)
                window.setPixel(x, y, qRgb(255, 255, 255));
    const QString window_golden = QStringLiteral(SUITE_TEST_SOURCE_DIR "/tests/data/e2e_opened.png");
    if (platform::testing::updating_goldens()) {
        ASSERT_TRUE(window.save(window_golden));
    } else {
        const QImage expected(window_golden);
        ASSERT_FALSE(expected.isNull()) << "missing golden " << window_golden.toStdString();
        const auto result = platform::ui::compare_images(window, expected.convertToFormat(QImage::Format_RGB32),
                                                         {.channel = 48, .pixels = 400}, "e2e_opened");
        EXPECT_TRUE(result.passed) << result.message;
    }

    // The saved form file and the JSON file each show the box, as the checked-in picture does.
    const auto reopen = tablonx_test::run_tablonx(home, "size 1200,800\nwait 800\nshot reopened\nquit\n", {file});
    ASSERT_EQ(reopen.exit_code, 0) << reopen.output.toStdString();
    const QImage reopened(home.filePath(QStringLiteral("reopened.png")));
    expect_golden(reopened, "e2e_box_lytx");
    // The printer set-up is the printer service's dialog (`shot dialog` fails without one).
    const auto converted = tablonx_test::run_tablonx(
        home,
        "size 1200,800\nwait 800\nshot converted\ncommand 57606\nwait 500\nshot dialog setup\nkey escape\n"
        "wait 300\nquit\n",
        {json + QStringLiteral(".json")});
    ASSERT_EQ(converted.exit_code, 0) << converted.output.toStdString();
    expect_golden(QImage(home.filePath(QStringLiteral("converted.png"))), "e2e_box_json");
    EXPECT_FALSE(QImage(home.filePath(QStringLiteral("setup.png"))).isNull());
    // Without the box the same place differs.
    EXPECT_FALSE(platform::ui::compare_images(opened.copy(kBoxArea), reopened.copy(kBoxArea),
                                              {.channel = 48, .pixels = 200}, "e2e_no_box")
                     .passed);
}

}  // namespace
