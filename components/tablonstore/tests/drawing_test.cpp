// What a draw object does for whoever draws a form: the shared drawing tools, the pictures and
// labels it draws itself, hit testing, fitting its rectangle around its text, its shown text and
// its SVG element.
#include <common/date_format.h>
#include <platform/gdi/api.h>
#include <platform/gdi/devices.h>
#include <platform/gdi/owner.h>
#include <platform/gdi/qt.h>
#include <platform/storage/hglobal.h>
#include <platform/storage/picture.h>
#include <platform/testing/goldens.h>
#include <platform/testing/paths.h>
#include <platform/ui/screenshot.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include "drawing_tools.h"
#include "test_util.h"

namespace tablon_test {
namespace {

using namespace tablonstore;

// The log holds one line per recorded call and keeps growing until ClearRecordedCalls empties it,
// so a test that draws twice on one context clears it in between.
std::string calls_of(HDC dc)
{
    return platform::GetRecordedCalls(dc);
}

// GetObjectType answers 0 for a handle that no longer names a GDI object, which lets a test ask
// about a handle after its owner may have freed it.
bool live(HGDIOBJ h)
{
    return GetObjectType(h) != 0;
}

// Finds an object's pen without access to its internals: the object selects into a scratch memory
// context, then the old pen is put back, and SelectObject returns the one it replaces. The handle
// is borrowed, so the caller must not delete it.
HPEN selected_pen(IQDrawObj* obj)
{
    platform::GdiOwner<HDC> dc(CreateCompatibleDC(nullptr));
    HPEN old = nullptr;
    obj->SelectPenBrush(dc.get(), 0, &old, nullptr);
    return static_cast<HPEN>(SelectObject(dc.get(), reinterpret_cast<HGDIOBJ>(old)));
}

// Works like selected_pen, but asks for the old brush and swaps that one back. The returned brush
// also stays the property of whoever made it.
HBRUSH selected_brush(IQDrawObj* obj)
{
    platform::GdiOwner<HDC> dc(CreateCompatibleDC(nullptr));
    HBRUSH old = nullptr;
    obj->SelectPenBrush(dc.get(), 0, nullptr, &old);
    return static_cast<HBRUSH>(SelectObject(dc.get(), reinterpret_cast<HGDIOBJ>(old)));
}

// The height of the tool font an object selects; 0 when it has none.
LONG tool_font_height(IQDrawObj* obj)
{
    // The font is read from a scratch context, so nothing selected here reaches the recording
    // contexts of the tests.
    platform::GdiOwner<HDC> dc(CreateCompatibleDC(nullptr));
    HFONT old = nullptr;
    // Anything but S_OK means no font was selected; old would still be null and there would be
    // nothing to swap back.
    if (obj->SelectFont(dc.get(), 0, &old, nullptr) != S_OK) return 0;
    HGDIOBJ font = SelectObject(dc.get(), reinterpret_cast<HGDIOBJ>(old));
    LOGFONTW lf{};
    GetObjectW(font, sizeof lf, &lf);
    return lf.lfHeight;
}

// Reads the height from the font the object was given, before any scaling for resolution, as the
// reference for tool_font_height. The object must have a text font, because the dispatch pointer
// is used without a check.
LONG own_font_height(IQDrawObj* obj)
{
    ComPtr<IFontDisp> disp;
    obj->get_TextFont(disp.put());
    ComPtr<IFont> font;
    disp->QueryInterface(IID_IFont, font.put_void());
    // The handle belongs to the font object, so it is measured here and not deleted.
    HFONT h = nullptr;
    font->get_hFont(&h);
    LOGFONTW lf{};
    GetObjectW(reinterpret_cast<HGDIOBJ>(h), sizeof lf, &lf);
    return lf.lfHeight;
}

// A host with settable system values that records how it is asked to draw, and draws a blue
// frame with a cross where it is told to.
class DrawingHost final : public platform::ComObject<DrawingHost, IQSysObj> {
public:
    // Each call allocates a new string, which the caller has to free.
    HRESULT STDMETHODCALLTYPE GetSysText(SHORT, BSTR* p) override
    {
        *p = SysAllocString(text.c_str());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetSysText(SHORT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetSysDate(SHORT, DATE* p) override
    {
        *p = date;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetSysDate(SHORT, DATE) override { return E_NOTIMPL; }
    // Logged as well as answered, so a test can see that the page is asked for before DrawSystem
    // gets it.
    HRESULT STDMETHODCALLTYPE GetPage(SHORT* p) override
    {
        calls += "GetPage;";
        *p = page;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetPage(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPageCount(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetSysCount(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetClassInfo(BSTR*, BSTR*, BSTR*) override { return E_NOTIMPL; }
    // Writes down the rectangle exactly as it arrives, before drawing, so the log shows whether
    // the caller has already put the edges in order. The context is compared with expected_dc,
    // which a test sets beforehand if it cares about the answer.
    HRESULT STDMETHODCALLTYPE DrawSystem(SHORT id, HDC dc, RECT* r, SHORT nPage) override
    {
        calls += "DrawSystem " + std::to_string(id) + " " + std::to_string(r->left) + "," + std::to_string(r->top) +
                 "," + std::to_string(r->right) + "," + std::to_string(r->bottom) + " page " + std::to_string(nPage) +
                 (dc == expected_dc ? " same dc;" : " other dc;");
        HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
        FrameRect(dc, r, blue);
        DeleteObject(reinterpret_cast<HGDIOBJ>(blue));
        MoveToEx(dc, r->left, r->top, nullptr);
        LineTo(dc, r->right, r->bottom);
        return S_OK;
    }
    // Fills in the kind and leaves the other two outputs untouched. The result comes from
    // info_result, so a test can make this call fail while the rest of the host goes on answering.
    HRESULT STDMETHODCALLTYPE GetSysInfo(SHORT, SHORT* kind, BSTR*, LONG*) override
    {
        *kind = 9;
        return info_result;
    }
    HRESULT STDMETHODCALLTYPE GetSysPages(SHORT, CAUUID*, SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE UpdateSystem(SHORT) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetHostUnknown(IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetGraphelUnknown(IUnknown*) override { return S_OK; }
    // An empty pattern goes out as a null string, not as an allocated empty one. The string and
    // the result are set independently, so the host can report a failure and still hand over a
    // pattern, a combination the fallback test depends on.
    HRESULT STDMETHODCALLTYPE GetSysFormat(SHORT, BSTR* p) override
    {
        *p = format.empty() ? nullptr : SysAllocString(format.c_str());
        return format_result;
    }
    HRESULT STDMETHODCALLTYPE SetSysFormat(SHORT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetSysVisible(SHORT, LONG* p) override
    {
        *p = 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetSysVisible(SHORT, LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE NotifyChanged() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE LoadPropertyStream(IStream*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SavePropertyStream(IStream*, BOOL) override { return E_NOTIMPL; }

    std::u16string text = u"工事A";
    std::u16string format = u"件名：%s";
    DATE date = 45000;  // 2023-03-15
    SHORT page = 3;
    // Both results are returned as they stand; setting one to a failure does not change what the
    // matching method writes to its outputs.
    HRESULT format_result = S_OK;
    HRESULT info_result = S_OK;
    HDC expected_dc = nullptr;
    std::string calls;
};

// A picture that says it is an old-style metafile, which cannot be drawn here.
class WmfPicture final : public platform::ComObject<WmfPicture, IPicture> {
public:
    // The comma expression stores the output first and then yields S_OK as the return value; the
    // getters below use the same form.
    HRESULT get_Handle(OLE_HANDLE* p) override { return *p = 0, S_OK; }
    HRESULT get_hPal(OLE_HANDLE* p) override { return *p = 0, S_OK; }
    HRESULT get_Type(SHORT* p) override { return *p = PICTYPE_METAFILE, S_OK; }
    HRESULT get_Width(OLE_XSIZE_HIMETRIC* p) override { return *p = 1000, S_OK; }
    HRESULT get_Height(OLE_YSIZE_HIMETRIC* p) override { return *p = 1000, S_OK; }
    // Draws nothing and just counts, so a test can prove that a picture of this type was never
    // asked to render itself.
    HRESULT Render(HDC, LONG, LONG, LONG, LONG, OLE_XPOS_HIMETRIC, OLE_YPOS_HIMETRIC, OLE_XSIZE_HIMETRIC,
                   OLE_YSIZE_HIMETRIC, LPCRECT) override
    {
        ++renders;
        return S_OK;
    }
    HRESULT set_hPal(OLE_HANDLE) override { return S_OK; }
    HRESULT get_CurDC(HDC* p) override { return *p = nullptr, S_OK; }
    HRESULT SelectPicture(HDC, HDC*, OLE_HANDLE*) override { return E_NOTIMPL; }
    HRESULT get_KeepOriginalFormat(BOOL* p) override { return *p = FALSE, S_OK; }
    HRESULT put_KeepOriginalFormat(BOOL) override { return S_OK; }
    HRESULT PictureChanged() override { return S_OK; }
    HRESULT SaveAsFile(IStream*, BOOL, LONG*) override { return E_NOTIMPL; }
    HRESULT get_Attributes(DWORD* p) override { return *p = 0, S_OK; }
    int renders = 0;
};

// Encodes the image in memory and loads it back through OLE, so the picture's type follows from
// the encoded format, "PNG" or "ICO" in these tests, as it would for a picture read from a file.
ComPtr<IPictureDisp> picture_from_image(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buf, format));
    ComPtr<IStream> stream;
    // TRUE makes the stream free its global memory when the last reference to it goes.
    EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.put()), S_OK);
    stream->Write(bytes.constData(), static_cast<ULONG>(bytes.size()), nullptr);
    // Writing leaves the position at the end of the data. Without going back to the start the
    // loader would find nothing to read.
    LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    ComPtr<IPictureDisp> picture;
    // A size of 0 tells the loader to read the stream to its end.
    EXPECT_EQ(OleLoadPicture(stream.get(), 0, FALSE, IID_IPictureDisp, picture.put_void()), S_OK);
    return picture;
}

// Paints red at the top left, green at the top right and blue across the whole lower half, so a
// few pixels show whether a picture was placed and scaled the right way round. Subtracting size /
// 2 instead of reusing it leaves no unpainted strip when the size is odd, and the fills must cover
// the image because its pixels start uninitialised.
QImage quarters(int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, size / 2, size / 2, QColor(220, 40, 40));
    p.fillRect(size / 2, 0, size - size / 2, size / 2, QColor(40, 160, 40));
    p.fillRect(0, size / 2, size, size - size / 2, QColor(40, 40, 220));
    return image;
}

// Records an orange ellipse into an enhanced metafile held in memory and wraps it in a picture.
ComPtr<IPictureDisp> emf_picture()
{
    HDC mdc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    HBRUSH orange = CreateSolidBrush(RGB(255, 140, 0));
    HGDIOBJ old = SelectObject(mdc, reinterpret_cast<HGDIOBJ>(orange));
    Ellipse(mdc, 0, 0, 100, 60);
    // The brush has to leave the context before it is deleted, since GDI objects must not be
    // deleted while selected.
    SelectObject(mdc, old);
    DeleteObject(reinterpret_cast<HGDIOBJ>(orange));
    PICTDESC desc{};
    desc.cbSizeofstruct = sizeof desc;
    desc.picType = PICTYPE_ENHMETAFILE;
    // Closing ends the recording context and yields the metafile handle, so mdc must not be used
    // after this.
    desc.emf.hemf = CloseEnhMetaFile(mdc);
    ComPtr<IPictureDisp> picture;
    // TRUE hands the metafile to the picture, which deletes it when it goes. That is why it is not
    // deleted here.
    EXPECT_EQ(OleCreatePictureIndirect(&desc, IID_IPictureDisp, TRUE, picture.put_void()), S_OK);
    return picture;
}

// A null picture leaves the property unset, which is how the tests get a picture object that has
// nothing but its label to draw.
ComPtr<IQDrawObj> picture_obj(RECT at, IPictureDisp* picture)
{
    auto obj = make_obj(kKindPicture, at);
    if (picture) {
        EXPECT_EQ(obj->putref_Picture(picture), S_OK);
    }
    return obj;
}

// Makes an object whose content comes from the host under the given ID. It belongs to no form
// until a test adds it, and with the default rectangle it is empty at the origin.
ComPtr<IQDrawObj> system_obj(SHORT kind, SHORT id, RECT at = {0, 0, 0, 0})
{
    auto obj = CQDrawObj::make();
    ComPtr<IQDrawObj> draw(static_cast<IQDrawObj*>(obj.get()));
    draw->put_System(1);
    draw->put_Type(kind);
    draw->put_SysID(id);
    draw->SetPosition(&at);
    return draw;
}

// A form with a host, holding the objects given to it.
class DrawingTest : public FormTest {
protected:
    // The base goes first because doc must exist before the host can be attached to it. The
    // module's resolution is saved since it is shared state that outlives a single form.
    void SetUp() override
    {
        FormTest::SetUp();
        saved_dpi = ModuleDpi();
        host = DrawingHost::make();
        doc->SetQSysUnknown(static_cast<IQSysObj*>(host.get()));
    }
    // Tests write the module's resolution directly, so it is put back here to keep later tests
    // from starting with a leftover value.
    void TearDown() override { ModuleDpi() = saved_dpi; }
    // Takes one more reference before handing the object over, so the test's own pointer still
    // holds its reference afterwards. A failed ASSERT in this helper records the failure but
    // returns from the helper only, not from the calling test.
    void add(IQDrawObj* obj)
    {
        obj->AddRef();
        ASSERT_EQ(doc->Add(obj), S_OK);
    }
    ComPtr<DrawingHost> host;
    SHORT saved_dpi = -1;
};

// ---- the shared tools -----------------------------------------------------------------------

TEST_F(DrawingTest, EqualBoxesShareToolsAndTheLastUserFreesThem)
{
    // Counts are compared with this starting value because the cache is shared and need not be
    // empty when the test begins.
    const std::size_t before = CachedToolCount();
    auto a = make_obj(kKindRect, rect(0, 0, 10, 10));
    auto b = make_obj(kKindRect, rect(20, 0, 30, 10));
    // Colours and width are set alike on both boxes while their positions differ, which shows that
    // position plays no part in sharing.
    for (IQDrawObj* o : {a.get(), b.get()}) {
        o->put_FrameColor(0x00102030);
        o->put_BackColor(0x00405060);
        o->put_LineWidth(3);
    }
    HPEN pen = selected_pen(a.get());
    EXPECT_EQ(pen, selected_pen(b.get()));
    EXPECT_EQ(selected_brush(a.get()), selected_brush(b.get()));
    // Two boxes with a pen and a brush each would need four tools; shared, they need one pen and
    // one brush, hence plus 2.
    EXPECT_EQ(CachedToolCount(), before + 2);

    // A new colour gives one object its own pen; the other's stays valid.
    b->put_FrameColor(0x000000FF);
    HPEN other = selected_pen(b.get());
    EXPECT_NE(other, pen);
    EXPECT_EQ(selected_pen(a.get()), pen);
    EXPECT_TRUE(live(reinterpret_cast<HGDIOBJ>(pen)));

    // The pen's last user gone, the pen goes; the shared brush stays while b uses it.
    HBRUSH brush = selected_brush(a.get());
    // After its colour change b has a pen of its own, so a is the last user of the first pen. The
    // brush colour was not changed, so b still holds the brush.
    a.reset();
    EXPECT_FALSE(live(reinterpret_cast<HGDIOBJ>(pen)));
    EXPECT_TRUE(live(reinterpret_cast<HGDIOBJ>(brush)));
    b.reset();
    EXPECT_FALSE(live(reinterpret_cast<HGDIOBJ>(brush)));
    EXPECT_FALSE(live(reinterpret_cast<HGDIOBJ>(other)));
    // Back at the starting count, the cache has kept no entry for the two pens and the brush.
    EXPECT_EQ(CachedToolCount(), before);
}

TEST_F(DrawingTest, PensFollowTheLineStyleAndFlags)
{
    // In the dash patterns the lengths grow with the pen: at width 2, type 1 has 6,6, which is
    // three widths on and three off, and type 4 starts with 16, which is eight widths. Style 7 is
    // PS_USERSTYLE, which needs such an array; style 5 is PS_NULL, so type 5 makes an invisible
    // pen of its own. Type 9 is not a known style and falls back to solid.
    struct Case {
        SHORT type;
        const char* pen;
    };
    // Geometric pens, square caps, mitred joins: 0x12100 plus the style.
    const Case cases[] = {
        {0, "extpen style=0x12100 width=2 color=#0000FF"},
        {1, "extpen style=0x12107 width=2 color=#0000FF dashes=6,6"},
        {2, "extpen style=0x12107 width=2 color=#0000FF dashes=12,6"},
        {3, "extpen style=0x12107 width=2 color=#0000FF dashes=18,6,6,6"},
        {4, "extpen style=0x12107 width=2 color=#0000FF dashes=16,4,4,4,4,4"},
        {5, "extpen style=0x12105 width=2 color=#0000FF"},
        {9, "extpen style=0x12100 width=2 color=#0000FF"},
    };
    for (const Case& c : cases) {
        auto line = make_obj(kKindLine, rect(0, 0, 10, 10));
        line->put_FrameColor(0x000000FF);
        line->put_LineWidth(2);
        line->put_LineType(c.type);
        HDC dc = platform::CreateRecordingDC(20, 20);
        line->SelectPenBrush(dc, 0, nullptr, nullptr);
        // Comparing the whole log also fixes the order, pen before brush, and shows that nothing
        // else is selected. A line has no inside, so it gets the null brush.
        EXPECT_EQ(calls_of(dc), std::string("SelectObject(") + c.pen + ")\nSelectObject(NULL_BRUSH)\n") << c.type;
        DeleteDC(dc);
    }
    // Without a frame: the null pen; without a fill: the null brush.
    auto box = make_obj(kKindRect, rect(0, 0, 10, 10));
    // Unlike line type 5, which makes an invisible extended pen, a box without a frame selects the
    // stock null pen.
    box->put_WithFrame(0);
    box->put_WithFill(0);
    HDC dc = platform::CreateRecordingDC(20, 20);
    box->SelectPenBrush(dc, 0, nullptr, nullptr);
    EXPECT_EQ(calls_of(dc), "SelectObject(NULL_PEN)\nSelectObject(NULL_BRUSH)\n");
    DeleteDC(dc);
}

TEST_F(DrawingTest, FontsAreScaledForTheFormsResolution)
{
    auto text = make_obj(kKindText, rect(0, 0, 100, 50));
    text->put_TextFont(make_font(u"Noto Sans CJK JP", 20).get());
    // A negative height is a character height in logical units. The sums further down rely on the
    // sign, so the test stops here if it is not negative.
    const LONG own = own_font_height(text.get());
    ASSERT_LT(own, 0);

    // No form and no resolution set anywhere: no tool font.
    ModuleDpi() = -1;
    // The resolution was changed behind the object's back, so it has to be told to rebuild its
    // cached tools.
    text->UpdateCache();
    HDC dc = platform::CreateRecordingDC(20, 20);
    // S_FALSE comes with an empty log: the context keeps the font it had, and there is nothing to
    // restore afterwards.
    EXPECT_EQ(text->SelectFont(dc, 0, nullptr, nullptr), S_FALSE);
    EXPECT_EQ(calls_of(dc), "");
    DeleteDC(dc);

    add(text.get());
    doc->put_Dpi(96);
    // 96 dpi is the base, at which the tool font has the same height as the object's own font.
    // Setting the form's resolution is enough; no UpdateCache call is needed for objects in the
    // form.
    EXPECT_EQ(tool_font_height(text.get()), own);
    doc->put_Dpi(192);
    // Doubling the resolution halves the height. For -27 the exact half is -13.5, and -28 / 2
    // gives -14; for -26, -27 / 2 truncates to -13, the exact half.
    EXPECT_EQ(tool_font_height(text.get()), (own - 1) / 2);  // rounded half away from zero
    // Doubling the result back checks the rounding: -14 * 2 + 27 is -1 for the odd height -27, and
    // -13 * 2 + 26 is 0 for the even height -26.
    EXPECT_EQ(tool_font_height(text.get()) * 2 - own, own % 2 ? -1 : 0);

    // Out of the form, the last resolution any form set rules.
    ModuleDpi() = 96;
    // The form was left at 192, so getting the full height back proves that the object rescaled on
    // leaving, again without a call to UpdateCache.
    text->put_Parent(nullptr);
    EXPECT_EQ(tool_font_height(text.get()), own);
}

TEST_F(DrawingTest, SelectingForOldMetafilesLeavesThePenAndReportsStockObjects)
{
    // At 96 dpi the tool font is as high as the object's own font, which is what lets the height
    // check below compare the two.
    ModuleDpi() = 96;
    auto text = make_obj(kKindText, rect(0, 0, 100, 50));
    text->put_WithFrame(1);
    text->put_TextFont(make_font(u"Noto Sans CJK JP", 20).get());
    HDC dc = platform::CreateRecordingDC(20, 20);
    // A new device context starts with the stock black pen, so this is the old pen to expect.
    HPEN stock_pen = static_cast<HPEN>(GetStockObject(BLACK_PEN));

    HPEN old_pen = nullptr;
    HBRUSH old_brush = nullptr;
    // A second argument of 1 selects for an old-style metafile. The log shows a brush but no pen,
    // although the object has a frame, and the old pen reported is the stock one, so a caller can
    // restore it without harm.
    EXPECT_EQ(text->SelectPenBrush(dc, 1, &old_pen, &old_brush), S_OK);
    EXPECT_EQ(old_pen, stock_pen);
    EXPECT_EQ(old_brush, GetStockObject(WHITE_BRUSH));  // the context's own
    EXPECT_EQ(calls_of(dc), "SelectObject(NULL_BRUSH)\n");
    platform::ClearRecordedCalls(dc);

    // With 0 the framed object's pen is really selected. The old pen is still the stock one
    // because the call before never replaced it.
    EXPECT_EQ(text->SelectPenBrush(dc, 0, &old_pen, &old_brush), S_OK);
    EXPECT_EQ(old_pen, stock_pen);
    EXPECT_EQ(calls_of(dc).substr(0, 20), "SelectObject(extpen ");
    platform::ClearRecordedCalls(dc);

    HFONT old_font = nullptr;
    INT cy = 0;
    // In metafile mode the old font reported is a stock font, not SYSTEM_FONT, which the context
    // held until now.
    EXPECT_EQ(text->SelectFont(dc, 1, &old_font, &cy), S_OK);
    EXPECT_EQ(old_font, GetStockObject(DEVICE_DEFAULT_FONT));
    // The height comes back as a positive number, so it is the negated height of the font.
    EXPECT_EQ(cy, -own_font_height(text.get()));
    EXPECT_EQ(calls_of(dc).substr(0, 32), "SelectObject(font \"Noto Sans CJK");
    HFONT before = old_font;
    // Now the font the context really held comes back: the tool font selected by the call before,
    // not a stock font.
    EXPECT_EQ(text->SelectFont(dc, 0, &old_font, nullptr), S_OK);
    EXPECT_NE(old_font, before);
    EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(old_font)), OBJ_FONT);

    // A font of height 0 reports 18. The new font lets go of the cached one while the context
    // still holds it: that one goes as the new one is selected, and what comes back to be
    // selected again afterwards is a live font, not the freed one.
    text->put_TextFont(make_font(u"Noto Sans CJK JP", 0).get());
    EXPECT_EQ(text->SelectFont(dc, 0, &old_font, &cy), S_OK);
    EXPECT_EQ(cy, 18);
    EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(old_font)), OBJ_FONT);
    EXPECT_EQ(old_font, GetStockObject(SYSTEM_FONT));
    // Selecting the reported font again must work, because that is what a caller does when it has
    // finished drawing.
    EXPECT_NE(SelectObject(dc, reinterpret_cast<HGDIOBJ>(old_font)), nullptr);
    // Objects without a text font have none to select.
    EXPECT_EQ(make_obj(kKindRect)->SelectFont(dc, 0, nullptr, &cy), S_FALSE);
    DeleteDC(dc);
}

// ---- what ObjectDraw draws ------------------------------------------------------------------

TEST_F(DrawingTest, LabelsAreCentredOrWrittenOnMetafiles)
{
    // The flag tells how a label gets into an enhanced metafile: with TextOutW for the object
    // labels, but still with DrawTextW for a picture without content.
    struct Case {
        ComPtr<IQDrawObj> obj;
        const char* label;
        bool text_out_on_emf;
    };
    auto lone_system = system_obj(kKindObject, 2, rect(10, 20, 110, 60));  // no form, no host
    const Case cases[] = {
        {system_obj(kKindObject, -1, rect(110, 60, 10, 20)), "システム", true},
        {lone_system, "システム(エラー)", true},
        {make_obj(kKindObject, rect(10, 20, 110, 60)), "オブジェクト", true},
        {picture_obj(rect(10, 20, 110, 60), nullptr), "ピクチャー", false},
    };
    // The first case has its rectangle backwards, (110,60) to (10,20), and expects the same
    // ordered {10,20,110,60} as the others, so the edges are put in order before drawing.
    for (const Case& c : cases) {
        HDC dc = platform::CreateRecordingDC(200, 100);
        EXPECT_EQ(c.obj->ObjectDraw(dc), S_OK);
        // 37 is DT_CENTER 1 plus DT_VCENTER 4 plus DT_SINGLELINE 32, which centres the label in
        // both directions.
        EXPECT_EQ(calls_of(dc), std::string("DrawTextW(\"") + c.label + "\", {10,20,110,60}, 37)\n") << c.label;
        DeleteDC(dc);

        HDC emf = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(c.obj->ObjectDraw(emf), S_OK);
        // Text alignment 6 is TA_CENTER, so TextOutW takes the middle of the text as its x: (10 +
        // 110) / 2 is 60. The y is the top edge, 20, so on a metafile the label is centred
        // horizontally but sits at the top.
        const std::string expected = c.text_out_on_emf
                                         ? std::string("SetTextAlign(6)\nTextOutW(60, 20, \"") + c.label + "\")\n"
                                         : std::string("DrawTextW(\"") + c.label + "\", {10,20,110,60}, 37)\n";
        EXPECT_EQ(calls_of(emf), expected) << c.label;
        // Closing ends the context and returns a metafile handle that still has to be deleted; for
        // a metafile this takes the place of DeleteDC.
        DeleteEnhMetaFile(CloseEnhMetaFile(emf));

        HDC wmf = CreateMetaFileW(nullptr);
        EXPECT_EQ(c.obj->ObjectDraw(wmf), S_OK);
        // On an old-style metafile the flag does not matter: the picture label is written with
        // TextOutW too.
        EXPECT_EQ(calls_of(wmf), std::string("SetTextAlign(6)\nTextOutW(60, 20, \"") + c.label + "\")\n") << c.label;
        DeleteMetaFile(CloseMetaFile(wmf));
    }
    // The other kinds are drawn by the form view.
    HDC dc = platform::CreateRecordingDC(20, 20);
    // E_NOTIMPL with an empty log tells the form view that nothing has been drawn and that the
    // object is left to it.
    for (SHORT kind : {kKindLine, kKindRect, kKindText, kKindDate, kKindGroup})
        EXPECT_EQ(make_obj(kind)->ObjectDraw(dc), E_NOTIMPL) << kind;
    EXPECT_EQ(calls_of(dc), "");
    DeleteDC(dc);
}

TEST_F(DrawingTest, SystemObjectsDrawThroughTheirHost)
{
    // The rectangle is given backwards, while the host must receive it in order, as 20,30,200,150.
    auto obj = system_obj(kKindObject, 4, rect(200, 150, 20, 30));
    add(obj.get());
    HDC dc = platform::CreateRecordingDC(300, 200);
    // Has to be set before drawing, since the host compares contexts at the moment it is called.
    host->expected_dc = dc;
    EXPECT_EQ(obj->ObjectDraw(dc), S_OK);
    // The page number comes from the host itself, 3 by default, and is passed back to it in the
    // drawing call.
    EXPECT_EQ(host->calls, "GetPage;DrawSystem 4 20,30,200,150 page 3 same dc;");
    DeleteDC(dc);
}

TEST_F(DrawingTest, PicturesAreRenderedAndOldMetafilesLabelled)
{
    auto bitmap = picture_obj(rect(10, 10, 50, 30), picture_from_image(quarters(8), "PNG").get());
    HDC dc = platform::CreateRecordingDC(100, 100);
    EXPECT_EQ(bitmap->ObjectDraw(dc), S_OK);
    const std::string drawn = calls_of(dc);
    // The width and height are differences of the edges: 50 - 10 is 40 and 30 - 10 is 20.
    EXPECT_NE(drawn.find("StretchBlt(10, 10, 40, 20"), std::string::npos) << drawn;
    // The 8 by 8 image is stretched over x 10 to 50 and y 10 to 30, so its colours meet at x 30
    // and y 20. (15,12) falls in the red part, (45,12) in the green and (30,27) in the blue.
    EXPECT_EQ(GetPixel(dc, 15, 12), RGB(220, 40, 40));
    EXPECT_EQ(GetPixel(dc, 45, 12), RGB(40, 160, 40));
    EXPECT_EQ(GetPixel(dc, 30, 27), RGB(40, 40, 220));
    DeleteDC(dc);

    auto metafile = picture_obj(rect(10, 10, 60, 40), emf_picture().get());
    dc = platform::CreateRecordingDC(100, 100);
    EXPECT_EQ(metafile->ObjectDraw(dc), S_OK);
    // (35,25) is the centre of the rectangle and so lies inside the ellipse, while (11,11) is in a
    // corner the ellipse does not reach and keeps the white background.
    EXPECT_EQ(GetPixel(dc, 35, 25), RGB(255, 140, 0));
    EXPECT_EQ(GetPixel(dc, 11, 11), RGB(255, 255, 255));
    DeleteDC(dc);

    auto icon = picture_obj(rect(0, 0, 32, 32), picture_from_image(quarters(16), "ICO").get());
    dc = platform::CreateRecordingDC(100, 100);
    EXPECT_EQ(icon->ObjectDraw(dc), S_OK);
    // The 16 pixel icon is drawn at 32 pixels, so the colours meet at 16: (4,4) is red and (16,28)
    // lies in the blue lower half.
    EXPECT_EQ(GetPixel(dc, 4, 4), RGB(220, 40, 40));
    EXPECT_EQ(GetPixel(dc, 16, 28), RGB(40, 40, 220));
    DeleteDC(dc);

    auto wmf = WmfPicture::make();
    // A stand-in that only answers IPicture is held through the dispatch pointer the property takes.
    auto held = make_obj(kKindPicture, rect(10, 20, 110, 60));
    // The cast holds up because COM interfaces start with the same three IUnknown methods. The
    // object must ask this pointer for IPicture and not call dispatch methods through it.
    held->putref_Picture(reinterpret_cast<IPictureDisp*>(static_cast<IPicture*>(wmf.get())));
    dc = platform::CreateRecordingDC(200, 100);
    EXPECT_EQ(held->ObjectDraw(dc), S_OK);
    EXPECT_EQ(calls_of(dc), "SetTextAlign(6)\nTextOutW(60, 20, \"描画サポート外\")\n");
    // The type is checked before rendering; the text appears in place of the picture, not on top
    // of it.
    EXPECT_EQ(wmf->renders, 0);
    DeleteDC(dc);
}

TEST_F(DrawingTest, PicturePutCopiesAndPutrefHoldsTheVeryObject)
{
    auto picture = picture_from_image(quarters(8), "PNG");
    auto obj = make_obj(kKindPicture, rect(0, 0, 10, 10));
    ComPtr<IPictureDisp> got;
    // Having no picture is not an error: the call succeeds and returns null. A null output pointer
    // is refused.
    EXPECT_EQ(obj->get_Picture(got.put()), S_OK);
    EXPECT_FALSE(got);
    EXPECT_EQ(obj->get_Picture(nullptr), E_POINTER);

    EXPECT_EQ(obj->putref_Picture(picture.get()), S_OK);
    obj->get_Picture(got.put());
    // The same pointer comes back, so putref keeps the caller's object, and later changes to that
    // object would show here too.
    EXPECT_EQ(got.get(), picture.get());

    // Cleared first so that the dirty flag checked below can come only from put_Picture.
    clean(obj.get());
    EXPECT_EQ(obj->put_Picture(picture.get()), S_OK);
    EXPECT_TRUE(is_dirty(obj.get()));
    obj->get_Picture(got.put());
    ASSERT_TRUE(got);
    // A different object of the same type and size shows that put made a copy, which no longer
    // depends on the caller's picture.
    EXPECT_NE(got.get(), picture.get());
    ComPtr<IPicture> copy;
    got->QueryInterface(IID_IPicture, copy.put_void());
    SHORT type = 0;
    OLE_XSIZE_HIMETRIC width = 0;
    copy->get_Type(&type);
    copy->get_Width(&width);
    EXPECT_EQ(type, PICTYPE_BITMAP);
    // Sizes are in hundredths of a millimetre, 2540 to the inch: 8 * 2540 / 96 is 211.67, rounded
    // to 212.
    EXPECT_EQ(width, 212);  // 8 pixels at 96 dpi

    // Something that cannot be saved leaves no picture.
    EXPECT_EQ(obj->put_Picture(nullptr), S_OK);
    obj->get_Picture(got.put());
    EXPECT_FALSE(got);
}

// Every label and picture kind drawn into a memory bitmap at 96 dpi.
TEST_F(DrawingTest, EveryKindDrawnIntoAMemoryBitmap)
{
    auto lone_system = system_obj(kKindObject, 2, rect(190, 10, 370, 60));
    auto drawn = system_obj(kKindObject, 1, rect(10, 70, 180, 130));
    add(drawn.get());
    auto wmf = WmfPicture::make();
    auto wmf_obj = make_obj(kKindPicture, rect(190, 190, 370, 240));
    wmf_obj->putref_Picture(reinterpret_cast<IPictureDisp*>(static_cast<IPicture*>(wmf.get())));
    const ComPtr<IQDrawObj> objects[] = {
        system_obj(kKindObject, -1, rect(10, 10, 180, 60)),
        lone_system,
        drawn,
        make_obj(kKindObject, rect(190, 70, 370, 130)),
        picture_obj(rect(10, 140, 180, 180), nullptr),
        picture_obj(rect(190, 140, 250, 180), picture_from_image(quarters(8), "PNG").get()),
        picture_obj(rect(260, 140, 300, 180), picture_from_image(quarters(16), "ICO").get()),
        picture_obj(rect(310, 140, 370, 180), emf_picture().get()),
        wmf_obj,
    };
    platform::GdiOwner<HDC> dc(CreateCompatibleDC(nullptr));
    // Text is sized by the context's resolution, so at another one the labels could not match the
    // stored image.
    ASSERT_EQ(GetDeviceCaps(dc.get(), LOGPIXELSX), 96);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 380;
    // A negative height makes the bitmap top-down, with its first row at the top.
    info.bmiHeader.biHeight = -250;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_TRUE(bitmap);
    HGDIOBJ old = SelectObject(dc.get(), reinterpret_cast<HGDIOBJ>(bitmap));
    const RECT all{0, 0, 380, 250};
    // A new DIB section is all zeros, which is black, so it needs a white ground before anything
    // is drawn.
    FillRect(dc.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HBRUSH grey = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    for (const auto& obj : objects) {
        RECT r = position_of(obj.get());
        // The frame goes first, so whatever the object draws lies on top of it, and the bounds
        // stay visible around the labels.
        FrameRect(dc.get(), &r, grey);
        EXPECT_EQ(obj->ObjectDraw(dc.get()), S_OK);
    }
    // The bitmap has to leave the context before it is deleted further down.
    SelectObject(dc.get(), old);
    // The conversion may share pixels with the bitmap, so copy gives the image its own before the
    // bitmap is deleted.
    const QImage image = platform::BitmapImage(bitmap)->convertToFormat(QImage::Format_RGB32).copy();
    DeleteObject(reinterpret_cast<HGDIOBJ>(bitmap));

    const QString golden =
        QString::fromStdString(platform::testing::source_path(SUITE_TEST_SOURCE_DIR "/tests/data/object_draw.png"));
    // In update mode the drawn image becomes the new reference and nothing is compared, so such a
    // run passes whatever was drawn.
    if (platform::testing::updating_goldens()) {
        ASSERT_TRUE(image.save(golden));
        return;
    }
    // The pixel limit is 380 * 250 / 50, which is 1900 of 95,000 pixels, or 2 percent.
    const auto result =
        platform::ui::compare_images(image, QImage(golden), {.channel = 48, .pixels = 380 * 250 / 50}, "object_draw");
    EXPECT_TRUE(result.passed) << result.message;
}

// ---- hit tests ------------------------------------------------------------------------------

TEST(DrawObjectHits, LinesAnswerTheirEndsAndBody)
{
    // Lines use the box tracker's codes: 4, 5, 6 and 7 for the top, right, bottom and left ends, 0
    // and 2 for the corners where a sloping line ends, 8 for the body and -1 for a miss. Ends win
    // over the body: (101,203) is near both and answers 7. The body reaches about 5 units: 4 away
    // hits, 6 away misses, and (50,60) is about 7.1 from the diagonal.
    struct Case {
        RECT line;
        POINT pt;
        SHORT code;
    };
    const Case cases[] = {
        // horizontal from (100, 200) to (300, 200)
        {{100, 200, 300, 200}, {101, 203}, 7},
        {{100, 200, 300, 200}, {299, 198}, 5},
        {{100, 200, 300, 200}, {200, 204}, 8},
        {{100, 200, 300, 200}, {200, 206}, -1},
        {{100, 200, 300, 200}, {95, 195}, 7},
        {{100, 200, 300, 200}, {305, 200}, -1},  // right edge not contained
        // vertical from (50, 10) to (50, 110)
        {{50, 10, 50, 110}, {52, 12}, 4},
        {{50, 10, 50, 110}, {48, 108}, 6},
        {{50, 10, 50, 110}, {54, 60}, 8},
        {{50, 10, 50, 110}, {56, 60}, -1},
        // sloping from (0, 0) to (100, 100)
        {{0, 0, 100, 100}, {50, 50}, 8},
        {{0, 0, 100, 100}, {1, 1}, 0},
        {{0, 0, 100, 100}, {99, 99}, 2},
        {{0, 0, 100, 100}, {50, 60}, -1},
        {{0, 0, 100, 100}, {-4, -4}, -1},  // beyond the start along the line
    };
    // The kind follows from the coordinates: equal top and bottom make a horizontal line, equal
    // left and right a vertical one. Ends differ by kind: (95,195) still hits the horizontal
    // line's end, 5 off both ways, but (-4,-4) misses the sloping one.
    for (const Case& c : cases) {
        const SHORT kind = c.line.top == c.line.bottom   ? kKindHorzLine
                           : c.line.left == c.line.right ? kKindVertLine
                                                         : kKindLine;
        auto line = make_obj(kind, c.line);
        POINT pt = c.pt;
        // 99 is not a hit code, so a call that succeeds without writing its output is noticed.
        SHORT code = 99;
        EXPECT_EQ(line->HitTest(&pt, &code), S_OK);
        EXPECT_EQ(code, c.code) << c.line.left << "," << c.line.top << " -> " << c.pt.x << "," << c.pt.y;
    }
}

TEST(DrawObjectHits, BoxesAnswerTheTrackerCodes)
{
    // The box is large enough to keep its handles apart; a point such as (97,97) is outside the
    // rectangle and still answers 0.
    auto box = make_obj(kKindRect, rect(100, 100, 200, 160));
    struct Case {
        POINT pt;
        SHORT code;
    };
    // Handles sit outside the rectangle, at its corners and edge middles.
    const Case cases[] = {
        {{97, 97}, 0},   {{201, 97}, 1},  {{201, 161}, 2}, {{97, 161}, 3},  {{150, 97}, 4},
        {{201, 130}, 5}, {{150, 161}, 6}, {{97, 130}, 7},  {{150, 130}, 8}, {{300, 300}, -1},
    };
    for (const Case& c : cases) {
        POINT pt = c.pt;
        SHORT code = 99;
        EXPECT_EQ(box->HitTest(&pt, &code), S_OK);
        EXPECT_EQ(code, c.code) << c.pt.x << "," << c.pt.y;
    }
    POINT pt{0, 0};
    SHORT code = 0;
    // Both pointers are required, and leaving out either one is reported as an invalid argument.
    EXPECT_EQ(box->HitTest(nullptr, &code), E_INVALIDARG);
    EXPECT_EQ(box->HitTest(&pt, nullptr), E_INVALIDARG);
}

TEST(DrawObjectHits, SelectionRectangles)
{
    auto box = make_obj(kKindRect, rect(100, 100, 200, 200));
    auto line = make_obj(kKindLine, rect(0, 0, 300, 300));
    LONG overlap = -1;
    // No rectangle stands for no restriction, so the object counts as selected.
    EXPECT_EQ(box->IntersectRect(nullptr, &overlap), S_OK);
    EXPECT_EQ(overlap, 1);

    RECT r = rect(250, 250, 150, 150);  // given backwards: normalised in place
    // The caller's rectangle is changed by the call: it comes back with its edges in order, and r
    // is reused on that basis.
    EXPECT_EQ(box->IntersectRect(&r, &overlap), S_OK);
    EXPECT_EQ(overlap, 1);
    EXPECT_TRUE(r == rect(150, 150, 250, 250));
    r = rect(200, 200, 250, 250);  // touching corners only
    // The shared corner (200,200) has no area, so it is no overlap.
    box->IntersectRect(&r, &overlap);
    EXPECT_EQ(overlap, 0);

    // A line is in a rectangle around one of its ends, not one across its middle.
    r = rect(290, 290, 310, 310);
    // The line ends at (300,300), inside this rectangle. The next one, 100 to 200, is crossed by
    // the diagonal but holds neither (0,0) nor (300,300).
    line->IntersectRect(&r, &overlap);
    EXPECT_EQ(overlap, 1);
    r = rect(100, 100, 200, 200);
    line->IntersectRect(&r, &overlap);
    EXPECT_EQ(overlap, 0);

    // An object that may not be edited is never selected.
    box->put_WithEdit(0);
    r = rect(0, 0, 1000, 1000);
    // The rectangle covers the box completely, so the answer 0 can come only from the edit flag.
    box->IntersectRect(&r, &overlap);
    EXPECT_EQ(overlap, 0);
}

// ---- the shown text, fitting and SVG ----------------------------------------------------------

SIZE measure(HDC dc, IQDrawObj* obj, std::u16string_view text)
{
    // Works out independently the size that FitSize should arrive at, using the object's own
    // unscaled font and the same text. An object without a font is measured with whatever font the
    // context holds.
    ComPtr<IFontDisp> disp;
    obj->get_TextFont(disp.put());
    HGDIOBJ old = nullptr;
    if (disp) {
        ComPtr<IFont> font;
        disp->QueryInterface(IID_IFont, font.put_void());
        HFONT h = nullptr;
        font->get_hFont(&h);
        old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(h));
    }
    RECT r{0, 0, 0, 0};
    // DT_CALCRECT draws nothing and enlarges r to the text's extent; DT_EXTERNALLEADING counts the
    // font's line gap in the height.
    DrawTextW(dc, text.data(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_EXTERNALLEADING);
    if (old) SelectObject(dc, old);
    return SIZE{r.right, r.bottom};
}

TEST_F(DrawingTest, FitSizeWrapsTheShownText)
{
    platform::GdiOwner<HDC> dc(platform::CreateRecordingDC(400, 300));
    // The paper size gives the limits 600 and 400, which the last case runs into.
    doc->put_PaperWidth(600);
    doc->put_PaperHeight(400);
    auto text = make_obj(kKindText);
    text->put_Text(bstr("工程表 Schedule").get());
    text->put_TextFont(make_font(u"Noto Sans CJK JP", 12).get());
    add(text.get());
    const SIZE s = measure(dc.get(), text.get(), u"工程表 Schedule");
    // The clamping cases need text larger than the room they leave. With a width above 20 and a
    // height above 5, the text at (590,390) reaches both paper limits, and the right-aligned text
    // in the 10 by 5 box would start left of and above the paper.
    ASSERT_GT(s.cx, 20);
    ASSERT_GT(s.cy, 5);

    struct Case {
        SHORT align;
        RECT from, to;
    };
    // The text gets 4 extra units each way, and the alignment picks the edge that stays put: left
    // and top for 0, right for 2, bottom for 8. With 1 and 4 the middle stays: from 200 to 400
    // that is 300, so a width of 90 gives 300 - 45 - 2 = 253 to 347. With alignment 0 the right
    // and bottom edges are ignored, even when they lie before left and top.
    const Case cases[] = {
        {0, rect(100, 100, 0, 0), rect(100, 100, 100 + s.cx + 4, 100 + s.cy + 4)},
        {2 | 8, rect(300, 200, 500, 300), rect(500 - s.cx - 4, 300 - s.cy - 4, 500, 300)},
        {1 | 4, rect(200, 100, 400, 200),
         rect(300 - s.cx / 2 - 2, 150 - s.cy / 2 - 2, 300 + s.cx / 2 + 2, 150 + s.cy / 2 + 2)},
        // clamped to the paper on every side
        {2 | 8, rect(0, 0, 10, 5), rect(0, 0, 10, 5)},
        {0, rect(590, 390, 0, 0), rect(590, 390, 600, 400)},
    };
    for (const Case& c : cases) {
        RECT from = c.from;
        text->SetPosition(&from);
        text->put_TextAlign(c.align);
        // Comes after the position and alignment are set, so the dirty flag below comes from
        // fitting alone. Fitting sets it even in the fourth case, where the rectangle ends as it
        // began.
        clean(text.get());
        EXPECT_EQ(text->FitSize(dc.get()), S_OK);
        EXPECT_TRUE(position_of(text.get()) == c.to)
            << c.align << " " << position_of(text.get()).left << "," << position_of(text.get()).top << ","
            << position_of(text.get()).right << "," << position_of(text.get()).bottom;
        EXPECT_TRUE(is_dirty(text.get()));
    }
    // The DC's own font is back afterwards.
    EXPECT_EQ(GetCurrentObject(dc.get(), OBJ_FONT), GetStockObject(SYSTEM_FONT));

    // Shapes without text keep their rectangle.
    auto box = make_obj(kKindRect, rect(1, 2, 3, 4));
    // A shape without text is not an error; the call succeeds and changes nothing.
    EXPECT_EQ(box->FitSize(dc.get()), S_OK);
    EXPECT_TRUE(position_of(box.get()) == rect(1, 2, 3, 4));
}

TEST_F(DrawingTest, FitSizeOfSystemTextsAndDatesUsesTheHostsValues)
{
    platform::GdiOwner<HDC> dc(platform::CreateRecordingDC(400, 300));
    auto title = system_obj(kKindText, 3, rect(10, 10, 10, 10));
    auto day = system_obj(kKindDate, 5, rect(10, 100, 10, 100));
    // Outside a form, system values cannot be fitted.
    EXPECT_EQ(title->FitSize(dc.get()), E_NOINTERFACE);
    EXPECT_EQ(day->FitSize(dc.get()), E_NOINTERFACE);
    add(title.get());
    add(day.get());

    // The pattern's "%s" takes the host's text; the pattern is never read as a printf format.
    host->format = u"件名：%s %d%n";
    EXPECT_EQ(title->FitSize(dc.get()), S_OK);
    // The %s is replaced and the other percent signs stay as plain characters, so they count in
    // the measured width.
    const SIZE t = measure(dc.get(), title.get(), u"件名：工事A %d%n");
    // 14 is the starting edge of 10 plus the 4 extra units.
    EXPECT_TRUE(position_of(title.get()) == rect(10, 10, 14 + t.cx, 14 + t.cy));

    // An empty date pattern measures year/month/day.
    host->format.clear();
    EXPECT_EQ(day->FitSize(dc.get()), S_OK);
    // The host's date 45000 is shown with month and day in two digits. The bottom edge is 100 + 4
    // plus the text height.
    const SIZE d = measure(dc.get(), day.get(), u"2023/03/15");
    EXPECT_TRUE(position_of(day.get()) == rect(10, 100, 14 + d.cx, 104 + d.cy));

    // Groups fit every member.
    auto group = make_obj(kKindGroup);
    auto plain = make_obj(kKindText, rect(0, 0, 0, 0));
    plain->put_Text(bstr("abc").get());
    group->AddGroupMember(plain.get());
    // The member was never added to the form itself; its text is its own, so fitting needs no
    // host.
    EXPECT_EQ(group->FitSize(dc.get()), S_OK);
    // The empty rectangle starts at 0 and the margin alone would give 4, so anything larger proves
    // that the text was measured.
    EXPECT_GT(position_of(plain.get()).right, 4);
}

TEST_F(DrawingTest, CanFitSizeNeedsTextToShow)
{
    auto empty = make_obj(kKindText);
    LONG can = -1;
    // Even an object with text of its own kind needs a form before it can answer.
    EXPECT_EQ(empty->get_CanFitSize(&can), E_NOINTERFACE);  // outside a form
    add(empty.get());
    EXPECT_EQ(empty->get_CanFitSize(&can), S_OK);
    // In a form, empty text is an ordinary answer of 0 and no longer an error.
    EXPECT_EQ(can, 0);

    auto group = make_obj(kKindGroup);
    auto filled = make_obj(kKindText);
    filled->put_Text(bstr("x").get());
    add(filled.get());
    group->AddGroupMember(empty.get());
    EXPECT_EQ(group->get_CanFitSize(&can), S_OK);
    EXPECT_EQ(can, 0);
    group->AddGroupMember(filled.get());
    EXPECT_EQ(group->get_CanFitSize(&can), S_OK);
    // One member with text to show is enough; the empty one does not hold the group back.
    EXPECT_EQ(can, 1);
    EXPECT_EQ(make_obj(kKindRect)->get_CanFitSize(&can), S_OK);
    // A shape outside a form still answers, unlike the text object at the start of the test.
    EXPECT_EQ(can, 0);

    auto title = system_obj(kKindText, 3);
    auto day = system_obj(kKindDate, 5);
    add(title.get());
    add(day.get());
    host->format.clear();  // an empty text pattern shows nothing
    // The host has a text to give, but without a pattern there is no place for it to appear.
    title->get_CanFitSize(&can);
    EXPECT_EQ(can, 0);
    day->get_CanFitSize(&can);  // a date shows in the default pattern
    EXPECT_EQ(can, 1);
}

TEST_F(DrawingTest, SystemValuesTheHostCannotGiveShowTheirKind)
{
    // The texts CanFitSize measures are not visible, so the fallbacks are seen through a form
    // whose host fails: the object still has text to fit.
    auto title = system_obj(kKindText, 3);
    auto day = system_obj(kKindDate, 5);
    add(title.get());
    add(day.get());
    // The host now fails and still hands out a pattern, which separates a failed call from an
    // empty pattern.
    host->format_result = E_FAIL;
    host->format = u"x";
    LONG can = 0;
    title->get_CanFitSize(&can);
    EXPECT_EQ(can, 1);  // "システム文字"
    day->get_CanFitSize(&can);
    EXPECT_EQ(can, 1);  // "システム日付"
    host->format.clear();
    title->get_CanFitSize(&can);
    // With a null pattern the title shows nothing even though the call fails as well: a missing
    // string counts as an empty pattern, and the fallback label is not used.
    EXPECT_EQ(can, 0);

    // Without a host, the labels too; FitSize then measures the object's own text.
    doc->SetQSysUnknown(nullptr);
    title->get_CanFitSize(&can);
    EXPECT_EQ(can, 1);
    day->get_CanFitSize(&can);
    EXPECT_EQ(can, 1);
    platform::GdiOwner<HDC> dc(platform::CreateRecordingDC(400, 300));
    RECT at = rect(10, 10, 10, 10);
    title->SetPosition(&at);
    // This succeeds where an object outside a form gets E_NOINTERFACE: the form is there and just
    // has no host.
    EXPECT_EQ(title->FitSize(dc.get()), S_OK);
    // The object's own text is empty, so the width is the margin alone, 10 + 4 = 14, while the
    // height still includes what the empty text measures.
    EXPECT_TRUE(position_of(title.get()) == rect(10, 10, 14, 10 + 4 + measure(dc.get(), title.get(), u"").cy));
}

TEST_F(DrawingTest, FormattedValues)
{
    // Starts as a non-null value, so an output that was left unwritten cannot pass for null.
    BSTR out = reinterpret_cast<BSTR>(1);
    auto text = make_obj(kKindText);
    text->put_Text(bstr("見出し").get());
    EXPECT_EQ(text->get_FormattedValue(&out), S_OK);
    EXPECT_EQ(common::BstrToUtf8(out), "見出し");
    SysFreeString(out);
    auto box = make_obj(kKindRect);
    // S_FALSE with a null string marks a kind that has no value to show, as opposed to a failure.
    EXPECT_EQ(box->get_FormattedValue(&out), S_FALSE);
    EXPECT_EQ(out, nullptr);

    auto day = make_obj(kKindDate);
    day->put_Date(45000);
    day->put_DateFormat(bstr("%Y年%mm月%dd日").get());
    EXPECT_EQ(day->get_FormattedValue(&out), S_OK);
    // In this format %mm gives the month without a leading zero, so March is 3 and not 03.
    EXPECT_EQ(common::BstrToUtf8(out), "2023年3月15日");
    SysFreeString(out);

    auto sys_day = system_obj(kKindDate, 5);
    // Unlike FitSize, which fails outside a form, this succeeds with a null string.
    EXPECT_EQ(sys_day->get_FormattedValue(&out), S_OK);  // no form: nothing to show
    EXPECT_EQ(out, nullptr);
    add(sys_day.get());
    host->format = u"%ggge年%mm月";
    host->date = 45400;  // 2024-04-18
    EXPECT_EQ(sys_day->get_FormattedValue(&out), S_OK);
    // 2024 is year 6 of the Reiwa era, which began in 2019. The format has no day, so the 18th
    // does not appear.
    EXPECT_EQ(common::BstrToUtf8(out), "令和6年4月");
    SysFreeString(out);
    host->info_result = E_INVALIDARG;
    // The host's own error code is passed on unchanged, and the output is cleared so the caller
    // has nothing to free.
    EXPECT_EQ(sys_day->get_FormattedValue(&out), E_INVALIDARG);
    EXPECT_EQ(out, nullptr);
}

TEST_F(DrawingTest, SvgElements)
{
    // Also checks that the string is never null, so a kind without an element answers with an
    // empty string that callers can use directly.
    auto svg_of = [](IQDrawObj* obj) {
        platform::Bstr out;
        EXPECT_EQ(obj->get_Svg(out.put()), S_OK);
        EXPECT_NE(out.get(), nullptr);
        return common::BstrToUtf8(out.get());
    };
    auto line = make_obj(kKindHorzLine, rect(1, 2, 3, 2));
    line->put_LineWidth(4);
    // A line is written by its two end points, whereas the boxes below give one corner and a size:
    // 110 - 10 is 100 and 70 - 20 is 50.
    EXPECT_EQ(svg_of(line.get()), R"(<line x1="1" y1="2" x2="3" y2="2" stroke="black" stroke-width="4" />)");
    auto box = make_obj(kKindRect, rect(10, 20, 110, 70));
    box->put_LineWidth(2);
    // Without a fill the style has no fill entry at all; with one, fill comes before stroke.
    box->put_WithFill(0);
    EXPECT_EQ(svg_of(box.get()),
              R"(<rect x="10" y="20" width="100" height="50" style="stroke: black; stroke-width: 2" />)");
    box->put_WithFill(1);
    EXPECT_EQ(svg_of(box.get()),
              R"(<rect x="10" y="20" width="100" height="50" style="fill: white; stroke: black; stroke-width: 2" />)");
    auto round = make_obj(kKindRoundRect, rect(0, 0, 40, 30));
    // The corner values go into rx and ry as they are. Line width and fill are not set here, so
    // the expected text also shows their defaults, 1 and filled.
    round->put_CornerX(5);
    round->put_CornerY(6);
    EXPECT_EQ(
        svg_of(round.get()),
        R"(<rect x="0" y="0" width="40" height="30" rx="5" ry="6" style="fill: white; stroke: black; stroke-width: 1" />)");
    auto text = make_obj(kKindText, rect(7, 8, 90, 30));
    text->put_Text(bstr("a<b & \"c\">").get());
    // Markup characters in the text are escaped. Without a font the attributes are still written,
    // with an empty family and size 0.
    EXPECT_EQ(svg_of(text.get()),
              R"(<text x="7" y="8" font-family="" font-size="0">a&lt;b &amp; &quot;c&quot;&gt;</text>)");
    // The font name is escaped like the text, since it stands inside a quoted attribute. The size
    // is the font's own 11, not a scaled height.
    text->put_TextFont(make_font(u"A&B <Mincho>", 11).get());
    EXPECT_EQ(
        svg_of(text.get()),
        R"(<text x="7" y="8" font-family="A&amp;B &lt;Mincho&gt;" font-size="11">a&lt;b &amp; &quot;c&quot;&gt;</text>)");
    // These kinds have no element of their own; the call still succeeds, as the lambda checks, and
    // gives an empty string.
    for (SHORT kind : {kKindEllipse, kKindSector, kKindDate, kKindObject, kKindPicture, kKindGroup})
        EXPECT_EQ(svg_of(make_obj(kind).get()), "") << kind;
}

}  // namespace
}  // namespace tablon_test
