// Our compound files read by an independent reader (python3-olefile), and files laid out by
// another writer read by us.
#include <platform/testing/paths.h>
#include <platform/testing/process.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <zlib.h>

#include "storage_test_util.h"

using namespace storage_test;

namespace {

std::string utf8(const std::u16string& s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size()) c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
        if (c < 0x80)
            out += static_cast<char>(c);
        else if (c < 0x800)
            out += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
        else if (c < 0x10000)
            out += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                    static_cast<char>(0x80 | (c & 0x3F))};
        else
            out += {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
                    static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    }
    return out;
}

std::string line_for_stream(const std::string& path, const Bytes& data)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "\t%zu\t%08lx", data.size(),
                  static_cast<unsigned long>(crc32(0, data.data(), static_cast<uInt>(data.size()))));
    return "S\t" + path + buf;
}

// What python3-olefile lists of a compound file.
std::string olefile_listing(const std::filesystem::path& file)
{
    return platform::testing::run_process(
               {SUITE_PYTHON, platform::testing::source_path(SUITE_TEST_SOURCE_DIR "/tests/olefile_dump.py"),
                file.string()})
        .output;
}

}  // namespace

TEST(Interop, OlefileReadsWhatWeWrite)
{
    TempDir tmp;
    const auto path = tmp.path("interop.stg");
    std::map<std::string, std::string> expected;  // key: path, value: listing line
    ComPtr<IStorage> root;
    ASSERT_EQ(StgCreateDocfile(u16(path.string()).c_str(), kCreate, 0, root.put()), S_OK);
    const CLSID root_class = make_guid("0BE35203-8F91-11CE-9DE3-00AA004BB851");
    ASSERT_EQ(WriteClassStg(root.get(), root_class), S_OK);
    expected[""] = "C\t\t0BE35203-8F91-11CE-9DE3-00AA004BB851";

    // Many streams in the root, small and large, and a tree of storages with class ids. One
    // stream is large enough that the FAT needs more sectors than the header lists.
    int seed = 0;
    for (int i = 0; i < 150; ++i) {
        const std::size_t size = (i % 5 == 0) ? 4096 + i * 97 : static_cast<std::size_t>(i * 37);
        const std::u16string name = u"Stream" + u16(std::to_string(i));
        const Bytes data = pattern(size, seed++);
        ASSERT_EQ(write_stream(root.get(), name, data), S_OK);
        expected[utf8(name)] = line_for_stream(utf8(name), data);
    }
    const Bytes huge = pattern(8 * 1024 * 1024, seed++);
    ASSERT_EQ(write_stream(root.get(), u"Huge", huge), S_OK);
    expected["Huge"] = line_for_stream("Huge", huge);
    std::vector<std::pair<ComPtr<IStorage>, std::string>> level{{root, ""}};
    for (int depth = 0; depth < 3; ++depth) {
        std::vector<std::pair<ComPtr<IStorage>, std::string>> next;
        for (auto& [stg, prefix] : level) {
            for (int k = 0; k < 2; ++k) {
                const std::u16string name = (k ? u"Ｓｕｂ" : u"Sub") + u16(std::to_string(depth));
                const std::string p = prefix + (prefix.empty() ? "" : "/") + utf8(name);
                ComPtr<IStorage> child;
                ASSERT_EQ(stg->CreateStorage(name.c_str(), kCreate, 0, 0, child.put()), S_OK);
                CLSID c = make_guid("12345678-9ABC-DEF0-1122-334455667700");
                c.Data4[7] = static_cast<BYTE>(seed);
                ASSERT_EQ(child->SetClass(c), S_OK);
                expected[p] = "C\t" + p + "\t" + platform::guid_to_string(c).substr(1, 36);
                for (std::size_t size : {std::size_t{10}, std::size_t{4095}, std::size_t{4096}, std::size_t{9000}}) {
                    const std::string sp = p + "/Data" + std::to_string(size);
                    const Bytes data = pattern(size, seed++);
                    ASSERT_EQ(write_stream(child.get(), u"Data" + u16(std::to_string(size)), data), S_OK);
                    expected[sp] = line_for_stream(sp, data);
                }
                next.emplace_back(child, p);
            }
        }
        level = std::move(next);
    }
    level.clear();
    root = nullptr;

    const std::string listing = olefile_listing(path);
    std::map<std::string, std::string> seen;
    std::istringstream in(listing);
    for (std::string line; std::getline(in, line);) {
        const auto a = line.find('\t');
        const auto b = line.find('\t', a + 1);
        ASSERT_NE(a, std::string::npos) << listing;
        seen[line.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1)] = line;
    }
    EXPECT_EQ(seen.size(), expected.size());
    for (const auto& [key, line] : expected)
        EXPECT_EQ(seen[key], line) << key;
}

TEST(Interop, OlefileReadsAnImageSavedAroundTheOldOne)
{
    // A storage reopened in memory and saved with more data: the new image is written after the
    // old one, whose sectors are left free in front of it.
    ComPtr<ILockBytes> lb;
    ASSERT_EQ(platform::create_memory_lock_bytes(nullptr, 0, lb.put()), S_OK);
    ComPtr<IStorage> stg;
    ASSERT_EQ(StgCreateDocfileOnILockBytes(lb.get(), kCreate, 0, stg.put()), S_OK);
    ASSERT_EQ(write_stream(stg.get(), u"A", pattern(5000, 1)), S_OK);
    stg = nullptr;
    const std::size_t before = lock_bytes_contents(lb.get()).size();
    ASSERT_EQ(
        StgOpenStorageOnILockBytes(lb.get(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, stg.put()),
        S_OK);
    const Bytes b = pattern(20000, 2);
    ASSERT_EQ(write_stream(stg.get(), u"B", b), S_OK);
    stg = nullptr;
    const Bytes image = lock_bytes_contents(lb.get());
    ASSERT_GT(image.size(), before + 20000);  // saved after the old image

    TempDir tmp;
    write_file(tmp.path("around.stg"), image);
    const std::string listing = olefile_listing(tmp.path("around.stg"));
    EXPECT_NE(listing.find(line_for_stream("A", pattern(5000, 1))), std::string::npos) << listing;
    EXPECT_NE(listing.find(line_for_stream("B", b)), std::string::npos) << listing;
}

namespace {

struct Expected {
    const char16_t* path[4];
    std::size_t size;
    int seed;
};

// The contents make_fixtures.py writes.
const Expected kFixtureStreams[] = {
    {{u"Contents"}, 100, 1},
    {{u"Big"}, 10000, 2},
    {{u"Exact"}, 4096, 3},
    {{u"Empty"}, 0, 0},
    {{u"\x01"
      u"CompObj"},
     63,
     4},
    {{u"Sub", u"Inner"}, 5000, 5},
    {{u"Sub", u"tiny"}, 1, 6},
    {{u"Sub", u"Deeper", u"Leaf"}, 700, 7},
    {{u"ＭＳ 明朝"}, 3000, 8},
};

void check_fixture(const std::string& name)
{
    SCOPED_TRACE(name);
    const std::u16string path = u16(platform::testing::source_path(SUITE_TEST_SOURCE_DIR) + "/tests/data/" + name);
    ComPtr<IStorage> root;
    ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, kOpenRead, nullptr, 0, root.put()), S_OK);
    CLSID c{};
    ASSERT_EQ(ReadClassStg(root.get(), &c), S_OK);
    EXPECT_EQ(c, make_guid("0BE35203-8F91-11CE-9DE3-00AA004BB851"));
    for (const Expected& e : kFixtureStreams) {
        ComPtr<IStorage> stg = root;
        int depth = 0;
        while (e.path[depth + 1]) {
            ComPtr<IStorage> child;
            ASSERT_EQ(stg->OpenStorage(e.path[depth], nullptr, kOpenRead, nullptr, 0, child.put()), S_OK);
            stg = child;
            ++depth;
        }
        EXPECT_EQ(read_stream(stg.get(), e.path[depth]), pattern(e.size, e.seed)) << e.size;
    }
    ComPtr<IStorage> sub;
    ASSERT_EQ(root->OpenStorage(u"Sub", nullptr, kOpenRead, nullptr, 0, sub.put()), S_OK);
    STATSTG st{};
    ASSERT_EQ(sub->Stat(&st, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(st.clsid, make_guid("12345678-9ABC-DEF0-1122-334455667788"));
    EXPECT_EQ(st.grfStateBits, 0x5Au);
    EXPECT_EQ(element_names(root.get()).size(), 7u);
}

}  // namespace

TEST(Interop, ReadsFilesLaidOutByAnotherWriter)
{
    check_fixture("v3_unusual_layout.cfb");
    check_fixture("v4_sectors.cfb");
}
