// What a save keeps of the file it replaces (its owner, group and permissions, its other names)
// and what a whole-file read takes (a regular file within its size, nothing else).
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "storage_test_util.h"

using namespace storage_test;
namespace fs = std::filesystem;
namespace st = platform::storage;

namespace {

std::string text_of(const fs::path& p)
{
    const Bytes b = file_bytes(p);
    return std::string(b.begin(), b.end());
}

// The ways a program replaces a file: a whole-file write, a created file stream, a compound file
// created over it.
struct Writer {
    const char* name;
    HRESULT (*save)(const fs::path& path, const std::string& text);
};

const Writer kWriters[] = {
    {"whole file", [](const fs::path& path, const std::string& text) { return st::write_whole_file(path, text); }},
    {"file stream",
     [](const fs::path& path, const std::string& text) {
         ComPtr<IStream> s;
         HRESULT hr = platform::create_file_stream(u16(path.string()).c_str(),
                                                   STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, s.put());
         if (FAILED(hr)) return hr;
         ULONG put = 0;
         if (FAILED(hr = s->Write(text.data(), static_cast<ULONG>(text.size()), &put))) return hr;
         return s->Commit(STGC_DEFAULT);
     }},
};

TEST(SaveKeepsFile, AnotherUsersFileStaysTheirsWithItsGroupAndPermissions)
{
    if (::geteuid() != 0) GTEST_SKIP() << "only the superuser may give a file to another user";
    constexpr uid_t kNobody = 65534;
    constexpr gid_t kNogroup = 65534;
    TempDir tmp;
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.name);
        const fs::path file = tmp.path(std::string("theirs-") + w.name);
        write_file(file, pattern(10, 1));
        ASSERT_EQ(::chown(file.c_str(), kNobody, kNogroup), 0);
        ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
        ASSERT_EQ(w.save(file, "saved by the superuser"), S_OK);
        struct stat after {};
        ASSERT_EQ(::stat(file.c_str(), &after), 0);
        EXPECT_EQ(after.st_uid, kNobody);
        EXPECT_EQ(after.st_gid, kNogroup);
        EXPECT_EQ(after.st_mode & 07777, 0640u);
        EXPECT_EQ(text_of(file), "saved by the superuser");
    }
    // A compound file created over it likewise.
    const fs::path stg = tmp.path("theirs.stg");
    write_file(stg, pattern(10, 1));
    ASSERT_EQ(::chown(stg.c_str(), kNobody, kNogroup), 0);
    ASSERT_EQ(::chmod(stg.c_str(), 0640), 0);
    {
        ComPtr<IStorage> root;
        ASSERT_EQ(StgCreateDocfile(u16(stg.string()).c_str(), kCreate, 0, root.put()), S_OK);
        ASSERT_EQ(write_stream(root.get(), u"S", pattern(20, 2)), S_OK);
        ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    }
    struct stat after {};
    ASSERT_EQ(::stat(stg.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, kNobody);
    EXPECT_EQ(after.st_gid, kNogroup);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
}

// A file with a second name keeps it: both names show the new content, one file, and no
// temporary file is left beside it.
TEST(SaveKeepsFile, AFileWithASecondNameIsWrittenInPlaceAndKeepsIt)
{
    TempDir tmp;
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.name);
        const fs::path file = tmp.path(std::string("plan-") + w.name);
        const fs::path other = tmp.path(std::string("other-name-") + w.name);
        write_file(file, pattern(70000, 1));  // longer than what replaces it
        fs::create_hard_link(file, other);
        struct stat before {};
        ASSERT_EQ(::stat(file.c_str(), &before), 0);
        ASSERT_EQ(w.save(file, "the new content"), S_OK);
        EXPECT_EQ(text_of(file), "the new content");
        EXPECT_EQ(text_of(other), "the new content");
        struct stat after {};
        ASSERT_EQ(::stat(file.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_nlink, 2u);
        // A later save through the other name reaches the first as well.
        ASSERT_EQ(w.save(other, "saved again"), S_OK);
        EXPECT_EQ(text_of(file), "saved again");
    }
    for (const auto& e : fs::directory_iterator(tmp.dir()))
        EXPECT_FALSE(st::is_temp_name(e.path().filename().string())) << e.path();
}

// A save refused before its content goes in place leaves the linked file whole.
TEST(SaveKeepsFile, AFailedSaveOfALinkedFileLeavesItWhole)
{
    TempDir tmp;
    const fs::path file = tmp.path("plan");
    write_file(file, pattern(5000, 3));
    fs::create_hard_link(file, tmp.path("other"));
    st::set_fault_hook([](st::FileOp op) { return op == st::FileOp::rename ? ENOSPC : 0; });
    EXPECT_EQ(st::write_whole_file(file, "never seen"), STG_E_MEDIUMFULL);
    st::set_fault_hook(nullptr);
    EXPECT_EQ(file_bytes(file), pattern(5000, 3));
    EXPECT_EQ(file_bytes(tmp.path("other")), pattern(5000, 3));
}

// A whole-file read takes a regular file up to its limit; what is no regular file is refused at
// once (a named pipe would wait for a writer, a device would never end), and a larger file
// before it is read.
TEST(SaveKeepsFile, AWholeFileReadTakesOnlyARegularFileWithinItsLimit)
{
    TempDir tmp;
    const fs::path edge = tmp.path("edge.json");
    write_file(edge, pattern(4096, 5));
    std::string got;
    EXPECT_EQ(st::read_whole_file(edge, 4096, got), S_OK);
    EXPECT_EQ(got.size(), 4096u);
    got = "kept";
    EXPECT_EQ(st::read_whole_file(edge, 4095, got), STG_E_MEDIUMFULL);
    EXPECT_EQ(got, "kept");
    const fs::path pipe = tmp.path("pipe.json");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    fs::create_directory(tmp.path("folder.json"));
    fs::create_symlink("/dev/zero", tmp.path("zero.json"));
    const struct {
        fs::path path;
        HRESULT hr;
    } refused[] = {
        {pipe, HRESULT_FROM_WIN32(st::ERROR_BAD_FILE_TYPE)},
        {tmp.path("zero.json"), HRESULT_FROM_WIN32(st::ERROR_BAD_FILE_TYPE)},
        {"/dev/null", HRESULT_FROM_WIN32(st::ERROR_BAD_FILE_TYPE)},
        {tmp.path("folder.json"), HRESULT_FROM_WIN32(st::ERROR_DIRECTORY)},
        {tmp.path("none.json"), STG_E_FILENOTFOUND},
    };
    for (const auto& c : refused)
        EXPECT_EQ(st::read_whole_file(c.path, 1 << 20, got), c.hr) << c.path;
}

// A name is the file system's bytes: every byte string comes back from UTF-16 as it was, text
// reads as its characters, and a byte of no UTF-8 text (a stray byte, an overlong form, an
// encoded surrogate, a code point beyond U+10FFFF) as a lone low surrogate of its own.
TEST(SaveKeepsFile, EveryFileNameComesBackToItsOwnBytes)
{
    const struct {
        std::string bytes;
        std::u16string wide;
    } cases[] = {
        {"plan.veltax", u"plan.veltax"},
        {"\xe5\xb7\xa5\xe7\xa8\x8b", u"工程"},
        {"\xf0\x9f\x93\x81", u"\U0001F4C1"},
        {"p\xff.itm", u"p\xDCFF.itm"},
        {"\xc0\x80", u"\xDCC0\xDC80"},            // an overlong NUL
        {"\xed\xa0\x80", u"\xDCED\xDCA0\xDC80"},  // an encoded surrogate
        {"\xf4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},
        {"\xe5\xb7", u"\xDCE5\xDCB7"},  // cut short
    };
    for (const auto& c : cases) {
        EXPECT_EQ(st::path_to_utf16(c.bytes), c.wide) << c.bytes;
        std::string back;
        ASSERT_TRUE(st::path_from_utf16(c.wide.c_str(), back)) << c.bytes;
        EXPECT_EQ(back, c.bytes);
    }
    // Other lone surrogates are no name.
    std::string none;
    EXPECT_FALSE(st::path_from_utf16(u"a\xDC10z", none));
    EXPECT_FALSE(st::path_from_utf16(u"a\xD800z", none));
}

}  // namespace
