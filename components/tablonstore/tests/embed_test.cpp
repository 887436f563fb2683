// The draw object as the container of an embedded object: copying one in, connecting it,
// inserting through the chooser, creating from data, saving through the client site, monikers,
// notices, letting go, and the kept storage of another program's object.
#include <common/json_helpers.h>
#include <common/memory_storage.h>
#include <common/testing/json_same.h>
#include <common/text_convert.h>
#include <platform/gdi/api.h>
#include <platform/gdi/devices.h>
#include <platform/storage/ole_persist.h>
#include <platform/storage/presentation.h>
#include <platform/testing/embeddable.h>
#include <platform/ui/insert_object.h>
#include <platform/ui/service.h>

#include <memory>

#include "test_util.h"

using common::testing::same_json;

namespace tablon_test {
namespace {

using namespace tablonstore;
using platform::testing::embeddable_calls;
using platform::testing::TestEmbeddable;
using Calls = std::vector<std::string>;

std::string display_name(IMoniker* mk)
{
    LPOLESTR name = nullptr;
    if (!mk || FAILED(mk->GetDisplayName(nullptr, nullptr, &name))) return "<none>";
    const platform::Bstr text{std::u16string_view(name)};
    CoTaskMemFree(name);
    return common::BstrToUtf8(text.get());
}

class EmbedTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        classes = std::make_unique<platform::testing::InsertableTestClasses>();
        doc->put_PaperWidth(2970);
        doc->put_PaperHeight(2100);
    }
    void TearDown() override
    {
        for (auto& obj : made)
            obj->ObjectRelease();
        made.clear();
        ModuleViewSite() = nullptr;
        classes.reset();
        CoUninitialize();
    }
    // A kind-10 object in the form; let go of its embedded object at the end of the test.
    ComPtr<IQDrawObj> object_in_form(RECT at = {0, 0, 1000, 500})
    {
        auto obj = make_obj(kKindObject, at);
        obj->AddRef();
        EXPECT_EQ(doc->Add(obj.get()), S_OK);
        made.push_back(obj);
        return obj;
    }
    ComPtr<IQDrawObj> holding(LONG value)
    {
        auto obj = object_in_form();
        auto source = TestEmbeddable::make();
        source->value = value;
        EXPECT_EQ(obj->put_Object(static_cast<IOleObject*>(source.get())), S_OK);
        return obj;
    }
    std::unique_ptr<platform::testing::InsertableTestClasses> classes;
    std::shared_ptr<platform::ui::RecordingUiService> ui = std::make_shared<platform::ui::RecordingUiService>();
    platform::ui::ScopedUiService scoped{ui};
    std::vector<ComPtr<IQDrawObj>> made;
};

TEST_F(EmbedTest, PuttingAnObjectKeepsACopyConnectedOnce)
{
    auto source = TestEmbeddable::make();
    source->value = 42;
    auto obj = object_in_form();
    clean(obj.get());
    ASSERT_EQ(obj->put_Object(static_cast<IOleObject*>(source.get())), S_OK);
    EXPECT_TRUE(is_dirty(obj.get()));
    EXPECT_EQ(embeddable_calls(), (Calls{"Advise", "SetAdvise 1 2 sink",
                                         "SetHostNames Tablonstore.Module Tablonstore.Document.1", "contained"}));
    embeddable_calls().clear();
    EXPECT_EQ(obj->InitObject(), S_OK);
    EXPECT_TRUE(embeddable_calls().empty());

    // The object handed out is the draw object's own copy, run first.
    TestEmbeddable* copy = embedded_of(obj.get());
    ASSERT_NE(copy, nullptr);
    // Held here too: the release below lets the draw object's reference go, and the copy is
    // looked at afterwards.
    const ComPtr<IOleObject> keep_copy(static_cast<IOleObject*>(copy));
    EXPECT_NE(copy, source.get());
    EXPECT_EQ(copy->value, 42);
    EXPECT_EQ(embeddable_calls(), Calls{"Run"});

    // Other kinds hold no object; a kind-10 object without one hands out none.
    ComPtr<IUnknown> none;
    auto box = make_obj(kKindRect);
    EXPECT_EQ(box->put_Object(static_cast<IOleObject*>(source.get())), E_INVALIDARG);
    EXPECT_EQ(box->get_Object(none.put()), S_FALSE);
    EXPECT_FALSE(none);
    auto empty = make_obj(kKindObject);
    EXPECT_EQ(empty->put_Object(nullptr), E_INVALIDARG);
    EXPECT_EQ(empty->get_Object(none.put()), S_OK);
    EXPECT_FALSE(none);
    EXPECT_EQ(empty->InitObject(), E_FAIL);

    // Closing: only a kind-10 object with an object.
    EXPECT_EQ(empty->ObjectClose(OLECLOSE_NOSAVE), E_POINTER);
    EXPECT_EQ(make_obj(kKindText)->ObjectClose(OLECLOSE_NOSAVE), E_NOTIMPL);
    embeddable_calls().clear();
    EXPECT_EQ(obj->ObjectClose(OLECLOSE_NOSAVE), S_OK);
    EXPECT_EQ(obj->ObjectActivate(OLEIVERB_OPEN, nullptr), S_OK);
    EXPECT_EQ(embeddable_calls(), (Calls{"Close 1", "DoVerb -2"}));

    // Letting go: the view's sink cleared, unadvised, closed saving changes, unsited.
    embeddable_calls().clear();
    EXPECT_EQ(obj->ObjectRelease(), S_OK);
    EXPECT_EQ(embeddable_calls(), (Calls{"SetAdvise 1 2 none", "Unadvise 7", "Close 0"}));
    EXPECT_FALSE(copy->site);
    EXPECT_EQ(obj->get_Object(none.put()), S_OK);
    EXPECT_FALSE(none);
}

TEST_F(EmbedTest, AnObjectThatIsAHostHearsOfTheFormsHostAtEveryConnect)
{
    auto obj = holding(1);
    TestEmbeddable* embedded = embedded_of(obj.get());
    std::vector<std::string> events;
    auto inner = FakeHost::make();
    inner->events = &events;
    embedded->extra_iid = IID_IQSysObj;
    embedded->extra_face = ComPtr<IUnknown>(static_cast<IQSysObj*>(inner.get()));

    auto form_host = FakeHost::make();
    doc->SetQSysUnknown(static_cast<IQSysObj*>(form_host.get()));
    EXPECT_EQ(events, std::vector<std::string>{"host set"});
    embeddable_calls().clear();
    EXPECT_EQ(obj->InitObject(), S_OK);
    EXPECT_EQ(obj->InitObject(), S_OK);
    EXPECT_EQ(events, (std::vector<std::string>{"host set", "host set", "host set"}));
    EXPECT_TRUE(embeddable_calls().empty());  // connected once only

    // Such an object draws as a host does.
    HDC dc = platform::CreateRecordingDC(100, 100);
    EXPECT_EQ(obj->ObjectDraw(dc), S_OK);
    EXPECT_TRUE(embeddable_calls().empty());
    DeleteDC(dc);
    doc->SetQSysUnknown(nullptr);
}

TEST_F(EmbedTest, ObjectsFromDataAreSizedToAThirdOfThePaper)
{
    auto source = TestEmbeddable::make();
    source->value = 7;
    ComPtr<IDataObject> data;
    ASSERT_EQ(platform::ui::CreateEmbedDataObject(source.get(), data.put()), S_OK);

    // 5000 x 1000 on 2970 x 2100 paper: the width cut to 990, the height following.
    auto obj = object_in_form();
    ASSERT_EQ(obj->CreateOleObjectFromData(data.get()), S_OK);
    EXPECT_TRUE(position_of(obj.get()) == rect(100, 100, 1090, 298));
    EXPECT_EQ(embedded_of(obj.get())->value, 7);
    EXPECT_TRUE(ui->boxes.empty());

    // A tall object is cut to a third of the paper's height.
    platform::testing::embeddable_extent() = SIZEL{300, 1400};
    ASSERT_EQ(obj->CreateOleObjectFromData(data.get()), S_OK);
    EXPECT_TRUE(position_of(obj.get()) == rect(100, 100, 250, 800));

    // No extent: the user is told and a square stands in.
    platform::testing::embeddable_extent() = SIZEL{0, 0};
    ASSERT_EQ(obj->CreateOleObjectFromData(data.get()), S_OK);
    EXPECT_TRUE(position_of(obj.get()) == rect(100, 100, 600, 600));
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_EQ(ui->boxes[0].caption, u"Velta-X");
    EXPECT_EQ(ui->boxes[0].text,
              u"描画のためのインターフェースが取得できません\nこの後、描画更新されない可能性があります");

    // Data without a suite object: refused with a message, the object kept.
    ComPtr<IDataObject> empty;
    ASSERT_EQ(platform::ui::create_data_object(empty.put()), S_OK);
    EXPECT_EQ(obj->CreateOleObjectFromData(empty.get()), DV_E_FORMATETC);
    ASSERT_EQ(ui->boxes.size(), 2u);
    EXPECT_EQ(ui->boxes[1].text, u"埋め込みオブジェクトの生成に失敗しました");
    EXPECT_NE(embedded_of(obj.get()), nullptr);
}

TEST_F(EmbedTest, TheChooserInsertsASuiteClassAndACancelKeepsWhatWasThere)
{
    auto obj = object_in_form(rect(100, 200, 1100, 300));
    ui->insertable_answers.push_back(0);
    ASSERT_EQ(obj->CreateOleObject(nullptr), S_OK);
    ASSERT_EQ(ui->insertable_lists.size(), 1u);
    EXPECT_EQ(ui->insertable_lists[0], std::vector<std::u16string>{u"テスト部品"});
    // The height follows the object's proportions (5000 x 1000).
    EXPECT_TRUE(position_of(obj.get()) == rect(100, 200, 1100, 400));
    TestEmbeddable* inserted = embedded_of(obj.get());
    ASSERT_NE(inserted, nullptr);
    CLSID written{};
    EXPECT_EQ(ReadClassStg(impl(obj.get())->object_storage(), &written), S_OK);
    EXPECT_EQ(written, platform::testing::CLSID_TestEmbeddable);

    // Cancelled: E_FAIL, the storage reverted and the object kept.
    EXPECT_EQ(obj->CreateOleObject(nullptr), E_FAIL);
    EXPECT_EQ(embedded_of(obj.get()), inserted);

    auto fresh = object_in_form();
    EXPECT_EQ(fresh->CreateOleObject(nullptr), E_FAIL);
    ComPtr<IEnumSTATSTG> elements;
    ASSERT_EQ(impl(fresh.get())->object_storage()->EnumElements(0, nullptr, 0, elements.put()), S_OK);
    STATSTG stat{};
    EXPECT_EQ(elements->Next(1, &stat, nullptr), S_FALSE);
}

TEST_F(EmbedTest, SavingThroughTheClientSiteTellsTheFormAndClearsDirty)
{
    std::vector<std::string> events;
    auto sink = RecordingSink::make();
    sink->events = &events;
    ComPtr<IConnectionPointContainer> container;
    ASSERT_EQ(doc->QueryInterface(IID_IConnectionPointContainer, container.put_void()), S_OK);
    ComPtr<IConnectionPoint> point;
    ASSERT_EQ(container->FindConnectionPoint(IID_IPropertyNotifySink, point.put()), S_OK);
    DWORD cookie = 0;
    point->Advise(static_cast<IPropertyNotifySink*>(sink.get()), &cookie);

    auto obj = holding(1);
    TestEmbeddable* embedded = embedded_of(obj.get());
    ComPtr<IOleClientSite> site;
    ASSERT_EQ(obj->QueryInterface(IID_IOleClientSite, site.put_void()), S_OK);

    // Nothing to save: nothing happens.
    events.clear();
    EXPECT_EQ(site->SaveObject(), S_OK);
    EXPECT_TRUE(events.empty());

    embedded->value = 99;
    embedded->dirty = true;
    EXPECT_TRUE(is_dirty(obj.get()));
    EXPECT_EQ(site->SaveObject(), S_OK);
    EXPECT_EQ(events, std::vector<std::string>{"notice 6"});
    EXPECT_FALSE(is_dirty(obj.get()));
    EXPECT_FALSE(embedded->dirty);
    // The object storage holds the saved value.
    auto reread = TestEmbeddable::make();
    EXPECT_EQ(reread->Load(impl(obj.get())->object_storage()), S_OK);
    EXPECT_EQ(reread->value, 99);

    // The object's notices reach the form; all but a close mark the draw object.
    events.clear();
    clean(obj.get());
    embedded->view_sink->OnClose();
    EXPECT_FALSE(is_dirty(obj.get()));
    embedded->view_sink->OnRename(nullptr);
    embedded->sink->OnViewChange(DVASPECT_CONTENT, -1);
    EXPECT_TRUE(is_dirty(obj.get()));
    clean(obj.get());
    embedded->sink->OnDataChange(nullptr, nullptr);
    EXPECT_TRUE(is_dirty(obj.get()));
    EXPECT_EQ(events, (std::vector<std::string>{"notice 6", "notice 6", "notice 6"}));
    point->Unadvise(cookie);
}

TEST_F(EmbedTest, MonikersComeThroughTheViewSite)
{
    auto obj = holding(1);
    ComPtr<IOleClientSite> site;
    ASSERT_EQ(obj->QueryInterface(IID_IOleClientSite, site.put_void()), S_OK);
    ComPtr<IMoniker> mk;
    EXPECT_EQ(site->GetMoniker(OLEGETMONIKER_FORCEASSIGN, OLEWHICHMK_OBJREL, mk.put()), E_NOINTERFACE);

    auto view = TestEmbeddable::make();
    ASSERT_EQ(CreateItemMoniker(u"", u"C:\\工程.veltax", view->own_container.put()), S_OK);
    doc->SetTablonViewSite(static_cast<IOleObject*>(view.get()));
    // Without a relative moniker of the view site's own, none is made.
    EXPECT_EQ(site->GetMoniker(OLEGETMONIKER_FORCEASSIGN, OLEWHICHMK_OBJREL, mk.put()), E_FAIL);
    ASSERT_EQ(CreateItemMoniker(u"!", u"view", view->own_relative.put()), S_OK);

    // Two forced relative monikers are numbered in turn; only the first goes to the view site.
    ComPtr<IMoniker> first, second;
    ASSERT_EQ(site->GetMoniker(OLEGETMONIKER_FORCEASSIGN, OLEWHICHMK_OBJREL, first.put()), S_OK);
    ASSERT_EQ(site->GetMoniker(OLEGETMONIKER_FORCEASSIGN, OLEWHICHMK_OBJREL, second.put()), S_OK);
    const std::string a = display_name(first.get()), b = display_name(second.get());
    ASSERT_EQ(a.rfind("\\Tablonのオブジェクト", 0), 0u) << a;
    const std::size_t prefix = std::string("\\Tablonのオブジェクト").size();
    EXPECT_EQ(std::stoul(b.substr(prefix)), std::stoul(a.substr(prefix)) + 1);
    ASSERT_EQ(view->given_monikers.size(), 1u);
    EXPECT_EQ(view->given_monikers[0].get(), first.get());

    // The container's moniker, and the full one joining both.
    ASSERT_EQ(site->GetMoniker(OLEGETMONIKER_ONLYIFTHERE, OLEWHICHMK_CONTAINER, mk.put()), S_OK);
    EXPECT_EQ(display_name(mk.get()), "C:\\工程.veltax");
    ASSERT_EQ(site->GetMoniker(OLEGETMONIKER_ONLYIFTHERE, OLEWHICHMK_OBJFULL, mk.put()), S_OK);
    EXPECT_EQ(display_name(mk.get()).rfind("C:\\工程.veltax\\Tablonのオブジェクト", 0), 0u);

    // Unassigned, only-if-there gives none.
    EXPECT_EQ(site->GetMoniker(OLEGETMONIKER_UNASSIGN, OLEWHICHMK_OBJREL, mk.put()), E_FAIL);
    EXPECT_EQ(site->GetMoniker(OLEGETMONIKER_ONLYIFTHERE, OLEWHICHMK_OBJREL, mk.put()), E_FAIL);
    IOleContainer* none = nullptr;
    EXPECT_EQ(site->GetContainer(&none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
}

TEST_F(EmbedTest, EmbeddedObjectsDrawThemselves)
{
    auto obj = holding(1);
    HDC dc = platform::CreateRecordingDC(1200, 600);
    embeddable_calls().clear();
    EXPECT_EQ(obj->ObjectDraw(dc), S_OK);
    EXPECT_EQ(GetPixel(dc, 500, 250), RGB(0, 160, 0));
    DeleteDC(dc);
    HDC emf = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(obj->ObjectDraw(emf), S_OK);
    DeleteEnhMetaFile(CloseEnhMetaFile(emf));
    HDC wmf = CreateMetaFileW(nullptr);
    EXPECT_EQ(obj->ObjectDraw(wmf), S_OK);
    // On an old-style metafile the object draws into a metafile of its own, played into it.
    EXPECT_EQ(platform::GetRecordedCalls(wmf), "PlayMetaFile()\n");
    DeleteMetaFile(CloseMetaFile(wmf));
    EXPECT_EQ(embeddable_calls(), (Calls{"Draw", "Draw with window 2970x2100", "Draw with window 2970x2100"}));
}

TEST_F(EmbedTest, AnotherProgramsStorageIsKeptAndShownByItsPicture)
{
    // A storage of a class that is not the suite's, with its picture cached beside it.
    common::MemoryStorage foreign;
    ASSERT_EQ(common::CreateMemoryStorage(foreign), S_OK);
    const CLSID other = make_guid("00020906-0000-0000-C000-000000000046");
    WriteClassStg(foreign.storage.get(), other);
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
    ASSERT_EQ(WriteCachedPresentation(foreign.storage.get(), 0, picture), S_OK);
    {
        ComPtr<IStream> own;
        foreign.storage->CreateStream(u"WordDocument", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0,
                                      own.put());
        own->Write("abc", 3, nullptr);
    }

    auto obj = object_in_form(rect(10, 10, 110, 60));
    ASSERT_EQ(impl(obj.get())->AdoptObjectStorage(foreign.storage.get()), S_OK);
    ComPtr<IUnknown> none;
    EXPECT_EQ(obj->get_Object(none.put()), S_OK);
    EXPECT_FALSE(none);
    EXPECT_TRUE(embeddable_calls().empty());
    CLSID kept{};
    EXPECT_EQ(ReadClassStg(impl(obj.get())->object_storage(), &kept), S_OK);
    EXPECT_EQ(kept, other);
    ComPtr<IStream> own;
    ASSERT_EQ(impl(obj.get())->object_storage()->OpenStream(u"WordDocument", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE,
                                                            0, own.put()),
              S_OK);

    HDC dc = platform::CreateRecordingDC(200, 100);
    EXPECT_EQ(obj->ObjectDraw(dc), S_OK);
    EXPECT_EQ(GetPixel(dc, 60, 35), RGB(255, 140, 0));
    EXPECT_EQ(GetPixel(dc, 5, 5), RGB(255, 255, 255));
    DeleteDC(dc);

    // Without a picture, the label.
    common::MemoryStorage bare;
    ASSERT_EQ(common::CreateMemoryStorage(bare), S_OK);
    WriteClassStg(bare.storage.get(), other);
    ASSERT_EQ(impl(obj.get())->AdoptObjectStorage(bare.storage.get()), S_OK);
    dc = platform::CreateRecordingDC(200, 100);
    obj->ObjectDraw(dc);
    EXPECT_NE(platform::GetRecordedCalls(dc).find("オブジェクト"), std::string::npos);
    DeleteDC(dc);

    // A suite object's storage is loaded and connected.
    auto source = TestEmbeddable::make();
    source->value = 5;
    common::MemoryStorage suite;
    ASSERT_EQ(common::CreateMemoryStorage(suite), S_OK);
    ASSERT_EQ(OleSave(source.get(), suite.storage.get(), FALSE), S_OK);
    ASSERT_EQ(impl(obj.get())->AdoptObjectStorage(suite.storage.get()), S_OK);
    EXPECT_EQ(embedded_of(obj.get())->value, 5);
}

TEST_F(EmbedTest, EmbeddedObjectTravelsAsACompoundFileImageInTheObjectStream)
{
    auto obj = holding(42);
    auto stm = common::testing::stream_of();
    ASSERT_EQ(static_cast<IPersistStreamInit*>(impl(obj.get()))->Save(stm.get(), FALSE), S_OK);
    const auto bytes = stm->data();
    // kind word, position, the empty name (count 2 and its terminator), flags with the embedded
    // bit, then N and the image.
    const std::size_t head = 2 + 16 + 4 + 2 + 4;
    ASSERT_GT(bytes.size(), head + 4);
    const std::uint32_t flags = bytes[24] | (bytes[25] << 8) | (bytes[26] << 16) | (bytes[27] << 24);
    EXPECT_EQ(flags & 0x80u, 0x80u);
    const std::uint32_t n = bytes[head] | (bytes[head + 1] << 8) | (bytes[head + 2] << 16) | (bytes[head + 3] << 24);
    EXPECT_EQ(bytes.size(), head + 4 + n);

    auto copy = object_in_form();
    auto in = common::testing::stream_of(bytes);
    ASSERT_EQ(static_cast<IPersistStreamInit*>(impl(copy.get()))->Load(in.get()), S_OK);
    ASSERT_TRUE(embedded_of(copy.get()));
    EXPECT_EQ(embedded_of(copy.get())->value, 42);
    EXPECT_NE(embedded_of(copy.get()), embedded_of(obj.get()));
}

// The JSON form carries the embedded object as its compound file: read into another element, the
// object loads and runs with the same content.
TEST_F(EmbedTest, AnEmbeddedObjectTravelsThroughTheJsonForm)
{
    auto obj = holding(77);
    ComPtr<IQJson> face;
    ASSERT_EQ(obj->QueryInterface(IID_IQJson, face.put_void()), S_OK);
    platform::Bstr text;
    ASSERT_EQ(face->GetJson(text.put()), S_OK);
    const auto j = nlohmann::json::parse(common::BstrToUtf8(text.get()));
    ASSERT_TRUE(j["is_object"].get<bool>());
    EXPECT_TRUE(same_json(j["object"]["version"], "1.0"));
    EXPECT_GT(j["object"]["size"].get<int>(), 0);

    auto copy = object_in_form();
    ComPtr<IQJson> copy_face;
    ASSERT_EQ(copy->QueryInterface(IID_IQJson, copy_face.put_void()), S_OK);
    ASSERT_EQ(copy_face->SetJson(text.get()), S_OK);
    TestEmbeddable* loaded = embedded_of(copy.get());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->value, 77);
    EXPECT_NE(loaded, embedded_of(obj.get()));
}

}  // namespace
}  // namespace tablon_test
