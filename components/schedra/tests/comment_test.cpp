// The comment: its construction, its members' rules, its placement on the sheet and the time
// scale, its heading row, its drawing face and its copy.
#include <platform/gdi/api.h>

#include <penline/ids.h>
#include <penline/iveltadrawhelper.h>

#include "comment_support.h"
#include "item_helpers.h"

namespace schedra_test {
namespace {

using schedra::CProjComment;

// These values matter beyond construction: a new comment already owns a frame line, and it counts
// as dirty until InitNew is called, S_OK from IsDirty meaning changed. Tests that check for
// marking therefore call InitNew first.
TEST_F(CommentTest, ANewCommentHasItsConstructionValues)
{
    auto comment = CProjComment::make();
    EXPECT_EQ(line_values(frame_of(*comment).get()), (LineValues{0, 1, 0}));
    // The variables start with values other than the expected ones, so a getter that returns
    // without writing is noticed.
    LONG is_frame = 0;
    comment->get_IsFrame(&is_frame);
    EXPECT_EQ(is_frame, 1);
    OLE_COLOR back = 0, text = 1;
    comment->get_BackColor(&back);
    comment->get_TextColor(&text);
    EXPECT_EQ(back, 0xFFFFFFu);
    EXPECT_EQ(text, 0u);
    EXPECT_EQ(comment->record_revision(), 3);
    EXPECT_EQ(comment->values().comment_tag, 1);
    EXPECT_FALSE(comment->values().ext_json);
    EXPECT_EQ(comment->IsDirty(), S_OK);
    comment->InitNew();
    EXPECT_EQ(comment->IsDirty(), S_FALSE);

    // The frame line answers for the comment; no browser is attached yet.
    ComPtr<IQLine2> line;
    EXPECT_EQ(comment->QueryInterface(IID_IQLine2, line.put_void()), S_OK);
    // The same object as get_FrameLine returns, so a client that asks the comment for a line and
    // then changes it changes the frame of the comment.
    EXPECT_EQ(line.get(), frame_of(*comment).get());
    ComPtr<IUnknown> browser;
    EXPECT_EQ(comment->QueryInterface(schedra::kIidWebView, browser.put_void()), E_NOINTERFACE);
    ComPtr<ISupportErrorInfo> errors;
    ASSERT_EQ(comment->QueryInterface(IID_ISupportErrorInfo, errors.put_void()), S_OK);
    // Error information is announced for the comment's own interface, and S_FALSE is the answer
    // for that of another object.
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IProjComment), S_OK);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IProjAct), S_FALSE);
}

// Two values are kept apart here: get_IsFrame is worked out from the style of the current line,
// while the stored is_frame flag is what the JSON form writes. Changing the line does not touch
// the flag.
TEST_F(CommentTest, IsFrameFollowsTheFrameLineWhileTheStoredFlagStays)
{
    auto comment = CProjComment::make();
    frame_of(*comment)->put_Style(5);  // draws no line
    LONG is_frame = 1;
    comment->get_IsFrame(&is_frame);
    EXPECT_EQ(is_frame, 0);
    EXPECT_EQ(comment->values().is_frame, 1);
    EXPECT_NE(json_text(comment->controlling_unknown()).find(R"("is_frame":true)"), std::string::npos);

    // Without a frame line there is no frame, no frame colour, and no line face.
    comment->InitNew();
    // Taking the line away reports S_FALSE and does not mark the comment; InitNew just before
    // makes that visible.
    EXPECT_EQ(comment->put_FrameLine(nullptr), S_FALSE);
    EXPECT_EQ(comment->IsDirty(), S_FALSE);
    comment->get_IsFrame(&is_frame);
    EXPECT_EQ(is_frame, 0);
    OLE_COLOR color = 1;
    // Without a line the colour members still succeed: the getter writes 0 over the 1 set above,
    // and the putter has nothing to change.
    EXPECT_EQ(comment->get_FrameColor(&color), S_OK);
    EXPECT_EQ(color, 0u);
    EXPECT_EQ(comment->put_FrameColor(0xFF), S_OK);
    ComPtr<IQLine2> line;
    EXPECT_EQ(comment->QueryInterface(IID_IQLine2, line.put_void()), E_NOINTERFACE);

    // A line given to the comment is kept itself, not copied; what is no line is refused.
    ComPtr<IQLine2> given;
    ASSERT_EQ(CoCreateInstance(CLSID_QLine2, nullptr, CLSCTX_INPROC_SERVER, IID_IQLine2, given.put_void()), S_OK);
    EXPECT_EQ(comment->put_FrameLine(given.get()), S_OK);
    EXPECT_EQ(frame_of(*comment).get(), given.get());
    EXPECT_EQ(comment->put_FrameColor(0x123456), S_OK);
    // The colour set through the comment arrives in the caller's object, since both hold the same
    // line. A caller who keeps the pointer shares every later change.
    EXPECT_EQ(line_values(given.get()).color, 0x123456u);
    EXPECT_EQ(comment->put_FrameLine(layer_unknown()), E_NOINTERFACE);
    // Refusing an object that is no line also drops the line held before. This differs from
    // put_Layer, which keeps its old layer on a refusal.
    EXPECT_FALSE(frame_of(*comment));
}

// The accepted values run upwards and end with 2 for the limits and 3 for the revision. The final
// checks expect exactly these, so they would reveal a refused value that was stored all the same.
TEST_F(CommentTest, RangedMembersKeepTheirValueOnARefusal)
{
    auto comment = CProjComment::make();
    for (SHORT value : {0, 1, 2}) {
        EXPECT_EQ(comment->put_LeftLimit(value), S_OK);
        EXPECT_EQ(comment->put_RightLimit(value), S_OK);
    }
    for (SHORT value : {3, -1}) {
        EXPECT_EQ(comment->put_LeftLimit(value), E_INVALIDARG);
        EXPECT_EQ(comment->put_RightLimit(value), E_INVALIDARG);
    }
    EXPECT_EQ(comment->values().left_limit, 2);
    EXPECT_EQ(comment->values().right_limit, 2);
    for (SHORT revision : {0, 3})
        EXPECT_EQ(comment->SetFormatID(revision), S_OK);
    for (SHORT revision : {4, -1})
        EXPECT_EQ(comment->SetFormatID(revision), E_INVALIDARG);
    EXPECT_EQ(comment->record_revision(), 3);
}

// The address, the record revision and letting go of a layer leave the dirty flag alone. Taking a
// layer does mark the comment, as the second half shows.
TEST_F(CommentTest, MembersThatDoNotMarkTheComment)
{
    auto comment = CProjComment::make();
    comment->InitNew();
    EXPECT_EQ(comment->put_URL(bstr("https://example.com/").get()), S_OK);
    EXPECT_EQ(comment->SetFormatID(1), S_OK);
    EXPECT_EQ(comment->put_Layer(nullptr), S_OK);
    EXPECT_EQ(comment->IsDirty(), S_FALSE);
    EXPECT_EQ(comment->get_URL(nullptr), E_INVALIDARG);
    platform::Bstr url;
    comment->get_URL(url.put());
    EXPECT_EQ(url.view(), u"https://example.com/");

    // A layer is an object with the layer interface; anything else leaves the layer as it was.
    EXPECT_EQ(comment->put_Layer(layer_unknown()), S_OK);
    EXPECT_EQ(comment->IsDirty(), S_OK);
    // A comment has no layer interface, so it serves as the wrong object. The getter below must
    // still return the layer set before.
    EXPECT_EQ(comment->put_Layer(comment->controlling_unknown()), E_NOINTERFACE);
    ComPtr<IUnknown> held;
    comment->get_Layer(held.put());
    EXPECT_EQ(held.get(), layer_unknown());
    comment->put_Layer(nullptr);
}

// Two boxes, each with a start column, an end column and a row, and the answer expected: S_OK when
// they overlap, S_FALSE when they stand apart.
struct OverlapCase {
    LONG start1, end1;
    SHORT row1;
    LONG start2, end2;
    SHORT row2;
    HRESULT expected;
};

TEST_F(CommentTest, OverlapTable)
{
    // Column spans are half-open: boxes that only touch stand apart.
    const OverlapCase cases[] = {
        {2, 5, 1, 5, 8, 1, S_FALSE}, {5, 8, 1, 2, 5, 1, S_FALSE}, {2, 6, 1, 5, 8, 1, S_OK},
        {5, 8, 1, 2, 6, 1, S_OK},    {3, 4, 1, 2, 8, 1, S_OK},    {2, 8, 1, 3, 4, 1, S_OK},
        {2, 6, 1, 2, 6, 1, S_OK},    {2, 6, 0, 5, 8, 1, S_FALSE}, {2, 6, 2, 2, 6, 1, S_FALSE},
    };
    for (const auto& c : cases) {
        auto a = placed(c.start1, c.end1, c.row1);
        auto b = placed(c.start2, c.end2, c.row2);
        EXPECT_EQ(a->IsCommentOverlap(b->controlling_unknown()), c.expected)
            << c.start1 << ".." << c.end1 << " row " << c.row1 << " against " << c.start2 << ".." << c.end2 << " row "
            << c.row2;
    }
    auto a = placed(2, 6, 1);
    // An object that is no comment and a null pointer give the same error, not S_FALSE, so callers
    // can tell a wrong argument from boxes that stand apart.
    EXPECT_EQ(a->IsCommentOverlap(layer_unknown()), E_NOINTERFACE);
    EXPECT_EQ(a->IsCommentOverlap(nullptr), E_NOINTERFACE);
}

TEST_F(CommentTest, FrameRectSpansTheColumnsAndTheWholeRow)
{
    // A comment without a layer has no sheet to measure on. The call still succeeds and sets all
    // four sides to 0, replacing the ones put there beforehand.
    auto loose = CProjComment::make();
    LONG l = 1, t = 1, r = 1, b = 1;
    EXPECT_EQ(loose->GetFrameRect(0, &l, &t, &r, &b), S_OK);
    EXPECT_EQ((std::array{l, t, r, b}), (std::array<LONG, 4>{0, 0, 0, 0}));

    // The fake sheet puts column c at c * 25 + 1000 and row r at r * 100 (doubled for print).
    auto comment = placed(2, 6, 1);
    EXPECT_EQ(comment->GetFrameRect(0, &l, &t, &r, &b), S_OK);
    // Left is 2 * 25 + 1000 = 1050 and right is 6 * 25 + 1000 = 1150, the start of the end column,
    // which itself is not covered. Row 1 reaches from 100 to the start of row 2 at 200.
    EXPECT_EQ((std::array{l, t, r, b}), (std::array<LONG, 4>{1050, 100, 1150, 200}));
    // The first argument 1 asks for print coordinates, where the fake sheet doubles all four
    // values.
    EXPECT_EQ(comment->GetFrameRect(1, &l, &t, &r, &b), S_OK);
    EXPECT_EQ((std::array{l, t, r, b}), (std::array<LONG, 4>{2100, 200, 2300, 400}));

    EXPECT_EQ(comment->Invalidate(0), E_INVALIDARG);
}

TEST_F(CommentTest, DrawingFaceRegionIsTheFrameRect)
{
    auto comment = placed(2, 6, 1);
    ComPtr<IProjObject> face;
    ASSERT_EQ(comment->QueryInterface(IID_IProjObject, face.put_void()), S_OK);
    SHORT type = 0;
    face->get_ObjectType(&type);
    EXPECT_EQ(type, 2);

    ComPtr<IUnknown> helper;
    ASSERT_EQ(CoCreateInstance(CLSID_VeltaDrawHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, helper.put_void()),
              S_OK);
    HRGN region = reinterpret_cast<HRGN>(1);
    // The helper and the place for the result are both required; an object that is present but is
    // no draw helper gives E_NOINTERFACE instead.
    EXPECT_EQ(face->CreateHitRegion(nullptr, nullptr, 0, &region), E_INVALIDARG);
    EXPECT_EQ(face->CreateHitRegion(helper.get(), nullptr, 0, nullptr), E_INVALIDARG);
    EXPECT_EQ(face->CreateHitRegion(layer_unknown(), nullptr, 0, &region), E_NOINTERFACE);
    ASSERT_EQ(face->CreateHitRegion(helper.get(), nullptr, 1, &region), S_OK);
    // The same box that GetFrameRect gives for print with columns 2 to 6 and row 1, since the
    // region was requested with 1 as well.
    HRGN expected = CreateRectRgn(2100, 200, 2300, 400);
    expect_same_region_box(region, expected);
    // The region returned belongs to the caller, who has to delete it, just like the one created
    // here for comparison.
    DeleteObject(region);
    DeleteObject(expected);

    // Its text colour through the face does not mark the comment.
    EXPECT_EQ(face->put_TextColor(0x00FF00), S_OK);
    EXPECT_EQ(comment->IsDirty(), S_FALSE);
    EXPECT_EQ(comment->values().text_color, 0x00FF00u);
}

// A comment without a font of its own shows the font of the document. The first change of an
// attribute gives it a private copy, so neither the document nor the other comments change with
// it.
TEST_F(CommentTest, FontAttributesGiveTheCommentAPrivateCopyOfTheDocumentFont)
{
    FONTDESC desc{};
    desc.cbSizeofstruct = sizeof desc;
    desc.lpstrName = const_cast<LPOLESTR>(u"ＭＳ Ｐゴシック");
    desc.cySize.int64 = 115000;  // 11.5 points
    desc.sWeight = 400;
    ASSERT_EQ(OleCreateFontIndirect(&desc, IID_IFontDisp, doc->activity_font.put_void()), S_OK);
    auto first = placed(0, 2, 0);
    auto second = placed(3, 5, 0);
    ComPtr<IProjObject> face;
    ASSERT_EQ(first->QueryInterface(IID_IProjObject, face.put_void()), S_OK);
    SHORT size = 0;
    EXPECT_EQ(face->get_FontSize(&size), S_OK);
    // FontSize is a whole number, so the 11.5 points of the document font are rounded up to 12.
    EXPECT_EQ(size, 12);

    EXPECT_EQ(face->put_FontBold(1), S_OK);
    EXPECT_EQ(first->IsDirty(), S_OK);  // the change is the own font's, which the comment reports
    ComPtr<IFontDisp> own;
    first->get_TextFont(own.put());
    ASSERT_TRUE(own);
    EXPECT_NE(own.get(), doc->activity_font.get());
    BOOL bold = FALSE;
    own.query<IFont>()->get_Bold(&bold);
    EXPECT_TRUE(bold);
    // The document font must stay as it was. If the comment had changed the shared object, each
    // comment without its own font would turn bold, which the second comment checks as well.
    doc->activity_font.query<IFont>()->get_Bold(&bold);
    EXPECT_FALSE(bold);
    LONG other = 1;
    ComPtr<IProjObject> second_face;
    second->QueryInterface(IID_IProjObject, second_face.put_void());
    second_face->get_FontBold(&other);
    EXPECT_EQ(other, 0);

    // The TextFont putter keeps a copy of what it is given, and marks.
    EXPECT_EQ(second->put_TextFont(own.get()), S_OK);
    ComPtr<IFontDisp> copied;
    second->get_TextFont(copied.put());
    EXPECT_TRUE(copied);
    // Keeping a copy means that later changes to the font of the first comment do not reach the
    // second. A frame line is treated the other way: the given object itself is kept.
    EXPECT_NE(copied.get(), own.get());
    EXPECT_EQ(second->IsDirty(), S_OK);
}

TEST_F(CommentTest, InitFromIDTakesTheDatesOfTheColumns)
{
    auto comment = CProjComment::make();
    // Values that differ from the defaults, to show what InitFromID resets: the vertical flag, the
    // alignment and the frame flag go back, while the text stays. Code that wants its own settings
    // has to apply them after this call.
    comment->put_IsVert(1);
    comment->put_Align(3);
    comment->put_IsFrame(0);
    comment->put_Text(bstr("kept").get());
    EXPECT_EQ(comment->InitFromID(layer_unknown(), 3, 6, 2), S_OK);
    const auto& v = comment->values();
    EXPECT_EQ(v.start_date, kDay0 + 3);
    EXPECT_EQ(v.end_date, kDay0 + 6);
    EXPECT_EQ(v.heading_position, 2);
    EXPECT_EQ(v.is_vert, 0);
    EXPECT_EQ(v.align, 0);
    EXPECT_EQ(v.is_frame, 1);
    EXPECT_EQ(v.text, u"kept");
}

// The counterpart of OnUpdatePositionFromTime: here the columns are fixed and the dates follow
// them. It marks the comment when a date really changes.
TEST_F(CommentTest, RecalcDaysLetsTheColumnsDecide)
{
    auto comment = placed(3, 6, 0);
    EXPECT_EQ(comment->RecalcDays(), S_OK);
    EXPECT_EQ(comment->IsDirty(), S_FALSE);  // nothing moved

    // The scale now starts a day later: the start date falls on column 2, so it moves to the
    // date of column 3.
    doc->time_scale->put_StartDate(kDay0 + 1);
    EXPECT_EQ(comment->RecalcDays(), S_OK);
    // Column 3 of a scale that starts at day 1 is day 1 + 3 = 4, and column 6 is day 7. The column
    // numbers stay at 3 and 6, so the box keeps its place on the sheet.
    EXPECT_EQ(comment->values().start_date, kDay0 + 4);
    EXPECT_EQ(comment->values().end_date, kDay0 + 7);
    EXPECT_EQ(comment->values().start_id, 3);
    EXPECT_EQ(comment->IsDirty(), S_OK);

    // Without a layer there is no scale to ask, so the call succeeds and leaves the date alone.
    auto loose = CProjComment::make();
    loose->put_StartDate(kDay0 + 9);
    EXPECT_EQ(loose->RecalcDays(), S_OK);
    EXPECT_EQ(loose->values().start_date, kDay0 + 9);
}

// Here the dates are fixed and the columns follow: day 10 falls on column 10 and day 12 on column
// 12 of a scale that starts at day 0.
TEST_F(CommentTest, OnUpdatePositionFromTimeLetsTheDatesDecide)
{
    auto comment = placed(3, 6, 0);
    comment->put_StartDate(kDay0 + 10);
    comment->put_EndDate(kDay0 + 12);
    // Clears the marks left by the date setters, so that the dirty flag checked below can come
    // from the update alone.
    comment->InitNew();
    EXPECT_EQ(comment->OnUpdatePositionFromTime(), S_OK);
    EXPECT_EQ(comment->values().start_id, 10);
    EXPECT_EQ(comment->values().end_id, 12);
    EXPECT_EQ(comment->IsDirty(), S_OK);

    auto loose = CProjComment::make();
    loose->put_StartID(4);
    loose->put_StartDate(kDay0 + 10);
    // With no layer the columns stay and the answer is S_FALSE, where RecalcDays answers S_OK in
    // the same situation.
    EXPECT_EQ(loose->OnUpdatePositionFromTime(), S_FALSE);
    EXPECT_EQ(loose->values().start_id, 4);
}

TEST_F(CommentTest, HeadingMembersWorkOnTheItemOfTheRow)
{
    auto comment = placed(0, 2, 1);
    platform::Bstr name;
    EXPECT_EQ(comment->get_Heading(name.put()), S_OK);
    EXPECT_EQ(name.view(), u"row 1");
    // The name is written to the item in the tree, not to the comment, so the comment does not
    // become dirty, as checked further down.
    EXPECT_EQ(comment->put_Heading(bstr("renamed").get()), S_OK);
    ComPtr<IUnknown> item;
    EXPECT_EQ(comment->get_HeadingObject(item.put()), S_OK);
    ASSERT_TRUE(item);
    EXPECT_EQ(schedra::GetItemName(item.get()), u"renamed");

    // The row's item takes over the content of a given item; the tree keeps its own object.
    ComPtr<IRostel> given;
    ASSERT_EQ(CoCreateInstance(CLSID_Rostel, nullptr, CLSCTX_INPROC_SERVER, IID_IRostel, given.put_void()), S_OK);
    given->put_Name(bstr("given").get());
    EXPECT_EQ(comment->put_HeadingObject(given.get()), S_OK);
    ComPtr<IUnknown> after;
    comment->get_HeadingObject(after.put());
    // The pointer is compared as well as the name: other holders of the item keep a valid object
    // and see the new content.
    EXPECT_EQ(after.get(), item.get());
    EXPECT_EQ(schedra::GetItemName(after.get()), u"given");
    EXPECT_EQ(comment->put_HeadingObject(comment->controlling_unknown()), E_NOINTERFACE);

    // The row must be one of the root's items.
    EXPECT_EQ(comment->put_HeadingPosition(3), E_INVALIDARG);
    EXPECT_EQ(comment->put_HeadingPosition(-1), E_INVALIDARG);
    EXPECT_EQ(comment->IsDirty(), S_FALSE);
    EXPECT_EQ(comment->put_HeadingPosition(2), S_OK);
    EXPECT_EQ(comment->IsDirty(), S_OK);

    // A row without an item.
    auto beyond = placed(0, 2, 7);
    EXPECT_EQ(beyond->get_Heading(name.put()), S_OK);
    EXPECT_EQ(name.view(), u"<項目名取得不能>");
    // Without an item the getters succeed, with a placeholder name and a null object. Setting the
    // name fails, but giving an object returns S_OK even though there is no item to receive it.
    EXPECT_EQ(beyond->put_Heading(bstr("x").get()), E_FAIL);
    EXPECT_EQ(beyond->get_HeadingObject(item.put()), S_OK);
    EXPECT_FALSE(item);
    EXPECT_EQ(beyond->put_HeadingObject(given.get()), S_OK);
}

TEST_F(CommentTest, HeadingMembersFailWithoutAnItemDocument)
{
    // Two ways to have no items: a comment without a layer, and one whose document offers no item
    // tree. Both give E_FAIL from all the heading members, unlike a row that merely lies beyond
    // the last item.
    auto loose = CProjComment::make();
    doc->items = nullptr;
    auto placed_without_items = placed(0, 2, 1);
    for (auto* comment : {loose.get(), placed_without_items.get()}) {
        platform::Bstr name;
        ComPtr<IUnknown> item;
        EXPECT_EQ(comment->get_Heading(name.put()), E_FAIL);
        EXPECT_EQ(comment->put_Heading(bstr("x").get()), E_FAIL);
        EXPECT_EQ(comment->get_HeadingObject(item.put()), E_FAIL);
        EXPECT_EQ(comment->put_HeadingPosition(0), E_FAIL);
    }
}

// The members are set to values other than the defaults, so a value that the copy loses would show
// up as a default in the comparison at the end.
TEST_F(CommentTest, CloneCarriesTheRecordButNotTheLayerOrTheExtension)
{
    auto comment = placed(3, 6, 2);
    comment->put_Text(bstr("注釈の本文").get());
    comment->put_URL(bstr("https://example.com/").get());
    comment->put_BackColor(0x00C0FFEE & 0xFFFFFF);
    comment->put_TextColor(0x000080);
    comment->put_LeftLimit(1);
    comment->put_RightLimit(2);
    comment->put_IsTransparent(1);
    comment->put_IsVert(1);
    comment->put_Align(5);
    frame_of(*comment)->SetProperty(3, 4, 0x0000FF);
    ComPtr<IProjObject> face;
    comment->QueryInterface(IID_IProjObject, face.put_void());
    face->put_TextFont(nullptr);
    FONTDESC desc{};
    desc.cbSizeofstruct = sizeof desc;
    desc.lpstrName = const_cast<LPOLESTR>(u"ＭＳ ゴシック");
    desc.cySize.int64 = 90000;
    desc.sWeight = 700;
    ComPtr<IFontDisp> font;
    ASSERT_EQ(OleCreateFontIndirect(&desc, IID_IFontDisp, font.put_void()), S_OK);
    comment->put_TextFont(font.get());
    auto json = common::Json::parse(json_text(comment->controlling_unknown()));
    // The extension has no setter in use here, so it is added by giving the comment its own JSON
    // form back with the two extension keys filled in.
    json["is_extjson"] = true;
    json["extjson"] = "{\"a\":1}";
    ASSERT_EQ(comment->SetJson(bstr(json.dump()).get()), S_OK);

    ComPtr<IUnknown> copy;
    ASSERT_EQ(comment->Clone(copy.put()), S_OK);
    ComPtr<IPersistStreamInit> persist = copy.query<IPersistStreamInit>();
    CLSID clsid{};
    persist->GetClassID(&clsid);
    EXPECT_EQ(clsid, CLSID_ProjComment);
    // The cast relies on SetUp, which registers this class identifier to create CProjComment. The
    // raw pointer stays valid because copy holds a reference until the end of the test.
    auto* clone = static_cast<CProjComment*>(copy.query<IProjComment>().get());
    ComPtr<IUnknown> layer_of_clone;
    clone->get_Layer(layer_of_clone.put());
    EXPECT_FALSE(layer_of_clone);
    EXPECT_FALSE(clone->values().ext_json);
    EXPECT_EQ(clone->record_revision(), 3);
    EXPECT_EQ(line_values(frame_of(*clone).get()), (LineValues{3, 4, 0x0000FF}));
    // Everything else is equal: the JSON forms differ only in the extension.
    json = common::Json::parse(json_text(comment->controlling_unknown()));
    // A comment without an extension writes the flag as false and leaves the "extjson" key out, so
    // the original's form is brought to that state before the texts are compared.
    json["is_extjson"] = false;
    json.erase("extjson");
    EXPECT_EQ(json_text(copy.get()), json.dump());
}

}  // namespace
}  // namespace schedra_test
