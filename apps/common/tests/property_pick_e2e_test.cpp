// A value picked from a drop-down row of the property pane, in each of the three editors started
// as a user starts them (the build's registry store, the shipped defaults) on a copy of its
// sample and driven by an input script offscreen. The row's list is dropped down and the value
// picked there by keyboard (an arrow key, then Enter) or by the pointer (a click on the entry).
// The pick changes the document at once: the caption is marked unsaved, an immediate Ctrl+S saves
// the change (the saved file, opened again, holds it), and one undo takes the whole change back.
// The pick waited in the pane until a click elsewhere: the caption stayed unmarked, the save
// lacked it, and undo took back nothing of it.
#include <platform/testing/paths.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "program_script_run.h"

namespace {

// The JSON text an editor exports (a Velta-JSON file starts with its signature).
QJsonObject exported(const QString& path)
{
    const QByteArray raw = apps_test::bytes_of(path);
    const qsizetype start = raw.indexOf('{');
    return start < 0 ? QJsonObject() : QJsonDocument::fromJson(raw.mid(start)).object();
}

// The first object of the array holding `key` = `value`, searched through the nested "children".
QJsonObject find_in(const QJsonArray& list, const char* key, const QJsonValue& value)
{
    for (const QJsonValue& v : list) {
        const QJsonObject o = v.toObject();
        if (o.value(QLatin1String(key)) == value) return o;
        if (const QJsonObject inner = find_in(o.value(QStringLiteral("children")).toArray(), key, value);
            !inner.isEmpty())
            return inner;
    }
    return {};
}

struct PickCase {
    const char* binary;
    const char* sample;      // in data/samples
    const char* title;       // the program's name in the caption
    QByteArray size;         // the window's size
    QByteArray select;       // script lines that select the object whose row is picked
    QByteArray cell;         // a point in the row's value, clicked twice to open its editor
    QByteArray button;       // the row's button, which drops its list down
    const char* key;         // the arrow key that reaches the value in the list
    const char* entry;       // the value's text in the list
    int export_command;      // writes the document as JSON to the file the script gives
    // The picked row's value in an exported document, as text.
    std::function<QString(const QJsonObject&)> value;
    const char* before;
    const char* after;
};

// The title of the sample form is a system text with its text at the top centre (文字位置
// 中央上, "align" 1); 右端上 is "align" 2. The pane is brought in front of the print pane by its
// tab first.
const PickCase kTablonX{
    "tablonx", "sample.lytx", "Tablon-X", "1200,800",
    "waitfor ライブラリ\nclick left 1040,760\nidle\nclick left 600,240\nidle\n", "1130,430", "1189,430", "down", "右端上", 33046,
    [](const QJsonObject& form) {
        const QJsonObject title = find_in(form.value(QStringLiteral("objs")).toArray(), "sysid", 2);
        return title.isEmpty() ? QString() : QString::number(title.value(QStringLiteral("align")).toInt(-1));
    },
    "1", "2"};

// 仮設電気 on the sample's first row, picked by its name; the pane shows its 工程 category with
// 太字 いいえ.
const PickCase kVeltaX{
    "velta-x", "sample.veltax", "Velta-X", "1600,1000", "idle\nclick left 676,249\nidle\n", "1530,299", "1589,299", "up", "はい",
    40185,
    [](const QJsonObject& project) {
        const QJsonArray layers = project.value(QStringLiteral("layers")).toArray();
        const QJsonObject layer = layers.at(project.value(QStringLiteral("curLayer")).toInt(0)).toObject();
        const QJsonObject act = find_in(layer.value(QStringLiteral("acts")).toArray(), "name", QStringLiteral("仮設電気"));
        if (act.isEmpty()) return QString();
        const QJsonObject font = act.value(QStringLiteral("font")).toObject();
        return QString::number(act.value(QStringLiteral("is_font")).toBool() && font.value(QStringLiteral("bold")).toBool());
    },
    "0", "1"};

// The sample's first leaf, 足場, whose 自動実行 is なし ("auto" 0); ハイパーリンク is 1.
const PickCase kRostelX{
    "rostelx", "sample.itm", "Rostel-X", "1200,800", "waitfor プロパティ\nclick left 300,187\nidle\n", "1130,231", "1189,231",
    "down", "ハイパーリンク", 32857,
    [](const QJsonObject& master) {
        const QJsonObject leaf = find_in(master.value(QStringLiteral("children")).toArray(), "name", QStringLiteral("足場"));
        return leaf.isEmpty() ? QString() : QString::number(leaf.value(QStringLiteral("auto")).toInt(-1));
    },
    "0", "1"};

// A failure names the program, not the bytes of its case.
void PrintTo(const PickCase& c, std::ostream* out)
{
    *out << c.binary;
}

class PropertyPick : public ::testing::TestWithParam<PickCase> {};

INSTANTIATE_TEST_SUITE_P(Editors, PropertyPick, ::testing::Values(kVeltaX, kTablonX, kRostelX),
                         [](const auto& info) {
                             std::string name = info.param.binary;
                             std::erase(name, '-');
                             return name;
                         });

TEST_P(PropertyPick, APickedValueIsAppliedAtOnceAsOneStepAndSavedByCtrlS)
{
    const PickCase& c = GetParam();
    const QString sample =
        QString::fromStdString(platform::testing::source_path("/data/samples/")) + QString::fromLatin1(c.sample);
    // For the keyboard the row's editor is opened first (the row selected, then clicked again)
    // and its list dropped down by a click on the box's arrow; the pointer drops the list down
    // with the row's button at once.
    const struct {
        const char* how;
        QByteArray drop;
        QByteArray pick;
    } ways[] = {{"by keyboard",
                 "click left " + c.cell + "\nidle\nclick left " + c.cell + "\nidle\nclick left " + c.button + "\nidle\n",
                 QByteArray("key ") + c.key + "\nkey return\n"},
                {"by the pointer", "click left " + c.button + "\nidle\n", QByteArray("click left @") + c.entry + "\n"}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QString file = apps_test::copy_into_home(home, sample, QStringLiteral("plan.") + sample.section(u'.', -1));
        ASSERT_FALSE(file.isEmpty());
        const QByteArray caption = "plan." + sample.section(u'.', -1).toUtf8() + " - " + c.title;
        const auto export_lines = [&](const char* name) {
            return "file \"" + home.filePath(QString::fromLatin1(name)).toUtf8() + "\"\ncommand " +
                   QByteArray::number(c.export_command) + "\nidle\n";
        };
        const auto run = [&](const QByteArray& script) {
            return apps_test::run_scripted(home, "size " + c.size + "\nwaitfor \"" + caption + "\"\n" + script,
                                           {.binary = QString::fromLatin1(c.binary),
                                            .args = {file},
                                            .working_dir = home.path(),
                                            .home_is_test_dir = true,
                                            .fresh_log = true});
        };

        // Picked, saved at once, then undone once: the caption is marked after the pick, not after
        // the save, and marked again by the undo (the document is no longer as saved).
        const auto edit = run(c.select + way.drop + way.pick + "idle\nwaitfor \"*" +
                              caption + "\"\nkey ctrl+s\nidle\nwaitfor \"" + caption + "\"\nkey ctrl+z\nidle\nwaitfor \"*" +
                              caption + "\"\n" + export_lines("undone.json") + "answer IDNO\nquit\n");
        EXPECT_EQ(edit.exit_code, 0) << edit.output.toStdString() << edit.ui_log.toStdString();
        if (edit.exit_code != 0) continue;
        EXPECT_EQ(c.value(exported(home.filePath(QStringLiteral("undone.json")))), QString::fromLatin1(c.before))
            << "one undo takes the whole pick back";

        const auto reopen = run("idle\n" + export_lines("saved.json") + "quit\n");
        ASSERT_EQ(reopen.exit_code, 0) << reopen.output.toStdString() << reopen.ui_log.toStdString();
        EXPECT_EQ(c.value(exported(home.filePath(QStringLiteral("saved.json")))), QString::fromLatin1(c.after))
            << "the saved file holds the pick";
    }
}

}  // namespace
