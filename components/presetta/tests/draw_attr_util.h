#pragma once
// Helpers of the drawing attribute tests: sets made directly and their entries as plain values.
#include <platform/com/color.h>

#include <array>
#include <tuple>

#include "draw_attr.h"
#include "test_util.h"

namespace presetta_test {

using presetta::CVeltaDrawAttr;

// (style, width, colour) of a line; (style, width, frame, fore, back, pattern, extension,
// shadow, shadow colour, offset x, offset y) of a box.
using LineTuple = std::tuple<SHORT, SHORT, OLE_COLOR>;
using BoxTuple = std::tuple<SHORT, SHORT, OLE_COLOR, OLE_COLOR, OLE_COLOR, SHORT, SHORT, VARIANT_BOOL, OLE_COLOR, SHORT,
                            SHORT>;

inline LineTuple line_of(IVeltaDrawAttr* set, SHORT index)
{
    IUnknown* unk = nullptr;
    EXPECT_EQ(set->get_QLines(index, &unk), S_OK);
    ComPtr<IQLine2> line;
    if (!unk || FAILED(unk->QueryInterface(line.put()))) return {};
    LineTuple t;
    EXPECT_EQ(line->GetProperty(&std::get<0>(t), &std::get<1>(t), &std::get<2>(t)), S_OK);
    return t;
}

inline BoxTuple box_of(IVeltaDrawAttr* set, SHORT index)
{
    IUnknown* unk = nullptr;
    EXPECT_EQ(set->get_QRects(index, &unk), S_OK);
    ComPtr<IQRect2> box;
    if (!unk || FAILED(unk->QueryInterface(box.put()))) return {};
    BoxTuple t;
    auto& [a, b, c, d, e, f, g, h, i, j, k] = t;
    EXPECT_EQ(box->GetProperty(&a, &b, &c, &d, &e, &f, &g, &h, &i, &j, &k), S_OK);
    return t;
}

inline std::vector<LineTuple> lines_of(CVeltaDrawAttr* set)
{
    std::vector<LineTuple> out;
    for (std::size_t i = 0; i < set->lists().lines.size(); ++i)
        out.push_back(line_of(set, static_cast<SHORT>(i)));
    return out;
}
inline std::vector<BoxTuple> boxes_of(CVeltaDrawAttr* set)
{
    std::vector<BoxTuple> out;
    for (std::size_t i = 0; i < set->lists().rects.size(); ++i)
        out.push_back(box_of(set, static_cast<SHORT>(i)));
    return out;
}

// The built-in entries, as the set's table gives them.
inline const std::array<LineTuple, 9> kBuiltinLines = {{
    {0, 1, 0x000000}, {0, 2, 0x000000}, {0, 1, 0x0000FF}, {0, 2, 0x0000FF}, {0, 1, 0x000000},
    {0, 2, 0x000000}, {0, 1, 0x0000FF}, {0, 2, 0x0000FF}, {0, 1, 0xC0C0C0},
}};
// What a box set with the tabled values reports (the box applies its own rules to them).
inline BoxTuple builtin_box(int index)
{
    static const presetta::BoxSpec bar[4] = {
        {0, 1, 0x000000, 0xFFFFFF, 0xFFFFFF, 5, -1, VARIANT_FALSE, 0xC0C0C0, 0, 0},
        {0, 2, 0x000000, 0x000000, 0x000000, 0, -1, VARIANT_FALSE, 0xC0C0C0, 0, 0},
        {0, 1, 0x0000FF, 0xFFFFFF, 0xFFFFFF, 5, -1, VARIANT_FALSE, 0xC0C0C0, 0, 0},
        {0, 2, 0x0000FF, 0x0000FF, 0x0000FF, 0, -1, VARIANT_FALSE, 0xC0C0C0, 0, 0},
    };
    ComPtr<IQRect2> box;
    EXPECT_EQ(presetta::MakeBox(bar[index % 4], box), S_OK);
    BoxTuple t;
    auto& [a, b, c, d, e, f, g, h, i, j, k] = t;
    EXPECT_EQ(box->GetProperty(&a, &b, &c, &d, &e, &f, &g, &h, &i, &j, &k), S_OK);
    return t;
}

inline ComPtr<CVeltaDrawAttr> builtin_set()
{
    auto set = CVeltaDrawAttr::make();
    EXPECT_TRUE(set);
    EXPECT_EQ(set->SetFromSystem(nullptr), S_OK);
    return set;
}

inline std::string json_text(IQJson* face)
{
    platform::Bstr text;
    EXPECT_EQ(face->GetJson(text.put()), S_OK);
    return text_of(text.get());
}

}  // namespace presetta_test
