// The network view host's command map: the style galleries' value maps, enabling under the
// project's view mode, the node flag toggles and text positions on a real selection, the pending
// refresh after a style change, and the whole document on the clipboard.
#include <platform/archive/archive.h>
#include <platform/com/global.h>
#include <platform/frame/command_bar.h>
#include <platform/storage/hglobal.h>
#include <platform/ui/clipboard.h>

#include <schedra/iprojnode.h>
#include <schedra/iprojnodes.h>

#include <cstring>

#include "velta_view_commands.h"
#include "view_fixture.h"

using namespace veltax_test;
using platform::ComPtr;
using veltax::RefreshPending;

namespace {

struct NodeStyle {
    SHORT shape = -9, align = -9, vert = -9, event = -9, fix = -9, date = -9;
};

NodeStyle selected_node_style(IProjView* view)
{
    NodeStyle s;
    platform::Bstr format;
    view->GetSelectedNodeStyle(&s.shape, &s.align, &s.vert, &s.event, &s.fix, &s.date, format.put());
    return s;
}

}  // namespace

TEST(ViewStyleMaps, GalleryIndexesGiveTheValuesOfTheSelectionCalls)
{
    struct Row {
        UINT id;
        int index;
        int first, second;
    };
    const Row rows[] = {
        // Line widths: 1..9 named, anything else 1.
        {veltax::ID_LINE_WIDTH, 0, 1, -1},     {veltax::ID_LINE_WIDTH, 1, 2, -1},
        {veltax::ID_LINE_WIDTH, 9, 30, -1},    {veltax::ID_LINE_WIDTH, 10, 1, -1},
        {veltax::ID_COMMENT_FRAME_WIDTH, 4, 7, -1},
        // Bar ends: four right ends per left end.
        {veltax::ID_BAR_SHAPE, 0, 0, 0},       {veltax::ID_BAR_SHAPE, 6, 1, 2},
        // Bar heights: index 2 and anything above 4 give 50.
        {veltax::ID_BAR_WIDTH, 0, 25, -1},     {veltax::ID_BAR_WIDTH, 1, 30, -1},
        {veltax::ID_BAR_WIDTH, 2, 50, -1},     {veltax::ID_BAR_WIDTH, 3, 75, -1},
        {veltax::ID_BAR_WIDTH, 4, 100, -1},    {veltax::ID_BAR_WIDTH, 5, 50, -1},
        {veltax::ID_BAR_WIDTH, -1, 50, -1},
        // Bar fills: none, solid patterns, hatches, gradient, nothing.
        {veltax::ID_BAR_PATTERN, 0, 0, -1},    {veltax::ID_BAR_PATTERN, 1, 1, 0},
        {veltax::ID_BAR_PATTERN, 8, 1, 7},     {veltax::ID_BAR_PATTERN, 9, 2, 0},
        {veltax::ID_BAR_PATTERN, 14, 2, 5},    {veltax::ID_BAR_PATTERN, 15, 3, -1},
        {veltax::ID_BAR_PATTERN, 16, -1, -1},  {veltax::ID_BAR_PATTERN, -1, -1, -1},
        // Comment ends: three right ends per left end, nine shapes.
        {veltax::ID_COMMENT_SHAPE, 5, 1, 2},   {veltax::ID_COMMENT_SHAPE, 9, -1, -1},
        // Comment alignment: row × 256 + column.
        {veltax::ID_COMMENT_ALIGN, 0, 0, -1},  {veltax::ID_COMMENT_ALIGN, 4, 257, -1},
        {veltax::ID_COMMENT_ALIGN, 8, 514, -1}, {veltax::ID_COMMENT_ALIGN, 9, -1, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.id << " index " << r.index);
        const veltax::StyleCall c = veltax::StyleCallOf(r.id, r.index);
        EXPECT_EQ(c.first, r.first);
        EXPECT_EQ(c.second, r.second);
    }
    // Text positions: 中央上 is 8, the rest follow in reading order from 左隅上 0 and 右隅上 1.
    const SHORT positions[] = {0, 8, 1, 2, 3, 4, 5, 6, 7};
    for (UINT id = veltax::ID_NS_POSITION_FIRST; id <= veltax::ID_NS_POSITION_LAST; ++id)
        EXPECT_EQ(veltax::NodePositionOf(id), positions[id - veltax::ID_NS_POSITION_FIRST]);
}

TEST_F(ViewHostTest, EditingCommandsFollowTheViewModeAndTheSelection)
{
    veltax::CVeltaXView& view = open_sample();
    constexpr UINT kCopy = 57634, kCut = 57635, kDelete = 32925, kPaste = 57637, kSelectAll = 33054;
    EXPECT_FALSE(update_of(kCopy).enabled());  // nothing selected yet
    view.m_pProjView->DoSelectAll();
    view.m_pProjView->DoSelectedCopy();
    struct Row {
        SHORT mode;
        bool copy, cut, del, paste, select_all;
    };
    const Row rows[] = {
        {0, true, true, true, true, true},
        {1, true, false, false, false, false},
        {2, true, false, false, false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.mode);
        project()->put_ViewMode(r.mode);
        EXPECT_EQ(update_of(kCopy).enabled(), r.copy);
        EXPECT_EQ(update_of(kCut).enabled(), r.cut);
        EXPECT_EQ(update_of(kDelete).enabled(), r.del);
        EXPECT_EQ(update_of(kPaste).enabled(), r.paste);
        EXPECT_EQ(update_of(kSelectAll).enabled(), r.select_all);
        // The styles need an editable project.
        EXPECT_EQ(update_of(veltax::ID_BAR_WIDTH).enabled(), r.mode == 0);
    }
}

TEST_F(ViewHostTest, NodeFlagsToggleFromMixedToSetAndBack)
{
    veltax::CVeltaXView& view = open_sample();
    // One node of the current layer fixed, the others not: the selection's flag is mixed.
    ComPtr<IUnknown> current, nodes_unknown;
    ComPtr<IProjLayer> layer;
    ComPtr<IProjNodes> nodes;
    ComPtr<IDispatch> first;
    ComPtr<IProjNode> node;
    ASSERT_EQ(project()->get_CurrentLayer(current.put()), S_OK);
    current->QueryInterface(IID_IProjLayer, layer.put_void());
    ASSERT_EQ(layer->get_Nodes(nodes_unknown.put()), S_OK);
    nodes_unknown->QueryInterface(IID_IProjNodes, nodes.put_void());
    ASSERT_EQ(nodes->Item(0, first.put()), S_OK);
    first->QueryInterface(IID_IProjNode, node.put_void());
    node->put_IsFix(1);
    view.m_pProjView->DoSelectAll();
    ASSERT_EQ(selected_node_style(view.m_pProjView).fix, -1);

    command(veltax::ID_CHECK_NODEFIX);
    EXPECT_EQ(selected_node_style(view.m_pProjView).fix, 1);
    platform::ui::pump_messages();
    command(veltax::ID_CHECK_NODEFIX);
    EXPECT_EQ(selected_node_style(view.m_pProjView).fix, 0);
    platform::ui::pump_messages();

    // The text position 中央上 places the text with code 8.
    command(veltax::ID_NS_POSITION_FIRST + 1);
    EXPECT_EQ(selected_node_style(view.m_pProjView).align, 8);
}

TEST_F(ViewHostTest, AStyleFromTheCommandBarLeavesUndoDisabledUntilTheFrameRefreshed)
{
    veltax::CVeltaXView& view = open_sample();
    view.m_pProjView->DoSelectAll();
    auto* gallery = frame_->m_wndRibbonBar.FindByIDAs<platform::frame::GalleryElement>(veltax::ID_BAR_WIDTH);
    ASSERT_NE(gallery, nullptr);
    gallery->choose(4);
    SHORT left = 0, right = 0, height = 0;
    LONG enable = 0;
    view.m_pProjView->GetSelectedBarStyle(&left, &right, &height, &enable);
    EXPECT_EQ(height, 100);
    EXPECT_TRUE(RefreshPending);
    EXPECT_FALSE(update_of(veltax::ID_EDIT_UNDO).enabled());

    platform::ui::pump_messages();
    EXPECT_FALSE(RefreshPending);
    EXPECT_TRUE(update_of(veltax::ID_EDIT_UNDO).enabled());
}

TEST_F(ViewHostTest, TheCopyPutsTheProjectsRecordItsLayerAndTheLayersTextOnTheClipboard)
{
    veltax::CVeltaXView& view = open_sample();
    command(33053);
    EXPECT_TRUE(ui_->boxes.empty());
    const auto block_bytes = [](HGLOBAL block) {
        const auto* at = static_cast<const unsigned char*>(GlobalLock(block));
        std::vector<unsigned char> out(at, at + GlobalSize(block));
        GlobalUnlock(block);
        return out;
    };
    ASSERT_TRUE(OpenClipboard(view.hwnd()));
    HGLOBAL record = GetClipboardData(veltax::CVeltaXDoc::cf_proj_private());
    HGLOBAL layer = GetClipboardData(veltax::CVeltaXDoc::cf_velta2000());
    HGLOBAL csv = GetClipboardData(RegisterClipboardFormatW(u"Csv"));
    HGLOBAL text = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(record, nullptr);
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(csv, nullptr);
    ASSERT_NE(text, nullptr);
    const std::vector<unsigned char> record_bytes = block_bytes(record), layer_bytes = block_bytes(layer),
                                     csv_bytes = block_bytes(csv);
    const std::u16string text_back(static_cast<const char16_t*>(GlobalLock(text)));
    GlobalUnlock(text);
    CloseClipboard();

    // The record is the one the document writes into its file.
    ComPtr<IStream> own;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, own.put()), S_OK);
    {
        platform::Archive ar(own.get(), platform::Archive::Mode::store);
        view.GetDocument()->Serialize(ar);
        ar.close();
    }
    STATSTG st{};
    own->Stat(&st, STATFLAG_NONAME);
    EXPECT_EQ(record_bytes.size(), static_cast<std::size_t>(st.cbSize.QuadPart));
    // The current layer as a compound file.
    static constexpr unsigned char kSignature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    ASSERT_GE(layer_bytes.size(), sizeof kSignature);
    EXPECT_EQ(std::memcmp(layer_bytes.data(), kSignature, sizeof kSignature), 0);
    // The layer's CSV, as text for any program and as the document's bytes with their zero.
    ComPtr<IUnknown> current;
    ASSERT_EQ(project()->get_CurrentLayer(current.put()), S_OK);
    const std::u16string expected = veltax::LayerCsvText(current.get());
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(text_back, expected);
    ASSERT_FALSE(csv_bytes.empty());
    EXPECT_EQ(csv_bytes.back(), 0);
}
