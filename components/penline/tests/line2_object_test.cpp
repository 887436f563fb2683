// The line attribute object: setters, pens and their cache, record, JSON, copies, conversions,
// the faces it answers and its property frame.
#include <platform/com/color.h>
#include <platform/com/enum.h>
#include <platform/gdi/api.h>

#include "q_line.h"
#include "q_line2.h"
#include "stock_frame.h"
#include "test_util.h"

using namespace penline;
using namespace penline_test;
using platform::ComPtr;

namespace {

ComPtr<IQLine2> new_line()
{
    return make_object<CQLine2, IQLine2>();
}

struct LineValues3 {
    SHORT style, width;
    OLE_COLOR color;
};
LineValues3 values_of(IQLine2* line)
{
    LineValues3 v{};
    EXPECT_EQ(line->GetProperty(&v.style, &v.width, &v.color), S_OK);
    return v;
}

TEST(QLine2Object, DefaultsAndSetterRanges)
{
    auto line = new_line();
    auto v = values_of(line.get());
    EXPECT_EQ(v.style, 0);
    EXPECT_EQ(v.width, 1);
    EXPECT_EQ(v.color, 0u);

    EXPECT_EQ(line->put_Style(6), E_INVALIDARG);
    EXPECT_EQ(line->put_Style(-1), E_INVALIDARG);
    EXPECT_EQ(line->put_Style(5), S_OK);
    EXPECT_EQ(line->put_Width(301), E_INVALIDARG);
    EXPECT_EQ(line->put_Width(64), E_INVALIDARG);  // the record keeps 6 bits of width
    EXPECT_EQ(line->put_Width(-1), E_INVALIDARG);
    EXPECT_EQ(line->put_Width(63), S_OK);
    EXPECT_EQ(line->put_Color(0x80000005), S_OK);  // any value, system colours too
    v = values_of(line.get());
    EXPECT_EQ(v.style, 5);
    EXPECT_EQ(v.width, 63);
    EXPECT_EQ(v.color, 0x80000005u);

    EXPECT_EQ(line->get_Style(nullptr), E_INVALIDARG);
    EXPECT_EQ(line->get_Width(nullptr), E_INVALIDARG);
    EXPECT_EQ(line->get_Color(nullptr), E_INVALIDARG);
    EXPECT_EQ(line->GetProperty(nullptr, &v.width, &v.color), E_INVALIDARG);
}

TEST(QLine2Object, SetPropertyAppliesEachValueOnItsOwn)
{
    auto line = new_line();
    EXPECT_EQ(line->SetProperty(7, 5, RGB(255, 0, 0)), E_FAIL);
    const auto v = values_of(line.get());
    EXPECT_EQ(v.style, 0);  // refused
    EXPECT_EQ(v.width, 5);
    EXPECT_EQ(v.color, RGB(255, 0, 0));
    EXPECT_EQ(line->SetProperty(2, 10, 0), S_OK);
}

TEST(QLine2Object, FlagsAndMetaReset)
{
    auto line = new_line();
    LONG flag = -7;
    for (auto [get, put] : {std::pair{&IQLine2::get_IsPrint, &IQLine2::put_IsPrint},
                            std::pair{&IQLine2::get_IsMeta, &IQLine2::put_IsMeta},
                            std::pair{&IQLine2::get_IsExType, &IQLine2::put_IsExType}}) {
        EXPECT_EQ((line.get()->*get)(&flag), S_OK);
        EXPECT_EQ(flag, 0);
        EXPECT_EQ((line.get()->*put)(42), S_OK);
        EXPECT_EQ((line.get()->*get)(&flag), S_OK);
        EXPECT_EQ(flag, 42);
        EXPECT_EQ((line.get()->*get)(nullptr), E_INVALIDARG);
    }
    EXPECT_EQ(line->UpdateCache(), S_OK);
    line->get_IsMeta(&flag);
    EXPECT_EQ(flag, 0);  // every cache clear ends metafile mode
    line->get_IsPrint(&flag);
    EXPECT_EQ(flag, 42);
}

TEST(QLine2Object, PensAreCachedPerModeUntilTheCacheIsCleared)
{
    auto line = new_line();
    auto* impl = static_cast<CQLine2*>(line.get());
    LONG_PTR a = 0, b = 0, printed = 0;
    ASSERT_EQ(line->CreatePen(&a), S_OK);
    ASSERT_NE(a, 0);
    ASSERT_EQ(line->CreatePen(&b), S_OK);
    EXPECT_EQ(a, b);
    EXPECT_EQ(line->CreatePenEx(&b), S_OK);  // the same slot, whatever the family
    EXPECT_EQ(a, b);

    line->put_IsPrint(1);
    ASSERT_EQ(line->CreatePen(&printed), S_OK);
    EXPECT_NE(printed, a);
    line->put_IsPrint(0);

    // Putters keep the cached pen; SetProperty clears it.
    line->put_Width(30);
    line->CreatePen(&b);
    EXPECT_EQ(a, b);
    EXPECT_EQ(line->CreatePen(nullptr), E_INVALIDARG);

    EXPECT_FALSE(impl->pen_cache().has_hide_array(false));
    LONG_PTR h = 12345;
    EXPECT_EQ(line->CreateHidePen(3, &h), S_FALSE);
    EXPECT_EQ(h, 12345);
    EXPECT_EQ(line->CreateHidePenEx(3, &h), S_FALSE);
    EXPECT_EQ(line->CreateHidePen(4, &h), E_INVALIDARG);
    EXPECT_EQ(line->CreateHidePen(-1, &h), E_INVALIDARG);
    EXPECT_EQ(line->CreateHidePen(1, nullptr), E_INVALIDARG);
    EXPECT_FALSE(impl->pen_cache().has_hide_array(false));
    LONG_PTR h1 = 0, h2 = 0;
    EXPECT_EQ(line->CreateHidePen(1, &h1), S_OK);
    EXPECT_TRUE(impl->pen_cache().has_hide_array(false));
    EXPECT_FALSE(impl->pen_cache().has_hide_array(true));
    EXPECT_EQ(line->CreateHidePen(1, &h2), S_OK);
    EXPECT_EQ(h1, h2);

    EXPECT_EQ(line->ClearCache(), S_OK);
    EXPECT_FALSE(impl->pen_cache().has_hide_array(false));
    EXPECT_TRUE(impl->pen_cache().empty());
}

TEST(QLine2Object, RecordGoldenBytesAndLoad)
{
    auto line = new_line();
    line->SetProperty(3, 21, 0x80000008);
    ComPtr<IPersistStreamInit> persist = line.query<IPersistStreamInit>();
    ASSERT_TRUE(persist);
    EXPECT_EQ(persist->IsDirty(), S_OK);
    auto out = stream_of();
    EXPECT_EQ(persist->Save(out.get(), TRUE), S_OK);
    EXPECT_EQ(out->data(), (std::vector<BYTE>{0x53, 0x01, 0x08, 0x00, 0x00, 0x80}));
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    ULARGE_INTEGER size{};
    EXPECT_EQ(persist->GetSizeMax(&size), S_OK);
    EXPECT_EQ(size.QuadPart, 6u);

    auto other = new_line();
    auto other_persist = other.query<IPersistStreamInit>();
    other->put_IsMeta(1);
    LONG_PTR pen = 0;
    other->CreatePen(&pen);
    auto in = stream_of({0x53, 0x01, 0x01, 0x02, 0x03, 0x00, 0xEE});
    EXPECT_EQ(other_persist->Load(in.get()), S_OK);
    EXPECT_EQ(in->position(), 6u);
    const auto v = values_of(other.get());
    EXPECT_EQ(v.style, 3);
    EXPECT_EQ(v.width, 21);
    EXPECT_EQ(v.color, 0x030201u);
    EXPECT_EQ(other_persist->IsDirty(), S_FALSE);
    LONG meta = 1;
    other->get_IsMeta(&meta);
    EXPECT_EQ(meta, 0);  // loading ends with InitNew, which clears the cache
}

TEST(QLine2Object, FailedLoadLeavesTheLineAsItWas)
{
    auto line = new_line();
    line->SetProperty(2, 7, 0x123456);
    auto persist = line.query<IPersistStreamInit>();
    auto short_stream = stream_of({0x53, 0x01, 0x01});
    EXPECT_EQ(persist->Load(short_stream.get()), STG_E_READFAULT);
    auto failing = stream_of({0x53, 0x01, 0x01, 0x02, 0x03, 0x00});
    failing->fail_with = STG_E_ACCESSDENIED;
    EXPECT_EQ(persist->Load(failing.get()), STG_E_ACCESSDENIED);
    EXPECT_EQ(persist->Save(failing.get(), TRUE), STG_E_ACCESSDENIED);
    const auto v = values_of(line.get());
    EXPECT_EQ(v.style, 2);
    EXPECT_EQ(v.width, 7);
    EXPECT_EQ(v.color, 0x123456u);
}

TEST(QLine2Object, RecordRoundTripOfEveryStoredWidth)
{
    for (SHORT w : {0, 1, 30, 63}) {
        auto line = new_line();
        ASSERT_EQ(line->SetProperty(4, w, RGB(1, 2, 3)), S_OK);
        auto s = stream_of();
        line.query<IPersistStreamInit>()->Save(s.get(), TRUE);
        s->rewind();
        auto back = new_line();
        ASSERT_EQ(back.query<IPersistStreamInit>()->Load(s.get()), S_OK);
        EXPECT_EQ(values_of(back.get()).width, w);
        EXPECT_EQ(values_of(back.get()).style, 4);
    }
}

TEST(QLine2Object, JsonForms)
{
    auto line = new_line();
    line->SetProperty(1, 5, ole_system_color(COLOR_WINDOW));
    auto face = line.query<IQJson>();
    ASSERT_TRUE(face);
    // A system colour is written as the colour it stands for.
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    EXPECT_EQ(json_of(face.get()), "{\"color\":{\"b\":" + std::to_string(GetBValue(window)) +
                                       ",\"g\":" + std::to_string(GetGValue(window)) +
                                       ",\"r\":" + std::to_string(GetRValue(window)) + "},\"style\":1,\"width\":5}");

    EXPECT_EQ(face->SetJson(bstr(R"({"style":1,"width":5})").get()), S_OK);
    EXPECT_EQ(values_of(line.get()).color, 0u);
    EXPECT_EQ(face->SetJson(bstr(R"({"style":4,"width":9,"color":{"r":1,"g":2,"b":3}})").get()), S_OK);
    auto v = values_of(line.get());
    EXPECT_EQ(v.style, 4);
    EXPECT_EQ(v.width, 9);
    EXPECT_EQ(v.color, 0x030201u);

    // Failed reads answer E_FAIL and change nothing.
    for (const char* bad : {R"({"style":1)", R"({"width":5})", R"({"style":-1,"width":5})", R"({"style":1})",
                            R"({"style":1,"width":300})", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(face->SetJson(bstr(bad).get()), E_FAIL);
        v = values_of(line.get());
        EXPECT_EQ(v.style, 4);
        EXPECT_EQ(v.width, 9);
    }
    EXPECT_EQ(face->SetJson(nullptr), E_FAIL);

    // A width of 0 is a width the line can have, so its JSON text reads back.
    line->SetProperty(0, 0, 0);
    const std::string zero = json_of(face.get());
    EXPECT_EQ(zero, R"({"color":{"b":0,"g":0,"r":0},"style":0,"width":0})");
    line->SetProperty(2, 3, 0);
    EXPECT_EQ(face->SetJson(bstr(zero).get()), S_OK);
    EXPECT_EQ(values_of(line.get()).width, 0);

    platform::Bstr status;
    EXPECT_EQ(face->Post(nullptr, nullptr, status.put()), S_OK);
    EXPECT_EQ(face->Get(nullptr, nullptr, status.put()), S_OK);
}

TEST(QLine2Object, SameCloneAndCopies)
{
    auto line = new_line();
    line->SetProperty(2, 12, RGB(9, 8, 7));
    line->put_IsPrint(1);
    line->put_IsExType(1);

    ComPtr<IUnknown> clone_unk;
    ASSERT_EQ(line->Clone(clone_unk.put()), S_OK);
    auto clone = clone_unk.query<IQLine2>();
    ASSERT_TRUE(clone);
    VARIANT_BOOL same = 0;
    EXPECT_EQ(line->IsSame(clone_unk.get(), &same), S_OK);
    EXPECT_EQ(same, VARIANT_TRUE);
    LONG flag = -1;
    clone->get_IsPrint(&flag);
    EXPECT_EQ(flag, 0);  // the flags are not copied
    clone->get_IsExType(&flag);
    EXPECT_EQ(flag, 0);

    clone->put_Width(13);
    EXPECT_EQ(line->IsSame(clone_unk.get(), &same), S_FALSE);
    EXPECT_EQ(same, VARIANT_FALSE);
    EXPECT_EQ(line->IsSame(nullptr, &same), E_INVALIDARG);
    EXPECT_EQ(line->IsSame(clone_unk.get(), nullptr), E_INVALIDARG);

    auto target = new_line();
    EXPECT_EQ(line->CopyTo(target.get()), S_OK);
    EXPECT_EQ(values_of(target.get()).width, 12);
    EXPECT_EQ(target->CopyFrom(clone.get()), S_OK);
    EXPECT_EQ(values_of(target.get()).width, 13);

    auto not_a_line = make_object<CQLine, IQLine>();
    EXPECT_EQ(line->CopyFrom(not_a_line.get()), E_NOINTERFACE);
    EXPECT_EQ(line->CopyTo(not_a_line.get()), E_NOINTERFACE);
    EXPECT_EQ(line->IsSame(not_a_line.get(), &same), E_INVALIDARG);
    EXPECT_EQ(line->CopyFrom(nullptr), E_INVALIDARG);
    EXPECT_EQ(line->Clone(nullptr), E_INVALIDARG);
}

TEST(QLine2Object, CloneKeepsStyleCodesFromFiles)
{
    auto line = new_line();
    auto in = stream_of({0x19, 0x00, 0, 0, 0, 0});  // style 9, width 1
    ASSERT_EQ(line.query<IPersistStreamInit>()->Load(in.get()), S_OK);
    ComPtr<IUnknown> clone;
    ASSERT_EQ(line->Clone(clone.put()), S_OK);
    EXPECT_EQ(values_of(clone.query<IQLine2>().get()).style, 9);
}

TEST(QLine2Object, ConversionsToAndFromTheOlderLine)
{
    struct Case {
        LONG ex;
        SHORT style, width;
        SHORT code;  // the older line's pen code
    };
    const Case cases[] = {
        {1, 0, 20, 0}, {1, 0, 3, 1}, {1, 0, 12, 4}, {1, 1, 5, 6},
        {1, 2, 5, 5},  {1, 5, 5, 9}, {0, 0, 7, 1},  // width halved: 3 is the 2-unit solid pen
        {0, 1, 9, 6},  {0, 2, 9, 5}, {0, 5, 1, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "ex " << c.ex << " style " << c.style << " width " << c.width);
        auto line = new_line();
        line->put_IsExType(c.ex);
        line->SetProperty(c.style, c.width, RGB(1, 2, 3));
        ComPtr<IUnknown> older_unk;
        ASSERT_EQ(line->ConvertTo1(older_unk.put()), S_OK);
        auto older = older_unk.query<IQLine>();
        ASSERT_TRUE(older);
        SHORT code = -1;
        OLE_COLOR color = 0;
        older->get_Style(&code);
        older->get_Color(&color);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(color, RGB(1, 2, 3));
    }

    auto older = make_object<CQLine, IQLine>();
    older->put_Style(3);
    older->put_Color(RGB(4, 5, 6));
    auto line = new_line();
    line->put_IsExType(1);
    EXPECT_EQ(line->ConvertFrom1(older.get()), S_OK);
    auto v = values_of(line.get());
    EXPECT_EQ(v.style, 0);
    EXPECT_EQ(v.width, 7);
    EXPECT_EQ(v.color, RGB(4, 5, 6));
    line->put_IsExType(0);
    EXPECT_EQ(line->ConvertFrom1(older.get()), S_OK);  // the older line's GDI terms as they are
    v = values_of(line.get());
    EXPECT_EQ(v.style, 0);
    EXPECT_EQ(v.width, 8);

    EXPECT_EQ(line->ConvertFrom1(nullptr), E_INVALIDARG);
    EXPECT_EQ(line->ConvertFrom1(new_line().get()), E_NOINTERFACE);
    EXPECT_EQ(line->ConvertTo1(nullptr), E_INVALIDARG);
}

TEST(QLine2Object, FacesPagesAndErrorInfo)
{
    auto line = new_line();
    EXPECT_TRUE(line.query<IDispatch>());
    EXPECT_TRUE(line.query<IPersistStorage>());
    EXPECT_TRUE(line.query<IPersist>());
    EXPECT_TRUE(line.query<IQXml>());
    EXPECT_FALSE(line.query<IQLine>());

    auto info = line.query<ISupportErrorInfo>();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->InterfaceSupportsErrorInfo(IID_IQLine2), S_OK);
    EXPECT_EQ(info->InterfaceSupportsErrorInfo(IID_IQJson), S_FALSE);

    CLSID clsid{};
    EXPECT_EQ(line.query<IPersistStreamInit>()->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_QLine2);

    CAUUID pages{};
    ASSERT_EQ(line.query<ISpecifyPropertyPages>()->GetPages(&pages), S_OK);
    ASSERT_EQ(pages.cElems, 2u);
    EXPECT_EQ(pages.pElems[0], CLSID_QLine2Prop);
    EXPECT_EQ(pages.pElems[1], CLSID_StockColorPage);
    CoTaskMemFree(pages.pElems);

    auto browsing = line.query<IPerPropertyBrowsing>();
    EXPECT_EQ(browsing->MapPropertyToPage(2, &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_StockColorPage);
    EXPECT_EQ(browsing->MapPropertyToPage(1, &clsid), E_INVALIDARG);

    // The colour is the one colour property the stock colour page lists.
    const auto colours = platform::list_dispatch_properties(line.query<IDispatch>().get(), platform::disp_color);
    ASSERT_EQ(colours.size(), 1u);
    EXPECT_EQ(colours[0].dispid, 2);
    EXPECT_EQ(colours[0].name, u"Color");
}

TEST(QLine2Object, DispatchByDispid)
{
    auto line = new_line();
    auto disp = line.query<IDispatch>();
    platform::Variant width(SHORT(12));
    EXPECT_EQ(platform::dispatch_put_property(disp.get(), 3, width.get()), S_OK);
    EXPECT_EQ(values_of(line.get()).width, 12);
    platform::Variant too_wide(SHORT(64));
    EXPECT_EQ(platform::dispatch_put_property(disp.get(), 3, too_wide.get()), E_INVALIDARG);
    VARIANT out;
    VariantInit(&out);
    EXPECT_EQ(platform::dispatch_get_property(disp.get(), 3, &out), S_OK);
    EXPECT_EQ(out.vt, VT_I2);
    EXPECT_EQ(out.iVal, 12);
    VariantClear(&out);
}

// The property frame is replaced by one that changes the line and answers as told.
HRESULT g_frame_answer = S_OK;
HWND g_owner = nullptr;
HRESULT frame_that_edits(HWND owner, BSTR, IUnknown* object, const std::array<CLSID, 2>& pages)
{
    g_owner = owner;
    EXPECT_EQ(pages[0], CLSID_QLine2Prop);
    EXPECT_EQ(pages[1], kQStd64ColorProp);
    if (auto line = ComPtr<IUnknown>(object).query<IQLine2>()) line->SetProperty(4, 30, RGB(0, 0, 255));
    return g_frame_answer;
}

class FrameTest : public testing::Test {
protected:
    void SetUp() override { set_stock_frame_for_testing(&frame_that_edits); }
    void TearDown() override { set_stock_frame_for_testing(nullptr); }
};

TEST_F(FrameTest, LineCancelGivesBackTheValuesOkKeepsThem)
{
    auto line = new_line();
    line->SetProperty(1, 5, ole_system_color(COLOR_HIGHLIGHT));
    g_frame_answer = S_FALSE;
    EXPECT_EQ(line->ShowProperty(nullptr, bstr("線").get()), S_FALSE);
    auto v = values_of(line.get());
    EXPECT_EQ(v.style, 1);
    EXPECT_EQ(v.width, 5);
    EXPECT_EQ(v.color, ole_system_color(COLOR_HIGHLIGHT));  // still the system colour

    g_frame_answer = S_OK;
    const HWND owner = reinterpret_cast<HWND>(0x1234);
    EXPECT_EQ(line->ShowProperty(owner, nullptr), S_OK);
    EXPECT_EQ(g_owner, owner);
    v = values_of(line.get());
    EXPECT_EQ(v.style, 4);
    EXPECT_EQ(v.width, 30);

    // A failure (such as a frame library that cannot be found) is answered as it came.
    g_frame_answer = E_FAIL;
    EXPECT_EQ(line->ShowProperty(nullptr, nullptr), E_FAIL);
}

}  // namespace
