// Damaged and hostile compound files: each answers an error, none crashes or allocates beyond
// the size of the input.
#include <functional>
#include <random>

#include "storage_test_util.h"

using namespace storage_test;

namespace {

// Damages copies of one valid compound file and reads each back through the storage interfaces.
// base_image makes the file, Layout turns sector, entry and chain numbers into byte offsets so
// that a case can overwrite a single field, and open_and_read_all opens the result and walks it.
// The table test expects an exact answer for each kind of damage; the random test asks only that
// the process survives and that some images still open. Offsets are always worked out from the
// undamaged image, never from the copy being changed.
std::uint32_t get32(const Bytes& b, std::size_t at)
{
    // The top byte is made unsigned before its shift, since 0x80 or more shifted by 24 does not
    // fit a signed int. The low byte comes first: 01 02 00 00 reads as 0x201.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
// The reverse of get32: 0x10000 is stored as 00 00 01 00.
void put32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A small valid image: "Small" in the mini stream, "Large" in sectors of its own, and a storage
// "Sub" holding "Inner".
Bytes base_image()
{
    ComPtr<ILockBytes> lb;
    platform::create_memory_lock_bytes(nullptr, 0, lb.put());
    ComPtr<IStorage> stg;
    StgCreateDocfileOnILockBytes(lb.get(), kCreate, 0, stg.put());
    write_stream(stg.get(), u"Small", pattern(100, 1));
    // 5000 bytes are above the 4096-byte cutoff of the mini stream and take ten sectors of 512.
    // The case that adds 2048 to the size would need fourteen, four more than the chain has.
    write_stream(stg.get(), u"Large", pattern(5000, 2));
    ComPtr<IStorage> sub;
    stg->CreateStorage(u"Sub", kCreate, 0, 0, sub.put());
    write_stream(sub.get(), u"Inner", pattern(10, 3));
    // Both storages are released, the child first, so that the bytes are taken with no storage
    // still open on them.
    sub = nullptr;
    stg = nullptr;
    return lock_bytes_contents(lb.get());
}

// Offsets inside an image of 512-byte sectors whose directory is contiguous.
struct Layout {
    // Held by reference, so the image must outlive the Layout and must not be damaged while
    // offsets are still asked for.
    const Bytes& img;
    // The header fills the first 512 bytes, so sector 0 starts at 512 and sector 3 at 2048.
    std::size_t sector(std::uint32_t s) const { return (static_cast<std::size_t>(s) + 1) * 512; }
    // Header offset 48 names the first directory sector. Entries take 128 bytes, four to a sector,
    // so id 5 lies in the second one; this is why the directory has to be contiguous.
    std::size_t entry(std::uint32_t id) const { return sector(get32(img, 48)) + id * 128; }
    std::uint32_t id_of(const std::u16string& name) const
    {
        // A match is the only way out of this loop, so the name must be in the directory, in the
        // same case.
        for (std::uint32_t id = 0;; ++id) {
            const std::size_t e = entry(id);
            std::u16string n;
            // A name ends at its first zero character or after 32; both bytes are tested, as
            // either half of a character may be zero by itself.
            for (std::size_t k = 0; k < 32 && (img[e + 2 * k] | img[e + 2 * k + 1]); ++k)
                n.push_back(static_cast<char16_t>(img[e + 2 * k] | (img[e + 2 * k + 1] << 8)));
            if (n == name) return id;
        }
    }
    // A sector holds 128 entries of four bytes, so s must be below 128.
    std::size_t fat(std::uint32_t s) const { return sector(get32(img, 76)) + 4 * s; }  // first FAT sector only
    std::size_t minifat(std::uint32_t m) const { return sector(get32(img, 60)) + 4 * m; }
};

// Opens an image and reads everything in it, as a caller would.
HRESULT open_and_read_all(const Bytes& img)
{
    ComPtr<IStorage> stg;
    // Opening alone decides the answer; failures met during the walk are dropped. A case that
    // expects an error therefore needs open_image itself to find the damage.
    HRESULT hr = open_image(img, stg.put());
    if (FAILED(hr)) return hr;
    // A std::function captured by reference, because the lambda has to call itself by name.
    std::function<void(IStorage*, int)> walk = [&](IStorage* s, int depth) {
        ComPtr<IEnumSTATSTG> e;
        // The root is depth 0. The limit ends the recursion even if damage made storages nest
        // without end.
        if (depth > 64 || FAILED(s->EnumElements(0, nullptr, 0, e.put()))) return;
        STATSTG st;
        ULONG got;
        while (e->Next(1, &st, &got) == S_OK) {
            // The name is copied first, because the enumerator's string belongs to the caller and
            // is freed on the next line.
            const std::u16string name = st.pwcsName;
            CoTaskMemFree(st.pwcsName);
            if (st.type == STGTY_STREAM) {
                read_stream(s, name);
            } else {
                ComPtr<IStorage> child;
                if (SUCCEEDED(s->OpenStorage(name.c_str(), nullptr, kOpenRead, nullptr, 0, child.put())))
                    walk(child.get(), depth + 1);
            }
        }
    };
    walk(stg.get(), 0);
    return S_OK;
}

}  // namespace

TEST(Reader, BaseImageIsValid)
{
    // The damage tests rest on this: were the base image itself broken, their errors would prove
    // nothing.
    const Bytes img = base_image();
    ComPtr<IStorage> stg;
    ASSERT_EQ(open_image(img, stg.put()), S_OK);
    EXPECT_EQ(read_stream(stg.get(), u"Large"), pattern(5000, 2));
}

TEST(Reader, MalformedImagesAnswerErrors)
{
    const Bytes good = base_image();
    const Layout at{good};
    const std::uint32_t large = at.id_of(u"Large"), small = at.id_of(u"Small"), sub = at.id_of(u"Sub"),
                        inner = at.id_of(u"Inner");
    // Offset 116 of an entry holds its start sector and 120 its size. The cycle case changes the
    // link of large_start + 2, counting on Large's sectors lying in a row.
    const std::uint32_t large_start = get32(good, at.entry(large) + 116);
    const std::uint32_t dir_start = get32(good, 48);
    // A mini sector number, to be used with minifat() and not fat(). Small's 100 bytes take two
    // mini sectors of 64; the case that claims 4000 bytes stays under the cutoff, so it is still
    // held against the mini chain.
    const std::uint32_t small_start = get32(good, at.entry(small) + 116);

    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        HRESULT expected;
    };
    // Input without a whole header or the right signature is no compound file and answers
    // STG_E_FILEALREADYEXISTS; what is recognised as one and then found broken answers
    // STG_E_DOCFILECORRUPT.
    const Case cases[] = {
        {"empty file", [](Bytes& b) { b.clear(); }, STG_E_FILEALREADYEXISTS},
        {"shorter than the header", [](Bytes& b) { b.resize(300); }, STG_E_FILEALREADYEXISTS},
        {"not a compound file", [](Bytes& b) { b[0] = 'M'; }, STG_E_FILEALREADYEXISTS},
        {"truncated before the directory", [](Bytes& b) { b.resize(1024); }, STG_E_DOCFILECORRUPT},
        {"truncated inside a stream", [](Bytes& b) { b.resize(b.size() - 2048); }, STG_E_DOCFILECORRUPT},
        {"unknown version", [](Bytes& b) { b[26] = 5; }, STG_E_DOCFILECORRUPT},
        {"sector size of another version", [](Bytes& b) { b[30] = 12; }, STG_E_DOCFILECORRUPT},
        {"mini stream cutoff changed", [](Bytes& b) { put32(b, 56, 0x10000); }, STG_E_DOCFILECORRUPT},
        {"FAT sector count beyond the file", [](Bytes& b) { put32(b, 44, 0xFFFFFFFF); }, STG_E_DOCFILECORRUPT},
        {"FAT sector beyond the file", [](Bytes& b) { put32(b, 76, 0x00FFFFFF); }, STG_E_DOCFILECORRUPT},
        {"DIFAT chain looping on itself",
         [&](Bytes& b) {
             put32(b, 44, 200);  // more FAT sectors than the header lists
             // Header offset 68 names the first DIFAT sector, and the last four bytes of such a
             // sector, at 508, name the next. Both are set to the same sector, which so follows
             // itself.
             put32(b, 68, large_start);
             put32(b, at.sector(large_start) + 508, large_start);
         },
         STG_E_DOCFILECORRUPT},
        {"cycle in a stream's sector chain", [&](Bytes& b) { put32(b, at.fat(large_start + 2), large_start); },
         STG_E_DOCFILECORRUPT},
        {"directory chain pointing at itself", [&](Bytes& b) { put32(b, at.fat(dir_start), dir_start); },
         STG_E_DOCFILECORRUPT},
        {"two chains sharing sectors", [&](Bytes& b) { put32(b, at.entry(large) + 116, dir_start); },
         STG_E_DOCFILECORRUPT},
        {"stream starting beyond the file", [&](Bytes& b) { put32(b, at.entry(large) + 116, 0x00FFFFFF); },
         STG_E_DOCFILECORRUPT},
        {"stream larger than the file", [&](Bytes& b) { put32(b, at.entry(large) + 120, 0x7FFFFFF0); },
         STG_E_DOCFILECORRUPT},
        {"stream longer than its chain", [&](Bytes& b) { put32(b, at.entry(large) + 120, 5000 + 2048); },
         STG_E_DOCFILECORRUPT},
        {"mini stream larger than the file", [&](Bytes& b) { put32(b, at.entry(0) + 120, 0x7FFFFFF0); },
         STG_E_DOCFILECORRUPT},
        {"small stream longer than its mini chain", [&](Bytes& b) { put32(b, at.entry(small) + 120, 4000); },
         STG_E_DOCFILECORRUPT},
        {"cycle in a mini chain", [&](Bytes& b) { put32(b, at.minifat(small_start), small_start); },
         STG_E_DOCFILECORRUPT},
        {"storage whose child is the root", [&](Bytes& b) { put32(b, at.entry(sub) + 76, 0); }, STG_E_DOCFILECORRUPT},
        {"entry that is its own sibling", [&](Bytes& b) { put32(b, at.entry(large) + 68, large); },
         STG_E_DOCFILECORRUPT},
        {"sibling pointing back at an ancestor", [&](Bytes& b) { put32(b, at.entry(inner) + 72, sub); },
         STG_E_DOCFILECORRUPT},
        {"entry id beyond the directory", [&](Bytes& b) { put32(b, at.entry(0) + 76, 100000); }, STG_E_DOCFILECORRUPT},
        {"unused entry inside the tree", [&](Bytes& b) { b[at.entry(small) + 66] = 0; }, STG_E_DOCFILECORRUPT},
        {"root entry of the wrong type", [&](Bytes& b) { b[at.entry(0) + 66] = 1; }, STG_E_DOCFILECORRUPT},
        {"name length beyond the field", [&](Bytes& b) { b[at.entry(large) + 64] = 200; }, STG_E_DOCFILECORRUPT},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so damage does not add up and the offsets in at stay right.
        Bytes img = good;
        c.damage(img);
        EXPECT_EQ(open_and_read_all(img), c.expected) << c.what;
    }
}

TEST(Reader, RandomDamageNeverCrashes)
{
    const Bytes good = base_image();
    // A fixed seed gives the same damage in every run, so a crash can be repeated.
    std::mt19937 rng(12345);
    int opened = 0;
    for (int round = 0; round < 3000; ++round) {
        Bytes img = good;
        const int flips = 1 + static_cast<int>(rng() % 8);
        for (int k = 0; k < flips; ++k) {
            // Aim at the header, FAT and directory most of the time.
            const std::size_t limit = (rng() % 4) ? std::min<std::size_t>(img.size(), 2048) : img.size();
            // Three times in four the limit is 2048, the header and the first three sectors;
            // otherwise any byte may be hit. The new value can equal the old one.
            img[rng() % limit] = static_cast<std::uint8_t>(rng());
        }
        // About one image in ten is also cut, to anything from empty to one byte short.
        if (rng() % 10 == 0) img.resize(rng() % img.size());
        // Either answer is accepted; an image that opens has also been walked and its streams
        // read.
        if (SUCCEEDED(open_and_read_all(img))) ++opened;
    }
    // If none opened, the rounds would have tested opening alone and never the reading of damaged
    // streams.
    EXPECT_GT(opened, 0);  // damage to unused bytes is harmless
}
