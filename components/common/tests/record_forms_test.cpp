/*
 * Checks the stored forms of counted strings and of variants by writing them to a memory stream,
 * comparing the bytes and reading them back. The string tests share a table style: one covers
 * accepted forms in both directions, the other feeds damaged input to the reader. The variant test
 * sends a font through the stream, then an object that cannot be saved, then reads the font again
 * under a class list. Writing leaves the stream at its end, so a rewind has to come before each
 * read back.
 */
#include <common/record_forms.h>
#include <common/testing/mem_stream.h>
#include <platform/com/com_ptr.h>
#include <platform/com/runtime.h>
#include <platform/storage/font.h>
#include <platform/storage/picture.h>

#include <gtest/gtest.h>

namespace {

using common::CountedText;
using common::testing::Bytes;
using common::testing::MemStream;

TEST(CountedString, WrittenForms)
{
    struct Case {
        CountedText text;
        // The count is in bytes, low byte first, and includes the 16-bit terminator: "工A" is (2 +
        // 1) * 2 = 6. An absent text has count 0 and nothing after it, so it stays distinct from
        // an empty one, which has count 2.
        Bytes bytes;
    } cases[] = {
        {std::nullopt, {0, 0, 0, 0}},
        {u"", {2, 0, 0, 0, 0, 0}},
        {u"工A", {6, 0, 0, 0, 0xE5, 0x5D, 'A', 0, 0, 0}},
        // Texts about as long as a name may be, and longer: the same form.
        {std::u16string(125, u'工'), {}},
        {std::u16string(126, u'工'), {}},
        {std::u16string(5000, u'A'), {}},
    };
    for (Case& c : cases) {
        // Empty bytes mark a case whose form is built here. For 5000 units the count is 5001 * 2 =
        // 10002, or 0x2712, stored as 12 27 00 00. The upper two bytes are fixed at zero, so a
        // case must keep its count below 65536.
        if (!c.bytes.empty()) continue;
        const std::size_t n = (c.text->size() + 1) * 2;
        c.bytes = {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8), 0, 0};
        for (char16_t u : *c.text) {
            c.bytes.push_back(static_cast<std::uint8_t>(u));
            c.bytes.push_back(static_cast<std::uint8_t>(u >> 8));
        }
        c.bytes.insert(c.bytes.end(), {0, 0});
    }
    for (const Case& c : cases) {
        auto out = MemStream::make();
        ASSERT_EQ(common::WriteCountedString(out.get(), c.text), S_OK);
        EXPECT_EQ(out->data(), c.bytes);
        out->rewind();
        // Starts with a value so that reading an absent text has to clear it.
        CountedText back = u"old";
        ASSERT_EQ(common::ReadCountedString(out.get(), back), S_OK);
        EXPECT_EQ(back, c.text);
    }
}

TEST(CountedString, RefusedCountsLeaveTheTextAlone)
{
    // Counts are low byte first: "above the limit" claims 0x100002 bytes and has its own error
    // code, while "long, past the end" claims 0x2000 with two bytes behind it.
    struct Case {
        const char* what;
        Bytes bytes;
        HRESULT hr;
    } cases[] = {
        {"count 1", {1, 0, 0, 0, 0}, E_FAIL},
        {"above the limit", {2, 0, 0x10, 0, 0, 0}, E_ACCESSDENIED},
        {"short", {6, 0, 0, 0, 'A', 0}, E_FAIL},
        {"long, past the end", {0, 0x20, 0, 0, 'A', 0}, E_FAIL},
        {"no terminator", {4, 0, 0, 0, 'A', 0, 'B', 0}, E_FAIL},
        {"no count", {4, 0}, E_FAIL},
    };
    for (const Case& c : cases) {
        auto in = MemStream::make(c.bytes);
        CountedText text = u"old";
        EXPECT_EQ(common::ReadCountedString(in.get(), text), c.hr) << c.what;
        EXPECT_EQ(text, u"old") << c.what;
    }
}

TEST(StreamVariant, FontsTravelAndObjectsWithoutAStreamFormAreNull)
{
    CoInitialize(nullptr);
    FONTDESC desc{};
    desc.cbSizeofstruct = sizeof desc;
    platform::Bstr face(u"Gothic");
    // The descriptor only borrows this pointer, so face must outlive the call that creates the
    // font.
    desc.lpstrName = face.get();
    // A CY value is scaled by 10000, so this is 12 points.
    desc.cySize.int64 = 120000;
    desc.sWeight = 700;
    platform::ComPtr<IFontDisp> font;
    ASSERT_EQ(OleCreateFontIndirect(&desc, IID_IFontDisp, font.put_void()), S_OK);

    VARIANT v;
    VariantInit(&v);
    v.vt = VT_DISPATCH;
    // Borrowed without AddRef, so v must not be passed to VariantClear; back owns what it read and
    // is cleared.
    v.pdispVal = font.get();
    auto out = MemStream::make();
    ASSERT_EQ(common::WriteStreamVariant(out.get(), v), S_OK);
    out->rewind();
    VARIANT back;
    VariantInit(&back);
    ASSERT_EQ(common::ReadStreamVariant(out.get(), &back), S_OK);
    ASSERT_EQ(back.vt, VT_DISPATCH);
    platform::ComPtr<IFont> copy;
    ASSERT_EQ(back.pdispVal->QueryInterface(IID_IFont, copy.put_void()), S_OK);
    SHORT weight = 0;
    copy->get_Weight(&weight);
    EXPECT_EQ(weight, 700);
    VariantClear(&back);

    // An object that cannot save itself: the type and a null class id.
    auto plain = MemStream::make();  // a stream answers no persistence face
    v.vt = VT_UNKNOWN;
    v.punkVal = static_cast<IStream*>(plain.get());
    auto written = MemStream::make();
    ASSERT_EQ(common::WriteStreamVariant(written.get(), v), S_OK);
    Bytes expected = {VT_UNKNOWN, 0};
    // Two bytes of type and sixteen of class id make 18.
    expected.resize(18, 0);
    EXPECT_EQ(written->data(), expected);
    written->rewind();
    ASSERT_EQ(common::ReadStreamVariant(written.get(), &back), S_OK);
    EXPECT_EQ(back.vt, VT_UNKNOWN);
    EXPECT_EQ(back.punkVal, nullptr);

    // A class outside the allowed list fails the read.
    out->rewind();
    // The same bytes were accepted above without a list, so the refusal comes from the font's
    // class not being in it.
    const CLSID only_pictures[] = {CLSID_StdPicture};
    EXPECT_TRUE(FAILED(common::ReadStreamVariant(out.get(), &back, only_pictures)));
    CoUninitialize();
}

}  // namespace
