// The project document as a container of embedded objects: the fixed answers of its client site,
// the monikers of its own object (alone and aggregated by a container with monikers of its own),
// saving and snapshots of its own object, the advise sink's notices with their beeps and undo
// steps, and the project's object kept by the item document's root item.
#include <common/memory_storage.h>
#include <platform/storage/ole_persist.h>

#include <rostelstore/irosteldocument.h>

#include "embed_fakes.h"
#include "host_form_fakes.h"
#include "rostel_stub.h"

namespace schedra_test {
namespace {

PLATFORM_INTERFACE(ISiteTestPlain, IUnknown, "7E5A00C4-0000-4000-8000-0000000000C4"){};
class SiteTestPlain final : public platform::ComObject<SiteTestPlain, ISiteTestPlain> {};

PLATFORM_INTERFACE(ISiteTestOuter, IUnknown, "7E5A00C3-0000-4000-8000-0000000000C3"){};

// A container that aggregates a document and answers IOleObject with monikers of its own.
class SiteTestOuter final : public HostAggregator<SiteTestOuter, ISiteTestOuter> {
public:
    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IOleObject) return platform::delegate_query(monikers.get(), riid, ppv);
        return HostAggregator::query_extra_interface(riid, ppv);
    }
    ComPtr<MonikerDocument> monikers = MonikerDocument::make();
};

// The item document's root item as far as the project's object goes: it keeps what it is
// given and counts what it is asked.
class SiteTestRoot final : public platform::ComObject<SiteTestRoot, RostelStub<IRostel>> {
public:
    HRESULT get_ObjectEx(IDispatch** pVal) override { return object.copy_to(pVal); }
    HRESULT put_ObjectEx(IDispatch* newVal) override
    {
        if (refuse) return E_ACCESSDENIED;
        object = ComPtr<IDispatch>(newVal);
        return S_OK;
    }
    HRESULT ObjectRelease() override { return object = nullptr, ++released, S_OK; }
    HRESULT CreateOleObject() override { return ++created, create_answer; }
    HRESULT InitObject() override { return ++inited, E_FAIL; }
    HRESULT ObjectActivate(SHORT nVerb, HWND) override { return verb = nVerb, E_FAIL; }
    ComPtr<IDispatch> object;
    int released = 0, created = 0, inited = 0;
    HRESULT create_answer = E_FAIL;
    SHORT verb = -99;
    bool refuse = false;
};
template <typename Base> class SiteTestItemsStub : public schedra::RostelDocumentNotImpl<Base> {
public:
    using interface_type = Base;
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
};
class SiteTestItems final : public platform::ComObject<SiteTestItems, SiteTestItemsStub<IRostelDocument>> {
public:
    static inline SiteTestRoot* last_root = nullptr;
    SiteTestItems() { last_root = root.get(); }
    HRESULT get_Root(IUnknown** pVal) override { return root->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(pVal)); }
    HRESULT Init(SHORT) override { return S_OK; }
    ComPtr<SiteTestRoot> root = SiteTestRoot::make();
};

class SiteTest : public HostFormFixture {
protected:
    void register_overrides() override
    {
        register_class(kFakeEmbedClass, &platform::create_class_instance<FakeEmbed>);
        register_class(CLSID_RostelDocument, &platform::create_class_instance<SiteTestItems>);
    }
    // A fake object saved into a storage of its own, held as the document's own object.
    ComPtr<FakeEmbed> give_own_object(IPlanwork* doc, const std::u16string& text = u"first")
    {
        auto object = FakeEmbed::make();
        object->text = text;
        common::MemoryStorage storage;
        EXPECT_EQ(common::CreateMemoryStorage(storage), S_OK);
        EXPECT_EQ(OleSave(static_cast<IPersistStorage*>(object.get()), storage.storage.get(), FALSE), S_OK);
        storage.storage->Commit(STGC_DEFAULT);
        impl(doc)->set_own_object(static_cast<IOleObject*>(object.get()), std::move(storage));
        return object;
    }
    static ComPtr<IOleClientSite> site(IUnknown* doc) { return part(doc, IID_IOleClientSite).query<IOleClientSite>(); }
    static ComPtr<IAdviseSink> sink(IUnknown* doc) { return part(doc, IID_IAdviseSink).query<IAdviseSink>(); }
    // The text a storage holds, read by loading the fake object from it.
    static std::u16string stored_text(IStorage* storage)
    {
        auto reader = FakeEmbed::make();
        if (FAILED(reader->Load(storage))) return u"(unreadable)";
        return reader->text;
    }
    // A document aggregated by a container with monikers; the container is kept by the test.
    ComPtr<IPlanwork> aggregated_document(const char* name)
    {
        auto outer = SiteTestOuter::make();
        auto doc = aggregate_document(static_cast<ISiteTestOuter*>(outer.get()), outer->inner);
        doc->put_Name(bstr(name).get());
        outers.push_back(outer);
        return doc;
    }
    static long moniker_number(const std::string& name)
    {
        const auto open = name.rfind('('), close = name.rfind(')');
        return std::stol(name.substr(open + 1, close - open - 1));
    }
    void TearDown() override
    {
        // A document's parts hold it (through its container when aggregated) until its parts are
        // let go, as a closing container does; the container's own release comes too late.
        for (auto& outer : outers) {
            ComPtr<IPlanwork> doc;
            if (SUCCEEDED(outer->QueryInterface(IID_IPlanwork, doc.put_void())) && doc) doc->Init(1);
        }
        outers.clear();
        HostFormFixture::TearDown();
    }
    std::vector<ComPtr<SiteTestOuter>> outers;
};

TEST_F(SiteTest, ClientSiteFixedAnswersAndNothingWithoutAnObject)
{
    auto doc = new_document();
    auto s = site(doc.get());
    ASSERT_TRUE(s);
    EXPECT_TRUE(same(s.get(), doc.get()));
    IOleContainer* container = reinterpret_cast<IOleContainer*>(1);
    EXPECT_EQ(s->GetContainer(&container), E_NOINTERFACE);
    EXPECT_EQ(container, nullptr);
    EXPECT_EQ(s->ShowObject(), E_NOTIMPL);
    EXPECT_EQ(s->OnShowWindow(TRUE), S_OK);
    EXPECT_EQ(s->RequestNewObjectLayout(), E_NOTIMPL);
    ComPtr<IMoniker> m;
    EXPECT_EQ(s->GetMoniker(OLEGETMONIKER_FORCEASSIGN, OLEWHICHMK_OBJREL, m.put()), E_NOINTERFACE);
    EXPECT_EQ(s->SaveObject(), E_FAIL);
    EXPECT_EQ(doc->CloneObject(), E_FAIL);
}

TEST_F(SiteTest, AloneTheDocumentHasNoRelativeOrFullMoniker)
{
    auto doc = new_document();
    give_own_object(doc.get());
    clean(doc.get());
    auto s = site(doc.get());
    for (DWORD which : {OLEWHICHMK_CONTAINER, OLEWHICHMK_OBJREL, OLEWHICHMK_OBJFULL}) {
        ComPtr<IMoniker> m;
        EXPECT_EQ(s->GetMoniker(OLEGETMONIKER_FORCEASSIGN, which, m.put()), E_FAIL) << which;
        EXPECT_FALSE(m);
    }
    EXPECT_FALSE(dirty(doc.get()));
}

TEST_F(SiteTest, ItemMonikersAreAssignedOnceAndNumberedAcrossDocuments)
{
    auto first = aggregated_document("A");
    auto second = aggregated_document("B");
    give_own_object(first.get());
    give_own_object(second.get());
    auto s1 = site(first.get()), s2 = site(second.get());
    MonikerDocument& outer1 = *outers[0]->monikers;

    auto relative = [](IOleClientSite* s, DWORD assign, std::string* name = nullptr) {
        ComPtr<IMoniker> m;
        const HRESULT hr = s->GetMoniker(assign, OLEWHICHMK_OBJREL, m.put());
        if (name) *name = m ? display_name(m.get()) : std::string();
        return hr;
    };
    EXPECT_EQ(relative(s1.get(), OLEGETMONIKER_ONLYIFTHERE), E_FAIL);  // not assigned yet
    clean(first.get());
    std::string name;
    ASSERT_EQ(relative(s1.get(), OLEGETMONIKER_FORCEASSIGN, &name), S_OK);
    EXPECT_EQ(name.rfind("\\プロジェクト<A>のオブジェクト(", 0), 0u) << name;
    const long n = moniker_number(name);
    EXPECT_EQ(outer1.monikers_set, 1);
    EXPECT_TRUE(dirty(first.get()));

    // One counter for every document; only the first assignment reaches the container.
    ASSERT_EQ(relative(s2.get(), OLEGETMONIKER_TEMPFORUSER, &name), S_OK);
    EXPECT_EQ(moniker_number(name), n + 1);
    EXPECT_EQ(outers[1]->monikers->monikers_set, 0);
    ASSERT_EQ(relative(s1.get(), OLEGETMONIKER_ONLYIFTHERE, &name), S_OK);
    EXPECT_EQ(moniker_number(name), n + 2);
    ASSERT_EQ(relative(s1.get(), OLEGETMONIKER_FORCEASSIGN, &name), S_OK);
    EXPECT_EQ(outer1.monikers_set, 1);

    ComPtr<IMoniker> full, container;
    ASSERT_EQ(s1->GetMoniker(OLEGETMONIKER_FORCEASSIGN, OLEWHICHMK_OBJFULL, full.put()), S_OK);
    EXPECT_EQ(display_name(full.get()).rfind("!Project\\プロジェクト<A>のオブジェクト(", 0), 0u);
    ASSERT_EQ(s1->GetMoniker(OLEGETMONIKER_FORCEASSIGN, OLEWHICHMK_CONTAINER, container.put()), S_OK);
    EXPECT_EQ(display_name(container.get()), "!Project");
    ComPtr<IMoniker> none;
    EXPECT_EQ(s1->GetMoniker(OLEGETMONIKER_FORCEASSIGN, 9, none.put()), E_FAIL);

    // Unassigning makes nothing, and only-if-there makes nothing after it.
    EXPECT_EQ(relative(s1.get(), OLEGETMONIKER_UNASSIGN), E_FAIL);
    EXPECT_EQ(relative(s1.get(), OLEGETMONIKER_ONLYIFTHERE), E_FAIL);
    // A container without a relative moniker gives none.
    outers[1]->monikers->named = false;
    EXPECT_EQ(relative(s2.get(), OLEGETMONIKER_FORCEASSIGN), E_FAIL);
}

TEST_F(SiteTest, SaveObjectStoresADirtyObjectAndKeepsTheStorageOnFailure)
{
    auto doc = new_document();
    auto object = give_own_object(doc.get(), u"first");
    clean(doc.get());
    auto s = site(doc.get());
    IStorage* storage = impl(doc.get())->own_object().storage.storage.get();

    // A clean object is not saved.
    object->text = u"unsaved";
    EXPECT_EQ(s->SaveObject(), S_OK);
    EXPECT_EQ(stored_text(storage), u"first");
    EXPECT_FALSE(impl(doc.get())->own_object().snapshot.storage);
    EXPECT_FALSE(dirty(doc.get()));

    // A dirty one is snapshot first, then saved into the document's storage.
    object->dirty = true;
    object->text = u"second";
    ASSERT_EQ(s->SaveObject(), S_OK);
    EXPECT_EQ(stored_text(storage), u"second");
    ASSERT_TRUE(impl(doc.get())->own_object().snapshot.storage);
    EXPECT_EQ(stored_text(impl(doc.get())->own_object().snapshot.storage.get()), u"second");
    EXPECT_TRUE(dirty(doc.get()));

    // A failing save is answered; the stored object and the modified flag stay as they were,
    // and so does the last snapshot.
    clean(doc.get());
    object->dirty = true;
    object->text = u"third";
    object->fail_save = true;
    EXPECT_EQ(s->SaveObject(), STG_E_WRITEFAULT);
    EXPECT_EQ(stored_text(storage), u"second");
    EXPECT_EQ(stored_text(impl(doc.get())->own_object().snapshot.storage.get()), u"second");
    EXPECT_FALSE(dirty(doc.get()));
    EXPECT_EQ(doc->CloneObject(), STG_E_WRITEFAULT);
}

TEST_F(SiteTest, AdviseNoticesBeepAndCommitSavesAsOneStep)
{
    auto doc = new_document();
    auto a = sink(doc.get());
    ASSERT_TRUE(a);
    struct Case {
        const char* what;
        bool modified_before;
        std::size_t beeps;
        std::vector<std::string> steps;
        bool modified_after;
    };
    const Case cases[] = {
        {"data", false, 2, {}, true},
        {"view", false, 2, {}, true},
        {"save", false, 1, {}, false},
        {"save", true, 1, {"+", "-", "full"}, false},
        {"close", true, 3, {"+", "-", "full"}, false},
        {"close", false, 3, {}, false},
        {"rename", true, 0, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + (c.modified_before ? " modified" : " clean"));
        clean(doc.get());
        if (c.modified_before) impl(doc.get())->set_modified(true);
        steps.clear();
        ui_->beeps.clear();
        const std::string w = c.what;
        if (w == "data") a->OnDataChange(nullptr, nullptr);
        if (w == "view") a->OnViewChange(DVASPECT_CONTENT, -1);
        if (w == "save") a->OnSave();
        if (w == "close") a->OnClose();
        if (w == "rename") a->OnRename(nullptr);
        EXPECT_EQ(ui_->beeps, std::vector<UINT>(c.beeps, 0u));
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(dirty(doc.get()), c.modified_after);
    }
}

TEST_F(SiteTest, TheProjectsObjectLivesInTheRootItem)
{
    auto doc = new_document();
    SiteTestRoot& root = *SiteTestItems::last_root;
    auto object = FakeEmbed::make();
    ASSERT_EQ(doc->put_ObjectEx(static_cast<IOleObject*>(object.get())), S_OK);
    EXPECT_EQ(root.released, 1);
    EXPECT_TRUE(dirty(doc.get()));
    EXPECT_EQ(steps, (std::vector<std::string>{"+", "-", "full"}));
    ComPtr<IUnknown> held;
    ASSERT_EQ(doc->get_ObjectEx(held.put()), S_OK);
    EXPECT_TRUE(same(held.get(), static_cast<IOleObject*>(object.get())));

    // Closing asks the object and answers S_FALSE all the same.
    EXPECT_EQ(doc->ObjectClose(OLECLOSE_SAVEIFDIRTY), S_FALSE);
    EXPECT_TRUE(object->closed);
    EXPECT_EQ(object->close_option, OLECLOSE_SAVEIFDIRTY);
    // The other operations are the root item's, whatever it answers.
    EXPECT_EQ(doc->ObjectActivate(-3, nullptr), S_OK);
    EXPECT_EQ(root.verb, -3);
    EXPECT_EQ(doc->InitObject(), S_OK);
    EXPECT_EQ(root.inited, 1);
    // Insert answers S_OK either way; only an object made marks the project.
    clean(doc.get());
    EXPECT_EQ(doc->CreateOleObject(), S_OK);
    EXPECT_EQ(root.created, 1);
    EXPECT_FALSE(dirty(doc.get()));
    root.create_answer = S_OK;
    EXPECT_EQ(doc->CreateOleObject(), S_OK);
    EXPECT_EQ(root.created, 2);
    EXPECT_TRUE(dirty(doc.get()));

    // An object without a dispatch face is refused, and the old object stays released.
    steps.clear();
    auto plain = SiteTestPlain::make();
    EXPECT_EQ(doc->put_ObjectEx(static_cast<ISiteTestPlain*>(plain.get())), S_FALSE);
    EXPECT_EQ(root.released, 2);
    ASSERT_EQ(doc->get_ObjectEx(held.put()), S_OK);
    EXPECT_FALSE(held);
    EXPECT_TRUE(steps.empty());
    // A root item that refuses the object: its answer is passed on and no step is recorded.
    root.refuse = true;
    clean(doc.get());
    EXPECT_EQ(doc->put_ObjectEx(static_cast<IOleObject*>(object.get())), E_ACCESSDENIED);
    EXPECT_EQ(steps, (std::vector<std::string>{"+", "revoke", "commit"}));
    EXPECT_FALSE(dirty(doc.get()));
}

}  // namespace
}  // namespace schedra_test
