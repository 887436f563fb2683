// The outline pane from end to end. In the real program as shipped (no outline component is
// installed yet) アウトライン入力 brings the outline pane forward, standing empty. In the editor's
// own program, with a small outline control
// registered under the outline view's class id (the outline component is not part of this
// build), a planner's script on a copy of the tests' small project chooses アウトライン入力; the
// outline pane comes forward holding the control bound to the project, a wheel turn over it
// reaches the control, and a click into it turns the property pane to its layer category.
#include <platform/com/object.h>
#include <platform/com/runtime.h>
#include <platform/gdi/api.h>
#include <platform/testing/goldens.h>
#include <platform/ui/control.h>
#include <platform/ui/input_player.h>
#include <platform/ui/screenshot.h>

#include <QMainWindow>
#include <QWidget>

#include <filesystem>
#include <string>

#include "app_test_support.h"
#include "doc_test_support.h"
#include "main_frame.h"
#include "program_run.h"
#include "velta_doc_env.h"
#include "velta_view.h"

using platform::ComPtr;
using namespace veltax_test;

namespace {

// What the stand-in saw.
int g_outline_turns = 0;
bool g_outline_bound = false;

template <typename I> struct OutlineE2eDispatch : I {
    using interface_type = I;
    HRESULT GetTypeInfoCount(UINT* n) override { return n ? (*n = 0, S_OK) : E_POINTER; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
};

// An outline of stripes, one row per stripe, scrolled a row by every wheel turn; dark while no
// project is bound.
class OutlineStandIn final : public platform::ui::ControlObject<OutlineStandIn, OutlineE2eDispatch<IOutlineView>> {
public:
    HRESULT OnDraw(platform::ui::ATL_DRAWINFO& di)
    {
        const RECTL& b = *di.prcBounds;
        const RECT all{b.left, b.top, b.right, b.bottom};
        HBRUSH back = CreateSolidBrush(g_outline_bound ? RGB(255, 255, 255) : RGB(64, 64, 64));
        FillRect(di.hdcDraw, &all, back);
        DeleteObject(back);
        HBRUSH stripe = CreateSolidBrush(RGB(70, 120, 200));
        for (int row = 0; row < 12; ++row) {
            const int top = b.top + 8 + row * 24;
            const int width = 60 + ((row + g_outline_turns) % 5) * 40;
            const RECT r{b.left + 8, top, b.left + 8 + width, top + 14};
            FillRect(di.hdcDraw, &r, stripe);
        }
        DeleteObject(stripe);
        return S_OK;
    }
    bool on_message(HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT& result)
    {
        if (msg != WM_MOUSEWHEEL) return false;
        ++g_outline_turns;
        InvalidateRect(hwnd, nullptr, TRUE);
        result = 0;
        return true;
    }
    HRESULT STDMETHODCALLTYPE Init() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Attach(IUnknown* doc) override
    {
        g_outline_bound = doc != nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Detach() override
    {
        g_outline_bound = false;
        return S_OK;
    }
};

class OutlinePaneEndToEndTest : public VeltaAppTest {
protected:
    void SetUp() override
    {
        VeltaAppTest::SetUp();
        saved_env_ = veltax::doc_environment();
        veltax::doc_environment().system = [] { return veltax::theSystem.get(); };
        veltax::doc_environment().starting = [] { return veltax::g_bStartup != 0; };
        g_outline_turns = 0;
        g_outline_bound = false;
        auto factory = platform::ClassFactory::make(&platform::create_class_instance<OutlineStandIn>);
        ASSERT_EQ(CoRegisterClassObject(veltax::kOutlineViewClass, factory.get(), CLSCTX_INPROC_SERVER, 1, &cookie_),
                  S_OK);
        file_ = scratch_.path() / "outline.veltax";
        std::filesystem::copy_file(
            std::filesystem::path(SUITE_SOURCE_DIR) / "apps/velta-x/tests/data/pane_project.veltax", file_);
    }
    void TearDown() override
    {
        VeltaAppTest::TearDown();
        CoRevokeClassObject(cookie_);
        veltax::doc_environment() = saved_env_;
    }

    veltax::DocEnvironment saved_env_;
    DWORD cookie_ = 0;
    Scratch scratch_{"outline"};
    std::filesystem::path file_;
};

// The centre of a window in the client coordinates of another, as the input script writes it.
std::string outline_point_in(HWND window, HWND player)
{
    QWidget* w = window->widget();
    const QPoint global = w->mapToGlobal(QPoint(w->width() / 2, w->height() / 2));
    const QPoint p = player->widget()->mapFromGlobal(global);
    return std::to_string(p.x()) + "," + std::to_string(p.y());
}

}  // namespace

TEST_F(OutlinePaneEndToEndTest, TheOutlineInputBringsThePaneWithItsControlWhichTakesTheWheelAndShowsTheLayers)
{
    veltax::g_bStartup = 1;
    auto& app = make_app({file_.u16string()});
    ASSERT_TRUE(app.InitInstance());
    auto* frame = dynamic_cast<veltax::CMainFrame*>(app.m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    frame->main_window()->showNormal();
    frame->main_window()->resize(1280, 800);
    platform::ui::pump_messages();
    veltax::COutlineView& pane = frame->m_wndOutlineView;
    ASSERT_FALSE(pane.IsVisible());
    ASSERT_NE(frame->m_wndProperties.m_nCategory, 2);

    platform::ui::InputPlayer player(frame->hwnd());
    auto play = [&](const std::string& script) {
        ASSERT_TRUE(player.play(script, 20000)) << player.error() << "\n" << script;
    };
    // アウトライン入力 (input mode 7).
    play("command 33079\nwait 500\n");
    ASSERT_TRUE(pane.IsVisible());
    ASSERT_NE(pane.m_pOutlineView, nullptr);
    EXPECT_TRUE(g_outline_bound);
    EXPECT_EQ(frame->m_wndProperties.m_nCategory, 0);

    HWND control = nullptr;
    ComPtr<IOleWindow> window;
    pane.m_pOutlineView->QueryInterface(IID_IOleWindow, window.put_void());
    ASSERT_TRUE(window && SUCCEEDED(window->GetWindow(&control)) && IsWindow(control));
    const std::string at = outline_point_in(control, frame->hwnd());
    play("wheel -120 " + at + "\nwait 300\n");
    EXPECT_EQ(g_outline_turns, 1);
    play("click left " + at + "\nwait 500\n");
    EXPECT_EQ(frame->m_wndProperties.m_nCategory, 2);

    // The frame with the outline pane in front and the property pane on the layers.
    const QImage shot = platform::ui::screenshot(frame->hwnd());
    const QString golden = QStringLiteral(SUITE_TEST_SOURCE_DIR "/tests/data/e2e_outline_pane.png");
    if (platform::testing::updating_goldens()) {
        ASSERT_TRUE(shot.save(golden));
        return;
    }
    const QImage expected(golden);
    ASSERT_FALSE(expected.isNull()) << "missing golden " << golden.toStdString();
    const auto result = platform::ui::compare_images(
        shot, expected, {.channel = 48, .pixels = shot.width() * shot.height() / 50}, "e2e_outline_pane");
    EXPECT_TRUE(result.passed) << result.message;
}

TEST(OutlinePaneInTheProgram, TheOutlineInputBringsTheEmptyOutlinePaneForward)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = home.filePath(QStringLiteral("outline.veltax"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(SUITE_SOURCE_DIR "/apps/velta-x/tests/data/pane_project.veltax"), file));
    const ProgramRun run = run_program(home,
                                       "size 1280,800\n"
                                       "wait 800\n"
                                       "shot before\n"
                                       "command 33079\n"
                                       "wait 600\n"
                                       "shot outline\n"
                                       "answer IDNO\n"
                                       "quit\n",
                                       {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
    const QImage before(home.filePath(QStringLiteral("before.png")));
    const QImage shot(home.filePath(QStringLiteral("outline.png")));
    ASSERT_FALSE(before.isNull());
    ASSERT_FALSE(shot.isNull());
    // The bottom of the window: the outline pane with its caption, where the network's lower part
    // was before.
    const QRect bottom(0, 480, 1280, 300);
    EXPECT_NE(before.copy(bottom), shot.copy(bottom));
    expect_golden(shot.copy(bottom), "app_outline_pane", bottom.width() * bottom.height() / 50);
}
