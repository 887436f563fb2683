// Enhanced-metafile bytes: the records a metafile DC writes, reading them back and playing them,
// and refusing damaged input.
#include <platform/testing/paths.h>

#include <QFile>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "gdi_test_util.h"

namespace {

using Bytes = std::vector<BYTE>;

// Assembles a little-endian 32-bit value from four bytes, so the result doesn't depend on the
// host's byte order or on alignment. Each byte is widened before it is shifted, which keeps the
// top byte out of an int's sign bit. The bytes 20 45 4D 46 give 0x464D4520. An offset past the end
// makes `at` throw, so a wrong offset ends the test instead of reading stray memory.
std::uint32_t u32(const Bytes& b, size_t at)
{
    return static_cast<std::uint32_t>(b.at(at)) | (static_cast<std::uint32_t>(b.at(at + 1)) << 8) |
           (static_cast<std::uint32_t>(b.at(at + 2)) << 16) | (static_cast<std::uint32_t>(b.at(at + 3)) << 24);
}
// The same four bytes taken as signed: 0xFFFFFFF0 comes back as -16, which is how the font height
// below is compared.
std::int32_t i32(const Bytes& b, size_t at)
{
    return static_cast<std::int32_t>(u32(b, at));
}
// The cast back to 16 bits restores the sign that byte-wise assembly loses: F9 FF is 0xFFF9 as an
// int and -7 after it.
std::int16_t i16(const Bytes& b, size_t at)
{
    return static_cast<std::int16_t>(b.at(at) | (b.at(at + 1) << 8));
}
// Overwrites four existing bytes, lowest first, and never grows the buffer; a position past the
// end throws. The damage cases use it to alter one field, and EmfBytes uses it to fill in sizes
// known only later.
void put32(Bytes& b, size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.at(at + static_cast<size_t>(i)) = static_cast<BYTE>(v >> (8 * i));
}

// Asks for the size with a null buffer first, then fetches exactly that many bytes. A size of 0
// returns an empty vector without a second call, so callers that index into the result need a
// picture that really has bytes.
Bytes bits_of(HENHMETAFILE emf)
{
    const UINT n = GetEnhMetaFileBits(emf, 0, nullptr);
    Bytes b(n);
    if (n) {
        EXPECT_EQ(GetEnhMetaFileBits(emf, n, b.data()), n);
    }
    return b;
}

// One record's place in a byte buffer. `at` is an offset and not a pointer, so it also fits any
// copy of the same bytes, which the tests that edit a copy depend on. `size` counts the whole
// record, including its own 8 bytes of type and size.
struct Rec {
    std::uint32_t type;
    size_t at;
    std::uint32_t size;
};

// The records in order, with where each starts.
std::vector<Rec> records(const Bytes& b)
{
    std::vector<Rec> out;
    // Both words of a record must lie inside the buffer before they are read, so a tail shorter
    // than 8 bytes ends the walk, as does a size that leads past the end.
    for (size_t at = 0; at + 8 <= b.size();) {
        out.push_back({u32(b, at), at, u32(b, at + 4)});
        // A size below 8 can't be a whole record, and a size of 0 would keep the walk at the same
        // offset for good. The record is already in the list when the walk stops.
        if (out.back().size < 8) break;
        at += out.back().size;
    }
    return out;
}

// Returns the nth record of a type, counted from 0, or null when there are fewer. The countdown
// sits behind the type test, so only matching records use it up: with nth = 1 the first match
// compares 1 with 0 and the second compares 0 with 0. The pointer leads into `recs` and is good
// only while that vector lives unchanged.
const Rec* find(const std::vector<Rec>& recs, std::uint32_t type, int nth = 0)
{
    for (const Rec& r : recs)
        if (r.type == type && nth-- == 0) return &r;
    return nullptr;
}

// Records `draw` into an enhanced metafile covering w x h pixels of a 96 dpi reference.
HENHMETAFILE record(const std::function<void(HDC)>& draw, int w, int h, LPCWSTR desc = nullptr)
{
    // The frame is in hundredths of a millimetre, 2540 to the inch, so 96 x 48 pixels give 2540 x
    // 1270. The division drops fractions: 40 pixels give 1058, not 1058.33.
    const RECT frame{0, 0, w * 2540 / 96, h * 2540 / 96};
    HDC mdc = CreateEnhMetaFileW(nullptr, nullptr, &frame, desc);
    EXPECT_NE(mdc, nullptr);
    draw(mdc);
    // Closing ends the DC and yields the metafile handle, which the caller must release with
    // DeleteEnhMetaFile.
    return CloseEnhMetaFile(mdc);
}

TEST(GdiEmf, WritesTheDocumentedHeaderAndRecords)
{
    // The same face name the lambda selects, kept outside it so that the font record can be
    // compared character by character further down.
    const std::u16string face16 = u"ＭＳ 明朝";
    const size_t face_len = face16.size();
    HENHMETAFILE emf = record(
        [](HDC dc) {
            HPEN pen = CreatePen(PS_DASH, 2, RGB(255, 0, 0));
            SelectObject(dc, pen);
            SelectObject(dc, GetStockObject(NULL_BRUSH));
            SetMapMode(dc, MM_ANISOTROPIC);
            // A window of 200 x 100 on a viewport of 100 x 50 halves everything drawn after it;
            // the bounds check relies on this. The records themselves keep the logical
            // coordinates.
            SetWindowExtEx(dc, 200, 100, nullptr);
            SetViewportExtEx(dc, 100, 50, nullptr);
            Rectangle(dc, 10, 20, 30, 40);
            MoveToEx(dc, 1, 2, nullptr);
            LineTo(dc, 3, 4);
            // The third point's 100000 doesn't fit in 16 bits. The first Polyline call stops
            // before it and the second includes it, so one array yields both record forms.
            const POINT pts[] = {{5, 6}, {-7, 8}, {9, 100000}};
            Polyline(dc, pts, 2);
            Polyline(dc, pts, 3);  // beyond 16 bits: the 32-bit form
            SetTextColor(dc, RGB(1, 2, 3));
            LOGFONTW lf{};
            lf.lfHeight = -16;
            lf.lfWeight = FW_BOLD;
            std::u16string face = u"ＭＳ 明朝";
            // `copy` writes no terminator; the name ends properly because the LOGFONTW was zeroed
            // first.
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
    // The fixed header fields read below reach up to byte 108, so a shorter buffer stops the test
    // here.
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
    // The header's record count includes the header itself and the end record, as does the list
    // from `records`.
    EXPECT_EQ(u32(b, 52), recs.size());
    EXPECT_EQ(b[56] | (b[57] << 8), 3) << "slot 0, the pen and the font";
    // The literal passed to `record` holds two strings, and the doubled zero closes the list: 7 +
    // 1 + 3 + 2 = 13 characters, terminators included. The explicit length is needed because the
    // string has zeros inside it.
    const std::u16string desc(u"Velta-X\0工程表\0\0", 13);
    ASSERT_EQ(u32(b, 60), desc.size());
    const std::uint32_t off = u32(b, 64);
    ASSERT_EQ(off, 108u);
    for (size_t i = 0; i < 13; ++i)
        EXPECT_EQ(b[off + 2 * i] | (b[off + 2 * i + 1] << 8), desc[i]) << i;
    EXPECT_GT(i32(b, 72), 0);
    // Millimetres and micrometres both follow from the pixel width at 96 dpi. A width of 1024
    // would give 271 mm (270.93 rounded) and 270933 micrometres.
    EXPECT_EQ(i32(b, 80), std::lround(i32(b, 72) * 25.4 / 96));
    EXPECT_EQ(i32(b, 100), std::lround(i32(b, 72) * 25400.0 / 96));
    // Device bounds of the drawing: the rectangle at half scale starts at (5, 10).
    EXPECT_LE(i32(b, 8), 5);
    // Only upper limits are checked, since the line from (1, 2) and the text also pull the bounds
    // towards the origin.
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
    // Read against the drawing: pen created and selected, null brush selected, mapping mode, then
    // three pairs of window and viewport extents (9, 11), the rectangle, move and line, the 16-bit
    // and the 32-bit polyline, text colour, font, text. The first select after the text puts the
    // old font back; the next three restore stock objects, and two deletions and the end record
    // follow. An extra or reordered record shows up here before any field is looked at.
    EXPECT_EQ(types, want);

    const Rec* pen = find(recs, 38);
    ASSERT_NE(pen, nullptr);
    EXPECT_EQ(pen->size, 28u);
    // The first created object gets slot 1, because slot 0 is never handed out to one.
    EXPECT_EQ(u32(b, pen->at + 8), 1u);
    EXPECT_EQ(u32(b, pen->at + 12), PS_DASH);
    EXPECT_EQ(i32(b, pen->at + 16), 2);
    // A COLORREF keeps red in its lowest byte, so pure red is 0x0000FF.
    EXPECT_EQ(u32(b, pen->at + 24), 0x0000FFu);
    EXPECT_EQ(u32(b, find(recs, 37, 0)->at + 8), 1u);
    // The high bit marks a stock object: the rest of the word is the stock number and not a slot
    // in the handle table.
    EXPECT_EQ(u32(b, find(recs, 37, 1)->at + 8), 0x80000000u | NULL_BRUSH);
    EXPECT_EQ(i32(b, find(recs, 17)->at + 8), MM_ANISOTROPIC);
    // The second window record is the one written for SetWindowExtEx; the first holds the extents
    // the mode starts with.
    EXPECT_EQ(i32(b, find(recs, 9, 1)->at + 8), 200);
    EXPECT_EQ(i32(b, find(recs, 9, 1)->at + 12), 100);
    // The viewport record that carries 100 x 50 is the third: the first two come from the mode
    // change and from the window change, which writes both extents.
    EXPECT_EQ(i32(b, find(recs, 11, 2)->at + 8), 100);
    EXPECT_EQ(i32(b, find(recs, 11, 2)->at + 12), 50);
    const Rec* rect = find(recs, 43);
    EXPECT_EQ(rect->size, 24u);
    EXPECT_EQ(
        (std::vector<int>{i32(b, rect->at + 8), i32(b, rect->at + 12), i32(b, rect->at + 16), i32(b, rect->at + 20)}),
        (std::vector<int>{10, 20, 30, 40}));
    const Rec* poly = find(recs, 87);
    // The fixed part is 28 bytes: type and size, 16 bytes of bounds and the point count. A 16-bit
    // point adds 4 bytes and a 32-bit point 8, so two short points make 36 bytes and three long
    // ones 52.
    EXPECT_EQ(poly->size, 28u + 2 * 4);
    EXPECT_EQ(u32(b, poly->at + 24), 2u);
    EXPECT_EQ(i16(b, poly->at + 28), 5);
    // Offset 34 is the y of the second point: 28 + 4 for the first point + 2 for this point's x.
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
    // Both offsets count from the start of the record, not of the file, so `text->at` is added
    // wherever they are used.
    const std::uint32_t s = u32(b, text->at + 48), dx = u32(b, text->at + 72);
    const std::u16string want_text = u"工程\"x";
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(b[text->at + s + 2 * i] | (b[text->at + s + 2 * i + 1] << 8), want_text[i]);
    // Four advances of 4 bytes each must end inside the record before they are read.
    ASSERT_LE(dx + 16, text->size);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_GT(i32(b, text->at + dx + 4 * i), 0);

    const Rec* font = find(recs, 82);
    ASSERT_NE(font, nullptr);
    // The LOGFONTW begins at byte 12, after type, size and slot, and takes 92 bytes. The offsets
    // below are therefore 12 plus the field's place in it: weight 12 + 16, charset 12 + 23, face
    // name 12 + 28.
    EXPECT_GE(font->size, 12u + 92u);
    EXPECT_EQ(u32(b, font->at + 8), 2u);
    EXPECT_EQ(i32(b, font->at + 12), -16);
    EXPECT_EQ(i32(b, font->at + 28), FW_BOLD);
    // The LOGFONTW was zeroed, so the drawing asked for charset 0; the record is nevertheless
    // expected to name the Japanese charset.
    EXPECT_EQ(b[font->at + 35], SHIFTJIS_CHARSET);
    // The loop runs one step past the name on purpose, so the terminating zero is compared too.
    for (size_t i = 0; i <= face_len; ++i)
        EXPECT_EQ(b[font->at + 40 + 2 * i] | (b[font->at + 41 + 2 * i] << 8), i < face_len ? face16[i] : 0);
    EXPECT_EQ(u32(b, find(recs, 37, 3)->at + 8), 0x80000000u | SYSTEM_FONT) << "the old font was the stock one";
    EXPECT_EQ(u32(b, find(recs, 40, 0)->at + 8), 1u);
    EXPECT_EQ(u32(b, find(recs, 40, 1)->at + 8), 2u);
    const Rec& eof = recs.back();
    EXPECT_EQ(eof.type, 14u);
    EXPECT_EQ(eof.size, 20u);
    // The end record repeats its own size in its last word, which lets a reader find its start
    // from the end of the file.
    EXPECT_EQ(u32(b, eof.at + 16), 20u);
    DeleteEnhMetaFile(emf);
}

TEST(GdiEmf, SmallMetafileMatchesItsGoldenBytes)
{
    // Against a reference device of fixed metrics the bytes are fully determined; the golden
    // file keeps them from changing by accident (SUITE_UPDATE_GOLDENS=1 rewrites it).
    HDC ref = platform::CreateRecordingDC(640, 480, 96);
    // A frame given directly in hundredths of a millimetre: 10 mm x 5 mm.
    const RECT frame{0, 0, 1000, 500};
    HDC dc = CreateEnhMetaFileW(ref, nullptr, &frame, u"gdi\0test\0");
    HPEN pen = CreatePen(PS_SOLID, 3, RGB(0, 128, 255));
    SelectObject(dc, pen);
    SelectObject(dc, GetStockObject(LTGRAY_BRUSH));
    // The save and restore pair encloses the mapping change, so the golden bytes also pin how both
    // are written. The rectangle after the restore is in pixels again.
    SaveDC(dc);
    SetMapMode(dc, MM_LOMETRIC);
    // In MM_LOMETRIC the y axis points up, so negative y values lie below the origin and on the
    // page.
    Ellipse(dc, 10, -10, 200, -150);
    RestoreDC(dc, -1);
    Rectangle(dc, 2, 3, 20, 15);
    SetBkMode(dc, TRANSPARENT);
    MoveToEx(dc, 5, 6, nullptr);
    LineTo(dc, 40, 6);  // no text: its advances would depend on the installed fonts
    // The pen and the reference DC are released only after the recording is closed.
    HENHMETAFILE emf = CloseEnhMetaFile(dc);
    DeleteObject(pen);
    DeleteDC(ref);
    ASSERT_NE(emf, nullptr);
    const Bytes b = bits_of(emf);
    DeleteEnhMetaFile(emf);
    const QString path = QString::fromStdString(gdi_test::data_path("small.emf"));
    QFile f(path);
    // In update mode the file is written and the test returns without comparing, so such a run
    // says nothing about whether the bytes changed.
    if (gdi_test::updating_goldens()) {
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(b.data()), static_cast<qint64>(b.size()));
        return;
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "missing golden " << path.toStdString();
    const QByteArray golden = f.readAll();
    // The whole buffers are compared, so a change of length fails as well as a change of content.
    EXPECT_EQ(Bytes(golden.begin(), golden.end()), b);
}

// Drawing sequences played back from bytes must look like drawing directly.
void shapes(HDC dc)
{
    HPEN pen = ExtCreatePen(
        PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_BEVEL, 3,
        [] {
            // The brush is static because the lambda hands out its address, which must still be
            // good when ExtCreatePen reads it after the lambda has returned.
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
    // The hatch brush and the transparent background last only until RestoreDC, so the pie and the
    // chord must come out green again. Playback that loses the saved state would colour them
    // differently.
    SaveDC(dc);
    SelectObject(dc, hatch);
    SetBkMode(dc, TRANSPARENT);
    RoundRect(dc, 140, 10, 185, 50, 12, 12);
    RestoreDC(dc, -1);
    // The last four numbers are points on two rays from the centre (35, 85): one to the right, one
    // straight up. Arcs run counterclockwise by default, so this is the upper right quarter. The
    // chord and the arc below go from the right ray to the left one and give upper halves.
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
    // Three small targets beside the BLACKNESS square, and one whose right and bottom lie before
    // its left and top.
    const RECT fill{165, 120, 185, 130}, frame{165, 132, 185, 142}, invert{150, 132, 160, 142}, empty{20, 20, 10, 10};
    FillRect(dc, &fill, hatch);
    FrameRect(dc, &frame, green);
    InvertRect(dc, &invert);
    FillRect(dc, &empty, green);  // inverted: fills nothing
    // The objects found at the start go back in first, so none of the three created here is still
    // selected when it is deleted.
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
    // The y axis points up in this mode, so the origin is moved to the bottom edge of the
    // 144-pixel surface to make positive y visible. At 96 dpi a y of 300 is about 113 pixels and
    // lands near row 31; a y of 100 lands near row 106.
    SetViewportOrgEx(dc, 0, 144, nullptr);
    SelectObject(dc, GetStockObject(GRAY_BRUSH));
    Rectangle(dc, 50, 300, 400, 100);
    // Back to pixel units before the text; otherwise the font height of -20 and the text position
    // would count in tenths of a millimetre.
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
    // In an isotropic mapping the window extent has to be set before the viewport extent, because
    // the viewport is then shrunk to keep both axes equal. Here 192 x 200 becomes 192 x 192, so
    // one unit is 0.192 pixels and the font height of 80 is about 15.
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
    // SelectClipRgn works on a copy of the region, so the handle can go before the text is drawn.
    DeleteObject(clip);
    // Without DT_NOPREFIX the ampersand would be taken as the mark for an underlined letter. The
    // length -1 means the string runs to its terminator.
    DrawTextW(dc, u"工程表 & \"日程\"", -1, &one, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    SelectClipRgn(dc, nullptr);
    RECT box{50, 250, 600, 700};
    DrawTextW(dc, u"The plan wraps inside its box\r\n第二段落", -1, &box, DT_WORDBREAK | DT_RIGHT);
    RECT calc{0, 0, 10, 10};
    // DT_CALCRECT only adjusts the rectangle and draws nothing, so this text must appear in
    // neither the direct nor the played picture.
    DrawTextW(dc, u"measured only", -1, &calc, DT_CALCRECT);
    SelectObject(dc, old);
    DeleteObject(font);
}

// The share of pixels where red, green or blue differs by more than 40, which lets small
// rasterising differences pass. `b` must be at least as large as `a`, since `a` sets the loop
// limits. On 192 x 144 = 27648 pixels a limit of 0.0005 allows 13 such pixels and 0.002 allows 55.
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
    // Each drawing takes the full route: drawn directly, recorded, turned into bytes, loaded from
    // them and played at two sizes. The recorded handle `emf` is never played here, so the
    // comparison judges the bytes alone.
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
        // The tolerance could hide a stray mark of a few pixels away from the drawing; equal ink
        // boxes rule that out.
        EXPECT_EQ(gdi_test::ink_box(direct.image()), gdi_test::ink_box(played.image()));

        // Half size: the same drawing, scaled to the destination rectangle.
        gdi_test::Surface half(W / 2, H / 2);
        const RECT small{0, 0, W / 2, H / 2};
        ASSERT_TRUE(PlayEnhMetaFile(half.dc, loaded, &small));
        const QRect full_ink = gdi_test::ink_box(direct.image()), half_ink = gdi_test::ink_box(half.image());
        // Halving rounds and strokes have width, so the edges may be off by up to 2 pixels.
        EXPECT_NEAR(half_ink.left(), full_ink.left() / 2, 2);
        EXPECT_NEAR(half_ink.right(), full_ink.right() / 2, 2);
        EXPECT_NEAR(half_ink.bottom(), full_ink.bottom() / 2, 2);

        // The target's own state is left as it was.
        EXPECT_EQ(GetMapMode(played.dc), MM_TEXT);
        // The drawings select brushes, and `formatted` ends in MM_ISOTROPIC without putting the
        // mode back. The target can keep its defaults only if playing restores them.
        EXPECT_EQ(GetCurrentObject(played.dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
        DeleteEnhMetaFile(loaded);
        DeleteEnhMetaFile(emf);
    }
}

TEST(GdiEmf, PlayingIntoAMetafileKeepsTheDrawingInItsBytes)
{
    HENHMETAFILE inner = record(shapes, 192, 144);
    const Bytes inner_bits = bits_of(inner);
    // Loaded from bytes, so the outer recording has to take its content from decoded records and
    // not from the drawing calls.
    HENHMETAFILE loaded = SetEnhMetaFileBits(static_cast<UINT>(inner_bits.size()), inner_bits.data());
    ASSERT_NE(loaded, nullptr);
    HENHMETAFILE outer = record(
        [&](HDC dc) {
            const RECT to{0, 0, 192, 144};
            PlayEnhMetaFile(dc, loaded, &to);
        },
        192, 144);
    const Bytes b = bits_of(outer);
    // The outer picture goes through bytes as well. The drawing is thus encoded and decoded twice
    // before it is compared with the direct one.
    HENHMETAFILE back = SetEnhMetaFileBits(static_cast<UINT>(b.size()), b.data());
    ASSERT_NE(back, nullptr);
    gdi_test::Surface direct(192, 144), played(192, 144);
    shapes(direct.dc);
    const RECT to{0, 0, 192, 144};
    PlayEnhMetaFile(played.dc, back, &to);
    EXPECT_LE(differing(direct.image(), played.image()), 0.0005);
    // Four separate handles, each with its own release; `back` doesn't replace `outer`, nor
    // `loaded` the `inner` it was made from.
    for (HENHMETAFILE h : {inner, loaded, outer, back})
        DeleteEnhMetaFile(h);
}

// Lines across a clip that is set, narrowed and dropped, with the pen changing between them,
// and an old-style picture played in after a wide pen.
void clips_and_pens(HDC dc)
{
    HPEN red = CreatePen(PS_SOLID, 5, RGB(200, 0, 0));
    HGDIOBJ old = SelectObject(dc, red);
    const auto line = [dc](int x0, int y0, int x1, int y1) {
        MoveToEx(dc, x0, y0, nullptr);
        LineTo(dc, x1, y1);
    };
    // The right and bottom edges are exclusive, so of the line at y = 30 only x from 20 to 99
    // remains.
    IntersectClipRect(dc, 20, 20, 100, 100);
    line(0, 30, 192, 30);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    line(0, 50, 192, 50);
    // Cuts a gap into the clip: the line at y = 70 shows from 20 to 39 and from 60 to 99.
    ExcludeClipRect(dc, 40, 0, 60, 144);
    line(0, 70, 192, 70);
    // A null region removes the clip altogether, so the lines after this cross the whole surface.
    SelectClipRgn(dc, nullptr);
    line(0, 120, 192, 120);
    SelectObject(dc, red);
    line(10, 0, 10, 144);
    line(30, 130, 180, 130);
    // An old-style metafile held in memory, with a pen choice of its own. It is played while the
    // wide red pen is selected, and the line after it shows which pen is then in force.
    HDC inner = CreateMetaFileW(nullptr);
    SelectObject(inner, GetStockObject(BLACK_PEN));
    MoveToEx(inner, 150, 10, nullptr);
    LineTo(inner, 150, 140);
    HMETAFILE picture = CloseMetaFile(inner);
    PlayMetaFile(dc, picture);
    DeleteMetaFile(picture);
    line(120, 10, 120, 140);
    SelectObject(dc, old);
    DeleteObject(red);
}

TEST(GdiEmf, TheRecordedPictureShowsTheDirectDrawing)
{
    // The handle a recording closes into plays its own picture, not its bytes.
    const struct {
        const char* name;
        void (*draw)(HDC);
    } cases[] = {{"shapes", shapes}, {"mapped", mapped}, {"formatted", formatted}, {"clips_and_pens", clips_and_pens}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        constexpr int W = 192, H = 144;
        gdi_test::Surface direct(W, H), played(W, H);
        c.draw(direct.dc);
        HENHMETAFILE emf = record(c.draw, W, H);
        ASSERT_NE(emf, nullptr);
        const RECT to{0, 0, W, H};
        ASSERT_TRUE(PlayEnhMetaFile(played.dc, emf, &to));
        // One tight limit serves the text drawings too, 13 pixels of 27648, where the route
        // through bytes is allowed 55.
        EXPECT_LE(differing(direct.image(), played.image()), 0.0005);
        EXPECT_EQ(gdi_test::ink_box(direct.image()), gdi_test::ink_box(played.image()));
        DeleteEnhMetaFile(emf);
    }
}

TEST(GdiEmf, UnknownRecordsAreSkipped)
{
    HENHMETAFILE emf = record(shapes, 192, 144);
    Bytes b = bits_of(emf);
    // A comment-like record of a kind the player does not draw, just before the end record.
    const auto recs = records(b);
    const size_t at = recs.back().at;
    // Little-endian words: type 0x46, size 16, then a data length of 4 and the four characters,
    // which makes 8 + 4 + 4 = 16 bytes and keeps the alignment.
    const Bytes extra = {0x46, 0, 0, 0, 16, 0, 0, 0, 4, 0, 0, 0, 'a', 'b', 'c', 'd'};
    b.insert(b.begin() + static_cast<long>(at), extra.begin(), extra.end());
    // The header's byte and record counts are raised to match, so the unfamiliar type is the only
    // thing unusual about the buffer.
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
    // The offsets are taken from the good bytes and used on copies of them. This holds because the
    // cases that use them only overwrite fields and shift nothing.
    const size_t first = recs.at(1).at;  // the first record after the header
    const Rec* poly = find(recs, 86);    // POLYGON16
    ASSERT_NE(poly, nullptr);
    const Rec* select = find(recs, 37);
    ASSERT_NE(select, nullptr);

    // Each entry breaks the bytes in its own way, with other fields kept consistent where the size
    // changes. The very large values matter for sums: 0xFFFFFFF0 added to an offset of 108 in 32
    // bits wraps round to 92, so a limit check has to be written without that addition.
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
             // The end record is 20 bytes, so this cuts off exactly that record. The byte count is
             // corrected as well, leaving the missing end as the only flaw.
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
        // A fresh copy for each case, so one kind of damage never carries over into the next.
        Bytes b = good;
        c.damage(b);
        EXPECT_EQ(SetEnhMetaFileBits(static_cast<UINT>(b.size()), b.data()), nullptr) << c.name;
    }
    // The control: if the good bytes were refused too, every refusal above would prove nothing.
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
    const std::string path = platform::testing::binary_path() + "/gdi_emf_copy.emf";
    // Widens the path one byte at a time, which is right only for ASCII paths.
    const std::u16string upath(path.begin(), path.end());
    HENHMETAFILE copy = CopyEnhMetaFileW(emf, upath.c_str());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(GetObjectType(copy), OBJ_ENHMETAFILE);
    // The copy is checked twice, through its handle here and through the file it was written to
    // below.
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
    // `handles` counts slot 0 too, so a picture with one created object passes 2. The list is 20
    // words, which with type and size makes the 88 bytes. The byte and record counts are left at 0
    // for `finish`. Pushing the 16-bit handle count as a whole word also fills the two bytes after
    // it with zero.
    explicit EmfBytes(std::uint16_t handles)
    {
        // A bare 88-byte header: 40 x 40 pixels of a 96 dpi device, no description.
        add(1, {0, 0, 39, 39, 0, 0, 1058, 1058, 0x464D4520, 0x00010000, 0, 0, handles, 0, 0, 0, 1024, 768, 271, 203});
    }
    // Appends one record: type, a placeholder for the size, the words, then the raw tail padded
    // with zeros to a multiple of four. The size is patched last because it must include the
    // padding: a tail of 5 bytes after two words gives 8 + 8 + 5 = 21, written as 24.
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
    // Adds the end record before filling in the totals, so that both include it; its words make 8
    // + 12 = 20 bytes, the size it repeats at its end. Call it once, as a second call would append
    // another end record.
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
    // Starts at 0 before the constructor's body runs, so the header added there is counted as the
    // first record.
    std::uint32_t records = 0;
};

// Packs a 16-bit point into one word, x in the low half. Each value goes through an unsigned
// 16-bit type first, so the sign bits of a negative x don't spill into y: (-1, 2) gives
// 0x0002FFFF.
std::uint32_t pts16(int x, int y)
{
    return static_cast<std::uint16_t>(x) | (static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16);
}

// Copies the float's bits unchanged instead of converting the number: 0.5 becomes 0x3F000000, not
// 0.
std::uint32_t f32(float f)
{
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    return v;
}

// `dib_width` changes only the width stated in the bitmap header, while the pixel data stays the
// same size. The default of 2 matches the data; a larger value makes a picture that claims more
// pixels than it carries.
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
    // Two 24-bit pixels take 6 bytes and each row is padded to 8, so the two rows are 16 bytes,
    // the length given in the record below.
    const Bytes rows = {0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0, 0xFF, 0, 0, 0};
    Bytes tail = bmi;
    tail.insert(tail.end(), rows.begin(), rows.end());
    // The fixed part is 8 + 18 x 4 = 80 bytes, so the bitmap header starts at 80 and, being 40
    // bytes long, puts the pixels at 120.
    e.add(81, {0, 0, 19, 19, 0, 0, 0, 0, 2, 2, 80, 40, 120, 16, 0, SRCCOPY, 20, 20}, tail);
    // Two triangles in one polygon record, in the stock black brush.
    e.add(37, {0x80000000u | BLACK_BRUSH});
    // After the bounds come 2 polygons, 6 points in all and a count of 3 for each; the points
    // follow in one run and are divided by those counts.
    e.add(91, {22, 2, 38, 28, 2, 6, 3, 3, pts16(22, 2), pts16(38, 2), pts16(30, 10), pts16(22, 20), pts16(38, 20),
               pts16(30, 28)});
    // A brush of its own in handle slot 1.
    e.add(39, {1, BS_SOLID, RGB(0, 0, 255), 0});
    e.add(37, {1});
    e.add(43, {2, 24, 18, 38});
    // Half size, moved to (20, 30) by the world transform; then back to identity.
    e.add(35, {f32(0.5f), 0, 0, f32(0.5f), f32(20), f32(30)});
    // Under the transform x becomes x / 2 + 20 and y becomes y / 2 + 30, so this covers x 20 to 30
    // and y 30 to 38 on the page. The checks just inside, on the edge and just outside use these
    // numbers.
    e.add(43, {0, 0, 20, 16});
    // Mode 1 resets the world transform to identity; the matrix in front of it has no effect.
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
    // The frame in the header covers the same 40 x 40 pixels, so the coordinates in the records
    // can be read directly as pixel positions.
    const RECT to{0, 0, 40, 40};
    ASSERT_TRUE(PlayEnhMetaFile(s.dc, emf, &to));
    EXPECT_EQ(s.px(5, 5), RGB(255, 0, 0));
    EXPECT_EQ(s.px(15, 5), RGB(0, 255, 0));
    EXPECT_EQ(s.px(5, 15), RGB(0, 0, 255));
    EXPECT_EQ(s.px(15, 15), RGB(255, 255, 255));
    // One sample in each triangle of the single polygon record. A player that ran the points
    // together as one figure or dropped the second count would miss one of them.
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

// Calls whose data a text log cannot carry: several figures, bitmaps, regions, patterns,
// gradients, blends and the caller's advances.
void exact_calls(HDC dc)
{
    // A source bitmap: four coloured quarters.
    HDC src = CreateCompatibleDC(nullptr);
    // Made without initial pixels; the four quarters below tile all 16 x 16 of it, so no pixel
    // keeps its starting value.
    HBITMAP sb = CreateBitmap(16, 16, 1, 32, nullptr);
    HGDIOBJ old_sb = SelectObject(src, sb);
    const struct {
        RECT r;
        COLORREF c;
    } quarters[] = {{{0, 0, 8, 8}, RGB(255, 0, 0)},
                    {{8, 0, 16, 8}, RGB(0, 160, 0)},
                    {{0, 8, 8, 16}, RGB(0, 0, 255)},
                    {{8, 8, 16, 16}, RGB(250, 200, 0)}};
    for (const auto& q : quarters) {
        HBRUSH b = CreateSolidBrush(q.c);
        FillRect(src, &q.r, b);
        DeleteObject(b);
    }
    BitBlt(dc, 4, 4, 16, 16, src, 0, 0, SRCCOPY);
    StretchBlt(dc, 24, 4, 32, 24, src, 0, 0, 16, 16, SRCCOPY);
    // Takes only the lower right quarter and combines it with the destination by XOR, so playback
    // must honour both the source offset and the raster operation.
    BitBlt(dc, 60, 4, 8, 8, src, 8, 8, SRCINVERT);

    HBRUSH fill = CreateSolidBrush(RGB(0, 128, 255));
    HGDIOBJ old_brush = SelectObject(dc, fill);
    // One run of six points, split by the counts into two triangles. The line counts below split
    // five points into 2 and 3 in the same way.
    const POINT pts[] = {{4, 40}, {40, 40}, {22, 70}, {50, 40}, {80, 40}, {80, 70}};
    const INT counts[] = {3, 3};
    PolyPolygon(dc, pts, counts, 2);
    const POINT lines[] = {{90, 4}, {130, 30}, {90, 30}, {130, 4}, {135, 4}};
    const DWORD line_counts[] = {2, 3};
    PolyPolyline(dc, lines, line_counts, 2);

    // A pattern brush: 8x8 checks.
    HBITMAP pat = CreateBitmap(8, 8, 1, 32, nullptr);
    HDC pdc = CreateCompatibleDC(nullptr);
    HGDIOBJ old_pat = SelectObject(pdc, pat);
    // Blocks of 2 x 2 pixels: (0, 0) is white, (2, 0) coloured. In the bottom row y / 2 is 3, so
    // that row starts with the coloured block, which the byte check relies on.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            SetPixel(pdc, x, y, ((x / 2 + y / 2) % 2) ? RGB(200, 0, 100) : RGB(255, 255, 255));
    SelectObject(pdc, old_pat);
    DeleteDC(pdc);
    HBRUSH pattern = CreatePatternBrush(pat);
    // This brush stays selected until the end of the drawing, so PaintRgn below also paints with
    // the pattern.
    SelectObject(dc, pattern);
    Rectangle(dc, 90, 40, 130, 70);

    // Regions: an ellipse filled, framed and inverted, the brush's region painted.
    HRGN ellipse = CreateEllipticRgn(140, 4, 186, 40);
    HBRUSH green = CreateSolidBrush(RGB(0, 180, 60));
    FillRgn(dc, ellipse, green);
    HBRUSH dark = CreateSolidBrush(RGB(40, 40, 40));
    // The two widths differ so that a swap would show: 2 for the vertical strokes, 3 for the
    // horizontal ones.
    FrameRgn(dc, ellipse, dark, 2, 3);
    HRGN box = CreateRectRgn(150, 44, 186, 70);
    PaintRgn(dc, box);
    HRGN strip = CreateRectRgn(140, 50, 186, 58);
    InvertRgn(dc, strip);

    // A clip of two separate rectangles: the fill shows in both and not between them.
    HRGN clip = CreateRectRgn(4, 80, 40, 100);
    HRGN second = CreateRectRgn(60, 80, 90, 100);
    CombineRgn(clip, clip, second, RGN_OR);
    SelectClipRgn(dc, clip);
    HBRUSH red = CreateSolidBrush(RGB(220, 0, 0));
    RECT band{0, 78, 100, 102};
    // The band runs from x = 0 to 100 and beyond both rectangles, so the clip alone decides what
    // shows: x 4 to 39 and 60 to 89. A clip reduced to its bounding box would fill the gap as
    // well.
    FillRect(dc, &band, red);
    SelectClipRgn(dc, nullptr);

    TRIVERTEX v[] = {{100, 80, 0xFF00, 0, 0, 0},
                     {180, 100, 0, 0, 0xFF00, 0},
                     {4, 104, 0, 0xFF00, 0, 0},
                     {60, 104, 0, 0, 0xFF00, 0},
                     {30, 140, 0xFF00, 0xFF00, 0, 0}};
    GRADIENT_RECT gr{0, 1};
    GradientFill(dc, v, 2, &gr, 1, GRADIENT_FILL_RECT_H);
    GRADIENT_TRIANGLE gt{2, 3, 4};
    // The mesh entry indexes the whole vertex array, so all five vertices are passed although the
    // triangle uses only 2, 3 and 4.
    GradientFill(dc, v, 5, &gt, 1, GRADIENT_FILL_TRIANGLE);

    AlphaBlend(dc, 100, 104, 32, 32, src, 0, 0, 16, 16, BLENDFUNCTION{AC_SRC_OVER, 0, 128, 0});

    // A caller's bottom-up 24-bit DIB, 4x2: the bottom row red, the top row blue (rows padded
    // to four bytes).
    BITMAPINFO bmi{};
    // A positive height means the rows are stored bottom-up. Four 24-bit pixels are 12 bytes,
    // already a multiple of four, so the second stored row starts at byte 12.
    bmi.bmiHeader = {40, 4, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    std::uint8_t dib[24] = {};
    for (int x = 0; x < 4; ++x) {
        dib[3 * x + 2] = 255;   // bottom row: red
        dib[12 + 3 * x] = 255;  // top row: blue
    }
    // Stretched from 4 x 2 to 24 x 16, so each source row becomes 8 pixels high: blue from y = 120
    // and red from y = 128.
    StretchDIBits(dc, 60, 120, 24, 16, 0, 0, 4, 2, dib, &bmi, DIB_RGB_COLORS, SRCCOPY);

    HFONT font = CreateFontW(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Noto Sans CJK JP");
    HGDIOBJ old_font = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    const INT dx[] = {14, 14, 14, 14};
    ExtTextOutW(dc, 140, 110, 0, nullptr, u"WIDE", 4, dx);
    SelectObject(dc, old_font);

    // The brush and the source bitmap are put back before their DCs are finished with, so the
    // objects deleted here are no longer selected.
    SelectObject(dc, old_brush);
    for (HGDIOBJ o :
         std::initializer_list<HGDIOBJ>{fill, pattern, pat, ellipse, green, dark, box, strip, clip, second, red, font})
        DeleteObject(o);
    SelectObject(src, old_sb);
    DeleteDC(src);
    DeleteObject(sb);
}

TEST(GdiEmf, ExactCallDataReachesTheRecords)
{
    HENHMETAFILE emf = record(exact_calls, 192, 144);
    ASSERT_NE(emf, nullptr);
    const Bytes b = bits_of(emf);
    const auto recs = records(b);

    // Two polygons of three points each, 16-bit points.
    const Rec* pp = find(recs, 91);  // EMR_POLYPOLYGON16
    ASSERT_NE(pp, nullptr);
    EXPECT_EQ(u32(b, pp->at + 24), 2u);
    EXPECT_EQ(u32(b, pp->at + 28), 6u);
    EXPECT_EQ(u32(b, pp->at + 32), 3u);
    EXPECT_EQ(u32(b, pp->at + 36), 3u);
    // The points start at 40, after the two counts at 32 and 36. Index 5 is the last point, (80,
    // 70), at 4 bytes a point.
    EXPECT_EQ(i16(b, pp->at + 40 + 4 * 5), 80);
    EXPECT_EQ(i16(b, pp->at + 40 + 4 * 5 + 2), 70);
    EXPECT_EQ(i32(b, pp->at + 8), 4) << "device bounds";
    EXPECT_EQ(i32(b, pp->at + 20), 70);
    const Rec* pl = find(recs, 90);  // EMR_POLYPOLYLINE16
    ASSERT_NE(pl, nullptr);
    EXPECT_EQ(u32(b, pl->at + 24), 2u);
    EXPECT_EQ(u32(b, pl->at + 28), 5u);
    EXPECT_EQ(u32(b, pl->at + 36), 3u);

    // Transfers with a source carry the bitmap: 16x16 at the destination's size for the first,
    // bottom-up 32-bit rows, the bottom-left pixel blue.
    const Rec* blt = find(recs, 77);  // EMR_STRETCHBLT
    ASSERT_NE(blt, nullptr);
    EXPECT_EQ(i32(b, blt->at + 24), 4);
    EXPECT_EQ(i32(b, blt->at + 32), 16);
    EXPECT_EQ(u32(b, blt->at + 40), SRCCOPY);
    // The transfer record holds offset and length pairs for the bitmap header and the pixels, both
    // counted from the start of the record.
    const std::uint32_t off_bmi = u32(b, blt->at + 84), off_bits = u32(b, blt->at + 92);
    EXPECT_EQ(u32(b, blt->at + 88), 40u);
    EXPECT_EQ(u32(b, blt->at + 96), 16u * 16u * 4u);
    EXPECT_EQ(i32(b, blt->at + 100), 16);
    EXPECT_EQ(i32(b, blt->at + off_bmi + 4), 16);
    EXPECT_EQ(i32(b, blt->at + off_bmi + 8), 16);
    // The word holds planes in its low half and bits per pixel in its high half; the mask leaves
    // only the latter.
    EXPECT_EQ(u32(b, blt->at + off_bmi + 12) & 0xFFFF0000u, 32u << 16) << "32 bits a pixel";
    // The fourth byte of the pixel is masked off, so its value doesn't matter. Read as a word, a
    // pixel has red high and blue low, the reverse of a COLORREF.
    EXPECT_EQ(u32(b, blt->at + off_bits) & 0xFFFFFF, 0x0000FFu) << "blue, green, red: blue";
    const Rec* stretched = find(recs, 77, 1);
    ASSERT_NE(stretched, nullptr);
    EXPECT_EQ(i32(b, stretched->at + 32), 32);
    EXPECT_EQ(i32(b, stretched->at + 36), 24);
    const Rec* inverted = find(recs, 77, 2);
    ASSERT_NE(inverted, nullptr);
    EXPECT_EQ(u32(b, inverted->at + 40), SRCINVERT);

    // The pattern brush is its pixels, not a grey stand-in.
    const Rec* pb = find(recs, 94);  // EMR_CREATEDIBPATTERNBRUSHPT
    ASSERT_NE(pb, nullptr);
    EXPECT_EQ(i32(b, pb->at + u32(b, pb->at + 16) + 4), 8);
    // Offsets are relative to the record, so the record's position is added once here, and
    // `pat_bits` is a position in the whole buffer.
    const std::uint32_t pat_bits = pb->at + u32(b, pb->at + 24);
    EXPECT_EQ(u32(b, pat_bits) & 0xFFFFFF, 0xC80064u) << "bottom row first: its first pixel is the check colour";
    // Two pixels of 4 bytes further along, the next block of the check: white.
    EXPECT_EQ(u32(b, pat_bits + 8) & 0xFFFFFF, 0xFFFFFFu);
    // Visits the plain brush records in turn until `find` returns null, and requires that none of
    // them is mid-grey.
    for (size_t i = 0; const Rec* c = find(recs, 39, static_cast<int>(i)); ++i)
        EXPECT_NE(u32(b, c->at + 16), static_cast<std::uint32_t>(RGB(128, 128, 128)));

    // Region records: the ellipse as many rectangles; fills name a created brush.
    const Rec* fill = find(recs, 71);  // EMR_FILLRGN
    ASSERT_NE(fill, nullptr);
    const std::uint32_t brush_ih = u32(b, fill->at + 28);
    bool created = false;
    // Slot and colour have to match in the same creation record, because a slot alone could have
    // served another brush earlier or later.
    for (size_t i = 0; const Rec* c = find(recs, 39, static_cast<int>(i)); ++i)
        created = created || (u32(b, c->at + 8) == brush_ih && u32(b, c->at + 16) == RGB(0, 180, 60));
    EXPECT_TRUE(created) << "the fill's brush is the green one";
    EXPECT_EQ(u32(b, fill->at + 32), 32u) << "region header size";
    EXPECT_GT(u32(b, fill->at + 40), 4u) << "an ellipse is many rectangles";
    // The data size is tied to the count: a 32-byte region header plus 16 bytes for each
    // rectangle.
    EXPECT_EQ(u32(b, fill->at + 24), 32u + 16u * u32(b, fill->at + 40));
    const Rec* frame = find(recs, 72);  // EMR_FRAMERGN
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(i32(b, frame->at + 32), 2);
    EXPECT_EQ(i32(b, frame->at + 36), 3);
    const Rec* paint = find(recs, 74);  // EMR_PAINTRGN
    ASSERT_NE(paint, nullptr);
    EXPECT_EQ(u32(b, paint->at + 36), 1u);
    // The region data starts at 28 and its header is 32 bytes, so the first rectangle is at 60:
    // left 150 there and bottom 70 at 72.
    EXPECT_EQ(i32(b, paint->at + 60), 150);
    EXPECT_EQ(i32(b, paint->at + 72), 70);
    ASSERT_NE(find(recs, 73), nullptr);  // EMR_INVERTRGN

    // The clip keeps both rectangles.
    const Rec* clip = find(recs, 75);  // EMR_EXTSELECTCLIPRGN
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(u32(b, clip->at + 12), static_cast<std::uint32_t>(RGN_COPY));
    EXPECT_EQ(u32(b, clip->at + 24), 2u);

    const Rec* grad = find(recs, 118);  // EMR_GRADIENTFILL
    ASSERT_NE(grad, nullptr);
    EXPECT_EQ(u32(b, grad->at + 24), 2u);
    EXPECT_EQ(u32(b, grad->at + 28), 1u);
    EXPECT_EQ(u32(b, grad->at + 32), static_cast<std::uint32_t>(GRADIENT_FILL_RECT_H));
    // Vertices start at 36 and take 16 bytes each, so this is the x of the second one. The mesh
    // follows the last vertex: at 36 + 2 x 16 for the rectangle and at 36 + 5 x 16 for the
    // triangle.
    EXPECT_EQ(i32(b, grad->at + 36 + 16), 180);
    EXPECT_EQ(u32(b, grad->at + 36 + 32 + 4), 1u) << "the rectangle's lower-right vertex";
    const Rec* tri = find(recs, 118, 1);
    ASSERT_NE(tri, nullptr);
    EXPECT_EQ(u32(b, tri->at + 32), static_cast<std::uint32_t>(GRADIENT_FILL_TRIANGLE));
    EXPECT_EQ(u32(b, tri->at + 36 + 5 * 16 + 8), 4u);

    const Rec* sdib = find(recs, 81);  // EMR_STRETCHDIBITS
    ASSERT_NE(sdib, nullptr);
    EXPECT_EQ(i32(b, sdib->at + 24), 60);
    EXPECT_EQ(i32(b, sdib->at + 40), 4);
    EXPECT_EQ(i32(b, sdib->at + 44), 2);
    EXPECT_EQ(u32(b, sdib->at + 60), 24u) << "the caller's bits, as they are";
    EXPECT_EQ(u32(b, sdib->at + 68), SRCCOPY);
    EXPECT_EQ(i32(b, sdib->at + 72), 24);
    EXPECT_EQ(i32(b, sdib->at + 76), 16);
    EXPECT_EQ(i32(b, sdib->at + u32(b, sdib->at + 48) + 8), 2) << "still bottom-up";
    EXPECT_EQ(b.at(sdib->at + u32(b, sdib->at + 56) + 2), 255);
    // The drawing makes three transfers from a DC, so a fourth record of this type could only come
    // from the DIB.
    EXPECT_EQ(find(recs, 77, 3), nullptr) << "the DIB is not written a second time as a transfer";

    const Rec* ab = find(recs, 114);  // EMR_ALPHABLEND
    ASSERT_NE(ab, nullptr);
    EXPECT_EQ(u32(b, ab->at + 40), 128u << 16) << "over, no flags, constant alpha 128, no per-pixel alpha";
    EXPECT_EQ(i32(b, ab->at + 100), 16);

    // The text keeps the caller's advances.
    const Rec* text = nullptr;
    // Picks the text record by its length of 4 characters; were there several, the last one would
    // be taken.
    for (size_t i = 0; const Rec* t = find(recs, 84, static_cast<int>(i)); ++i)
        if (u32(b, t->at + 44) == 4) text = t;
    ASSERT_NE(text, nullptr);
    const std::uint32_t off_dx = u32(b, text->at + 72);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(i32(b, text->at + off_dx + 4 * static_cast<size_t>(i)), 14);
    DeleteEnhMetaFile(emf);
}

TEST(GdiEmf, ExactCallDataPlaysBackLikeTheDirectDrawing)
{
    constexpr int W = 192, H = 144;
    gdi_test::Surface direct(W, H);
    exact_calls(direct.dc);
    HENHMETAFILE emf = record(exact_calls, W, H);
    ASSERT_NE(emf, nullptr);
    const Bytes b = bits_of(emf);
    HENHMETAFILE loaded = SetEnhMetaFileBits(static_cast<UINT>(b.size()), b.data());
    ASSERT_NE(loaded, nullptr);
    gdi_test::Surface played(W, H);
    const RECT to{0, 0, W, H};
    ASSERT_TRUE(PlayEnhMetaFile(played.dc, loaded, &to));
    // 0.003 of 27648 pixels allows 82 to differ, so the spot checks below guard small areas that
    // such a share could hide.
    EXPECT_LE(differing(direct.image(), played.image()), 0.003);
    // Spot checks where the old bytes went wrong.
    EXPECT_EQ(played.px(10, 16), RGB(0, 0, 255)) << "the bitmap's blue quarter";
    EXPECT_EQ(played.px(70, 50), direct.px(70, 50)) << "the second polygon";
    EXPECT_EQ(played.px(50, 90), RGB(255, 255, 255)) << "between the two clip rectangles";
    EXPECT_EQ(played.px(10, 90), RGB(220, 0, 0));
    EXPECT_EQ(played.px(163, 22), RGB(0, 180, 60)) << "inside the ellipse";
    EXPECT_EQ(played.px(70, 123), RGB(0, 0, 255)) << "the DIB's top row";
    EXPECT_EQ(played.px(70, 132), RGB(255, 0, 0));
    EXPECT_EQ(direct.px(70, 132), RGB(255, 0, 0));

    // At half size the regions, bitmaps and clip scale with the rest.
    gdi_test::Surface half(W / 2, H / 2);
    const RECT small{0, 0, W / 2, H / 2};
    ASSERT_TRUE(PlayEnhMetaFile(half.dc, loaded, &small));
    // The same places at half the coordinates: (81, 11) is (162, 22) in the ellipse, (5, 8) the
    // blue quarter, (25, 45) the gap in the clip and (5, 45) its left rectangle.
    EXPECT_EQ(half.px(81, 11), RGB(0, 180, 60));
    EXPECT_EQ(half.px(5, 8), RGB(0, 0, 255));
    EXPECT_EQ(half.px(25, 45), RGB(255, 255, 255));
    EXPECT_EQ(half.px(5, 45), RGB(220, 0, 0));
    // Both pictures are saved when an EXPECT has failed, for comparison by eye. A failed ASSERT
    // leaves the test before this point.
    if (::testing::Test::HasFailure()) {
        direct.image().save(QString::fromStdString(platform::testing::binary_path()) + "/exact_direct.png");
        played.image().save(QString::fromStdString(platform::testing::binary_path()) + "/exact_played.png");
    }
    DeleteEnhMetaFile(loaded);
    DeleteEnhMetaFile(emf);
}

TEST(GdiEmf, PatternBrushesOfOneSizeStayApart)
{
    HENHMETAFILE emf = record(
        [](HDC dc) {
            // The brushes match in size and format and differ only in their pixels. Each round
            // deletes its objects before the next begins, so a later brush may get the same handle
            // value. A recorder that recognised patterns by size or handle would paint both
            // squares in one colour.
            for (COLORREF c : {RGB(255, 0, 0), RGB(0, 0, 255)}) {
                HBITMAP bm = CreateBitmap(8, 8, 1, 32, nullptr);
                HDC m = CreateCompatibleDC(nullptr);
                HGDIOBJ old = SelectObject(m, bm);
                RECT all{0, 0, 8, 8};
                HBRUSH solid = CreateSolidBrush(c);
                FillRect(m, &all, solid);
                DeleteObject(solid);
                SelectObject(m, old);
                DeleteDC(m);
                HBRUSH pattern = CreatePatternBrush(bm);
                RECT r{c == RGB(255, 0, 0) ? 0 : 20, 0, c == RGB(255, 0, 0) ? 20 : 40, 20};
                FillRect(dc, &r, pattern);
                DeleteObject(pattern);
                DeleteObject(bm);
            }
        },
        40, 20);
    ASSERT_NE(emf, nullptr);
    const Bytes b = bits_of(emf);
    const auto recs = records(b);
    ASSERT_NE(find(recs, 94, 1), nullptr) << "two brushes, two creation records";
    HENHMETAFILE loaded = SetEnhMetaFileBits(static_cast<UINT>(b.size()), b.data());
    ASSERT_NE(loaded, nullptr);
    gdi_test::Surface s(40, 20);
    const RECT to{0, 0, 40, 20};
    ASSERT_TRUE(PlayEnhMetaFile(s.dc, loaded, &to));
    EXPECT_EQ(s.px(10, 10), RGB(255, 0, 0));
    EXPECT_EQ(s.px(30, 10), RGB(0, 0, 255));
    DeleteEnhMetaFile(loaded);
    DeleteEnhMetaFile(emf);
}

TEST(GdiEmf, MonochromePatternsTakeTheColoursWhereTheyAreUsed)
{
    // Left half 0 bits, right half 1 bits: text colour on the left, background on the right.
    const BYTE rows[16] = {0x0F, 0, 0x0F, 0, 0x0F, 0, 0x0F, 0, 0x0F, 0, 0x0F, 0, 0x0F, 0, 0x0F, 0};
    // Rows of a monochrome bitmap are aligned to 16 bits, so 8 pixels take two bytes, the second
    // one padding. The colours are set after the brush is made, so the result is right only if
    // they are looked up when filling.
    auto draw = [&](HDC dc) {
        HBITMAP bm = CreateBitmap(8, 8, 1, 1, rows);
        HBRUSH pattern = CreatePatternBrush(bm);
        SetTextColor(dc, RGB(200, 0, 0));
        SetBkColor(dc, RGB(0, 150, 0));
        RECT r{0, 0, 16, 16};
        FillRect(dc, &r, pattern);
        DeleteObject(pattern);
        DeleteObject(bm);
    };
    HENHMETAFILE emf = record(draw, 16, 16);
    ASSERT_NE(emf, nullptr);
    const Bytes b = bits_of(emf);
    const auto recs = records(b);
    const Rec* mono = find(recs, 93);  // EMR_CREATEMONOBRUSH
    ASSERT_NE(mono, nullptr);
    const std::uint32_t bmi = mono->at + u32(b, mono->at + 16);
    EXPECT_EQ(u32(b, bmi + 12), 1u | (1u << 16)) << "one plane, one bit a pixel";
    // The colour table follows the 40-byte header with 4 bytes an entry, so entry 1 is at 44.
    EXPECT_EQ(u32(b, bmi + 44), 0xFFFFFFu) << "colour table: black, white";
    EXPECT_EQ(b.at(mono->at + u32(b, mono->at + 24)), 0x0F);
    HENHMETAFILE loaded = SetEnhMetaFileBits(static_cast<UINT>(b.size()), b.data());
    ASSERT_NE(loaded, nullptr);
    gdi_test::Surface direct(16, 16), played(16, 16);
    draw(direct.dc);
    const RECT to{0, 0, 16, 16};
    ASSERT_TRUE(PlayEnhMetaFile(played.dc, loaded, &to));
    EXPECT_EQ(direct.px(1, 1), RGB(200, 0, 0));
    EXPECT_EQ(played.px(1, 1), RGB(200, 0, 0));
    // Column 6 is in the right half of the 8-pixel pattern, where the bits are 1, so it takes the
    // background colour.
    EXPECT_EQ(played.px(6, 1), RGB(0, 150, 0));
    EXPECT_EQ(differing(direct.image(), played.image()), 0.0);
    DeleteEnhMetaFile(loaded);
    DeleteEnhMetaFile(emf);
}

// One field of one record, overwritten: what a damaged or hostile picture is made of.
struct RecordEdit {
    // Labels a failure; in the extents test it is also the name of the fixture file.
    const char* name;
    std::uint32_t type;  // the first record of this type
    // Counted from the start of the record, so edits can use the same field offsets as the byte
    // checks above.
    size_t offset;
    std::uint32_t value;
};

TEST(GdiEmf, DamagedRegionBitmapAndGradientRecordsAreRefused)
{
    HENHMETAFILE emf = record(exact_calls, 192, 144);
    const Bytes good = bits_of(emf);
    DeleteEnhMetaFile(emf);
    const auto recs = records(good);
    // Some counts are chosen where a 32-bit product wraps: 0x10000000 rectangles of 16 bytes come
    // to exactly 2^32, which is 0 in 32 bits and would pass a size check done that way. The
    // transfer case writes the bitmap width just behind the 108-byte fixed part: 5000 pixels of 4
    // bytes need 20000 bytes a row, against 1024 for the whole bitmap.
    const RecordEdit cases[] = {
        {"region data size beyond the record", 71, 24, 0xFFFFFFF0},
        {"region rectangle count beyond the data", 71, 40, 0x10000000},
        {"region header size beyond the data", 74, 28, 0x7FFFFFF0},
        {"frame region count beyond the data", 72, 48, 0x01000000},
        {"clip rectangle count beyond the data", 75, 24, 0x10000000},
        {"gradient vertex count beyond the record", 118, 24, 0x7FFFFFFF},
        {"gradient mesh count beyond the record", 118, 28, 0x7FFFFFFF},
        {"gradient mode unknown", 118, 32, 7},
        {"gradient fill far beyond the frame", 118, 36 + 16, 0x40000000},
        {"blend bitmap header outside the record", 114, 84, 0xFFFFFF00},
        {"blend bits longer than the record", 114, 96, 0x7FFFFFF0},
        {"DIB bits longer than the record", 81, 60, 0xFFFFFFF0},
        {"DIB source far outside any bitmap", 81, 32, 0x7FFFFFF0},
        {"transfer bitmap wider than its bits", 77, 108 + 4, 5000},
        {"figure count beyond the record", 91, 24, 0x7FFFFFFF},
    };
    for (const auto& c : cases) {
        const Rec* r = find(recs, c.type);
        // Without this, a type the writer stopped producing would lead to a null pointer in the
        // edit below.
        ASSERT_NE(r, nullptr) << c.name;
        Bytes b = good;
        put32(b, r->at + c.offset, c.value);
        EXPECT_EQ(SetEnhMetaFileBits(static_cast<UINT>(b.size()), b.data()), nullptr) << c.name;
    }
}

}  // namespace

namespace {

// A small picture with one stretched transfer, one blend and one DIB transfer, written against
// a reference device of fixed metrics.
Bytes transfers_picture()
{
    HDC ref = platform::CreateRecordingDC(640, 480, 96);
    const RECT frame{0, 0, 1000, 1000};
    HDC dc = CreateEnhMetaFileW(ref, nullptr, &frame, nullptr);
    HDC mem = CreateCompatibleDC(nullptr);
    HBITMAP bm = CreateBitmap(2, 2, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(mem, bm);
    SetPixel(mem, 0, 0, RGB(255, 0, 0));
    StretchBlt(dc, 2, 2, 8, 8, mem, 0, 0, 2, 2, SRCCOPY);
    AlphaBlend(dc, 12, 2, 8, 8, mem, 0, 0, 2, 2, BLENDFUNCTION{AC_SRC_OVER, 0, 128, 0});
    BITMAPINFO bmi{};
    bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), 2, 2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    // Pixels as words with red high and blue low. The height is positive, so the first two belong
    // to the bottom row.
    const std::uint32_t px[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    StretchDIBits(dc, 22, 2, 8, 8, 0, 0, 2, 2, px, &bmi, DIB_RGB_COLORS, SRCCOPY);
    SelectObject(mem, old);
    DeleteObject(bm);
    DeleteDC(mem);
    HENHMETAFILE emf = CloseEnhMetaFile(dc);
    DeleteDC(ref);
    Bytes b = bits_of(emf);
    DeleteEnhMetaFile(emf);
    return b;
}

// A missing file is reported but doesn't stop the caller: the result is then empty, and the
// comparison made with it fails too.
Bytes read_fixture(const std::string& name)
{
    QFile f(QString::fromStdString(gdi_test::data_path(name)));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    const QByteArray data = f.readAll();
    return Bytes(data.begin(), data.end());
}

TEST(GdiEmf, TransferExtentsBeyondAnyPictureAreRefused)
{
    // transfers.emf is what the writer makes of three small transfers; each hostile file is it
    // with one record's extents edited (a stretch to 2^31 pixels, a far edge past the integer
    // range, a blend and a DIB transfer of a billion pixels a side). Each must fail to load,
    // drawing nothing, instead of scaling its source out to the claimed size.
    const Bytes base = transfers_picture();
    const std::string base_name = "transfers.emf";
    // Unlike the golden test above, update mode goes on after writing: the file is read back and
    // the checks run on it.
    if (gdi_test::updating_goldens()) {
        QFile f(QString::fromStdString(gdi_test::data_path(base_name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(base.data()), static_cast<qint64>(base.size()));
    }
    const Bytes fixture = read_fixture(base_name);
    EXPECT_EQ(fixture, base) << "the writer's bytes changed";
    HENHMETAFILE good = SetEnhMetaFileBits(static_cast<UINT>(fixture.size()), fixture.data());
    EXPECT_NE(good, nullptr) << "the unedited picture loads";
    DeleteEnhMetaFile(good);

    // The offsets are the transfer's width (32) and x (24), the blend's height (36) and the DIB
    // transfer's destination width (72).
    const RecordEdit cases[] = {
        {"hostile_stretch_extent.emf", 77, 32, 0x7FFFFFFF},
        {"hostile_stretch_far_edge.emf", 77, 24, 0x7FFFFFF0},
        {"hostile_blend_extent.emf", 114, 36, 0x40000000},
        {"hostile_dibits_extent.emf", 81, 72, 0x40000000},
    };
    for (const auto& c : cases) {
        Bytes edited = fixture;
        const std::vector<Rec> recs = records(edited);
        const Rec* r = find(recs, c.type);
        ASSERT_NE(r, nullptr) << c.name;
        put32(edited, r->at + c.offset, c.value);
        // Each value alone fits a signed 32-bit integer; only their sum, 0xFFFFFFE0, goes past the
        // largest, 0x7FFFFFFF. This case therefore tests the addition and not a single field.
        if (c.offset == 24) put32(edited, r->at + 32, 0x7FFFFFF0);  // x + cx past the integer range
        if (gdi_test::updating_goldens()) {
            QFile f(QString::fromStdString(gdi_test::data_path(c.name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(reinterpret_cast<const char*>(edited.data()), static_cast<qint64>(edited.size()));
        }
        const Bytes hostile = read_fixture(c.name);
        EXPECT_EQ(hostile, edited) << c.name;
        EXPECT_EQ(SetEnhMetaFileBits(static_cast<UINT>(hostile.size()), hostile.data()), nullptr) << c.name;
    }
}

TEST(GdiEmf, LargeStretchesAreScaledWhileDrawnNotMaterialised)
{
    HDC mem = CreateCompatibleDC(nullptr);
    HBITMAP bm = CreateBitmap(2, 2, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(mem, bm);
    SetPixel(mem, 0, 0, RGB(255, 0, 0));
    // Onto a raster, only the visible part is computed: the top-left source pixel covers it.
    gdi_test::Surface s(8, 8);
    // Each source pixel would cover 2^29 pixels a side, so the whole surface lies within the first
    // one. Building the scaled image first would mean 2^60 pixels.
    EXPECT_TRUE(StretchBlt(s.dc, 0, 0, 1 << 30, 1 << 30, mem, 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(s.px(7, 7), RGB(255, 0, 0));
    // Far edges past the integer range stop at its end.
    EXPECT_TRUE(StretchBlt(s.dc, 0x7FFFFFF0, 0, 0x7FFFFFF0, 4, mem, 0, 0, 2, 2, SRCCOPY));
    // These calls must succeed although nothing of them lands on the 8 x 8 surface.
    EXPECT_TRUE(BitBlt(s.dc, 0x7FFFFFF0, 0x7FFFFFF0, 0x7FFFFFF0, 0x7FFFFFF0, mem, 0, 0, SRCCOPY));
    // A source rectangle beyond any bitmap is no transfer.
    EXPECT_FALSE(StretchBlt(s.dc, 0, 0, 4, 4, mem, 0, 0, 1 << 30, 1 << 30, SRCCOPY));
    // A gradient far larger than the surface is computed only where it lies on it.
    const TRIVERTEX ends[2] = {{-(1 << 30), 0, 0, 0, 0, 0}, {1 << 30, 8, 0xFF00, 0xFF00, 0xFF00, 0}};
    const GRADIENT_RECT across{0, 1};
    EXPECT_TRUE(GradientFill(s.dc, ends, 2, &across, 1, GRADIENT_FILL_RECT_H));
    // Column 4 is practically the midpoint between -2^30 and 2^30, so each channel is about half
    // of 0xFF00, or 0x7F80, whose high byte is 127.
    EXPECT_NEAR(GetRValue(s.px(4, 4)), 127, 1);
    // A metafile keeps the source at its own size and lets the record stretch it.
    const RECT frame{0, 0, 1000, 1000};
    HDC dc = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
    EXPECT_TRUE(StretchBlt(dc, 0, 0, 20000, 20000, mem, 0, 0, 2, 2, SRCCOPY));
    HENHMETAFILE emf = CloseEnhMetaFile(dc);
    const Bytes b = bits_of(emf);
    DeleteEnhMetaFile(emf);
    const std::vector<Rec> recs = records(b);
    const Rec* r = find(recs, 77);
    ASSERT_NE(r, nullptr);
    // 16 bytes; the same picture scaled to 20000 x 20000 before writing would take 1.6 billion.
    EXPECT_EQ(u32(b, r->at + 96), 2u * 2u * 4u) << "the bits are the 2x2 source";
    EXPECT_EQ(i32(b, r->at + 32), 20000);
    SelectObject(mem, old);
    DeleteObject(bm);
    DeleteDC(mem);
}

}  // namespace
