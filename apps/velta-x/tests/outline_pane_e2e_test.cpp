// The outline pane in the real program: started as the README starts it (the build's registry
// store, the shipped defaults, nothing registered by the test) on a copy of the sample project
// made with its three outlines, one per main phase (tools/make_sample.cpp with --outlines), which
// the outline pane lists beside the network. A
// planner's script shows the pane, renames the first outline in place with a double click,
// scrolls the network sideways (the pane's calendar and bars follow), deletes the third outline
// from its context menu and takes both changes back with Ctrl+Z twice; the saved project's
// outlines are those of the sample again (both read back as the editor opens them).
#include <common/json_face.h>
#include <common/testing/json_same.h>
#include <common/text_convert.h>
#include <platform/testing/goldens.h>
#include <platform/testing/paths.h>
#include <platform/ui/screenshot.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <schedra/iplanwork.h>

#include "app_test_support.h"
#include "main_frame.h"
#include "program_run.h"
#include "velta_doc_env.h"
#include "velta_view.h"

using common::testing::same_json;

namespace {

using platform::ComPtr;
using veltax_test::differing;
using veltax_test::expect_golden;
using veltax_test::ink;

}  // namespace

// The program run by script, and the editor's own set-up in this process to read the projects
// back as the editor reads them.
class OutlinePaneInTheProgram : public veltax_test::VeltaAppTest {
protected:
    void SetUp() override
    {
        VeltaAppTest::SetUp();
        saved_env_ = veltax::doc_environment();
        veltax::doc_environment().system = [] { return veltax::theSystem.get(); };
        veltax::doc_environment().starting = [] { return veltax::g_bStartup != 0; };
    }
    void TearDown() override
    {
        VeltaAppTest::TearDown();
        veltax::doc_environment() = saved_env_;
    }
    // The outlines of a project file as the editor opens it.
    nlohmann::json outlines_of(const QString& path)
    {
        auto& app = make_app({path.toStdU16String()});
        EXPECT_TRUE(app.InitInstance());
        auto* frame = dynamic_cast<veltax::CMainFrame*>(app.m_pMainWnd);
        auto* view = frame ? dynamic_cast<veltax::CVeltaXView*>(frame->GetActiveView()) : nullptr;
        EXPECT_NE(view, nullptr);
        if (!view || !view->project()) return {};
        ComPtr<IQJson> face;
        view->project()->QueryInterface(IID_IQJson, face.put_void());
        platform::Bstr json;
        EXPECT_EQ(face->GetJson(json.put()), S_OK);
        const nlohmann::json all = nlohmann::json::parse(common::ToUtf8(json.view()), nullptr, false);
        finish();
        return all.is_object() ? all.value("outlines", nlohmann::json()) : nlohmann::json();
    }

    veltax::DocEnvironment saved_env_;
};

TEST_F(OutlinePaneInTheProgram, TheSamplesOutlinesAreRenamedScrolledDeletedAndTakenBack)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = home.filePath(QStringLiteral("現場.veltax"));
    const QString sample =
        QString::fromStdString(platform::testing::source_path("/apps/velta-x/tests/data/pane_outlines.veltax"));
    ASSERT_TRUE(QFile::copy(sample, file));
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
    // In a 1280 × 800 window the outline pane (33051) runs along the bottom: its name strip is
    // 208 wide, and below its calendar header at y 535 the outlines' name cells are 28 high from
    // y 562. The network above scrolls sideways with Shift and the wheel. A left click in the
    // pane's empty part gives the keys back to the frame before Ctrl+Z.
    const veltax_test::ProgramRun run = veltax_test::run_program(home,
                                                                 "size 1280,800\n"
                                                                 "waitfor \"現場.veltax - Velta-X\"\n"
                                                                 "command 33051\n"
                                                                 "idle\n"
                                                                 "shot opened\n"
                                                                 "dblclick left 60,575\n"
                                                                 "idle\n"
                                                                 "key ctrl+a\n"
                                                                 "ime \"山留・基礎工事\"\n"
                                                                 "key return\n"
                                                                 "idle\n"
                                                                 "shot renamed\n"
                                                                 "hold shift\n"
                                                                 "wheel -120 700,400\n"
                                                                 "free\n"
                                                                 "idle\n"
                                                                 "shot scrolled\n"
                                                                 "click right 60,631\n"
                                                                 "idle\n"
                                                                 "choose 32793\n"
                                                                 "idle\n"
                                                                 "shot deleted\n"
                                                                 "click left 600,700\n"
                                                                 "key ctrl+z\n"
                                                                 "idle\n"
                                                                 "key ctrl+z\n"
                                                                 "idle\n"
                                                                 "shot undone\n"
                                                                 "answer IDYES\n"
                                                                 "quit\n",
                                                                 {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();

    QImage shots[5];
    const char* names[] = {"opened", "renamed", "scrolled", "deleted", "undone"};
    for (int i = 0; i < 5; ++i) {
        shots[i] = QImage(home.filePath(QString::fromUtf8(names[i]) + ".png"));
        ASSERT_FALSE(shots[i].isNull()) << names[i];
    }
    const QImage &opened = shots[0], &renamed = shots[1], &scrolled = shots[2], &deleted = shots[3],
                 &undone = shots[4];
    // The pane with the sample's three outlines: names, calendar, holidays and bars.
    const QRect pane(0, 530, 1280, 220);
    expect_golden(opened.copy(pane), "app_outline_pane", pane.width() * pane.height() / 50);

    // The first name cell shows the new name; the calendar and bars move with the network.
    const QRect name0(2, 563, 200, 26), name2(2, 619, 200, 26), header(210, 535, 1050, 25);
    EXPECT_GT(differing(renamed, opened, name0), 20);
    EXPECT_GT(differing(scrolled, renamed, header), 200);
    // The third outline is gone from its cell after the delete, and both come back with Ctrl+Z.
    EXPECT_GT(ink(opened, name2), 20);
    EXPECT_EQ(ink(deleted, name2), 0);
    EXPECT_LE(differing(undone, opened, name0), 5);
    EXPECT_GT(ink(undone, name2), 20);

    // The project saved at the end holds the starting outlines again.
    const nlohmann::json before = outlines_of(sample);
    ASSERT_TRUE(before.is_object());
    ASSERT_EQ(before["outlines"].size(), 3u);
    EXPECT_TRUE(same_json(outlines_of(file), before));
}
