// Compound files through IStorage and IStream: contents, names, modes, element operations,
// transactions, share modes between openers and saves that fail midway.
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "storage_test_util.h"

using namespace storage_test;

namespace {

constexpr DWORD kOpenWrite = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;             // 0x12
constexpr DWORD kChild = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
constexpr CLSID kClassA = make_guid("0BE35203-8F91-11CE-9DE3-00AA004BB851");
constexpr CLSID kClassB = make_guid("12345678-9ABC-DEF0-1122-334455667788");

const std::vector<std::size_t> kSizes = {0, 1, 63, 64, 65, 4095, 4096, 4097, 100000};

// Writes a tree of storages and streams of every interesting size into stg.
void fill(IStorage* stg)
{
    ASSERT_EQ(WriteClassStg(stg, kClassA), S_OK);
    for (std::size_t i = 0; i < kSizes.size(); ++i)
        ASSERT_EQ(write_stream(stg, u"S" + u16(std::to_string(kSizes[i])), pattern(kSizes[i], static_cast<int>(i))),
                  S_OK);
    ComPtr<IStorage> sub;
    ASSERT_EQ(stg->CreateStorage(u"Sub", kCreate, 0, 0, sub.put()), S_OK);
    ASSERT_EQ(sub->SetClass(kClassB), S_OK);
    ASSERT_EQ(sub->SetStateBits(0xA5, 0xFF), S_OK);
    ASSERT_EQ(write_stream(sub.get(), u"Contents", pattern(5000, 40)), S_OK);
    ComPtr<IStorage> deep;
    ASSERT_EQ(sub->CreateStorage(u"Deep", kCreate, 0, 0, deep.put()), S_OK);
    ASSERT_EQ(write_stream(deep.get(), u"Leaf", pattern(10, 41)), S_OK);
}

void check(IStorage* stg)
{
    CLSID c{};
    ASSERT_EQ(ReadClassStg(stg, &c), S_OK);
    EXPECT_EQ(c, kClassA);
    for (std::size_t i = 0; i < kSizes.size(); ++i)
        EXPECT_EQ(read_stream(stg, u"S" + u16(std::to_string(kSizes[i]))), pattern(kSizes[i], static_cast<int>(i)))
            << "size " << kSizes[i];
    ComPtr<IStorage> sub;
    ASSERT_EQ(stg->OpenStorage(u"Sub", nullptr, kOpenRead, nullptr, 0, sub.put()), S_OK);
    STATSTG st{};
    ASSERT_EQ(sub->Stat(&st, STATFLAG_DEFAULT), S_OK);
    EXPECT_EQ(std::u16string(st.pwcsName), u"Sub");
    CoTaskMemFree(st.pwcsName);
    EXPECT_EQ(st.type, STGTY_STORAGE);
    EXPECT_EQ(st.clsid, kClassB);
    EXPECT_EQ(st.grfStateBits, 0xA5u);
    EXPECT_EQ(read_stream(sub.get(), u"Contents"), pattern(5000, 40));
    ComPtr<IStorage> deep;
    ASSERT_EQ(sub->OpenStorage(u"Deep", nullptr, kOpenRead, nullptr, 0, deep.put()), S_OK);
    EXPECT_EQ(read_stream(deep.get(), u"Leaf"), pattern(10, 41));
}

ComPtr<IStorage> new_memory_storage(ComPtr<ILockBytes>& lb)
{
    EXPECT_EQ(platform::create_memory_lock_bytes(nullptr, 0, lb.put()), S_OK);
    ComPtr<IStorage> stg;
    EXPECT_EQ(StgCreateDocfileOnILockBytes(lb.get(), kCreate, 0, stg.put()), S_OK);
    return stg;
}

}  // namespace

TEST(CompoundFile, RoundTripOnLockBytesAndFile)
{
    ComPtr<ILockBytes> lb;
    auto stg = new_memory_storage(lb);
    fill(stg.get());
    ASSERT_EQ(stg->Commit(STGC_OVERWRITE), S_OK);
    stg = nullptr;
    ComPtr<IStorage> back;
    ASSERT_EQ(StgOpenStorageOnILockBytes(lb.get(), nullptr, kOpenRead, nullptr, 0, back.put()), S_OK);
    check(back.get());

    TempDir tmp;
    const auto path = tmp.u16path("a.stg");
    ComPtr<IStorage> file;
    ASSERT_EQ(StgCreateDocfile(path.c_str(), kCreate, 0, file.put()), S_OK);
    fill(file.get());
    file = nullptr;  // a direct root writes itself when released
    EXPECT_EQ(StgIsStorageFile(path.c_str()), S_OK);
    ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, kOpenRead, nullptr, 0, file.put()), S_OK);
    check(file.get());
    STATSTG st{};
    ASSERT_EQ(file->Stat(&st, STATFLAG_DEFAULT), S_OK);
    EXPECT_EQ(std::u16string(st.pwcsName), path);
    CoTaskMemFree(st.pwcsName);
}

// Streams are read from the image when asked for; saving writes the unchanged ones from the
// image they were read from, however often the document is saved and wherever the image moves.
TEST(CompoundFile, UnchangedStreamsSurviveRepeatedSaves)
{
    TempDir tmp;
    const auto path = tmp.u16path("saves.stg");
    ComPtr<ILockBytes> lb;
    {
        auto stg = new_memory_storage(lb);
        fill(stg.get());
        ComPtr<IStorage> file;
        ASSERT_EQ(StgCreateDocfile(path.c_str(), kCreate, 0, file.put()), S_OK);
        fill(file.get());
    }
    for (const bool on_file : {true, false}) {
        ComPtr<IStorage> stg;
        if (on_file)
            ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, kOpenWrite, nullptr, 0, stg.put()), S_OK);
        else
            ASSERT_EQ(StgOpenStorageOnILockBytes(lb.get(), nullptr, kOpenWrite, nullptr, 0, stg.put()), S_OK);
        for (int round = 0; round < 3; ++round) {
            ASSERT_EQ(write_stream(stg.get(), u"Grows", pattern(5000 * (round + 1), 50)), S_OK);
            ASSERT_EQ(stg->Commit(STGC_DEFAULT), S_OK) << on_file << round;
        }
        // Changing a stream read from the image keeps its other bytes; shrinking keeps the start.
        ComPtr<IStream> s;
        ASSERT_EQ(stg->OpenStream(u"S100000", nullptr, kChild, 0, s.put()), S_OK);
        ASSERT_EQ(s->SetSize(platform::make_ularge(70000)), S_OK);
        ASSERT_EQ(s->Seek(platform::make_large(10), STREAM_SEEK_SET, nullptr), S_OK);
        ULONG n = 0;
        ASSERT_EQ(s->Write("xyz", 3, &n), S_OK);
        s = nullptr;
        ASSERT_EQ(stg->Commit(STGC_DEFAULT), S_OK);
        stg = nullptr;

        if (on_file)
            ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, kOpenRead, nullptr, 0, stg.put()), S_OK);
        else
            ASSERT_EQ(open_image(lock_bytes_contents(lb.get()), stg.put()), S_OK);
        Bytes expected = pattern(100000, 8);
        expected.resize(70000);
        std::copy_n("xyz", 3, expected.begin() + 10);
        EXPECT_EQ(read_stream(stg.get(), u"S100000"), expected) << on_file;
        EXPECT_EQ(read_stream(stg.get(), u"Grows"), pattern(15000, 50)) << on_file;
        ComPtr<IStream> gone;
        ASSERT_EQ(stg->CreateStream(u"x", kCreate, 0, 0, gone.put()), STG_E_ACCESSDENIED);
        ComPtr<ILockBytes> copy;
        auto again = new_memory_storage(copy);
        ASSERT_EQ(stg->CopyTo(0, nullptr, nullptr, again.get()), S_OK);
        ASSERT_EQ(write_stream(again.get(), u"S100000", pattern(100000, 8)), S_OK);
        check(again.get());
    }
}

TEST(CompoundFile, NamesCompareCaseInsensitivelyShorterFirst)
{
    ComPtr<ILockBytes> lb;
    auto stg = new_memory_storage(lb);
    for (const char16_t* n : {u"bb", u"A", u"ccc", u"Ab", u"aa", u"ｚ", u"ä"})
        ASSERT_EQ(write_stream(stg.get(), n, {1}), S_OK);
    EXPECT_EQ(element_names(stg.get()), (std::vector<std::u16string>{u"A", u"ä", u"ｚ", u"aa", u"Ab", u"bb", u"ccc"}));
    HRESULT hr;
    read_stream(stg.get(), u"CCC", &hr);
    EXPECT_EQ(hr, S_OK);
    read_stream(stg.get(), u"Ä", &hr);  // upper-casing reaches beyond ASCII
    EXPECT_EQ(hr, S_OK);
    read_stream(stg.get(), u"Ｚ", &hr);
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(write_stream(stg.get(), u"AB", {2}), S_OK);  // replaces "Ab" under STGM_CREATE
    EXPECT_EQ(element_names(stg.get()).size(), 7u);

    const std::u16string too_long(32, u'x');
    for (const std::u16string& bad : {std::u16string(), too_long, std::u16string(u"a/b"), std::u16string(u"a\\b"),
                                      std::u16string(u"a:b"), std::u16string(u"a!b")}) {
        ComPtr<IStream> s;
        EXPECT_EQ(stg->CreateStream(bad.c_str(), kCreate, 0, 0, s.put()), STG_E_INVALIDNAME) << bad.size();
    }
    EXPECT_EQ(write_stream(stg.get(), std::u16string(31, u'y'), {3}), S_OK);
}

TEST(CompoundFile, ModesAndAccessAreChecked)
{
    ComPtr<ILockBytes> lb;
    auto stg = new_memory_storage(lb);
    ASSERT_EQ(write_stream(stg.get(), u"Contents", {1, 2, 3}), S_OK);
    ComPtr<IStream> s, s2;
    ComPtr<IStorage> sub;
    EXPECT_EQ(stg->CreateStream(u"X", STGM_CREATE | STGM_READWRITE | STGM_SHARE_DENY_WRITE, 0, 0, s.put()),
              STG_E_INVALIDFLAG);
    EXPECT_EQ(stg->CreateStream(u"X", kCreate | STGM_TRANSACTED, 0, 0, s.put()), STG_E_INVALIDFLAG);
    EXPECT_EQ(stg->CreateStream(u"Contents", kChild, 0, 0, s.put()), STG_E_FILEALREADYEXISTS);
    EXPECT_EQ(stg->OpenStream(u"Missing", nullptr, kOpenRead, 0, s.put()), STG_E_FILENOTFOUND);
    EXPECT_EQ(stg->OpenStorage(u"Contents", nullptr, kOpenRead, nullptr, 0, sub.put()), STG_E_FILENOTFOUND);
    ASSERT_EQ(stg->OpenStream(u"Contents", nullptr, kOpenRead, 0, s.put()), S_OK);
    EXPECT_EQ(stg->OpenStream(u"Contents", nullptr, kOpenRead, 0, s2.put()), STG_E_ACCESSDENIED);  // already open
    ULONG put = 0;
    EXPECT_EQ(s->Write("x", 1, &put), STG_E_ACCESSDENIED);  // opened for reading
    s = nullptr;
    ASSERT_EQ(stg->Commit(STGC_DEFAULT), S_OK);
    stg = nullptr;

    ComPtr<IStorage> ro;
    ASSERT_EQ(StgOpenStorageOnILockBytes(lb.get(), nullptr, kOpenRead, nullptr, 0, ro.put()), S_OK);
    EXPECT_EQ(ro->CreateStream(u"New", kCreate, 0, 0, s.put()), STG_E_ACCESSDENIED);
    EXPECT_EQ(ro->OpenStream(u"Contents", nullptr, kOpenWrite, 0, s.put()), STG_E_INVALIDFLAG);
    EXPECT_EQ(ro->DestroyElement(u"Contents"), STG_E_ACCESSDENIED);
    EXPECT_EQ(ro->SetClass(kClassA), STG_E_ACCESSDENIED);

    ComPtr<IStorage> root;
    EXPECT_EQ(StgCreateDocfileOnILockBytes(lb.get(), kCreate | STGM_CONVERT, 0, root.put()), STG_E_INVALIDFLAG);
    EXPECT_EQ(
        StgCreateDocfileOnILockBytes(lb.get(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_DENY_WRITE, 0, root.put()),
        STG_E_INVALIDFLAG);  // direct writing needs exclusive access
    EXPECT_EQ(StgOpenStorageOnILockBytes(lb.get(), nullptr, STGM_CREATE | kOpenRead, nullptr, 0, root.put()),
              STG_E_INVALIDFLAG);
}

TEST(CompoundFile, StreamSeekSizeCopyAndClone)
{
    ComPtr<ILockBytes> lb;
    auto stg = new_memory_storage(lb);
    ComPtr<IStream> s;
    ASSERT_EQ(stg->CreateStream(u"S", kCreate, 0, 0, s.put()), S_OK);
    const Bytes data = pattern(6000, 1);
    ULONG n = 0;
    ASSERT_EQ(s->Write(data.data(), 6000, &n), S_OK);
    ULARGE_INTEGER pos{};
    EXPECT_EQ(s->Seek(platform::make_large(-1), STREAM_SEEK_SET, &pos), STG_E_INVALIDFUNCTION);
    ASSERT_EQ(s->Seek(platform::make_large(-100), STREAM_SEEK_END, &pos), S_OK);
    EXPECT_EQ(pos.QuadPart, 5900u);
    std::uint8_t buf[200];
    ASSERT_EQ(s->Read(buf, 200, &n), S_OK);
    EXPECT_EQ(n, 100u);  // short read at the end is not an error
    ASSERT_EQ(s->Seek(platform::make_large(7000), STREAM_SEEK_SET, nullptr), S_OK);
    ASSERT_EQ(s->Write("z", 1, &n), S_OK);  // writing past the end fills the gap with zeros
    STATSTG st{};
    ASSERT_EQ(s->Stat(&st, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(st.cbSize.QuadPart, 7001u);
    EXPECT_EQ(st.pwcsName, nullptr);
    ComPtr<IStream> clone;
    ASSERT_EQ(s->Clone(clone.put()), S_OK);
    ASSERT_EQ(s->SetSize(platform::make_ularge(3000)), S_OK);
    EXPECT_EQ(read_all(clone.get()), Bytes(data.begin(), data.begin() + 3000));  // clones share the contents
    ComPtr<IStream> other;
    ASSERT_EQ(stg->CreateStream(u"T", kCreate, 0, 0, other.put()), S_OK);
    ULARGE_INTEGER r{}, w{};
    ASSERT_EQ(s->Seek(platform::make_large(1000), STREAM_SEEK_SET, nullptr), S_OK);
    ASSERT_EQ(s->CopyTo(other.get(), platform::make_ularge(~0ull), &r, &w), S_OK);
    EXPECT_EQ(r.QuadPart, 2000u);
    EXPECT_EQ(w.QuadPart, 2000u);
    EXPECT_EQ(read_all(other.get()), Bytes(data.begin() + 1000, data.begin() + 3000));
}

TEST(CompoundFile, DestroyRenameMoveAndCopy)
{
    ComPtr<ILockBytes> lb;
    auto stg = new_memory_storage(lb);
    fill(stg.get());
    ComPtr<IStream> open;
    ASSERT_EQ(stg->OpenStream(u"S1", nullptr, kChild, 0, open.put()), S_OK);
    EXPECT_EQ(stg->RenameElement(u"S1", u"One"), STG_E_ACCESSDENIED);  // open elements keep their name
    ASSERT_EQ(stg->DestroyElement(u"S1"), S_OK);
    ULONG n = 0;
    std::uint8_t b;
    EXPECT_EQ(open->Read(&b, 1, &n), STG_E_REVERTED);
    EXPECT_EQ(stg->DestroyElement(u"S1"), STG_E_FILENOTFOUND);
    EXPECT_EQ(stg->RenameElement(u"S0", u"S64"), STG_E_FILEALREADYEXISTS);
    ASSERT_EQ(stg->RenameElement(u"S64", u"Renamed"), S_OK);
    EXPECT_EQ(read_stream(stg.get(), u"renamed"), pattern(64, 3));

    // Move a storage into another storage, and copy a stream into it under a new name.
    ComPtr<IStorage> dest;
    ASSERT_EQ(stg->CreateStorage(u"Dest", kCreate, 0, 0, dest.put()), S_OK);
    ASSERT_EQ(stg->MoveElementTo(u"Sub", dest.get(), u"Moved", STGMOVE_MOVE), S_OK);
    ASSERT_EQ(stg->MoveElementTo(u"S4096", dest.get(), u"Copied", STGMOVE_COPY), S_OK);
    EXPECT_EQ(element_names(dest.get()), (std::vector<std::u16string>{u"Moved", u"Copied"}));
    ComPtr<IStorage> moved;
    ASSERT_EQ(dest->OpenStorage(u"Moved", nullptr, kOpenRead, nullptr, 0, moved.put()), S_OK);
    EXPECT_EQ(read_stream(moved.get(), u"Contents"), pattern(5000, 40));
    CLSID c{};
    ReadClassStg(moved.get(), &c);
    EXPECT_EQ(c, kClassB);
    ComPtr<IStorage> gone;
    EXPECT_EQ(stg->OpenStorage(u"Sub", nullptr, kOpenRead, nullptr, 0, gone.put()), STG_E_FILENOTFOUND);
    EXPECT_EQ(read_stream(stg.get(), u"S4096"), pattern(4096, 6));
    moved = nullptr;
    dest = nullptr;

    // CopyTo copies the class and everything below, except what is excluded; not into itself.
    ComPtr<ILockBytes> lb2;
    auto copy = new_memory_storage(lb2);
    ASSERT_EQ(write_stream(copy.get(), u"S0", {9}), S_OK);  // replaced by the copy
    OLECHAR excluded_name[] = u"S100000";
    OLECHAR* snb[] = {excluded_name, nullptr};
    ASSERT_EQ(stg->CopyTo(0, nullptr, snb, copy.get()), S_OK);
    EXPECT_EQ(read_stream(copy.get(), u"S0"), Bytes{});
    HRESULT hr;
    read_stream(copy.get(), u"S100000", &hr);
    EXPECT_EQ(hr, STG_E_FILENOTFOUND);
    ReadClassStg(copy.get(), &c);
    EXPECT_EQ(c, kClassA);
    ComPtr<IStorage> inner;
    ASSERT_EQ(copy->OpenStorage(u"Dest", nullptr, kOpenRead, nullptr, 0, inner.put()), S_OK);
    EXPECT_EQ(element_names(inner.get()).size(), 2u);
    inner = nullptr;
    const IID no_storages[] = {IID_IStorage};
    ComPtr<ILockBytes> lb3;
    auto streams_only = new_memory_storage(lb3);
    ASSERT_EQ(stg->CopyTo(1, no_storages, nullptr, streams_only.get()), S_OK);
    EXPECT_EQ(streams_only->OpenStorage(u"Dest", nullptr, kOpenRead, nullptr, 0, inner.put()), STG_E_FILENOTFOUND);
    ComPtr<IStorage> child;
    ASSERT_EQ(stg->CreateStorage(u"Child", kCreate, 0, 0, child.put()), S_OK);
    EXPECT_EQ(stg->CopyTo(0, nullptr, nullptr, child.get()), STG_E_ACCESSDENIED);
}

TEST(CompoundFile, TransactedFileCommitAndRevert)
{
    TempDir tmp;
    const auto path = tmp.u16path("t.stg");
    ComPtr<IStorage> stg;
    ASSERT_EQ(StgCreateDocfile(path.c_str(), STGM_CREATE | STGM_TRANSACTED | STGM_READWRITE | STGM_SHARE_DENY_WRITE, 0,
                               stg.put()),
              S_OK);
    ASSERT_EQ(write_stream(stg.get(), u"Contents", pattern(5000, 1)), S_OK);
    ASSERT_EQ(stg->Commit(STGC_DEFAULT), S_OK);
    stg = nullptr;
    const Bytes committed = file_bytes(tmp.path("t.stg"));

    const DWORD mode = STGM_TRANSACTED | STGM_READWRITE | STGM_SHARE_DENY_WRITE;
    ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, mode, nullptr, 0, stg.put()), S_OK);
    ComPtr<IStream> s;
    ASSERT_EQ(stg->OpenStream(u"Contents", nullptr, kChild, 0, s.put()), S_OK);
    ASSERT_EQ(write_stream(stg.get(), u"Extra", {1}), S_OK);
    EXPECT_EQ(file_bytes(tmp.path("t.stg")), committed);  // nothing reaches the file before Commit
    ASSERT_EQ(stg->Revert(), S_OK);
    ULONG n;
    EXPECT_EQ(s->Write("x", 1, &n), STG_E_REVERTED);  // elements opened before Revert are gone
    EXPECT_EQ(element_names(stg.get()), (std::vector<std::u16string>{u"Contents"}));
    ASSERT_EQ(write_stream(stg.get(), u"Extra", {1}), S_OK);
    stg = nullptr;  // released without Commit
    EXPECT_EQ(file_bytes(tmp.path("t.stg")), committed);

    ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, mode, nullptr, 0, stg.put()), S_OK);
    ASSERT_EQ(stg->DestroyElement(u"Contents"), S_OK);
    ASSERT_EQ(stg->Commit(STGC_ONLYIFCURRENT), S_OK);
    stg = nullptr;
    ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, kOpenRead, nullptr, 0, stg.put()), S_OK);
    EXPECT_TRUE(element_names(stg.get()).empty());
}

TEST(CompoundFile, TransactedChildStorage)
{
    ComPtr<ILockBytes> lb;
    auto root = new_memory_storage(lb);
    ComPtr<IStorage> sub;
    ASSERT_EQ(root->CreateStorage(u"Sub", kCreate, 0, 0, sub.put()), S_OK);
    ASSERT_EQ(write_stream(sub.get(), u"Kept", {1}), S_OK);
    sub = nullptr;
    ASSERT_EQ(root->OpenStorage(u"Sub", nullptr, kChild | STGM_TRANSACTED, nullptr, 0, sub.put()), S_OK);
    ASSERT_EQ(write_stream(sub.get(), u"New", {2}), S_OK);
    ASSERT_EQ(sub->Revert(), S_OK);
    EXPECT_EQ(element_names(sub.get()), (std::vector<std::u16string>{u"Kept"}));
    ASSERT_EQ(write_stream(sub.get(), u"New", {3}), S_OK);
    ASSERT_EQ(sub->Commit(STGC_DEFAULT), S_OK);
    sub = nullptr;
    root = nullptr;
    ComPtr<IStorage> back;
    ASSERT_EQ(open_image(lock_bytes_contents(lb.get()), back.put()), S_OK);
    ASSERT_EQ(back->OpenStorage(u"Sub", nullptr, kOpenRead, nullptr, 0, sub.put()), S_OK);
    EXPECT_EQ(read_stream(sub.get(), u"New"), Bytes{3});
}

TEST(CompoundFile, CommitOnlyIfCurrentSeesAnotherSave)
{
    TempDir tmp;
    const auto path = tmp.u16path("c.stg");
    ComPtr<IStorage> stg;
    ASSERT_EQ(StgCreateDocfile(path.c_str(), kCreate, 0, stg.put()), S_OK);
    stg = nullptr;
    const DWORD mode = STGM_TRANSACTED | STGM_READWRITE | STGM_SHARE_DENY_NONE;
    ComPtr<IStorage> a, b;
    ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, mode, nullptr, 0, a.put()), S_OK);
    ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, mode, nullptr, 0, b.put()), S_OK);
    ASSERT_EQ(write_stream(a.get(), u"A", {1}), S_OK);
    ASSERT_EQ(write_stream(b.get(), u"B", {2}), S_OK);
    ASSERT_EQ(a->Commit(STGC_ONLYIFCURRENT), S_OK);
    EXPECT_EQ(b->Commit(STGC_ONLYIFCURRENT), STG_E_NOTCURRENT);
    EXPECT_EQ(b->Commit(STGC_DEFAULT), S_OK);
}

TEST(CompoundFile, ShareModesBetweenOpeners)
{
    TempDir tmp;
    const auto path = tmp.u16path("s.stg");
    ComPtr<IStorage> first;
    ASSERT_EQ(StgCreateDocfile(path.c_str(), kCreate, 0, first.put()), S_OK);
    struct Case {
        DWORD held, wanted;
        HRESULT expected;
    } cases[] = {
        {kOpenWrite, kOpenRead, STG_E_SHAREVIOLATION},
        {STGM_READ | STGM_SHARE_DENY_WRITE, STGM_READ | STGM_SHARE_DENY_WRITE, S_OK},
        {STGM_READ | STGM_SHARE_DENY_WRITE, STGM_TRANSACTED | STGM_READWRITE | STGM_SHARE_DENY_NONE,
         STG_E_SHAREVIOLATION},
        {STGM_TRANSACTED | STGM_READWRITE | STGM_SHARE_DENY_WRITE, STGM_READ | STGM_SHARE_DENY_WRITE,
         STG_E_SHAREVIOLATION},
        {STGM_TRANSACTED | STGM_READWRITE | STGM_SHARE_DENY_WRITE, STGM_TRANSACTED | STGM_READ | STGM_SHARE_DENY_NONE,
         S_OK},
        {STGM_READ | STGM_SHARE_DENY_NONE, kOpenRead, STG_E_SHAREVIOLATION},
    };
    for (const Case& c : cases) {
        first = nullptr;
        ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, c.held, nullptr, 0, first.put()), S_OK) << std::hex << c.held;
        ComPtr<IStorage> second;
        EXPECT_EQ(StgOpenStorage(path.c_str(), nullptr, c.wanted, nullptr, 0, second.put()), c.expected)
            << std::hex << c.held << " then " << c.wanted;
    }
    first = nullptr;

    // A save replaces the file; the holder's share mode moves to the new file with it.
    const DWORD writer = STGM_TRANSACTED | STGM_READWRITE | STGM_SHARE_DENY_WRITE;
    ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, writer, nullptr, 0, first.put()), S_OK);
    ASSERT_EQ(write_stream(first.get(), u"X", {1}), S_OK);
    ASSERT_EQ(first->Commit(STGC_DEFAULT), S_OK);
    ComPtr<IStorage> second;
    EXPECT_EQ(StgOpenStorage(path.c_str(), nullptr, writer, nullptr, 0, second.put()), STG_E_SHAREVIOLATION);
    first = nullptr;
    EXPECT_EQ(StgOpenStorage(path.c_str(), nullptr, writer, nullptr, 0, second.put()), S_OK);
    second = nullptr;

    // The same holds for another process.
    ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, kOpenWrite, nullptr, 0, first.put()), S_OK);
    const pid_t pid = fork();
    if (pid == 0) {
        IStorage* other = nullptr;
        const HRESULT hr = StgOpenStorage(path.c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_NONE, nullptr, 0, &other);
        _exit(hr == STG_E_SHAREVIOLATION ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    first = nullptr;
}

TEST(CompoundFile, OpeningByPathAnswersTheDocumentedErrors)
{
    TempDir tmp;
    write_file(tmp.path("text.txt"), {'h', 'e', 'l', 'l', 'o'});
    ComPtr<IStorage> stg;
    EXPECT_EQ(StgOpenStorage(tmp.u16path("none.stg").c_str(), nullptr, kOpenRead, nullptr, 0, stg.put()),
              STG_E_FILENOTFOUND);
    EXPECT_EQ(StgOpenStorage(tmp.u16path("no/dir.stg").c_str(), nullptr, kOpenRead, nullptr, 0, stg.put()),
              STG_E_PATHNOTFOUND);
    EXPECT_EQ(StgOpenStorage(tmp.u16path("text.txt").c_str(), nullptr, kOpenRead, nullptr, 0, stg.put()),
              STG_E_FILEALREADYEXISTS);
    EXPECT_EQ(StgIsStorageFile(tmp.u16path("text.txt").c_str()), S_FALSE);
    EXPECT_EQ(StgIsStorageFile(tmp.u16path("none.stg").c_str()), STG_E_FILENOTFOUND);
    EXPECT_EQ(StgCreateDocfile(tmp.u16path("text.txt").c_str(), STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, stg.put()),
              STG_E_FILEALREADYEXISTS);
    EXPECT_EQ(StgCreateDocfile(tmp.u16path("x.stg").c_str(),
                               STGM_CONVERT | STGM_TRANSACTED | STGM_READWRITE | STGM_SHARE_DENY_WRITE, 0, stg.put()),
              STG_E_INVALIDFLAG);
    EXPECT_EQ(file_bytes(tmp.path("text.txt")).size(), 5u);

    // A temporary docfile without a name disappears on release.
    ASSERT_EQ(StgCreateDocfile(nullptr, kCreate, 0, stg.put()), S_OK);
    STATSTG st{};
    ASSERT_EQ(stg->Stat(&st, STATFLAG_DEFAULT), S_OK);
    const std::u16string name = st.pwcsName;
    CoTaskMemFree(st.pwcsName);
    EXPECT_EQ(StgIsStorageFile(name.c_str()), S_OK);
    stg = nullptr;
    EXPECT_EQ(StgIsStorageFile(name.c_str()), STG_E_FILENOTFOUND);
}

TEST(CompoundFile, ClassIdInStreamHasItsDocumentedBytes)
{
    ComPtr<IStream> s;
    ASSERT_EQ(platform::create_memory_stream(nullptr, 0, s.put()), S_OK);
    ASSERT_EQ(WriteClassStm(s.get(), kClassA), S_OK);
    EXPECT_EQ(read_all(s.get()),
              (Bytes{0x03, 0x52, 0xE3, 0x0B, 0x91, 0x8F, 0xCE, 0x11, 0x9D, 0xE3, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51}));
    s->Seek(platform::make_large(0), STREAM_SEEK_SET, nullptr);
    CLSID c{};
    ASSERT_EQ(ReadClassStm(s.get(), &c), S_OK);
    EXPECT_EQ(c, kClassA);
    EXPECT_EQ(ReadClassStm(s.get(), &c), STG_E_READFAULT);
}

TEST(CompoundFile, FailedSaveLeavesTheOldFile)
{
    TempDir tmp;
    const auto path = tmp.u16path("keep.stg");
    ComPtr<IStorage> stg;
    ASSERT_EQ(StgCreateDocfile(path.c_str(), kCreate, 0, stg.put()), S_OK);
    ASSERT_EQ(write_stream(stg.get(), u"Contents", pattern(3000, 1)), S_OK);
    ASSERT_EQ(stg->Commit(STGC_DEFAULT), S_OK);
    const Bytes before = file_bytes(tmp.path("keep.stg"));

    // The file system refuses writes beyond 16 KiB, well inside the new image.
    ASSERT_EQ(write_stream(stg.get(), u"Big", pattern(200000, 2)), S_OK);
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 16384;
    setrlimit(RLIMIT_FSIZE, &small);
    const HRESULT hr = stg->Commit(STGC_DEFAULT);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_EQ(hr, STG_E_MEDIUMFULL);
    EXPECT_EQ(file_bytes(tmp.path("keep.stg")), before);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(tmp.dir()))
        ++files;
    EXPECT_EQ(files, 1u);  // no temporary file left behind

    // The changes are still there and the next save succeeds.
    ASSERT_EQ(stg->Commit(STGC_DEFAULT), S_OK);
    stg = nullptr;
    ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, kOpenRead, nullptr, 0, stg.put()), S_OK);
    EXPECT_EQ(read_stream(stg.get(), u"Big"), pattern(200000, 2));
}

namespace {

// Lock bytes that fail once a number of bytes have been written (after arm()).
class FailingLockBytes final : public ILockBytes {
public:
    FailingLockBytes() { platform::create_memory_lock_bytes(nullptr, 0, inner_.put()); }
    void arm(std::size_t budget) { budget_ = budget; }
    ILockBytes* inner() const { return inner_.get(); }
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_ILockBytes) {
            *ppv = static_cast<ILockBytes*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT ReadAt(ULARGE_INTEGER o, void* pv, ULONG cb, ULONG* r) override { return inner_->ReadAt(o, pv, cb, r); }
    HRESULT WriteAt(ULARGE_INTEGER o, const void* pv, ULONG cb, ULONG* w) override
    {
        if (cb > budget_) {
            // Part of the data reaches the medium before the failure.
            inner_->WriteAt(o, pv, static_cast<ULONG>(budget_), w);
            budget_ = 0;
            return STG_E_WRITEFAULT;
        }
        budget_ -= cb;
        return inner_->WriteAt(o, pv, cb, w);
    }
    HRESULT Flush() override { return S_OK; }
    HRESULT SetSize(ULARGE_INTEGER cb) override { return inner_->SetSize(cb); }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT Stat(STATSTG* st, DWORD f) override { return inner_->Stat(st, f); }

private:
    std::size_t budget_ = SIZE_MAX;
    ComPtr<ILockBytes> inner_;
};

}  // namespace

TEST(CompoundFile, FailedSaveIntoLockBytesKeepsTheOldImage)
{
    FailingLockBytes lb;
    ComPtr<IStorage> stg;
    ASSERT_EQ(StgCreateDocfileOnILockBytes(&lb, kCreate, 0, stg.put()), S_OK);
    ASSERT_EQ(write_stream(stg.get(), u"Kept", pattern(6000, 1)), S_OK);
    ASSERT_EQ(stg->Commit(STGC_DEFAULT), S_OK);
    const std::size_t first_size = lock_bytes_contents(lb.inner()).size();

    // Saves fail after various amounts of data; each time the image in the lock bytes still
    // reads as the last one saved.
    for (std::size_t budget : {std::size_t{0}, std::size_t{100}, std::size_t{5000}, std::size_t{40000}}) {
        ASSERT_EQ(write_stream(stg.get(), u"Big", pattern(60000, 2)), S_OK);
        lb.arm(budget);
        EXPECT_EQ(stg->Commit(STGC_DEFAULT), STG_E_WRITEFAULT) << budget;
        ComPtr<IStorage> old;
        ASSERT_EQ(open_image(lock_bytes_contents(lb.inner()), old.put()), S_OK) << budget;
        EXPECT_EQ(read_stream(old.get(), u"Kept"), pattern(6000, 1));
        EXPECT_EQ(element_names(old.get()).size(), 1u);
        lb.arm(SIZE_MAX);
    }

    // The next save succeeds, and repeated saves keep the lock bytes compact.
    for (int i = 0; i < 6; ++i) {
        ASSERT_EQ(write_stream(stg.get(), u"Big", pattern(60000, 3 + i)), S_OK);
        ASSERT_EQ(stg->Commit(STGC_DEFAULT), S_OK);
        const Bytes image = lock_bytes_contents(lb.inner());
        EXPECT_LE(image.size(), 2 * (first_size + 61440)) << i;
        ComPtr<IStorage> now;
        ASSERT_EQ(open_image(image, now.put()), S_OK);
        EXPECT_EQ(read_stream(now.get(), u"Big"), pattern(60000, 3 + i));
    }
}

TEST(CompoundFile, ReleasingTheRootRevertsWhatIsStillOpen)
{
    ComPtr<ILockBytes> lb;
    auto stg = new_memory_storage(lb);
    ComPtr<IStream> s;
    ASSERT_EQ(stg->CreateStream(u"Contents", kCreate, 0, 0, s.put()), S_OK);
    ULONG n = 0;
    ASSERT_EQ(s->Write("abc", 3, &n), S_OK);
    stg = nullptr;
    EXPECT_EQ(s->Write("d", 1, &n), STG_E_REVERTED);
    ComPtr<IStorage> back;
    ASSERT_EQ(open_image(lock_bytes_contents(lb.get()), back.put()), S_OK);
    EXPECT_EQ(read_stream(back.get(), u"Contents"), (Bytes{'a', 'b', 'c'}));
}

namespace {

// A committed image holding the stream "Contents" (3 bytes) and the storage "Sub" with the
// stream "Inner", and a way to open it again in any mode.
struct Answers {
    ComPtr<ILockBytes> lb;
    Bytes image;
    Answers()
    {
        auto stg = new_memory_storage(lb);
        write_stream(stg.get(), u"Contents", {1, 2, 3});
        ComPtr<IStorage> sub;
        stg->CreateStorage(u"Sub", kCreate, 0, 0, sub.put());
        write_stream(sub.get(), u"Inner", {4});
        sub = nullptr;
        stg->Commit(STGC_DEFAULT);
        image = lock_bytes_contents(lb.get());
    }
    ComPtr<IStorage> open(DWORD mode)
    {
        ComPtr<IStorage> stg;
        EXPECT_EQ(StgOpenStorageOnILockBytes(lb.get(), nullptr, mode, nullptr, 0, stg.put()), S_OK);
        return stg;
    }
};

}  // namespace

// Answers that code written for the platform relies on, one call each.
TEST(CompoundFile, AnswersTheDocumentedCodes)
{
    TempDir tmp;
    const std::u16string missing = tmp.u16path("missing.stg");
    const std::u16string created = tmp.u16path("created.stg");
    const DWORD kReadTransacted = STGM_TRANSACTED | STGM_READ | STGM_SHARE_DENY_WRITE;
    struct Case {
        const char* what;
        std::function<HRESULT(Answers&)> call;
        HRESULT expected;
    };
    const Case cases[] = {
        {"CreateStream with STGM_CREATE over an open stream reverts the open one",
         [](Answers& a) {
             auto stg = a.open(kOpenWrite);
             ComPtr<IStream> old, fresh;
             stg->OpenStream(u"Contents", nullptr, kChild, 0, old.put());
             const HRESULT hr = stg->CreateStream(u"contents", kCreate, 0, 0, fresh.put());
             std::uint8_t b;
             ULONG n = 0;
             EXPECT_EQ(old->Read(&b, 1, &n), STG_E_REVERTED);
             EXPECT_EQ(read_all(fresh.get()), Bytes{});
             return hr;
         },
         S_OK},
        {"CreateStream with a reserved argument",
         [](Answers& a) {
             ComPtr<IStream> s;
             EXPECT_EQ(a.open(kOpenWrite)->CreateStream(u"X", kCreate, 0, 1, s.put()), STG_E_INVALIDPARAMETER);
             return a.open(kOpenWrite)->CreateStream(u"X", kCreate, 1, 0, s.put());
         },
         STG_E_INVALIDPARAMETER},
        {"StgOpenStorage with a reserved argument",
         [&](Answers&) {
             ComPtr<IStorage> stg;
             return StgOpenStorage(missing.c_str(), nullptr, kOpenRead, nullptr, 1, stg.put());
         },
         STG_E_INVALIDPARAMETER},
        {"StgCreateDocfile with a reserved argument",
         [&](Answers&) {
             ComPtr<IStorage> stg;
             return StgCreateDocfile(created.c_str(), kCreate, 1, stg.put());
         },
         STG_E_INVALIDPARAMETER},
        {"an undefined mode bit on a child",
         [](Answers& a) {
             ComPtr<IStream> s;
             return a.open(kOpenWrite)->CreateStream(u"X", kCreate | 0x4, 0, 0, s.put());
         },
         STG_E_INVALIDFLAG},
        {"an undefined mode bit on a root",
         [&](Answers&) {
             ComPtr<IStorage> stg;
             return StgCreateDocfile(created.c_str(), kCreate | 0x80000000u, 0, stg.put());
         },
         STG_E_INVALIDFLAG},
        {"a direct root without a share mode",
         [](Answers& a) {
             ComPtr<IStorage> stg;
             return StgOpenStorageOnILockBytes(a.lb.get(), nullptr, STGM_READ, nullptr, 0, stg.put());
         },
         STG_E_INVALIDFLAG},
        {"Write from a null buffer, even of no bytes",
         [](Answers& a) {
             auto stg = a.open(kOpenWrite);
             ComPtr<IStream> s;
             stg->OpenStream(u"Contents", nullptr, kChild, 0, s.put());
             ULONG n = 1;
             return s->Write(nullptr, 0, &n);
         },
         STG_E_INVALIDPOINTER},
        {"a null element name",
         [](Answers& a) {
             ComPtr<IStream> s;
             EXPECT_EQ(a.open(kOpenWrite)->CreateStream(nullptr, kCreate, 0, 0, s.put()), STG_E_INVALIDNAME);
             return a.open(kOpenRead)->OpenStream(nullptr, nullptr, kOpenRead, 0, s.put());
         },
         STG_E_INVALIDNAME},
        {"RenameElement to the same name",
         [](Answers& a) { return a.open(kOpenWrite)->RenameElement(u"Contents", u"Contents"); },
         STG_E_FILEALREADYEXISTS},
        {"RenameElement to a name differing in case",
         [](Answers& a) { return a.open(kOpenWrite)->RenameElement(u"Contents", u"CONTENTS"); },
         STG_E_FILEALREADYEXISTS},
        {"CreateStorage over a taken name in a read-only storage",
         [](Answers& a) {
             ComPtr<IStorage> sub;
             return a.open(kOpenRead)->CreateStorage(u"Sub", kChild, 0, 0, sub.put());
         },
         STG_E_FILEALREADYEXISTS},
        {"CreateStorage with STGM_CREATE over a stream's name in a read-only storage",
         [](Answers& a) {
             ComPtr<IStorage> sub;
             EXPECT_EQ(a.open(kOpenRead)->CreateStorage(u"Sub", kChild | STGM_CREATE, 0, 0, sub.put()),
                       STG_E_FILEALREADYEXISTS);
             return a.open(kOpenRead)->CreateStorage(u"Contents", kChild | STGM_CREATE, 0, 0, sub.put());
         },
         STG_E_FILEALREADYEXISTS},
        {"CreateStorage with STGM_CREATE over a free name in a read-only storage",
         [](Answers& a) {
             ComPtr<IStorage> sub;
             return a.open(kOpenRead)->CreateStorage(u"Free", kChild | STGM_CREATE, 0, 0, sub.put());
         },
         STG_E_ACCESSDENIED},
        {"a stream opened for writing in a read-only storage",
         [](Answers& a) {
             ComPtr<IStream> s;
             return a.open(kOpenRead)->OpenStream(u"Contents", nullptr, kChild, 0, s.put());
         },
         STG_E_INVALIDFLAG},
        {"OpenStream with STGM_DELETEONRELEASE",
         [](Answers& a) {
             ComPtr<IStream> s;
             return a.open(kOpenWrite)->OpenStream(u"Contents", nullptr, kChild | STGM_DELETEONRELEASE, 0, s.put());
         },
         STG_E_INVALIDFUNCTION},
        {"OpenStream with STGM_TRANSACTED",
         [](Answers& a) {
             ComPtr<IStream> s;
             return a.open(kOpenWrite)->OpenStream(u"Contents", nullptr, kChild | STGM_TRANSACTED, 0, s.put());
         },
         STG_E_INVALIDFUNCTION},
        {"Commit of a read-only transacted storage changed in memory",
         [&](Answers& a) {
             auto stg = a.open(kReadTransacted);
             EXPECT_EQ(write_stream(stg.get(), u"New", {9}), S_OK);
             EXPECT_EQ(stg->DestroyElement(u"Contents"), S_OK);
             EXPECT_EQ(element_names(stg.get()), (std::vector<std::u16string>{u"New", u"Sub"}));
             const HRESULT hr = stg->Commit(STGC_DEFAULT);
             stg = nullptr;
             EXPECT_EQ(lock_bytes_contents(a.lb.get()), a.image);
             return hr;
         },
         STG_E_ACCESSDENIED},
        {"Commit of a read-only transacted child storage",
         [&](Answers& a) {
             auto stg = a.open(kOpenWrite);
             ComPtr<IStorage> sub;
             EXPECT_EQ(stg->OpenStorage(u"Sub", nullptr, STGM_TRANSACTED | kOpenRead, nullptr, 0, sub.put()), S_OK);
             EXPECT_EQ(write_stream(sub.get(), u"New", {9}), S_OK);
             return sub->Commit(STGC_DEFAULT);
         },
         STG_E_ACCESSDENIED},
        {"Stat of a root created with STGM_CREATE",
         [&](Answers&) {
             ComPtr<IStorage> stg;
             EXPECT_EQ(StgCreateDocfile(created.c_str(), kCreate, 0, stg.put()), S_OK);
             STATSTG st{};
             const HRESULT hr = stg->Stat(&st, STATFLAG_NONAME);
             EXPECT_EQ(st.grfMode, DWORD{STGM_READWRITE | STGM_SHARE_EXCLUSIVE});
             return hr;
         },
         S_OK},
        {"ReadClassStm short of 16 bytes",
         [](Answers&) {
             ComPtr<IStream> s;
             platform::create_memory_stream("abc", 3, s.put());
             CLSID c = kClassA;
             const HRESULT hr = ReadClassStm(s.get(), &c);
             EXPECT_EQ(c, GUID_NULL);
             return hr;
         },
         STG_E_READFAULT},
        {"a child outliving the storage it was opened through",
         [](Answers& a) {
             auto stg = a.open(kOpenWrite);
             ComPtr<IStorage> sub;
             stg->OpenStorage(u"Sub", nullptr, kChild, nullptr, 0, sub.put());
             ComPtr<IStream> inner;
             sub->OpenStream(u"Inner", nullptr, kChild, 0, inner.put());
             sub = nullptr;
             EXPECT_EQ(read_all(inner.get()), Bytes{4});
             ULONG n = 0;
             return inner->Write("x", 1, &n);
         },
         S_OK},
    };
    for (const Case& c : cases) {
        Answers a;
        EXPECT_EQ(c.call(a), c.expected) << c.what;
    }
}
