// A rectangle's sheet refuses a position that is no whole number or lies off the paper, with a
// message, and keeps the sheet open: the position took "abc" as 0 and 99999 as it was, and left
// an element that could be neither seen nor clicked.

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tablonx_run.h"

namespace {

// The newest object of the form saved as JSON under the name; empty when there is none.
QJsonObject last_object(const QTemporaryDir& home, const char* name)
{
    QFile f(home.filePath(QString::fromLatin1(name) + QStringLiteral(".json")));
    if (!f.open(QIODevice::ReadOnly)) return QJsonObject();
    const QJsonArray objects = QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("objs")).toArray();
    return objects.isEmpty() ? QJsonObject() : objects.last().toObject();
}

TEST(TablonXPositionInTheProgram, TheSheetRefusesAPositionOffThePaperAndKeepsTheElement)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // A rectangle drawn and its sheet opened by a double click; 208 is its 左 field, 1 the OK
    // button. Each wrong value is told and the sheet stays; Escape leaves it unchanged.
    const QByteArray wrong = "click left #208 5,5\nkey ctrl+a\ntype \"99999\"\nclick left #1 5,5\nidle\n"
                             "click left #208 5,5\nkey ctrl+a\ntype \"abc\"\nclick left #1 5,5\nidle\n"
                             "shot dialog refused\nkey escape\nidle\n";
    const QByteArray script = "size 1200,800\nwaitfor ライブラリ\n" + tablonx_test::save_json_lines(home, "none") +
                              "command 32787\ndrag left 700,507 to 900,607 steps 6\nidle\n" +
                              tablonx_test::save_json_lines(home, "drawn") + "dblclick left 800,557\nidle\n" +
                              wrong + tablonx_test::save_json_lines(home, "kept") + "answer IDNO\nquit\n";
    const auto run = tablonx_test::run_tablonx(home, script);
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    EXPECT_EQ(run.ui_log.count(QStringLiteral("位置には用紙の中の座標を整数で入力してください")), 2)
        << run.ui_log.toStdString();
    EXPECT_FALSE(QImage(home.filePath(QStringLiteral("refused.png"))).isNull());
    const auto objects = [&](const char* name) {
        QFile f(home.filePath(QString::fromLatin1(name) + QStringLiteral(".json")));
        if (!f.open(QIODevice::ReadOnly)) return QJsonArray();
        return QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("objs")).toArray();
    };
    ASSERT_EQ(objects("drawn").size(), objects("none").size() + 1);
    EXPECT_EQ(objects("kept"), objects("drawn"));
}

// The property pane's 位置 rows take the coordinate typed, where the spin's range "0 to 0"
// turned every value into 0 and the element jumped to the paper's edge; a side off the paper is
// refused with a message and the element stays.
TEST(TablonXPositionInTheProgram, ThePanesPositionRowsTakeTheTypedCoordinate)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // The property pane in front; with the new rectangle selected 位置 is the row at y = 249
    // (its expander at x = 1021), 左端 below it at 267 and 上端 at 303.
    const QByteArray script = "size 1200,800\nwaitfor ライブラリ\nclick left 1040,760\nidle\n"
                              "command 32787\ndrag left 700,507 to 900,607 steps 6\nidle\n"
                              "click left 1021,249\nidle\ndblclick left 1150,267\nidle\n"
                              "key ctrl+a\ntype \"150\"\nkey return\nidle\n" +
                              tablonx_test::save_json_lines(home, "moved") +
                              "dblclick left 1150,303\nidle\nkey ctrl+a\ntype \"99999\"\nkey return\nidle\n" +
                              tablonx_test::save_json_lines(home, "refused") + "answer IDNO\nquit\n";
    const auto run = tablonx_test::run_tablonx(home, script);
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    const auto last = [&](const char* name) { return last_object(home, name); };
    const QJsonObject moved = last("moved");
    EXPECT_EQ(moved.value(QStringLiteral("type")).toInt(), 4);
    EXPECT_EQ(moved.value(QStringLiteral("pos_x1")).toInt(), 150) << run.ui_log.toStdString();
    EXPECT_EQ(run.ui_log.count(QStringLiteral("指定できる位置の範囲を超えています")), 1) << run.ui_log.toStdString();
    EXPECT_EQ(last("refused"), moved);
}

// 左端 past 右端 is refused like a side off the paper: with 左端 1200 and 右端 1500, 左端 1600 brings
// the message and the rectangle keeps its left; 左端 1400 is taken.
TEST(TablonXPositionInTheProgram, ThePaneRefusesALeftPastTheRight)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // As above; 右端 is the row at y = 285.
    const auto side = [](int y, const char* value) {
        return "dblclick left 1150," + QByteArray::number(y) + "\nidle\nkey ctrl+a\ntype \"" + value +
               "\"\nkey return\nidle\n";
    };
    const QByteArray script = "size 1200,800\nwaitfor ライブラリ\nclick left 1040,760\nidle\n"
                              "command 32787\ndrag left 700,507 to 900,607 steps 6\nidle\n"
                              "click left 1021,249\nidle\n" +
                              side(267, "1200") + side(285, "1500") + tablonx_test::save_json_lines(home, "set") +
                              side(267, "1600") + "shot inverted\n" + tablonx_test::save_json_lines(home, "refused") +
                              side(267, "1400") + tablonx_test::save_json_lines(home, "taken") + "answer IDNO\nquit\n";
    const auto run = tablonx_test::run_tablonx(home, script);
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    const auto last = [&](const char* name) { return last_object(home, name); };
    const QJsonObject set = last("set");
    EXPECT_EQ(set.value(QStringLiteral("pos_x1")).toInt(), 1200) << run.ui_log.toStdString();
    EXPECT_EQ(set.value(QStringLiteral("pos_x2")).toInt(), 1500);
    EXPECT_EQ(run.ui_log.count(QStringLiteral("左端は右端以下、上端は下端以下の座標を指定してください")), 1)
        << run.ui_log.toStdString();
    EXPECT_EQ(last("refused"), set);
    EXPECT_EQ(last("taken").value(QStringLiteral("pos_x1")).toInt(), 1400);
}

}  // namespace

namespace {

// A box's sheet refuses 左 past 右 with the pane's message and stays open, whatever page the
// element shows (a picture's object page, a sector's page); a line, which runs either way, takes
// it. Each element is drawn with its tool, its sheet opened by a double click, 左 2050 and 右
// 2000 typed (208 and 210) and OK (1) clicked; Escape closes a sheet that stayed. The picture was
// saved as a 5 mm sliver with pos_x1 > pos_x2.
TEST(TablonXPositionInTheProgram, EverySheetButTheLinesRefusesALeftPastTheRight)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray inverted = "click left #208 5,5\nkey ctrl+a\ntype \"2050\"\n"
                                "click left #210 5,5\nkey ctrl+a\ntype \"2000\"\nclick left #1 5,5\nidle\n";
    const QByteArray script = "size 1200,800\nwaitfor ライブラリ\n"
                              "command 32794\ndrag left 580,560 to 700,640 steps 4\nidle\n"
                              "command 32790\ndrag left 300,380 to 420,460 steps 4\nidle\n"
                              "command 32786\ndrag left 300,600 to 420,660 steps 4\nidle\n" +
                              tablonx_test::save_json_lines(home, "drawn") + "dblclick left 640,600\nidle\n" + inverted +
                              "shot dialog refused\nkey escape\nidle\ndblclick left 360,420\nidle\n" + inverted +
                              "key escape\nidle\ndblclick left 360,630\nidle\n" + inverted +
                              tablonx_test::save_json_lines(home, "edited") + "answer IDNO\nquit\n";
    const auto run = tablonx_test::run_tablonx(home, script);
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    EXPECT_EQ(run.ui_log.count(QStringLiteral("左端は右端以下、上端は下端以下の座標を指定してください")), 2)
        << run.ui_log.toStdString();
    EXPECT_FALSE(QImage(home.filePath(QStringLiteral("refused.png"))).isNull());
    const auto objects = [&](const char* name) {
        QFile f(home.filePath(QString::fromLatin1(name) + QStringLiteral(".json")));
        if (!f.open(QIODevice::ReadOnly)) return QJsonArray();
        return QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("objs")).toArray();
    };
    const QJsonArray drawn = objects("drawn");
    const QJsonArray edited = objects("edited");
    ASSERT_GE(drawn.size(), 3);
    ASSERT_EQ(edited.size(), drawn.size());
    const auto n = drawn.size();
    const QJsonObject picture = edited.at(n - 3).toObject(), sector = edited.at(n - 2).toObject(),
                      line = edited.at(n - 1).toObject();
    EXPECT_EQ(picture.value(QStringLiteral("type")).toInt(), 11);
    EXPECT_EQ(sector.value(QStringLiteral("type")).toInt(), 7);
    EXPECT_EQ(line.value(QStringLiteral("type")).toInt(), 3);
    EXPECT_EQ(picture, drawn.at(n - 3).toObject());
    EXPECT_EQ(sector, drawn.at(n - 2).toObject());
    EXPECT_EQ(line.value(QStringLiteral("pos_x1")).toInt(), 2050);
    EXPECT_EQ(line.value(QStringLiteral("pos_x2")).toInt(), 2000);
}

}  // namespace

namespace {

// The cursor-position tip follows the pointer over the paper and goes when a drag ends: it stayed
// on the screen after a rectangle was moved, over the 用紙/表示 tab clicked next and after. A
// rectangle drawn, the pointer over the paper (the tip shows), the rectangle dragged aside and
// the tab clicked.
TEST(TablonXPositionInTheProgram, TheCursorPositionTipGoesWhenADragEnds)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray script = "size 1200,800\nwaitfor ライブラリ\n"
                              "command 32787\ndrag left 700,507 to 900,607 steps 6\nidle\n"
                              "move 760,530\nmove 780,540\nidle\ntips hovering\n"
                              "drag left 800,557 to 840,577 steps 6\nidle\ntips dragged\n"
                              "click left 392,14\nidle\ntips tab\n" +
                              tablonx_test::save_json_lines(home, "moved") + "answer IDNO\nquit\n";
    const auto run = tablonx_test::run_tablonx(home, script);
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    const auto tips = [&](const char* name) {
        QFile f(home.filePath(QString::fromLatin1(name) + QStringLiteral(".txt")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("(none)");
    };
    EXPECT_TRUE(tips("hovering").startsWith(QStringLiteral("[0.1mm単位]=("))) << tips("hovering").toStdString();
    EXPECT_EQ(tips("dragged"), QString());
    EXPECT_EQ(tips("tab"), QString());
    // The drag moved the rectangle.
    EXPECT_GT(last_object(home, "moved").value(QStringLiteral("pos_x1")).toInt(), 0);
}

}  // namespace
