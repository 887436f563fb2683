// Reading the cached presentations an embedded object's storage keeps.
#include <platform/com/com_ptr.h>
#include <platform/storage/presentation.h>

#include <gtest/gtest.h>

namespace {

using platform::ComPtr;

// Writes presentations into in-memory compound files, by WriteCachedPresentation or as raw bytes,
// and checks which one ReadCachedPresentation picks for a format. Each test makes its own storage
// and declares the lock bytes before it, so they outlive it. The order of the stream numbers
// matters: a less fitting or damaged stream is put ahead of the wanted one, which a reader taking
// the first match or stopping early would miss.
ComPtr<IStorage> memory_storage(ComPtr<ILockBytes>& bytes)
{
    ComPtr<IStorage> stg;
    EXPECT_EQ(platform::create_memory_lock_bytes(nullptr, 0, bytes.put()), S_OK);
    EXPECT_EQ(
        StgCreateDocfileOnILockBytes(bytes.get(), STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, stg.put()),
        S_OK);
    return stg;
}

// ASSERT_EQ leaves only this helper: a stream that cannot be created fails the test, but its later
// lines still run.
void write_raw(IStorage* stg, const char16_t* name, const std::vector<std::uint8_t>& bytes)
{
    ComPtr<IStream> s;
    ASSERT_EQ(stg->CreateStream(name, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, s.put()), S_OK);
    s->Write(bytes.data(), static_cast<ULONG>(bytes.size()), nullptr);
}

TEST(Presentation, TheContentPictureOfAFormatIsFound)
{
    ComPtr<ILockBytes> bytes;
    auto stg = memory_storage(bytes);
    CachedPresentation none;
    // S_FALSE passes SUCCEEDED, so a caller has to compare with S_OK to know that a picture was
    // found.
    EXPECT_EQ(ReadCachedPresentation(stg.get(), PRESENTATION_CF_ENHMETAFILE, &none), S_FALSE);

    CachedPresentation icon{PRESENTATION_CF_ENHMETAFILE, 4, 10, 20, {9, 9}};
    CachedPresentation dib{PRESENTATION_CF_DIB, 1, 30, 40, {1, 2, 3}};
    CachedPresentation content{PRESENTATION_CF_ENHMETAFILE, 1, 5000, 1000, {7, 8, 9, 10}};
    ASSERT_EQ(WriteCachedPresentation(stg.get(), 0, icon), S_OK);
    ASSERT_EQ(WriteCachedPresentation(stg.get(), 1, dib), S_OK);
    // A damaged stream (its data size runs past the end) is passed over.
    write_raw(stg.get(), u"\x02OlePres002", {0xFF, 0xFF, 0xFF, 0xFF, 14, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0});
    // Lies behind the icon in 0 and the damaged stream in 2; stopping at either would give 10 by
    // 20, not 5000 by 1000.
    ASSERT_EQ(WriteCachedPresentation(stg.get(), 3, content), S_OK);

    CachedPresentation got;
    ASSERT_EQ(ReadCachedPresentation(stg.get(), PRESENTATION_CF_ENHMETAFILE, &got), S_OK);
    EXPECT_EQ(got.aspect, 1u);
    EXPECT_EQ(got.width, 5000);
    EXPECT_EQ(got.height, 1000);
    EXPECT_EQ(got.data, content.data);
    // got still holds the four bytes of the read before; matching dib's three shows that they are
    // replaced, not appended to.
    ASSERT_EQ(ReadCachedPresentation(stg.get(), PRESENTATION_CF_DIB, &got), S_OK);
    EXPECT_EQ(got.data, dib.data);
    EXPECT_EQ(ReadCachedPresentation(stg.get(), PRESENTATION_CF_METAFILEPICT, &got), S_FALSE);
    EXPECT_EQ(ReadCachedPresentation(nullptr, PRESENTATION_CF_DIB, &got), E_POINTER);
}

TEST(Presentation, AnotherAspectStandsInWhenThereIsNoContentPicture)
{
    ComPtr<ILockBytes> bytes;
    auto stg = memory_storage(bytes);
    CachedPresentation icon{PRESENTATION_CF_ENHMETAFILE, 4, 10, 20, {9, 9}};
    ASSERT_EQ(WriteCachedPresentation(stg.get(), 0, icon), S_OK);
    // A stream whose format is named by its text is passed over.
    write_raw(stg.get(), u"\x02OlePres001",
              {3,    0, 0, 0, 'a', 'b', 0, 8, 0, 0, 0, 1, 2, 3, 4, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF,
               0xFF, 0, 0, 0, 0,   0,   0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0,    0,    5});
    CachedPresentation got;
    ASSERT_EQ(ReadCachedPresentation(stg.get(), PRESENTATION_CF_ENHMETAFILE, &got), S_OK);
    EXPECT_EQ(got.aspect, 4u);
    EXPECT_EQ(got.data, icon.data);
    // The stream names above carry three digits; 1000 would need a fourth.
    EXPECT_EQ(WriteCachedPresentation(stg.get(), 1000, icon), E_INVALIDARG);
}

}  // namespace
