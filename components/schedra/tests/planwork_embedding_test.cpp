// The project document as an embedded object: the container's client site, closing with save,
// the registration answers, the storage copy routine, and the snapshot face's fixed answers.
#include <platform/com/ole_control.h>
#include <platform/ui/data_transfer.h>

#include "com_clone.h"
#include "planwork_fixture.h"
#include "proj_layers.h"
#include "stream_bytes.h"

namespace schedra_test {
namespace {

// A container's site that counts the saves it is asked for; it may answer IDispatch.
class EmbeddingSite final : public platform::ComObject<EmbeddingSite, IOleClientSite, IDispatch> {
public:
    // The site's only state: a test sets it back to 0 before each Close, so the figure read
    // afterwards belongs to that one call.
    int saves = 0;
    HRESULT SaveObject() override { return ++saves, S_OK; }
    // The comma operator clears the out pointer first and then yields the code on its right, so a
    // caller gets null together with the failure.
    HRESULT GetMoniker(DWORD, DWORD, IMoniker** out) override { return *out = nullptr, E_NOTIMPL; }
    HRESULT GetContainer(IOleContainer** out) override { return *out = nullptr, E_NOINTERFACE; }
    HRESULT ShowObject() override { return S_OK; }
    HRESULT OnShowWindow(BOOL) override { return S_OK; }
    HRESULT RequestNewObjectLayout() override { return E_NOTIMPL; }
    HRESULT GetTypeInfoCount(UINT* n) override { return *n = 0, S_OK; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
};

// Adds the layer list class to those the fixture registers, so that the storage copy test can have
// a second list made from its class identifier.
class PlanworkEmbedding : public PlanworkFixture {
protected:
    void register_overrides() override
    {
        register_class(CLSID_ProjLayers, &platform::create_class_instance<schedra::CProjLayers>);
    }
    static ComPtr<IOleObject> ole(IPlanwork* doc) { return part(doc, IID_IOleObject).query<IOleObject>(); }
    static IDispatch* site_dispatch(IPlanwork* doc)
    {
        // The cast goes through the implementation class because the site's dispatch is read from
        // the object itself, not through a COM interface. The tests compare the pointer and never
        // release it.
        return static_cast<schedra::PlanworkOleFace*>(impl(doc))->site_dispatch();
    }
};

TEST_F(PlanworkEmbedding, TheClientSiteIsKeptWithItsDispatchAndAskedToSaveAModifiedDocumentOnClosing)
{
    auto doc = new_document();
    auto object = ole(doc.get());
    ASSERT_TRUE(object);
    // An address no object has: if the call failed to write its result, the null check below would
    // see 1 and fail.
    IOleClientSite* got = reinterpret_cast<IOleClientSite*>(1);
    EXPECT_EQ(object->GetClientSite(&got), S_OK);
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(object->GetClientSite(nullptr), E_POINTER);

    auto site = EmbeddingSite::make();
    EXPECT_EQ(object->SetClientSite(site.get()), S_OK);
    EXPECT_EQ(object->GetClientSite(&got), S_OK);
    EXPECT_EQ(got, static_cast<IOleClientSite*>(site.get()));
    // GetClientSite hands out a counted reference, as COM getters do, and a raw pointer does not
    // give it back by itself.
    got->Release();
    EXPECT_EQ(site_dispatch(doc.get()), static_cast<IDispatch*>(site.get()));
    EXPECT_EQ(object->SetClientSite(site.get()), S_OK);  // the same site again: kept
    EXPECT_EQ(site_dispatch(doc.get()), static_cast<IDispatch*>(site.get()));

    struct Case {
        DWORD option;
        bool modified;
        int saves;
    };
    // Both saving options ask the site once for a modified document and not at all for an
    // unmodified one, while OLECLOSE_NOSAVE does not ask even when there are changes.
    const Case cases[] = {
        {OLECLOSE_SAVEIFDIRTY, true, 1},  {OLECLOSE_PROMPTSAVE, true, 1},  {OLECLOSE_NOSAVE, true, 0},
        {OLECLOSE_SAVEIFDIRTY, false, 0}, {OLECLOSE_PROMPTSAVE, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "option " << c.option << (c.modified ? " modified" : " clean"));
        // The document is shared by the cases, and the site only counts without storing anything,
        // so the modified state is set afresh each time. The fourth case, for example, expects 0
        // saves straight after a case that closed a modified document.
        clean(doc.get());
        if (c.modified) impl(doc.get())->set_modified(true);
        site->saves = 0;
        EXPECT_EQ(object->Close(c.option), S_OK);
        EXPECT_EQ(site->saves, c.saves);
    }

    // Without a site a modified document closes without asking anyone.
    EXPECT_EQ(object->SetClientSite(nullptr), S_OK);
    EXPECT_EQ(site_dispatch(doc.get()), nullptr);
    impl(doc.get())->set_modified(true);
    // The local pointer keeps the site alive after the document has let it go, so its count can
    // still show that nobody called it.
    site->saves = 0;
    EXPECT_EQ(object->Close(OLECLOSE_SAVEIFDIRTY), S_OK);
    EXPECT_EQ(site->saves, 0);
}

TEST_F(PlanworkEmbedding, RegistrationAnswersAndDeclinedMembers)
{
    auto doc = new_document();
    auto object = ole(doc.get());
    IEnumOLEVERB* verbs = reinterpret_cast<IEnumOLEVERB*>(1);
    EXPECT_EQ(object->EnumVerbs(&verbs), OLEOBJ_E_NOVERBS);
    EXPECT_EQ(verbs, nullptr);
    EXPECT_EQ(object->EnumVerbs(nullptr), E_POINTER);
    // The three forms of the name get the same answer; no shorter one is given for
    // USERCLASSTYPE_SHORT.
    for (DWORD form : {USERCLASSTYPE_FULL, USERCLASSTYPE_SHORT, USERCLASSTYPE_APPNAME}) {
        LPOLESTR type = nullptr;
        EXPECT_EQ(object->GetUserType(form, &type), S_OK);
        EXPECT_EQ(std::u16string(type ? type : u""), u"Planwork Class");
        // The string comes from the COM task allocator and belongs to the caller. Freeing null is
        // allowed, so a failed call needs no branch here.
        CoTaskMemFree(type);
    }
    // Starts at a value other than the expected 0, so the check proves that the call wrote it.
    DWORD status = 99;
    EXPECT_EQ(object->GetMiscStatus(DVASPECT_CONTENT, &status), S_OK);
    EXPECT_EQ(status, 0u);
    CLSID clsid{};
    EXPECT_EQ(object->GetUserClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_Planwork);
    EXPECT_EQ(object->GetUserClassID(nullptr), E_POINTER);
    EXPECT_EQ(object->SetHostNames(u"app", u"obj"), S_OK);
    EXPECT_EQ(object->Update(), S_OK);
    EXPECT_EQ(object->IsUpToDate(), S_OK);
    SIZEL size{};
    // Starts at 7 because Advise must set the cookie to 0 even though it declines the call.
    DWORD cookie = 7;
    IMoniker* moniker = nullptr;
    EXPECT_EQ(object->DoVerb(OLEIVERB_PRIMARY, nullptr, nullptr, 0, nullptr, nullptr), E_NOTIMPL);
    EXPECT_EQ(object->SetExtent(DVASPECT_CONTENT, &size), E_NOTIMPL);
    EXPECT_EQ(object->GetExtent(DVASPECT_CONTENT, &size), E_NOTIMPL);
    EXPECT_EQ(object->Advise(nullptr, &cookie), E_NOTIMPL);
    EXPECT_EQ(cookie, 0u);
    EXPECT_EQ(object->GetMoniker(0, 0, &moniker), E_NOTIMPL);
    EXPECT_EQ(object->SetColorScheme(nullptr), E_NOTIMPL);
    // The data object a container takes is the document's own, holding its current layer.
    doc->put_CurrentLayer(add_layer(doc.get()).get());
    ComPtr<IDataObject> data;
    EXPECT_EQ(object->GetClipboardData(0, data.put()), S_OK);
    // The two pointers are of different interfaces and may differ in address, so the comparison is
    // by identity, after a check that there is an object to ask.
    EXPECT_TRUE(data && same(data.get(), doc.get()));
    EXPECT_EQ(object->GetClipboardData(0, nullptr), E_POINTER);

    // The snapshot face's fixed answers.
    auto backup = part(doc.get(), IID_IBackupObject).query<IBackupObject>();
    ASSERT_TRUE(backup);
    ComPtr<IUnknown> self;
    EXPECT_EQ(backup->get_bkoDocument(self.put()), S_OK);
    EXPECT_TRUE(same(self.get(), doc.get()));
    EXPECT_EQ(backup->get_bkoDocument(nullptr), E_POINTER);
    EXPECT_EQ(backup->put_bkoDocument(nullptr), E_NOTIMPL);
    // S_FALSE counts as success under SUCCEEDED, so the exact code is compared.
    EXPECT_EQ(backup->bkoSaveDocument(bstr("any.velta").get()), S_FALSE);

    // The storage face refuses a missing storage.
    auto storage = part(doc.get(), IID_IPersistStorage).query<IPersistStorage>();
    EXPECT_EQ(storage->Load(nullptr), E_INVALIDARG);
    EXPECT_EQ(storage->Save(nullptr, TRUE), E_INVALIDARG);
}

TEST_F(PlanworkEmbedding, StorageCopyMakesANewObjectOfTheClassWithTheSameStoredForm)
{
    auto doc = new_document();
    add_layer(doc.get());
    add_layer(doc.get());
    auto list = layers(doc.get());
    ComPtr<IUnknown> copy;
    // The source is the document's own list with the two layers added above. A count of 2 in the
    // copy therefore also relies on a new document starting without layers.
    ASSERT_EQ(schedra::OleObjectToStorageCopy(list.get(), copy.put()), S_OK);
    ASSERT_TRUE(copy);
    EXPECT_FALSE(same(copy.get(), list.get()));
    auto copied = copy.query<IProjLayers>();
    ASSERT_TRUE(copied);
    SHORT n = 0;
    copied->get_Count(&n);
    EXPECT_EQ(n, 2);
    // The count alone would miss a layer copied wrongly; comparing what both lists save covers
    // their stored content as well.
    EXPECT_EQ(saved_form(copy.get()), saved_form(list.get()));
    // The copy belongs to no document, so the fixture's teardown does not reach it and its layers
    // are removed here.
    copied->RemoveAll(1);

    auto stream = MemStream::make();
    // Lets go of the first copy before the pointer is filled again, so the null check below speaks
    // of the refused call alone.
    copy = nullptr;
    EXPECT_EQ(schedra::OleObjectToStorageCopy(static_cast<IStream*>(stream.get()), copy.put()), E_NOINTERFACE);
    EXPECT_EQ(copy, nullptr);
}

}  // namespace
}  // namespace schedra_test
