// Painting the outline view: the gray of a detached control, the drawing steps in order with
// their clips on a recording context, the font rule and a golden picture of three outlines.
#include <platform/gdi/devices.h>
#include <platform/gdi/qt.h>
#include <platform/testing/goldens.h>
#include <platform/testing/paths.h>

#include <QImage>

#include "outline_fixture.h"

namespace treepane_test {
namespace {

class OutlinePaintTest : public OutlineFixture {
protected:
    void SetUp() override
    {
        OutlineFixture::SetUp();
        dc_ = platform::CreateRecordingDC(800, 300);
    }
    void TearDown() override
    {
        DeleteDC(dc_);
        OutlineFixture::TearDown();
    }
    // The calls of one paint of `view` over (0, 0, 800, 300), drawn straight into the context.
    std::string paint_calls(IOutlineView* view)
    {
        platform::ClearRecordedCalls(dc_);
        impl(view)->set_back_buffer(false);
        impl(view)->Draw(dc_, RECT{0, 0, 800, 300});
        return platform::GetRecordedCalls(dc_);
    }
    // Where each text occurs in `calls`, in order; npos (and a failure) for one missing or out
    // of order.
    static void expect_in_order(const std::string& calls, std::initializer_list<std::string> parts)
    {
        std::size_t at = 0;
        for (const std::string& part : parts) {
            const std::size_t found = calls.find(part, at);
            ASSERT_NE(found, std::string::npos) << "missing after " << at << ": " << part << "\n" << calls;
            at = found + part.size();
        }
    }
    HDC dc_ = nullptr;
};

TEST_F(OutlinePaintTest, WithoutAProjectTheRectangleIsGray)
{
    auto view = make_view();
    const std::string calls = paint_calls(view.get());
    EXPECT_NE(calls.find("FillRect({0,0,800,300}, GRAY_BRUSH"), std::string::npos) << calls;
}

TEST_F(OutlinePaintTest, TheStepsComeInOrderWithTheirClips)
{
    auto view = host();
    ASSERT_EQ(view->Attach(project(3)), S_OK);
    const std::string calls = paint_calls(view.get());
    const treepane::OutlineLayout& l = impl(view.get())->layout();
    const auto n = [](long v) { return std::to_string(v); };
    const std::string network = "FillRect({" + n(l.W) + "," + n(l.H) + "," + n(l.right_extent) + "," +
                                n(l.bottom_extent) + "}, WHITE_BRUSH";
    const LONG strip = l.title_len * l.char_width;
    // Outline 0's name cell: shrunk by half a character at the sides and a quarter row at the
    // top and bottom, word-wrapped.
    const std::string cell0 = "DrawTextW(\"工程 1\", {" + n(l.char_width / 2) + "," + n(l.H + l.r / 4) + "," +
                              n(strip - l.char_width / 2) + "," + n(l.H + 2 * l.r - l.r / 4) + "}, 16)";
    // The item line under a cell, by the draw helper, from the strip's edge to the extent.
    const std::string line0 = "MoveToEx(" + n(l.W) + ", " + n(l.H + 2 * l.r - 1) + ")\nLineTo(" +
                              n(l.right_extent) + ", " + n(l.H + 2 * l.r - 1) + ")";
    expect_in_order(calls, {network, "GradientFill",                                    // the item strip
                            "MoveToEx(0, 0)\nLineTo(" + n(l.right_extent) + ", 0)",  // raised edges
                            "SetBkMode(1)",
                            "DrawTextW(\"アウトライン\"",                               // the title
                            "IntersectClipRect(" + n(l.W) + ", -32767",              // calendar texts
                            "IntersectClipRect(" + n(l.W) + ", -32767",              // holidays
                            "IntersectClipRect(-32767, " + n(l.H), cell0, line0,     // names
                            "\"工程 2\"", "\"工程 3\"",
                            "IntersectClipRect(" + n(l.W) + ", " + n(l.H),           // bars
                            "Polygon(", "Polygon(", "Polygon("});
}

TEST_F(OutlinePaintTest, TheFontRuleScalesForTheDisplayAndTheScreenFontSize)
{
    LOGFONTW lf{};
    lf.lfHeight = -16;
    lf.lfWidth = 7;
    struct Case {
        SHORT size;
        bool display;
        int dpi;
        LONG height;
    };
    for (const Case& c : {Case{0, true, 96, 0}, Case{12, true, 96, -12}, Case{-2, true, 96, -8},
                          Case{0, true, 120, 0}, Case{12, true, 120, -12}, Case{-2, true, 120, -6},
                          Case{-2, false, 120, -8}}) {
        const LOGFONTW made = treepane::OutlineDrawingFont(lf, c.display, c.dpi, c.size);
        EXPECT_EQ(made.lfHeight, c.height) << c.size << " " << c.dpi << " " << c.display;
        EXPECT_EQ(made.lfWidth, 0);
    }
}

TEST_F(OutlinePaintTest, ThreeOutlinesMatchTheGoldenPicture)
{
    auto view = host();
    ASSERT_EQ(view->Attach(project(3)), S_OK);
    QImage image(640, 200, QImage::Format_RGB32);
    image.fill(Qt::black);
    HDC dc = platform::CreateDCForPaintDevice(&image);
    impl(view.get())->Layout(RECT{0, 0, 640, 200});
    impl(view.get())->Draw(dc, RECT{0, 0, 640, 200});
    DeleteDC(dc);
    const QString path =
        QString::fromStdString(platform::testing::source_path(TREEPANE_TEST_DATA "/outline_three.png"));
    if (platform::testing::updating_goldens()) {
        ASSERT_TRUE(image.save(path));
        return;
    }
    QImage want(path);
    ASSERT_FALSE(want.isNull()) << "missing golden " << path.toStdString();
    want = want.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(want.size(), image.size());
    int differing = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb a = image.pixel(x, y), b = want.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 48)
                ++differing;
        }
    // Fonts may render a little differently: at most 2 % of the pixels.
    EXPECT_LE(differing, image.width() * image.height() / 50);
}

}  // namespace
}  // namespace treepane_test
