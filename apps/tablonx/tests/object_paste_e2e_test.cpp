// An embedded element's verbs and Paste Special in the real form editor: started as
// scripts/run-tablonx.sh starts it (the build's registry store, the shipped defaults), driven by
// scripted input offscreen.
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tablonx_run.h"

namespace {

// The objects of the form saved as JSON under the name, empty when there is none.
QJsonArray objects_of(const QTemporaryDir& home, const char* name)
{
    QFile f(home.filePath(QString::fromLatin1(name) + QStringLiteral(".json")));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("objs")).toArray();
}

// The user's own elements of the kind (the form's system elements left out).
int count_of_kind(const QJsonArray& objects, int kind)
{
    int n = 0;
    for (const QJsonValue& o : objects)
        n += o.toObject().value(QStringLiteral("type")).toInt() == kind &&
                     !o.toObject().value(QStringLiteral("is_sys")).toBool()
                 ? 1
                 : 0;
    return n;
}

}  // namespace

// A graph embedded with the object tool (32793) and the Insert Object chooser: its menu, opened
// by the right button on it, offers the graph's verb 編集 (57872) in the object submenu, and
// choosing it activates the graph as a double click does. `choose` fails the run on a greyed
// entry, as the menu had before the verbs were listed.
TEST(TablonXObjectMenu, AnEmbeddedGraphsMenuOffersItsVerb)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray script = "size 1200,800\nwaitfor ライブラリ\ncommand 32793\ninsert \"QGraph Class\"\n"
                              "drag left 600,480 to 900,640 steps 6\nidle\n" +
                              tablonx_test::save_json_lines(home, "inserted") +
                              "click right 750,560\nchoose 57872\nidle\nshot activated\n"
                              "key escape\nanswer IDNO\nquit\n";
    const auto run = tablonx_test::run_tablonx(home, script);
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    // The chooser offered the graph and it was taken; nothing was refused.
    EXPECT_TRUE(run.ui_log.contains(QStringLiteral("insert\tQGraph Class"))) << run.ui_log.toStdString();
    EXPECT_FALSE(run.ui_log.contains(QStringLiteral("オブジェクトの作成に失敗しました"))) << run.ui_log.toStdString();
    EXPECT_EQ(count_of_kind(objects_of(home, "inserted"), 10), 1);
    EXPECT_FALSE(QImage(home.filePath(QStringLiteral("activated.png"))).isNull());
}

// Paste Special (57639) over a picture another program copied: the dialog offers the bitmap
// format by its name; choosing it pastes the picture as a new element, one undo step. A second
// Paste Special cancelled pastes nothing.
TEST(TablonXPasteSpecial, ACopiedPictureIsPastedInTheFormatChosen)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // 40 × 20 pixels, the left half red and the right half blue.
    QImage bitmap(40, 20, QImage::Format_RGB32);
    bitmap.fill(Qt::blue);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            bitmap.setPixel(x, y, qRgb(255, 0, 0));
    const QString picture = home.filePath(QStringLiteral("copied.png"));
    ASSERT_TRUE(bitmap.save(picture, "PNG"));
    const auto save_json = [&](const char* name) { return tablonx_test::save_json_lines(home, name); };
    const QByteArray script = "size 1200,800\nwaitfor ライブラリ\ncopyimage \"" + picture.toUtf8() +
                              "\"\npaste \"ビットマップ形式\"\ncommand 57639\nidle\nshot pasted\n" +
                              save_json("pasted") + "paste \"\"\ncommand 57639\n" + save_json("cancelled") +
                              "key ctrl+z\n" + save_json("undone") + "answer IDNO\nquit\n";
    const auto run = tablonx_test::run_tablonx(home, script);
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    // Both dialogs offered only the bitmap, the clipboard's one format the form takes.
    EXPECT_EQ(run.ui_log.count(QStringLiteral("paste\tビットマップ形式\tビットマップ形式\n")), 1)
        << run.ui_log.toStdString();
    EXPECT_EQ(run.ui_log.count(QStringLiteral("paste\t\tビットマップ形式\n")), 1) << run.ui_log.toStdString();
    EXPECT_FALSE(run.ui_log.contains(QStringLiteral("貼り付け"))) << run.ui_log.toStdString();

    EXPECT_EQ(count_of_kind(objects_of(home, "pasted"), 11), 1);
    EXPECT_EQ(count_of_kind(objects_of(home, "cancelled"), 11), 1);
    EXPECT_EQ(count_of_kind(objects_of(home, "undone"), 11), 0);
    // The pasted picture on the paper: red beside blue somewhere in the window.
    const QImage pasted(home.filePath(QStringLiteral("pasted.png")));
    ASSERT_FALSE(pasted.isNull());
    bool red = false, blue = false;
    for (int y = 0; y < pasted.height(); y += 2)
        for (int x = 0; x < pasted.width(); x += 2) {
            const QColor c = pasted.pixelColor(x, y);
            red = red || (c.red() > 200 && c.green() < 60 && c.blue() < 60);
            blue = blue || (c.blue() > 200 && c.red() < 60 && c.green() < 60);
        }
    EXPECT_TRUE(red && blue) << "the pasted picture is not shown";
}
