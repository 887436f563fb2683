// The sample schedule layout the meta form draws into a form's system object, on the recording
// context: the calendar rows' lines and captions, the day grid, the item columns with their own
// pens and the row lines.
#include <penline/iqline2.h>

#include "test_util.h"

namespace templex_test {
namespace {

using SampleLayoutTest = MetaTest;

std::string draw(IVeltaMetaForm* meta, RECT rect, SHORT index = 0)
{
    auto host = face<IQSysObj>(meta);
    return recorded([&](HDC dc) { EXPECT_EQ(host->DrawSystem(index, dc, &rect, 1), S_OK); });
}

// The line calls only, in order.
std::string lines_of(const std::string& calls)
{
    std::string out;
    std::size_t start = 0;
    while (start < calls.size()) {
        const std::size_t end = calls.find('\n', start);
        const std::string line = calls.substr(start, end - start);
        if (line.rfind("MoveToEx", 0) == 0 || line.rfind("LineTo", 0) == 0) out += line + "\n";
        start = end == std::string::npos ? calls.size() : end + 1;
    }
    return out;
}

// A meta form with two calendar rows and two item columns of widths 4 and 6, each with a pen
// of its own colour, taken through the meta form's JSON form.
ComPtr<IVeltaMetaForm> meta_with_rows_and_columns()
{
    auto rows = create<IQCalSet>(CLSID_QCalSet);
    rows->RemoveAll();
    EXPECT_EQ(rows->Add(2, bstr(u"%m").get(), 1), S_OK);
    EXPECT_EQ(rows->Add(7, bstr(u"%d").get(), 1), S_OK);
    auto columns = create<IRostelFieldSet>(CLSID_RostelFieldSet);
    columns->RemoveAll();
    const OLE_COLOR colours[] = {RGB(255, 0, 0), RGB(0, 0, 255)};
    const SHORT widths[] = {4, 6};
    for (int i = 0; i < 2; ++i) {
        auto field = create<IRostelField>(CLSID_RostelField);
        field->put_Width(widths[i]);
        field->put_Style(0);
        field->put_Color(colours[i]);
        EXPECT_EQ(columns->Add(field.detach()), S_OK);
    }
    platform::Bstr rows_json, columns_json;
    EXPECT_EQ(face<IQJson>(rows.get())->GetJson(rows_json.put()), S_OK);
    EXPECT_EQ(face<IQJson>(columns.get())->GetJson(columns_json.put()), S_OK);
    const std::u16string text = u"{\"calset\":" + rows_json.str() + u",\"fieldset\":" + columns_json.str() +
                                u",\"sysquote\":null,\"is_calfont\":false,\"is_actfont\":false}";
    auto meta = new_meta();
    EXPECT_EQ(face<IQJson>(meta.get())->SetJson(bstr(text).get()), S_OK);
    return meta;
}

TEST_F(SampleLayoutTest, WithoutRowsOrColumnsTheGridFillsTheArea)
{
    auto meta = new_meta();
    const std::string calls = draw(meta.get(), {0, 0, 400, 300});
    EXPECT_EQ(lines_of(calls),
              // the header's lower edge along the top
              "MoveToEx(0, 0)\nLineTo(400, 0)\n"
              // the day grid every 75
              "MoveToEx(75, 0)\nLineTo(75, 300)\nMoveToEx(150, 0)\nLineTo(150, 300)\n"
              "MoveToEx(225, 0)\nLineTo(225, 300)\nMoveToEx(300, 0)\nLineTo(300, 300)\n"
              "MoveToEx(375, 0)\nLineTo(375, 300)\n"
              // the item area's edge along the left
              "MoveToEx(0, 0)\nLineTo(0, 300)\n"
              // the row lines every 104
              "MoveToEx(0, 104)\nLineTo(400, 104)\nMoveToEx(0, 208)\nLineTo(400, 208)\n");
    // The context's state is put back.
    EXPECT_NE(calls.find("SaveDC"), std::string::npos);
    EXPECT_NE(calls.find("RestoreDC"), std::string::npos);
}

TEST_F(SampleLayoutTest, RowsAndColumnsShapeTheLayout)
{
    auto meta = meta_with_rows_and_columns();
    ASSERT_TRUE(face<IQCalSet>(meta.get()));
    ASSERT_TRUE(face<IRostelFieldSet>(meta.get()));
    // Columns of 4 and 6 units of 25 end the item area at 250; two rows of 52 end the header at
    // 104.
    EXPECT_EQ(draw(meta.get(), {0, 0, 400, 300}),
              "SaveDC()\n"
              // the header's lower edge and the line between its rows
              "MoveToEx(0, 104)\nLineTo(400, 104)\nMoveToEx(250, 52)\nLineTo(400, 52)\n"
              // the rows' captions, centred in their rows right of the item area
              "DrawTextW(\" <月>\", {252,1,400,51}, 36)\n"
              "DrawTextW(\" <日>\", {252,53,400,103}, 36)\n"
              // the day grid every 75 from the item area's edge, and that edge
              "MoveToEx(325, 104)\nLineTo(325, 300)\n"
              "MoveToEx(250, 0)\nLineTo(250, 300)\n"
              // each column's right edge in the column's own pen (#BBGGRR)
              "SelectObject(extpen style=0x11100 width=1 color=#0000FF)\n"
              "MoveToEx(100, 104)\nLineTo(100, 300)\n"
              "SelectObject(BLACK_PEN)\n"
              "SelectObject(extpen style=0x11100 width=1 color=#FF0000)\n"
              "MoveToEx(250, 104)\nLineTo(250, 300)\n"
              "SelectObject(BLACK_PEN)\n"
              // the row lines every two rows below the header
              "MoveToEx(0, 208)\nLineTo(400, 208)\n"
              "RestoreDC(1)\n");
}

TEST_F(SampleLayoutTest, TheCaptionsAreWrittenInTheCalendarFont)
{
    auto meta = meta_with_rows_and_columns();
    std::u16string face_name = u"ＭＳ 明朝";
    FONTDESC desc{};
    desc.cbSizeofstruct = 40;
    desc.lpstrName = face_name.data();
    desc.cySize.int64 = 90000;
    desc.sWeight = 400;
    desc.sCharset = 128;
    ComPtr<IFontDisp> font;
    ASSERT_EQ(OleCreateFontIndirect(&desc, IID_IFontDisp, font.put_void()), S_OK);
    ASSERT_EQ(meta->put_CalendarFont(font.get()), S_OK);
    const std::string calls = draw(meta.get(), {0, 0, 400, 300});
    // The font goes in before the first caption and the previous one comes back after the last.
    const auto chosen = calls.find("SelectObject(font");
    const auto first = calls.find("DrawTextW");
    const auto last = calls.rfind("DrawTextW");
    ASSERT_NE(chosen, std::string::npos) << calls;
    EXPECT_LT(chosen, first);
    const auto back = calls.find("SelectObject(", last);
    ASSERT_NE(back, std::string::npos) << calls;
    EXPECT_LT(back, calls.find("MoveToEx(325, 104)")) << calls;
}

TEST_F(SampleLayoutTest, AReversedRectangleDrawsTheSameAndOtherIndexesNothing)
{
    auto meta = meta_with_rows_and_columns();
    EXPECT_EQ(draw(meta.get(), {400, 300, 0, 0}), draw(meta.get(), {0, 0, 400, 300}));
    EXPECT_EQ(draw(meta.get(), {0, 0, 400, 300}, 1), "");
}

}  // namespace
}  // namespace templex_test
