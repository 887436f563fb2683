// Small pictures drawn by the element drawing object, compared with golden text images in
// tests/data (each pixel one character: '#' ink, '.' paper) with a tolerance of a few pixels, so
// that antialiasing at the edges does not fail them. SUITE_UPDATE_GOLDENS=1 rewrites them.
#include <platform/gdi/api.h>
#include <platform/gdi/devices.h>
#include <platform/gdi/owner.h>
#include <platform/testing/goldens.h>
#include <platform/testing/paths.h>

#include <fstream>
#include <sstream>

#include "draw_helper.h"
#include "q_rect2.h"
#include "test_util.h"

using namespace penline;
using namespace penline_test;
using platform::ComPtr;
using platform::GdiOwner;

namespace {

class ColourCanvas {
public:
    // A colour raster (the recording context draws into one), so that grey shadows and gradients
    // show as ink.
    ColourCanvas(int w, int h) : w_(w), h_(h), dc_(platform::CreateRecordingDC(w, h))
    {
        const RECT all{0, 0, w, h};
        FillRect(dc_.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    HDC dc() const { return dc_.get(); }
    std::string picture() const
    {
        std::string s;
        for (int y = 0; y < h_; ++y) {
            for (int x = 0; x < w_; ++x)
                s += GetPixel(dc_.get(), x, y) == RGB(255, 255, 255) ? '.' : '#';
            s += '\n';
        }
        return s;
    }

private:
    int w_, h_;
    GdiOwner<HDC> dc_;
};

// At most 2 % of the pixels may differ from the golden picture.
void check_golden_near(const std::string& name, const std::string& got)
{
    const std::string path = platform::testing::source_path(SUITE_TEST_SOURCE_DIR) + "/tests/data/" + name;
    if (platform::testing::updating_goldens()) {
        std::ofstream out(path, std::ios::binary);
        out << got;
        ASSERT_TRUE(out.good()) << path;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    std::stringstream want_stream;
    want_stream << in.rdbuf();
    const std::string want = want_stream.str();
    ASSERT_EQ(got.size(), want.size()) << name;
    size_t differing = 0;
    for (size_t i = 0; i < got.size(); ++i)
        differing += got[i] != want[i];
    EXPECT_LE(differing, got.size() / 50) << name << " as drawn:\n" << got;
}

ComPtr<IVeltaDrawHelper> helper()
{
    return make_object<CVeltaDrawHelper, IVeltaDrawHelper>();
}

TEST(DrawHelperGolden, RoutesWithArrowheads)
{
    ColourCanvas c(80, 60);
    auto h = helper();
    h->put_ArrowType(1);
    const SHORT shapes[] = {0, 1, 5, 6};
    for (int i = 0; i < 4; ++i) {
        h->put_LineShape(shapes[i]);
        h->DrawActivity(c.dc(), {4 + i * 2, 4 + i * 14}, {74, 14 + i * 14}, 0);
    }
    check_golden_near("helper_routes.txt", c.picture());
}

TEST(DrawHelperGolden, NodeSymbols)
{
    ColourCanvas c(90, 30);
    auto h = helper();
    const SHORT styles[] = {2, 3, 4, 6, 8, 9, 11};
    for (int i = 0; i < 7; ++i)
        h->DrawNode(c.dc(), styles[i], {6 + i * 12, 15}, 0);
    check_golden_near("helper_nodes.txt", c.picture());
}

TEST(DrawHelperGolden, BarWithShadowAndGradient)
{
    ColourCanvas c(70, 30);
    auto h = helper();
    auto box = make_object<CQRect2, IQRect2>();
    box->SetProperty(0, 1, RGB(0, 0, 0), RGB(0, 0, 0), RGB(255, 255, 255), 1, 0, -1, RGB(128, 128, 128), 3, 3);
    h->put_SelectedQRect2(box.get());
    h->put_DispMode(2);
    h->put_LineShape(6);
    h->put_RightLim(1);
    h->DrawActivity2(c.dc(), {5, 12}, {60, 12}, 0);
    check_golden_near("helper_bar.txt", c.picture());
}

TEST(DrawHelperGolden, HatchedCommentBox)
{
    ColourCanvas c(60, 30);
    auto h = helper();
    auto box = make_object<CQRect2, IQRect2>();
    box->SetProperty(0, 1, RGB(0, 0, 0), RGB(0, 0, 0), RGB(255, 255, 255), 3, HS_CROSS, 0, 0, 0, 0);
    h->put_SelectedQRect2(box.get());
    SetBkColor(c.dc(), RGB(255, 255, 255));
    RECT rc{4, 4, 56, 26};
    h->DrawComment2(c.dc(), &rc, 2, 1);
    check_golden_near("helper_comment.txt", c.picture());
}

TEST(DrawHelperGolden, ShapeSampleWithTexts)
{
    ColourCanvas c(120, 70);
    auto h = helper();
    RECT rc{10, 8, 110, 62};
    h->DrawShapeSample2Ex(c.dc(), &rc, 0, 2, 0, 1, 1, 1);
    check_golden_near("helper_sample.txt", c.picture());
}

}  // namespace
