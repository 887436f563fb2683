// The search page and the view's copy in the real program: started as the README starts it on a
// copy of the tests' small project with activities, in a home folder of the test's own whose
// searches folder holds two shortcuts to the program's own pages. A click on a search shows its
// page in the web pane; the copy puts the server item's formats on the clipboard, read back as
// files: the current layer's CSV (also as plain text), the layer's compound file, the
// project's record and the print form's picture (a metafile, and an image of it).
#include <platform/testing/paths.h>
#include <platform/testing/process.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "program_run.h"

namespace {

using veltax_test::file_bytes;
using veltax_test::write_shortcut;
using veltax_test::expect_golden;
using veltax_test::run_program;

}  // namespace

TEST(SearchPageE2E, ASearchShowsItsPageInTheWebPaneAndTheCopyPutsTheLayerOnTheClipboard)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    write_shortcut(home.filePath(QStringLiteral("VeltaSearches/版情報.url")), QStringLiteral("velta://version/"));
    write_shortcut(home.filePath(QStringLiteral("VeltaSearches/開始.url")), QStringLiteral("velta://start/"));
    const QString project = home.filePath(QStringLiteral("acts.veltax"));
    ASSERT_TRUE(QFile::copy(
        QString::fromStdString(platform::testing::source_path(SUITE_TEST_SOURCE_DIR "/tests/data/pane_acts.veltax")),
        project));
    QFile::setPermissions(project, QFile::ReadOwner | QFile::WriteOwner);

    // The search page's button at the foot of the shortcut bar; 32845 shows the web pane. The
    // user's searches list 版情報 then 開始; a click runs one and leaves nothing selected. 33053
    // copies the project; `clipboard` saves the clipboard's formats into the folder "copy".
    const auto run = run_program(home,
                                 "size 1600,1000\n"
                                 "waitfor \"acts.veltax - Velta-X\"\n"
                                 "click left 35,960\n"
                                 "idle\n"
                                 "command 32845\n"
                                 "waitfor \"Velta-Xへようこそ\" 30000\n"
                                 "click left 54,381\n"
                                 "waitfor \"Velta-Xのバージョン情報\"\n"
                                 "shot version\n"
                                 "click left 50,402\n"
                                 "waitfor \"Velta-Xへようこそ\"\n"
                                 "shot start\n"
                                 "command 33053\n"
                                 "idle\n"
                                 "clipboard copy\n"
                                 "quit\n",
                                 {project}, {QStringLiteral("HOME=") + home.path()});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();

    const QImage version(home.filePath(QStringLiteral("version.png")));
    const QImage start(home.filePath(QStringLiteral("start.png")));
    ASSERT_FALSE(version.isNull());
    ASSERT_FALSE(start.isNull());
    // The pane's address box shows each search's page in turn; the search page shows both
    // searches with neither selected.
    const QRect address(60, 735, 500, 24);
    expect_golden(version.copy(address), "search_page_version_address", 30);
    expect_golden(start.copy(address), "search_page_start_address", 30);
    expect_golden(start.copy(QRect(0, 280, 250, 420)), "search_page_searches", 60);

    // The clipboard: the layer's CSV as the item renders it (ended by its null) and as plain
    // text, naming the layer's activities.
    const QString copied = home.filePath(QStringLiteral("copy/"));
    const QByteArray csv = file_bytes(copied + QStringLiteral("Csv"));
    ASSERT_FALSE(csv.isEmpty());
    EXPECT_EQ(csv.back(), '\0');
    const QString text = QString::fromUtf8(csv.chopped(1));
    EXPECT_TRUE(text.startsWith(QStringLiteral("\"番号\",\"レイヤ名\",\"項目名\",\"作業名\""))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\"00010001\",\"レイヤ0001\",\"\",\"基礎\",\"2026/04/03\",\"2026/04/07\"")))
        << text.toStdString();
    EXPECT_EQ(text.count(QLatin1Char('\n')), 3);
    EXPECT_EQ(file_bytes(copied + QStringLiteral("text_plain")), csv.chopped(1));
    // The layer's compound file, read by another reader of the format.
    const auto read = platform::testing::run_process(
        {SUITE_PYTHON, "-c", "import olefile,sys; o=olefile.OleFileIO(sys.argv[1]); print(o.listdir())",
         (copied + QStringLiteral("Velta2000.Document.1")).toStdString()});
    ASSERT_EQ(read.exit_code, 0) << read.output;
    EXPECT_EQ(read.output, "[['Contents']]\n");
    // The project's record: the size of the compound file it carries, then the file.
    const QByteArray record = file_bytes(copied + QStringLiteral("Velta Proj Private"));
    ASSERT_GT(record.size(), 12);
    const auto size = static_cast<qsizetype>(static_cast<quint8>(record[0]) | static_cast<quint8>(record[1]) << 8 |
                                             static_cast<quint8>(record[2]) << 16 |
                                             static_cast<quint32>(static_cast<quint8>(record[3])) << 24);
    EXPECT_EQ(size, record.size() - 4);
    EXPECT_EQ(record.mid(4, 8), QByteArray::fromHex("d0cf11e0a1b11ae1"));
    // The picture of the print form: an enhanced metafile with the program's description, and the
    // same played into an image for programs that cannot read the metafile, showing the form.
    const QByteArray emf = file_bytes(copied + QStringLiteral("#14"));
    ASSERT_GT(emf.size(), 88);
    EXPECT_EQ(emf.left(4), QByteArray::fromHex("01000000"));  // the header record
    EXPECT_EQ(emf.mid(40, 4), QByteArrayLiteral(" EMF"));
    EXPECT_TRUE(emf.contains(QByteArray::fromRawData(reinterpret_cast<const char*>(u"Velta-X"), 14)));
    const QImage picture(copied + QStringLiteral("image_png"));
    ASSERT_FALSE(picture.isNull());
    EXPECT_GT(picture.width(), picture.height());  // the form's paper lies landscape
    EXPECT_GT(veltax_test::ink(picture, picture.rect()), 100);
}
