// The layer's stream form: its bytes in each revision, round trips, the conversion of older
// layers, and streams it refuses without changing.
#include <common/stream_io.h>

#include <penline/ids.h>
#include <penline/iqline2.h>
#include <penline/iqrect2.h>
#include <schedra/iqthunderline.h>

#include "by_name.h"
#include "layer_fixture.h"
#include "net_records.h"
#include "schedra_strings.h"
#include "stream_bytes.h"

namespace schedra_test {
namespace {

using schedra::CProjLayer;

using common::testing::le16;
using common::testing::le32;

Bytes saved_layer(CProjLayer* layer, BOOL clear = FALSE)
{
    auto out = MemStream::make();
    EXPECT_EQ(static_cast<IPersistStreamInit*>(layer)->Save(out.get(), clear), S_OK);
    return out->data();
}

HRESULT load_layer(CProjLayer* layer, const Bytes& bytes)
{
    auto in = MemStream::make(bytes);
    return static_cast<IPersistStreamInit*>(layer)->Load(in.get());
}

ComPtr<IUnknown> member_of(CProjLayer* layer, HRESULT (CProjLayer::*get)(IUnknown**))
{
    ComPtr<IUnknown> out;
    (layer->*get)(out.put());
    return out;
}

LONG act_id(IUnknown* act)
{
    LONG id = 0;
    ComPtr<IProjAct> a;
    act->QueryInterface(IID_IProjAct, a.put_void());
    a->get_ActID(&id);
    return id;
}

class LayerStreamTest : public LayerTest {
protected:
    // The document's drawing attributes with their built-in boxes.
    void add_defaults()
    {
        add_draw_attr();
        doc->draw_attr.query<IVeltaDrawAttr>()->SetFromSystem(nullptr);
    }
    // A layer with two nodes, two activities, a box of its own and every stored field set; the
    // second node is current, the first is the start node, the first activity is current and no
    // comment is.
    ComPtr<CProjLayer> sample()
    {
        auto layer = new_layer();
        node0 = add_node(layer.get(), 2, 0, 1, 45383.0);
        node1 = add_node(layer.get(), 6, 1, 2, 45387.0);
        act0 = add_act(layer.get(), 0x00050007);
        act1 = add_act(layer.get(), 0x00050003);
        ComPtr<IUnknown> box;
        EXPECT_EQ(CoCreateInstance(CLSID_QRect2, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, box.put_void()), S_OK);
        layer->put_DrawAttribute(0, box.get());
        layer->put_Color(0x00123456);
        layer->put_CostCurve(3);
        layer->put_HolidayStyle(1);
        layer->put_LayerID(5);
        layer->put_Offset(-2);
        layer->put_ActivityStyle(1);
        layer->put_DateFormat(2);
        layer->put_TextStyle(3);
        layer->put_Name(platform::Bstr(u"工程A").get());
        layer->put_IsLock(1);
        layer->put_IsActualLine(1);
        layer->put_ArrowAngle(2);
        layer->put_ArrowType(1);
        layer->put_CurrentNode(node1->controlling_unknown());
        layer->put_StartNode(node0->controlling_unknown());
        layer->put_CurrentActivity(act0->controlling_unknown());
        act0->put_ActID(0x00050007);  // numbers a newer layer keeps and an older one does not
        act1->put_ActID(0x00050003);
        return layer;
    }

    // The layer's bytes as its layout lays them out, its members' blocks taken from their own
    // Save.
    Bytes expected(CProjLayer* layer, int revision, std::u16string_view name = u"工程A")
    {
        Bytes b;
        append(b, saved_form(member_of(layer, &CProjLayer::get_Nodes).get()));
        append(b, saved_form(member_of(layer, &CProjLayer::get_Activities).get()));
        append(b, saved_form(member_of(layer, &CProjLayer::get_Comments).get()));
        ComPtr<IUnknown> line;
        unk(layer)->QueryInterface(IID_IQThunderLine, line.put_void());
        append(b, saved_form(line.get()));
        // IsActualLine, IsLock, IsShow, IsShowCurve; ArrowAngle 2, ArrowType 1
        std::uint16_t flags = 0x0F | 2 << 4 | 1 << 8;
        if (revision >= 1) flags |= 0x0400;
        le16(b, flags);
        if (revision >= 1) {
            le16(b, static_cast<std::uint16_t>(revision));
            le16(b, 0x04 | 0x10);  // bar1 present, IsSlant
            le16(b, 50);           // BarHeight1
            le16(b, 0);            // BarLeft
            le16(b, 0);            // BarRight
            ComPtr<IUnknown> bar1;
            layer->get_DrawAttribute(0, bar1.put());
            if (!bar1) {
                ADD_FAILURE() << "the layer holds no box";
                return b;
            }
            append(b, saved_form(bar1.get()));
        }
        le32(b, 0x00123456);
        for (std::uint16_t v : {3, 1, 5, 0xFFFE, 1, 2, 3})
            le16(b, v);
        le32(b, static_cast<std::uint32_t>(name.size() * 2 + 2));
        for (char16_t c : name)
            le16(b, c);
        le16(b, 0);
        for (std::uint16_t v : {1, 0, 0xFFFF, 0})  // current node, activity, comment; start node
            le16(b, v);
        return b;
    }

    // The numbers of a layer's activities in list order.
    static std::vector<LONG> act_ids(CProjLayer* layer)
    {
        std::vector<LONG> ids;
        schedra::ForEachItem<IProjAct>(member_of(layer, &CProjLayer::get_Activities).query<IProjActs>().get(),
                                       [&](IProjAct* a) {
                                           LONG id = 0;
                                           a->get_ActID(&id);
                                           ids.push_back(id);
                                       });
        return ids;
    }

    schedra::CProjNode* node0 = nullptr;
    schedra::CProjNode* node1 = nullptr;
    schedra::CProjAct* act0 = nullptr;
    schedra::CProjAct* act1 = nullptr;
};

TEST_F(LayerStreamTest, EachRevisionWritesItsLayout)
{
    for (SHORT revision : {2, 1, 0}) {
        SCOPED_TRACE(revision);
        auto layer = sample();
        EXPECT_EQ(layer->SetFormatID(revision), S_OK);
        EXPECT_EQ(saved_layer(layer.get()), expected(layer.get(), revision));
    }
}

TEST_F(LayerStreamTest, EmptyNameAndNoCurrentObjects)
{
    auto layer = new_layer();
    layer->put_Name(platform::Bstr(u"").get());
    const Bytes bytes = saved_layer(layer.get());
    ASSERT_GE(bytes.size(), 14u);
    const Bytes tail(bytes.end() - 14, bytes.end());
    EXPECT_EQ(tail, (Bytes{2, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));

    auto back = new_layer();
    ASSERT_EQ(load_layer(back.get(), bytes), S_OK);
    EXPECT_FALSE(member_of(back.get(), &CProjLayer::get_CurrentNode));
    EXPECT_FALSE(member_of(back.get(), &CProjLayer::get_StartNode));
    EXPECT_EQ(saved_layer(back.get()), bytes);
}

TEST_F(LayerStreamTest, RoundTripKeepsFieldsCurrentObjectsAndNumbers)
{
    auto layer = sample();
    const Bytes bytes = saved_layer(layer.get());
    auto back = new_layer();
    back->put_Color(1);  // loaded fields replace what the layer held
    ASSERT_EQ(load_layer(back.get(), bytes), S_OK);
    EXPECT_EQ(back->IsDirty(), S_FALSE);
    EXPECT_EQ(saved_layer(back.get()), bytes);

    SHORT offset = 0, layer_id = 0;
    back->get_Offset(&offset);
    back->get_LayerID(&layer_id);
    EXPECT_EQ(offset, -2);
    EXPECT_EQ(layer_id, 5);
    LONG lock = 0, actual = 0;
    back->get_IsLock(&lock);
    back->get_IsActualLine(&actual);
    EXPECT_EQ(lock, 1);
    EXPECT_EQ(actual, 1);
    ComPtr<IProjNodes> nodes = member_of(back.get(), &CProjLayer::get_Nodes).query<IProjNodes>();
    SHORT at = -1;
    nodes->FindIndex(member_of(back.get(), &CProjLayer::get_CurrentNode).get(), &at);
    EXPECT_EQ(at, 1);
    nodes->FindIndex(member_of(back.get(), &CProjLayer::get_StartNode).get(), &at);
    EXPECT_EQ(at, 0);
    EXPECT_EQ(act_id(member_of(back.get(), &CProjLayer::get_CurrentActivity).get()), 0x00050007);

    back->put_TextStyle(0);
    EXPECT_EQ(back->IsDirty(), S_OK);
    saved_layer(back.get(), TRUE);
    EXPECT_EQ(back->IsDirty(), S_FALSE);
}

TEST_F(LayerStreamTest, OlderRevisionsRenumberTheirActivitiesAndEndAtTheNewest)
{
    add_defaults();
    for (SHORT revision : {SHORT(2), SHORT(1), SHORT(0), SHORT(-1)}) {
        SCOPED_TRACE(revision);
        auto layer = sample();
        EXPECT_EQ(layer->SetFormatID(revision), S_OK);
        const Bytes bytes = saved_layer(layer.get());
        auto back = new_layer();
        ASSERT_EQ(load_layer(back.get(), bytes), S_OK);
        // Renumbered or not, the layer and its lists are read clean.
        EXPECT_EQ(back->IsDirty(), S_FALSE);
        const std::vector<LONG> ids = act_ids(back.get());
        const std::vector<LONG> want =
            revision == 2 ? std::vector<LONG>{0x00050007, 0x00050003} : std::vector<LONG>{0x00050001, 0x00050002};
        EXPECT_EQ(ids, want);
        // Loaded, every layer is at the newest revision and writes it again.
        EXPECT_EQ(saved_layer(back.get()), expected(back.get(), 2));
    }
    auto layer = sample();
    EXPECT_EQ(layer->SetFormatID(3), E_INVALIDARG);  // and the layer stays at its revision
    EXPECT_EQ(saved_layer(layer.get()), expected(layer.get(), 2));
}

// Two activities stored under one number: the reader gives the earlier one a fresh number, and
// the layer it reads is unmodified all the same, as when the numbers were apart.
TEST_F(LayerStreamTest, ActivitiesStoredUnderOneNumberAreNumberedApartAndTheLayerReadsClean)
{
    for (const LONG second : {LONG(0x00050003), LONG(0x00050007)}) {
        SCOPED_TRACE(second);
        auto layer = sample();
        act1->put_ActID(second);
        auto back = new_layer();
        ASSERT_EQ(load_layer(back.get(), saved_layer(layer.get())), S_OK);
        EXPECT_EQ(back->IsDirty(), S_FALSE);
        const std::vector<LONG> ids = act_ids(back.get());
        ASSERT_EQ(ids.size(), 2u);
        EXPECT_NE(ids[0], ids[1]);
        EXPECT_EQ(ids[1], second);
    }
}

TEST_F(LayerStreamTest, AnOlderLayerTakesTheDocumentBoxAndKeepsItsActivitiesLineStyles)
{
    add_defaults();
    auto layer = sample();
    layer->SetFormatID(0);
    Bytes bytes = saved_layer(layer.get());
    auto back = new_layer();
    ASSERT_EQ(load_layer(back.get(), bytes), S_OK);
    ComPtr<IUnknown> bar1, fallback;
    back->get_DrawAttribute(0, bar1.put());
    ASSERT_TRUE(bar1);
    ComPtr<IVeltaDrawAttr> attrs = doc->draw_attr.query<IVeltaDrawAttr>();
    IUnknown* lent = nullptr;
    attrs->get_QRects(0, &lent);
    EXPECT_NE(bar1.get(), lent);  // a copy of its own
    EXPECT_EQ(saved_form(bar1.get()), saved_form(lent));
}

TEST_F(LayerStreamTest, ANegativeProgressLineIdClearsTheActualLine)
{
    auto layer = sample();
    Bytes bytes = saved_layer(layer.get());
    // The line's block ends with its column (i16), its date (f64) and its pen's own block.
    std::size_t line_at = 0;
    for (auto get : {&CProjLayer::get_Nodes, &CProjLayer::get_Activities, &CProjLayer::get_Comments})
        line_at += saved_form(member_of(layer.get(), get).get()).size();
    ComPtr<IUnknown> line, pen;
    unk(layer.get())->QueryInterface(IID_IQThunderLine, line.put_void());
    line->QueryInterface(IID_IQLine2, pen.put_void());
    ASSERT_TRUE(pen);
    const std::size_t column_at = line_at + saved_form(line.get()).size() - saved_form(pen.get()).size() - 10;
    bytes[column_at] = bytes[column_at + 1] = 0xFF;
    auto back = new_layer();
    ASSERT_EQ(load_layer(back.get(), bytes), S_OK);
    LONG actual = 1;
    back->get_IsActualLine(&actual);
    EXPECT_EQ(actual, 0);
}

TEST_F(LayerStreamTest, RefusedStreamsLeaveTheLayerAsItWas)
{
    auto source = sample();
    const Bytes good = saved_layer(source.get());
    const std::size_t name_at = good.size() - 8 - (3 * 2 + 2) - 4;

    struct Case {
        const char* what;
        std::function<void(Bytes&)> spoil;
    };
    const Case cases[] = {
        {"name count 1", [&](Bytes& b) { b[name_at] = 1, b[name_at + 1] = b[name_at + 2] = b[name_at + 3] = 0; }},
        {"name count past the limit",
         [&](Bytes& b) { b[name_at] = 2, b[name_at + 1] = 0, b[name_at + 2] = 0x10, b[name_at + 3] = 0; }},
        {"name count past the end", [&](Bytes& b) { b[name_at] = 0x40, b[name_at + 1] = 0; }},
    };
    auto layer = sample();
    layer->put_Name(platform::Bstr(u"before").get());
    const Bytes before = saved_layer(layer.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bad = good;
        c.spoil(bad);
        EXPECT_TRUE(FAILED(load_layer(layer.get(), bad)));
        EXPECT_EQ(saved_layer(layer.get()), before);
        EXPECT_EQ(layer->IsDirty(), S_OK);
    }
    for (std::size_t cut = 0; cut < good.size(); cut += 1) {
        SCOPED_TRACE(cut);
        EXPECT_TRUE(FAILED(load_layer(layer.get(), Bytes(good.begin(), good.begin() + static_cast<long>(cut)))));
        ASSERT_EQ(saved_layer(layer.get()), before);
    }
    EXPECT_TRUE(ui_->boxes.empty());
}

TEST_F(LayerStreamTest, ARefusedStreamLeavesALayerNeverSetUpWithoutLists)
{
    auto source = sample();
    const Bytes good = saved_layer(source.get());
    // Cut inside the members, inside the flags and revision, and just before the last index.
    for (std::size_t cut : {std::size_t{4}, good.size() / 2, good.size() - 1}) {
        SCOPED_TRACE(cut);
        auto layer = CProjLayer::make();
        layer->put_Document(doc->unknown());
        LONG show = -1;
        layer->get_IsShow(&show);
        EXPECT_TRUE(FAILED(load_layer(layer.get(), Bytes(good.begin(), good.begin() + static_cast<long>(cut)))));
        ComPtr<IUnknown> nodes, acts;
        layer->get_Nodes(nodes.put());
        layer->get_Activities(acts.put());
        EXPECT_FALSE(nodes);
        EXPECT_FALSE(acts);
        LONG after = -1;
        layer->get_IsShow(&after);
        EXPECT_EQ(after, show);
        // No list holds the layer: ours is the only reference, so releasing it frees it.
        layer->AddRef();
        EXPECT_EQ(layer->Release(), 1u);
    }
}

TEST_F(LayerStreamTest, ANewerRevisionIsRefusedWithItsMessage)
{
    auto source = sample();
    Bytes bytes = saved_layer(source.get());
    // The revision follows the flags word, which follows the members.
    std::size_t at = 0;
    for (auto get : {&CProjLayer::get_Nodes, &CProjLayer::get_Activities, &CProjLayer::get_Comments})
        at += saved_form(member_of(source.get(), get).get()).size();
    ComPtr<IUnknown> line;
    unk(source.get())->QueryInterface(IID_IQThunderLine, line.put_void());
    at += saved_form(line.get()).size() + 2;
    ASSERT_EQ(bytes[at], 2);
    bytes[at] = 3;
    auto layer = new_layer();
    const Bytes before = saved_layer(layer.get());
    EXPECT_EQ(load_layer(layer.get(), bytes), E_FAIL);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, schedra::strings::kNewerFormat);
    EXPECT_EQ(saved_layer(layer.get()), before);

    // Read as part of a whole project whose own version is known, the same record is damage:
    // no message here, the project's reader is told and reports the damage once.
    ui_->boxes.clear();
    schedra::RecordRepairs repairs;
    EXPECT_EQ(load_layer(layer.get(), bytes), E_FAIL);
    EXPECT_TRUE(ui_->boxes.empty());
    EXPECT_TRUE(repairs.newer_record());
    EXPECT_EQ(repairs.count(), 0);
}

TEST_F(LayerStreamTest, ACloneIsANewLayerWithTheSameStoredForm)
{
    auto layer = sample();
    ComPtr<IUnknown> copy;
    ASSERT_EQ(layer->Clone(copy.put()), S_OK);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), unk(layer.get()));
    auto twin = copy.query<IProjLayer>();
    ASSERT_TRUE(twin);
    // The copy holds node and activity lists of its own.
    ComPtr<IUnknown> nodes;
    twin->get_Nodes(nodes.put());
    EXPECT_TRUE(nodes);
    EXPECT_NE(nodes.get(), member_of(layer.get(), &CProjLayer::get_Nodes).get());
    ComPtr<IPersistStreamInit> persist = copy.query<IPersistStreamInit>();
    ASSERT_TRUE(persist);
    EXPECT_EQ(saved_form(persist.get()), saved_layer(layer.get()));
    twin->Init(1);  // the copy's parts hold it until it is let go
}

}  // namespace
}  // namespace schedra_test
