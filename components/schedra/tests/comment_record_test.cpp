// The comment's stream record in its four revisions (golden bytes, round trips, refusals), its
// JSON form and its "cur_cmt" requests.
#include <common/testing/text.h>

#include "comment_support.h"

namespace schedra_test {
namespace {

using common::Json;
using common::testing::le16;
using common::testing::le32;
using common::testing::le64f;
using schedra::CProjComment;

// Returns the bytes Save writes to a new memory stream. With the default FALSE the save does not
// clear the dirty flag, so a test can take a snapshot and still check IsDirty afterwards.
Bytes saved(CProjComment& comment, BOOL clear = FALSE)
{
    auto s = MemStream::make();
    EXPECT_EQ(comment.Save(s.get(), clear), S_OK);
    return s->data();
}

// Appends a text as the record stores it: a 32-bit byte count that includes the closing zero, the
// UTF-16 units, then that zero. "u" has the count 1 * 2 + 2 = 4, and an empty text has the count
// 2, so it still takes six bytes.
void counted(Bytes& b, std::u16string_view text)
{
    le32(b, static_cast<std::uint32_t>(text.size() * 2 + 2));
    for (char16_t c : text)
        le16(b, c);
    le16(b, 0);
}

// Pairs one comment, built through its setters, with the same record written out by hand. The two
// must be changed together, since the golden test compares them byte for byte.
class CommentRecordTest : public CommentTest {
protected:
    // Columns 70000 and -1 (kept as their low 16 bits), row 2, vertical, both end shapes, a
    // transparent box with the frame flag, a frame line of style 2, width 2, red, and no text.
    ComPtr<CProjComment> sample()
    {
        auto c = CProjComment::make();
        c->put_StartID(70000);
        c->put_EndID(-1);
        // Must come before the setters below, because InitFromID resets the vertical flag and the
        // alignment. No layer is given, hence no time scale to take dates from, and the dates are
        // set by hand.
        c->InitFromID(nullptr, 70000, -1, 2);
        c->put_StartDate(kDay0 + 3);
        c->put_EndDate(kDay0 + 6);
        c->put_IsVert(1);
        c->put_LeftLimit(2);
        c->put_RightLimit(1);
        c->put_Align(4);
        c->put_TextColor(0x000080);
        c->put_IsTransparent(1);
        c->put_URL(bstr("u").get());
        c->put_BackColor(0xC0C0C0);
        frame_of(*c)->SetProperty(2, 2, 0x0000FF);
        return c;
    }
    // The sample with an end column its JSON form can carry (-1 there means "none").
    ComPtr<CProjComment> json_sample()
    {
        auto c = sample();
        c->put_EndID(9);
        return c;
    }
    // What sample() writes in revision r.
    static Bytes sample_record(int r)
    {
        // Fields are appended in stream order, so the offsets used by the refusal test depend on
        // this sequence. Revisions 0 to 3 share the layout up to the flag word and differ after
        // it.
        Bytes b;
        le16(b, 4464);    // 70000 & 0xFFFF
        le16(b, 0xFFFF);  // -1
        le16(b, 2);
        le64f(b, kDay0 + 3);
        le64f(b, kDay0 + 6);
        // Little-endian, so the bytes are 01 then 12. The high byte is LeftLimit << 4 |
        // RightLimit, here 2 << 4 | 1 = 0x12.
        le16(b, 0x1201);  // IsVert in the low byte; LeftLimit 2 and RightLimit 1 in the high byte
        le16(b, 4);
        le16(b, 9);  // no font: a dispatch variant with a null class id
        b.insert(b.end(), 16, 0);
        le32(b, 0x000080);
        // The bit 0x10 says that a revision word follows: 0x07 | 0x10 = 0x17. Revision 0 has
        // neither the bit nor the word, which is how a reader tells it from the later ones.
        le16(b, r >= 1 ? 0x17 : 0x07);  // transparent, frame, vertical (, revision follows)
        if (r >= 1) le16(b, r);
        if (r == 3) {
            // Gives 0x22 for width 2 and style 2. The older code below has no place for a width,
            // yet the sample still reads back with width 2 from those revisions.
            le16(b, 2 << 4 | 2);  // the line's own record: width << 4 | style
        } else {
            le16(b, 5);  // the older line's code for style 2
        }
        le32(b, 0x0000FF);
        // The tag and the address exist from revision 1 on. In revision 0 the background colour
        // follows the line colour directly.
        if (r >= 1) {
            le16(b, 1);  // CommentTag
            counted(b, u"u");
        }
        le32(b, 0xC0C0C0);
        counted(b, u"");
        return b;
    }
    // Loads the bytes into a new comment and returns it whatever the result, so the caller can go
    // on to inspect it. A result other than the expected one is reported but does not stop the
    // test.
    ComPtr<CProjComment> loaded(const Bytes& bytes, HRESULT expected = S_OK)
    {
        auto c = CProjComment::make();
        auto in = MemStream::make(bytes);
        EXPECT_EQ(c->Load(in.get()), expected);
        return c;
    }
};

TEST_F(CommentRecordTest, GoldenRecordsOfEveryRevisionAndTheirReadBack)
{
    for (SHORT r = 0; r <= 3; ++r) {
        SCOPED_TRACE(r);
        auto comment = sample();
        // Selects the revision that Save writes. The values of the comment stay the same, so the
        // four records differ in their form alone.
        ASSERT_EQ(comment->SetFormatID(r), S_OK);
        const Bytes golden = sample_record(r);
        EXPECT_EQ(saved(*comment), golden);

        auto back = loaded(golden);
        const auto& v = back->values();
        // The record holds 16 bits per column, so the upper part is lost: 70000 - 65536 = 4464.
        // The end column -1 was written as 0xFFFF and is read without a sign, as 65535.
        EXPECT_EQ(v.start_id, 4464);
        EXPECT_EQ(v.end_id, 65535);
        EXPECT_EQ(v.heading_position, 2);
        EXPECT_EQ(v.start_date, kDay0 + 3);
        EXPECT_EQ(v.is_vert, 1);
        EXPECT_EQ(v.left_limit, 2);
        EXPECT_EQ(v.right_limit, 1);
        EXPECT_EQ(v.align, 4);
        EXPECT_EQ(v.is_transparent, 1);
        EXPECT_EQ(v.is_frame, 1);
        EXPECT_EQ(v.back_color, 0xC0C0C0u);
        EXPECT_EQ(v.text, u"");
        EXPECT_EQ(line_values(frame_of(*back).get()), (LineValues{2, 2, 0x0000FF}));
        // Without a revision there is no tag and no address.
        EXPECT_EQ(v.comment_tag, r == 0 ? -1 : 1);
        EXPECT_EQ(v.url, r == 0 ? u"" : u"u");
        // The revision of the record read is not kept: a comment loaded from revision 0 still
        // reports 3, the newest.
        EXPECT_EQ(back->record_revision(), 3);
        EXPECT_EQ(back->IsDirty(), S_FALSE);
    }
}

TEST_F(CommentRecordTest, RoundTripWithFontAndText)
{
    auto comment = placed(3, 6, 1);
    comment->put_Text(bstr("二行の\n注釈").get());
    FONTDESC desc{};
    desc.cbSizeofstruct = sizeof desc;
    desc.lpstrName = const_cast<LPOLESTR>(u"ＭＳ 明朝");
    // The size is a currency value counted in ten-thousandths, so 120000 is 12 points.
    desc.cySize.int64 = 120000;
    desc.sWeight = 700;
    desc.sCharset = 128;
    ComPtr<IFontDisp> font;
    ASSERT_EQ(OleCreateFontIndirect(&desc, IID_IFontDisp, font.put_void()), S_OK);
    comment->put_TextFont(font.get());
    // TRUE asks Save to clear the dirty flag, which the next line checks.
    const Bytes bytes = saved(*comment, TRUE);
    EXPECT_EQ(comment->IsDirty(), S_FALSE);

    auto back = loaded(bytes);
    EXPECT_EQ(back->values().text, u"二行の\n注釈");
    ComPtr<IFontDisp> read;
    back->get_TextFont(read.put());
    ASSERT_TRUE(read);
    platform::Bstr name;
    read.query<IFont>()->get_Name(name.put());
    EXPECT_EQ(name.view(), u"ＭＳ 明朝");
    // Writing the loaded comment again must give the same bytes, font included. The JSON
    // comparison after it would also catch a value that the stream drops but the JSON form
    // carries.
    EXPECT_EQ(saved(*back), bytes);
    EXPECT_EQ(json_text(back->controlling_unknown()), json_text(comment->controlling_unknown()));
}

TEST_F(CommentRecordTest, ACommentWithoutFrameLineIsWrittenWithALineThatDrawsNothing)
{
    auto comment = sample();
    // The record always has room for a line, so a missing one is written as style 5. Reading it
    // back gives the comment a line object again, and get_IsFrame answers 0 because of that style,
    // while the stored flag travels separately and stays 1.
    comment->put_FrameLine(nullptr);
    auto back = loaded(saved(*comment));
    EXPECT_EQ(line_values(frame_of(*back).get()).style, 5);
    LONG is_frame = 1;
    back->get_IsFrame(&is_frame);
    EXPECT_EQ(is_frame, 0);
    EXPECT_EQ(back->values().is_frame, 1);
}

TEST_F(CommentRecordTest, RefusedRecordsLeaveTheCommentAsItWas)
{
    Bytes newer = sample_record(3);
    newer[50] = 4;  // the revision word, after 2 + 2 + 2 + 8 + 8 + 2 + 2 + 18 + 4 + 2 bytes
    Bytes odd_text = sample_record(3);
    // The record ends with the empty text: four count bytes and a two-byte zero, so size() - 6 is
    // the low byte of the count. Changing it from 2 to 1 leaves a length that cannot hold whole
    // UTF-16 units.
    odd_text[odd_text.size() - 6] = 1;  // a text count of 1
    auto comment = placed(1, 2, 0);
    comment->put_Text(bstr("as it was").get());
    // Snapshot that each refusal below is compared with. A Load that stored fields while still
    // reading would show up here as changed bytes.
    const Bytes before = saved(*comment);

    auto in = MemStream::make(newer);
    EXPECT_EQ(comment->Load(in.get()), E_FAIL);
    // A newer revision is also reported to the user, in exactly one message box, besides the
    // E_FAIL given to the caller.
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"新しいファイル形式です。\n最新版のプログラムを導入してください。");
    EXPECT_EQ(saved(*comment), before);

    in = MemStream::make(odd_text);
    // The bad count sits in the last field, so all fields before it have been read by then and
    // must still not reach the comment.
    EXPECT_EQ(comment->Load(in.get()), E_FAIL);
    EXPECT_EQ(saved(*comment), before);

    const Bytes whole = sample_record(2);
    // Cuts the record at each length from 0 bytes to one byte short of the whole, so the end of
    // the stream falls inside and between all the fields. The exact failure code is left open.
    for (std::size_t n = 0; n < whole.size(); ++n) {
        in = MemStream::make(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n)));
        EXPECT_TRUE(FAILED(comment->Load(in.get()))) << n;
    }
    EXPECT_EQ(saved(*comment), before);
    auto failing = MemStream::make(whole);
    failing->fail_with = STG_E_READFAULT;
    // An error of the stream itself is passed on unchanged, not turned into E_FAIL.
    EXPECT_EQ(comment->Load(failing.get()), STG_E_READFAULT);
    EXPECT_EQ(saved(*comment), before);
}

// Pins the whole text, so a new key, a renamed one or another default fails here. The date value 0
// is 30 December 1899, which is why unset dates show that day.
TEST_F(CommentRecordTest, JsonOfANewComment)
{
    auto comment = CProjComment::make();
    EXPECT_EQ(json_text(comment->controlling_unknown()),
              R"({"align":0,"backcolor":{"b":255,"g":255,"r":255},)"
              R"("end":{"day":30,"hour":0,"min":0,"month":12,"sec":0,"year":1899},"font":null,)"
              R"("frame":{"color":{"b":0,"g":0,"r":0},"style":0,"width":1},"id":1,"is_extjson":false,)"
              R"("is_frame":true,"is_trans":false,"is_vert":false,"kid":0,"leftlim":0,"rightlim":0,)"
              R"("start":{"day":30,"hour":0,"min":0,"month":12,"sec":0,"year":1899},"text":"",)"
              R"("textcolor":{"b":0,"g":0,"r":0},"url":"","x1":0,"x2":0})");
}

TEST_F(CommentRecordTest, JsonRoundTripCarriesEverythingButTheLayer)
{
    auto comment = json_sample();
    comment->put_Text(bstr("本文").get());
    auto form = Json::parse(json_text(comment->controlling_unknown()));
    // The flag and the text belong together: the extension is taken over when "is_extjson" is set,
    // as the last part of this test shows by removing the flag.
    form["is_extjson"] = true;
    form["extjson"] = R"({"k":[1,2]})";
    form["font"] = {{"face", "ＭＳ ゴシック"}, {"height", 9}, {"weight", 700}};
    ASSERT_EQ(comment->SetJson(bstr(form.dump()).get()), S_OK);
    ASSERT_TRUE(comment->values().ext_json);
    EXPECT_EQ(*comment->values().ext_json, u"{\"k\":[1,2]}");

    const std::string text = json_text(comment->controlling_unknown());
    EXPECT_NE(text.find(R"("extjson":"{\"k\":[1,2]}")"), std::string::npos) << "kept as a string";
    auto other = CProjComment::make();
    ASSERT_EQ(other->SetJson(bstr(text).get()), S_OK);
    EXPECT_EQ(json_text(other->controlling_unknown()), text);
    EXPECT_EQ(line_values(frame_of(*other).get()), (LineValues{2, 2, 0x0000FF}));
    // Unlike the stream record, the JSON form carries the column in full: 70000 comes back as
    // 70000 and not as 4464.
    EXPECT_EQ(other->values().start_id, 70000);
    EXPECT_EQ(other->values().end_id, 9);

    // Without "is_extjson" the extension is dropped; a null font drops the comment's font.
    form.erase("is_extjson");
    form["font"] = nullptr;
    ASSERT_EQ(other->SetJson(bstr(form.dump()).get()), S_OK);
    EXPECT_FALSE(other->values().ext_json);
    ComPtr<IFontDisp> font;
    other->get_TextFont(font.put());
    EXPECT_FALSE(font);
}

TEST_F(CommentRecordTest, RefusedJsonLeavesTheCommentAsItWas)
{
    auto comment = json_sample();
    const std::string good = json_text(comment->controlling_unknown());
    // One way to break a good form: the label printed when the check fails, and the change applied
    // to a fresh copy of the form.
    struct Damage {
        const char* what;
        std::function<void(Json&)> change;
    };
    const Damage damages[] = {
        {"no x1", [](Json& j) { j.erase("x1"); }},           {"x1 -1", [](Json& j) { j["x1"] = -1; }},
        {"x2 not a number", [](Json& j) { j["x2"] = "7"; }}, {"kid -1", [](Json& j) { j["kid"] = -1; }},
        {"kid 65535", [](Json& j) { j["kid"] = 65535; }},    {"no start", [](Json& j) { j.erase("start"); }},
        {"end null", [](Json& j) { j["end"] = nullptr; }},
    };
    auto target = placed(1, 2, 0);
    target->put_Text(bstr("as it was").get());
    frame_of(*target)->SetProperty(1, 3, 0x00FF00);
    // Clears the dirty flag that the setters above raised and keeps the values, so the last check
    // can tell whether a refused form marked the comment.
    target->InitNew();
    const Bytes before = saved(*target);
    for (const auto& d : damages) {
        // Parsed anew for each case, so the damages do not add up and each refusal has a single
        // cause.
        Json form = Json::parse(good);
        d.change(form);
        EXPECT_EQ(target->SetJson(bstr(form.dump()).get()), E_FAIL) << d.what;
    }
    // Two inputs that fail before any member is looked at: text that is not complete JSON, and
    // valid JSON whose top level is an array, not an object.
    EXPECT_EQ(target->SetJson(bstr("{\"x1\":").get()), E_FAIL);
    EXPECT_EQ(target->SetJson(bstr("[1]").get()), E_FAIL);
    EXPECT_EQ(saved(*target), before);
    EXPECT_EQ(target->IsDirty(), S_FALSE);
}

TEST_F(CommentRecordTest, JsonWithoutTagMarksTheComment)
{
    auto comment = json_sample();
    auto form = Json::parse(json_text(comment->controlling_unknown()));
    auto target = CProjComment::make();
    target->InitNew();
    ASSERT_EQ(target->SetJson(bstr(form.dump()).get()), S_OK);
    EXPECT_EQ(target->IsDirty(), S_FALSE) << "a whole form leaves the flag as it was";
    // "id" is the comment tag. When it is missing the form is still accepted, the tag becomes -1
    // and the comment is marked, whereas the complete form above replaced the values without
    // marking.
    form.erase("id");
    ASSERT_EQ(target->SetJson(bstr(form.dump()).get()), S_OK);
    EXPECT_EQ(target->values().comment_tag, -1);
    EXPECT_EQ(target->IsDirty(), S_OK);
}

TEST_F(CommentRecordTest, Requests)
{
    auto comment = json_sample();
    const std::string text = json_text(comment->controlling_unknown());
    ComPtr<IQJson> face;
    comment->QueryInterface(IID_IQJson, face.put_void());
    const std::u16string failure = u"]処理を実行中にエラーが発生しました(Velta-X64)";
    // Each row holds the request name, true for POST or false for GET, the result and the status
    // text. "cmt" is a known name that fails here, while "act" and the upper-case "CUR_CMT" are
    // reported as undefined classes, so names are matched by case.
    expect_requests(face.get(), text,
                    {
                        {"cur_cmt", true, S_OK, u"POST-[cur_cmt]処理が正常に実行されました(Velta-X64)"},
                        {"cur_cmt", false, S_OK, u"GET-[cur_cmt]処理が正常に実行されました(Velta-X64)"},
                        {"cmt", true, E_FAIL, u"POST-[cmt" + failure},
                        {"cmt", false, E_FAIL, u"GET-[cmt" + failure},
                        {"act", true, E_FAIL, u"POST処理で定義されていないクラスが指定されました(Velta-X64)"},
                        {"CUR_CMT", false, E_FAIL, u"GET処理で定義されていないクラスが指定されました(Velta-X64)"},
                    });
    expect_requests(face.get(), R"({"x1":-1})", {{"cur_cmt", true, E_FAIL, u"POST-[cur_cmt" + failure}});
    platform::Bstr json, status;
    // Read after the POST with x1 -1 was refused: the text is still the original one, so a failed
    // request leaves the comment unchanged.
    ASSERT_EQ(face->Get(bstr("cur_cmt").get(), json.put(), status.put()), S_OK);
    EXPECT_EQ(common::BstrToUtf8(json.get()), text);
}

}  // namespace
}  // namespace schedra_test
