// The box attribute object: its frame, setters and their rules, brush, record, JSON, copies,
// conversions and property frame.
#include <platform/com/color.h>
#include <platform/gdi/api.h>

#include <vector>

#include "q_line.h"
#include "q_line2.h"
#include "q_rect2.h"
#include "stock_frame.h"
#include "test_util.h"

using namespace penline;
using namespace penline_test;
using platform::ComPtr;

namespace {

ComPtr<IQRect2> new_box()
{
    return make_object<CQRect2, IQRect2>();
}

struct BoxValues {
    SHORT style, width;
    OLE_COLOR frame, fore, back;
    SHORT pattern, ext;
    VARIANT_BOOL shadow;
    OLE_COLOR shadow_color;
    SHORT off_x, off_y;
};
BoxValues values_of(IQRect2* box)
{
    BoxValues v{};
    EXPECT_EQ(box->GetProperty(&v.style, &v.width, &v.frame, &v.fore, &v.back, &v.pattern, &v.ext, &v.shadow,
                               &v.shadow_color, &v.off_x, &v.off_y),
              S_OK);
    return v;
}

TEST(QRect2Object, Defaults)
{
    auto box = new_box();
    const auto v = values_of(box.get());
    EXPECT_EQ(v.style, 0);
    EXPECT_EQ(v.width, 1);
    EXPECT_EQ(v.frame, 0u);
    EXPECT_EQ(v.fore, 0u);
    EXPECT_EQ(v.back, GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(v.pattern, 0);
    EXPECT_EQ(v.ext, -1);
    EXPECT_EQ(v.shadow, VARIANT_FALSE);
    EXPECT_EQ(v.shadow_color, 0xC0C0C0u);
    EXPECT_EQ(v.off_x, 0);
    EXPECT_EQ(v.off_y, 0);
    auto persist = box.query<IPersistStreamInit>();
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
}

TEST(QRect2Object, SetterRulesAndRanges)
{
    auto box = new_box();
    // A fill pattern put while fore and back colour agree gives the back colour up to the window.
    box->put_ForeColor(RGB(255, 0, 0));
    box->put_BackColor(RGB(255, 0, 0));
    EXPECT_EQ(box->put_FillPattern(3), S_OK);
    OLE_COLOR back = 0;
    box->get_BackColor(&back);
    EXPECT_EQ(back, GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(box->put_FillPattern(6), E_INVALIDARG);
    EXPECT_EQ(box->put_FillPattern(-1), E_INVALIDARG);

    EXPECT_EQ(box->put_ShadowOffsetX(-10), S_OK);
    EXPECT_EQ(box->put_ShadowOffsetX(11), E_INVALIDARG);
    EXPECT_EQ(box->put_ShadowOffsetY(10), S_OK);
    EXPECT_EQ(box->put_ShadowOffsetY(-11), E_INVALIDARG);
    SHORT off = 0;
    box->get_ShadowOffsetX(&off);
    EXPECT_EQ(off, -10);

    // Only VARIANT_TRUE and VARIANT_FALSE: the record could not keep any other value.
    EXPECT_EQ(box->put_IsShadow(1), E_INVALIDARG);
    EXPECT_EQ(box->put_IsShadow(VARIANT_TRUE), S_OK);
    EXPECT_EQ(box->put_IsShadow(VARIANT_FALSE), S_OK);

    // The line members go to the frame, with its ranges.
    EXPECT_EQ(box->put_LineStyle(6), E_INVALIDARG);
    EXPECT_EQ(box->put_LineWidth(64), E_INVALIDARG);
    EXPECT_EQ(box->put_LineWidth(20), S_OK);
    EXPECT_EQ(box->put_LineColor(RGB(0, 9, 0)), S_OK);
    EXPECT_EQ(values_of(box.get()).width, 20);
    EXPECT_EQ(values_of(box.get()).frame, RGB(0, 9, 0));
    EXPECT_EQ(box->get_ForeColor(nullptr), E_INVALIDARG);
    EXPECT_EQ(box->get_LineStyle(nullptr), E_INVALIDARG);
}

TEST(QRect2Object, PatternExtensionFollowsTheFillPattern)
{
    auto box = new_box();
    SHORT ext = 0;
    struct Case {
        SHORT pattern, put, want;
    };
    for (const Case c :
         {Case{3, 6, -1}, Case{3, 5, 5}, Case{1, 6, 6}, Case{1, 8, -1}, Case{0, 2, -1}, Case{5, 0, -1}}) {
        box->put_FillPattern(c.pattern);
        EXPECT_EQ(box->put_PatternExt(c.put), S_OK);
        box->get_PatternExt(&ext);
        EXPECT_EQ(ext, c.want) << "pattern " << c.pattern << " ext " << c.put;
    }
    // A kind stored under one pattern is answered as -1 under a pattern it does not fit.
    box->put_FillPattern(1);
    box->put_PatternExt(7);
    box->put_FillPattern(3);
    box->get_PatternExt(&ext);
    EXPECT_EQ(ext, -1);
    box->put_FillPattern(1);
    box->get_PatternExt(&ext);
    EXPECT_EQ(ext, -1);  // the getter stored -1
}

TEST(QRect2Object, SetPropertyAppliesEachValueOnItsOwn)
{
    auto box = new_box();
    EXPECT_EQ(
        box->SetProperty(1, 5, RGB(1, 1, 1), RGB(2, 2, 2), RGB(3, 3, 3), 1, 4, VARIANT_TRUE, RGB(4, 4, 4), 12, -2),
        E_FAIL);
    const auto v = values_of(box.get());
    EXPECT_EQ(v.style, 1);
    EXPECT_EQ(v.width, 5);
    EXPECT_EQ(v.fore, RGB(2, 2, 2));
    EXPECT_EQ(v.back, RGB(3, 3, 3));
    EXPECT_EQ(v.pattern, 1);
    EXPECT_EQ(v.ext, 4);
    EXPECT_EQ(v.shadow, VARIANT_TRUE);
    EXPECT_EQ(v.off_x, 0);  // refused
    EXPECT_EQ(v.off_y, -2);
    EXPECT_EQ(box->SetProperty(0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0), S_OK);
}

TEST(QRect2Object, PutLineKeepsACopy)
{
    auto box = new_box();
    auto line = make_object<CQLine2, IQLine2>();
    line->SetProperty(2, 9, RGB(7, 7, 7));
    EXPECT_EQ(box->put_Line(line.get()), S_OK);
    line->put_Width(3);
    EXPECT_EQ(values_of(box.get()).width, 9);
    EXPECT_EQ(values_of(box.get()).style, 2);

    ComPtr<IUnknown> frame;
    EXPECT_EQ(box->get_Line(frame.put()), S_OK);
    ASSERT_TRUE(frame);
    EXPECT_FALSE(platform::same_object(frame.get(), line.get()));
    EXPECT_EQ(box->put_Line(nullptr), E_INVALIDARG);
    EXPECT_EQ(box->put_Line(make_object<CQLine, IQLine>().get()), E_NOINTERFACE);
}

TEST(QRect2Object, BrushesByFillPattern)
{
    auto box = new_box();
    LONG_PTR a = 0, b = 0;
    ASSERT_EQ(box->CreateBrush(&a), S_OK);
    ASSERT_NE(a, 0);
    box->CreateBrush(&b);
    EXPECT_EQ(a, b);  // cached
    EXPECT_EQ(box->CreateBrush(nullptr), E_INVALIDARG);

    LOGBRUSH lb{};
    box->put_ForeColor(RGB(0, 128, 0));
    box->put_FillPattern(3);
    box->put_PatternExt(HS_CROSS);
    box->UpdateCache();
    box->CreateBrush(&a);
    ASSERT_EQ(GetObject(reinterpret_cast<HGDIOBJ>(a), sizeof lb, &lb), static_cast<int>(sizeof lb));
    EXPECT_EQ(lb.lbStyle, BS_HATCHED);
    EXPECT_EQ(lb.lbHatch, static_cast<ULONG_PTR>(HS_CROSS));
    EXPECT_EQ(lb.lbColor, RGB(0, 128, 0));

    box->put_FillPattern(5);
    box->UpdateCache();
    box->CreateBrush(&a);
    ASSERT_EQ(GetObject(reinterpret_cast<HGDIOBJ>(a), sizeof lb, &lb), static_cast<int>(sizeof lb));
    EXPECT_EQ(lb.lbStyle, BS_NULL);

    // A hatch without a kind cannot be made: the light-grey stock brush stands in (and is not
    // deleted with the cache).
    box->put_FillPattern(3);
    box->put_PatternExt(9);
    box->UpdateCache();
    box->CreateBrush(&a);
    EXPECT_EQ(reinterpret_cast<HGDIOBJ>(a), GetStockObject(LTGRAY_BRUSH));
    box->ClearCache();
    EXPECT_EQ(GetObject(GetStockObject(LTGRAY_BRUSH), sizeof lb, &lb), static_cast<int>(sizeof lb));

    EXPECT_EQ(box->CreateHideBrush(&a), S_OK);
    EXPECT_EQ(reinterpret_cast<HGDIOBJ>(a), GetStockObject(NULL_BRUSH));

    // A fill pattern beyond 5 (only from a record) has no brush at all.
    auto s = stream_of({0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x06, 0x00, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_EQ(box.query<IPersistStreamInit>()->Load(s.get()), S_OK);
    a = 99;
    EXPECT_EQ(box->CreateBrush(&a), S_OK);
    EXPECT_EQ(a, 0);
}

TEST(QRect2Object, RecordGoldenBytesAndLoad)
{
    auto box = new_box();
    ASSERT_EQ(box->SetProperty(3, 21, 0x80000008, RGB(0x11, 0x22, 0x33), RGB(0x44, 0x55, 0x66), 3, 2, VARIANT_TRUE,
                               0xC0C0C0, -10, 4),
              S_OK);
    auto persist = box.query<IPersistStreamInit>();
    auto out = stream_of();
    ASSERT_EQ(persist->Save(out.get(), TRUE), S_OK);
    EXPECT_EQ(out->data(),
              (std::vector<BYTE>{0x53, 0x01, 0x08, 0x00, 0x00, 0x80, 0x11, 0x22, 0x33, 0x00, 0x44, 0x55, 0x66,
                                 0x00, 0x03, 0x01, 0x02, 0x00, 0xC0, 0xC0, 0xC0, 0x00, 0xF6, 0xFF, 0x04, 0x00}));
    EXPECT_EQ(persist->IsDirty(), S_FALSE);

    out->rewind();
    auto back = new_box();
    ASSERT_EQ(back.query<IPersistStreamInit>()->Load(out.get()), S_OK);
    VARIANT_BOOL same = 0;
    EXPECT_EQ(box->IsSame(back.get(), &same), S_OK);
    EXPECT_EQ(same, VARIANT_TRUE);

    // Flags word 0x0103: hatch, with a shadow.
    std::vector<BYTE> rec(26, 0);
    rec[0] = 0x10;
    rec[14] = 0x03;
    rec[15] = 0x01;
    auto in = stream_of(rec);
    ASSERT_EQ(back.query<IPersistStreamInit>()->Load(in.get()), S_OK);
    const auto v = values_of(back.get());
    EXPECT_EQ(v.pattern, 3);
    EXPECT_EQ(v.shadow, VARIANT_TRUE);
}

TEST(QRect2Object, FailedLoadLeavesBoxAndFrameAsTheyWere)
{
    auto box = new_box();
    box->SetProperty(2, 7, RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9), 0, -1, 0, 0, 0, 0);
    std::vector<BYTE> rec(20, 0xAB);  // a whole frame record and part of the box's
    auto in = stream_of(rec);
    EXPECT_EQ(box.query<IPersistStreamInit>()->Load(in.get()), STG_E_READFAULT);
    const auto v = values_of(box.get());
    EXPECT_EQ(v.style, 2);
    EXPECT_EQ(v.width, 7);
    EXPECT_EQ(v.fore, RGB(4, 5, 6));
}

TEST(QRect2Object, JsonForms)
{
    auto box = new_box();
    box->SetProperty(1, 5, RGB(0, 0, 0), RGB(255, 0, 0), RGB(255, 255, 255), 1, 4, VARIANT_TRUE, 0xC0C0C0, -3, 2);
    auto face = box.query<IQJson>();
    EXPECT_EQ(json_of(face.get()),
              R"({"backcolor":{"b":255,"g":255,"r":255},"fillpat":1,"forecolor":{"b":0,"g":0,"r":255},)"
              R"("frame":{"color":{"b":0,"g":0,"r":0},"style":1,"width":5},"is_shadow":true,"patext":4,)"
              R"("shadowcolor":{"b":192,"g":192,"r":192},"shoff_x":-3,"shoff_y":2})");

    const std::string text = json_of(face.get());
    auto copy = new_box();
    auto copy_face = copy.query<IQJson>();
    ASSERT_EQ(copy_face->SetJson(bstr(text).get()), S_OK);
    EXPECT_EQ(json_of(copy_face.get()), text);

    ASSERT_EQ(copy_face->SetJson(bstr(R"({"frame":{"style":0,"width":1}})").get()), S_OK);
    auto v = values_of(copy.get());
    EXPECT_EQ(v.fore, 0u);
    EXPECT_EQ(v.back, 0xFFFFFFu);
    EXPECT_EQ(v.shadow_color, 0x404040u);
    EXPECT_EQ(v.shadow, VARIANT_FALSE);
    EXPECT_EQ(copy.query<IPersistStreamInit>()->IsDirty(), S_FALSE);

    // No frame, a frame the line refuses, or a value the record cannot keep: nothing changes.
    box->put_ForeColor(RGB(9, 9, 9));
    for (const char* bad : {R"({"forecolor":{"r":1,"g":1,"b":1}})", R"({"frame":{"style":1},"fillpat":3})",
                            R"({"frame":{"style":1,"width":2},"fillpat":9})", "not json"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(face->SetJson(bstr(bad).get()), E_FAIL);
        v = values_of(box.get());
        EXPECT_EQ(v.fore, RGB(9, 9, 9));
        EXPECT_EQ(v.style, 1);
        EXPECT_EQ(v.width, 5);
        EXPECT_EQ(v.pattern, 1);
    }
}

TEST(QRect2Object, CloneIsExactAndSameComparesEverything)
{
    auto box = new_box();
    box->put_FillPattern(1);
    box->put_PatternExt(2);
    box->put_ForeColor(RGB(5, 5, 5));
    box->put_BackColor(RGB(5, 5, 5));  // equal colours, put after the pattern
    box->put_LineWidth(9);
    ComPtr<IUnknown> clone_unk;
    ASSERT_EQ(box->Clone(clone_unk.put()), S_OK);
    auto clone = clone_unk.query<IQRect2>();
    ASSERT_TRUE(clone);
    const auto v = values_of(clone.get());
    EXPECT_EQ(v.back, RGB(5, 5, 5));
    EXPECT_EQ(v.width, 9);
    EXPECT_EQ(v.ext, 2);
    VARIANT_BOOL same = 0;
    EXPECT_EQ(box->IsSame(clone_unk.get(), &same), S_OK);
    EXPECT_EQ(same, VARIANT_TRUE);

    // Each member on its own makes the boxes differ.
    using Change = void (*)(IQRect2*);
    const Change changes[] = {
        [](IQRect2* b) { b->put_LineStyle(2); },     [](IQRect2* b) { b->put_ForeColor(1); },
        [](IQRect2* b) { b->put_BackColor(1); },     [](IQRect2* b) { b->put_FillPattern(0); },
        [](IQRect2* b) { b->put_PatternExt(3); },    [](IQRect2* b) { b->put_IsShadow(VARIANT_TRUE); },
        [](IQRect2* b) { b->put_ShadowColor(1); },   [](IQRect2* b) { b->put_ShadowOffsetX(1); },
        [](IQRect2* b) { b->put_ShadowOffsetY(1); },
    };
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        ComPtr<IUnknown> other_unk;
        box->Clone(other_unk.put());
        auto other = other_unk.query<IQRect2>();
        changes[i](other.get());
        EXPECT_EQ(box->IsSame(other_unk.get(), &same), S_FALSE) << "change " << i;
        EXPECT_EQ(same, VARIANT_FALSE);
    }
    EXPECT_EQ(box->IsSame(make_object<CQLine2, IQLine2>().get(), &same), E_NOINTERFACE);
    EXPECT_EQ(box->IsSame(nullptr, &same), E_INVALIDARG);
}

TEST(QRect2Object, ConversionsToAndFromTheOlderBox)
{
    auto box = new_box();
    box->SetProperty(0, 8, RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9), 5, -1, 0, 0, 0, 0);
    ComPtr<IUnknown> older_unk;
    ASSERT_EQ(box->ConvertTo1(older_unk.put()), S_OK);
    auto older = older_unk.query<IQRect>();
    ASSERT_TRUE(older);
    SHORT code = -1;
    OLE_COLOR frame = 0, fill = 0;
    LONG hatch = -1;
    older->get_Style(&code);
    older->get_FrameColor(&frame);
    older->get_FillColor(&fill);
    older->get_Hatch(&hatch);
    EXPECT_EQ(code, 3);  // solid, 8 units
    EXPECT_EQ(frame, RGB(1, 2, 3));
    EXPECT_EQ(fill, RGB(4, 5, 6));
    EXPECT_EQ(hatch, 0);  // pattern 5 is hollow

    older->put_Style(6);
    older->put_Hatch(1);
    auto back = new_box();
    back->put_IsShadow(VARIANT_TRUE);
    back->put_ShadowOffsetX(4);
    ASSERT_EQ(back->ConvertFrom1(older.get()), S_OK);
    const auto v = values_of(back.get());
    EXPECT_EQ(v.style, 1);  // GDI dash style as the line style
    EXPECT_EQ(v.width, 0);
    EXPECT_EQ(v.frame, RGB(1, 2, 3));
    EXPECT_EQ(v.fore, RGB(4, 5, 6));
    EXPECT_EQ(v.back, GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(v.pattern, 0);
    EXPECT_EQ(v.shadow, VARIANT_FALSE);
    EXPECT_EQ(v.shadow_color, 0u);
    EXPECT_EQ(v.off_x, 0);

    EXPECT_EQ(back->ConvertFrom1(nullptr), E_INVALIDARG);
    EXPECT_EQ(back->ConvertFrom1(box.get()), E_NOINTERFACE);
    EXPECT_EQ(back->ConvertTo1(nullptr), E_INVALIDARG);
}

TEST(QRect2Object, FacesAndPropertyMap)
{
    auto box = new_box();
    auto browsing = box.query<IPerPropertyBrowsing>();
    ASSERT_TRUE(browsing);
    CLSID page{};
    for (DISPID id : {3, 5, 6, 9}) {
        EXPECT_EQ(browsing->MapPropertyToPage(id, &page), S_OK);
        EXPECT_EQ(page, CLSID_StockColorPage);
    }
    EXPECT_EQ(browsing->MapPropertyToPage(2, &page), E_INVALIDARG);
    const auto colours = platform::list_dispatch_properties(box.query<IDispatch>().get(), platform::disp_color);
    ASSERT_EQ(colours.size(), 4u);
    EXPECT_EQ(colours[0].name, u"LineColor");
    EXPECT_EQ(colours[3].name, u"ShadowColor");
    EXPECT_EQ(box.query<ISupportErrorInfo>()->InterfaceSupportsErrorInfo(IID_IQRect2), S_OK);
    CLSID clsid{};
    box.query<IPersistStorage>()->GetClassID(&clsid);
    EXPECT_EQ(clsid, CLSID_QRect2);
}

HRESULT g_box_frame_answer = S_OK;
HRESULT frame_that_edits_box(HWND, BSTR, IUnknown* object, const std::array<CLSID, 2>& pages)
{
    EXPECT_EQ(pages[0], CLSID_QRect2Prop);
    auto box = ComPtr<IUnknown>(object).query<IQRect2>();
    box->SetProperty(4, 30, RGB(0, 0, 255), RGB(1, 1, 1), RGB(2, 2, 2), 5, -1, VARIANT_TRUE, 0, 3, 3);
    return g_box_frame_answer;
}

TEST(QRect2Object, CancelledFrameGivesBackFrameAndBox)
{
    set_stock_frame_for_testing(&frame_that_edits_box);
    auto box = new_box();
    box->SetProperty(1, 5, ole_system_color(COLOR_WINDOWTEXT), RGB(9, 9, 9), RGB(8, 8, 8), 3, 2, 0, 0, 0, 0);
    auto persist = box.query<IPersistStreamInit>();
    persist->InitNew();
    g_box_frame_answer = S_FALSE;
    EXPECT_EQ(box->ShowProperty(nullptr, nullptr), S_FALSE);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);  // the frame put back is as clean as the box
    auto v = values_of(box.get());
    EXPECT_EQ(v.style, 1);
    EXPECT_EQ(v.width, 5);
    EXPECT_EQ(v.frame, ole_system_color(COLOR_WINDOWTEXT));
    EXPECT_EQ(v.pattern, 3);
    EXPECT_EQ(v.shadow, VARIANT_FALSE);
    g_box_frame_answer = S_OK;
    EXPECT_EQ(box->ShowProperty(nullptr, nullptr), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_OK);
    v = values_of(box.get());
    EXPECT_EQ(v.width, 30);
    EXPECT_EQ(v.pattern, 5);
    g_box_frame_answer = E_FAIL;
    EXPECT_EQ(box->ShowProperty(nullptr, nullptr), E_FAIL);
    set_stock_frame_for_testing(nullptr);
}

// A by-reference argument pointing at a caller's variable.
template <typename T> VARIANT by_ref(VARTYPE vt, T* p)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BYREF | vt;
    v.byref = p;
    return v;
}

// A method call through IDispatch, the arguments given in parameter order.
HRESULT call_method(IUnknown* object, const char16_t* name, std::vector<VARIANT> args)
{
    auto disp = ComPtr<IUnknown>(object).query<IDispatch>();
    EXPECT_TRUE(disp);
    if (!disp) return E_NOINTERFACE;
    DISPID id = DISPID_UNKNOWN;
    EXPECT_EQ(platform::dispatch_get_id(disp.get(), name, &id), S_OK);
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPPARAMS dp{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    return disp->Invoke(id, IID_NULL, 0x0400, DISPATCH_METHOD, &dp, nullptr, nullptr, nullptr);
}

TEST(PenlineDispatch, GetPropertyFillsByReferenceArguments)
{
    // Colours go to signed variables (as a script's Long) with their bits kept.
    auto line2 = make_object<CQLine2, IQLine2>();
    ASSERT_EQ(line2->SetProperty(3, 25, 0x80000005), S_OK);
    SHORT style = 0, width = 0;
    LONG color = 0;
    ASSERT_EQ(
        call_method(line2.get(), u"GetProperty", {by_ref(VT_I2, &style), by_ref(VT_I2, &width), by_ref(VT_I4, &color)}),
        S_OK);
    EXPECT_EQ(style, 3);
    EXPECT_EQ(width, 25);
    EXPECT_EQ(static_cast<OLE_COLOR>(color), 0x80000005u);
    EXPECT_EQ(call_method(line2.get(), u"GetProperty", {by_ref(VT_I2, &style), by_ref(VT_I2, &width)}),
              DISP_E_BADPARAMCOUNT);

    auto line1 = make_object<CQLine, IQLine>();
    ASSERT_EQ(line1->SetProperty(0, 3, RGB(1, 2, 3)), S_OK);  // pen code 1, answered as (PS_SOLID, 2)
    ULONG color1 = 0;
    ASSERT_EQ(call_method(line1.get(), u"GetProperty",
                          {by_ref(VT_I2, &style), by_ref(VT_I2, &width), by_ref(VT_UI4, &color1)}),
              S_OK);
    EXPECT_EQ(style, 0);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(color1, RGB(1, 2, 3));

    auto rect1 = make_object<CQRect, IQRect>();
    ASSERT_EQ(rect1->SetProperty(0, 3, RGB(1, 2, 3), RGB(4, 5, 6), 1), S_OK);
    ULONG frame1 = 0, fill1 = 0;
    LONG hatch = 0;
    ASSERT_EQ(call_method(rect1.get(), u"GetProperty",
                          {by_ref(VT_I2, &style), by_ref(VT_I2, &width), by_ref(VT_UI4, &frame1),
                           by_ref(VT_UI4, &fill1), by_ref(VT_I4, &hatch)}),
              S_OK);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(fill1, RGB(4, 5, 6));
    EXPECT_EQ(hatch, 1);

    // The box's shadow flag reaches a VARIANT as a boolean.
    auto box = new_box();
    ASSERT_EQ(
        box->SetProperty(2, 30, RGB(9, 9, 9), RGB(1, 1, 1), RGB(2, 2, 2), 3, 0, VARIANT_TRUE, RGB(3, 3, 3), 4, -5),
        S_OK);
    const BoxValues want = values_of(box.get());
    BoxValues got{};
    platform::Variant shadow;
    ASSERT_EQ(call_method(box.get(), u"GetProperty",
                          {by_ref(VT_I2, &got.style), by_ref(VT_I2, &got.width), by_ref(VT_UI4, &got.frame),
                           by_ref(VT_UI4, &got.fore), by_ref(VT_UI4, &got.back), by_ref(VT_I2, &got.pattern),
                           by_ref(VT_I2, &got.ext), by_ref(VT_VARIANT, shadow.ptr()), by_ref(VT_UI4, &got.shadow_color),
                           by_ref(VT_I2, &got.off_x), by_ref(VT_I2, &got.off_y)}),
              S_OK);
    EXPECT_EQ(got.style, 2);
    EXPECT_EQ(got.width, 30);
    EXPECT_EQ(got.frame, want.frame);
    EXPECT_EQ(got.fore, RGB(1, 1, 1));
    EXPECT_EQ(got.back, want.back);
    EXPECT_EQ(got.pattern, want.pattern);
    EXPECT_EQ(got.ext, want.ext);
    EXPECT_EQ(shadow.vt(), VT_BOOL);
    EXPECT_EQ(shadow.get().boolVal, VARIANT_TRUE);
    EXPECT_EQ(got.shadow_color, RGB(3, 3, 3));
    EXPECT_EQ(got.off_x, 4);
    EXPECT_EQ(got.off_y, -5);
}

}  // namespace
