// OLE persistence helpers, the variant stream form and the standard font and picture objects.
#include <platform/gdi/api.h>
#include <platform/gdi/qt.h>
#include <platform/testing/paths.h>

#include <QBuffer>
#include <QImage>

#include <limits>

#include "storage_test_util.h"

using namespace storage_test;

namespace {

constexpr std::uint8_t kStdFontClass[16] = {0x03, 0x52, 0xE3, 0x0B, 0x91, 0x8F, 0xCE, 0x11,
                                            0x9D, 0xE3, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51};

ComPtr<IStream> memory_stream(const Bytes& b = {})
{
    ComPtr<IStream> s;
    platform::create_memory_stream(b.data(), b.size(), s.put());
    return s;
}

ComPtr<IFont> make_font(const char16_t* name, LONGLONG size, SHORT weight, SHORT charset, BOOL italic = FALSE,
                        BOOL underline = FALSE, BOOL strike = FALSE)
{
    FONTDESC fd{};
    fd.cbSizeofstruct = sizeof(FONTDESC);
    std::u16string n = name;
    fd.lpstrName = n.data();
    fd.cySize.int64 = size;
    fd.sWeight = weight;
    fd.sCharset = charset;
    fd.fItalic = italic;
    fd.fUnderline = underline;
    fd.fStrikethrough = strike;
    ComPtr<IFont> f;
    EXPECT_EQ(OleCreateFontIndirect(&fd, IID_IFont, f.put_void()), S_OK);
    return f;
}

Bytes save_to_stream(IUnknown* obj)
{
    auto s = memory_stream();
    ComPtr<IPersistStream> ps;
    EXPECT_EQ(obj->QueryInterface(IID_IPersistStream, ps.put_void()), S_OK);
    EXPECT_EQ(OleSaveToStream(ps.get(), s.get()), S_OK);
    return read_all(s.get());
}

Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

const Bytes kClass(kStdFontClass, kStdFontClass + 16);

}  // namespace

TEST(StdFont, PersistedFormHasItsDocumentedBytes)
{
    struct Case {
        ComPtr<IFont> font;
        Bytes expected;
    } cases[] = {
        // 8.25 pt, weight 400, charset 0.
        {make_font(u"Tahoma", 82500, 400, 0),
         cat({kClass,
              {0x01, 0x00, 0x00, 0x00, 0x90, 0x01, 0x44, 0x42, 0x01, 0x00, 0x06, 'T', 'a', 'h', 'o', 'm', 'a'}})},
        // A Japanese face in CP932, 18 pt, charset 128, underlined.
        {make_font(u"ＭＳ Ｐ明朝", 180000, 400, 128, FALSE, TRUE),
         cat({kClass, {0x01, 0x80, 0x00, 0x04, 0x90, 0x01, 0x20, 0xBF, 0x02, 0x00, 0x0B,
                       0x82, 0x6C, 0x82, 0x72, 0x20, 0x82, 0x6F, 0x96, 0xBE, 0x92, 0xA9}})},
        // Bold, italic and struck through: flags 0x01 | 0x02 | 0x08, the weight 700 beside them.
        {make_font(u"A", 100000, 700, 1, TRUE, FALSE, TRUE),
         cat({kClass, {0x01, 0x01, 0x00, 0x0B, 0xBC, 0x02, 0xA0, 0x86, 0x01, 0x00, 0x01, 'A'}})},
        // Face names longer than a GDI face name are kept whole: 34 bytes, and 40 bytes of CP932.
        {make_font(u"abcdefghijklmnopqrstuvwxyzABCDEFGH", 100000, 400, 0),
         cat({kClass,
              {0x01, 0x00, 0x00, 0x00, 0x90, 0x01, 0xA0, 0x86, 0x01, 0x00, 0x22},
              Bytes{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p', 'q',
                    'r', 's', 't', 'u', 'v', 'w', 'x', 'y', 'z', 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}})},
        {make_font(u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJ明朝", 100000, 400, 128),
         cat({kClass,
              {0x01, 0x80, 0x00, 0x00, 0x90, 0x01, 0xA0, 0x86, 0x01, 0x00, 0x28},
              Bytes{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i',  'j',  'k',  'l', 'm', 'n',
                    'o', 'p', 'q', 'r', 's', 't', 'u', 'v', 'w',  'x',  'y',  'z', 'A', 'B',
                    'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 0x96, 0xBE, 0x92, 0xA9}})},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        auto& c = cases[i];
        const Bytes bytes = save_to_stream(c.font.get());
        EXPECT_EQ(bytes, c.expected) << i;
        auto s = memory_stream(bytes);
        ComPtr<IFont> back;
        ASSERT_EQ(OleLoadFromStream(s.get(), IID_IFont, back.put_void()), S_OK);
        EXPECT_EQ(back->IsEqual(c.font.get()), S_OK) << i;
    }

    // Only a name beyond what the length byte counts (255 bytes) is cut, never inside a
    // double-byte character.
    const std::u16string long_name = std::u16string(254, u'a') + u"明朝";
    const Bytes cut = save_to_stream(make_font(long_name.c_str(), 100000, 400, 128).get());
    ASSERT_EQ(cut.size(), 16u + 11 + 254);
    EXPECT_EQ(cut[16 + 10], 254);
    EXPECT_EQ(cut.back(), 'a');

    // A stream that sets the bold bit over a normal weight reads as bold; the unused high bits
    // are ignored.
    auto s = memory_stream(cat({kClass, {0x01, 0x00, 0x00, 0xF1, 0x90, 0x01, 0xA0, 0x86, 0x01, 0x00, 0x01, 'A'}}));
    ComPtr<IFont> bold;
    ASSERT_EQ(OleLoadFromStream(s.get(), IID_IFont, bold.put_void()), S_OK);
    EXPECT_EQ(bold->IsEqual(make_font(u"A", 100000, 700, 0).get()), S_OK);

    // Sizes above 65535 points do not fit the persisted form.
    CY big{};
    big.int64 = 655350001;
    EXPECT_EQ(bold->put_Size(big), CTL_E_INVALIDPROPERTYVALUE);
    big.int64 = 655350000;
    EXPECT_EQ(bold->put_Size(big), S_OK);
}

TEST(StdFont, AFaceWhoseBytesMakeNoCharacterIsSavedAsItWasRead)
{
    // "ＭＳ " then a lead byte whose trail is '*', then "明朝": it reads with U+FFFD for the
    // broken character. Saved untouched, or cloned, it keeps the file's bytes; renamed, the new
    // name is written.
    const Bytes face{0x82, 0x6C, 0x82, 0x72, 0x20, 0x82, '*', 0x96, 0xBE, 0x92, 0xA9};
    const Bytes stored = cat({kClass, {0x01, 0x80, 0x00, 0x00, 0x90, 0x01, 0xA0, 0x86, 0x01, 0x00,
                                       static_cast<std::uint8_t>(face.size())},
                              face});
    auto s = memory_stream(stored);
    ComPtr<IFont> f;
    ASSERT_EQ(OleLoadFromStream(s.get(), IID_IFont, f.put_void()), S_OK);
    platform::Bstr name;
    ASSERT_EQ(f->get_Name(name.put()), S_OK);
    EXPECT_EQ(name.str(), u"ＭＳ \uFFFD*明朝");
    EXPECT_EQ(save_to_stream(f.get()), stored);
    ComPtr<IFont> copy;
    ASSERT_EQ(f->Clone(copy.put()), S_OK);
    EXPECT_EQ(save_to_stream(copy.get()), stored);

    f->put_Name(platform::Bstr(u"ＭＳ 明朝").get());
    const Bytes renamed = save_to_stream(f.get());
    EXPECT_EQ(Bytes(renamed.begin() + 16 + 11, renamed.end()),
              (Bytes{0x82, 0x6C, 0x82, 0x72, 0x20, 0x96, 0xBE, 0x92, 0xA9}));
}

TEST(StdFont, BoldFlagAndWeightAgreeOnSaveAndLoad)
{
    // Saving: the flag byte's bold bit is set exactly when the weight reads as bold, and the
    // weight itself is kept; the font reloads with the same weight and boldness.
    struct SaveCase {
        SHORT weight;
        bool bold;
    } saves[] = {{0, false},  {100, false}, {400, false}, {550, false}, {551, true},
                 {600, true}, {700, true},  {800, true},  {1000, true}};
    for (const auto& c : saves) {
        auto f = make_font(u"A", 100000, c.weight, 0, FALSE, TRUE);
        const Bytes bytes = save_to_stream(f.get());
        ASSERT_EQ(bytes.size(), 16u + 12) << c.weight;
        EXPECT_EQ(bytes[16 + 3], (c.bold ? 0x01 : 0x00) | 0x04) << c.weight;
        EXPECT_EQ(bytes[16 + 4] | (bytes[16 + 5] << 8), c.weight) << c.weight;
        auto s = memory_stream(bytes);
        ComPtr<IFont> back;
        ASSERT_EQ(OleLoadFromStream(s.get(), IID_IFont, back.put_void()), S_OK);
        BOOL b = !c.bold;
        SHORT w = -1;
        back->get_Bold(&b);
        back->get_Weight(&w);
        EXPECT_EQ(b != FALSE, c.bold) << c.weight;
        EXPECT_EQ(w, c.weight) << c.weight;
        EXPECT_EQ(back->IsEqual(f.get()), S_OK) << c.weight;
    }

    // Loading: a bold weight stays as it is with or without the bit (earlier files left it
    // clear); the bit over a normal weight makes the font bold at 700.
    struct LoadCase {
        std::uint8_t flags;
        SHORT weight;
        SHORT loaded;
    } loads[] = {{0x00, 400, 400}, {0x00, 700, 700}, {0x01, 700, 700}, {0x01, 400, 700},
                 {0x01, 0, 700},   {0x01, 900, 900}, {0x00, 600, 600}, {0x01, 550, 700}};
    for (const auto& c : loads) {
        auto s = memory_stream(cat({kClass,
                                    {0x01, 0x00, 0x00, c.flags, static_cast<std::uint8_t>(c.weight),
                                     static_cast<std::uint8_t>(c.weight >> 8), 0xA0, 0x86, 0x01, 0x00, 0x01, 'A'}}));
        ComPtr<IFont> f;
        ASSERT_EQ(OleLoadFromStream(s.get(), IID_IFont, f.put_void()), S_OK);
        BOOL b = FALSE;
        SHORT w = -1;
        f->get_Bold(&b);
        f->get_Weight(&w);
        EXPECT_EQ(w, c.loaded) << int(c.flags) << ' ' << c.weight;
        EXPECT_EQ(b != FALSE, c.loaded > 550) << int(c.flags) << ' ' << c.weight;
    }

    // Bold set through the property is written with the bit; cleared, the bit goes too.
    auto f = make_font(u"A", 100000, 400, 0);
    f->put_Bold(TRUE);
    EXPECT_EQ(save_to_stream(f.get())[16 + 3], 0x01);
    f->put_Bold(FALSE);
    EXPECT_EQ(save_to_stream(f.get())[16 + 3], 0x00);
}

TEST(StdFont, PropertiesDispatchAndLoadErrors)
{
    auto f = make_font(u"ＭＳ Ｐゴシック", 90000, 400, 128);
    BOOL b = TRUE;
    ASSERT_EQ(f->get_Bold(&b), S_OK);
    EXPECT_FALSE(b);
    ASSERT_EQ(f->put_Bold(TRUE), S_OK);
    SHORT w = 0;
    f->get_Weight(&w);
    EXPECT_EQ(w, 700);
    ComPtr<IFont> clone;
    ASSERT_EQ(f->Clone(clone.put()), S_OK);
    EXPECT_EQ(clone->IsEqual(f.get()), S_OK);
    clone->put_Italic(TRUE);
    EXPECT_EQ(clone->IsEqual(f.get()), S_FALSE);
    HFONT h = nullptr;
    ASSERT_EQ(f->get_hFont(&h), S_OK);
    EXPECT_NE(h, nullptr);

    // Through IFontDisp, as property pages and scripts use it.
    ComPtr<IDispatch> disp;
    ASSERT_EQ(f->QueryInterface(IID_IFontDisp, disp.put_void()), S_OK);
    VARIANT v;
    VariantInit(&v);
    ASSERT_EQ(platform::dispatch_get_property(disp.get(), DISPID_FONT_BOLD, &v), S_OK);
    EXPECT_EQ(v.vt, VT_BOOL);
    EXPECT_EQ(v.boolVal, VARIANT_TRUE);
    VARIANT size;
    VariantInit(&size);
    size.vt = VT_I4;
    size.lVal = 12;
    ASSERT_EQ(platform::dispatch_put_property(disp.get(), DISPID_FONT_SIZE, size), S_OK);
    CY cy{};
    f->get_Size(&cy);
    EXPECT_EQ(cy.int64, 120000);
    DISPID id = 0;
    ASSERT_EQ(platform::dispatch_get_id(disp.get(), u"Charset", &id), S_OK);
    EXPECT_EQ(id, DISPID_FONT_CHARSET);

    FONTDESC bad{};
    bad.cbSizeofstruct = 32;
    ComPtr<IFont> none;
    EXPECT_EQ(OleCreateFontIndirect(&bad, IID_IFont, none.put_void()), E_INVALIDARG);

    // A damaged stream leaves the font as it was.
    ComPtr<IPersistStream> ps;
    ASSERT_EQ(f->QueryInterface(IID_IPersistStream, ps.put_void()), S_OK);
    for (const Bytes& damaged : {Bytes{0x02, 0, 0, 0, 0x90, 1, 0, 0, 0, 0, 0}, Bytes{0x01, 0, 0},
                                 Bytes{0x01, 0, 0, 0, 0x90, 1, 0, 0, 0, 0, 10, 'a'}}) {
        auto s = memory_stream(damaged);
        EXPECT_EQ(ps->Load(s.get()), E_FAIL);
        platform::Bstr name;
        f->get_Name(name.put());
        EXPECT_EQ(name.str(), u"ＭＳ Ｐゴシック");
    }
}

TEST(VariantStream, FormsAndRoundTrips)
{
    struct Case {
        VARIANT v;
        Bytes expected;
    };
    VARIANT i2{}, b{}, bstr{}, nullbstr{}, r8{}, ui4{}, nulldisp{};
    i2.vt = VT_I2;
    i2.iVal = 5;
    b.vt = VT_BOOL;
    b.boolVal = VARIANT_TRUE;
    bstr.vt = VT_BSTR;
    bstr.bstrVal = SysAllocString(u"ab");
    nullbstr.vt = VT_BSTR;
    r8.vt = VT_R8;
    r8.dblVal = 0.5;
    ui4.vt = VT_UI4;
    ui4.ulVal = 0x00FF0000;
    nulldisp.vt = VT_DISPATCH;
    const Case cases[] = {
        {i2, {0x02, 0x00, 0x05, 0x00}},
        {b, {0x0B, 0x00, 0xFF, 0xFF}},
        {bstr, {0x08, 0x00, 0x06, 0x00, 0x00, 0x00, 'a', 0x00, 'b', 0x00, 0x00, 0x00}},
        {nullbstr, {0x08, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {r8, {0x05, 0x00, 0, 0, 0, 0, 0, 0, 0xE0, 0x3F}},
        {ui4, {0x13, 0x00, 0x00, 0x00, 0xFF, 0x00}},
        {nulldisp, cat({{0x09, 0x00}, Bytes(16, 0)})},
    };
    for (const Case& c : cases) {
        auto s = memory_stream();
        ASSERT_EQ(platform::write_variant_to_stream(c.v, s.get()), S_OK);
        EXPECT_EQ(read_all(s.get()), c.expected) << c.v.vt;
        s->Seek(platform::make_large(0), STREAM_SEEK_SET, nullptr);
        VARIANT back;
        VariantInit(&back);
        ASSERT_EQ(platform::read_variant_from_stream(s.get(), &back), S_OK);
        EXPECT_EQ(back.vt, c.v.vt);
        if (c.v.vt == VT_BSTR)
            EXPECT_EQ(platform::bstr_view(back.bstrVal), platform::bstr_view(c.v.bstrVal));
        else
            EXPECT_EQ(back.llVal & 0xFFFFFFFFFFFF, c.v.llVal & 0xFFFFFFFFFFFF);
        VariantClear(&back);
    }
    VariantClear(&bstr);

    // The property-map block of a form: version 0x300, then a font as VT_DISPATCH.
    auto font = make_font(u"Tahoma", 82500, 400, 0);
    VARIANT entries[2];
    VariantInit(&entries[0]);
    entries[0].vt = VT_DISPATCH;
    font->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&entries[0].pdispVal));
    VariantInit(&entries[1]);
    entries[1].vt = VT_I4;
    entries[1].lVal = -1;
    auto s = memory_stream();
    ASSERT_EQ(platform::write_property_map(s.get(), 0x300, entries), S_OK);
    const Bytes bytes = read_all(s.get());
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 6), (Bytes{0x00, 0x03, 0x00, 0x00, 0x09, 0x00}));
    EXPECT_EQ(Bytes(bytes.begin() + 6, bytes.begin() + 22), kClass);
    VARIANT back[2];
    VariantInit(&back[0]);
    VariantInit(&back[1]);
    DWORD version = 0;
    s->Seek(platform::make_large(0), STREAM_SEEK_SET, nullptr);
    ASSERT_EQ(platform::read_property_map(s.get(), 0x300, back, &version), S_OK);
    EXPECT_EQ(version, 0x300u);
    ASSERT_EQ(back[0].vt, VT_DISPATCH);
    ComPtr<IFont> loaded;
    ASSERT_EQ(back[0].pdispVal->QueryInterface(IID_IFont, loaded.put_void()), S_OK);
    EXPECT_EQ(loaded->IsEqual(font.get()), S_OK);
    EXPECT_EQ(back[1].lVal, -1);
    VariantClear(&back[0]);
    s->Seek(platform::make_large(0), STREAM_SEEK_SET, nullptr);
    EXPECT_EQ(platform::read_property_map(s.get(), 0x2FF, back, &version), E_FAIL);  // newer than the reader
    VariantClear(&entries[0]);
}

TEST(OlePersist, AllowListRefusesOtherClassesBeforeCreatingThem)
{
    const Bytes font_stream = save_to_stream(make_font(u"A", 10000, 400, 0).get());
    const CLSID only_picture[] = {CLSID_StdPicture};
    auto s = memory_stream(font_stream);
    ComPtr<IUnknown> obj;
    EXPECT_EQ(platform::ole_load_from_stream(s.get(), IID_IUnknown, only_picture, obj.put_void()), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(obj, nullptr);
    const CLSID only_font[] = {CLSID_StdFont};
    s = memory_stream(font_stream);
    EXPECT_EQ(platform::ole_load_from_stream(s.get(), IID_IUnknown, only_font, obj.put_void()), S_OK);
    s = memory_stream(cat({Bytes(16, 0)}));
    EXPECT_EQ(OleLoadFromStream(s.get(), IID_IUnknown, obj.put_void()), REGDB_E_CLASSNOTREG);  // CLSID_NULL

    // A variant naming a class outside the list fails as a whole: reading on would take the
    // object's data for the next value.
    auto v = memory_stream(cat({{0x09, 0x00}, font_stream}));
    VARIANT out;
    VariantInit(&out);
    EXPECT_EQ(platform::read_variant_from_stream(v.get(), &out, only_picture), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(out.vt, VT_EMPTY);
}

namespace {

// A minimal storage-persisted object for OleSave.
class Doc final : public IPersistStorage {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        *ppv = (riid == IID_IUnknown || riid == IID_IPersist || riid == IID_IPersistStorage) ? this : nullptr;
        return *ppv ? S_OK : E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT GetClassID(CLSID* c) override
    {
        *c = make_guid("11111111-2222-3333-4444-555555555555");
        return S_OK;
    }
    HRESULT IsDirty() override { return S_FALSE; }
    HRESULT InitNew(IStorage*) override { return S_OK; }
    HRESULT Load(IStorage*) override { return S_OK; }
    HRESULT Save(IStorage* stg, BOOL) override { return write_stream(stg, u"Contents", {1, 2, 3}); }
    HRESULT SaveCompleted(IStorage*) override { return S_OK; }
    HRESULT HandsOffStorage() override { return S_OK; }
};

}  // namespace

TEST(OlePersist, SaveWritesClassAndContentsLoadRefusesUnknownClasses)
{
    ComPtr<ILockBytes> lb;
    ASSERT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, lb.put()), S_OK);
    ComPtr<IStorage> stg;
    ASSERT_EQ(StgCreateDocfileOnILockBytes(lb.get(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, stg.put()),
              S_OK);
    Doc doc;
    ASSERT_EQ(OleSave(&doc, stg.get(), FALSE), S_OK);
    CLSID c{};
    ReadClassStg(stg.get(), &c);
    EXPECT_EQ(c, make_guid("11111111-2222-3333-4444-555555555555"));
    EXPECT_EQ(read_stream(stg.get(), u"Contents"), (Bytes{1, 2, 3}));
    ComPtr<IUnknown> obj;
    const CLSID only_font[] = {CLSID_StdFont};
    EXPECT_EQ(platform::ole_load(stg.get(), IID_IUnknown, only_font, obj.put_void()), REGDB_E_CLASSNOTREG);
    ASSERT_EQ(WriteClassStg(stg.get(), CLSID_StdFont), S_OK);
    EXPECT_EQ(platform::ole_load(stg.get(), IID_IUnknown, only_font, obj.put_void()),
              E_NOINTERFACE);  // no storage face
}

namespace {

Bytes encode(const QImage& img, const char* format)
{
    QByteArray data;
    QBuffer buf(&data);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return Bytes(data.begin(), data.end());
}

}  // namespace

TEST(StdPicture, LoadsFormatsAndKeepsTheirBytes)
{
    QImage img(48, 24, QImage::Format_RGB32);
    img.fill(qRgb(255, 0, 0));
    // Qt writes no GIF; this one is a 1 by 1 image written by hand.
    const Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0,    0,    0xFF, 0xFF, 0xFF, 0,  0,
                       0,   ',', 0,   0,   0,   0,   1, 0, 1, 0, 0,    0x02, 0x02, 0x44, 0x01, 0x00, ';'};
    struct Case {
        const char* format;
        Bytes file;
        LONG width, height;
    } cases[] = {
        {"BMP", encode(img, "BMP"), 1270, 635},  // 48 by 24 pixels at 96 per inch
        {"PNG", encode(img, "PNG"), 1270, 635}, {"JPG", encode(img, "JPG"), 1270, 635},
        {"ICO", encode(img, "ICO"), 1270, 635}, {"GIF", gif, 26, 26},
    };
    for (const Case& c : cases) {
        const char* format = c.format;
        const Bytes& file = c.file;
        SCOPED_TRACE(format);
        ASSERT_FALSE(file.empty());
        auto s = memory_stream(file);
        ComPtr<IPicture> pic;
        ASSERT_EQ(OleLoadPicture(s.get(), 0, FALSE, IID_IPicture, pic.put_void()), S_OK);
        SHORT type = 0;
        OLE_XSIZE_HIMETRIC w = 0;
        OLE_YSIZE_HIMETRIC h = 0;
        pic->get_Type(&type);
        pic->get_Width(&w);
        pic->get_Height(&h);
        EXPECT_EQ(type, std::string(format) == "ICO" ? PICTYPE_ICON : PICTYPE_BITMAP);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);

        // The persisted form: tag, size, the file's own bytes; it loads back.
        ComPtr<IPersistStream> ps;
        ASSERT_EQ(pic->QueryInterface(IID_IPersistStream, ps.put_void()), S_OK);
        auto out = memory_stream();
        ASSERT_EQ(ps->Save(out.get(), TRUE), S_OK);
        const Bytes saved = read_all(out.get());
        const auto n = static_cast<std::uint32_t>(file.size());
        EXPECT_EQ(saved, cat({{0x6C, 0x74, 0x00, 0x00, static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                               static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 24)},
                              file}));
        out->Seek(platform::make_large(0), STREAM_SEEK_SET, nullptr);
        ComPtr<IPictureDisp> again;
        ASSERT_EQ(OleLoadPicture(out.get(), 0, FALSE, IID_IPictureDisp, again.put_void()), S_OK);
        auto file_out = memory_stream();
        LONG cb = 0;
        ASSERT_EQ(pic->SaveAsFile(file_out.get(), TRUE, &cb), S_OK);
        EXPECT_EQ(cb, static_cast<LONG>(file.size()));
        EXPECT_EQ(read_all(file_out.get()), file);
    }
}

TEST(StdPicture, RefusesWhatIsNotAPicture)
{
    const Bytes cases[] = {
        {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'},
        {0x6C, 0x74, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x7F, 'B', 'M'},  // size beyond the stream
        {'B', 'M', 0x10},
        {},
    };
    for (const Bytes& b : cases) {
        auto s = memory_stream(b);
        ComPtr<IPicture> pic;
        EXPECT_TRUE(FAILED(OleLoadPicture(s.get(), 0, FALSE, IID_IPicture, pic.put_void())));
        EXPECT_EQ(pic, nullptr);
    }
}

TEST(StdPicture, PersistedBitmapsDrawTheirPixelsAndSaveBackAsTheyCame)
{
    // Read back from the persisted form, a bitmap is sized from its header and decoded when first
    // drawn.
    QImage img(6, 6, QImage::Format_RGB32);
    img.fill(qRgb(0, 160, 0));
    for (const char* format : {"BMP", "PNG", "JPG"}) {
        SCOPED_TRACE(format);
        const Bytes file = encode(img, format);
        const auto n = static_cast<std::uint32_t>(file.size());
        const Bytes persisted = cat({{0x6C, 0x74, 0x00, 0x00, static_cast<std::uint8_t>(n),
                                      static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n >> 16),
                                      static_cast<std::uint8_t>(n >> 24)},
                                     file});
        auto s = memory_stream(persisted);
        ComPtr<IPicture> pic;
        ASSERT_EQ(OleLoadPicture(s.get(), 0, FALSE, IID_IPicture, pic.put_void()), S_OK);
        OLE_XSIZE_HIMETRIC w = 0;
        OLE_YSIZE_HIMETRIC h = 0;
        pic->get_Width(&w);
        pic->get_Height(&h);
        EXPECT_EQ(w, 159);  // 6 pixels at 96 per inch
        EXPECT_EQ(h, 159);
        QImage canvas(8, 8, QImage::Format_RGB32);
        canvas.fill(qRgb(255, 255, 255));
        HDC dc = platform::CreateDCForPaintDevice(&canvas);
        EXPECT_EQ(pic->Render(dc, 1, 1, 6, 6, 0, h, w, -h, nullptr), S_OK);
        DeleteDC(dc);
        EXPECT_NEAR(qGreen(canvas.pixel(3, 3)), 160, 8);  // JPEG is near
        EXPECT_LT(qRed(canvas.pixel(3, 3)), 16);
        EXPECT_EQ(canvas.pixel(0, 0), qRgb(255, 255, 255));
        ComPtr<IPersistStream> ps;
        ASSERT_EQ(pic->QueryInterface(IID_IPersistStream, ps.put_void()), S_OK);
        auto out = memory_stream();
        ASSERT_EQ(ps->Save(out.get(), TRUE), S_OK);
        EXPECT_EQ(read_all(out.get()), persisted);
    }
}

TEST(StdPicture, FromABitmapHandleAndRendered)
{
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(qRgb(0, 0, 255));
    HBITMAP bmp = platform::CreateBitmapFromImage(img);
    PICTDESC pd{};
    pd.cbSizeofstruct = sizeof(PICTDESC);
    pd.picType = PICTYPE_BITMAP;
    pd.bmp.hbitmap = bmp;
    ComPtr<IPicture> pic;
    ASSERT_EQ(OleCreatePictureIndirect(&pd, IID_IPicture, TRUE, pic.put_void()), S_OK);
    OLE_HANDLE handle = 0;
    ASSERT_EQ(pic->get_Handle(&handle), S_OK);
    EXPECT_NE(platform::picture_bitmap(handle), nullptr);

    // Through IPictureDisp the handle is a signed 32-bit value and the properties are read-only.
    ComPtr<IDispatch> disp;
    ASSERT_EQ(pic->QueryInterface(IID_IPictureDisp, disp.put_void()), S_OK);
    VARIANT v;
    VariantInit(&v);
    ASSERT_EQ(platform::dispatch_get_property(disp.get(), 0, &v), S_OK);
    EXPECT_EQ(v.vt, VT_I4);
    EXPECT_EQ(static_cast<OLE_HANDLE>(v.lVal), handle);
    ASSERT_EQ(platform::dispatch_get_property(disp.get(), 3, &v), S_OK);
    EXPECT_EQ(v.vt, VT_I2);
    EXPECT_EQ(v.iVal, PICTYPE_BITMAP);
    EXPECT_EQ(platform::dispatch_put_property(disp.get(), 4, v), DISP_E_MEMBERNOTFOUND);

    QImage canvas(8, 8, QImage::Format_RGB32);
    canvas.fill(qRgb(255, 255, 255));
    HDC dc = platform::CreateDCForPaintDevice(&canvas);
    OLE_XSIZE_HIMETRIC w = 0;
    OLE_YSIZE_HIMETRIC h = 0;
    pic->get_Width(&w);
    pic->get_Height(&h);
    ASSERT_EQ(pic->Render(dc, 2, 2, 4, 4, 0, h, w, -h, nullptr), S_OK);
    DeleteDC(dc);
    EXPECT_EQ(canvas.pixel(3, 3), qRgb(0, 0, 255));
    EXPECT_EQ(canvas.pixel(0, 0), qRgb(255, 255, 255));
}

TEST(StdPicture, MetafileDrawingFarBeyondAnIntKeepsTheLargestSize)
{
    // A damaged metafile that draws at coordinates further apart than an int can measure: its
    // size is kept at the largest a LONG holds rather than wrapped.
    const Bytes emf = file_bytes(std::filesystem::path(platform::testing::source_path(SUITE_TEST_SOURCE_DIR)) /
                                 "tests/data/emf_far_bounds.emf");
    ASSERT_FALSE(emf.empty());
    auto s = memory_stream(emf);
    ComPtr<IPicture> pic;
    ASSERT_EQ(OleLoadPicture(s.get(), 0, FALSE, IID_IPicture, pic.put_void()), S_OK);
    OLE_XSIZE_HIMETRIC w = -1;
    OLE_YSIZE_HIMETRIC h = -1;
    pic->get_Width(&w);
    pic->get_Height(&h);
    EXPECT_EQ(w, std::numeric_limits<LONG>::max());
    EXPECT_EQ(h, std::numeric_limits<LONG>::max());
}

TEST(StdPicture, EmptyAndMetafilePicturesLoadBackWhatTheySaved)
{
    // An empty picture saves as the header with size 0 and loads back empty.
    PICTDESC none{};
    none.cbSizeofstruct = sizeof(PICTDESC);
    none.picType = PICTYPE_NONE;
    ComPtr<IPicture> empty;
    ASSERT_EQ(OleCreatePictureIndirect(&none, IID_IPicture, TRUE, empty.put_void()), S_OK);
    const Bytes saved_empty = save_to_stream(empty.get());
    EXPECT_EQ(Bytes(saved_empty.begin() + 16, saved_empty.end()), (Bytes{0x6C, 0x74, 0, 0, 0, 0, 0, 0}));
    auto s = memory_stream(saved_empty);
    ComPtr<IPicture> back;
    ASSERT_EQ(OleLoadFromStream(s.get(), IID_IPicture, back.put_void()), S_OK);
    SHORT type = -1;
    back->get_Type(&type);
    EXPECT_EQ(type, PICTYPE_NONE);

    // A metafile picture reads back as a metafile of the same size.
    HDC mdc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(mdc, nullptr);
    Rectangle(mdc, 0, 0, 40, 20);
    PICTDESC pd{};
    pd.cbSizeofstruct = sizeof(PICTDESC);
    pd.picType = PICTYPE_ENHMETAFILE;
    pd.emf.hemf = CloseEnhMetaFile(mdc);
    ComPtr<IPicture> meta;
    ASSERT_EQ(OleCreatePictureIndirect(&pd, IID_IPicture, TRUE, meta.put_void()), S_OK);
    s = memory_stream(save_to_stream(meta.get()));
    ComPtr<IPicture> meta_back;
    ASSERT_EQ(OleLoadFromStream(s.get(), IID_IPicture, meta_back.put_void()), S_OK);
    meta_back->get_Type(&type);
    EXPECT_EQ(type, PICTYPE_ENHMETAFILE);
    OLE_XSIZE_HIMETRIC w0 = 0, w1 = 0;
    meta->get_Width(&w0);
    meta_back->get_Width(&w1);
    EXPECT_EQ(w1, w0);
    EXPECT_EQ(save_to_stream(meta_back.get()), save_to_stream(meta.get()));
}

TEST(StdPicture, LargePictureKeptInACompoundStreamsMemoryOutlivesLaterWrites)
{
    // A picture of more than 64 KB read from a compound file's stream keeps the stream's bytes
    // rather than a copy; what is written to the stream afterwards does not reach it.
    QImage img(200, 120, QImage::Format_RGB32);
    img.fill(qRgb(0, 0, 200));
    const Bytes file = encode(img, "BMP");
    ASSERT_GE(file.size(), 64u * 1024);
    const auto n = static_cast<std::uint32_t>(file.size());
    const Bytes persisted = cat({{0x6C, 0x74, 0x00, 0x00, static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                                  static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 24)},
                                 file});
    const Bytes after = {0xDE, 0xC0, 0xED, 0xFE};

    ComPtr<ILockBytes> lb;
    ASSERT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, lb.put()), S_OK);
    ComPtr<IStorage> stg;
    ASSERT_EQ(StgCreateDocfileOnILockBytes(lb.get(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, stg.put()),
              S_OK);
    ASSERT_EQ(write_stream(stg.get(), u"Contents", cat({persisted, after})), S_OK);
    ComPtr<IStream> s;
    ASSERT_EQ(stg->OpenStream(u"Contents", nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, s.put()), S_OK);

    // The stream hands out a large run but not a small part of its memory, and moves only when it does.
    ComPtr<IStreamBytesSharer> sharer;
    ASSERT_EQ(s->QueryInterface(IID_IStreamBytesSharer, sharer.put_void()), S_OK);
    platform::SharedBytes small;
    EXPECT_EQ(sharer->ShareBytes(16, &small), S_FALSE);
    EXPECT_FALSE(small.keep);
    ULARGE_INTEGER at{};
    ASSERT_EQ(s->Seek(LARGE_INTEGER{}, STREAM_SEEK_CUR, &at), S_OK);
    EXPECT_EQ(at.QuadPart, 0u);
    platform::SharedBytes whole;
    ASSERT_EQ(sharer->ShareBytes(persisted.size(), &whole), S_OK);
    ASSERT_EQ(whole.size, persisted.size());
    EXPECT_EQ(Bytes(whole.data, whole.data + whole.size), persisted);
    ASSERT_EQ(s->Seek(LARGE_INTEGER{}, STREAM_SEEK_CUR, &at), S_OK);
    EXPECT_EQ(at.QuadPart, persisted.size());
    ASSERT_EQ(s->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr), S_OK);

    ComPtr<IPicture> pic;
    ASSERT_EQ(OleLoadPicture(s.get(), 0, FALSE, IID_IPicture, pic.put_void()), S_OK);
    Bytes rest(4);
    ULONG got = 0;
    ASSERT_EQ(s->Read(rest.data(), 4, &got), S_OK);
    EXPECT_EQ(rest, after);  // the stream went on right after the picture

    // The stream's bytes written over, then the picture drawn and saved.
    ASSERT_EQ(s->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr), S_OK);
    const Bytes zeros(persisted.size(), 0);
    ASSERT_EQ(s->Write(zeros.data(), static_cast<ULONG>(zeros.size()), &got), S_OK);
    QImage canvas(4, 4, QImage::Format_RGB32);
    canvas.fill(qRgb(255, 255, 255));
    HDC dc = platform::CreateDCForPaintDevice(&canvas);
    OLE_XSIZE_HIMETRIC w = 0;
    OLE_YSIZE_HIMETRIC h = 0;
    pic->get_Width(&w);
    pic->get_Height(&h);
    EXPECT_EQ(pic->Render(dc, 0, 0, 4, 4, 0, h, w, -h, nullptr), S_OK);
    DeleteDC(dc);
    EXPECT_EQ(canvas.pixel(2, 2), qRgb(0, 0, 200));
    ComPtr<IPersistStream> ps;
    ASSERT_EQ(pic->QueryInterface(IID_IPersistStream, ps.put_void()), S_OK);
    auto out = memory_stream();
    ASSERT_EQ(ps->Save(out.get(), TRUE), S_OK);
    EXPECT_EQ(read_all(out.get()), persisted);
    EXPECT_EQ(Bytes(whole.data, whole.data + whole.size), persisted);
    sharer.reset();
    s.reset();
    EXPECT_EQ(read_stream(stg.get(), u"Contents"), cat({zeros, after}));
}
