// One mouse-move step of a group drag in the form view: 200 selected objects of a 2970 x 2100
// form dragged by their body. The step is what the tracker does for each move: the grabbed
// corner snapped to the grid and kept on the paper, the rectangle adjusted, the last drag frame
// taken back and the new one inverted on the window. Its ceiling is BM_FormPaint, one full paint
// of the same form into a window-sized memory bitmap: a drag step must not cost more than
// repainting the form.
#include <platform/com/com_ptr.h>
#include <platform/gdi/api.h>
#include <platform/gdi/owner.h>
#include <platform/ui.h>

#include <QApplication>

#include <cstdint>

#include "bench_form.h"
#include "tablon_tracker.h"
#include "tablon_view.h"

namespace {

using platform::ComPtr;

constexpr int kObjects = 200, kWidth = 1000, kHeight = 500;

// A drag tracker whose loop body runs one step at a time.
class StepTracker : public tablonpane::CDrawTracker {
public:
    // Whether the frame moved.
    bool step(HWND hwnd, HDC dc, POINT mouse)
    {
        const RECT old = m_rect;
        const LONG w = m_rect.right - m_rect.left, h = m_rect.bottom - m_rect.top;
        AdjustPoint(mouse);
        m_rect.left = mouse.x;
        m_rect.top = mouse.y;
        m_rect.right = m_rect.left + w;
        m_rect.bottom = m_rect.top + h;
        AdjustRect(hitMiddle, m_rect);
        if (!common::SameRect(old, m_rect)) {
            m_bErase = TRUE;
            DrawTrackerRect(old, nullptr, dc, hwnd);
            m_bErase = FALSE;
            DrawTrackerRect(m_rect, nullptr, dc, hwnd);
            return true;
        }
        return false;
    }
};

// The form of 200 boxes and ellipses, all selected, in the view of a window-sized control.
struct Setup : bench_form::HostedView {
    platform::ComPtr<ITablonDocument> form;

    Setup() : HostedView(kWidth, kHeight)
    {
        static const SHORT kinds[] = {6, 4};
        form = bench_form::MakeGridForm(2970, 2100, kObjects, {20, 140, 200, {20, 20, 120, 170}}, kinds);
        view->Attach(form.get());
        view->SelectAll();
        platform::ui::pump_messages();
    }
};

void BM_GroupDragStep(benchmark::State& state)
{
    Setup s;
    SHORT selected = 0;
    s.view->get_SelCount(&selected);
    if (selected != kObjects) return state.SkipWithError("the form's objects are not all selected");
    HWND w = s.impl->control_window();
    StepTracker t;
    t.Bind(s.impl);
    // The selection's bounds in pixels.
    t.m_rect = RECT{20, 20, 2780, 1970};
    t.ToDevice();
    HDC dc = GetDC(w);
    const POINT start{t.m_rect.left, t.m_rect.top};
    int i = 0;
    std::int64_t still = 0;
    for (auto _ : state) {
        // Back and forth between two places 30 pixels apart: every step moves the frame.
        const LONG dx = (i++ % 2) ? 30 : 0;
        if (!t.step(w, dc, POINT{start.x + dx, start.y})) ++still;
    }
    ReleaseDC(w, dc);
    // A step the grid snaps back onto the frame's place draws nothing and would time nothing.
    if (still > 1) state.SkipWithError("some steps did not move the drag frame");
}
BENCHMARK(BM_GroupDragStep)->Unit(benchmark::kMicrosecond);

void BM_FormPaint(benchmark::State& state)
{
    Setup s;
    HWND w = s.impl->control_window();
    HDC window_dc = GetDC(w);
    platform::GdiOwner<HDC> dc(CreateCompatibleDC(window_dc));
    HBITMAP bitmap = CreateCompatibleBitmap(window_dc, kWidth, kHeight);
    HGDIOBJ old = SelectObject(dc.get(), reinterpret_cast<HGDIOBJ>(bitmap));
    ReleaseDC(w, window_dc);
    const RECT bounds{0, 0, kWidth, kHeight};
    for (auto _ : state) {
        const int saved = SaveDC(dc.get());
        s.impl->OnDrawForm(dc.get(), bounds);
        RestoreDC(dc.get(), saved);
    }
    SelectObject(dc.get(), old);
    DeleteObject(reinterpret_cast<HGDIOBJ>(bitmap));
}
BENCHMARK(BM_FormPaint)->Unit(benchmark::kMicrosecond);

}  // namespace

// The window and the text drawing need the application object; no display is used.
int main(int argc, char** argv)
{
    return bench_form::RunBenchmarks<QApplication>(argc, argv);
}
