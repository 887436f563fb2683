// Logical-to-device mapping, saved DC states and device capabilities.
#include <platform/testing/paths.h>

#include "gdi_test_util.h"

namespace {

struct MapCase {
    const char* name;
    int mode;
    POINT win_org, vp_org;
    SIZE win_ext, vp_ext;  // used by the scalable modes
    POINT logical, device;
};

const MapCase kCases[] = {
    {"text", MM_TEXT, {0, 0}, {0, 0}, {}, {}, {10, 20}, {10, 20}},
    {"text with origins", MM_TEXT, {5, 5}, {100, 50}, {}, {}, {10, 20}, {105, 65}},
    {"lometric inch", MM_LOMETRIC, {0, 0}, {0, 0}, {}, {}, {254, 254}, {96, -96}},
    {"lometric rounding", MM_LOMETRIC, {0, 0}, {0, 0}, {}, {}, {100, -100}, {38, 38}},
    {"himetric", MM_HIMETRIC, {0, 0}, {0, 0}, {}, {}, {2540, -2540}, {96, 96}},
    {"loenglish", MM_LOENGLISH, {0, 0}, {0, 0}, {}, {}, {100, -50}, {96, 48}},
    {"twips", MM_TWIPS, {0, 0}, {0, 0}, {}, {}, {1440, 720}, {96, -48}},
    {"lometric with viewport origin", MM_LOMETRIC, {0, 0}, {0, 500}, {}, {}, {254, 254}, {96, 404}},
    {"anisotropic centre", MM_ANISOTROPIC, {0, 0}, {0, 150}, {100, 100}, {200, -150}, {50, 50}, {100, 75}},
    {"anisotropic origin", MM_ANISOTROPIC, {0, 0}, {0, 150}, {100, 100}, {200, -150}, {0, 0}, {0, 150}},
    {"anisotropic corner", MM_ANISOTROPIC, {0, 0}, {0, 150}, {100, 100}, {200, -150}, {100, 100}, {200, 0}},
    {"anisotropic window origin", MM_ANISOTROPIC, {-10, -10}, {0, 0}, {1, 1}, {3, 3}, {0, 0}, {30, 30}},
    {"anisotropic shrink rounds up", MM_ANISOTROPIC, {0, 0}, {0, 0}, {3, 3}, {1, 1}, {2, 2}, {1, 1}},
    {"anisotropic shrink rounds down", MM_ANISOTROPIC, {0, 0}, {0, 0}, {3, 3}, {1, 1}, {1, 1}, {0, 0}},
    {"anisotropic shrink negative", MM_ANISOTROPIC, {0, 0}, {0, 0}, {3, 3}, {1, 1}, {-2, -5}, {-1, -2}},
    {"isotropic keeps the smaller scale", MM_ISOTROPIC, {0, 0}, {0, 0}, {100, 100}, {200, -100}, {50, 50}, {50, -50}},
    // Equal extents only move points.
    {"anisotropic equal extents", MM_ANISOTROPIC, {-3, 4}, {10, -20}, {7, 7}, {7, 7}, {5, 5}, {18, -19}},
    {"anisotropic equal extents flipped", MM_ANISOTROPIC, {0, 0}, {0, 0}, {-7, 7}, {-7, 7}, {-5, 6}, {-5, 6}},
};

TEST(GdiMapping, LPtoDPAndBack)
{
    gdi_test::Surface s(10, 10);
    for (const MapCase& c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(SetMapMode(s.dc, c.mode), 0);
        if (c.mode == MM_ISOTROPIC || c.mode == MM_ANISOTROPIC) {
            ASSERT_TRUE(SetWindowExtEx(s.dc, c.win_ext.cx, c.win_ext.cy, nullptr));
            ASSERT_TRUE(SetViewportExtEx(s.dc, c.vp_ext.cx, c.vp_ext.cy, nullptr));
        }
        SetWindowOrgEx(s.dc, c.win_org.x, c.win_org.y, nullptr);
        SetViewportOrgEx(s.dc, c.vp_org.x, c.vp_org.y, nullptr);
        POINT p = c.logical;
        ASSERT_TRUE(LPtoDP(s.dc, &p, 1));
        EXPECT_EQ(p.x, c.device.x);
        EXPECT_EQ(p.y, c.device.y);
        // Going back lands on the logical point whenever a logical unit is at least a pixel.
        SIZE we{}, ve{};
        GetWindowExtEx(s.dc, &we);
        GetViewportExtEx(s.dc, &ve);
        if (std::abs(ve.cx) >= std::abs(we.cx) && std::abs(ve.cy) >= std::abs(we.cy)) {
            ASSERT_TRUE(DPtoLP(s.dc, &p, 1));
            EXPECT_EQ(p.x, c.logical.x);
            EXPECT_EQ(p.y, c.logical.y);
        }
        SetWindowOrgEx(s.dc, 0, 0, nullptr);
        SetViewportOrgEx(s.dc, 0, 0, nullptr);
    }
}

TEST(GdiMapping, DPtoLPInMetricModes)
{
    gdi_test::Surface s(10, 10);
    SetMapMode(s.dc, MM_LOMETRIC);
    POINT pts[] = {{96, -96}, {0, 0}, {-48, 48}};
    ASSERT_TRUE(DPtoLP(s.dc, pts, 3));
    EXPECT_EQ(pts[0].x, 254);
    EXPECT_EQ(pts[0].y, 254);
    EXPECT_EQ(pts[1].x, 0);
    EXPECT_EQ(pts[2].x, -127);
    EXPECT_EQ(pts[2].y, -127);
}

TEST(GdiMapping, ExtentsBelongToTheScalableModesOnly)
{
    gdi_test::Surface s(10, 10);
    SIZE e{};
    // In MM_TEXT the call succeeds and changes nothing.
    EXPECT_TRUE(SetWindowExtEx(s.dc, 50, 50, nullptr));
    GetWindowExtEx(s.dc, &e);
    EXPECT_EQ(e.cx, 1);
    SetMapMode(s.dc, MM_ANISOTROPIC);
    EXPECT_FALSE(SetWindowExtEx(s.dc, 0, 10, nullptr)) << "a zero extent is refused";
    EXPECT_TRUE(SetViewportExtEx(s.dc, 30, 30, nullptr));
    EXPECT_TRUE(ScaleViewportExtEx(s.dc, 3, 1, 1, 3, &e));
    EXPECT_EQ(e.cx, 30);
    GetViewportExtEx(s.dc, &e);
    EXPECT_EQ(e.cx, 90);
    EXPECT_EQ(e.cy, 10);
    POINT old{};
    OffsetWindowOrgEx(s.dc, 7, -3, nullptr);
    OffsetWindowOrgEx(s.dc, 1, 1, &old);
    EXPECT_EQ(old.x, 7);
    EXPECT_EQ(old.y, -3);
    // Back to MM_TEXT resets the extents to one to one.
    SetMapMode(s.dc, MM_TEXT);
    GetViewportExtEx(s.dc, &e);
    EXPECT_EQ(e.cx, 1);
    EXPECT_EQ(e.cy, 1);
}

TEST(GdiMapping, SaveAndRestoreDCStates)
{
    gdi_test::Surface s(10, 10);
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    const int level1 = SaveDC(s.dc);
    EXPECT_EQ(level1, 1);
    SelectObject(s.dc, red);
    SetMapMode(s.dc, MM_LOMETRIC);
    SetTextColor(s.dc, RGB(1, 2, 3));
    const int level2 = SaveDC(s.dc);
    EXPECT_EQ(level2, 2);
    SetBkMode(s.dc, TRANSPARENT);
    SelectObject(s.dc, GetStockObject(WHITE_PEN));

    EXPECT_TRUE(RestoreDC(s.dc, -1));
    EXPECT_EQ(GetCurrentObject(s.dc, OBJ_PEN), red);
    EXPECT_EQ(GetBkMode(s.dc), OPAQUE);
    EXPECT_EQ(GetMapMode(s.dc), MM_LOMETRIC);

    EXPECT_TRUE(RestoreDC(s.dc, level1));
    EXPECT_EQ(GetCurrentObject(s.dc, OBJ_PEN), GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetMapMode(s.dc), MM_TEXT);
    EXPECT_EQ(GetTextColor(s.dc), RGB(0, 0, 0));
    EXPECT_FALSE(RestoreDC(s.dc, 1)) << "that level is gone";
    EXPECT_FALSE(RestoreDC(s.dc, -1));
    EXPECT_TRUE(DeleteObject(red));
    EXPECT_EQ(GetObjectType(red), 0u);
}

TEST(GdiMapping, DeviceCapsOfMemoryPdfAndRecordingDCs)
{
    HDC mem = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(mem, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(mem, TECHNOLOGY), DT_RASDISPLAY);
    EXPECT_EQ(GetObjectType(mem), OBJ_MEMDC);
    DeleteDC(mem);

    const std::string path = platform::testing::binary_path() + "/gdi_caps.pdf";
    HDC pdf = platform::CreatePdfDC(std::u16string(path.begin(), path.end()), 2100, 2970, 600);
    ASSERT_NE(pdf, nullptr);
    EXPECT_EQ(GetDeviceCaps(pdf, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_EQ(GetDeviceCaps(pdf, LOGPIXELSY), 600);
    EXPECT_EQ(GetDeviceCaps(pdf, HORZRES), 4961);
    EXPECT_EQ(GetDeviceCaps(pdf, VERTRES), 7016);
    EXPECT_EQ(GetDeviceCaps(pdf, HORZSIZE), 210);
    EXPECT_EQ(GetDeviceCaps(pdf, VERTSIZE), 297);
    EXPECT_EQ(GetDeviceCaps(pdf, PHYSICALWIDTH), 4961);
    EXPECT_EQ(GetDeviceCaps(pdf, PHYSICALOFFSETX), 0);
    POINT size{};
    EXPECT_EQ(Escape(pdf, GETPHYSPAGESIZE, 0, nullptr, &size), 1);
    EXPECT_EQ(size.y, 7016);
    DeleteDC(pdf);

    HDC rec = platform::CreateRecordingDC(300, 200, 120);
    EXPECT_EQ(GetDeviceCaps(rec, HORZRES), 300);
    EXPECT_EQ(GetDeviceCaps(rec, LOGPIXELSY), 120);
    DeleteDC(rec);
}

}  // namespace
