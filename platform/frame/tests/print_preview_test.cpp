// The print preview: the page drawn over the paper's shape, page turning by button and key,
// zoom, and the print button ending a modal preview with its own answer.
#include <platform/frame/print_preview.h>
#include <platform/ui.h>

#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using platform::frame::PreviewPages;
using platform::frame::PrintPreview;
namespace f = platform::frame;

struct Drawn {
    int page;
    RECT area;
};

class Preview : public ::testing::Test {
protected:
    PreviewPages pages(int count)
    {
        return PreviewPages{count, SIZE{2970, 2100}, [this](HDC, int page, const RECT& area) {
                                drawn.push_back({page, area});
                            }};
    }
    // Paints the page view now and answers the page it drew last.
    Drawn paint(PrintPreview& p)
    {
        drawn.clear();
        HWND view = p.GetDlgItem(f::kPreviewPageView);
        EXPECT_TRUE(view);
        view->widget()->grab();
        EXPECT_FALSE(drawn.empty());
        return drawn.empty() ? Drawn{0, {}} : drawn.back();
    }
    // Runs `step` once the modal preview stands.
    static void when_shown(PrintPreview& p, std::function<void()> step)
    {
        auto* poll = new QTimer;
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, [poll, &p, step] {
            if (!p.hwnd() || !IsWindowVisible(p.hwnd())) return;
            poll->stop();
            poll->deleteLater();
            step();
        });
        poll->start();
    }
    void command(PrintPreview& p, int id) { SendMessage(p.hwnd(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    void key(PrintPreview& p, UINT vk) { SendMessage(p.GetDlgItem(f::kPreviewPageView), WM_KEYDOWN, vk, 0); }

    std::vector<Drawn> drawn;
};

TEST_F(Preview, ShowsTheFirstPageOverThePapersShape)
{
    PrintPreview p(u"工程表", pages(3));
    ASSERT_TRUE(p.Create(nullptr));
    const Drawn d = paint(p);
    EXPECT_EQ(d.page, 1);
    const double ratio = double(d.area.right - d.area.left) / double(d.area.bottom - d.area.top);
    EXPECT_NEAR(ratio, 2970.0 / 2100.0, 0.01);
    EXPECT_EQ(p.GetDlgItemText(f::kPreviewPageText), u"ページ 1 / 3");
    EXPECT_FALSE(IsWindowEnabled(p.GetDlgItem(f::kPreviewPrev)));
    EXPECT_TRUE(IsWindowEnabled(p.GetDlgItem(f::kPreviewNext)));
    p.DestroyWindow();
}

TEST_F(Preview, PagesTurnByButtonAndKeyWithinTheJob)
{
    PrintPreview p(u"工程表", pages(3));
    ASSERT_TRUE(p.Create(nullptr));
    command(p, f::kPreviewNext);
    EXPECT_EQ(paint(p).page, 2);
    EXPECT_EQ(p.GetDlgItemText(f::kPreviewPageText), u"ページ 2 / 3");
    key(p, VK_NEXT);
    EXPECT_EQ(p.page(), 3);
    EXPECT_FALSE(IsWindowEnabled(p.GetDlgItem(f::kPreviewNext)));
    key(p, VK_NEXT);  // no page after the last
    EXPECT_EQ(paint(p).page, 3);
    key(p, VK_HOME);
    EXPECT_EQ(p.page(), 1);
    key(p, VK_PRIOR);
    EXPECT_EQ(p.page(), 1);
    key(p, VK_END);
    EXPECT_EQ(p.page(), 3);
    command(p, f::kPreviewPrev);
    EXPECT_EQ(p.page(), 2);
    p.DestroyWindow();
}

TEST_F(Preview, ZoomEnlargesThePageStepByStep)
{
    PrintPreview p(u"工程表", pages(1));
    ASSERT_TRUE(p.Create(nullptr));
    const RECT fit = paint(p).area;
    EXPECT_FALSE(IsWindowEnabled(p.GetDlgItem(f::kPreviewZoomOut)));
    command(p, f::kPreviewZoomIn);
    EXPECT_EQ(p.zoom(), 150);
    const RECT zoomed = paint(p).area;
    EXPECT_NEAR(double(zoomed.right - zoomed.left) / double(fit.right - fit.left), 1.5, 0.01);
    key(p, VK_ADD);
    key(p, VK_ADD);
    key(p, VK_ADD);
    key(p, VK_ADD);
    EXPECT_EQ(p.zoom(), 400);
    EXPECT_FALSE(IsWindowEnabled(p.GetDlgItem(f::kPreviewZoomIn)));
    // A zoomed page scrolls down with the arrow key.
    const RECT top = p.page_rect();
    key(p, VK_DOWN);
    EXPECT_LT(p.page_rect().top, top.top);
    key(p, VK_SUBTRACT);
    EXPECT_EQ(p.zoom(), 300);
    p.DestroyWindow();
}

TEST_F(Preview, PrintAndCloseEndTheModalPreviewWithTheirAnswers)
{
    struct Case {
        int command;
        INT_PTR answer;
    };
    // An owner of their own: the preview stands over it, whatever window was active before.
    HWND owner = platform::ui::create_window(nullptr, RECT{0, 0, 400, 300}, WS_POPUP | WS_VISIBLE, {});
    for (const Case c : {Case{f::kPreviewPrint, f::kPreviewPrint}, Case{IDCANCEL, IDCANCEL}}) {
        PrintPreview p(u"工程表", pages(2));
        when_shown(p, [&] { command(p, c.command); });
        EXPECT_EQ(p.DoModal(owner), c.answer);
    }
    // Esc in the page view closes.
    PrintPreview p(u"工程表", pages(2));
    when_shown(p, [&] { key(p, VK_ESCAPE); });
    EXPECT_EQ(p.DoModal(owner), IDCANCEL);
    DestroyWindow(owner);
}

}  // namespace
