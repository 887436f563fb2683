// Streams and lock bytes over global memory blocks and over files.
#include <csignal>
#include <cstring>
#include <sys/resource.h>

#include "storage_test_util.h"

using namespace storage_test;

TEST(HGlobal, CompoundImageInAGlobalBlockRoundTrips)
{
    ComPtr<ILockBytes> lb;
    ASSERT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, lb.put()), S_OK);
    ComPtr<IStorage> stg;
    ASSERT_EQ(StgCreateDocfileOnILockBytes(lb.get(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, stg.put()),
              S_OK);
    ASSERT_EQ(write_stream(stg.get(), u"Contents", pattern(9000, 1)), S_OK);
    ASSERT_EQ(stg->Commit(STGC_OVERWRITE), S_OK);

    // The image is in the block while the storage is still open, and the block is as long as
    // the image.
    HGLOBAL h = nullptr;
    ASSERT_EQ(GetHGlobalFromILockBytes(lb.get(), &h), S_OK);
    STATSTG st{};
    ASSERT_EQ(lb->Stat(&st, STATFLAG_NONAME), S_OK);
    ASSERT_EQ(GlobalSize(h), st.cbSize.QuadPart);
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, GlobalSize(h));
    {
        platform::GlobalLockGuard from(h), to(copy);
        ASSERT_EQ(std::memcmp(from.get(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8), 0);
        std::memcpy(to.get(), from.get(), GlobalSize(h));
    }
    stg = nullptr;
    lb = nullptr;  // frees h

    ComPtr<ILockBytes> lb2;
    ASSERT_EQ(CreateILockBytesOnHGlobal(copy, TRUE, lb2.put()), S_OK);
    ASSERT_EQ(StgOpenStorageOnILockBytes(lb2.get(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, stg.put()),
              S_OK);
    EXPECT_EQ(read_stream(stg.get(), u"Contents"), pattern(9000, 1));
    HGLOBAL back = nullptr;
    ASSERT_EQ(GetHGlobalFromILockBytes(lb2.get(), &back), S_OK);
    EXPECT_EQ(back, copy);
}

TEST(HGlobal, StreamOnACallersBlock)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 4);
    std::memcpy(platform::GlobalLockGuard(h).get(), "abcd", 4);
    {
        ComPtr<IStream> s;
        ASSERT_EQ(CreateStreamOnHGlobal(h, FALSE, s.put()), S_OK);
        EXPECT_EQ(read_all(s.get()), (Bytes{'a', 'b', 'c', 'd'}));  // the block's bytes are the stream's
        ULONG n = 0;
        ASSERT_EQ(s->Write("efgh", 4, &n), S_OK);
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(s->Write("x", 1, &n), S_OK);
        STATSTG st{};
        ASSERT_EQ(s->Stat(&st, STATFLAG_NONAME), S_OK);
        EXPECT_EQ(st.cbSize.QuadPart, 1008u);
        HGLOBAL got = nullptr;
        ASSERT_EQ(GetHGlobalFromStream(s.get(), &got), S_OK);
        EXPECT_EQ(got, h);
        EXPECT_EQ(GlobalSize(h), 1008u);
        ComPtr<IStream> other;
        ASSERT_EQ(platform::create_memory_stream(nullptr, 0, other.put()), S_OK);
        EXPECT_EQ(GetHGlobalFromStream(other.get(), &got), E_INVALIDARG);
    }
    // Without fDeleteOnRelease the block outlives the stream.
    EXPECT_EQ(std::memcmp(platform::GlobalLockGuard(h).get(), "abcdefghx", 9), 0);
    EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST(FileStream, ReadsWritesAndSharesLikeStorages)
{
    TempDir tmp;
    const auto path = tmp.u16path("f.bin");
    ComPtr<IStream> w;
    ASSERT_EQ(platform::create_file_stream(path.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, w.put()),
              S_OK);
    ULONG n = 0;
    ASSERT_EQ(w->Write("hello", 5, &n), S_OK);
    ComPtr<IStream> r;
    EXPECT_EQ(platform::create_file_stream(path.c_str(), STGM_READ | STGM_SHARE_DENY_NONE, r.put()),
              STG_E_SHAREVIOLATION);
    w = nullptr;
    ASSERT_EQ(platform::create_file_stream(path.c_str(), STGM_READ | STGM_SHARE_DENY_WRITE, r.put()), S_OK);
    EXPECT_EQ(read_all(r.get()), (Bytes{'h', 'e', 'l', 'l', 'o'}));
    EXPECT_EQ(r->Write("x", 1, &n), STG_E_ACCESSDENIED);
    EXPECT_EQ(platform::create_file_stream(tmp.u16path("none").c_str(), STGM_READ, w.put()), STG_E_FILENOTFOUND);

    ComPtr<ILockBytes> lb;
    ASSERT_EQ(platform::create_file_lock_bytes(tmp.u16path("img.stg").c_str(),
                                               STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, lb.put()),
              S_OK);
    ComPtr<IStorage> stg;
    ASSERT_EQ(StgCreateDocfileOnILockBytes(lb.get(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, stg.put()),
              S_OK);
    ASSERT_EQ(write_stream(stg.get(), u"Contents", pattern(5000, 3)), S_OK);
    stg = nullptr;
    lb = nullptr;
    ASSERT_EQ(StgOpenStorage(tmp.u16path("img.stg").c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0,
                             stg.put()),
              S_OK);
    EXPECT_EQ(read_stream(stg.get(), u"Contents"), pattern(5000, 3));
}

TEST(FileStream, CreatingReplacesTheFileOnlyWhenComplete)
{
    TempDir tmp;
    const auto path = tmp.u16path("doc.bin");
    write_file(tmp.path("doc.bin"), {'o', 'l', 'd'});
    const DWORD create = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
    ULONG n = 0;
    {
        ComPtr<IStream> s;
        ASSERT_EQ(platform::create_file_stream(path.c_str(), create, s.put()), S_OK);
        ASSERT_EQ(s->Write("new", 3, &n), S_OK);
        EXPECT_EQ(file_bytes(tmp.path("doc.bin")), (Bytes{'o', 'l', 'd'}));  // not yet
        ASSERT_EQ(s->Commit(STGC_DEFAULT), S_OK);
        EXPECT_EQ(file_bytes(tmp.path("doc.bin")), (Bytes{'n', 'e', 'w'}));
        ComPtr<IStream> other;
        EXPECT_EQ(platform::create_file_stream(path.c_str(), STGM_READ | STGM_SHARE_DENY_NONE, other.put()),
                  STG_E_SHAREVIOLATION);  // the share mode moved to the new file
    }

    // A write that fails midway (the file system refuses more than 16 KiB) keeps the old file.
    {
        ComPtr<IStream> s;
        ASSERT_EQ(platform::create_file_stream(path.c_str(), create, s.put()), S_OK);
        const Bytes big = pattern(100000, 1);
        struct rlimit old {};
        getrlimit(RLIMIT_FSIZE, &old);
        auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        small.rlim_cur = 16384;
        setrlimit(RLIMIT_FSIZE, &small);
        const HRESULT hr = s->Write(big.data(), static_cast<ULONG>(big.size()), &n);
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, old_handler);
        EXPECT_EQ(hr, STG_E_MEDIUMFULL);
    }
    EXPECT_EQ(file_bytes(tmp.path("doc.bin")), (Bytes{'n', 'e', 'w'}));
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(tmp.dir()))
        ++files;
    EXPECT_EQ(files, 1u);
}

TEST(MemoryStream, SeeksBeforeTheStartOrPast64BitsAreRefused)
{
    platform::ComPtr<IStream> s;
    ASSERT_EQ(platform::create_memory_stream("abcd", 4, s.put()), S_OK);
    struct Case {
        std::int64_t first;  // from the start
        DWORD origin;
        std::int64_t move;
        HRESULT expect;
        std::uint64_t pos;  // position afterwards
    };
    constexpr std::int64_t kMax = INT64_MAX;
    const Case cases[] = {
        {2, STREAM_SEEK_CUR, 1, S_OK, 3},
        {2, STREAM_SEEK_CUR, -3, STG_E_INVALIDFUNCTION, 2},
        {0, STREAM_SEEK_END, -4, S_OK, 0},
        {0, STREAM_SEEK_END, 10, S_OK, 14},
        {kMax, STREAM_SEEK_CUR, 1, STG_E_INVALIDFUNCTION, static_cast<std::uint64_t>(kMax)},
        {0, 7, 0, STG_E_INVALIDFUNCTION, 0},
    };
    for (const Case& c : cases) {
        LARGE_INTEGER first{}, move{};
        first.QuadPart = c.first;
        move.QuadPart = c.move;
        ASSERT_EQ(s->Seek(first, STREAM_SEEK_SET, nullptr), S_OK);
        EXPECT_EQ(s->Seek(move, c.origin, nullptr), c.expect) << c.first << " " << c.move;
        LARGE_INTEGER zero{};
        ULARGE_INTEGER at{};
        ASSERT_EQ(s->Seek(zero, STREAM_SEEK_CUR, &at), S_OK);
        EXPECT_EQ(at.QuadPart, c.pos) << c.first << " " << c.move;
    }
}
