// The first-generation line and box objects: pen codes in GDI terms, records, the line's JSON
// form, dirty flags and the property frame.
#include "q_line.h"
#include "stock_frame.h"
#include "test_util.h"

using namespace penline;
using namespace penline_test;
using platform::ComPtr;

namespace {

TEST(QLineObject, PenCodesInGdiTerms)
{
    auto line = make_object<CQLine, IQLine>();
    SHORT style = -1, width = -1, code = -1;
    OLE_COLOR color = 1;
    EXPECT_EQ(line->SetProperty(0, 3, RGB(1, 2, 3)), S_OK);  // PS_SOLID, 3
    line->get_Style(&code);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(line->GetProperty(&style, &width, &color), S_OK);
    EXPECT_EQ(style, 0);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(color, RGB(1, 2, 3));

    line->SetProperty(0, 20, 0);
    line->get_Style(&code);
    EXPECT_EQ(code, 0);
    line->SetProperty(2, 9, 0);  // PS_DOT
    line->get_Style(&code);
    EXPECT_EQ(code, 5);
    line->GetProperty(&style, &width, &color);
    EXPECT_EQ(style, 2);
    EXPECT_EQ(width, 0);

    EXPECT_EQ(line->put_Style(10), S_OK);
    line->GetProperty(&style, &width, &color);
    EXPECT_EQ(style, 0);
    EXPECT_EQ(width, 1);
    EXPECT_EQ(line->put_Style(11), E_INVALIDARG);
    EXPECT_EQ(line->put_Style(-1), E_INVALIDARG);
    line->get_Style(&code);
    EXPECT_EQ(code, 10);
    EXPECT_EQ(line->get_Style(nullptr), E_POINTER);
    EXPECT_EQ(line->GetProperty(nullptr, &width, &color), E_POINTER);
}

TEST(QLineObject, RecordAndDirtyFlag)
{
    auto line = make_object<CQLine, IQLine>();
    auto persist = line.query<IPersistStreamInit>();
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    line->put_Style(7);
    line->put_Color(0x00A0B0C0);
    EXPECT_EQ(persist->IsDirty(), S_OK);
    auto out = stream_of();
    ASSERT_EQ(persist->Save(out.get(), FALSE), S_OK);
    EXPECT_EQ(out->data(), (std::vector<BYTE>{0x07, 0x00, 0xC0, 0xB0, 0xA0, 0x00}));
    EXPECT_EQ(persist->IsDirty(), S_OK);  // not a clearing save
    ASSERT_EQ(persist->Save(out.get(), TRUE), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);

    out->rewind();
    auto back = make_object<CQLine, IQLine>();
    ASSERT_EQ(back.query<IPersistStreamInit>()->Load(out.get()), S_OK);
    SHORT code = 0;
    back->get_Style(&code);
    EXPECT_EQ(code, 7);

    auto short_stream = stream_of({0x03, 0x00, 0x01});
    EXPECT_EQ(back.query<IPersistStreamInit>()->Load(short_stream.get()), STG_E_READFAULT);
    back->get_Style(&code);
    EXPECT_EQ(code, 7);
}

TEST(QLineObject, Json)
{
    auto line = make_object<CQLine, IQLine>();
    line->put_Style(3);
    line->put_Color(RGB(3, 2, 1));
    auto face = line.query<IQJson>();
    ASSERT_TRUE(face);
    EXPECT_EQ(json_of(face.get()), R"({"color":{"b":1,"g":2,"r":3},"id":3})");

    // A missing "g" is a JSON error that zeroes the whole colour; the read still succeeds.
    EXPECT_EQ(face->SetJson(bstr(R"({"color":{"r":255}})").get()), S_OK);
    SHORT code = -1;
    OLE_COLOR color = 1;
    line->get_Style(&code);
    line->get_Color(&color);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(color, 0u);
    EXPECT_EQ(line.query<IPersistStreamInit>()->IsDirty(), S_FALSE);

    line->put_Style(4);
    EXPECT_EQ(face->SetJson(bstr("{\"id\":").get()), E_FAIL);
    EXPECT_EQ(face->SetJson(bstr(R"({"id":70000})").get()), E_FAIL);
    line->get_Style(&code);
    EXPECT_EQ(code, 4);

    platform::Bstr status;
    EXPECT_EQ(face->Post(nullptr, nullptr, status.put()), E_NOTIMPL);
    EXPECT_EQ(face->Get(nullptr, nullptr, status.put()), E_NOTIMPL);
}

TEST(QRectObject, RecordOrderAndDefaults)
{
    auto box = make_object<CQRect, IQRect>();
    LONG hatch = 0;
    box->get_Hatch(&hatch);
    EXPECT_EQ(hatch, 1);
    auto out = stream_of();
    ASSERT_EQ(box.query<IPersistStreamInit>()->Save(out.get(), TRUE), S_OK);
    EXPECT_EQ(out->data(), (std::vector<BYTE>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}));

    box->SetProperty(1, 0, RGB(0x22, 0, 0), RGB(0x11, 0, 0), 0);
    auto second = stream_of();
    box.query<IPersistStreamInit>()->Save(second.get(), TRUE);
    // Style, then the fill colour before the frame colour, and the fill flag last.
    EXPECT_EQ(second->data(), (std::vector<BYTE>{6, 0, 0x11, 0, 0, 0, 0x22, 0, 0, 0, 0, 0, 0, 0}));

    second->rewind();
    auto back = make_object<CQRect, IQRect>();
    ASSERT_EQ(back.query<IPersistStreamInit>()->Load(second.get()), S_OK);
    SHORT style = 0, width = 0;
    OLE_COLOR frame = 0, fill = 0;
    ASSERT_EQ(back->GetProperty(&style, &width, &frame, &fill, &hatch), S_OK);
    EXPECT_EQ(style, 1);  // PS_DASH
    EXPECT_EQ(frame, RGB(0x22, 0, 0));
    EXPECT_EQ(fill, RGB(0x11, 0, 0));
    EXPECT_EQ(hatch, 0);

    // The older box has neither a JSON face nor property browsing.
    EXPECT_FALSE(box.query<IQJson>());
    EXPECT_FALSE(box.query<IPerPropertyBrowsing>());
    EXPECT_TRUE(box.query<ISpecifyPropertyPages>());
}

HRESULT g_answer = S_FALSE;
HRESULT frame_that_sets_code_3(HWND, BSTR, IUnknown* object, const std::array<CLSID, 2>& pages)
{
    EXPECT_TRUE(pages[0] == CLSID_QLineProp || pages[0] == CLSID_QRectProp);
    if (auto line = ComPtr<IUnknown>(object).query<IQLine>()) line->put_Style(3);
    if (auto box = ComPtr<IUnknown>(object).query<IQRect>()) box->put_Style(3);
    return g_answer;
}

TEST(OlderFrames, CancelRestoresTheLineButNotTheBox)
{
    set_stock_frame_for_testing(&frame_that_sets_code_3);
    auto line = make_object<CQLine, IQLine>();
    auto box = make_object<CQRect, IQRect>();
    line->put_Style(1);
    box->put_Style(1);
    g_answer = S_FALSE;
    EXPECT_EQ(line->ShowProperty(nullptr, nullptr), S_FALSE);
    EXPECT_EQ(box->ShowProperty(nullptr, nullptr), S_FALSE);
    SHORT code = 0;
    line->get_Style(&code);
    EXPECT_EQ(code, 1);
    box->get_Style(&code);
    EXPECT_EQ(code, 3);
    g_answer = E_FAIL;
    EXPECT_EQ(line->ShowProperty(nullptr, nullptr), E_FAIL);
    EXPECT_EQ(box->ShowProperty(nullptr, nullptr), E_FAIL);
    set_stock_frame_for_testing(nullptr);
}

}  // namespace
