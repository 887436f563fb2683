/*
 * Checks the Win32-style clipboard calls against Qt's clipboard, in both directions. Data set
 * through SetClipboardData is looked for in Qt's mime data, and text or an image set through Qt is
 * read back as clipboard formats. The tests share the one application clipboard, so each puts its
 * own content there first. Reads and writes go between OpenClipboard and CloseClipboard, while
 * availability checks also work with it closed.
 */
#include <platform/ui.h>
#include <platform/ui/clipboard.h>
#include <platform/ui/data_transfer.h>
#include <platform/ui/qt.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <gtest/gtest.h>

#include <cstring>

namespace {

// Copies n bytes into a new movable global block, the kind SetClipboardData takes. Once that call
// succeeds the clipboard owns the block, so the tests do not free it.
HGLOBAL block(const void* data, size_t n)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, n);
    std::memcpy(GlobalLock(h), data, n);
    GlobalUnlock(h);
    return h;
}

std::string bytes_of(HGLOBAL h)
{
    const auto* p = static_cast<const char*>(GlobalLock(h));
    // The length comes from GlobalSize, not from a terminator, so zero bytes inside the data
    // survive and a block of the wrong size fails the comparison.
    std::string s(p, GlobalSize(h));
    GlobalUnlock(h);
    return s;
}

TEST(Clipboard, RegisteredFormatsRoundTripUnderTheirOwnMimeType)
{
    const UINT fmt = RegisterClipboardFormat(u"Velta Proj Private");
    // Registered formats are numbered from 0xC000 up, clear of the predefined ones such as
    // CF_TEXT.
    EXPECT_GE(fmt, 0xC000u);
    EXPECT_EQ(fmt, RegisterClipboardFormat(u"Velta Proj Private"));
    EXPECT_NE(fmt, RegisterClipboardFormat(u"VeltaTerm"));
    char16_t name[64] = {};
    EXPECT_EQ(GetClipboardFormatName(fmt, name, 64), 18);
    EXPECT_EQ(std::u16string(name), u"Velta Proj Private");

    EXPECT_FALSE(SetClipboardData(fmt, nullptr));  // not open
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(OpenClipboard(nullptr));  // already open
    EXPECT_TRUE(EmptyClipboard());
    // The zero byte and 0xFF would be lost or changed if the data were handled as text on the way.
    const char payload[] = {'\x01', '\x00', '\xFF', 'x'};
    HGLOBAL h = block(payload, sizeof payload);
    EXPECT_EQ(SetClipboardData(fmt, h), h);
    const char16_t text[] = u"工程表";
    // sizeof counts the terminator: three characters and a zero make 8 bytes.
    SetClipboardData(CF_UNICODETEXT, block(text, sizeof text));
    EXPECT_TRUE(CloseClipboard());

    EXPECT_TRUE(IsClipboardFormatAvailable(fmt));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    // Registering a name yields a number but puts no data on the clipboard.
    EXPECT_FALSE(IsClipboardFormatAvailable(RegisterClipboardFormat(u"Csv")));
    const QMimeData* md = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(md, nullptr);
    EXPECT_TRUE(md->hasFormat(platform::ui::clipboard_mime_type(fmt)));
    EXPECT_EQ(md->text(), QString::fromUtf16(u"工程表"));  // other programs see the text

    EXPECT_EQ(GetClipboardData(fmt), nullptr);  // only while open
    ASSERT_TRUE(OpenClipboard(nullptr));
    HGLOBAL got = GetClipboardData(fmt);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(bytes_of(got), std::string(payload, sizeof payload));
    // CF_TEXT was not set; it is derived from the Unicode text. Three characters of two bytes each
    // and a terminator give 7 bytes.
    HGLOBAL ansi = GetClipboardData(CF_TEXT);
    ASSERT_NE(ansi, nullptr);
    EXPECT_EQ(bytes_of(ansi), std::string("\x8D\x48\x92\xF6\x95\x5C", 6) + '\0');  // CP932
    CloseClipboard();
}

TEST(Clipboard, PlainTextFromOtherProgramsReadsAsUnicodeText)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("abc"));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_EQ(EnumClipboardFormats(0), CF_UNICODETEXT);
    ASSERT_TRUE(OpenClipboard(nullptr));
    HGLOBAL h = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(h, nullptr);
    const auto* p = static_cast<const char16_t*>(GlobalLock(h));
    EXPECT_EQ(std::u16string(p), u"abc");
    GlobalUnlock(h);
    // The block is unlocked first because emptying the clipboard gives up the data it owns; h and
    // p must not be used afterwards.
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    CloseClipboard();
}

// A picture another program copies (an image on the clipboard) reads as CF_BITMAP, the bytes of
// an image file, both from the classic clipboard and through the OLE clipboard's reader.
TEST(Clipboard, AnImageFromOtherProgramsReadsAsABitmapFile)
{
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QGuiApplication::clipboard()->setImage(image);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
    ASSERT_TRUE(OpenClipboard(nullptr));
    HGLOBAL h = GetClipboardData(CF_BITMAP);
    ASSERT_NE(h, nullptr);
    const std::string bytes = bytes_of(h);
    CloseClipboard();
    // With no format named, Qt detects it from the leading bytes, so the test does not depend on
    // which image file type is used.
    const QImage read = QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
    ASSERT_EQ(read.size(), QSize(4, 2));
    EXPECT_EQ(read.pixelColor(3, 1), QColor(Qt::red));

    platform::ComPtr<IDataObject> data;
    ASSERT_EQ(OleGetClipboard(data.put()), S_OK);
    FORMATETC f{CF_BITMAP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    EXPECT_EQ(data->QueryGetData(&f), S_OK);
    STGMEDIUM m{};
    ASSERT_EQ(data->GetData(&f, &m), S_OK);
    EXPECT_EQ(bytes_of(m.hGlobal), bytes);
    ReleaseStgMedium(&m);

    QGuiApplication::clipboard()->setText(QStringLiteral("x"));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));
}

}  // namespace
