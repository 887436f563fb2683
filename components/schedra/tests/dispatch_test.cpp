// Scripts reach the activity, the node and the shared-node group by member name: every member
// that is built answers its interface's dispatch identifier, and values and calls travel through
// Invoke with their automation types.
#include <platform/text/convert.h>

#include <vector>

#include "common_node.h"
#include "fake_network.h"
#include "test_dates.h"

namespace schedra_test {
namespace {

using schedra::CCommonNode;
using schedra::CProjAct;
using schedra::CProjNode;


// Drives the objects as a script engine would: a name is turned into a dispatch identifier, and
// Invoke then carries the call, the write or the read. The helpers id_of, call, put and get wrap
// these steps. The tests check a table of identifiers, then the variant types that come back, the
// HRESULTs that pass through Invoke and the values written through by-reference arguments. Where a
// result depends on the network, the same method is also called directly on the object and the two
// answers are compared.
DISPID id_of(IDispatch* object, const char16_t* name)
{
    // GetIDsOfNames takes non-const strings, hence the cast.
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    // A preset that matches no expected identifier, so a lookup that reports success without
    // writing one fails the comparison.
    DISPID id = 12345;
    const HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
    return SUCCEEDED(hr) ? id : DISPID_UNKNOWN;
}

// Calls a method by name; args are in the member's parameter order.
HRESULT call(IDispatch* object, const char16_t* name, std::vector<VARIANT> args, VARIANT* result = nullptr)
{
    DISPID id = DISPID_UNKNOWN;
    if (const HRESULT hr = platform::dispatch_get_id(object, name, &id); FAILED(hr)) return hr;
    // DISPPARAMS holds its arguments last first, so the list is turned round here and callers can
    // write them in declaration order. The variants are copied bit by bit without taking
    // references: whatever they point to has to stay alive in the caller until Invoke returns.
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPPARAMS dp{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    return object->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &dp, result, nullptr, nullptr);
}

// Returns the lookup's failure if the name is unknown, otherwise the result of the property write,
// so tests can check a member's own error code.
HRESULT put(IDispatch* object, const char16_t* name, const platform::Variant& value)
{
    DISPID id = DISPID_UNKNOWN;
    if (const HRESULT hr = platform::dispatch_get_id(object, name, &id); FAILED(hr)) return hr;
    return platform::dispatch_put_property(object, id, value.get());
}

// Errors are not reported: if the lookup fails, the variant comes back as it was constructed.
// Tests therefore check the type as well as the value.
platform::Variant get(IDispatch* object, const char16_t* name)
{
    platform::Variant out;
    DISPID id = DISPID_UNKNOWN;
    if (SUCCEEDED(platform::dispatch_get_id(object, name, &id))) platform::dispatch_get_property(object, id, out.put());
    return out;
}

// A VT_I4 variant owns nothing, so it can be copied freely and needs no VariantClear.
VARIANT long_arg(LONG v)
{
    VARIANT a{};
    a.vt = VT_I4;
    a.lVal = v;
    return a;
}

// One activity between two nodes, ten columns and ten days apart. The node and activity pointers
// are plain and borrowed from the layer; only the two dispatch pointers hold references.
class DispatchTest : public NetworkTest {
protected:
    void SetUp() override
    {
        NetworkTest::SetUp();
        // The date tests need a real time scale: 100 days from kDay0, so that column 0 and column
        // 10 stand for the dates given to the nodes.
        doc->add_time_scale(100);
        ASSERT_EQ(doc->time_scale->CreateFromDays(kDay0, 100, nullptr, nullptr, 0, 1), S_OK);
        start = layer->add_node(0, 0, 1, kDay0);
        end = layer->add_node(10, 0, 1, kDay0 + 10);
        act = layer->add_act(start, end);
        ASSERT_EQ(act->QueryInterface(IID_IDispatch, act_disp.put_void()), S_OK);
        ASSERT_EQ(start->QueryInterface(IID_IDispatch, node_disp.put_void()), S_OK);
    }
    void TearDown() override
    {
        // The references go before the base class takes the network down, so they do not keep the
        // activity and the node alive past it.
        act_disp = nullptr;
        node_disp = nullptr;
        NetworkTest::TearDown();
    }
    CProjNode* start = nullptr;
    CProjNode* end = nullptr;
    CProjAct* act = nullptr;
    ComPtr<IDispatch> act_disp, node_disp;
};

// Scripts may store these numbers, so a changed identifier breaks them even if the name still
// resolves. A failure prints the kind of object and the member's name.
TEST_F(DispatchTest, MembersAnswerTheirInterfaceIds)
{
    struct Case {
        const char16_t* name;
        DISPID id;  // DISPID_UNKNOWN: not reachable by name
    };
    const Case act_cases[] = {
        {u"EndDate", 4},          {u"EndID", 5},
        {u"Sysquote", 7},         {u"Float", 9},
        {u"LineStyle", 14},       {u"StartDate", 19},
        {u"StartID", 20},         {u"SysEndDate", 22},
        {u"SysStartDate", 23},    {u"Term", 24},
        {u"TermWithoutHoliday", 25}, {u"Work", 28},
        {u"HeadingObject", 31},   {u"Reschedule", 43},
        {u"CloneFromNode", 47},   {u"GetNextNodeID", 48},
        {u"ActualSet", 51},       {u"BrowserUnknown", 52},
        {u"AddHeadingMember", 53}, {u"DrawAttribute", 54},
        {u"LineColor", 56},       {u"BarFore", 57},
        {u"BarBack", 58},         {u"BarShadow", 59},
        {u"IsSlant", 60},         {u"BarHeight1", 61},
        {u"BarHeight2", 62},      {u"BarLeft", 63},
        {u"BarRight", 64},        {u"IsWorkDays", 65},
        {u"PtInPreArea", 68},     {u"HitTest", 69},
        {u"ratio", 17},  // names are matched without regard to case
        {u"ObjectEx", 16},         {u"ShowProperty", 42},
    };
    const Case node_cases[] = {
        {u"Date", 1},               {u"Sysquote", 12},
        {u"MoveLinkNode", 30},      {u"RecalcDays", 31},
        {u"InitFromID", 39},        {u"InitFromDate", 40},
        {u"OptimizeTerm", 41},      {u"GetCriticalTerm", 42},
        {u"NodeInForwardPath", 43}, {u"NodeInBackwardPath", 44},
        {u"IsLastNode", 45},        {u"NodeInPath", 46},
        {u"IsVisible", 57},         {u"AddHeadingMember", 59},
        {u"GetHalfNodeCode", 63},   {u"ObjectEx", 6},
        {u"BrowserUnknown", 53},
        {u"_dispPoint", DISPID_UNKNOWN},  // a POINT does not travel through automation
    };
    // The fixture builds no group, so one is made here; name lookup needs neither members nor a
    // document.
    auto group = CCommonNode::make();
    ComPtr<IDispatch> group_disp;
    ASSERT_EQ(group->QueryInterface(IID_IDispatch, group_disp.put_void()), S_OK);
    const Case group_cases[] = {
        {u"_NewEnum", DISPID_NEWENUM}, {u"Count", 1},       {u"Add", 2},        {u"Item", 3},
        {u"Document", 4},              {u"InputNode", 5},   {u"AttachNode", 6}, {u"DetachNode", 7},
        {u"Merge", 8},                 {u"IsExist", 9},     {u"Remove", 10},    {u"RemoveAll", 11},
    };
    for (const auto& c : act_cases)
        EXPECT_EQ(id_of(act_disp.get(), c.name), c.id) << "activity " << platform::utf16_to_utf8(c.name);
    for (const auto& c : node_cases)
        EXPECT_EQ(id_of(node_disp.get(), c.name), c.id) << "node " << platform::utf16_to_utf8(c.name);
    for (const auto& c : group_cases)
        EXPECT_EQ(id_of(group_disp.get(), c.name), c.id) << "group " << platform::utf16_to_utf8(c.name);
}

TEST_F(DispatchTest, EmbeddedObjectAndBrowserByName)
{
    // Without an embedded object the activity and the node answer an empty dispatch pointer.
    for (IDispatch* object : {act_disp.get(), node_disp.get()}) {
        // An empty property still has to carry its type: VT_DISPATCH with a null pointer, not an
        // empty variant.
        const platform::Variant embedded = get(object, u"ObjectEx");
        EXPECT_EQ(embedded.get().vt, VT_DISPATCH);
        EXPECT_EQ(embedded.get().pdispVal, nullptr);
        // Only an embeddable object is taken in: the activity itself is none.
        EXPECT_TRUE(FAILED(put(object, u"ObjectEx", platform::Variant(act_disp.get()))));
        EXPECT_EQ(get(object, u"ObjectEx").get().pdispVal, nullptr);
    }
    // The node keeps only a web view as its browser, and lets it go on null.
    EXPECT_TRUE(FAILED(put(node_disp.get(), u"BrowserUnknown", platform::Variant(act_disp.get()))));
    // The refused write has left nothing behind, and the type is VT_UNKNOWN here, unlike ObjectEx.
    const platform::Variant browser = get(node_disp.get(), u"BrowserUnknown");
    EXPECT_EQ(browser.get().vt, VT_UNKNOWN);
    EXPECT_EQ(browser.get().punkVal, nullptr);
    EXPECT_EQ(put(node_disp.get(), u"BrowserUnknown", platform::Variant(static_cast<IUnknown*>(nullptr))), S_OK);
}

TEST_F(DispatchTest, BarAttributesRoundTripByName)
{
    // The script passes a 32-bit number; the property holds a SHORT, so the value is converted on
    // the way in and comes back as VT_I2.
    EXPECT_EQ(put(act_disp.get(), u"BarHeight1", platform::Variant(LONG{120})), S_OK);
    const platform::Variant height = get(act_disp.get(), u"BarHeight1");
    EXPECT_EQ(height.get().vt, VT_I2);
    EXPECT_EQ(height.get().iVal, 120);
    // The member's own range check reaches the script.
    EXPECT_EQ(put(act_disp.get(), u"BarHeight1", platform::Variant(LONG{151})), E_INVALIDARG);
    EXPECT_EQ(get(act_disp.get(), u"BarHeight1").get().iVal, 120);

    // The colours live in the activity's own box, which the first read of the indexed
    // DrawAttribute copies from the layer's.
    ComPtr<IQRect2> box;
    // A real QRect2 stands in for the layer's box, so that there is something to copy from.
    ASSERT_EQ(CoCreateInstance(CLSID_QRect2, nullptr, CLSCTX_INPROC_SERVER, IID_IQRect2, box.put_void()), S_OK);
    layer->box = box;
    VARIANT index = long_arg(0);
    // With a single argument there is no order to reverse. Invoke is called directly because the
    // get helper has no place for an index.
    DISPPARAMS dp{&index, nullptr, 1, 0};
    platform::Variant own;
    ASSERT_EQ(act_disp->Invoke(id_of(act_disp.get(), u"DrawAttribute"), IID_NULL, 0, DISPATCH_PROPERTYGET, &dp,
                               own.put(), nullptr, nullptr),
              S_OK);
    ASSERT_EQ(own.get().vt, VT_UNKNOWN);
    EXPECT_NE(own.get().punkVal, nullptr);
    // The activity must answer a different object from the layer's box; otherwise writing BarFore
    // would recolour the layer's box as well.
    EXPECT_NE(own.get().punkVal, box.get());
    EXPECT_EQ(put(act_disp.get(), u"BarFore", platform::Variant(ULONG{0x00ABCDEF})), S_OK);
    const platform::Variant fore = get(act_disp.get(), u"BarFore");
    EXPECT_EQ(fore.get().vt, VT_UI4);
    EXPECT_EQ(fore.get().ulVal, 0x00ABCDEFu);
}

TEST_F(DispatchTest, DatesTermsAndMethodsByName)
{
    // Dates travel as dates, both ways.
    const platform::Variant date = get(act_disp.get(), u"StartDate");
    EXPECT_EQ(date.get().vt, VT_DATE);
    EXPECT_DOUBLE_EQ(date.get().date, kDay0);
    // The variant is filled by hand so that its type is VT_DATE and not a plain double.
    VARIANT when{};
    when.vt = VT_DATE;
    when.date = kDay0 + 4;
    EXPECT_EQ(put(act_disp.get(), u"EndDate", platform::Variant(when)), S_OK);
    DATE d = 0;
    // The activity's end date belongs to its end node, so the write is checked on the node itself:
    // it moves from kDay0 + 10 to kDay0 + 4.
    end->get_Date(&d);
    EXPECT_DOUBLE_EQ(d, kDay0 + 4);
    EXPECT_EQ(get(node_disp.get(), u"Date").get().vt, VT_DATE);

    // A method with an argument, then its effect read back by name.
    end->put_HorzID(20);
    EXPECT_EQ(call(act_disp.get(), u"ActualSet", {long_arg(10)}), S_OK);
    const platform::Variant ratio = get(act_disp.get(), u"Ratio");
    EXPECT_EQ(ratio.get().iVal, 50);

    // A method whose out-value is its result.
    platform::Variant next;
    // The out-parameter is left out of the argument list and arrives in the result variant.
    EXPECT_EQ(call(act_disp.get(), u"GetNextNodeID", {platform::Variant(SHORT{1}).get()}, next.put()), S_OK);
    LONG expected = 0;
    // The direct call supplies the expected number, so the test does not depend on how nodes are
    // numbered.
    act->GetNextNodeID(1, &expected);
    EXPECT_EQ(next.get().vt, VT_I4);
    EXPECT_EQ(next.get().lVal, expected);

    // Read-only through automation: the end node's number.
    EXPECT_EQ(put(act_disp.get(), u"EndID", platform::Variant(LONG{3})), DISP_E_MEMBERNOTFOUND);

    // A node walk: the end node leads nowhere, the start node does.
    ComPtr<IDispatch> end_disp;
    ASSERT_EQ(end->QueryInterface(IID_IDispatch, end_disp.put_void()), S_OK);
    // S_FALSE is the method's answer for "no", and it has to come through Invoke unchanged and not
    // be flattened to S_OK.
    EXPECT_EQ(call(end_disp.get(), u"IsLastNode", {}), S_OK);
    EXPECT_EQ(call(node_disp.get(), u"IsLastNode", {}), S_FALSE);
    // A named variant, because the argument list copies only the pointer and the reference has to
    // last through the call.
    platform::Variant end_unknown(end->controlling_unknown());
    EXPECT_EQ(call(node_disp.get(), u"NodeInForwardPath", {end_unknown.get()}), S_OK);
}

TEST_F(DispatchTest, OutValuesThroughByReferenceArguments)
{
    // By-reference arguments carry the address of the caller's variable, and the method writes
    // straight through it. The variable's type has to match the VT_BYREF tag: a SHORT for VT_I2,
    // an IUnknown* for VT_UNKNOWN.
    SHORT mode = 7;
    IUnknown* object = nullptr;
    VARIANT args[4]{};
    args[0] = long_arg(1);
    args[1] = long_arg(2);
    args[2].vt = VT_BYREF | VT_I2;
    args[2].piVal = &mode;
    args[3].vt = VT_BYREF | VT_UNKNOWN;
    args[3].ppunkVal = &object;
    // Nothing is hit at point (1, 2): the call answers S_FALSE and the object pointer stays null.
    EXPECT_EQ(call(act_disp.get(), u"HitTest", {args[0], args[1], args[2], args[3]}), S_FALSE);
    EXPECT_EQ(object, nullptr);

    // The critical term from the start node to the end node.
    LONG need = -1, work = -1, error = -1;
    IUnknown* acts = nullptr;
    platform::Variant target(end->controlling_unknown());
    VARIANT outs[4]{};
    outs[0].vt = VT_BYREF | VT_I4;
    outs[0].plVal = &need;
    outs[1].vt = VT_BYREF | VT_I4;
    outs[1].plVal = &work;
    outs[2].vt = VT_BYREF | VT_UNKNOWN;
    outs[2].ppunkVal = &acts;
    outs[3].vt = VT_BYREF | VT_I4;
    outs[3].plVal = &error;
    // One input and four outputs, listed in the method's own parameter order; the call helper
    // reverses them.
    EXPECT_EQ(call(node_disp.get(), u"GetCriticalTerm", {target.get(), outs[0], outs[1], outs[2], outs[3]}), S_OK);
    LONG want_need = 0, want_work = 0, want_error = 0;
    ComPtr<IUnknown> want_acts;
    // The same question asked directly gives the expected numbers, so the test checks the
    // transport and not the calculation.
    ASSERT_EQ(start->GetCriticalTerm(end->controlling_unknown(), &want_need, &want_work, want_acts.put(), &want_error),
              S_OK);
    EXPECT_EQ(need, want_need);
    EXPECT_EQ(work, want_work);
    EXPECT_EQ(error, want_error);
    EXPECT_NE(acts, nullptr);
    // The reference handed out through the by-reference argument belongs to the caller, and a
    // plain pointer does not release it.
    if (acts) acts->Release();
}

}  // namespace
}  // namespace schedra_test
