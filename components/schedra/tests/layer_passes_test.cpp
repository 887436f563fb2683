// The two layer passes of a sheet drawing and the fonts of a form at another resolution.
#include <platform/gdi/api.h>
#include <platform/gdi/devices.h>
#include <platform/storage/font.h>
#include <platform/text/number.h>

#include <penline/ids.h>

#include "layer_fixture.h"
#include "layer_passes.h"

namespace schedra_test {
namespace {

using schedra::FormDrawState;
using schedra::PassLayers;

// Records the layer (by its colour) and the pass of each activity it is asked to paint.
class PassRecorder final : public schedra::ElementPainter {
public:
    void PaintNode(HDC, IProjNode*, const RECT&) override {}
    void PaintActivity(HDC, IProjAct*, const RECT&, bool, COLORREF color, int mode, bool) override
    {
        // The colour identifies the layer and the mode identifies the pass, so "3/1" means the
        // layer of colour 3 painted with mode 1.
        calls.push_back(std::to_string(color) + "/" + std::to_string(mode));
    }
    void PaintComment(HDC, IUnknown*, const RECT&) override {}
    void PaintProgressLine(HDC, IProjLayer*, const RECT&) override {}
    std::vector<std::string> calls;
};

// Each test gets its own fixture object, so the recording DC and the draw state start fresh and a
// changed dpi or showHoliday does not reach the next test.
class LayerPassesTest : public LayerTest {
protected:
    // The layer holds a single activity, so a pass that draws it adds one entry to the recorder
    // and a pass that skips it adds none.
    ComPtr<schedra::CProjLayer> coloured_layer(OLE_COLOR color, SHORT holiday_style)
    {
        auto l = new_layer();
        l->put_Color(color);
        l->put_HolidayStyle(holiday_style);
        add_act(l.get(), 1);
        return l;
    }
    HDC dc = platform::CreateRecordingDC(200, 200);
    FormDrawState state;
    RECT clip{10, 10, 190, 190};
    void TearDown() override
    {
        DeleteDC(dc);
        LayerTest::TearDown();
    }
};

TEST_F(LayerPassesTest, TheCurrentLayerIsDrawnLastInBothPassesAndOnlyHidingLayersInTheHolidayPass)
{
    auto a = coloured_layer(1, 0);
    auto b = coloured_layer(2, 3);  // shows holiday parts: no holiday drawing
    auto current = coloured_layer(3, 1);
    PassLayers layers;
    layers.others.push_back(ComPtr<IProjLayer>(static_cast<IProjLayer*>(a.get())));
    layers.others.push_back(ComPtr<IProjLayer>(static_cast<IProjLayer*>(b.get())));
    layers.current = ComPtr<IProjLayer>(static_cast<IProjLayer*>(current.get()));
    // The current layer is given both in the layer set and in the draw state, and the two must
    // name the same object.
    state.currentLayer = static_cast<IProjLayer*>(current.get());

    PassRecorder first;
    schedra::DrawLayersFirstPass(dc, state, first, layers, clip, nullptr, nullptr);
    // Layer 2 is missing because of its holiday style 3, while styles 0 and 1 are both drawn. The
    // current layer comes after the others.
    EXPECT_EQ((std::vector<std::string>{"1/1", "3/1"}), first.calls);

    PassRecorder second;
    schedra::DrawLayersSecondPass(dc, state, second, layers, clip, nullptr, 0x112233);
    // The holiday style does not filter this pass: layer 2 is back, with mode 0 like its
    // neighbours.
    EXPECT_EQ((std::vector<std::string>{"1/0", "2/0", "3/0"}), second.calls);

    // With holidays hidden the holiday pass draws nothing.
    state.showHoliday = false;
    // A new recorder is needed here, since the entries of the first one would hide whether this
    // call painted anything.
    PassRecorder hidden;
    schedra::DrawLayersFirstPass(dc, state, hidden, layers, clip, nullptr, nullptr);
    EXPECT_TRUE(hidden.calls.empty());
}

TEST_F(LayerPassesTest, TheHolidayPassCutsRegionAForArrowsAndRegionBForBars)
{
    auto arrows = coloured_layer(1, 0);
    auto bars = coloured_layer(2, 0);
    bars->put_ActivityStyle(2);
    PassLayers layers;
    // The arrow layer goes into the others and the bar layer is current, so the arrows are drawn
    // first. That order lets the first recorded cut be matched to region a and the second to
    // region b.
    layers.others.push_back(ComPtr<IProjLayer>(static_cast<IProjLayer*>(arrows.get())));
    layers.current = ComPtr<IProjLayer>(static_cast<IProjLayer*>(bars.get()));
    // The two regions share no coordinate, so finding 20 or 40 in a recorded call tells which one
    // was used.
    HRGN a = CreateRectRgn(20, 20, 30, 30), b = CreateRectRgn(40, 40, 50, 50);
    PassRecorder painter;
    platform::ClearRecordedCalls(dc);
    schedra::DrawLayersFirstPass(dc, state, painter, layers, clip, a, b);
    const std::string calls = platform::GetRecordedCalls(dc);
    const auto first_cut = calls.find("ExtSelectClipRgn(");
    // This must be a fatal check, because substr throws when it is given npos as its start.
    ASSERT_NE(std::string::npos, first_cut) << calls;
    const auto second_cut = calls.find("ExtSelectClipRgn(", first_cut + 1);
    ASSERT_NE(std::string::npos, second_cut) << calls;
    // The search is held to 80 characters from the start of the call, so that a 20 recorded much
    // later does not count.
    EXPECT_NE(std::string::npos, calls.substr(first_cut, 80).find("20")) << calls;
    EXPECT_NE(std::string::npos, calls.substr(second_cut, 80).find("40")) << calls;
    DeleteObject(a);
    DeleteObject(b);
}

TEST_F(LayerPassesTest, FontsAreRecreatedForTheFormResolution)
{
    // CY counts in ten-thousandths, so 90000 is a size of 9 points. The cast is needed because the
    // name field is a non-const pointer.
    FONTDESC desc{40, const_cast<LPOLESTR>(u"MS Gothic"), CY{.int64 = 90000}, 400, 128, FALSE, FALSE, FALSE};
    ComPtr<IFontDisp> font;
    ASSERT_EQ(S_OK, OleCreateFontIndirect(&desc, IID_IFontDisp, font.put_void()));
    LOGFONTW lf{};
    {
        ComPtr<IFont> f;
        font->QueryInterface(IID_IFont, f.put_void());
        HFONT h = nullptr;
        // The handle belongs to the font object, so it is read here for its unscaled height and
        // not deleted.
        f->get_hFont(&h);
        GetObjectW(h, sizeof(lf), &lf);
    }
    state.dpi = 200;
    platform::ClearRecordedCalls(dc);
    HGDIOBJ old = schedra::SelectScaledFont(dc, state, font.get());
    ASSERT_TRUE(state.tempFont);
    LOGFONTW scaled{};
    GetObjectW(state.tempFont, sizeof(scaled), &scaled);
    // The height shrinks as the resolution grows: with MulDiv rounding to the nearest, a height of
    // -12 would become -6 (from -5.76).
    EXPECT_EQ(MulDiv(lf.lfHeight, 96, 200), scaled.lfHeight);
    // Putting the old object back takes the temporary font out of the DC, as GDI requires before a
    // font can be deleted.
    SelectObject(dc, old);

    old = schedra::SelectVerticalFont(dc, state, font.get());
    LOGFONTW vertical{};
    GetObjectW(state.tempFont, sizeof(vertical), &vertical);
    // On Windows a face name with a leading @ picks the glyphs turned for vertical writing. The
    // escapement is in tenths of a degree, so 2700 is 270 degrees.
    EXPECT_EQ(std::u16string(u"@MS Gothic"), std::u16string(vertical.lfFaceName));
    EXPECT_EQ(2700, vertical.lfEscapement);
    EXPECT_EQ(MulDiv(lf.lfHeight, 96, 200), vertical.lfHeight);
    SelectObject(dc, old);
    schedra::ReleaseTempFont(state);
    EXPECT_EQ(nullptr, state.tempFont);

    // At 96 dpi the font itself is selected.
    state.dpi = 96;
    old = schedra::SelectScaledFont(dc, state, font.get());
    // A height times 96/96 is unchanged, so no temporary font is made and there is nothing to
    // release afterwards.
    EXPECT_EQ(nullptr, state.tempFont);
    SelectObject(dc, old);
}

}  // namespace
}  // namespace schedra_test
