// CloneObject: the snapshot of a whole draw object with its embedded object, taken through the
// object stream and independent of the object it was taken from.
#include <common/memory_storage.h>
#include <platform/gdi/api.h>
#include <platform/gdi/devices.h>
#include <platform/storage/ole_persist.h>
#include <platform/storage/presentation.h>
#include <platform/testing/embeddable.h>
#include <platform/ui/service.h>

#include <memory>

#include "test_util.h"

namespace tablon_test {
namespace {

using namespace tablonstore;
using platform::testing::TestEmbeddable;

// A storage of a class that is not the suite's, holding a stream of its own and an orange
// enhanced-metafile picture of itself.
common::MemoryStorage foreign_storage()
{
    common::MemoryStorage foreign;
    EXPECT_EQ(common::CreateMemoryStorage(foreign), S_OK);
    WriteClassStg(foreign.storage.get(), make_guid("00020906-0000-0000-C000-000000000046"));
    HDC mdc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    HBRUSH orange = CreateSolidBrush(RGB(255, 140, 0));
    const RECT all{0, 0, 100, 50};
    FillRect(mdc, &all, orange);
    DeleteObject(reinterpret_cast<HGDIOBJ>(orange));
    HENHMETAFILE emf = CloseEnhMetaFile(mdc);
    CachedPresentation picture{PRESENTATION_CF_ENHMETAFILE, DVASPECT_CONTENT, 2646, 1323, {}};
    picture.data.resize(GetEnhMetaFileBits(emf, 0, nullptr));
    GetEnhMetaFileBits(emf, static_cast<UINT>(picture.data.size()), picture.data.data());
    DeleteEnhMetaFile(emf);
    EXPECT_EQ(WriteCachedPresentation(foreign.storage.get(), 0, picture), S_OK);
    ComPtr<IStream> own;
    foreign.storage->CreateStream(u"WordDocument", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0,
                                  own.put());
    own->Write("abc", 3, nullptr);
    foreign.storage->Commit(STGC_DEFAULT);
    return foreign;
}

// The colour the object draws at (60, 35) of a 200 × 100 picture.
COLORREF drawn_colour(IQDrawObj* obj)
{
    HDC dc = platform::CreateRecordingDC(200, 100);
    obj->ObjectDraw(dc);
    const COLORREF c = GetPixel(dc, 60, 35);
    DeleteDC(dc);
    return c;
}

class CloneObjectTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        classes = std::make_unique<platform::testing::InsertableTestClasses>();
    }
    void TearDown() override
    {
        for (auto& obj : made)
            obj->ObjectRelease();
        made.clear();
        classes.reset();
        CoUninitialize();
    }
    ComPtr<IQDrawObj> object_at(RECT at)
    {
        auto obj = make_obj(kKindObject, at, "embedded");
        made.push_back(obj);
        return obj;
    }
    // A draw object read from the last snapshot of `obj`.
    ComPtr<IQDrawObj> read_snapshot(IQDrawObj* obj)
    {
        auto copy = make_obj(kKindRect);
        made.push_back(copy);
        IStorage* snapshot = impl(obj)->snapshot_storage();
        EXPECT_NE(snapshot, nullptr);
        if (!snapshot) return copy;
        EXPECT_EQ(static_cast<IPersistStorage*>(impl(copy.get()))->Load(snapshot), S_OK);
        return copy;
    }

    std::unique_ptr<platform::testing::InsertableTestClasses> classes;
    std::shared_ptr<platform::ui::RecordingUiService> ui = std::make_shared<platform::ui::RecordingUiService>();
    platform::ui::ScopedUiService scoped{ui};
    std::vector<ComPtr<IQDrawObj>> made;
};

// The snapshot holds the whole draw object with a copy of its embedded object as it was: later
// changes on either side leave the other alone, and taking it saves nothing (the object keeps
// its unsaved mark). The next CloneObject replaces it; ObjectRelease drops it.
TEST_F(CloneObjectTest, ASnapshotCarriesTheEmbeddedObjectAndStaysAsItWasTaken)
{
    auto obj = object_at(rect(10, 20, 510, 320));
    auto source = TestEmbeddable::make();
    source->value = 42;
    ASSERT_EQ(obj->put_Object(static_cast<IOleObject*>(source.get())), S_OK);
    ASSERT_TRUE(is_dirty(obj.get()));
    EXPECT_EQ(impl(obj.get())->snapshot_storage(), nullptr);

    ASSERT_EQ(obj->CloneObject(), S_OK);
    EXPECT_TRUE(is_dirty(obj.get())) << "a snapshot is no save";
    CLSID stored{};
    EXPECT_EQ(ReadClassStg(impl(obj.get())->snapshot_storage(), &stored), S_OK);
    EXPECT_EQ(stored, CLSID_QDrawObj);
    IStorage* first = impl(obj.get())->snapshot_storage();

    // The original and its object change: the snapshot does not.
    RECT moved = rect(0, 0, 100, 100);
    obj->SetPosition(&moved);
    embedded_of(obj.get())->value = 7;
    auto copy = read_snapshot(obj.get());
    SHORT kind = 0;
    copy->get_Type(&kind);
    EXPECT_EQ(kind, kKindObject);
    EXPECT_TRUE(position_of(copy.get()) == rect(10, 20, 510, 320));
    TestEmbeddable* held = embedded_of(copy.get());
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->value, 42);
    EXPECT_NE(held, embedded_of(obj.get()));
    // And the copy's object is its own.
    held->value = 99;
    EXPECT_EQ(embedded_of(obj.get())->value, 7);
    EXPECT_EQ(embedded_of(read_snapshot(obj.get()).get())->value, 42);

    ASSERT_EQ(obj->CloneObject(), S_OK);
    EXPECT_NE(impl(obj.get())->snapshot_storage(), first);
    EXPECT_EQ(embedded_of(read_snapshot(obj.get()).get())->value, 7);
    EXPECT_EQ(obj->ObjectRelease(), S_OK);
    EXPECT_EQ(impl(obj.get())->snapshot_storage(), nullptr);
}

// Another program's object, kept as its storage and shown by its picture, is snapshotted with
// both: the copy keeps the storage's streams as they were and draws the same picture.
TEST_F(CloneObjectTest, AKeptStorageOfAnotherProgramTravelsWithItsPicture)
{
    auto obj = object_at(rect(10, 10, 110, 60));
    common::MemoryStorage foreign = foreign_storage();
    ASSERT_EQ(impl(obj.get())->AdoptObjectStorage(foreign.storage.get()), S_OK);
    ASSERT_EQ(drawn_colour(obj.get()), RGB(255, 140, 0));
    ASSERT_EQ(obj->CloneObject(), S_OK);
    {
        // The original's storage changes afterwards.
        ComPtr<IStream> own;
        ASSERT_EQ(impl(obj.get())->object_storage()->OpenStream(u"WordDocument", nullptr,
                                                                STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, own.put()),
                  S_OK);
        own->Write("xyz", 3, nullptr);
        impl(obj.get())->object_storage()->Commit(STGC_DEFAULT);
    }

    auto copy = read_snapshot(obj.get());
    EXPECT_EQ(drawn_colour(copy.get()), RGB(255, 140, 0));
    ASSERT_TRUE(impl(copy.get())->object_storage());
    ComPtr<IStream> own;
    ASSERT_EQ(impl(copy.get())
                  ->object_storage()
                  ->OpenStream(u"WordDocument", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, own.put()),
              S_OK);
    char text[4] = {};
    ULONG got = 0;
    own->Read(text, 3, &got);
    EXPECT_EQ(std::string(text, got), "abc");
    ComPtr<IUnknown> none;
    EXPECT_EQ(copy->get_Object(none.put()), S_OK);
    EXPECT_FALSE(none) << "another program's object is never run";
    EXPECT_TRUE(platform::testing::embeddable_calls().empty());
}

// Without an embedded object there is nothing to snapshot: a kind-10 object holding none and a
// picture object answer E_FAIL and keep no snapshot.
TEST_F(CloneObjectTest, WithoutAnEmbeddedObjectThereIsNoSnapshot)
{
    auto empty = object_at(rect(0, 0, 10, 10));
    EXPECT_EQ(empty->CloneObject(), E_FAIL);
    EXPECT_EQ(impl(empty.get())->snapshot_storage(), nullptr);
    auto picture = make_obj(kKindPicture, rect(0, 0, 10, 10));
    EXPECT_EQ(picture->CloneObject(), E_FAIL);
    EXPECT_EQ(impl(picture.get())->snapshot_storage(), nullptr);
}

}  // namespace
}  // namespace tablon_test
