// The item stream, the object record, the storage and file forms, and the deep copy.
#include <common/stream_io.h>
#include <platform/storage/ole_persist.h>
#include <platform/testing/temp_folder.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "item_records.h"
#include "test_util.h"

namespace rostel_test {
namespace {

// Checks the item's binary form from the inside out: hand-built byte strings are loaded and
// compared with what an item saves, then the same content goes through a storage, a clone and a
// file on disk. Items named inside a stream are created from a process-wide list of allowed
// classes, which the suite fills once before its first test. A test that takes a class off that
// list has to put it back. The file tests add a temporary folder and have a Python reader confirm
// the container independently.
class StreamTest : public ComTest {
protected:
    static void SetUpTestSuite()
    {
        // This static function hides the base one, so COM is started only if the base is called by
        // name, and that comes before the classes are allowed.
        ComTest::SetUpTestSuite();
        allow_items_in_process();
    }
};

// An item named "A", no hyperlink, AutoActivate 2, children shown, and one child "B".
Bytes leaf_a_with_b()
{
    Bytes b;
    counted(b, "A");
    counted(b, nullptr);
    // The flags of the two items differ by 0x04, which is the AutoActivate 2 of "A"; the 0x08 they
    // share stands for the shown children.
    le32(b, 0x0C);
    // A 16-bit child count, followed by the children in this same layout. The recursion ends at
    // "B" with a count of 0, which makes 18 bytes per item and 36 in total.
    le16(b, 1);
    counted(b, "B");
    counted(b, nullptr);
    le32(b, 0x08);
    le16(b, 0);
    return b;
}

TEST_F(StreamTest, TheItemStreamHasItsFieldsInOrder)
{
    ComPtr<IRostel> a = make_item("A");
    a->put_AutoActivate(2);
    add_children(a.get(), {"B"});
    const Bytes expected = leaf_a_with_b();
    EXPECT_EQ(saved_bytes(a.get()), expected);
    // The two fields the format spells out byte by byte.
    EXPECT_EQ(Bytes(expected.begin(), expected.begin() + 16),
              (Bytes{0x04, 0, 0, 0, 0x41, 0, 0, 0, 0, 0, 0, 0, 0x0C, 0, 0, 0}));

    ComPtr<IRostel> back = make_item();
    EXPECT_EQ(load_bytes(back.get(), expected), S_OK);
    EXPECT_EQ(name_of(back.get()), "A");
    EXPECT_EQ(child_names(back.get()), (std::vector<std::string>{"B"}));
    SHORT auto_activate = 0;
    back->get_AutoActivate(&auto_activate);
    EXPECT_EQ(auto_activate, 2);
    // S_FALSE means not dirty: loading fills the item without marking it as changed.
    EXPECT_EQ(back.query<IPersistStreamInit>()->IsDirty(), S_FALSE);
    a->put_Parent(nullptr);
    back->put_Parent(nullptr);
}

TEST_F(StreamTest, CountedStringsAreRefusedWithThePositionRestored)
{
    struct Case {
        const char* what;
        Bytes bytes;
        HRESULT expected;
    };
    Bytes too_long;
    // 1 MiB plus 2, an even count just over the limit with no text behind it. E_ACCESSDENIED,
    // where a short text gives E_FAIL, shows that the limit is tested before the text is read.
    le32(too_long, 0x100002);
    // The count is in bytes and includes the two-byte terminator, so "A" has 4. A count of 1
    // cannot hold a terminator, the third case ends in 1 where 0 belongs, the fourth promises 6
    // bytes and has 2, and the last breaks off inside the count itself.
    const Case cases[] = {
        {"n = 1", {1, 0, 0, 0, 0}, E_FAIL},
        {"over 1 MiB", too_long, E_ACCESSDENIED},
        {"bad terminator", {4, 0, 0, 0, 0x41, 0, 1, 0}, E_FAIL},
        {"cut short", {6, 0, 0, 0, 0x41, 0}, E_FAIL},
        {"no count", {4, 0}, E_FAIL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two bytes in front put the string at position 2, so a reader that rewound to the start
        // of the stream would be caught. The preset text likewise shows that a refused read leaves
        // the output alone.
        Bytes bytes{0xEE, 0xEE};
        bytes.insert(bytes.end(), c.bytes.begin(), c.bytes.end());
        auto stream = stream_of(bytes);
        LARGE_INTEGER two{};
        two.QuadPart = 2;
        stream->Seek(two, STREAM_SEEK_SET, nullptr);
        rostelstore::Text text = u"kept";
        EXPECT_EQ(rostelstore::ReadCountedString(stream.get(), text), c.expected);
        EXPECT_EQ(stream->position(), 2u);
        EXPECT_EQ(text, std::u16string(u"kept"));
    }
    // A count of 0 is valid, has no terminator and replaces the old text with an empty one.
    rostelstore::Text empty = u"x";
    auto none = stream_of({0, 0, 0, 0});
    EXPECT_EQ(rostelstore::ReadCountedString(none.get(), empty), S_OK);
    EXPECT_FALSE(empty);
}

TEST_F(StreamTest, ADamagedStreamFailsTheLoadAndLeavesTheItemAsItWas)
{
    const Bytes good = leaf_a_with_b();
    ComPtr<IRostel> item = make_item("Kept");
    add_children(item.get(), {"K1"});
    // Every truncation, and a child whose name has a bad count.
    for (std::size_t n = 0; n < good.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(FAILED(load_bytes(item.get(), Bytes(good.begin(), good.begin() + static_cast<long>(n)))));
    }
    Bytes bad_child = good;
    // The child's name count fills bytes 18 to 21, low byte first. Setting byte 20 turns 4 into
    // 0x10004, or 65540, which is under the size limit but far more than the stream holds.
    bad_child[20] = 1;  // the child's name count
    EXPECT_EQ(load_bytes(item.get(), bad_child), E_FAIL);
    Bytes negative = good;
    // Bytes 16 and 17 are the child count of "A"; 0xFFFF is -1 as a SHORT.
    negative[16] = 0xFF;
    negative[17] = 0xFF;
    EXPECT_EQ(load_bytes(item.get(), negative), E_FAIL);
    // One item went through 38 failed loads, 36 of them truncations, so a partial change from any
    // of them would show here. A load must therefore not touch the item until the whole stream has
    // been read.
    EXPECT_EQ(name_of(item.get()), "Kept");
    EXPECT_EQ(child_names(item.get()), (std::vector<std::string>{"K1"}));
    item->put_Parent(nullptr);
}

TEST_F(StreamTest, OptionalPartsAreReadAndWrittenWhenTheItemHoldsThem)
{
    // Flag 0x40: the ext JSON text before the child count.
    Bytes ext;
    counted(ext, "A");
    counted(ext, nullptr);
    le32(ext, 0x48);
    counted(ext, "{}");
    le16(ext, 0);
    ComPtr<IRostel> item = make_item();
    ASSERT_EQ(load_bytes(item.get(), ext), S_OK);
    // The same bytes come back, so saving sets 0x40 by itself when the item holds the text.
    EXPECT_EQ(saved_bytes(item.get()), ext);
    platform::Bstr json;
    item.query<IQJson>()->GetJson(json.put());
    // The JSON carries the text as a quoted string, not as a nested object.
    EXPECT_NE(utf8(json.get()).find(R"("extjson":"{}")"), std::string::npos);

    // Flag 0x20 with an empty object record: no object.
    Bytes empty_record;
    counted(empty_record, "A");
    counted(empty_record, nullptr);
    le32(empty_record, 0x28);
    for (int i = 0; i < 16; ++i)
        empty_record.push_back(0x11);
    // A length of 0 after the 16-byte class id. The child count follows at once, and the getter
    // still answers S_OK, with a null pointer.
    le32(empty_record, 0);
    le16(empty_record, 0);
    ASSERT_EQ(load_bytes(item.get(), empty_record), S_OK);
    ComPtr<IUnknown> attached;
    EXPECT_EQ(item->get_Sysquote(attached.put()), S_OK);
    EXPECT_FALSE(attached);
}

TEST_F(StreamTest, TheAttachedObjectTravelsAsAnObjectRecord)
{
    ComPtr<IRostel> quote = make_item("Q");
    ComPtr<IRostel> item = make_item("A");
    ASSERT_EQ(item->put_Sysquote(quote.get()), S_OK);
    ComPtr<IUnknown> copy;
    ASSERT_EQ(item->get_Sysquote(copy.put()), S_OK);
    // The object handed out is not the one put in, though it has the same name. Callers cannot
    // recognise their object by its pointer.
    EXPECT_FALSE(same(copy.get(), quote.get()));
    EXPECT_EQ(name_of(copy.get()), "Q");

    const Bytes bytes = saved_bytes(item.get());
    // Name, URL, flags 0x28, then the record: class id, length, compound file image.
    ASSERT_GT(bytes.size(), 16u + 20u);
    // The name takes 8 bytes, the missing URL 4 and the flags 4. That puts the class id at 16, the
    // length at 32 and the image at 36; the 2 bytes after the image are the child count.
    EXPECT_EQ(bytes[12], 0x28);
    EXPECT_EQ(std::memcmp(bytes.data() + 16, &CLSID_Rostel, 16), 0);
    const std::uint32_t length = bytes[32] | bytes[33] << 8 | bytes[34] << 16 | bytes[35] << 24;
    EXPECT_EQ(bytes.size(), 36u + length + 2u);
    EXPECT_EQ((Bytes{bytes[36], bytes[37], bytes[38], bytes[39]}), (Bytes{0xD0, 0xCF, 0x11, 0xE0}));

    ComPtr<IRostel> back = make_item();
    ASSERT_EQ(load_bytes(back.get(), bytes), S_OK);
    ComPtr<IUnknown> loaded;
    back->get_Sysquote(loaded.put());
    EXPECT_EQ(name_of(loaded.get()), "Q");

    // A class that is not allowed leaves the item without the object; the rest still loads.
    rostelstore::DisallowObjectClass(CLSID_Rostel);
    Bytes with_child = bytes;
    // Takes off the closing child count of 0 and writes a count of 1 and a child "C" in its place.
    // The child can be found only if the loader steps over the whole refused record by its length.
    with_child.resize(with_child.size() - 2);
    le16(with_child, 1);
    counted(with_child, "C");
    counted(with_child, nullptr);
    le32(with_child, 0);
    le16(with_child, 0);
    EXPECT_EQ(load_bytes(back.get(), with_child), S_OK);
    allow_items_in_process();
    back->get_Sysquote(loaded.put());
    EXPECT_FALSE(loaded);
    EXPECT_EQ(child_names(back.get()), (std::vector<std::string>{"C"}));
    back->put_Parent(nullptr);

    // A record whose length runs past the stream fails the load.
    Bytes cut = bytes;
    // Keeps 4 bytes of the image while the length field still gives its full size.
    cut.resize(40);
    EXPECT_EQ(load_bytes(back.get(), cut), E_FAIL);
    item->put_Parent(nullptr);
}

TEST_F(StreamTest, StorageAndCloneKeepTheSubtreeAndTheParts)
{
    ComPtr<IRostel> a = make_item("A");
    a->put_URL(bstr("https://example.org/").get());
    auto kids = add_children(a.get(), {"B", "C"});
    add_children(kids[1].get(), {"C1"});
    ComPtr<IRostel> quote = make_item("Q");
    kids[0]->put_Sysquote(quote.get());

    ComPtr<IUnknown> copy_unk;
    ASSERT_EQ(a->Clone(copy_unk.put()), S_OK);
    ComPtr<IRostel> copy = copy_unk.query<IRostel>();
    // The object records hold compound files with their own time stamps: compare what they carry.
    auto carried = [](IRostel* item) {
        platform::Bstr json;
        ComPtr<IRostel>(item).query<IQJson>()->GetJson(json.put());
        ComPtr<IUnknown> first, quote;
        // Index 0 is "B", the child that was given the quote.
        item->FindIndex(0, first.put());
        first.query<IRostel>()->get_Sysquote(quote.put());
        return utf8(json.get()) + "|" + name_of(quote.get()) + "|" + std::to_string(saved_bytes(item).size());
    };
    EXPECT_EQ(carried(copy.get()), carried(a.get()));
    ComPtr<IUnknown> parent;
    EXPECT_EQ(copy->get_Parent(parent.put()), S_OK);
    EXPECT_FALSE(parent);

    rostelstore::MemoryStorage memory;
    ASSERT_EQ(rostelstore::CreateMemoryStorage(memory), S_OK);
    ASSERT_EQ(a.query<IPersistStorage>()->Save(memory.storage.get(), TRUE), S_OK);
    ComPtr<IRostel> back = make_item();
    ASSERT_EQ(back.query<IPersistStorage>()->Load(memory.storage.get()), S_OK);
    EXPECT_EQ(carried(back.get()), carried(a.get()));
    for (IRostel* t : {a.get(), copy.get(), back.get()})
        t->put_Parent(nullptr);
}

class FileTest : public StreamTest {
protected:
    void SetUp() override
    {
        dir_ = folder_.emplace("rostel").path();
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::u16string path(const char* name) const
    {
        // Widens byte by byte, which is right for ASCII only, so the folder and the file names
        // must be ASCII.
        const std::string p = (dir_ / name).string();
        return std::u16string(p.begin(), p.end());
    }
    std::filesystem::path dir_;
    std::optional<platform::testing::TempFolder> folder_;  // the folder dir_ names, removed with the fixture
};

TEST_F(FileTest, AnItmFileIsALengthThenACompoundFileThatOlefileReads)
{
    ComPtr<IRostelDocument> doc;
    ASSERT_EQ(rostelstore::CRostelDocument::create_instance(nullptr, IID_IRostelDocument, doc.put_void()), S_OK);
    ASSERT_EQ(doc->Init(0), S_OK);
    ComPtr<IUnknown> root;
    doc->get_Root(root.put());
    add_children(root.query<IRostel>().get(), {"A", "B"});
    const std::u16string file = path("items.itm");
    ASSERT_EQ(doc.query<IPersistFile>()->Save(file.c_str(), TRUE), S_OK);

    const std::string file8 = (dir_ / "items.itm").string();
    std::ifstream in(file8, std::ios::binary);
    const Bytes bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24, static_cast<int>(bytes.size() - 4));
    {
        // Leaving out the 4 length bytes gives a plain compound file. The inner block closes the
        // stream, so the data is on disk before Python opens it.
        std::ofstream image(file8 + ".cfb", std::ios::binary);
        image.write(reinterpret_cast<const char*>(bytes.data() + 4), static_cast<long>(bytes.size() - 4));
    }
    // The script is passed to the shell inside double quotes, so its own strings use single ones.
    // The stricter defect level makes olefile raise an error where it would otherwise read on.
    const std::string script = "import olefile,sys\n"
                               "o=olefile.OleFileIO(sys.argv[1],raise_defects=olefile.DEFECT_INCORRECT)\n"
                               "print(o.root.clsid)\n"
                               "print(o.openstream('Contents').read().hex())\n";
    // Error output is merged in, so a Python failure appears in the comparison below.
    const std::string listing = run(std::string(SUITE_PYTHON) + " -c \"" + script + "\" '" + file8 + ".cfb' 2>&1");
    Bytes contents = saved_bytes(root.get());
    std::string hex;
    for (std::uint8_t b : contents) {
        static const char digits[] = "0123456789abcdef";
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    // The "Contents" stream equals what the root item writes to a plain stream, so file and stream
    // share one item format.
    EXPECT_EQ(listing, "B69B4E6C-0803-11D3-A4FD-00104B115836\n" + hex + "\n");

    ComPtr<IRostelDocument> back;
    ASSERT_EQ(rostelstore::CRostelDocument::create_instance(nullptr, IID_IRostelDocument, back.put_void()), S_OK);
    ASSERT_EQ(back.query<IPersistFile>()->Load(file.c_str(), 0), S_OK);
    ComPtr<IUnknown> back_root;
    back->get_Root(back_root.put());
    EXPECT_EQ(child_names(back_root.query<IRostel>().get()), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(name_of(back_root.get()), "項目マスター");
    back->Init(1);
    doc->Init(1);
}

TEST_F(FileTest, EmptyAndDamagedItmFilesLoadNothing)
{
    ComPtr<IRostelDocument> doc;
    ASSERT_EQ(rostelstore::CRostelDocument::create_instance(nullptr, IID_IRostelDocument, doc.put_void()), S_OK);
    ASSERT_EQ(doc->Init(0), S_OK);
    const std::string empty = (dir_ / "empty.itm").string(), damaged = (dir_ / "damaged.itm").string();
    std::ofstream(empty, std::ios::binary).write("\0\0\0\0", 4);
    // The length says 16 but 7 bytes follow. The explicit size of 11 is needed because the literal
    // contains zero bytes.
    std::ofstream(damaged, std::ios::binary).write("\x10\0\0\0garbage", 11);
    ComPtr<IPersistFile> file = doc.query<IPersistFile>();
    // An empty file is told apart from a broken one: a length of 0 gives S_FALSE, while a damaged
    // or absent file gives E_FAIL.
    EXPECT_EQ(file->Load(path("empty.itm").c_str(), 0), S_FALSE);
    EXPECT_EQ(file->Load(path("damaged.itm").c_str(), 0), E_FAIL);
    EXPECT_EQ(file->Load(path("missing.itm").c_str(), 0), E_FAIL);
    ComPtr<IUnknown> root;
    doc->get_Root(root.put());
    EXPECT_EQ(name_of(root.get()), "項目マスター");
    doc->Init(1);
}

}  // namespace
}  // namespace rostel_test
