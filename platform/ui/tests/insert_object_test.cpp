// The chooser of insertable classes and embedded objects made from data objects.
#include <platform/com/memory.h>
#include <platform/storage/ole_persist.h>
#include <platform/testing/embeddable.h>
#include <platform/testing/temp_folder.h>
#include <platform/ui/insert_object.h>
#include <platform/ui/menu.h>
#include <platform/ui/paste_special.h>
#include <platform/ui/service.h>
#include <platform/ui/verb_menu.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace {

using platform::ComPtr;
using platform::testing::CLSID_TestEmbeddable;
using platform::testing::CLSID_TestFileTaker;
using platform::testing::CLSID_TestPlainClass;
using platform::testing::TestEmbeddable;

struct MemoryStorage {
    ComPtr<ILockBytes> bytes;
    ComPtr<IStorage> storage;
    MemoryStorage()
    {
        EXPECT_EQ(platform::create_memory_lock_bytes(nullptr, 0, bytes.put()), S_OK);
        EXPECT_EQ(StgCreateDocfileOnILockBytes(bytes.get(), STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0,
                                               storage.put()),
                  S_OK);
    }
};

class InsertObject : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(CoInitialize(nullptr), S_OK); }
    void TearDown() override { CoUninitialize(); }
    std::shared_ptr<platform::ui::RecordingUiService> ui = std::make_shared<platform::ui::RecordingUiService>();
    platform::ui::ScopedUiService scoped{ui};
};

OLEUIINSERTOBJECTW request(IStorage* storage, void** out)
{
    OLEUIINSERTOBJECTW io{};
    io.cbStruct = sizeof io;
    io.dwFlags = IOF_SELECTCREATENEW | IOF_CREATENEWOBJECT;
    io.iid = IID_IOleObject;
    io.oleRender = OLERENDER_DRAW;
    io.lpIStorage = storage;
    io.ppvObj = out;
    return io;
}

TEST_F(InsertObject, OnlyEmbeddableClassesMarkedInsertableAreOffered)
{
    platform::testing::InsertableTestClasses classes;
    const auto offered = platform::ui::InsertableClasses();
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0].clsid, CLSID_TestEmbeddable);
    EXPECT_EQ(offered[0].name, u"テスト部品");
    EXPECT_TRUE(platform::ui::IsInsertableClass(CLSID_TestEmbeddable));
    EXPECT_FALSE(platform::ui::IsInsertableClass(CLSID_TestPlainClass));
}

TEST_F(InsertObject, TheChosenClassIsCreatedOnTheStorage)
{
    platform::testing::InsertableTestClasses classes;
    MemoryStorage stg;
    ComPtr<IOleObject> made;
    auto io = request(stg.storage.get(), made.put_void());
    ui->insertable_answers.push_back(0);
    EXPECT_EQ(OleUIInsertObjectW(&io), OLEUI_OK);
    ASSERT_EQ(ui->insertable_lists.size(), 1u);
    EXPECT_EQ(ui->insertable_lists[0], std::vector<std::u16string>{u"テスト部品"});
    EXPECT_EQ(io.clsid, CLSID_TestEmbeddable);
    EXPECT_EQ(io.sc, S_OK);
    ASSERT_TRUE(made);
    CLSID written{};
    EXPECT_EQ(ReadClassStg(stg.storage.get(), &written), S_OK);
    EXPECT_EQ(written, CLSID_TestEmbeddable);
    EXPECT_EQ(platform::testing::embeddable_calls(), std::vector<std::string>{"InitNew"});

    // Cancelled, or the only class excluded: the cancel answer and nothing made.
    ComPtr<IOleObject> none;
    io = request(stg.storage.get(), none.put_void());
    EXPECT_EQ(OleUIInsertObjectW(&io), OLEUI_CANCEL);
    EXPECT_FALSE(none);
    io.lpClsidExclude = &CLSID_TestEmbeddable;
    io.cClsidExclude = 1;
    ui->insertable_answers.push_back(0);
    EXPECT_EQ(OleUIInsertObjectW(&io), OLEUI_CANCEL);
    EXPECT_TRUE(ui->insertable_lists.back().empty());
    EXPECT_FALSE(none);

    // Bad requests.
    EXPECT_EQ(OleUIInsertObjectW(nullptr), OLEUI_ERR_STRUCTURENULL);
    io.cbStruct = 4;
    EXPECT_EQ(OleUIInsertObjectW(&io), OLEUI_ERR_STRUCTUREINVALID);
    io = request(nullptr, none.put_void());
    EXPECT_EQ(OleUIInsertObjectW(&io), OLEUI_IOERR_LPISTORAGEINVALID);
}

TEST_F(InsertObject, ObjectsComeFromDataOnlyForTheSuitesOwnClasses)
{
    platform::testing::InsertableTestClasses classes;
    auto source = TestEmbeddable::make();
    source->value = 4711;
    ComPtr<IDataObject> data;
    ASSERT_EQ(platform::ui::CreateEmbedDataObject(source.get(), data.put()), S_OK);

    MemoryStorage stg;
    ComPtr<IOleObject> made;
    ASSERT_EQ(OleCreateFromData(data.get(), IID_IOleObject, OLERENDER_DRAW, nullptr, nullptr, stg.storage.get(),
                                made.put_void()),
              S_OK);
    auto* copy = static_cast<TestEmbeddable*>(made.get());
    EXPECT_NE(copy, source.get());
    EXPECT_EQ(copy->value, 4711);

    // The same storage under a class that is no suite object is refused and never run.
    MemoryStorage foreign;
    WriteClassStg(foreign.storage.get(), make_guid("0003000A-0000-0000-C000-000000000046"));
    ComPtr<IDataObject> other;
    platform::ui::DataCache* cache = nullptr;
    ASSERT_EQ(platform::ui::create_data_object(other.put(), &cache), S_OK);
    STGMEDIUM medium{};
    medium.tymed = TYMED_ISTORAGE;
    medium.pstg = foreign.storage.get();
    foreign.storage->AddRef();
    cache->cache_data(SuiteEmbedFormat(), medium);
    MemoryStorage target;
    ComPtr<IOleObject> refused;
    EXPECT_EQ(OleCreateFromData(other.get(), IID_IOleObject, OLERENDER_DRAW, nullptr, nullptr, target.storage.get(),
                                refused.put_void()),
              REGDB_E_CLASSNOTREG);
    EXPECT_FALSE(refused);

    // Data without the format, and bytes that are no compound file.
    ComPtr<IDataObject> empty;
    ASSERT_EQ(platform::ui::create_data_object(empty.put(), &cache), S_OK);
    EXPECT_EQ(OleCreateFromData(empty.get(), IID_IOleObject, OLERENDER_DRAW, nullptr, nullptr, target.storage.get(),
                                refused.put_void()),
              DV_E_FORMATETC);
    STGMEDIUM junk{};
    const std::uint8_t bytes[] = {1, 2, 3, 4, 5};
    ASSERT_EQ(platform::ui::medium_of_bytes(bytes, sizeof bytes, TYMED_HGLOBAL, junk), S_OK);
    cache->cache_data(SuiteEmbedFormat(), junk);
    EXPECT_TRUE(FAILED(OleCreateFromData(empty.get(), IID_IOleObject, OLERENDER_DRAW, nullptr, nullptr,
                                         target.storage.get(), refused.put_void())));
    EXPECT_FALSE(refused);
}

// The verbs a class registers, in number order, with their menu flags and attributes; a value
// that does not parse is left out. A class without verbs, and one not registered, offer none.
TEST_F(InsertObject, TheVerbsAClassRegistersAreEnumerated)
{
    platform::testing::InsertableTestClasses classes;
    ASSERT_EQ(platform::register_class_verb(CLSID_TestEmbeddable, 1, u"開く(&O),0,2"), S_OK);
    ASSERT_EQ(platform::register_class_verb(CLSID_TestEmbeddable, 0, u"編集, 書き込み(&E),0,2"), S_OK);
    ASSERT_EQ(platform::register_class_verb(CLSID_TestEmbeddable, -1, u"隠す,0,1"), S_OK);
    ASSERT_EQ(platform::register_class_verb(CLSID_TestEmbeddable, 2, u"壊れた,x,2"), S_OK);
    ComPtr<IEnumOLEVERB> list;
    ASSERT_EQ(OleRegEnumVerbs(CLSID_TestEmbeddable, list.put()), S_OK);
    struct Seen {
        LONG verb;
        std::u16string name;
        DWORD attributes;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    OLEVERB verb{};
    ULONG fetched = 0;
    while (list->Next(1, &verb, &fetched) == S_OK && fetched == 1) {
        seen.push_back({verb.lVerb, verb.lpszVerbName, verb.grfAttribs});
        CoTaskMemFree(verb.lpszVerbName);
    }
    EXPECT_EQ(seen, (std::vector<Seen>{{-1, u"隠す", 1}, {0, u"編集, 書き込み(&E)", 2}, {1, u"開く(&O)", 2}}));
    // A copy goes on from where the list stands.
    list->Reset();
    list->Skip(2);
    ComPtr<IEnumOLEVERB> copy;
    ASSERT_EQ(list->Clone(copy.put()), S_OK);
    ASSERT_EQ(copy->Next(1, &verb, &fetched), S_OK);
    EXPECT_EQ(verb.lVerb, 1);
    CoTaskMemFree(verb.lpszVerbName);
    EXPECT_EQ(copy->Next(1, &verb, &fetched), S_FALSE);

    ComPtr<IEnumOLEVERB> none;
    EXPECT_EQ(OleRegEnumVerbs(CLSID_TestPlainClass, none.put()), OLEOBJ_E_NOVERBS);
    EXPECT_EQ(OleRegEnumVerbs(make_guid("5E1B0A11-0000-4000-8000-00000000E0FF"), none.put()), REGDB_E_CLASSNOTREG);
    EXPECT_FALSE(none);
}

// Without verbs the object's place in the menu holds a greyed entry with the label: in place of
// the item at the position, or at the end when the menu has none there.
TEST(VerbMenu, WithoutVerbsAGreyedEntryTakesThePlace)
{
    for (const UINT position : {1u, 5u}) {
        HMENU menu = CreatePopupMenu();
        AppendMenu(menu, MF_STRING, 100, u"前");
        AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenu(menu, MF_STRING, 101, u"後");
        EXPECT_TRUE(platform::ui::InsertVerbMenu(menu, position, nullptr, 57872, u"オブジェクト(&O)").empty());
        ASSERT_EQ(GetMenuItemCount(menu), position == 1 ? 3 : 4) << position;
        const UINT at = position == 1 ? 1 : 3;
        EXPECT_EQ(GetMenuItemID(menu, static_cast<int>(at)), 57872u);
        EXPECT_NE(GetMenuState(menu, at, MF_BYPOSITION) & MF_GRAYED, 0u);
        DestroyMenu(menu);
    }
}

// Paste Special lists, in the container's order, the entries whose format the data offers, an
// embedded object's entry under the object's class name; the choice answers the entry's index.
TEST_F(InsertObject, PasteSpecialOffersTheFormatsTheDataHolds)
{
    platform::testing::InsertableTestClasses classes;
    auto source = TestEmbeddable::make();
    ComPtr<IDataObject> data;
    ASSERT_EQ(platform::ui::CreateEmbedDataObject(source.get(), data.put()), S_OK);
    const DWORD every = TYMED_HGLOBAL | TYMED_ISTORAGE | TYMED_GDI | TYMED_ENHMF;
    OLEUIPASTEENTRYW entries[] = {
        {{CF_BITMAP, nullptr, DVASPECT_CONTENT, -1, every}, u"ビットマップ形式", u"ビットマップ", 0, 0},
        {{SuiteEmbedFormat(), nullptr, DVASPECT_CONTENT, -1, every}, u"%sの形式", u"%s", 0, 0},
    };
    OLEUIPASTESPECIALW ps{};
    ps.cbStruct = sizeof ps;
    ps.lpSrcDataObj = data.get();
    ps.arrPasteEntries = entries;
    ps.cPasteEntries = 2;
    ui->paste_answers.push_back(0);
    ASSERT_EQ(OleUIPasteSpecialW(&ps), OLEUI_OK);
    EXPECT_EQ(ps.nSelectedIndex, 1);
    ASSERT_EQ(ui->paste_lists.size(), 1u);
    ASSERT_EQ(ui->paste_lists[0].size(), 1u);
    EXPECT_EQ(ui->paste_lists[0][0].name, u"テスト部品の形式");
    EXPECT_EQ(ui->paste_lists[0][0].result, u"テスト部品");

    // Cancelled, and nothing the container takes: no choice.
    EXPECT_EQ(OleUIPasteSpecialW(&ps), OLEUI_CANCEL);
    ps.cPasteEntries = 1;
    EXPECT_EQ(OleUIPasteSpecialW(&ps), OLEUI_CANCEL);
    EXPECT_EQ(ui->paste_lists.size(), 2u) << "no dialog without a format to offer";
    // A structure that is not one.
    EXPECT_EQ(OleUIPasteSpecialW(nullptr), OLEUI_ERR_STRUCTURENULL);
    ps.cbStruct = 3;
    EXPECT_EQ(OleUIPasteSpecialW(&ps), OLEUI_ERR_STRUCTUREINVALID);
}

// With a buffer for the path, the class that takes in files is offered first as the file entry
// (not by its own name): the file dialog asks for the file, the object is made of it in the
// storage, and the flags and the buffer tell the caller which way was taken.
TEST_F(InsertObject, TheFileEntryComesFirstAndMakesTheObjectOfTheChosenFile)
{
    platform::testing::InsertableTestClasses classes;
    classes.add_file_taker();
    const platform::testing::TempFolder own("insert-from-file");
    const std::string folder = own.path();
    const std::string path = folder + "/plan.txt";
    std::ofstream(path) << "twelve bytes";
    const std::u16string path16(path.begin(), path.end());

    char16_t file[260] = {u'x'};
    auto ask = [&](IStorage* storage, void** out, DWORD flags) {
        auto io = request(storage, out);
        io.dwFlags = flags;
        io.lpszFile = file;
        io.cchFile = 260;
        io.lpszCaption = u"挿入";
        return io;
    };
    constexpr DWORD kBoth = IOF_SELECTCREATENEW | IOF_CREATENEWOBJECT | IOF_CREATEFILEOBJECT | IOF_DISABLELINK;
    MemoryStorage stg;
    ComPtr<IOleObject> made;
    auto io = ask(stg.storage.get(), made.put_void(), kBoth);
    ui->insertable_answers.push_back(0);
    ui->file_answers.push_back({path16});
    ASSERT_EQ(OleUIInsertObjectW(&io), OLEUI_OK);
    EXPECT_EQ(ui->insertable_lists.back(),
              (std::vector<std::u16string>{platform::ui::kInsertFromFileEntry, u"テスト部品"}));
    ASSERT_EQ(ui->file_dialogs.size(), 1u);
    EXPECT_EQ(ui->file_dialogs[0].title, u"挿入");
    EXPECT_EQ(io.clsid, CLSID_TestFileTaker);
    EXPECT_EQ(io.dwFlags, IOF_SELECTCREATEFROMFILE | IOF_CREATEFILEOBJECT | IOF_DISABLELINK);
    EXPECT_EQ(std::u16string(file), path16);
    ASSERT_TRUE(made);
    EXPECT_EQ(static_cast<TestEmbeddable*>(made.get())->value, 12);
    EXPECT_EQ(platform::testing::embeddable_calls(), std::vector<std::string>{"LoadFile plan.txt"});
    ComPtr<IStream> contents;  // saved into the storage
    EXPECT_EQ(stg.storage->OpenStream(u"Contents", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, contents.put()), S_OK);

    // The second entry is the first class: a new object, the file flags gone.
    ComPtr<IOleObject> fresh;
    MemoryStorage other;
    io = ask(other.storage.get(), fresh.put_void(), kBoth);
    ui->insertable_answers.push_back(1);
    ASSERT_EQ(OleUIInsertObjectW(&io), OLEUI_OK);
    EXPECT_EQ(io.clsid, CLSID_TestEmbeddable);
    EXPECT_EQ(io.dwFlags, IOF_SELECTCREATENEW | IOF_CREATENEWOBJECT | IOF_DISABLELINK);
    EXPECT_TRUE(fresh);
    EXPECT_EQ(ui->file_dialogs.size(), 1u);

    // The file dialog cancelled: the chooser's cancel, nothing made. A file that cannot be read:
    // its failure in sc.
    ComPtr<IOleObject> none;
    io = ask(other.storage.get(), none.put_void(), kBoth);
    ui->insertable_answers.push_back(0);
    ui->file_answers.push_back({});
    EXPECT_EQ(OleUIInsertObjectW(&io), OLEUI_CANCEL);
    io = ask(other.storage.get(), none.put_void(), kBoth);
    ui->insertable_answers.push_back(0);
    ui->file_answers.push_back({path16 + u".missing"});
    EXPECT_EQ(OleUIInsertObjectW(&io), OLEUI_IOERR_SCODEHASERROR);
    EXPECT_EQ(io.sc, STG_E_FILENOTFOUND);
    EXPECT_FALSE(none);

    // A path longer than the buffer: the object is made, the buffer left empty.
    char16_t small[8] = {u'x'};
    io = ask(other.storage.get(), none.put_void(), kBoth);
    io.lpszFile = small;
    io.cchFile = 8;
    ui->insertable_answers.push_back(0);
    ui->file_answers.push_back({path16});
    EXPECT_EQ(OleUIInsertObjectW(&io), OLEUI_OK);
    EXPECT_EQ(small[0], u'\0');
    EXPECT_TRUE(none);

    // Without a buffer, or with the class excluded, there is no file entry.
    io = request(other.storage.get(), none.put_void());
    EXPECT_EQ(OleUIInsertObjectW(&io), OLEUI_CANCEL);
    EXPECT_EQ(ui->insertable_lists.back(), (std::vector<std::u16string>{u"テスト部品", u"ファイル部品"}));
    io = ask(other.storage.get(), none.put_void(), kBoth);
    io.lpClsidExclude = &CLSID_TestFileTaker;
    io.cClsidExclude = 1;
    EXPECT_EQ(OleUIInsertObjectW(&io), OLEUI_CANCEL);
    EXPECT_EQ(ui->insertable_lists.back(), std::vector<std::u16string>{u"テスト部品"});

    // Made directly: the first class that takes in files, or none when only other classes are
    // named.
    MemoryStorage direct;
    ComPtr<IOleObject> direct_made;
    EXPECT_EQ(OleCreateFromFile(CLSID_NULL, path16.c_str(), IID_IOleObject, OLERENDER_DRAW, nullptr, nullptr,
                                direct.storage.get(), direct_made.put_void()),
              S_OK);
    EXPECT_TRUE(direct_made);
    ComPtr<IOleObject> refused;
    EXPECT_EQ(OleCreateFromFile(CLSID_TestEmbeddable, path16.c_str(), IID_IOleObject, OLERENDER_DRAW, nullptr, nullptr,
                                direct.storage.get(), refused.put_void()),
              REGDB_E_CLASSNOTREG);
    EXPECT_FALSE(refused);
    std::filesystem::remove_all(folder);
}

}  // namespace
