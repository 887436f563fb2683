// The stream records of activities and nodes (golden bytes, revisions, refusals, fonts), the
// node's JSON form and its "cur_node" requests.
#include <common/testing/json_same.h>
#include <common/testing/text.h>
#include <platform/storage/font.h>

#include <penline/ids.h>

#include "fake_network.h"

using common::testing::same_json;

namespace schedra_test {
namespace {

using common::testing::le16;
using common::testing::le32;
using common::testing::le64f;
using schedra::CProjAct;
using schedra::CProjNode;

void append(Bytes& to, const Bytes& more)
{
    to.insert(to.end(), more.begin(), more.end());
}

// The length prefix counts bytes and includes the 16-bit terminator, so an empty string is stored
// as length 2 followed by one zero word, six bytes in all.
void empty_string(Bytes& b)
{
    le32(b, 2);
    le16(b, 0);
}

// Shared by activities and nodes. The clear argument goes straight to Save as its clear-dirty
// flag, so by default saving does not ask the object to become clean.
template <typename T> Bytes saved(T* object, BOOL clear = FALSE)
{
    auto s = MemStream::make();
    EXPECT_EQ(object->Save(s.get(), clear), S_OK);
    return s->data();
}

// The record a fresh box attribute writes.
Bytes fresh_box_record()
{
    // The expected bytes come from the live box class instead of a literal, so the activity tests
    // pin where the box record sits, not what is inside it.
    ComPtr<IPersistStreamInit> box;
    EXPECT_EQ(CoCreateInstance(CLSID_QRect2, nullptr, CLSCTX_INPROC_SERVER, IID_IPersistStreamInit, box.put_void()),
              S_OK);
    // IPersistStreamInit expects InitNew or Load before other use, so the new box is initialised
    // before it is saved.
    box->InitNew();
    auto s = MemStream::make();
    box->Save(s.get(), FALSE);
    return s->data();
}

ComPtr<IFontDisp> font(const char16_t* face, LONGLONG points, bool bold)
{
    FONTDESC desc{};
    desc.cbSizeofstruct = sizeof desc;
    desc.lpstrName = const_cast<LPOLESTR>(face);
    // CY counts ten-thousandths, so 12 points become 120000, the figure the activity font test
    // reads back.
    desc.cySize.int64 = points * 10000;
    desc.sWeight = bold ? 700 : 400;
    desc.sCharset = 128;
    ComPtr<IFontDisp> f;
    EXPECT_EQ(OleCreateFontIndirect(&desc, IID_IFontDisp, f.put_void()), S_OK);
    return f;
}

class RecordsTest : public NetworkTest {
protected:
    // Activity record head: flags, ActID 7, Work 3, Ratio 40, days -1, workdays 2, nodes 0 and 1,
    // Cost 1.5, empty Name and URL.
    static Bytes act_head(std::uint16_t flags)
    {
        // The head is 40 bytes: flags at offset 0, ActID at 2, Work at 6, Ratio at 10, days at 12,
        // workdays at 14, the start and end node indices at 16 and 18, Cost at 20 and two six-byte
        // strings from 28. Tests patch and read bytes by these offsets, so a field inserted here
        // moves them.
        Bytes b;
        le16(b, flags);
        le32(b, 7);
        le32(b, 3);
        le16(b, 40);
        le16(b, 0xFFFF);
        le16(b, 2);
        le16(b, 0);
        le16(b, 1);
        le64f(b, 1.5);
        empty_string(b);
        empty_string(b);
        return b;
    }
    // The revision block with only the second box of the drawing attributes.
    static Bytes act_block(std::uint16_t revision, bool colour)
    {
        Bytes b;
        le16(b, revision);
        le16(b, 2);      // HeadingPosition
        le16(b, 4);      // HeadingPositionY
        le16(b, 0x0008);  // mask: the second box only
        le16(b, 35);     // BarHeight2
        append(b, fresh_box_record());
        le32(b, 0);  // no extension JSON
        // Revision 1 ends with the JSON length and revision 2 adds the colour after it, so the
        // caller must pass a flag that suits the revision it asks for.
        if (colour) le32(b, 0x00112233);
        return b;
    }
    // Loads a record into a new activity and files it in the layer. The layer is set before Load
    // because the record names its nodes only by index. The extra reference outlives the local
    // smart pointer, which is what lets a raw pointer be returned.
    CProjAct* load_act(const Bytes& bytes, HRESULT expected = S_OK)
    {
        auto act = CProjAct::make();
        act->put_Layer(layer_unknown());
        auto in = MemStream::make(bytes);
        EXPECT_EQ(act->Load(in.get()), expected);
        IUnknown* unk = act->controlling_unknown();
        unk->AddRef();
        layer->acts->Add(pointer_variant(unk));
        return act.get();
    }
};

// Decodes a hand-built record field by field, then saves the activity and expects the same bytes,
// so the reader and the writer are both held to one layout.
TEST_F(RecordsTest, ActivityGolden)
{
    // Both nodes must be in the layer before the load: index 0 in the record resolves to a and
    // index 1 to b.
    auto* a = layer->add_node(0, 1, 1);
    auto* b = layer->add_node(4, 2, 4);
    // Shape 4, line style 3, IsFix and IsVert, no leader and no font, revision 2.
    Bytes golden = act_head(0xB40C);
    append(golden, act_block(2, true));
    auto* act = load_act(golden);
    const auto& v = act->values();
    // 0xB40C splits into 0x8000 for the revision block, 0x3000 for line style 3, 0x0400 for shape
    // 4 and 0x000C for the IsFix and IsVert bits.
    EXPECT_EQ(v.shape, 4);
    EXPECT_EQ(v.old_line_style, 3);
    EXPECT_EQ(v.is_fix, 1);
    EXPECT_EQ(v.is_vert, 1);
    EXPECT_EQ(v.is_accross_holiday, 0);
    EXPECT_EQ(v.days, -1);
    EXPECT_EQ(v.workdays, 2);
    EXPECT_EQ(v.name, u"");
    EXPECT_EQ(v.text_color, 0x00112233u);
    EXPECT_EQ(v.heading_position_y, 4);
    // The block's mask is 0x0008, so only the second box was in the stream and the first must stay
    // unset.
    EXPECT_FALSE(act->draw_attributes().box1);
    ASSERT_TRUE(act->draw_attributes().box2);
    EXPECT_EQ(act->draw_attributes().bar_height2, 35);
    EXPECT_EQ(act->IsDirty(), S_FALSE);
    ComPtr<IUnknown> start, end;
    act->get_StartNode(start.put());
    act->get_EndNode(end.put());
    // Node identity is checked by comparing controlling unknowns, the one pointer COM guarantees
    // to be the same for the same object.
    EXPECT_EQ(start.get(), a->controlling_unknown());
    EXPECT_EQ(end.get(), b->controlling_unknown());

    EXPECT_EQ(saved(act), golden);
}

// Follows the two older forms and a record with a dangling node index. Older records load into the
// current in-memory form, and the format has to be set back before they can be written as they
// were.
TEST_F(RecordsTest, ActivityRevisions)
{
    auto* a = layer->add_node(0, 1, 1);
    layer->add_node(4, 3, 6);
    // Revision 0: no block. A shape 3 activity takes its row from its movable node.
    Bytes old = act_head(0x0300);
    auto* act = load_act(old);
    EXPECT_EQ(act->values().shape, 3);
    EXPECT_EQ(act->values().heading_position, 1);  // the start node's key 101 is the smaller
    EXPECT_EQ(act->values().heading_position_y, 1);
    EXPECT_EQ(act->draw_attributes().is_workdays, 0);
    EXPECT_EQ(act->record_revision(), 2);
    // The loaded activity already reports revision 2, so without this call the save would not
    // reproduce the blockless record.
    act->SetFormatID(0);
    EXPECT_EQ(saved(act), old);

    // Revision 1: no colour after the block.
    Bytes first = act_head(0x8000);
    append(first, act_block(1, false));
    auto* one = load_act(first);
    EXPECT_EQ(one->values().text_color, 0u);
    // Here the position comes from the block, which stores 2, and not from a node as in the
    // revision 0 case.
    EXPECT_EQ(one->values().heading_position, 2);

    // A record whose node index names no node leaves the node unset.
    Bytes lost = act_head(0x0000);
    // The low byte of the end index becomes 9 while the layer holds two nodes. The load still
    // answers S_OK; only the end node stays empty.
    lost[18] = 9;  // the end node's index
    auto* loose = load_act(lost);
    ComPtr<IUnknown> end;
    loose->get_EndNode(end.put());
    EXPECT_FALSE(end);
    // Saving it writes "no node" for the missing end.
    const Bytes again = saved(loose);
    // The index word is 0xFFFF, little-endian at offsets 18 and 19, so the unresolved 9 is not
    // carried over into the new record.
    EXPECT_EQ(again[18], 0xFF);
    EXPECT_EQ(again[19], 0xFF);
    (void)a;
}

TEST_F(RecordsTest, ActivityFontAndLeaderRoundTrip)
{
    auto* a = layer->add_node(0, 1, 1);
    auto* b = layer->add_node(4, 2, 4);
    auto* act = layer->add_act(a, b);
    act->put_TextFont(font(u"ＭＳ 明朝", 12, true).get());
    act->put_TextColor(0x00ABCDEF);
    act->put_IsAccrossHoliday(1);
    act->InitLeader();
    const Bytes bytes = saved(act);
    // The test looks at the low flag byte only through the mask 0x31, which leaves the other bits
    // of that byte unchecked.
    EXPECT_EQ(bytes[0] & 0x31, 0x31);  // across holidays, a leader and a font follow

    auto* back = load_act(bytes);
    ComPtr<IFontDisp> read;
    back->get_TextFont(read.put());
    ASSERT_TRUE(read);
    platform::Bstr face;
    // The face name and size are read through IFont, whose typed getters avoid going through
    // IDispatch.
    read.query<IFont>()->get_Name(face.put());
    EXPECT_EQ(face.view(), u"ＭＳ 明朝");
    CY size{};
    read.query<IFont>()->get_Size(&size);
    EXPECT_EQ(size.int64, 120000);
    EXPECT_EQ(back->values().text_color, 0x00ABCDEFu);
    EXPECT_EQ(back->values().is_accross_holiday, 1);
    ComPtr<IUnknown> leader;
    back->get_Leader(leader.put());
    EXPECT_TRUE(leader);
    EXPECT_EQ(back->IsDirty(), S_FALSE);
    // Comparing whole records also covers what is not read back one by one, such as the contents
    // of the leader.
    EXPECT_EQ(saved(back), bytes);
}

// The revision word 3 is above the 2 this code writes. Load must show one message, fail, and leave
// both the earlier name and the unset start node alone, so nothing from the already readable head
// may be applied.
TEST_F(RecordsTest, ANewerActivityRecordIsRefusedWithItsMessage)
{
    layer->add_node(0, 1, 1);
    layer->add_node(4, 2, 4);
    Bytes newer = act_head(0x8000);
    append(newer, act_block(3, true));
    auto act = CProjAct::make();
    act->put_Layer(layer_unknown());
    act->put_Name(bstr("kept").get());
    auto in = MemStream::make(newer);
    EXPECT_EQ(act->Load(in.get()), E_FAIL);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"新しいファイル形式です。\n最新版のプログラムを導入してください。");
    EXPECT_EQ(act->values().name, u"kept");
    ComPtr<IUnknown> start;
    act->get_StartNode(start.put());
    EXPECT_FALSE(start);
}

// Cuts the golden record at each length from 0 to one byte short of the end. Every cut must fail,
// so no field of the record is optional once the flags announce it.
TEST_F(RecordsTest, RefusedAndTruncatedActivityRecordsChangeNothing)
{
    layer->add_node(0, 1, 1);
    layer->add_node(4, 2, 4);
    Bytes golden = act_head(0xB40C);
    append(golden, act_block(2, true));
    for (std::size_t n = 0; n < golden.size(); ++n) {
        Bytes cut(golden.begin(), golden.begin() + static_cast<std::ptrdiff_t>(n));
        auto act = CProjAct::make();
        act->put_Layer(layer_unknown());
        auto in = MemStream::make(cut);
        EXPECT_TRUE(FAILED(act->Load(in.get()))) << n;
        // The golden record holds shape 4, so a shape still at 0 shows that the values read before
        // the cut were not applied.
        EXPECT_EQ(act->values().shape, 0) << n;
    }
    // An object block longer than the stream is refused, not allocated.
    Bytes object = act_head(0x0080);
    // With flag 0x0080 the object block has 16 bytes before its length. The length then claims
    // 0x7FFFFFFF bytes while none follow.
    object.resize(object.size() + 16, 0);
    le32(object, 0x7FFFFFFF);
    auto act = CProjAct::make();
    auto in = MemStream::make(object);
    EXPECT_EQ(act->Load(in.get()), E_FAIL);
    // One that fits is read past and dropped.
    Bytes fits = act_head(0x0040);
    le32(fits, 3);
    fits.insert(fits.end(), {1, 2, 3});
    // No layer is set here, so the node indices cannot be resolved, and the load still succeeds.
    auto dropped = CProjAct::make();
    auto in2 = MemStream::make(fits);
    EXPECT_EQ(dropped->Load(in2.get()), S_OK);
    // The position must be 47: the 40-byte head, the four-byte length and the three object bytes.
    // A reader that stopped short would leave the next record misaligned.
    EXPECT_EQ(in2->position(), fits.size());
}

// A new node: date, empty name, flags 0x8080, column 0, sub-line 1, row 0, empty URL, then the
// revision block with no extension JSON and colour 0.
Bytes new_node_golden()
{
    // The record is 38 bytes: the flags are at offset 14 and the last 10 bytes are the revision
    // block, made of a revision word, a JSON length and a colour. The next test relies on both
    // facts.
    Bytes b;
    le64f(b, 0);
    empty_string(b);
    le16(b, 0x8080);
    le16(b, 0);
    le16(b, 1);
    le16(b, 0);
    empty_string(b);
    le16(b, 1);
    le32(b, 0);
    le32(b, 0);
    return b;
}

TEST_F(RecordsTest, NodeGoldenAndRevisions)
{
    auto node = CProjNode::make();
    const Bytes golden = new_node_golden();
    // Passing TRUE asks Save to clear the dirty flag, which the next check confirms.
    EXPECT_EQ(saved(node.get(), TRUE), golden);
    EXPECT_EQ(node->IsDirty(), S_FALSE);

    auto back = CProjNode::make();
    auto in = MemStream::make(golden);
    ASSERT_EQ(back->Load(in.get()), S_OK);
    EXPECT_EQ(back->IsDirty(), S_FALSE);
    EXPECT_EQ(saved(back.get()), golden);

    // The old form: no revision block.
    node->SetFormatID(0);
    // Dropping 10 bytes removes the revision word, the JSON length and the colour together.
    Bytes old_form(golden.begin(), golden.end() - 10);
    old_form[14] = 0x00;  // flags low byte: no block
    EXPECT_EQ(saved(node.get()), old_form);

    // A revision word of 2 comes from a newer program.
    Bytes newer = golden;
    // Ten bytes from the end is the low byte of the revision word, which changes from 1 to 2.
    newer[newer.size() - 10] = 2;
    auto refused = CProjNode::make();
    refused->put_Name(bstr("kept").get());
    auto in2 = MemStream::make(newer);
    EXPECT_EQ(refused->Load(in2.get()), E_FAIL);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"新しいファイル形式です。\n最新版のプログラムを導入してください。");
    EXPECT_EQ(refused->values().name, u"kept");
}

TEST_F(RecordsTest, NodeFieldsLeaderAndFontRoundTrip)
{
    auto node = CProjNode::make();
    node->put_Name(bstr("結合点").get());
    node->put_URL(bstr("https://example.invalid/a").get());
    node->put_IsFix(1);
    node->put_IsEvent(1);
    node->put_Style(10);
    node->put_TextAlign(3);
    node->put_TextColor(0x0000FF);
    node->put_Date(45400.25);
    node->put_TextFont(font(u"ＭＳ ゴシック", 11, true).get());
    node->InitLeader();
    ComPtr<IUnknown> leader;
    node->get_Leader(leader.put());
    // The offset has to be nonzero for the leader to be stored at all; the end of this test shows
    // the zero case.
    leader.query<IProjLeader>()->put_Offset(0x00030002);

    const Bytes bytes = saved(node.get());
    // The index skips the 8-byte date, the 4-byte length, the 8 bytes of a three-character name
    // with its terminator, and the low flag byte.
    EXPECT_EQ(bytes[8 + 4 + 8 + 1], 0x3A);  // flags high byte: align 3, style 10
    auto back = CProjNode::make();
    auto in = MemStream::make(bytes);
    ASSERT_EQ(back->Load(in.get()), S_OK);
    const auto& v = back->values();
    EXPECT_EQ(v.name, u"結合点");
    EXPECT_EQ(v.url, u"https://example.invalid/a");
    EXPECT_EQ(v.is_fix, 1);
    EXPECT_EQ(v.is_event, 1);
    EXPECT_EQ(v.style, 10);
    EXPECT_EQ(v.text_align, 3);
    EXPECT_EQ(v.text_color, 0x0000FFu);
    EXPECT_EQ(v.date, 45400.25);
    ComPtr<IFontDisp> read;
    back->get_TextFont(read.put());
    ASSERT_TRUE(read);
    platform::Bstr face;
    read.query<IFont>()->get_Name(face.put());
    EXPECT_EQ(face.view(), u"ＭＳ ゴシック");
    BOOL bold = FALSE;
    read.query<IFont>()->get_Bold(&bold);
    EXPECT_TRUE(bold);
    ComPtr<IUnknown> back_leader;
    back->get_Leader(back_leader.put());
    EXPECT_TRUE(back_leader);
    EXPECT_EQ(saved(back.get()), bytes);

    // A leader at offset 0 is not stored, and is gone after a load.
    leader.query<IProjLeader>()->put_Offset(0);
    // The same target is loaded again on purpose: it still holds the leader of the first load, so
    // this also shows that Load drops old state.
    auto in2 = MemStream::make(saved(node.get()));
    back->Load(in2.get());
    back_leader = nullptr;
    back->get_Leader(back_leader.put());
    EXPECT_FALSE(back_leader);
}

TEST_F(RecordsTest, NodeJsonRepairsARowOfMinusOne)
{
    auto node = CProjNode::make();
    node->put_Name(bstr("A").get());
    auto j = common::Json::parse(json_text(node->controlling_unknown()));
    EXPECT_FALSE(j.contains("kid_error"));
    EXPECT_TRUE(same_json(j["align"], 8u));
    EXPECT_TRUE(same_json(j["is_obj"], false));
    EXPECT_TRUE(same_json(j["is_sysquote"], 0u));

    // A row of -1 is repaired in the node itself.
    auto broken = common::Json::parse(json_text(node->controlling_unknown()));
    broken["kid"] = 65535;  // read as a 16-bit row: -1
    broken["x"] = 3;
    broken["y"] = 0;
    ASSERT_EQ(node->SetJson(bstr(broken.dump()).get()), S_OK);
    j = common::Json::parse(json_text(node->controlling_unknown()));
    // The repair sets the row to 0 and turns y from 0 into 1 but keeps the column 3. The error
    // text appears in the JSON written afterwards, and the node's own values carry the repaired
    // numbers.
    EXPECT_TRUE(same_json(j["kid_error"], "illegal kid position"));
    EXPECT_TRUE(same_json(j["kid"], 0u));
    EXPECT_TRUE(same_json(j["y"], 1u));
    EXPECT_TRUE(same_json(j["x"], 3u));
    EXPECT_EQ(node->values().heading_position, 0);
    EXPECT_EQ(node->values().vert_id, 1);
}

TEST_F(RecordsTest, NodeJsonRoundTripAndRefusals)
{
    auto node = CProjNode::make();
    node->put_Name(bstr("始点").get());
    node->put_IsVert(1);
    node->put_TextColor(0x00123456);
    node->put_TextFont(font(u"ＭＳ 明朝", 9, false).get());
    node->put_Date(45383.5);
    const std::string text = json_text(node->controlling_unknown());

    auto back = CProjNode::make();
    ASSERT_EQ(back->SetJson(bstr(text).get()), S_OK);
    EXPECT_EQ(json_text(back->controlling_unknown()), text);
    // Values taken from JSON count as loaded, not edited, so the node stays clean.
    EXPECT_EQ(back->IsDirty(), S_FALSE);

    // Each refusal answers E_FAIL and leaves the node as it was.
    const std::string before = json_text(back->controlling_unknown());
    // Each variant lacks one required key and also carries a different name, so a node that was
    // changed before the missing key was noticed would show it.
    auto without = [&](const char* key) {
        auto j = common::Json::parse(text);
        j.erase(key);
        j["name"] = "changed";
        return j.dump();
    };
    for (const std::string& bad :
         {std::string("{not json"), without("date"), without("x"), without("y"), without("kid")}) {
        EXPECT_EQ(back->SetJson(bstr(bad).get()), E_FAIL) << bad;
        EXPECT_EQ(json_text(back->controlling_unknown()), before) << bad;
    }
}

TEST_F(RecordsTest, CurNodeRequests)
{
    auto node = CProjNode::make();
    ComPtr<IQJson> face = node.query<IQJson>();
    const std::string text = json_text(node->controlling_unknown());
    // Only cur_node succeeds. The name node gets the processing-error text while cur_act gets the
    // undefined-class text, so the two kinds of failure must stay distinct although both answer
    // E_FAIL.
    expect_requests(face.get(), text, {
        {"cur_node", true, S_OK, u"POST-[cur_node]処理が正常に実行されました(Velta-X64)"},
        {"cur_node", false, S_OK, u"GET-[cur_node]処理が正常に実行されました(Velta-X64)"},
        {"node", true, E_FAIL, u"POST-[node]処理を実行中にエラーが発生しました(Velta-X64)"},
        {"node", false, E_FAIL, u"GET-[node]処理を実行中にエラーが発生しました(Velta-X64)"},
        {"cur_act", true, E_FAIL, u"POST処理で定義されていないクラスが指定されました(Velta-X64)"},
        {"cur_act", false, E_FAIL, u"GET処理で定義されていないクラスが指定されました(Velta-X64)"},
    });
    platform::Bstr status;
    // An empty object is valid JSON but has none of the keys whose absence is refused above, so
    // the class is accepted and the processing fails.
    EXPECT_EQ(face->Post(bstr("cur_node").get(), bstr("{}").get(), status.put()), E_FAIL);
    EXPECT_EQ(status.view(), u"POST-[cur_node]処理を実行中にエラーが発生しました(Velta-X64)");
}

}  // namespace
}  // namespace schedra_test
