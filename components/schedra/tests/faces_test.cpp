// What each network class answers to QueryInterface and what it refuses, the error-info face, and
// the memberless event sources: one connection point each for the class's own events interface,
// which sinks can advise and unadvise, and nothing else.
#include <common/json_face.h>
#include <common/release_check.h>
#include <common/xml_face.h>
#include <platform/com/connection.h>
#include <platform/com/enum.h>
#include <platform/com/ole_control.h>
#include <rostelstore/irostel.h>
#include <rostelstore/irostelcolumn.h>

#include <functional>
#include <penline/iqline2.h>
#include <penline/iqrect2.h>
#include <schedra/iqsheetdc.h>
#include <vector>

#include "print_range.h"
#include "print_ranges.h"
#include "proj_act.h"
#include "proj_acts.h"
#include "proj_comment.h"
#include "proj_comments.h"
#include "proj_item.h"
#include "proj_leader.h"
#include "proj_node.h"
#include "proj_nodes.h"
#include "proj_outlines.h"
#include "test_util.h"
#include "thunder_line.h"

namespace schedra_test {
namespace {

using Iids = std::vector<const IID*>;

// Builds a fresh object and hands back only its IUnknown. The local pointer from T::make() goes
// out of scope on return, so a caller that resets the result, and whatever it queried from it,
// lets the object be destroyed.
template <typename T> ComPtr<IUnknown> make_unknown()
{
    auto object = T::make();
    ComPtr<IUnknown> unknown;
    // Asking for IID_IUnknown gives the COM identity pointer, which later tests compare by
    // address. The result code is dropped; a failure shows up as a null pointer in the caller.
    object->QueryInterface(IID_IUnknown, unknown.put_void());
    return unknown;
}

// One row of the table: a class, how to build it, and the interfaces to probe. The interface in
// `own` also stands in `answered`, because a class reports error info for an interface it really
// has.
struct FaceCase {
    const char* name;
    // A factory rather than an object, so nothing is built until the row is reached and no state
    // passes from one row to the next.
    std::function<ComPtr<IUnknown>()> make;
    const IID* own;  // the interface ISupportErrorInfo answers for
    Iids answered;
    Iids refused;
};

// What every class that stores itself answers.
Iids stored(Iids more)
{
    Iids all = {&IID_IUnknown,   &IID_IDispatch, &IID_IPersistStreamInit, &IID_IPersistStorage,
                &IID_IQXml,      &IID_IQJson,    &IID_ISupportErrorInfo};
    // Appends the row's own interfaces to the seven shared ones: stored({&IID_IEnumVARIANT,
    // &IID_IProjActs}) gives nine to probe.
    all.insert(all.end(), more.begin(), more.end());
    return all;
}

// The refused lists are samples, not the complement of the answered ones: an interface in neither
// list isn't tested. A class that gains or loses a face needs its row changed here. The leader and
// heading item rows spell out their answered lists because they don't claim the whole set that
// stored() adds. The activity, node, comment and print-range lists each refuse the interface of
// their single element, so a list can't pass for a member.
std::vector<FaceCase> face_cases()
{
    using namespace schedra;
    return {
        {"activity", make_unknown<CProjAct>, &IID_IProjAct,
         stored({&IID_ISpecifyPropertyPages, &IID_IPerPropertyBrowsing, &IID_IOleClientSite, &IID_IAdviseSink,
                 &IID_IRostelColumn, &IID_IProjObject, &IID_IEnumVARIANT, &IID_IConnectionPointContainer,
                 &IID_IRostel, &IID_IProjAct}),
         // The leader, the view object and the browser answer only while the activity holds them.
         {&IID_IProjLeader, &IID_IViewObject2, &kIidWebView, &IID_IObjectSafety, &IID_IObjectWithSite,
          &IID_IProjNode}},
        {"node", make_unknown<CProjNode>, &IID_IProjNode,
         stored({&IID_ISpecifyPropertyPages, &IID_IPerPropertyBrowsing, &IID_IOleClientSite, &IID_IAdviseSink,
                 &IID_IProjObject, &IID_IConnectionPointContainer, &IID_IProjNode}),
         {&IID_IProjLeader, &IID_IViewObject2, &kIidWebView, &IID_IEnumVARIANT, &IID_IRostel, &IID_IProjAct,
          &IID_IObjectSafety}},
        {"leader", make_unknown<CProjLeader>, &IID_IProjLeader,
         {&IID_IUnknown, &IID_IDispatch, &IID_IPersistStreamInit, &IID_IPersistStorage, &IID_IQJson,
          &IID_ISupportErrorInfo, &IID_IConnectionPointContainer, &IID_IProjLeader},
         {&IID_IProjObject, &IID_IProjAct, &IID_IObjectSafety, &IID_IObjectWithSite}},
        {"heading item", make_unknown<CProjItem>, &IID_IProjItem,
         {&IID_IUnknown, &IID_IDispatch, &IID_IQXml, &IID_IQJson, &IID_ISupportErrorInfo, &IID_IPerPropertyBrowsing,
          &IID_IProjItem},
         // Its delegated faces stay closed while nothing is bound.
         {&IID_IRostel, &IID_IQLine2, &IID_IQSheetDC, &IID_IConnectionPointContainer, &IID_IPersistStreamInit}},
        {"comment", make_unknown<CProjComment>, &IID_IProjComment,
         stored({&IID_ISpecifyPropertyPages, &IID_IPerPropertyBrowsing, &IID_IProjObject,
                 &IID_IConnectionPointContainer, &IID_IProjComment}),
         {&kIidWebView, &IID_IEnumVARIANT, &IID_IOleClientSite, &IID_IObjectSafety, &IID_IProjNode}},
        {"print range", make_unknown<CPrintRange>, &IID_IPrintRange,
         stored({&IID_ISpecifyPropertyPages, &IID_IConnectionPointContainer, &IID_IPrintRange}),
         {&IID_IPerPropertyBrowsing, &IID_IEnumVARIANT, &IID_IObjectSafety, &IID_IProjObject}},
        {"outline list", make_unknown<CProjOutlines>, &IID_IProjOutlines,
         stored({&IID_ISpecifyPropertyPages, &IID_IPerPropertyBrowsing, &IID_IObjectSafety, &IID_IQReleaseCheck,
                 &IID_IConnectionPointContainer, &IID_IObjectWithSite, &IID_IProjOutlines}),
         {&IID_IEnumVARIANT, &IID_IProjObject, &IID_IProjAct}},
        {"progress line", make_unknown<CQThunderLine>, &IID_IQThunderLine,
         stored({&IID_IEnumVARIANT, &IID_IPerPropertyBrowsing, &IID_IQThunderLine}),
         {&IID_IConnectionPointContainer, &IID_IObjectSafety, &IID_IProjObject}},
        {"activity list", make_unknown<CProjActs>, &IID_IProjActs, stored({&IID_IEnumVARIANT, &IID_IProjActs}),
         {&IID_IConnectionPointContainer, &IID_ISpecifyPropertyPages, &IID_IObjectSafety, &IID_IProjAct}},
        {"node list", make_unknown<CProjNodes>, &IID_IProjNodes, stored({&IID_IEnumVARIANT, &IID_IProjNodes}),
         {&IID_IConnectionPointContainer, &IID_ISpecifyPropertyPages, &IID_IObjectSafety, &IID_IProjNode}},
        {"comment list", make_unknown<CProjComments>, &IID_IProjComments,
         stored({&IID_IEnumVARIANT, &IID_IProjComments}),
         {&IID_IConnectionPointContainer, &IID_ISpecifyPropertyPages, &IID_IObjectSafety, &IID_IProjComment}},
        {"print-range list", make_unknown<CPrintRanges>, &IID_IPrintRanges,
         stored({&IID_IEnumVARIANT, &IID_IPrintRanges}),
         {&IID_IConnectionPointContainer, &IID_ISpecifyPropertyPages, &IID_IObjectSafety, &IID_IPrintRange}},
    };
}

using FacesTest = SchedraTest;

// Runs three checks on each row's object: every answered interface gives S_OK and a pointer, every
// refused one gives E_NOINTERFACE and a null pointer, and the error-info face answers for the
// class's own interface alone of the two asked.
TEST_F(FacesTest, EachClassAnswersItsFacesAndRefusesTheRest)
{
    for (const FaceCase& c : face_cases()) {
        // The scoped traces add the row name, and below it the interface's GUID, to a failure
        // message; without them a failure inside these shared loops wouldn't tell which class or
        // face it came from.
        SCOPED_TRACE(c.name);
        ComPtr<IUnknown> object = c.make();
        ASSERT_TRUE(object);
        for (const IID* iid : c.answered) {
            SCOPED_TRACE(platform::guid_to_string(*iid));
            ComPtr<IUnknown> face;
            // EXPECT rather than ASSERT, so one missing face doesn't hide the result for the rest
            // of the row.
            EXPECT_EQ(object->QueryInterface(*iid, face.put_void()), S_OK);
            EXPECT_TRUE(face);
        }
        for (const IID* iid : c.refused) {
            SCOPED_TRACE(platform::guid_to_string(*iid));
            // Starts as a non-null dummy so the null check below proves that QueryInterface itself
            // cleared the output, as COM requires on failure. The dummy is never dereferenced.
            void* face = reinterpret_cast<void*>(1);
            EXPECT_EQ(object->QueryInterface(*iid, &face), E_NOINTERFACE);
            EXPECT_EQ(face, nullptr);
        }
        ComPtr<ISupportErrorInfo> info;
        ASSERT_EQ(object->QueryInterface(IID_ISupportErrorInfo, info.put_void()), S_OK);
        EXPECT_EQ(info->InterfaceSupportsErrorInfo(*c.own), S_OK);
        // IDispatch is answered by QueryInterface in every row, yet it isn't the interface that
        // error info is reported for, so the answer is S_FALSE and not an error code.
        EXPECT_EQ(info->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);
    }
}

// The class answers ISpecifyPropertyPages but has no pages to name: GetPages succeeds with an
// empty list.
TEST_F(FacesTest, ThePrintRangeNamesNoPropertyPages)
{
    auto range = schedra::CPrintRange::make();
    ComPtr<ISpecifyPropertyPages> pages;
    ASSERT_EQ(range->QueryInterface(IID_ISpecifyPropertyPages, pages.put_void()), S_OK);
    // The count starts at 7 so that a GetPages that returned S_OK without filling the structure
    // would fail the zero check.
    CAUUID list{7, nullptr};
    ASSERT_EQ(pages->GetPages(&list), S_OK);
    EXPECT_EQ(list.cElems, 0u);
    // The caller owns the array that GetPages returns; CoTaskMemFree accepts null, so this also
    // holds for an empty list without an array.
    CoTaskMemFree(list.pElems);
}

TEST_F(FacesTest, TheOutlineListIsSafeForScriptingAndKeepsItsSite)
{
    auto outlines = schedra::CProjOutlines::make();
    ComPtr<IObjectSafety> safety;
    ASSERT_EQ(outlines->QueryInterface(IID_IObjectSafety, safety.put_void()), S_OK);
    DWORD supported = 0, enabled = 0;
    ASSERT_EQ(safety->GetInterfaceSafetyOptions(IID_IDispatch, &supported, &enabled), S_OK);
    EXPECT_EQ(supported, DWORD{INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA});
    // Both options are already enabled on a new object, with no call to SetInterfaceSafetyOptions
    // before.
    EXPECT_EQ(enabled, supported);

    ComPtr<IObjectWithSite> sited;
    ASSERT_EQ(outlines->QueryInterface(IID_IObjectWithSite, sited.put_void()), S_OK);
    ComPtr<IUnknown> site;
    // Before any site is set, GetSite fails with E_FAIL, not with E_NOINTERFACE or a null success.
    EXPECT_EQ(sited->GetSite(IID_IUnknown, site.put_void()), E_FAIL);
    // The leader serves here only as some COM object to act as the site; nothing of its own
    // behaviour is used.
    auto host = schedra::CProjLeader::make();
    ComPtr<IUnknown> host_unknown;
    host->QueryInterface(IID_IUnknown, host_unknown.put_void());
    ASSERT_EQ(sited->SetSite(host_unknown.get()), S_OK);
    ASSERT_EQ(sited->GetSite(IID_IUnknown, site.put_void()), S_OK);
    EXPECT_EQ(site.get(), host_unknown.get());
    // A null site clears the stored one, after which GetSite answers as it did at the start.
    ASSERT_EQ(sited->SetSite(nullptr), S_OK);
    EXPECT_EQ(sited->GetSite(IID_IUnknown, site.put_void()), E_FAIL);
}

// A sink that answers one outgoing interface and counts the references it is given.
class CountingSink final : public IUnknown {
public:
    // The sink lives on the test's stack, so Release only counts down and never deletes. The count
    // starts at 1 for the test itself: a value of 1 means that nobody else holds the sink.
    explicit CountingSink(const IID& iid) : iid_(iid) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        *ppv = nullptr;
        // Accepts IUnknown and the one interface given at construction. This is what makes a sink
        // fit for a connection point or a stranger to it.
        if (riid != IID_IUnknown && riid != iid_) return E_NOINTERFACE;
        *ppv = this;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    ULONG refs = 1;

private:
    IID iid_;
};

// A class that fires events, with the one outgoing interface its connection point must offer.
struct SourceCase {
    const char* name;
    std::function<ComPtr<IUnknown>()> make;
    const IID* events;
};

// Covers the classes that answer IConnectionPointContainer in the table above, except the leader,
// whose container is empty and has its own test below.
TEST_F(FacesTest, EventSourcesOfferOnePointThatSinksCanAdviseAndLeave)
{
    const SourceCase cases[] = {
        {"activity", make_unknown<schedra::CProjAct>, &IID__IProjActEvents},
        {"node", make_unknown<schedra::CProjNode>, &IID__IProjNodeEvents},
        {"comment", make_unknown<schedra::CProjComment>, &IID__IProjCommentEvents},
        {"print range", make_unknown<schedra::CPrintRange>, &IID__IPrintRangeEvents},
        {"outline list", make_unknown<schedra::CProjOutlines>, &IID__IProjOutlinesEvents},
    };
    for (const SourceCase& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<IUnknown> object = c.make();
        ComPtr<IConnectionPointContainer> container;
        ASSERT_EQ(object->QueryInterface(IID_IConnectionPointContainer, container.put_void()), S_OK);

        ComPtr<IConnectionPoint> point;
        ASSERT_EQ(container->FindConnectionPoint(*c.events, point.put()), S_OK);
        IID iid{};
        ASSERT_EQ(point->GetConnectionInterface(&iid), S_OK);
        EXPECT_EQ(iid, *c.events);
        ComPtr<IConnectionPointContainer> back;
        ASSERT_EQ(point->GetConnectionPointContainer(back.put()), S_OK);
        ComPtr<IUnknown> back_unknown;
        back->QueryInterface(IID_IUnknown, back_unknown.put_void());
        // COM guarantees a stable address only for IUnknown, so the container is queried for it
        // before the comparison with the object.
        EXPECT_EQ(back_unknown.get(), object.get());

        // Exactly one point, and no other interface is found.
        {
            // The inner block releases the enumerator before the lifetime check at the end of the
            // loop.
            ComPtr<IEnumConnectionPoints> points;
            ASSERT_EQ(container->EnumConnectionPoints(points.put()), S_OK);
            // Room for two although one is expected: a second point would raise `fetched` to 2.
            // The pointers are raw, so the loop below gives back each reference.
            IConnectionPoint* listed[2] = {};
            ULONG fetched = 0;
            points->Next(2, listed, &fetched);
            EXPECT_EQ(fetched, 1u);
            for (ULONG i = 0; i < fetched; ++i)
                listed[i]->Release();
        }
        for (const IID* other : {&IID_IPropertyNotifySink, &IID_IDispatch, &IID__IProjLeaderEvents,
                                 &IID__IProjLayerEvents}) {
            IConnectionPoint* none = reinterpret_cast<IConnectionPoint*>(1);
            EXPECT_EQ(container->FindConnectionPoint(*other, &none), CONNECT_E_NOCONNECTION);
            EXPECT_EQ(none, nullptr);
        }

        // Advise holds the sink until Unadvise; a sink without the interface is refused.
        CountingSink sink(*c.events);
        DWORD cookie = 0;
        ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);
        EXPECT_NE(cookie, 0u);
        // Only more than 1 is asked, since the number of references a point takes is its own
        // affair; after Unadvise the count must be exactly 1 again.
        EXPECT_GT(sink.refs, 1u);
        ASSERT_EQ(point->Unadvise(cookie), S_OK);
        EXPECT_EQ(sink.refs, 1u);
        // A cookie is good for one Unadvise; using it again finds no connection.
        EXPECT_EQ(point->Unadvise(cookie), CONNECT_E_NOCONNECTION);
        CountingSink stranger(IID_IPropertyNotifySink);
        // The stranger doesn't answer the events interface, so Advise refuses it, and the count
        // below shows that no reference was kept.
        EXPECT_EQ(point->Advise(&stranger, &cookie), CONNECT_E_CANNOTCONNECT);
        EXPECT_EQ(stranger.refs, 1u);

        // A sink still advised when the object goes is let go of.
        ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);
        // Every pointer into the object has to go before the count is read, since any one left
        // could keep the object and its hold on the sink alive. The resets also make the object
        // let go while the sink still exists: as a later local, the sink would otherwise be
        // destroyed first.
        point.reset();
        back.reset();
        back_unknown.reset();
        container.reset();
        object.reset();
        EXPECT_EQ(sink.refs, 1u);
    }
}

// The leader answers the container interface but has nothing in it: even its own events interface
// isn't found, and the enumerator is valid but empty.
TEST_F(FacesTest, TheLeaderOffersNoConnectionPoints)
{
    auto leader = schedra::CProjLeader::make();
    ComPtr<IConnectionPointContainer> container;
    ASSERT_EQ(leader->QueryInterface(IID_IConnectionPointContainer, container.put_void()), S_OK);
    ComPtr<IConnectionPoint> point;
    EXPECT_EQ(container->FindConnectionPoint(IID__IProjLeaderEvents, point.put()), CONNECT_E_NOCONNECTION);
    EXPECT_FALSE(point);
    ComPtr<IEnumConnectionPoints> points;
    ASSERT_EQ(container->EnumConnectionPoints(points.put()), S_OK);
    IConnectionPoint* listed = nullptr;
    // Preset to 7 so the zero below must have been written by Next, which returns S_FALSE because
    // it delivered fewer than the one asked for.
    ULONG fetched = 7;
    EXPECT_EQ(points->Next(1, &listed, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
}

}  // namespace
}  // namespace schedra_test
