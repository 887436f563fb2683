// The editor from end to end: the program's own template opens a copy of the sample project, a
// planner's mouse and keyboard script makes three nodes and two named activities, drags a node
// and an activity line, undoes and redoes, and saves with Ctrl+S; a second run opens the saved
// file and shows the new activities as the checked-in picture, with them where they were put in
// the project's JSON. It uses the print form the program itself sets up, as a planner's run does.
#include <common/json_face.h>
#include <common/text_convert.h>
#include <platform/com/ole_control.h>
#include <platform/com/runtime.h>
#include <platform/testing/goldens.h>
#include <platform/testing/paths.h>
#include <platform/ui/input_player.h>
#include <platform/ui/screenshot.h>

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QTimer>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <arrowpane/iprojview.h>
#include <cstdio>
#include <filesystem>
#include <schedra/iplanwork.h>
#include <schedra/iqsheetdc.h>
#include <string>

#include "app_test_support.h"
#include "doc_test_support.h"
#include "main_frame.h"
#include "velta_doc.h"
#include "velta_doc_env.h"
#include "velta_view.h"

using platform::ComPtr;
using namespace veltax_test;

class EditorEndToEndTest : public VeltaAppTest {
protected:
    void SetUp() override
    {
        VeltaAppTest::SetUp();
        saved_env_ = veltax::doc_environment();
        veltax::doc_environment().system = [] { return veltax::theSystem.get(); };
        veltax::doc_environment().starting = [] { return veltax::g_bStartup != 0; };
        file_ = scratch_.path() / "plan.veltax";
        std::filesystem::copy_file(
            std::filesystem::path(platform::testing::source_path()) / "data/samples/sample.veltax", file_);
    }
    void TearDown() override
    {
        view_ = nullptr;
        VeltaAppTest::TearDown();
        veltax::doc_environment() = saved_env_;
    }

    // The program started on the file, its main window laid out at a fixed size.
    veltax::CVeltaXView& run()
    {
        veltax::g_bStartup = 1;
        auto& app = make_app({file_.u16string()});
        EXPECT_TRUE(app.InitInstance());
        frame_ = dynamic_cast<veltax::CMainFrame*>(app.m_pMainWnd);
        EXPECT_NE(frame_, nullptr);
        frame_->main_window()->showNormal();
        frame_->main_window()->resize(2600, 1100);
        platform::ui::pump_messages();
        view_ = dynamic_cast<veltax::CVeltaXView*>(frame_->GetActiveView());
        EXPECT_NE(view_, nullptr);
        return *view_;
    }
    // A point of the network in the control's client coordinates: a sheet column's left edge and
    // the middle unit line of a row.
    POINT cell(LONG column, LONG row)
    {
        POINT pt{};
        ComPtr<IQSheetDC> sheet;
        view_->project()->QueryInterface(IID_IQSheetDC, sheet.put_void());
        sheet->SHtoLP(column, 0, row, 2, &pt.x, &pt.y, 0);
        return pt;
    }
    HWND control_window() const
    {
        HWND control = nullptr;
        ComPtr<IOleWindow> window;
        view_->m_pProjView->QueryInterface(IID_IOleWindow, window.put_void());
        if (window) window->GetWindow(&control);
        return control;
    }
    // The name box that the next new activity opens gets the name and the Return key, as typed.
    void name_next_box(std::u16string name)
    {
        const HWND control = control_window();
        auto* poll = new QTimer();
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, control, name] {
            HWND box = GetDlgItem(control, 103);
            if (!box) return;
            poll->stop();
            poll->deleteLater();
            const HWND edit = reinterpret_cast<HWND>(SendMessage(box, CBEM_GETEDITCONTROL));
            platform::ui::set_window_text(edit, name);
            PostMessage(edit, WM_KEYDOWN, VK_RETURN, 0);
        });
        poll->start();
    }
    nlohmann::json project_json()
    {
        platform::Bstr json;
        ComPtr<IQJson> face;
        view_->project()->QueryInterface(IID_IQJson, face.put_void());
        EXPECT_EQ(face->GetJson(json.put()), S_OK);
        return nlohmann::json::parse(common::ToUtf8(json.view()));
    }

    veltax::DocEnvironment saved_env_;
    Scratch scratch_{"e2e"};
    std::filesystem::path file_;
    veltax::CMainFrame* frame_ = nullptr;
    veltax::CVeltaXView* view_ = nullptr;
};

namespace {

// The first rows × columns block of the sheet that no node, activity or comment of any layer
// touches (with a row of margin above for the texts): {row, column}, {-1, -1} when there is none.
std::pair<int, int> free_area(const nlohmann::json& project, int rows, int columns)
{
    const int row_count = static_cast<int>(project["sheetDC"]["recItems"].size());
    const int column_count = project["sheetDC"].value("pt1_x", 0);
    std::vector<std::vector<bool>> used(row_count + 2, std::vector<bool>(column_count + 2, false));
    auto mark = [&](int r0, int r1, int c0, int c1) {
        for (int r = std::max(0, std::min(r0, r1)); r <= std::min(row_count, std::max(r0, r1)); ++r)
            for (int c = std::max(0, std::min(c0, c1)); c <= std::min(column_count, std::max(c0, c1)); ++c)
                used[r][c] = true;
    };
    for (const auto& layer : project["layers"]) {
        const auto& nodes = layer["nodes"];
        for (const auto& n : nodes)
            mark(n.value("kid", 0), n.value("kid", 0), n.value("x", 0) - 2, n.value("x", 0) + 2);
        for (const auto& act : layer["acts"]) {
            const auto& n1 = nodes[act.value("n1", 0)];
            const auto& n2 = nodes[act.value("n2", 0)];
            mark(n1.value("kid", 0), n2.value("kid", 0), n1.value("x", 0), n2.value("x", 0));
        }
        for (const auto& cmt : layer["cmts"])
            mark(cmt.value("kid", 0), cmt.value("kid", 0) + 1, cmt.value("x1", 0), cmt.value("x2", 0));
    }
    for (int r = 1; r + rows <= row_count; ++r)
        for (int c = 1; c + columns < column_count; ++c) {
            bool free = true;
            for (int rr = r - 1; rr < r + rows && free; ++rr)
                for (int cc = std::max(0, c - 2); cc <= c + columns && free; ++cc)
                    free = !used[rr][cc];
            if (free) return {r, c};
        }
    return {-1, -1};
}

// The start and end cells (column, row) of the new activities 基礎 and 躯体, in this order.
std::vector<std::pair<int, int>> ends_of_new(const nlohmann::json& project)
{
    const nlohmann::json& layer = project["layers"][project.value("curLayer", 0)];
    std::vector<std::pair<int, int>> ends;
    for (const char* wanted : {"基礎", "躯体"})
        for (const auto& act : layer["acts"]) {
            if (act.value("name", "") != wanted) continue;
            for (const char* end : {"n1", "n2"}) {
                const auto& node = layer["nodes"][act.value(end, 0)];
                ends.emplace_back(node.value("x", -1), node.value("kid", -1));
            }
        }
    return ends;
}

// The names of the current layer's activities whose nodes both lie in the row from the column
// on, in the order of their start columns.
std::vector<std::string> names_at(const nlohmann::json& project, int row, int first_column)
{
    const nlohmann::json& layer = project["layers"][project.value("curLayer", 0)];
    std::vector<std::pair<int, std::string>> found;
    for (const auto& act : layer["acts"]) {
        const auto& n1 = layer["nodes"][act.value("n1", 0)];
        const auto& n2 = layer["nodes"][act.value("n2", 0)];
        if (n1.value("kid", -1) == row && n2.value("kid", -1) == row && n1.value("x", -1) >= first_column)
            found.emplace_back(n1.value("x", 0), act.value("name", ""));
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    for (auto& f : found)
        names.push_back(f.second);
    return names;
}

std::string at(POINT pt)
{
    char text[48];
    std::snprintf(text, sizeof text, "%ld,%ld", static_cast<long>(pt.x), static_cast<long>(pt.y));
    return text;
}

}  // namespace

TEST_F(EditorEndToEndTest, APlannersEditsAreSavedWithCtrlSAndShowAgainWhenTheFileIsReopened)
{
    veltax::CVeltaXView& view = run();
    ASSERT_NE(view.project(), nullptr);
    const auto [row, column] = free_area(project_json(), 2, 24);
    ASSERT_GE(row, 0) << "the sample has no free place for the new activities";
    const POINT empty = cell(column + 5, row + 1), a = cell(column, row), b = cell(column + 10, row),
                c = cell(column + 20, row);
    // The mouse acts on the control's own window, in its client coordinates.
    platform::ui::InputPlayer player(control_window());
    auto play = [&](const std::string& script) {
        ASSERT_TRUE(player.play(script, 20000)) << player.error() << "\n" << script;
    };
    auto input_mode = [&] {
        SHORT mode = -1;
        view.m_pProjView->get_InputMode(&mode);
        return mode;
    };
    play("click right " + at(empty) + "\n");
    EXPECT_EQ(input_mode(), 1);
    play("click left " + at(a) + "\n");
    name_next_box(u"基礎");
    play("click left " + at(b) + "\n");
    name_next_box(u"躯体");
    play("click left " + at(c) + "\n");
    play("click right " + at(empty) + "\n");
    EXPECT_EQ(input_mode(), 0);
    ASSERT_EQ(names_at(project_json(), row, column), (std::vector<std::string>{"基礎", "躯体"}));

    // A node two columns right, the first activity's line one row down (its end node follows).
    LONG column_width = 0;
    ComPtr<IQSheetDC> sheet;
    view.project()->QueryInterface(IID_IQSheetDC, sheet.put_void());
    sheet->get_ColumnUnitWidth(0, &column_width);
    // A pause first, so that the press on the node just made is no double click.
    play("idle\ndrag left " + at(c) + " to " + at(POINT{c.x + 2 * column_width, c.y}) + " steps 3\n");
    // A quarter along the line: its middle carries the name and the name box's handle.
    const POINT line{a.x + (b.x - a.x) / 4, a.y};
    play("idle\ndrag left " + at(line) + " to " + at(POINT{line.x, cell(column, row + 1).y}) + " steps 3\n");
    const std::vector<std::pair<int, int>> placed{
        {column, row}, {column + 10, row + 1}, {column + 10, row + 1}, {column + 22, row}};
    EXPECT_EQ(ends_of_new(project_json()), placed);

    // Undo takes the line back, Redo moves it again; then Ctrl+S writes the file.
    play("key ctrl+z\nidle\n");
    EXPECT_EQ(ends_of_new(project_json()), (std::vector<std::pair<int, int>>{
                                               {column, row}, {column + 10, row}, {column + 10, row}, {column + 22, row}}));
    play("key ctrl+y\nidle\n");
    EXPECT_EQ(ends_of_new(project_json()), placed);
    const auto written_before = std::filesystem::last_write_time(file_);
    const auto size_before = std::filesystem::file_size(file_);
    play("key ctrl+s\nidle\n");
    EXPECT_TRUE(std::filesystem::last_write_time(file_) != written_before ||
                std::filesystem::file_size(file_) != size_before)
        << "Ctrl+S wrote nothing";
    EXPECT_FALSE(view.GetDocument()->IsModified()) << "a saved project is unmodified";
    finish();

    // The second run shows the saved file.
    veltax::CVeltaXView& again = run();
    ASSERT_NE(again.project(), nullptr);
    EXPECT_FALSE(again.GetDocument()->IsModified()) << "a file just opened and shown is unmodified";
    const nlohmann::json saved = project_json();
    EXPECT_EQ(ends_of_new(saved), placed);

    // The network where the new activities lie, as the checked-in picture shows it.
    const QImage shot = platform::ui::screenshot(control_window());
    const LONG left = a.x - 60, top = a.y - 60;
    const QImage area = shot.copy(left, top, c.x - a.x + 160, 170);
    const QString golden = QString::fromStdString(
        platform::testing::source_path(SUITE_TEST_SOURCE_DIR "/tests/data/e2e_new_activities.png"));
    if (platform::testing::updating_goldens()) {
        ASSERT_TRUE(area.save(golden));
        return;
    }
    const QImage expected(golden);
    ASSERT_FALSE(expected.isNull()) << "missing golden " << golden.toStdString();
    // Font rasterising may differ by a little between machines; the drawing may not.
    const auto result = platform::ui::compare_images(
        area, expected, {.channel = 48, .pixels = area.width() * area.height() / 50}, "e2e_new_activities");
    EXPECT_TRUE(result.passed) << result.message;
}
