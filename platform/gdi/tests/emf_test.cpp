// Enhanced-metafile bytes: the records a metafile DC writes, reading them back and playing them,
// and refusing damaged input.
#include <QFile>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "gdi_test_util.h"

namespace {

using Bytes = std::vector<BYTE>;

std::uint32_t u32(const Bytes& b, size_t at)
{
    return static_cast<std::uint32_t>(b.at(at)) | (static_cast<std::uint32_t>(b.at(at + 1)) << 8) |
           (static_cast<std::uint32_t>(b.at(at + 2)) << 16) | (static_cast<std::uint32_t>(b.at(at + 3)) << 24);
}
std::int32_t i32(const Bytes& b, size_t at)
{
    return static_cast<std::int32_t>(u32(b, at));
}
std::int16_t i16(const Bytes& b, size_t at)
{
    return static_cast<std::int16_t>(b.at(at) | (b.at(at + 1) << 8));
}
void put32(Bytes& b, size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.at(at + static_cast<size_t>(i)) = static_cast<BYTE>(v >> (8 * i));
}

Bytes bits_of(HENHMETAFILE emf)
{
    const UINT n = GetEnhMetaFileBits(emf, 0, nullptr);
    Bytes b(n);
    if (n) {
        EXPECT_EQ(GetEnhMetaFileBits(emf, n, b.data()), n);
    }
    return b;
}

struct Rec {
    std::uint32_t type;
    size_t at;
    std::uint32_t size;
};

// The records in order, with where each starts.
std::vector<Rec> records(const Bytes& b)
{
    std::vector<Rec> out;
    for (size_t at = 0; at + 8 <= b.size();) {
        out.push_back({u32(b, at), at, u32(b, at + 4)});
        if (out.back().size < 8) break;
        at += out.back().size;
    }
    return out;
}

const Rec* find(const std::vector<Rec>& recs, std::uint32_t type, int nth = 0)
{
    for (const Rec& r : recs)
        if (r.type == type && nth-- == 0) return &r;
    return nullptr;
}

// Records `draw` into an enhanced metafile covering w x h pixels of a 96 dpi reference.
HENHMETAFILE record(const std::function<void(HDC)>& draw, int w, int h, LPCWSTR desc = nullptr)
{
    const RECT frame{0, 0, w * 2540 / 96, h * 2540 / 96};
    HDC mdc = CreateEnhMetaFileW(nullptr, nullptr, &frame, desc);
    EXPECT_NE(mdc, nullptr);
    draw(mdc);
    return CloseEnhMetaFile(mdc);
}

TEST(GdiEmf, WritesTheDocumentedHeaderAndRecords)
{
    const std::u16string face16 = u"ＭＳ 明朝";
    const size_t face_len = face16.size();
    HENHMETAFILE emf = record(
        [](HDC dc) {
            HPEN pen = CreatePen(PS_DASH, 2, RGB(255, 0, 0));
            SelectObject(dc, pen);
            SelectObject(dc, GetStockObject(NULL_BRUSH));
            SetMapMode(dc, MM_ANISOTROPIC);
            SetWindowExtEx(dc, 200, 100, nullptr);
            SetViewportExtEx(dc, 100, 50, nullptr);
            Rectangle(dc, 10, 20, 30, 40);
            MoveToEx(dc, 1, 2, nullptr);
            LineTo(dc, 3, 4);
            const POINT pts[] = {{5, 6}, {-7, 8}, {9, 100000}};
            Polyline(dc, pts, 2);
            Polyline(dc, pts, 3);  // beyond 16 bits: the 32-bit form
            SetTextColor(dc, RGB(1, 2, 3));
            LOGFONTW lf{};
            lf.lfHeight = -16;
            lf.lfWeight = FW_BOLD;
            std::u16string face = u"ＭＳ 明朝";
            face.copy(lf.lfFaceName, face.size());
            HFONT font = CreateFontIndirectW(&lf);
            HGDIOBJ old_font = SelectObject(dc, font);
            TextOutW(dc, 4, 5, u"工程\"x", 4);
            SelectObject(dc, old_font);
            DeleteObject(font);
            DeleteObject(pen);
        },
        96, 48, u"Velta-X\0工程表\0");
    ASSERT_NE(emf, nullptr);
    const Bytes b = bits_of(emf);
    ASSERT_GE(b.size(), 108u);
    EXPECT_EQ(b.size() % 4, 0u);

    // Header: type, size, bounds (device, inclusive), frame (0.01 mm), signature, version,
    // nBytes, nRecords, nHandles, description, device and millimetre sizes, micrometres.
    const auto recs = records(b);
    EXPECT_EQ(u32(b, 0), 1u);
    EXPECT_EQ(i32(b, 24), 0);
    EXPECT_EQ(i32(b, 28), 0);
    EXPECT_EQ(i32(b, 32), 2540);
    EXPECT_EQ(i32(b, 36), 1270);
    EXPECT_EQ(u32(b, 40), 0x464D4520u);
    EXPECT_EQ(u32(b, 44), 0x00010000u);
    EXPECT_EQ(u32(b, 48), b.size());
    EXPECT_EQ(u32(b, 52), recs.size());
    EXPECT_EQ(b[56] | (b[57] << 8), 3) << "slot 0, the pen and the font";
    const std::u16string desc(u"Velta-X\0工程表\0\0", 13);
    ASSERT_EQ(u32(b, 60), desc.size());
    const std::uint32_t off = u32(b, 64);
    ASSERT_EQ(off, 108u);
    for (size_t i = 0; i < 13; ++i)
        EXPECT_EQ(b[off + 2 * i] | (b[off + 2 * i + 1] << 8), desc[i]) << i;
    EXPECT_GT(i32(b, 72), 0);
    EXPECT_EQ(i32(b, 80), std::lround(i32(b, 72) * 25.4 / 96));
    EXPECT_EQ(i32(b, 100), std::lround(i32(b, 72) * 25400.0 / 96));
    // Device bounds of the drawing: the rectangle at half scale starts at (5, 10).
    EXPECT_LE(i32(b, 8), 5);
    EXPECT_LE(i32(b, 12), 10);

    std::vector<std::uint32_t> types;
    for (const Rec& r : recs)
        types.push_back(r.type);
    // Objects are created once and selected by index (stock ones by their flagged index); at
    // the end the stock objects go back in and the created ones are deleted.
    // A scalable mapping mode is followed by the extents it starts with, and every extent
    // change writes both extents as the layer resolved them.
    const std::vector<std::uint32_t> want = {1,  38, 37, 37, 17, 9,  11, 9,  11, 9,  11, 43, 27, 54,
                                             87, 4,  24, 82, 37, 84, 37, 37, 37, 37, 40, 40, 14};
    EXPECT_EQ(types, want);

    const Rec* pen = find(recs, 38);
    ASSERT_NE(pen, nullptr);
    EXPECT_EQ(pen->size, 28u);
    EXPECT_EQ(u32(b, pen->at + 8), 1u);
    EXPECT_EQ(u32(b, pen->at + 12), PS_DASH);
    EXPECT_EQ(i32(b, pen->at + 16), 2);
    EXPECT_EQ(u32(b, pen->at + 24), 0x0000FFu);
    EXPECT_EQ(u32(b, find(recs, 37, 0)->at + 8), 1u);
    EXPECT_EQ(u32(b, find(recs, 37, 1)->at + 8), 0x80000000u | NULL_BRUSH);
    EXPECT_EQ(i32(b, find(recs, 17)->at + 8), MM_ANISOTROPIC);
    EXPECT_EQ(i32(b, find(recs, 9, 1)->at + 8), 200);
    EXPECT_EQ(i32(b, find(recs, 9, 1)->at + 12), 100);
    EXPECT_EQ(i32(b, find(recs, 11, 2)->at + 8), 100);
    EXPECT_EQ(i32(b, find(recs, 11, 2)->at + 12), 50);
    const Rec* rect = find(recs, 43);
    EXPECT_EQ(rect->size, 24u);
    EXPECT_EQ(
        (std::vector<int>{i32(b, rect->at + 8), i32(b, rect->at + 12), i32(b, rect->at + 16), i32(b, rect->at + 20)}),
        (std::vector<int>{10, 20, 30, 40}));
    const Rec* poly = find(recs, 87);
    EXPECT_EQ(poly->size, 28u + 2 * 4);
    EXPECT_EQ(u32(b, poly->at + 24), 2u);
    EXPECT_EQ(i16(b, poly->at + 28), 5);
    EXPECT_EQ(i16(b, poly->at + 34), 8);
    const Rec* poly32 = find(recs, 4);
    EXPECT_EQ(poly32->size, 28u + 3 * 8);
    EXPECT_EQ(i32(b, poly32->at + 28 + 2 * 8 + 4), 100000);
    EXPECT_EQ(u32(b, find(recs, 24)->at + 8), 0x030201u);

    // Text: reference point, character count, the UTF-16 string, and one advance per character.
    const Rec* text = find(recs, 84);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(u32(b, text->at + 24), 1u) << "GM_COMPATIBLE";
    EXPECT_EQ(i32(b, text->at + 36), 4);
    EXPECT_EQ(i32(b, text->at + 40), 5);
    ASSERT_EQ(u32(b, text->at + 44), 4u);
    const std::uint32_t s = u32(b, text->at + 48), dx = u32(b, text->at + 72);
    const std::u16string want_text = u"工程\"x";
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(b[text->at + s + 2 * i] | (b[text->at + s + 2 * i + 1] << 8), want_text[i]);
    ASSERT_LE(dx + 16, text->size);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_GT(i32(b, text->at + dx + 4 * i), 0);

    const Rec* font = find(recs, 82);
    ASSERT_NE(font, nullptr);
    EXPECT_GE(font->size, 12u + 92u);
    EXPECT_EQ(u32(b, font->at + 8), 2u);
    EXPECT_EQ(i32(b, font->at + 12), -16);
    EXPECT_EQ(i32(b, font->at + 28), FW_BOLD);
    EXPECT_EQ(b[font->at + 35], SHIFTJIS_CHARSET);
    for (size_t i = 0; i <= face_len; ++i)
        EXPECT_EQ(b[font->at + 40 + 2 * i] | (b[font->at + 41 + 2 * i] << 8), i < face_len ? face16[i] : 0);
    EXPECT_EQ(u32(b, find(recs, 37, 3)->at + 8), 0x80000000u | SYSTEM_FONT) << "the old font was the stock one";
    EXPECT_EQ(u32(b, find(recs, 40, 0)->at + 8), 1u);
    EXPECT_EQ(u32(b, find(recs, 40, 1)->at + 8), 2u);
    const Rec& eof = recs.back();
    EXPECT_EQ(eof.type, 14u);
    EXPECT_EQ(eof.size, 20u);
    EXPECT_EQ(u32(b, eof.at + 16), 20u);
    DeleteEnhMetaFile(emf);
}

TEST(GdiEmf, SmallMetafileMatchesItsGoldenBytes)
{
    // Against a reference device of fixed metrics the bytes are fully determined; the golden
    // file keeps them from changing by accident (GDI_UPDATE_GOLDENS=1 rewrites it).
    HDC ref = platform::CreateRecordingDC(640, 480, 96);
    const RECT frame{0, 0, 1000, 500};
    HDC dc = CreateEnhMetaFileW(ref, nullptr, &frame, u"gdi\0test\0");
    HPEN pen = CreatePen(PS_SOLID, 3, RGB(0, 128, 255));
    SelectObject(dc, pen);
    SelectObject(dc, GetStockObject(LTGRAY_BRUSH));
    SaveDC(dc);
    SetMapMode(dc, MM_LOMETRIC);
    Ellipse(dc, 10, -10, 200, -150);
    RestoreDC(dc, -1);
    Rectangle(dc, 2, 3, 20, 15);
    SetBkMode(dc, TRANSPARENT);
    MoveToEx(dc, 5, 6, nullptr);
    LineTo(dc, 40, 6);  // no text: its advances would depend on the installed fonts
    HENHMETAFILE emf = CloseEnhMetaFile(dc);
    DeleteObject(pen);
    DeleteDC(ref);
    ASSERT_NE(emf, nullptr);
    const Bytes b = bits_of(emf);
    DeleteEnhMetaFile(emf);
    const QString path = QString::fromStdString(gdi_test::data_path("small.emf"));
    QFile f(path);
    if (gdi_test::updating_goldens()) {
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(b.data()), static_cast<qint64>(b.size()));
        return;
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "missing golden " << path.toStdString();
    const QByteArray golden = f.readAll();
    EXPECT_EQ(Bytes(golden.begin(), golden.end()), b);
}

// Drawing sequences played back from bytes must look like drawing directly.
void shapes(HDC dc)
{
    HPEN pen = ExtCreatePen(
        PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_BEVEL, 3,
        [] {
            static LOGBRUSH lb{BS_SOLID, RGB(0, 0, 200), 0};
            return &lb;
        }(),
        0, nullptr);
    HBRUSH green = CreateSolidBrush(RGB(0, 160, 0));
    HBRUSH hatch = CreateHatchBrush(HS_CROSS, RGB(200, 0, 0));
    HGDIOBJ old_pen = SelectObject(dc, pen);
    HGDIOBJ old_brush = SelectObject(dc, green);
    Rectangle(dc, 10, 10, 60, 50);
    Ellipse(dc, 70, 10, 130, 50);
    SaveDC(dc);
    SelectObject(dc, hatch);
    SetBkMode(dc, TRANSPARENT);
    RoundRect(dc, 140, 10, 185, 50, 12, 12);
    RestoreDC(dc, -1);
    Pie(dc, 10, 60, 60, 110, 60, 85, 35, 60);
    Chord(dc, 70, 60, 120, 110, 120, 85, 70, 85);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    Arc(dc, 130, 60, 180, 110, 180, 85, 130, 85);
    const POINT tri[] = {{10, 140}, {40, 115}, {60, 140}};
    Polygon(dc, tri, 3);
    const POINT bez[] = {{70, 140}, {90, 110}, {110, 140}, {130, 115}};
    PolyBezier(dc, bez, 4);
    MoveToEx(dc, 140, 115, nullptr);
    LineTo(dc, 185, 140);
    PatBlt(dc, 150, 120, 10, 10, BLACKNESS);
    const RECT fill{165, 120, 185, 130}, frame{165, 132, 185, 142}, invert{150, 132, 160, 142}, empty{20, 20, 10, 10};
    FillRect(dc, &fill, hatch);
    FrameRect(dc, &frame, green);
    InvertRect(dc, &invert);
    FillRect(dc, &empty, green);  // inverted: fills nothing
    SelectObject(dc, old_pen);
    SelectObject(dc, old_brush);
    DeleteObject(pen);
    DeleteObject(green);
    DeleteObject(hatch);
}

void mapped(HDC dc)
{
    // Tenth-millimetre units with the y axis up, then text in a chosen font and colour.
    SaveDC(dc);
    SetMapMode(dc, MM_LOMETRIC);
    SetViewportOrgEx(dc, 0, 144, nullptr);
    SelectObject(dc, GetStockObject(GRAY_BRUSH));
    Rectangle(dc, 50, 300, 400, 100);
    RestoreDC(dc, -1);
    LOGFONTW lf{};
    lf.lfHeight = -20;
    lf.lfWeight = FW_BOLD;
    std::u16string face = u"ＭＳ ゴシック";
    face.copy(lf.lfFaceName, face.size());
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(dc, font);
    SetTextColor(dc, RGB(0, 0, 160));
    SetBkMode(dc, TRANSPARENT);
    TextOutW(dc, 100, 20, u"工程表 Plan", 9);
    SelectObject(dc, old);
    DeleteObject(font);
}

void formatted(HDC dc)
{
    // Formatted text, centred on one line and wrapped in a box, in an isotropic mapping.
    SetMapMode(dc, MM_ISOTROPIC);
    SetWindowExtEx(dc, 1000, 1000, nullptr);
    SetViewportExtEx(dc, 192, 200, nullptr);
    LOGFONTW lf{};
    lf.lfHeight = -80;
    std::u16string face = u"ＭＳ Ｐゴシック";
    face.copy(lf.lfFaceName, face.size());
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    RECT one{0, 0, 1000, 200};
    HRGN clip = CreateRectRgn(0, 0, 96, 144);  // device units: the left half
    SelectClipRgn(dc, clip);
    DeleteObject(clip);
    DrawTextW(dc, u"工程表 & \"日程\"", -1, &one, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    SelectClipRgn(dc, nullptr);
    RECT box{50, 250, 600, 700};
    DrawTextW(dc, u"The plan wraps inside its box\r\n第二段落", -1, &box, DT_WORDBREAK | DT_RIGHT);
    RECT calc{0, 0, 10, 10};
    DrawTextW(dc, u"measured only", -1, &calc, DT_CALCRECT);
    SelectObject(dc, old);
    DeleteObject(font);
}

double differing(const QImage& a, const QImage& b)
{
    long long bad = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 40 || std::abs(qGreen(p) - qGreen(q)) > 40 ||
                std::abs(qBlue(p) - qBlue(q)) > 40)
                ++bad;
        }
    return static_cast<double>(bad) / (static_cast<double>(a.width()) * a.height());
}

TEST(GdiEmf, BytesPlayBackLikeTheDirectDrawing)
{
    const struct {
        const char* name;
        void (*draw)(HDC);
        double tolerance;
    } cases[] = {{"shapes", shapes, 0.0005}, {"mapped", mapped, 0.002}, {"formatted", formatted, 0.002}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        constexpr int W = 192, H = 144;
        gdi_test::Surface direct(W, H);
        c.draw(direct.dc);

        HENHMETAFILE emf = record(c.draw, W, H);
        ASSERT_NE(emf, nullptr);
        const Bytes b = bits_of(emf);
        HENHMETAFILE loaded = SetEnhMetaFileBits(static_cast<UINT>(b.size()), b.data());
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(GetObjectType(loaded), OBJ_ENHMETAFILE);
        EXPECT_EQ(bits_of(loaded), b) << "the bytes read are the bytes answered";

        gdi_test::Surface played(W, H);
        const RECT to{0, 0, W, H};
        ASSERT_TRUE(PlayEnhMetaFile(played.dc, loaded, &to));
        EXPECT_LE(differing(direct.image(), played.image()), c.tolerance);
        EXPECT_EQ(gdi_test::ink_box(direct.image()), gdi_test::ink_box(played.image()));

        // Half size: the same drawing, scaled to the destination rectangle.
        gdi_test::Surface half(W / 2, H / 2);
        const RECT small{0, 0, W / 2, H / 2};
        ASSERT_TRUE(PlayEnhMetaFile(half.dc, loaded, &small));
        const QRect full_ink = gdi_test::ink_box(direct.image()), half_ink = gdi_test::ink_box(half.image());
        EXPECT_NEAR(half_ink.left(), full_ink.left() / 2, 2);
        EXPECT_NEAR(half_ink.right(), full_ink.right() / 2, 2);
        EXPECT_NEAR(half_ink.bottom(), full_ink.bottom() / 2, 2);

        // The target's own state is left as it was.
        EXPECT_EQ(GetMapMode(played.dc), MM_TEXT);
        EXPECT_EQ(GetCurrentObject(played.dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
        DeleteEnhMetaFile(loaded);
        DeleteEnhMetaFile(emf);
    }
}

TEST(GdiEmf, PlayingIntoAMetafileKeepsTheDrawingInItsBytes)
{
    HENHMETAFILE inner = record(shapes, 192, 144);
    const Bytes inner_bits = bits_of(inner);
    HENHMETAFILE loaded = SetEnhMetaFileBits(static_cast<UINT>(inner_bits.size()), inner_bits.data());
    ASSERT_NE(loaded, nullptr);
    HENHMETAFILE outer = record(
        [&](HDC dc) {
            const RECT to{0, 0, 192, 144};
            PlayEnhMetaFile(dc, loaded, &to);
        },
        192, 144);
    const Bytes b = bits_of(outer);
    HENHMETAFILE back = SetEnhMetaFileBits(static_cast<UINT>(b.size()), b.data());
    ASSERT_NE(back, nullptr);
    gdi_test::Surface direct(192, 144), played(192, 144);
    shapes(direct.dc);
    const RECT to{0, 0, 192, 144};
    PlayEnhMetaFile(played.dc, back, &to);
    EXPECT_LE(differing(direct.image(), played.image()), 0.0005);
    for (HENHMETAFILE h : {inner, loaded, outer, back})
        DeleteEnhMetaFile(h);
}

TEST(GdiEmf, UnknownRecordsAreSkipped)
{
    HENHMETAFILE emf = record(shapes, 192, 144);
    Bytes b = bits_of(emf);
    // A comment-like record of a kind the player does not draw, just before the end record.
    const auto recs = records(b);
    const size_t at = recs.back().at;
    const Bytes extra = {0x46, 0, 0, 0, 16, 0, 0, 0, 4, 0, 0, 0, 'a', 'b', 'c', 'd'};
    b.insert(b.begin() + static_cast<long>(at), extra.begin(), extra.end());
    put32(b, 48, static_cast<std::uint32_t>(b.size()));
    put32(b, 52, u32(b, 52) + 1);
    HENHMETAFILE loaded = SetEnhMetaFileBits(static_cast<UINT>(b.size()), b.data());
    ASSERT_NE(loaded, nullptr);
    gdi_test::Surface direct(192, 144), played(192, 144);
    shapes(direct.dc);
    const RECT to{0, 0, 192, 144};
    ASSERT_TRUE(PlayEnhMetaFile(played.dc, loaded, &to));
    EXPECT_LE(differing(direct.image(), played.image()), 0.0005);
    DeleteEnhMetaFile(loaded);
    DeleteEnhMetaFile(emf);
}

TEST(GdiEmf, MalformedBytesAreRefused)
{
    HENHMETAFILE emf = record(shapes, 192, 144, u"a\0b\0");
    const Bytes good = bits_of(emf);
    DeleteEnhMetaFile(emf);
    const auto recs = records(good);
    const size_t first = recs.at(1).at;  // the first record after the header
    const Rec* poly = find(recs, 86);    // POLYGON16
    ASSERT_NE(poly, nullptr);
    const Rec* select = find(recs, 37);
    ASSERT_NE(select, nullptr);

    const struct {
        const char* name;
        std::function<void(Bytes&)> damage;
    } cases[] = {
        {"short header", [](Bytes& b) { b.resize(60); }},
        {"wrong signature", [](Bytes& b) { b[40] ^= 1; }},
        {"not a header record", [](Bytes& b) { put32(b, 0, 2); }},
        {"header size beyond the buffer", [](Bytes& b) { put32(b, 4, 0x7FFFFFF0); }},
        {"record size 0", [&](Bytes& b) { put32(b, first + 4, 0); }},
        {"record size beyond the buffer", [&](Bytes& b) { put32(b, first + 4, 0xFFFFFFF0); }},
        {"record size not aligned", [&](Bytes& b) { put32(b, first + 4, u32(b, first + 4) + 2); }},
        {"nBytes larger than the buffer", [](Bytes& b) { put32(b, 48, static_cast<std::uint32_t>(b.size() + 4)); }},
        {"no end record",
         [](Bytes& b) {
             b.resize(b.size() - 20);
             put32(b, 48, static_cast<std::uint32_t>(b.size()));
         }},
        {"no handle table", [](Bytes& b) { b[56] = b[57] = 0; }},
        {"huge handle count", [](Bytes& b) { b[56] = b[57] = 0xFF; }},
        {"object index beyond the table", [&](Bytes& b) { put32(b, select->at + 8, 500); }},
        {"description beyond the header", [](Bytes& b) { put32(b, 60, 0x40000000); }},
        {"point count beyond the record", [&](Bytes& b) { put32(b, poly->at + 24, 0x10000000); }},
        {"truncated buffer", [](Bytes& b) { b.resize(b.size() / 2); }},
    };
    for (const auto& c : cases) {
        Bytes b = good;
        c.damage(b);
        EXPECT_EQ(SetEnhMetaFileBits(static_cast<UINT>(b.size()), b.data()), nullptr) << c.name;
    }
    HENHMETAFILE ok = SetEnhMetaFileBits(static_cast<UINT>(good.size()), good.data());
    EXPECT_NE(ok, nullptr) << "the undamaged bytes load";
    DeleteEnhMetaFile(ok);
    EXPECT_EQ(SetEnhMetaFileBits(0, good.data()), nullptr);
    EXPECT_EQ(SetEnhMetaFileBits(static_cast<UINT>(good.size()), nullptr), nullptr);
}

TEST(GdiEmf, CopiesAndFilesHoldTheSameBytes)
{
    HENHMETAFILE emf = record(shapes, 192, 144);
    const Bytes b = bits_of(emf);
    const std::string path = std::string(SUITE_BINARY_DIR) + "/gdi_emf_copy.emf";
    const std::u16string upath(path.begin(), path.end());
    HENHMETAFILE copy = CopyEnhMetaFileW(emf, upath.c_str());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(GetObjectType(copy), OBJ_ENHMETAFILE);
    EXPECT_EQ(bits_of(copy), b);
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray on_disk = f.readAll();
    EXPECT_EQ(Bytes(on_disk.begin(), on_disk.end()), b);
    DeleteEnhMetaFile(copy);
    DeleteEnhMetaFile(emf);
}

}  // namespace

namespace {

// Builds metafile bytes record by record, as another program would have written them.
class EmfBytes {
public:
    explicit EmfBytes(std::uint16_t handles)
    {
        // A bare 88-byte header: 40 x 40 pixels of a 96 dpi device, no description.
        add(1, {0, 0, 39, 39, 0, 0, 1058, 1058, 0x464D4520, 0x00010000, 0, 0, handles, 0, 0, 0, 1024, 768, 271, 203});
    }
    void add(std::uint32_t type, const std::vector<std::uint32_t>& words, const Bytes& tail = {})
    {
        const size_t at = b.size();
        push(type);
        push(0);
        for (std::uint32_t w : words)
            push(w);
        b.insert(b.end(), tail.begin(), tail.end());
        while (b.size() % 4)
            b.push_back(0);
        put32(b, at + 4, static_cast<std::uint32_t>(b.size() - at));
        ++records;
    }
    Bytes finish()
    {
        add(14, {0, 16, 20});
        put32(b, 48, static_cast<std::uint32_t>(b.size()));
        put32(b, 52, records);
        return b;
    }

private:
    void push(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<BYTE>(v >> (8 * i)));
    }
    Bytes b;
    std::uint32_t records = 0;
};

std::uint32_t pts16(int x, int y)
{
    return static_cast<std::uint16_t>(x) | (static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16);
}

std::uint32_t f32(float f)
{
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    return v;
}

Bytes foreign_metafile(std::int32_t dib_width = 2)
{
    EmfBytes e(2);
    // A 2 x 2 bottom-up 24-bit bitmap (red, green over blue, white) stretched to 20 x 20.
    const Bytes bmi = {40,
                       0,
                       0,
                       0,
                       static_cast<BYTE>(dib_width),
                       static_cast<BYTE>(dib_width >> 8),
                       static_cast<BYTE>(dib_width >> 16),
                       static_cast<BYTE>(dib_width >> 24),
                       2,
                       0,
                       0,
                       0,
                       1,
                       0,
                       24,
                       0,
                       0,
                       0,
                       0,
                       0,
                       16,
                       0,
                       0,
                       0,
                       0,
                       0,
                       0,
                       0,
                       0,
                       0,
                       0,
                       0,
                       0,
                       0,
                       0,
                       0,
                       0,
                       0,
                       0,
                       0};
    const Bytes rows = {0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0, 0xFF, 0, 0, 0};
    Bytes tail = bmi;
    tail.insert(tail.end(), rows.begin(), rows.end());
    e.add(81, {0, 0, 19, 19, 0, 0, 0, 0, 2, 2, 80, 40, 120, 16, 0, SRCCOPY, 20, 20}, tail);
    // Two triangles in one polygon record, in the stock black brush.
    e.add(37, {0x80000000u | BLACK_BRUSH});
    e.add(91, {22, 2, 38, 28, 2, 6, 3, 3, pts16(22, 2), pts16(38, 2), pts16(30, 10), pts16(22, 20), pts16(38, 20),
               pts16(30, 28)});
    // A brush of its own in handle slot 1.
    e.add(39, {1, BS_SOLID, RGB(0, 0, 255), 0});
    e.add(37, {1});
    e.add(43, {2, 24, 18, 38});
    // Half size, moved to (20, 30) by the world transform; then back to identity.
    e.add(35, {f32(0.5f), 0, 0, f32(0.5f), f32(20), f32(30)});
    e.add(43, {0, 0, 20, 16});
    e.add(36, {f32(1), 0, 0, f32(1), 0, 0, 1});
    e.add(40, {1});
    return e.finish();
}

TEST(GdiEmf, PlaysBitmapsAndPolygonsWrittenElsewhere)
{
    const Bytes b = foreign_metafile();
    HENHMETAFILE emf = SetEnhMetaFileBits(static_cast<UINT>(b.size()), b.data());
    ASSERT_NE(emf, nullptr);
    gdi_test::Surface s(40, 40);
    const RECT to{0, 0, 40, 40};
    ASSERT_TRUE(PlayEnhMetaFile(s.dc, emf, &to));
    EXPECT_EQ(s.px(5, 5), RGB(255, 0, 0));
    EXPECT_EQ(s.px(15, 5), RGB(0, 255, 0));
    EXPECT_EQ(s.px(5, 15), RGB(0, 0, 255));
    EXPECT_EQ(s.px(15, 15), RGB(255, 255, 255));
    EXPECT_EQ(s.px(30, 5), RGB(0, 0, 0));
    EXPECT_EQ(s.px(30, 23), RGB(0, 0, 0));
    EXPECT_EQ(s.px(10, 30), RGB(0, 0, 255));
    EXPECT_EQ(s.px(30, 35), RGB(255, 255, 255));
    EXPECT_EQ(s.px(25, 34), RGB(0, 0, 255)) << "the world transform scales and moves";
    EXPECT_EQ(s.px(20, 34), RGB(0, 0, 0));
    EXPECT_EQ(s.px(31, 34), RGB(255, 255, 255));
    // Read bytes are answered unchanged.
    EXPECT_EQ(bits_of(emf), b);
    DeleteEnhMetaFile(emf);

    // A bitmap wider than its bits is refused as a whole.
    const Bytes bad = foreign_metafile(4000);
    EXPECT_EQ(SetEnhMetaFileBits(static_cast<UINT>(bad.size()), bad.data()), nullptr);
}

}  // namespace
