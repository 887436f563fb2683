// The recording DC, metafile DCs and PDF output.
#include <platform/gdi/pdf_memory.h>
#include <platform/testing/paths.h>

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPicture>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "../src/pdf_text.h"
#include "gdi_test_util.h"

namespace {

// The test draws one call of each kind and then compares the whole log as text, so a changed
// order, a missing call or a changed argument format fails it. A new call between creation and the
// comparison needs its own line in the expected log.
TEST(GdiRecording, LogsEveryCallWithItsArguments)
{
    HDC dc = platform::CreateRecordingDC(200, 100);
    ASSERT_NE(dc, nullptr);
    HPEN pen = CreatePen(PS_DOT, 1, RGB(255, 0, 0));
    // The first SaveDC on a DC returns 1, which is why the last expected line reads RestoreDC(1).
    const int saved = SaveDC(dc);
    HGDIOBJ old = SelectObject(dc, pen);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 255));
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 100, 100, nullptr);
    // Window 100 over viewport 300 enlarges everything drawn from here on three times, while the
    // log keeps the logical numbers passed in.
    SetViewportExtEx(dc, 300, 300, nullptr);
    MoveToEx(dc, 1, 2, nullptr);
    LineTo(dc, 30, 40);
    const POINT tri[] = {{0, 0}, {10, 0}, {5, 8}};
    Polygon(dc, tri, 3);
    RECT r{5, 5, 50, 20};
    DrawTextW(dc, u"工程", -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    TextOutW(dc, 3, 4, u"A&B", 3);
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    // The pen that comes back is the one a new DC starts with, hence SelectObject(BLACK_PEN) in
    // the log. Deselecting also frees the test's own pen for DeleteObject at the end.
    SelectObject(dc, old);
    // Restoring also drops the threefold mapping, so the GetPixel below reads device pixel (20,
    // 20). The fill of 5..50 by 5..20 logical units landed on device pixels 15..150 by 15..60 and
    // covers it. Under the old mapping the same point would be (60, 60), just outside.
    RestoreDC(dc, saved);
    // Colours are logged as the hex value of the COLORREF, which keeps red in the low byte:
    // RGB(255, 0, 0) shows as #0000FF and RGB(0, 0, 255) as #FF0000. Flags are logged as numbers,
    // so DT_SINGLELINE | DT_CENTER | DT_VCENTER is 32 + 1 + 4 = 37. CreatePen and GetStockObject
    // take no DC and leave no line, and null out-parameters are left out.
    const std::string expected = "SaveDC()\n"
                                 "SelectObject(pen style=0x2 width=1 color=#0000FF)\n"
                                 "SetBkMode(1)\n"
                                 "SetTextColor(#FF0000)\n"
                                 "SetMapMode(8)\n"
                                 "SetWindowExtEx(100, 100)\n"
                                 "SetViewportExtEx(300, 300)\n"
                                 "MoveToEx(1, 2)\n"
                                 "LineTo(30, 40)\n"
                                 "Polygon([0,0 10,0 5,8])\n"
                                 "DrawTextW(\"工程\", {5,5,50,20}, 37)\n"
                                 "TextOutW(3, 4, \"A&B\")\n"
                                 "FillRect({5,5,50,20}, LTGRAY_BRUSH)\n"
                                 "SelectObject(BLACK_PEN)\n"
                                 "RestoreDC(1)\n";
    EXPECT_EQ(platform::GetRecordedCalls(dc), expected);
    // The recording DC also draws, so queries answer as on a screen.
    EXPECT_EQ(GetPixel(dc, 20, 20), RGB(192, 192, 192));
    platform::ClearRecordedCalls(dc);
    EXPECT_EQ(platform::GetRecordedCalls(dc), "");
    DeleteObject(pen);
    DeleteDC(dc);
}

TEST(GdiMetafile, EnhancedMetafileRecordsAndReplaysScaled)
{
    // Bounds are 0.01 mm: 2540 x 2540 is one inch, 96 pixels on the screen.
    const RECT bounds{0, 0, 2540, 2540};
    // The description is two strings separated by a NUL. The drawing itself has no text, so the
    // second string can reach the SVG checked below only through this description.
    HDC mdc = CreateEnhMetaFileW(nullptr, nullptr, &bounds, u"Velta-X\0工程表\0");
    ASSERT_NE(mdc, nullptr);
    EXPECT_EQ(GetObjectType(mdc), OBJ_ENHMETADC);
    EXPECT_EQ(GetDeviceCaps(mdc, TECHNOLOGY), DT_RASDISPLAY);
    SelectObject(mdc, GetStockObject(BLACK_BRUSH));
    Rectangle(mdc, 0, 0, 48, 48);  // the upper left quarter
    HENHMETAFILE emf = CloseEnhMetaFile(mdc);
    ASSERT_NE(emf, nullptr);
    EXPECT_EQ(GetObjectType(emf), OBJ_ENHMETAFILE);
    EXPECT_EQ(GetObjectType(mdc), 0u) << "closing deletes the DC";

    gdi_test::Surface s(200, 200);
    const RECT to{0, 0, 200, 200};
    // Playing stretches the bounds onto the target rectangle. The square fills 48 of 96 pixels, so
    // on 200 pixels it ends near 100: (50, 50) is black and (150, 150) keeps the background.
    ASSERT_TRUE(PlayEnhMetaFile(s.dc, emf, &to));
    EXPECT_EQ(s.px(50, 50), RGB(0, 0, 0));
    EXPECT_EQ(s.px(150, 150), RGB(255, 255, 255));

    // The bits round-trip, and damaged bits are refused.
    const UINT size = GetEnhMetaFileBits(emf, 0, nullptr);
    // The damage done further down writes to bytes 36 and 39, so the buffer has to be at least 40
    // bytes long.
    ASSERT_GT(size, 40u);
    std::vector<BYTE> bits(size);
    // The call above with a null buffer only asked for the size; this one fills the buffer and
    // must report the same count.
    ASSERT_EQ(GetEnhMetaFileBits(emf, size, bits.data()), size);
    HENHMETAFILE copy = SetEnhMetaFileBits(size, bits.data());
    ASSERT_NE(copy, nullptr);
    gdi_test::Surface t(100, 100);
    const RECT half{0, 0, 100, 100};
    // The same picture at half the size: the square now ends near pixel 50, between the two points
    // tested.
    PlayEnhMetaFile(t.dc, copy, &half);
    EXPECT_EQ(t.px(20, 20), RGB(0, 0, 0));
    EXPECT_EQ(t.px(70, 70), RGB(255, 255, 255));
    // A wrong first byte alone must be enough for a refusal.
    bits[0] = 'X';
    EXPECT_EQ(SetEnhMetaFileBits(size, bits.data()), nullptr);
    // Sets the first byte to 'V' again so that the next refusal is about the length, not about the
    // start of the data.
    bits[0] = 'V';
    bits[4 + 32] = 0xFF;  // description length far beyond the data
    // Bytes 36 to 39 form the length. With 0xFF in the lowest and 0x7F in the highest byte, a
    // little-endian reading gives at least 0x7F0000FF, over two thousand million and still
    // positive as a signed number.
    bits[4 + 35] = 0x7F;
    EXPECT_EQ(SetEnhMetaFileBits(size, bits.data()), nullptr);
    // The SVG form is well-formed XML with the drawing in it.
    const std::string svg = platform::testing::binary_path() + "/gdi_metafile.svg";
    ASSERT_TRUE(platform::SaveMetaFileAsSvg(copy, std::u16string(svg.begin(), svg.end())));
    QProcess lint;
    lint.start("xmllint", {"--noout", QString::fromStdString(svg)});
    // waitForFinished also returns false when the program could not be started, so a machine
    // without xmllint fails here instead of passing unchecked.
    ASSERT_TRUE(lint.waitForFinished(30000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
    QFile svg_file(QString::fromStdString(svg));
    ASSERT_TRUE(svg_file.open(QIODevice::ReadOnly));
    const QByteArray svg_text = svg_file.readAll();
    EXPECT_TRUE(svg_text.contains("<svg"));
    EXPECT_TRUE(svg_text.contains("工程表"));
    EXPECT_TRUE(DeleteEnhMetaFile(copy));
    EXPECT_TRUE(DeleteEnhMetaFile(emf));
    // The handle was deleted one line earlier, so a second delete must report failure.
    EXPECT_FALSE(DeleteEnhMetaFile(emf));

    HDC old_style = CreateMetaFileW(nullptr);
    EXPECT_EQ(GetObjectType(old_style), OBJ_METADC);
    // An old-style metafile DC calls itself a metafile, whereas the enhanced one above answers as
    // the display it was made for.
    EXPECT_EQ(GetDeviceCaps(old_style, TECHNOLOGY), DT_METAFILE);
    HMETAFILE mf = CloseMetaFile(old_style);
    EXPECT_EQ(GetObjectType(mf), OBJ_METAFILE);
    DeleteMetaFile(mf);
}

// The text pdftotext reads from a PDF file, as UTF-8.
QString pdf_text(const std::string& path)
{
    QProcess p;
    p.start("pdftotext", {"-enc", "UTF-8", QString::fromStdString(path), "-"});
    // EXPECT is used because ASSERT returns without a value and so compiles only in void
    // functions. After a failure the caller gets whatever output there was, possibly none.
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Draws one page per text into a PDF DC in a Japanese face and ends the document.
void draw_text_pages(HDC dc, const std::vector<std::u16string>& pages)
{
    DOCINFOW di{sizeof(DOCINFOW), u"工程表", nullptr, nullptr, 0};
    // A failing ASSERT leaves only this function; the test that called it carries on with its next
    // statement.
    ASSERT_GT(StartDocW(dc, &di), 0);
    LOGFONTW lf{};
    lf.lfHeight = -60;
    // The name is six UTF-16 units, counting the space. The zeroed LOGFONTW supplies the
    // terminator after them.
    std::char_traits<char16_t>::copy(lf.lfFaceName, u"ＭＳ Ｐ明朝", 6);
    HFONT f = CreateFontIndirectW(&lf);
    SelectObject(dc, f);
    for (const std::u16string& text : pages) {
        ASSERT_GT(StartPage(dc), 0);
        // MM_LOMETRIC counts tenths of a millimetre with y pointing up, so positions down the page
        // are negative. The text starts 20 mm from the left and the top, and the rectangle runs
        // from 10 mm to 200 by 280 mm, inside the 210 by 297 mm page the callers create.
        SetMapMode(dc, MM_LOMETRIC);
        TextOutW(dc, 200, -200, text.c_str(), static_cast<int>(text.size()));
        Rectangle(dc, 100, -100, 2000, -2800);
        ASSERT_GT(EndPage(dc), 0);
    }
    ASSERT_GT(EndDoc(dc), 0);
    // The font must leave the DC before it is deleted, so a stock font takes its place.
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}

TEST(GdiPdf, PagesAndJapaneseTextReachThePdf)
{
    const std::string path = platform::testing::binary_path() + "/gdi_pages.pdf";
    // Removes the result of an earlier run, which could otherwise satisfy the checks when nothing
    // new is written.
    std::remove(path.c_str());
    // The page size is in tenths of a millimetre, so this is A4 upright, at 300 dots per inch.
    HDC dc = platform::CreatePdfDC(std::u16string(path.begin(), path.end()), 2100, 2970, 300);
    ASSERT_NE(dc, nullptr);
    draw_text_pages(dc, {u"第一頁 工程表", u"第二頁 矢線図"});
    DeleteDC(dc);
    const QString out = pdf_text(path);
    EXPECT_TRUE(out.contains(QStringLiteral("第一頁"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("矢線図"))) << out.toStdString();
    // pdftotext ends each page with a form feed, the last one too, so the count of form feeds is
    // the count of pages.
    EXPECT_EQ(out.count(QChar(u'\f')), 2) << "two pages";
}

// The font draws 工 日 月 土 山 雨 田 with the glyphs of the Kangxi radicals of the same shape; a
// reader of the PDF still gets the ideographs drawn, so a search for 工事 finds them. Files and
// memory documents alike. A document that drew the radical alone gives back the radical.
TEST(GdiPdf, TheTextReadBackIsTheTextDrawnNotTheRadicalsOfItsGlyphs)
{
    // pages holds the text drawn, one string per page, and read the text expected back from the
    // page at the same index. name goes into the file names, so it must differ between cases.
    struct Case {
        const char* name;
        std::vector<std::u16string> pages;
        std::vector<QString> read;
    };
    const Case cases[] = {
        {"ideographs", {u"工事 日 月", u"土山雨田"}, {QStringLiteral("工事 日 月"), QStringLiteral("土山雨田")}},
        // Ideographs whose glyphs the supplement's radicals share: no compatibility mapping
        // leads from those radicals to them, Unicode's table of equivalents does.
        {"supplement", {u"青長食金見言門", u"青葉台"}, {QStringLiteral("青長食金見言門"), QStringLiteral("青葉台")}},
        {"radical", {u"\u2F2F\u2F47"}, {QStringLiteral("\u2F2F\u2F47")}},
    };
    for (const Case& c : cases) {
        const std::string file = platform::testing::binary_path() + "/gdi_text_back_" + c.name + ".pdf";
        std::remove(file.c_str());
        HDC on_disk = platform::CreatePdfDC(std::u16string(file.begin(), file.end()), 2100, 2970, 300);
        ASSERT_NE(on_disk, nullptr);
        draw_text_pages(on_disk, c.pages);
        DeleteDC(on_disk);

        HDC memory = platform::CreatePdfMemoryDC(2100, 2970, 300);
        ASSERT_NE(memory, nullptr);
        draw_text_pages(memory, c.pages);
        // The bytes are taken after draw_text_pages has ended the document and before the DC that
        // holds them is deleted.
        const std::vector<std::uint8_t> bytes = platform::TakePdfBytes(memory);
        DeleteDC(memory);
        const std::string from_memory = platform::testing::binary_path() + "/gdi_text_back_" + c.name + "_memory.pdf";
        QFile out(QString::fromStdString(from_memory));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        out.close();

        // Both routes have to give the same text, so each file goes through the same comparison.
        for (const std::string& path : {file, from_memory}) {
            // With a form feed after each page, two pages split into three pieces, the last one
            // empty. That is why the list must be longer than the expected pages. Trimming removes
            // the line breaks pdftotext adds around the text.
            const QStringList read = pdf_text(path).split(QChar(u'\f'));
            ASSERT_GT(read.size(), static_cast<qsizetype>(c.read.size())) << path;
            for (size_t i = 0; i < c.read.size(); ++i)
                EXPECT_EQ(read[static_cast<qsizetype>(i)].trimmed(), c.read[i]) << path << " page " << i + 1;
        }
    }
}

// The targets of a PDF's character maps (its ToUnicode streams are written uncompressed), in
// file order. A reader searches the text through them.
std::vector<char32_t> text_map_targets(const QByteArray& pdf)
{
    std::vector<char32_t> targets;
    // The back-reference makes a section end with the same keyword it began with. The lazy match
    // stops at the first such end, and the dot has to match line breaks because a section spans
    // several lines.
    static const QRegularExpression section(QStringLiteral("begin(bfchar|bfrange)(.*?)end\\1"),
                                            QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression entry(
        QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>\\s*(<([0-9A-Fa-f]+)>|\\[([^\\]]*)\\])?"));
    static const QRegularExpression hex(QStringLiteral("<([0-9A-Fa-f]+)>"));
    // Latin-1 turns each byte into exactly one character, so the binary parts of the PDF pass
    // through without upsetting the search for the ASCII sections.
    const QString text = QString::fromLatin1(pdf);
    for (auto s = section.globalMatch(text); s.hasNext();) {
        const auto m = s.next();
        const bool ranges = m.captured(1) == QStringLiteral("bfrange");
        for (auto e = entry.globalMatch(m.captured(2)); e.hasNext();) {
            const auto x = e.next();
            QStringList codes;
            if (!ranges)
                codes << x.captured(2);
            else if (!x.captured(4).isEmpty())
                codes << x.captured(4);
            else
                for (auto h = hex.globalMatch(x.captured(5)); h.hasNext();)
                    codes << h.next().captured(1);
            for (const QString& c : codes) {
                // Targets are UTF-16 in hex. Eight digits are a surrogate pair: D841DE28 becomes
                // the units D841 and DE28, which toUcs4 joins into the single code point U+20628.
                // Four digits are one unit.
                const QString utf16 = c.size() == 8 ? QString(QChar(c.left(4).toUShort(nullptr, 16))) +
                                                          QChar(c.mid(4).toUShort(nullptr, 16))
                                                    : QString(QChar(c.toUShort(nullptr, 16)));
                for (const char32_t u : utf16.toUcs4())
                    targets.push_back(u);
            }
        }
    }
    return targets;
}

// An address with a space and an ideographic space: the font draws each with the glyph of a tab
// and an em space, and the text maps give back the spaces drawn (pdftotext reads every space as
// a break between words, so the maps themselves are read).
TEST(GdiPdf, TheSpacesDrawnAreTheSpacesReadBack)
{
    const std::string file = platform::testing::binary_path() + "/gdi_text_back_spaces.pdf";
    std::remove(file.c_str());
    HDC dc = platform::CreatePdfDC(std::u16string(file.begin(), file.end()), 2100, 2970, 300);
    ASSERT_NE(dc, nullptr);
    draw_text_pages(dc, {u"東京都千代田区サンプル町1-2-3\u3000TEL 03-1234-5678"});
    DeleteDC(dc);
    QFile pdf(QString::fromStdString(file));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const std::vector<char32_t> targets = text_map_targets(pdf.readAll());
    // Without this an empty list would pass the two checks for absent characters below.
    ASSERT_FALSE(targets.empty());
    auto has = [&](char32_t c) { return std::find(targets.begin(), targets.end(), c) != targets.end(); };
    EXPECT_TRUE(has(0x0020));
    EXPECT_TRUE(has(0x3000));
    EXPECT_FALSE(has(0x0009));
    EXPECT_FALSE(has(0x2003));
    EXPECT_TRUE(has(U'東'));
    // simplified() turns each run of white space into one space. Only the start and the end are
    // compared, since how pdftotext renders the ideographic space between them is not what is
    // tested.
    const QString read = pdf_text(file).simplified();
    EXPECT_TRUE(read.startsWith(QStringLiteral("東京都千代田区サンプル町1-2-3"))) << read.toStdString();
    EXPECT_TRUE(read.endsWith(QStringLiteral("TEL 03-1234-5678"))) << read.toStdString();
}

// A radical whose ideograph lies beyond the basic plane (⺇ U+2E87 for U+20628) needs a surrogate
// pair, four digits more: the section is written again without the spaces between its entries,
// in its own bytes. A section with no room for them keeps the radical.
TEST(GdiPdf, ARadicalOfAnIdeographBeyondTheBasicPlaneMendsWithinItsSection)
{
    struct Case {
        std::string map, mended;
        // How many targets are replaced; entries that stay as they are do not count.
        std::size_t count;
    };
    // The first section has 42 bytes of entries. The pair takes them to 40 once the separators are
    // gone, and a space and a line break fill the rest. The second has 28 and needs exactly 28, so
    // endbfchar follows at once. The range swaps four digits for four and keeps its spacing. The
    // last has 14 bytes but would need 16, so it stays untouched and counts 0. Lower-case digits
    // are recognised as well.
    const Case cases[] = {
        {"3 beginbfchar\n<0003> <2E87>\n<0004> <2ed8>\n<0005> <0041>\nendbfchar",
         "3 beginbfchar\n<0003><D841DE28><0004><9752><0005><0041> \nendbfchar", 2},
        {"2 beginbfchar\n<0003> <2E87>\n<0004> <2ed8>\nendbfchar",
         "2 beginbfchar\n<0003><D841DE28><0004><9752>endbfchar", 2},
        {"1 beginbfrange\n<0005> <0006> [<0009> <2003>]\nendbfrange",
         "1 beginbfrange\n<0005> <0006> [<0020> <3000>]\nendbfrange", 2},
        {"1 beginbfchar\n<0003> <2E87>\nendbfchar", "1 beginbfchar\n<0003> <2E87>\nendbfchar", 0},
    };
    for (const Case& c : cases) {
        // The mending writes into the buffer it is given, so each case works on a copy. The length
        // must not change, because a PDF records its stream lengths and object positions as byte
        // counts.
        std::string bytes = c.map;
        EXPECT_EQ(platform::gdi::mend_pdf_text_maps(bytes.data(), bytes.size(), nullptr), c.count) << c.map;
        EXPECT_EQ(bytes, c.mended);
    }
}

TEST(GdiPdf, MemoryDcHandsOverItsDocumentOnceAfterEndDoc)
{
    // A page without width and a resolution of 10 are both refused with a null DC.
    EXPECT_EQ(platform::CreatePdfMemoryDC(0, 2970, 300), nullptr);
    EXPECT_EQ(platform::CreatePdfMemoryDC(2100, 2970, 10), nullptr);
    // A landscape A4 page. At 254 dots per inch one pixel is a tenth of a millimetre, so the pixel
    // coordinates below can be read directly against 2970 by 2100.
    HDC dc = platform::CreatePdfMemoryDC(2970, 2100, 254);
    ASSERT_NE(dc, nullptr);
    DOCINFOW di{sizeof(DOCINFOW), u"工程表", nullptr, nullptr, 0};
    ASSERT_GT(StartDocW(dc, &di), 0);
    for (int page = 0; page < 2; ++page) {
        ASSERT_GT(StartPage(dc), 0);
        Rectangle(dc, 100, 100, 2800, 2000);
        TextOutW(dc, 200, 200, u"第一頁", 3);
        ASSERT_GT(EndPage(dc), 0);
        // Checked after each page, because a finished page is not yet a finished document.
        EXPECT_TRUE(platform::TakePdfBytes(dc).empty()) << "nothing before the document ends";
    }
    ASSERT_GT(EndDoc(dc), 0);
    const std::vector<std::uint8_t> bytes = platform::TakePdfBytes(dc);
    // The first call emptied the DC, so the caller owns the only copy of the bytes.
    EXPECT_TRUE(platform::TakePdfBytes(dc).empty()) << "moved out once";
    DeleteDC(dc);
    // Guards the read of the first five bytes in the next check.
    ASSERT_GT(bytes.size(), 5u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 5), "%PDF-");

    // The bytes are a whole document: two landscape pages.
    const std::string path = platform::testing::binary_path() + "/gdi_memory.pdf";
    QFile out(QString::fromStdString(path));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    out.close();
    QProcess p;
    p.start("pdfinfo", {QString::fromStdString(path)});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString info = QString::fromUtf8(p.readAllStandardOutput());
    // The word boundary keeps a count such as 20 from matching.
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+2\\b"))) << info.toStdString();
    // pdfinfo reports points: 297 mm is 841.89 and 210 mm is 595.28. The pattern accepts 841 or
    // 842 with any decimals, and the larger number first proves the page is landscape.
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+84[12](\\.\\d+)? x 595"))) << info.toStdString();

    // A file DC keeps its document in its file.
    const std::string file = platform::testing::binary_path() + "/gdi_not_memory.pdf";
    HDC on_disk = platform::CreatePdfDC(std::u16string(file.begin(), file.end()), 2100, 2970, 300);
    ASSERT_NE(on_disk, nullptr);
    ASSERT_GT(StartDocW(on_disk, &di), 0);
    ASSERT_GT(StartPage(on_disk), 0);
    ASSERT_GT(EndPage(on_disk), 0);
    ASSERT_GT(EndDoc(on_disk), 0);
    // Empty even after EndDoc, the point at which the memory DC above gave up its bytes.
    EXPECT_TRUE(platform::TakePdfBytes(on_disk).empty());
    DeleteDC(on_disk);
}

}  // namespace

namespace {

// Font callback that gathers face names in the vector whose address travels in the LPARAM. The
// vector only has to live as long as the enumeration call.
int collect(const LOGFONTW* lf, const TEXTMETRICW*, DWORD type, LPARAM data)
{
    auto* names = reinterpret_cast<std::vector<std::u16string>*>(data);
    EXPECT_EQ(type, TRUETYPE_FONTTYPE);
    names->emplace_back(lf->lfFaceName);
    return names->size() < 3 ? 1 : 0;  // stop after three
}

TEST(GdiFonts, EnumFontFamiliesListsTheSuiteFacesFirstAndStopsOnZero)
{
    HDC dc = CreateCompatibleDC(nullptr);
    std::vector<std::u16string> names;
    // The enumeration returns the callback's last value: the third face made it return 0, which
    // also ended the listing.
    EXPECT_EQ(EnumFontFamiliesW(dc, nullptr, collect, reinterpret_cast<LPARAM>(&names)), 0);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], u"ＭＳ Ｐゴシック");
    EXPECT_EQ(names[2], u"ＭＳ Ｐ明朝");
    // The callback decides by the size of the vector, so names left from the first run would make
    // it stop at once with 0.
    names.clear();
    // A given family name limits the listing to that face. The callback sees one name, returns 1,
    // and that becomes the result.
    EXPECT_EQ(EnumFontFamiliesW(dc, u"メイリオ", collect, reinterpret_cast<LPARAM>(&names)), 1);
    EXPECT_EQ(names.size(), 1u);
    DeleteDC(dc);
}

TEST(GdiPdf, PagedDeviceAnswersPrintableAreaAndPhysicalPage)
{
    const std::string path = platform::testing::binary_path() + "/gdi_paged.pdf";
    QPdfWriter writer(QString::fromStdString(path));
    writer.setResolution(600);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // The order is left, top, right, bottom. Different values across and down make a mix-up of the
    // two offsets show.
    writer.setPageMargins(QMarginsF(10, 20, 10, 20), QPageLayout::Millimeter);
    HDC dc = platform::CreateDCForPagedDevice(&writer);
    ASSERT_NE(dc, nullptr);
    // Qt keeps page sizes in points, so the pixels may be a few off the millimetre values.
    EXPECT_NEAR(GetDeviceCaps(dc, PHYSICALWIDTH), 4961, 5);
    // At 600 dots per inch the A4 width of 210 mm is 4960.6 pixels, the 10 mm margin 236.2 and the
    // 20 mm margin 472.4.
    EXPECT_NEAR(GetDeviceCaps(dc, PHYSICALOFFSETX), 236, 4);
    EXPECT_NEAR(GetDeviceCaps(dc, PHYSICALOFFSETY), 472, 4);
    // The printable width is the page less both margins, about 4961 - 472 = 4489. The tolerance is
    // wider because the rounding of the page and of two margins adds up.
    EXPECT_NEAR(GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, PHYSICALWIDTH) - 2 * 236, 8);
    EXPECT_NEAR(GetDeviceCaps(dc, VERTRES), GetDeviceCaps(dc, PHYSICALHEIGHT) - 2 * 472, 8);
    // No StartDoc comes first here: a DC made for a paged device is expected to accept pages
    // straight away.
    ASSERT_GT(StartPage(dc), 0);
    Rectangle(dc, 0, 0, 100, 100);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    // The DC goes before the writer it draws on, which lives until the end of the test.
    DeleteDC(dc);
    EXPECT_GT(QFile(QString::fromStdString(path)).size(), 0);
}

}  // namespace
