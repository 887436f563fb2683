// The darkened picture of a view-only document: blended over black on the target itself where
// that gives the pixels a work surface would hand on, and through the work surface elsewhere.
#include <platform/gdi/api.h>
#include <platform/gdi/devices.h>
#include <platform/gdi/owner.h>

#include "paint_fakes.h"
#include "view_fixture.h"
#include "view_paint.h"

namespace arrowpane_test {
namespace {

using arrowpane::CProjView;

class ViewDarkenTest : public ViewFixture {
protected:
    static constexpr LONG kWidth = 640, kHeight = 300;

    static void darken_draw(CProjView* v, HDC dc)
    {
        const RECTL b{0, 0, kWidth, kHeight};
        platform::ui::ATL_DRAWINFO di;
        di.hdcDraw = dc;
        di.prcBounds = &b;
        v->OnDraw(di);
    }
    // A memory context of the screen's colour pixels, filled white.
    struct DarkenTarget {
        platform::GdiOwner<HDC> dc;
        platform::GdiOwner<HBITMAP> bitmap;
        HGDIOBJ before = nullptr;
        DarkenTarget()
        {
            HDC screen = GetDC(nullptr);
            dc.reset(CreateCompatibleDC(screen));
            bitmap.reset(CreateCompatibleBitmap(screen, kWidth, kHeight));
            ReleaseDC(nullptr, screen);
            before = SelectObject(dc.get(), bitmap.get());
            PatBlt(dc.get(), 0, 0, kWidth, kHeight, WHITENESS);
        }
        ~DarkenTarget() { SelectObject(dc.get(), before); }
    };
};

TEST_F(ViewDarkenTest, InPlaceAndThroughTheWorkSurfaceTheDarkenedPixelsAgree)
{
    auto doc = new_document(1);
    paint_real_sheet(ComPtr<IUnknown>(doc.get()).get());
    auto view = host();
    ASSERT_EQ(view->Attach(&attachable(doc.get())), S_OK);
    CProjView* v = impl(view.get());

    // The recording context goes through the work surface; a plain memory context is blended in
    // place, and one clipped to two rectangles goes through the work surface again.
    platform::GdiOwner<HDC> recorded(platform::CreateRecordingDC(kWidth, kHeight));
    darken_draw(v, recorded.get());
    DarkenTarget whole, clipped;
    darken_draw(v, whole.dc.get());
    platform::GdiOwner<HRGN> two(CreateRectRgn(0, 0, 200, 120));
    platform::GdiOwner<HRGN> second(CreateRectRgn(300, 150, 640, 300));
    CombineRgn(two.get(), two.get(), second.get(), RGN_OR);
    SelectClipRgn(clipped.dc.get(), two.get());
    darken_draw(v, clipped.dc.get());
    SelectClipRgn(clipped.dc.get(), nullptr);

    int differing = 0, clipped_wrong = 0, lit = 0;
    for (LONG y = 0; y < kHeight; y += 3)
        for (LONG x = 0; x < kWidth; x += 3) {
            const COLORREF expected = GetPixel(recorded.get(), x, y);
            differing += GetPixel(whole.dc.get(), x, y) != expected;
            const bool inside = PtInRegion(two.get(), x, y) != FALSE;
            clipped_wrong += GetPixel(clipped.dc.get(), x, y) != (inside ? expected : RGB(255, 255, 255));
            lit += expected != RGB(0, 0, 0);
        }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(clipped_wrong, 0);
    EXPECT_GT(lit, 0) << "a picture to compare";
    view->Detach();
}

}  // namespace
}  // namespace arrowpane_test
