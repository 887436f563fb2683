// The project document: its composition and interface map, Init(0)/Init(1), its change notices,
// the binding of the print form's class objects, the alias lists and the layer numbers.
#include <common/first_start.h>

#include <calrest/iwmaster.h>
#include <chronoruler/iqtimescale.h>
#include <presetta/ids.h>
#include <presetta/iqcalset.h>
#include <presetta/irostelfieldset.h>
#include <presetta/iveltadrawattr.h>
#include <presetta/iveltasystem.h>
#include <revertix/revertix.h>
#include <rostelstore/irosteldocument.h>
#include <spanset/iprojtemplate.h>
#include <sysquote/ids.h>
#include <sysquote/iqsysquote.h>

#include "common_node.h"
#include "layer_fixture.h"
#include "planwork.h"
#include "proj_layers.h"
#include "real_form.h"

namespace schedra_test {
namespace {

using schedra::CPlanwork;
using schedra::CProjLayer;

// Drives a CPlanwork through its COM interfaces along the path of a document's life: create,
// choose a view mode, Init(0), use, Init(1). new_document makes the document, part() asks it for
// an interface, and impl() reaches the class itself where the interfaces offer no count or setter.
// The sinks record the numbers sent to them, so that a test can compare whole sequences, while
// Outer and FakeMetaClass play the objects a document is aggregated by or bound to. Documents made
// through the fixture wait in docs_ until TearDown sends them Init(1) and drops them.
PLATFORM_INTERFACE(ITestOuter, IUnknown, "7E5A00F1-0000-4000-8000-0000000000F1"){};

// An object that aggregates a document and hands every other interface to it.
class Outer final : public platform::ComObject<Outer, ITestOuter> {
public:
    // Asks inner's own IUnknown, which does not delegate. Asking through a delegating pointer of
    // the document would send the question back to this object without end.
    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        return platform::delegate_query(inner.get(), riid, ppv);
    }
    // Closing has to happen while inner still lives. Under aggregation the IPlanwork pointer
    // counts its references on this outer object, so it is confined to the inner block and gone
    // before inner is dropped. An empty inner, or one that refuses IPlanwork, skips Init(1).
    void final_release() override
    {
        {
            ComPtr<IPlanwork> doc;  // let go before the inner object goes
            if (inner && SUCCEEDED(inner->QueryInterface(IID_IPlanwork, doc.put_void())) && doc) doc->Init(1);
        }
        inner = nullptr;
    }
    // Filled by CoCreateInstance with the aggregated object's non-delegating IUnknown, so this
    // reference counts on the inner object and not on the outer one.
    ComPtr<IUnknown> inner;
};

// A view listening to the document.
class PropertySink final : public platform::ComObject<PropertySink, IPropertyNotifySink> {
public:
    // The comma expression records the number first and then yields S_OK.
    HRESULT OnChanged(DISPID id) override { return seen.push_back(id), S_OK; }
    HRESULT OnRequestEdit(DISPID) override { return S_OK; }
    std::vector<DISPID> seen;
};

// An item view listening to the layer list.
class ListSink final : public platform::ComObject<ListSink, IRostelNotifySink> {
public:
    // The second argument is dropped, because the tests compare the numbers alone.
    HRESULT OnChanged(LONG id, IUnknown*) override { return seen.push_back(id), S_OK; }
    std::vector<LONG> seen;
};

// The print form's class object: real system strings, calendar set and item field set.
class FakeMetaClass final : public platform::ComObject<FakeMetaClass, ITestOuter> {
public:
    // Each of the three identifiers goes to a different member, so the answers belong to three
    // separate objects. For any other identifier the result is set to null, as COM demands of a
    // refusal.
    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IQSysquote) return platform::delegate_query(sysquote.get(), riid, ppv);
        if (riid == IID_IQCalSet) return platform::delegate_query(cal_set.get(), riid, ppv);
        if (riid == IID_IRostelFieldSet) return platform::delegate_query(fields.get(), riid, ppv);
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // Empty until a test fills them. The binding test checks all three before it hands this object
    // to the document.
    ComPtr<IUnknown> sysquote, cal_set, fields;
};

class PlanworkTest : public SchedraTest {
protected:
    void SetUp() override
    {
        SchedraTest::SetUp();
        // new_document creates by class identifier, so both classes have to be known before a test
        // body runs.
        register_class(CLSID_Planwork, &platform::create_class_instance<CPlanwork>);
        register_class(CLSID_ProjLayer, &platform::create_class_instance<CProjLayer>);
    }
    // Init(1) reaches each document in docs_, also one the test has closed itself and one that
    // never had Init(0), so it has to bear being called twice or without a set-up. The base class
    // is torn down last, when the fixture no longer holds a document.
    void TearDown() override
    {
        // Closed as the program closes a document: its parts let go of it.
        for (auto& d : docs_)
            d->Init(1);
        docs_.clear();
        SchedraTest::TearDown();
    }
    // A document made by class identifier, set up without a system object.
    ComPtr<IPlanwork> new_document(bool set_up = true)
    {
        // An EXPECT is used here because the fatal ASSERT macros of GoogleTest need a function
        // returning void.
        ComPtr<IPlanwork> doc;
        EXPECT_EQ(CoCreateInstance(CLSID_Planwork, nullptr, CLSCTX_INPROC_SERVER, IID_IPlanwork, doc.put_void()), S_OK);
        if (set_up) {
            // The view mode has to be set before Init(0), which decides by it whether to make a
            // system object. Mode 1 keeps the tests free of one.
            doc->put_ViewMode(1);
            EXPECT_EQ(doc->Init(0), S_OK);
        }
        // This second reference keeps the document alive past the end of the test body, so that
        // TearDown can still close it.
        if (doc) docs_.push_back(doc);
        return doc;
    }
    // A refusal comes back as an empty pointer, because the result code is not looked at. The
    // pointer held is the one for the interface asked for, merely typed as IUnknown; to compare
    // identities, ask for IID_IUnknown or query the result for it.
    static ComPtr<IUnknown> part(IUnknown* doc, REFIID iid)
    {
        ComPtr<IUnknown> p;
        doc->QueryInterface(iid, p.put_void());
        return p;
    }
    // The downcast holds only for a document made in this process by the CPlanwork factory
    // registered in SetUp, not for a proxy or another implementation.
    static CPlanwork* impl(IPlanwork* doc) { return static_cast<CPlanwork*>(doc); }

    std::vector<ComPtr<IPlanwork>> docs_;
};

// The same seven identifiers are asked for three times: before Init(0), after it, and after
// Init(1). Only in the middle round may they answer, so a part can be neither made early nor left
// behind.
TEST_F(PlanworkTest, PartsAnswerOnlyAfterInit)
{
    auto doc = new_document(false);
    const IID* parts[] = {&IID_IProjLayers, &IID_IQTimeScale, &IID_IVeltaDrawAttr, &IID_IRostelDocument,
                          &IID_ISubItems,   &IID_IQCmdProc,   &IID_IProjTemplate};
    for (const IID* iid : parts) {
        // Starts as a non-null value, so the null check below proves that the refusal itself wrote
        // the pointer.
        void* p = reinterpret_cast<void*>(1);
        EXPECT_EQ(doc->QueryInterface(*iid, &p), E_NOINTERFACE);
        EXPECT_EQ(p, nullptr);
    }
    doc->put_ViewMode(1);
    ASSERT_EQ(doc->Init(0), S_OK);
    for (std::size_t i = 0; i < std::size(parts); ++i)
        EXPECT_TRUE(part(doc.get(), *parts[i])) << "part " << i;
    // A view mode other than 0 makes no system object; the template is the document's own.
    EXPECT_FALSE(part(doc.get(), IID_IVeltaSystem));
    // Both sides are brought to IUnknown before they are compared, since COM promises equal
    // pointers for one object only through that interface.
    ComPtr<IUnknown> layers;
    doc->get_Layers(layers.put());
    EXPECT_EQ(layers.get(), part(doc.get(), IID_IProjLayers).query<IUnknown>().get());
    // The parts know the document by its controlling object.
    ComPtr<IUnknown> owner;
    part(doc.get(), IID_IProjLayers).query<IProjLayers>()->get_Document(owner.put());
    EXPECT_EQ(owner.get(), part(doc.get(), IID_IUnknown).get());
    // A plain pointer, because no reference comes with it; a ComPtr would release one that was
    // never added.
    IUnknown* engine_doc = nullptr;  // lent
    part(doc.get(), IID_IQCmdProc).query<IQCmdProc>()->get_Document(&engine_doc);
    EXPECT_EQ(engine_doc, part(doc.get(), IID_IUnknown).get());

    ComPtr<ISupportErrorInfo> errors = part(doc.get(), IID_ISupportErrorInfo).query<ISupportErrorInfo>();
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IPlanwork), S_OK);
    // S_FALSE is a successful code, so the test compares the exact value; SUCCEEDED would not tell
    // this answer from the one above.
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IRostel), S_FALSE);

    EXPECT_EQ(doc->Init(2), S_OK);  // does nothing
    EXPECT_TRUE(part(doc.get(), IID_IProjLayers));
    EXPECT_EQ(doc->Init(1), S_OK);
    for (const IID* iid : parts)
        EXPECT_FALSE(part(doc.get(), *iid));
}

TEST_F(PlanworkTest, ViewModeZeroTakesTheSystemsDefaultsAndTemplate)
{
    ASSERT_EQ(common::PrepareUserDefaults(), S_OK);  // a user who has defaults
    // Created without set-up, so put_ViewMode is not called and Init(0) meets the mode a new
    // document starts with, which makes the system object.
    auto doc = new_document(false);
    ASSERT_EQ(doc->Init(0), S_OK);
    auto system = part(doc.get(), IID_IVeltaSystem);
    ASSERT_TRUE(system);
    // The document passes on the system object's template. In view mode 1 it answers with a
    // template too, though there is no system object to take it from.
    EXPECT_EQ(part(doc.get(), IID_IProjTemplate).get(), part(system.get(), IID_IProjTemplate).get());
    doc->Init(1);
    EXPECT_FALSE(part(doc.get(), IID_IVeltaSystem));
}

TEST_F(PlanworkTest, AnAggregatedDocumentGivesItsPartsTheOuterObject)
{
    auto outer = Outer::make();
    IUnknown* const identity = static_cast<ITestOuter*>(outer.get());
    // Aggregation allows only IID_IUnknown to be asked for at creation; what comes back is the
    // inner object's own unknown, which Outer keeps.
    ASSERT_EQ(CoCreateInstance(CLSID_Planwork, identity, CLSCTX_INPROC_SERVER, IID_IUnknown, outer->inner.put_void()),
              S_OK);
    ComPtr<IPlanwork> doc;
    // Asked through the outer object, so the question travels through query_extra_interface to
    // inner. The document is not in docs_, which is why the test closes it itself;
    // Outer::final_release then does so again.
    ASSERT_EQ(identity->QueryInterface(IID_IPlanwork, doc.put_void()), S_OK);
    doc->put_ViewMode(1);
    ASSERT_EQ(doc->Init(0), S_OK);
    ComPtr<IUnknown> owner;
    part(identity, IID_IProjLayers).query<IProjLayers>()->get_Document(owner.put());
    // Parts must hand out the outer object. If they gave the inner one, a caller would meet two
    // identities for the same document.
    EXPECT_EQ(owner.get(), identity);
    doc->Init(1);
}

// SetReference keeps the engine in place: Init(1) leaves it with the document, and the following
// Init(0) takes up the same engine instead of making another. After ResetReference the next
// Init(1) lets it go. The test's own reference keeps the engine alive, so it can still be asked
// for its document at the end.
TEST_F(PlanworkTest, AnEngineHandingBackASnapshotSurvivesInit)
{
    auto doc = new_document();
    auto engine = part(doc.get(), IID_IQCmdProc).query<IQCmdProc>();
    ASSERT_TRUE(engine);
    engine->SetReference();
    ASSERT_EQ(doc->Init(1), S_OK);
    EXPECT_EQ(part(doc.get(), IID_IQCmdProc).get(), engine.query<IUnknown>().get());
    ASSERT_EQ(doc->Init(0), S_OK);
    EXPECT_EQ(part(doc.get(), IID_IQCmdProc).get(), engine.query<IUnknown>().get());
    engine->ResetReference();
    doc->Init(1);
    EXPECT_FALSE(part(doc.get(), IID_IQCmdProc));
    IUnknown* lent = reinterpret_cast<IUnknown*>(1);
    engine->get_Document(&lent);
    EXPECT_EQ(lent, nullptr);  // detached before it was let go
}

// The identifier exists before Init(0). Its text has 38 characters: 32 hexadecimal digits, 4
// hyphens and the 2 braces.
TEST_F(PlanworkTest, EveryDocumentHasItsOwnIdentifier)
{
    auto a = new_document(false), b = new_document(false);
    platform::Bstr ga, gb;
    a->get_DocumentGUID(ga.put());
    b->get_DocumentGUID(gb.put());
    EXPECT_EQ(ga.view().size(), 38u);
    EXPECT_EQ(ga.view().front(), u'{');
    EXPECT_EQ(ga.view().back(), u'}');
    EXPECT_NE(ga.view(), gb.view());
}

TEST_F(PlanworkTest, TheModifiedFlagIsClearedByInitNew)
{
    auto doc = new_document();
    auto persist = part(doc.get(), IID_IPersistStreamInit).query<IPersistStreamInit>();
    // Brings the flag to a known state first, so that the checks below do not depend on what
    // Init(0) did to it.
    persist->InitNew();
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    doc->put_IsCritical(1);
    EXPECT_EQ(persist->IsDirty(), S_OK);
    persist->InitNew();
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    // No property is set between the clearing and this call, so the notice alone marks the
    // document as modified.
    doc->RequestNotify(nullptr, 2);
    EXPECT_EQ(persist->IsDirty(), S_OK);
}

// The document has two kinds of listeners: property sinks on its own connection point, and sinks
// of the layer list, which hear a number only when the document passes it on. Refreshing the
// layout is a third, separate effect. The table fixes which numbers cause which effect.
TEST_F(PlanworkTest, RequestNotifySkipsTheSenderAndTellsTheLayersByKind)
{
    auto doc = new_document();
    auto first = PropertySink::make(), second = PropertySink::make();
    auto items = ListSink::make();
    ComPtr<IConnectionPoint> point, list_point;
    part(doc.get(), IID_IConnectionPointContainer)
        .query<IConnectionPointContainer>()
        ->FindConnectionPoint(IID_IPropertyNotifySink, point.put());
    // This point belongs to the layer list and not to the document, so what items records shows
    // whether the document told its layers.
    part(part(doc.get(), IID_IProjLayers).get(), IID_IConnectionPointContainer)
        .query<IConnectionPointContainer>()
        ->FindConnectionPoint(IID_IRostelNotifySink, list_point.put());
    ASSERT_TRUE(point && list_point);
    DWORD c1 = 0, c2 = 0, c3 = 0;
    point->Advise(static_cast<IPropertyNotifySink*>(first.get()), &c1);
    point->Advise(static_cast<IPropertyNotifySink*>(second.get()), &c2);
    list_point->Advise(static_cast<IRostelNotifySink*>(items.get()), &c3);

    struct Case {
        LONG id;
        bool refresh;
        bool layers;
    };
    // Take -2: second records -2, items records -2, and the refresh count stays where it was. For
    // 1 it is the other way round: the count grows and items stays empty. In every case first is
    // the sender and records nothing.
    for (const Case& c : {Case{-12, true, true}, Case{-5, false, false}, Case{-4, false, false}, Case{-3, false, false},
                          Case{-2, false, true}, Case{1, true, false}, Case{16, true, false}, Case{2, true, true},
                          Case{7, true, true}}) {
        first->seen.clear(), second->seen.clear(), items->seen.clear();
        // Only growth is checked, so a notice may refresh the layout more than once.
        const int before = impl(doc.get())->layout_refreshes();
        // The sender is passed as the same interface pointer that was advised, which lets the
        // document recognise it among its listeners.
        EXPECT_EQ(doc->RequestNotify(static_cast<IPropertyNotifySink*>(first.get()), c.id), S_OK);
        EXPECT_TRUE(first->seen.empty()) << c.id;
        EXPECT_EQ(second->seen, std::vector<DISPID>{c.id}) << c.id;
        EXPECT_EQ(impl(doc.get())->layout_refreshes() > before, c.refresh) << c.id;
        EXPECT_EQ(items->seen, c.layers ? std::vector<LONG>{c.id} : std::vector<LONG>{}) << c.id;
    }
    first->seen.clear(), second->seen.clear(), items->seen.clear();
    doc->RequestNotify(nullptr, -5);  // no sender: everybody
    EXPECT_EQ(first->seen.size() + second->seen.size(), 2u);
    first->seen.clear(), second->seen.clear();
    // items was last cleared before the -5 notice, which does not reach the layer list, so the
    // single -1 expected there comes from this call.
    doc->NotifyChanged();
    EXPECT_EQ(first->seen, std::vector<DISPID>{-1});
    EXPECT_EQ(second->seen, std::vector<DISPID>{-1});
    EXPECT_EQ(items->seen, std::vector<LONG>{-1});
    // The cookies from Advise end the connections, after which the points no longer hold the
    // sinks.
    point->Unadvise(c1);
    point->Unadvise(c2);
    list_point->Unadvise(c3);
}

// Binding runs twice on the same form. Without a class object the form still learns its document
// as host, but the document has no calendar set or system strings to offer. With one, the document
// answers for the three interfaces with the class object's own instances.
TEST_F(PlanworkTest, FormClassObjectsAreBoundWithOrWithoutAClassObject)
{
    auto doc = new_document();
    auto form = new_print_form();
    ASSERT_TRUE(form);
    IUnknown* const form_unk = form.get();
    impl(doc.get())->set_form(form_unk, nullptr);
    impl(doc.get())->BindFormClassObjects();
    EXPECT_EQ(form_host(form_unk), part(doc.get(), IID_IUnknown).get());
    EXPECT_FALSE(part(doc.get(), IID_IQCalSet));
    EXPECT_FALSE(part(doc.get(), IID_IQSysquote));

    auto meta = FakeMetaClass::make();
    CoCreateInstance(CLSID_QSysquote, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, meta->sysquote.put_void());
    CoCreateInstance(CLSID_QCalSet, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, meta->cal_set.put_void());
    CoCreateInstance(CLSID_RostelFieldSet, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, meta->fields.put_void());
    // The three creation results above are not looked at one by one; a class that could not be
    // made shows here as an empty member.
    ASSERT_TRUE(meta->sysquote && meta->cal_set && meta->fields);
    impl(doc.get())->set_form(form_unk, static_cast<ITestOuter*>(meta.get()));
    impl(doc.get())->BindFormClassObjects();
    EXPECT_EQ(part(doc.get(), IID_IQCalSet).get(), meta->cal_set.query<IUnknown>().get());
    EXPECT_EQ(part(doc.get(), IID_IQSysquote).get(), meta->sysquote.query<IUnknown>().get());
    EXPECT_EQ(part(doc.get(), IID_IRostelFieldSet).get(), meta->fields.query<IUnknown>().get());
    EXPECT_EQ(form_host(form_unk), part(doc.get(), IID_IUnknown).get());
    // The form and the class object are taken away before the document closes, while both are
    // still held by the test.
    impl(doc.get())->set_form(nullptr, nullptr);
    doc->Init(1);
}

// The number picks the entry: 15 gives a colour label and 16 a font label. A number without an
// alias yields no value at all, which callers must tell apart from an empty list.
TEST_F(PlanworkTest, AliasListsLabelTheTitleAndItemNames)
{
    EXPECT_EQ(schedra::MakeColorAliasList(15), std::u16string(u"[{\"alias\":\"タイトル\",\"key\":\"TextColor\"}]"));
    EXPECT_EQ(schedra::MakeFontAliasList(16), std::u16string(u"[{\"alias\":\"項目名\",\"key\":\"Font\"}]"));
    EXPECT_EQ(schedra::MakeColorAliasList(3), std::nullopt);
}

TEST_F(PlanworkTest, LayerNumbersAreHandedOutAndRenewed)
{
    auto doc = new_document();
    SHORT id = 0;
    auto a = CProjLayer::make(), b = CProjLayer::make();
    doc->GetNewLayerID(static_cast<IProjLayer*>(a.get()), &id);
    EXPECT_EQ(id, 1);
    doc->GetNewLayerID(static_cast<IProjLayer*>(b.get()), &id);
    EXPECT_EQ(id, 2);
    // Zero was never handed out, so there is nothing to remove and the answer is S_FALSE, not an
    // error.
    EXPECT_EQ(doc->RemoveLayerID(0), S_FALSE);
    EXPECT_EQ(doc->RemoveLayerID(2), S_OK);
    doc->GetNewLayerID(static_cast<IProjLayer*>(b.get()), &id);
    EXPECT_EQ(id, 3);  // a number let go is not reused

    // InitLayerID: a layer without a document is given one, a taken number moves the earlier holder.
    auto layers = part(doc.get(), IID_IProjLayers).query<IProjLayers>();
    for (auto* l : {a.get(), b.get()}) {
        l->Init(0);
        // Both layers get number 3 on purpose, so that InitLayerID meets a clash.
        l->put_LayerID(3);
        IUnknown* u = static_cast<IProjLayer*>(l);
        // The reference added here goes with the pointer into the list, while a and b keep the
        // test's own. That is why both layers can still be asked after doc->Init(1).
        u->AddRef();
        layers->Add(pointer_variant(u));
    }
    // Only a is given the document. b stays without one, to show that InitLayerID supplies it.
    a->put_Document(part(doc.get(), IID_IUnknown).get());
    ASSERT_EQ(doc->InitLayerID(), S_OK);
    SHORT ida = 0, idb = 0;
    a->get_LayerID(&ida);
    b->get_LayerID(&idb);
    // Walking in list order, a takes 3 first; then b claims 3 and keeps it, and a moves on to the
    // next free number, 4.
    EXPECT_EQ(idb, 3);
    EXPECT_EQ(ida, 4);
    ComPtr<IUnknown> owner;
    b->get_Document(owner.put());
    EXPECT_EQ(owner.get(), part(doc.get(), IID_IUnknown).get());
    EXPECT_EQ(impl(doc.get())->layer_ids().Lookup(3), static_cast<IUnknown*>(static_cast<IProjLayer*>(b.get())));
    doc->Init(1);  // the layers are let go with the list
    owner = nullptr;
    b->get_Document(owner.put());
    EXPECT_FALSE(owner);
}

TEST_F(PlanworkTest, SharedNodeGroupsAreDetachedWhenTheDocumentEmpties)
{
    auto doc = new_document();
    auto group = schedra::CCommonNode::make();
    // The temporary lets go at the end of this statement; the plain pointer stays valid through
    // the reference doc holds.
    IUnknown* const doc_unk = part(doc.get(), IID_IUnknown).get();
    group->put_Document(doc_unk);
    impl(doc.get())->add_common_node(static_cast<ICommonNode*>(group.get()));
    // The document itself is not one of its groups, so nothing is removed and the group is still
    // there for Init(1) to detach.
    EXPECT_EQ(doc->RemoveCommonNode(doc_unk), S_FALSE);
    doc->Init(1);
    EXPECT_EQ(impl(doc.get())->common_node_count(), 0u);
    ComPtr<IUnknown> owner;
    // The group outlives its place in the document through the test's reference, so its way back
    // has to be cleared; otherwise it would name a closed document.
    group->get_Document(owner.put());
    EXPECT_FALSE(owner);
}

}  // namespace
}  // namespace schedra_test

namespace schedra_test {
namespace {

// Page queries need no Init(0), so the document is left without its parts. Fonts and colours lead
// to different pages, and a property without a page is refused with E_INVALIDARG.
TEST_F(PlanworkTest, StockPagesEditTheFontsAndTextColours)
{
    auto doc = new_document(false);
    auto pages = part(doc.get(), IID_ISpecifyPropertyPages).query<ISpecifyPropertyPages>();
    CAUUID list{};
    ASSERT_EQ(pages->GetPages(&list), S_OK);
    EXPECT_EQ(list.cElems, 6u);
    // The array belongs to the caller, who has to free it with the COM task allocator.
    CoTaskMemFree(list.pElems);
    auto browsing = part(doc.get(), IID_IPerPropertyBrowsing).query<IPerPropertyBrowsing>();
    CLSID font{}, colour{};
    EXPECT_EQ(browsing->MapPropertyToPage(55, &font), S_OK);    // ActivityFont
    EXPECT_EQ(browsing->MapPropertyToPage(29, &colour), S_OK);  // ItemFontColor
    EXPECT_NE(font, colour);
    EXPECT_EQ(browsing->MapPropertyToPage(1, &font), E_INVALIDARG);
}

// The root of the layer list has no name of its own to show here: it answers with the name put on
// the document.
TEST_F(PlanworkTest, TheLayerListAnswersWithTheDocumentsName)
{
    auto doc = new_document();
    doc->put_Name(bstr("工程").get());
    auto root = part(part(doc.get(), IID_IProjLayers).get(), IID_IRostel).query<IRostel>();
    platform::Bstr name;
    ASSERT_EQ(root->get_Name(name.put()), S_OK);
    EXPECT_EQ(name.view(), u"工程");
    doc->Init(1);
}

}  // namespace
}  // namespace schedra_test

namespace schedra_test {
namespace {

// The clearings skip layers where nothing was marked since the last; whatever way a mark or a
// critical flag comes after a clearing, the next clearing of the document takes it away.
TEST_F(PlanworkTest, EveryMarkSetAfterAClearingGoesWithTheNext)
{
    auto doc = new_document();
    auto layers = part(doc.get(), IID_IProjLayers).query<IProjLayers>();
    std::vector<ComPtr<CProjLayer>> made;
    for (int i = 0; i < 2; ++i) {
        made.push_back(CProjLayer::make());
        made.back()->put_Document(part(doc.get(), IID_IUnknown).get());
        made.back()->Init(0);
        IUnknown* u = static_cast<IProjLayer*>(made.back().get());
        u->AddRef();
        layers->Add(pointer_variant(u));
    }
    // Node and activity go into the second layer, so the clearing has to get past a first layer in
    // which nothing was ever marked.
    IProjLayer* const second = made[1].get();
    auto node = schedra::CProjNode::make();
    auto act = schedra::CProjAct::make();
    ComPtr<IUnknown> nodes, acts;
    made[1]->get_Nodes(nodes.put());
    made[1]->get_Activities(acts.put());
    IUnknown* n = node->controlling_unknown();
    n->AddRef();
    nodes.query<IProjNodes>()->Add(pointer_variant(n));
    IUnknown* a = act->controlling_unknown();
    a->AddRef();
    acts.query<IProjActs>()->Add(pointer_variant(a));
    // True while any of the three flags is left, so one check covers both InitMark and
    // InitCriticalMark.
    const auto marked = [&] {
        LONG node_mark = 0, act_mark = 0, critical = 0;
        node->get_IsMark(&node_mark);
        act->get_IsMark(&act_mark);
        act->get_IsCritical(&critical);
        return node_mark || act_mark || critical;
    };
    struct Case {
        const char* how;
        std::function<void()> mark;
    };
    // The cases share one node and one activity, and the layer set by one case is still set in the
    // next. Each case therefore puts its own layer first. The node stays in the second layer's
    // collection even while its layer pointer is null, so the clearing must reach marks whose node
    // could not report them to a layer.
    const Case cases[] = {
        {"node marked in its layer", [&] { node->put_Layer(second), node->put_IsMark(1); }},
        {"node marked, then put in the layer", [&] { node->put_Layer(nullptr), node->put_IsMark(1), node->put_Layer(second); }},
        {"node marked outside any layer", [&] { node->put_Layer(nullptr), node->put_IsMark(1); }},
        {"activity marked", [&] { act->put_Layer(second), act->put_IsMark(1); }},
        {"activity marked by its day count", [&] { act->put_Layer(second), act->RecalcDays(); }},
        {"activity flagged critical", [&] { act->put_Layer(second), act->put_IsCritical(2); }},
        {"activity flagged, then put in the layer", [&] { act->put_Layer(nullptr), act->put_IsCritical(1), act->put_Layer(second); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Clearing first puts the layers into the state in which the next clearing may skip them,
        // which is the state each kind of mark has to undo.
        doc->InitMark();
        doc->InitCriticalMark();
        c.mark();
        // Proves that the case really set something; without it, a mark that did nothing would
        // pass the final check.
        ASSERT_TRUE(marked());
        doc->InitMark();
        doc->InitCriticalMark();
        EXPECT_FALSE(marked());
    }
}

TEST_F(PlanworkTest, TheDocumentWalksItsLayers)
{
    auto doc = new_document();
    auto layers = part(doc.get(), IID_IProjLayers).query<IProjLayers>();
    std::vector<ComPtr<CProjLayer>> made;
    for (int i = 0; i < 2; ++i) {
        made.push_back(CProjLayer::make());
        made.back()->put_Document(part(doc.get(), IID_IUnknown).get());
        made.back()->Init(0);
        IUnknown* u = static_cast<IProjLayer*>(made.back().get());
        u->AddRef();
        layers->Add(pointer_variant(u));
    }
    auto node = schedra::CProjNode::make();
    // The marked node sits in the second layer, so InitMark only succeeds here if the walk goes
    // past the first.
    node->put_Layer(static_cast<IProjLayer*>(made[1].get()));
    node->put_IsMark(1);
    IUnknown* n = node->controlling_unknown();
    n->AddRef();
    ComPtr<IUnknown> nodes;
    made[1]->get_Nodes(nodes.put());
    nodes.query<IProjNodes>()->Add(pointer_variant(n));
    EXPECT_EQ(doc->InitMark(), S_OK);
    // Starts at 1, so the 0 expected below must have been written by the getter.
    LONG mark = 1;
    node->get_IsMark(&mark);
    EXPECT_EQ(mark, 0);

    // The document enumerates its layers through the list's own cursor.
    auto layers_enum = part(doc.get(), IID_IEnumVARIANT).query<IEnumVARIANT>();
    ASSERT_TRUE(layers_enum);
    layers_enum->Reset();
    VARIANT v;
    VariantInit(&v);
    ULONG got = 0;
    // The cursor hands out the layers in the order they were added, so the first one fetched is
    // made[0].
    ASSERT_EQ(layers_enum->Next(1, &v, &got), S_OK);
    EXPECT_EQ(v.punkVal, static_cast<IUnknown*>(static_cast<IProjLayer*>(made[0].get())));

    // The current layer shows its mark in the layer list.
    ASSERT_EQ(doc->put_CurrentLayer(static_cast<IProjLayer*>(made[1].get())), S_OK);
    platform::Bstr mark_text;
    made[1]->get_ColName(0, mark_text.put());
    EXPECT_EQ(mark_text.view(), u"●");
    ComPtr<IUnknown> current;
    layers->get_Current(current.put());
    EXPECT_EQ(current.get(), static_cast<IUnknown*>(static_cast<IProjLayer*>(made[1].get())));
    doc->Init(1);
}

}  // namespace
}  // namespace schedra_test

namespace schedra_test {
namespace {

TEST_F(PlanworkTest, AnEventNodeReachesToTheNextColumn)
{
    auto doc = new_document();
    auto scale = part(doc.get(), IID_IQTimeScale).query<IQTimeScale>();
    ASSERT_TRUE(scale);
    scale->put_StartDate(45383.0);  // 2024-04-01, days
    scale->put_Units(30);
    auto layer = CProjLayer::make();
    layer->put_Document(part(doc.get(), IID_IUnknown).get());
    layer->Init(0);
    auto node = schedra::CProjNode::make();
    node->put_Layer(static_cast<IProjLayer*>(layer.get()));
    // Two days after the start of the scale. The node is an event, so the range ends one day
    // column later, at 45386, and not on its own date.
    node->put_Date(45385.0);
    node->put_IsEvent(1);
    IUnknown* n = node->controlling_unknown();
    n->AddRef();
    ComPtr<IUnknown> nodes;
    layer->get_Nodes(nodes.put());
    nodes.query<IProjNodes>()->Add(pointer_variant(n));
    DATE from = 0, to = 0;
    ASSERT_EQ(layer->GetActualDateRange(&from, &to), S_OK);
    EXPECT_EQ(from, 45385.0);
    EXPECT_EQ(to, 45386.0);
    // The layer was never added to the document's list, so closing the document would not close
    // it; the test does so first.
    layer->Init(1);
    doc->Init(1);
}

}  // namespace
}  // namespace schedra_test
