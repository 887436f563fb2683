// The document's settings: value ranges and which setters mark the document changed, the
// identifier text, the time-scale check, header and footer rows, the display mode taken from
// the print form's calendar rows, the extension strings, the older-format table, date-line
// colours, drawing defaults and the totals over the layers.
#include <calrest/iwmaster.h>
#include <chronoruler/ids.h>
#include <chronoruler/iqtimescale.h>
#include <functional>
#include <penline/ids.h>
#include <penline/iqrect2.h>
#include <platform/text/convert.h>
#include <presetta/iveltadrawattr.h>
#include <presetta/iveltasystem.h>
#include <regex>
#include <schedra/iprojact.h>
#include <schedra/iprojacts.h>
#include <schedra/iprojtotals.h>
#include <spanset/iprojtemplate.h>
#include <sysquote/ids.h>
#include <sysquote/iqsysquote.h>
#include <templex/iveltametaform.h>

#include "planwork_fixture.h"
#include "real_form.h"
#include "proj_act.h"
#include "proj_layers.h"
#include "proj_node.h"

namespace schedra_test {
namespace {

using PlanworkProperties = PlanworkFixture;

// One document runs through the whole table in order, so a row starts from what the earlier rows
// left behind. The result code and the changed mark are checked separately, because several
// setters answer S_OK without marking the document.
TEST_F(PlanworkProperties, SettersCheckTheirRangesAndMarkTheDocument)
{
    auto doc = new_document();
    // The marks field is the state of the changed mark after the call, not whether the value was
    // stored: a radius of 50 is stored and still leaves the document unmarked.
    struct Case {
        const char* what;
        std::function<HRESULT(IPlanwork*)> set;
        HRESULT expected;
        bool marks;
    };
    // Limits are tried from both sides: font sizes 6 and 120 are taken while 5 and 121 are
    // refused, and radii 3 and 50 are taken while 2 and 51 are refused. The size -9 shows that the
    // lower limit of 6 does not shut out negative sizes. The two permanent rows depend on their
    // order: 0 is the value already held and answers S_FALSE, then 1 is a real change.
    const Case cases[] = {
        {"font 5", [](IPlanwork* d) { return d->put_ScreenFontSize(5); }, E_INVALIDARG, false},
        {"font 6", [](IPlanwork* d) { return d->put_ScreenFontSize(6); }, S_OK, true},
        {"font 120", [](IPlanwork* d) { return d->put_ScreenFontSize(120); }, S_OK, true},
        {"font 121", [](IPlanwork* d) { return d->put_ScreenFontSize(121); }, E_INVALIDARG, false},
        {"font -9", [](IPlanwork* d) { return d->put_ScreenFontSize(-9); }, S_OK, true},
        {"radius 2", [](IPlanwork* d) { return d->put_NodeRadius(2); }, E_INVALIDARG, false},
        {"radius 3", [](IPlanwork* d) { return d->put_NodeRadius(3); }, S_OK, false},
        {"radius 50", [](IPlanwork* d) { return d->put_NodeRadius(50); }, S_OK, false},
        {"radius 51", [](IPlanwork* d) { return d->put_NodeRadius(51); }, E_INVALIDARG, false},
        {"view mode 3", [](IPlanwork* d) { return d->put_ViewMode(3); }, E_INVALIDARG, false},
        {"line shape 6", [](IPlanwork* d) { return d->put_DefLineShape(6); }, S_OK, true},
        {"line shape 7", [](IPlanwork* d) { return d->put_DefLineShape(7); }, E_INVALIDARG, false},
        {"line style 3", [](IPlanwork* d) { return d->put_DefLineStyle(3); }, S_OK, true},
        {"line style 6", [](IPlanwork* d) { return d->put_DefLineStyle(6); }, E_INVALIDARG, false},
        {"permanent same", [](IPlanwork* d) { return d->put_IsPermanent(0); }, S_FALSE, false},
        {"permanent new", [](IPlanwork* d) { return d->put_IsPermanent(1); }, S_OK, true},
        {"holiday colour", [](IPlanwork* d) { return d->put_Holiday_Color(0x123456); }, S_OK, false},
        {"auto relocate", [](IPlanwork* d) { return d->put_IsAutoRelocate(0); }, S_OK, false},
        {"date line", [](IPlanwork* d) { return d->put_DateLine1_Color(0x10); }, S_OK, false},
        {"prev month", [](IPlanwork* d) { return d->put_IsPrevMonth(2); }, S_OK, true},
    };
    for (const Case& c : cases) {
        // The mark is cleared before each row, otherwise one marking setter would make the
        // following rows that expect no mark fail.
        clean(doc.get());
        EXPECT_EQ(c.set(doc.get()), c.expected) << c.what;
        EXPECT_EQ(dirty(doc.get()), c.marks) << c.what;
    }
    // For the shape, the style and the radius the refused value came after the accepted one, so
    // reading 6, 3 and 50 here also shows that a refused value is not stored.
    SHORT v = 0;
    doc->get_ScreenFontSize(&v);
    EXPECT_EQ(v, -9);
    doc->get_DefLineShape(&v);
    EXPECT_EQ(v, 6);
    doc->get_DefLineStyle(&v);
    EXPECT_EQ(v, 3);
    doc->get_NodeRadius(&v);
    EXPECT_EQ(v, 50);
    auto attrs = part(doc.get(), IID_IVeltaDrawAttr).query<IVeltaDrawAttr>();
    ASSERT_TRUE(attrs);
    attrs->get_NodeRadius(&v);
    EXPECT_EQ(v, 50);  // the drawing attributes keep the radius
    // A null out pointer has to be answered with an error instead of being written through.
    EXPECT_EQ(doc->get_NodeRadius(nullptr), E_INVALIDARG);
}

TEST_F(PlanworkProperties, TheIdentifierIsInRegistryForm)
{
    auto doc = new_document();
    platform::Bstr id;
    ASSERT_EQ(doc->get_DocumentGUID(id.put()), S_OK);
    const std::string text = common::BstrToUtf8(id.get());
    // The 38 characters are 32 hexadecimal digits, 4 hyphens and 2 braces.
    EXPECT_EQ(text.size(), 38u);
    // The match covers the whole text and admits upper-case digits only, so lower-case output or a
    // missing brace fails.
    EXPECT_TRUE(
        std::regex_match(text, std::regex("\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}")))
        << text;
}

// A time scale starting on `start` and running `days` days.
ComPtr<IQTimeScale> time_scale(DATE start, LONG days)
{
    ComPtr<IQTimeScale> scale;
    CoCreateInstance(CLSID_QTimeScale, nullptr, CLSCTX_INPROC_SERVER, IID_IQTimeScale, scale.put_void());
    EXPECT_TRUE(scale);
    scale->put_StartDate(start);
    // The end is the start plus the days, so a start of 45340 with 30 days ends on 45370.
    scale->put_EndDate(start + days);
    return scale;
}

TEST_F(PlanworkProperties, ATimeScaleMustHoldTheLayersDates)
{
    auto doc = new_document();
    auto layer = add_layer(doc.get());
    ASSERT_TRUE(layer);
    // One node on 1 March 2024 (45352).
    auto node = schedra::CProjNode::make();
    node->put_Layer(layer.get());
    node->put_Date(45352);
    IUnknown* n = node->controlling_unknown();
    // The raw pointer goes into the variant with a reference of its own, separate from the one
    // that the local holder drops when the test ends.
    n->AddRef();
    ComPtr<IUnknown> nodes;
    layer->get_Nodes(nodes.put());
    nodes.query<IProjNodes>()->Add(pointer_variant(n));

    ComPtr<IUnknown> before;
    doc->get_TimeScale(before.put());
    // This scale runs from 45360 to 45390 and begins eight days after the node's date. It must be
    // refused, and the scale held before has to stay in place, which the pointer comparison below
    // shows.
    auto too_late = time_scale(45360, 30);
    EXPECT_EQ(doc->put_TimeScale(too_late.get()), E_FAIL);
    ComPtr<IUnknown> now;
    doc->get_TimeScale(now.put());
    EXPECT_EQ(now.get(), before.get());

    // This one runs from 45340 to 45370 and so holds the node's date of 45352.
    auto holding = time_scale(45340, 30);
    EXPECT_EQ(doc->put_TimeScale(holding.get()), S_OK);
    // The holder is emptied first, so that a getter which wrote nothing could not pass the earlier
    // scale off as its answer.
    now = nullptr;
    doc->get_TimeScale(now.put());
    EXPECT_TRUE(same(now.get(), holding.get()));
    // Null is an accepted value, while an object that is not a time scale, here a layer, is
    // refused for its missing interface.
    EXPECT_EQ(doc->put_TimeScale(nullptr), S_OK);
    EXPECT_EQ(doc->put_TimeScale(layer.get()), E_NOINTERFACE);
}

// An object that aggregates a document and answers the sheet's item-row count itself.
PLATFORM_INTERFACE(ISheetOuter, IUnknown, "7E5A0101-0000-4000-8000-000000000101"){};
// It plays the outer object of a COM aggregation: the sheet interface is answered here, with only
// the row count filled in, and other interfaces are passed on to the document inside. A test can
// thus set the row count that the document's position checks go by.
class SheetOuter final : public platform::ComObject<SheetOuter, ISheetOuter, schedra::QSheetDCNotImpl<IQSheetDC>> {
public:
    HRESULT get_ItemCount(SHORT* pVal) override { return *pVal = rows, S_OK; }
    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        // The request goes to the inner object's own unknown. Under aggregation the inner object's
        // other interfaces hand QueryInterface back to the outer one, so asking through one of
        // them would come round to this method again.
        return platform::delegate_query(inner.get(), riid, ppv);
    }
    void final_release() override
    {
        // The inner object is missing if its creation failed, hence the test before the query.
        // Init needs a document that still lives, so it comes before the reference is dropped.
        if (auto doc = inner ? inner.query<IPlanwork>() : ComPtr<IPlanwork>()) doc->Init(1);
        inner = nullptr;
    }
    ComPtr<IUnknown> inner;
    SHORT rows = 6;
};

TEST_F(PlanworkProperties, HeaderAndFooterPositionsFollowTheItemRows)
{
    auto plain = new_document();
    EXPECT_EQ(plain->put_PrintHeaderPosition(1), E_INVALIDARG);  // no item rows yet
    EXPECT_EQ(plain->put_PrintFooterPosition(1), E_INVALIDARG);

    auto outer = SheetOuter::make();
    // When an outer object is given, COM allows only IID_IUnknown to be asked for at creation.
    // What comes back is the inner object's own unknown, which the outer object must keep for
    // forwarding.
    ASSERT_EQ(CoCreateInstance(CLSID_Planwork, static_cast<ISheetOuter*>(outer.get()), CLSCTX_INPROC_SERVER,
                               IID_IUnknown, outer->inner.put_void()),
              S_OK);
    auto doc = outer->inner.query<IPlanwork>();
    doc->put_ViewMode(1);
    doc->Init(0);
    // With six item rows, -2 and 7 both lie outside the range and 5 lies inside it.
    EXPECT_EQ(doc->put_PrintHeaderPosition(-2), E_INVALIDARG);
    EXPECT_EQ(doc->put_PrintHeaderPosition(7), E_INVALIDARG);
    EXPECT_EQ(doc->put_PrintHeaderPosition(5), S_OK);
    // The footer is asked to go to 2 while the header stands at 5. The call succeeds but 5 is what
    // reads back, so S_OK does not mean that the value was kept as given.
    EXPECT_EQ(doc->put_PrintFooterPosition(2), S_OK);
    SHORT footer = 0;
    doc->get_PrintFooterPosition(&footer);
    EXPECT_EQ(footer, 5);  // never above the header
    // The value -1 is exempt from the rule that ties the footer to the header: it reads back as -1
    // although the header is still at 5.
    EXPECT_EQ(doc->put_PrintFooterPosition(-1), S_OK);
    doc->get_PrintFooterPosition(&footer);
    EXPECT_EQ(footer, -1);
    // The parts hold the container they reach the document through: let go before it goes.
    doc->Init(1);
}

// The meta form's default form, its options taken from a new system object, with its calendar
// rows of the kinds given.
ComPtr<ITablonDocument> form_with_rows(std::initializer_list<SHORT> kinds)
{
    auto form = default_print_form();
    ComPtr<IUnknown> meta;
    if (form) form->get_MetaClass(meta.put());
    ComPtr<IUnknown> system;
    EXPECT_EQ(CoCreateInstance(CLSID_VeltaSystem, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, system.put_void()), S_OK);
    if (auto options = meta ? meta.query<IVeltaMetaForm>() : ComPtr<IVeltaMetaForm>()) {
        EXPECT_EQ(options->InitOptions(system.get()), S_OK);
    }
    auto set = meta ? meta.query<IQCalSet>() : ComPtr<IQCalSet>();
    EXPECT_TRUE(set);
    // The failure is already recorded, so the form goes back as it is and the given kinds have no
    // effect on it.
    if (!set) return form;
    // The rows that the form came with are removed so that only the given kinds count. An empty
    // list therefore leaves a calendar set without rows.
    set->RemoveAll();
    for (SHORT kind : kinds) {
        platform::Bstr format(u"");
        set->Add(kind, format.get(), 0);
    }
    return form;
}

TEST_F(PlanworkProperties, TheDisplayModeFollowsTheFinestCalendarRow)
{
    auto doc = new_document();
    struct Case {
        std::initializer_list<SHORT> kinds;
        SHORT mode;
    };
    // The highest kind decides wherever it stands in the list: 13 comes first in {13, 2} and still
    // gives mode 6, and {2, 7} gives mode 0 because of the 7. A set without rows gives 4, the same
    // as a highest kind of 1. The modes do not rise with the kinds: highest kinds 1, 2, 4, 5, 7,
    // 12 and 13 give 4, 3, 2, 1, 0, 5 and 6.
    const Case cases[] = {{{}, 4},  {{0, 1}, 4}, {{1, 2}, 3},  {{2, 4}, 2},
                          {{5}, 1}, {{2, 7}, 0}, {{7, 12}, 5}, {{13, 2}, 6}};
    for (const Case& c : cases) {
        auto form = form_with_rows(c.kinds);
        ASSERT_EQ(doc->put_Form(form.get()), S_OK);
        // The start value lies outside the expected modes, since 0 is a real answer and a getter
        // that wrote nothing could otherwise pass for it.
        SHORT mode = -1;
        doc->get_DispMode(&mode);
        // The message shows -1 for the empty list, whose begin must not be dereferenced.
        EXPECT_EQ(mode, c.mode) << "first kind " << (c.kinds.size() ? *c.kinds.begin() : -1);
    }
    // Something that is no form changes nothing.
    ComPtr<IUnknown> before;
    doc->get_Form(before.put());
    // The layer list serves as a valid object that is no form.
    EXPECT_EQ(doc->put_Form(layers(doc.get()).get()), E_NOINTERFACE);
    ComPtr<IUnknown> after;
    doc->get_Form(after.put());
    EXPECT_EQ(before.get(), after.get());
    EXPECT_TRUE(part(doc.get(), IID_IQCalSet));
}

TEST_F(PlanworkProperties, ExtensionStringsAreFoundAddedAndCarriedToANewForm)
{
    auto doc = new_document();
    auto form = form_with_rows({7});
    ASSERT_EQ(doc->put_Form(form.get()), S_OK);
    auto strings = part(doc.get(), IID_IQSysquote).query<IQSysquote>();
    ASSERT_TRUE(strings);
    SHORT ext_min = 0, ext_max = 0, sys_min = 0, sys_max = 0;
    // Both ranges are read before anything is added, because the number expected for the new
    // string is worked out from these old upper ends.
    strings->GetExtRange(&ext_min, &ext_max);
    strings->GetSystemRange(&sys_min, &sys_max);

    platform::Bstr name(u"発注者"), text(u"東都建設");
    SHORT id = 0;
    // An unknown name is no error: the answer is S_FALSE, and the number is set to -1 rather than
    // left at its earlier 0.
    EXPECT_EQ(doc->get_ExtID(name.get(), &id), S_FALSE);
    EXPECT_EQ(id, -1);
    clean(doc.get());
    ASSERT_EQ(doc->_SetFormSysquote(name.get(), text.get()), S_OK);
    EXPECT_TRUE(dirty(doc.get()));
    ASSERT_EQ(doc->get_ExtID(name.get(), &id), S_OK);
    SHORT new_max = 0;
    strings->GetExtRange(&ext_min, &new_max);
    // The new string is numbered one past the larger of the two old upper ends, so it clashes with
    // neither range. With ends of 20 and 30, for example, it would get 31.
    EXPECT_EQ(new_max, std::max(ext_max, sys_max) + 1);
    platform::Bstr format, value;
    strings->get_ExtFormat(new_max, format.put());
    strings->get_ExtText(new_max, value.put());
    // The name is stored as the format, followed by a space and the place for the text, while the
    // text itself is kept separately as the value.
    EXPECT_EQ(std::u16string(format.get()), u"発注者 %s");
    EXPECT_EQ(std::u16string(value.get()), u"東都建設");

    // Setting it again replaces the text; a new form takes the old form's strings over.
    platform::Bstr other(u"西都建設");
    ASSERT_EQ(doc->_SetFormSysquote(name.get(), other.get()), S_OK);
    auto next = form_with_rows({7});
    ASSERT_EQ(doc->put_Form(next.get()), S_OK);
    auto carried = part(doc.get(), IID_IQSysquote).query<IQSysquote>();
    // The strings object has to be a different one, otherwise the text read below might still come
    // from the old form.
    ASSERT_NE(carried.get(), strings.get());
    // The number is looked up again by name in the new form instead of reusing the one found in
    // the old form.
    ASSERT_EQ(doc->get_ExtID(name.get(), &id), S_OK);
    platform::Bstr moved;
    carried->get_ExtText(id, moved.put());
    EXPECT_EQ(std::u16string(moved.get()), u"西都建設");
}

TEST_F(PlanworkProperties, DateLineColoursReachTheCalendarSetAndTheDrawingAttributes)
{
    auto doc = new_document();
    auto form = form_with_rows({7});
    doc->put_Form(form.get());
    // The calendar set comes from the form's meta class, so the form has to be in place before the
    // set is asked for.
    auto set = part(doc.get(), IID_IQCalSet).query<IQCalSet>();
    auto attrs = part(doc.get(), IID_IVeltaDrawAttr).query<IVeltaDrawAttr>();
    ASSERT_TRUE(set && attrs);
    doc->put_DateLine1_Color(0x0000AA);
    doc->put_DateLine2_Color(0x00BB00);
    OLE_COLOR c = 0;
    set->get_DateLine1_Color(&c);
    EXPECT_EQ(c, 0x0000AAu);
    attrs->get_DateLine1(&c);
    EXPECT_EQ(c, 0x0000AAu);
    attrs->get_DateLine2(&c);
    EXPECT_EQ(c, 0x00BB00u);
    // Changing only the drawing attributes makes the two parts disagree, 0x111111 against
    // 0x00BB00, and so reveals which of them the document's getter reads.
    attrs->put_DateLine2(0x111111);
    doc->get_DateLine2_Color(&c);
    EXPECT_EQ(c, 0x00BB00u);  // the calendar set answers first
}

// The draw objects of a real form take the table's object version: a line and an object frame
// (type 10) holding nothing.
TEST_F(PlanworkProperties, FormatVersionsFollowTheTable)
{
    auto doc = new_document();
    auto* d = impl(doc.get());
    auto form = new_print_form();
    ASSERT_TRUE(form);
    std::vector<ComPtr<IQDrawObj>> objects;
    for (SHORT type : {10, 0}) {
        ComPtr<IQDrawObj> object;
        ASSERT_EQ(CoCreateInstance(CLSID_QDrawObj, nullptr, CLSCTX_INPROC_SERVER, IID_IQDrawObj, object.put_void()),
                  S_OK);
        object->put_Type(type);
        object->AddRef();  // the form takes a reference over
        ASSERT_EQ(form->Add(object.get()), S_OK);
        // The test keeps its own references, so the versions can be read from the objects directly
        // after each change of format.
        objects.push_back(object);
    }
    d->set_form(form.get(), nullptr);
    struct Case {
        SHORT rev;
        LONG version;
        SHORT objects;
    };
    // An unknown edition (100) changes nothing, so it follows the row before it.
    const Case cases[] = {{205, 12, 0}, {100, 12, 0}, {110, 11, 0}, {61, 6, 0}, {0, 13, 1}};
    // The rows must run in this order: edition 100 expects 12 only because 205 came just before
    // it, and placed after 110 it would have to expect 11. The last row is the only one that moves
    // the draw objects to version 1, so it also shows that they are updated on a later call.
    for (const Case& c : cases) {
        EXPECT_EQ(doc->SetFormatID(c.rev), S_OK);
        EXPECT_EQ(d->format_version(), c.version) << c.rev;
        for (const auto& object : objects) {
            // The start value is neither of the expected versions, so a getter that writes nothing
            // is noticed.
            SHORT version = -1;
            object->get_ObjVersion(&version);
            EXPECT_EQ(version, c.objects) << c.rev;
        }
    }
    // The form was set straight on the implementation rather than through put_Form, and it is
    // taken off the same way before the local references go.
    d->set_form(nullptr, nullptr);
}

// The project's picture is its print form's own; without a form there is none, and the project
// answers the failure.
TEST_F(PlanworkProperties, TheSvgIsThePrintFormsOwn)
{
    auto doc = new_document();
    platform::Bstr none;
    EXPECT_EQ(doc->get_Svg(none.put()), E_FAIL);
    EXPECT_FALSE(none.get());
    auto form = print_form_with_area(RECT{100, 50, 700, 450}, {3640, 2570});
    ASSERT_EQ(doc->put_Form(form.get()), S_OK);
    platform::Bstr own, through;
    // The form's own picture is read only after the form has been given to the document, so both
    // readings are of the same state.
    ASSERT_EQ(form->get_Svg(own.put()), S_OK);
    ASSERT_EQ(doc->get_Svg(through.put()), S_OK);
    EXPECT_EQ(through.view(), own.view());
    // The equality above would also hold for two empty strings. Finding the paper width of 3640
    // given to this form shows that a real picture came through.
    EXPECT_NE(through.view().find(u"width=\"3640\""), std::u16string_view::npos);
}

TEST_F(PlanworkProperties, SystemObjectAndSubMasterDefaults)
{
    auto doc = new_document();
    SHORT id = 0;
    EXPECT_EQ(doc->get_SubMasterID(&id), S_OK);
    // A layer list is no system object, so it is refused, and the refused call must not leave
    // anything behind as the system object.
    EXPECT_EQ(doc->SetSystemUnknown(layers(doc.get()).get()), E_NOINTERFACE);
    EXPECT_FALSE(part(doc.get(), IID_IVeltaSystem));
    ComPtr<IUnknown> system;
    ASSERT_EQ(CoCreateInstance(CLSID_VeltaSystem, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, system.put_void()),
              S_OK);
    EXPECT_EQ(doc->SetSystemUnknown(system.get()), S_OK);
    EXPECT_TRUE(same(part(doc.get(), IID_IVeltaSystem).get(), system.get()));
    EXPECT_TRUE(part(doc.get(), IID_IProjTemplate));
}

// It keeps the numbers in the order they arrive, so a test can compare the whole sequence or just
// the last notice. Requests to edit are granted with S_OK.
class PropertiesSink final : public platform::ComObject<PropertiesSink, IPropertyNotifySink> {
public:
    HRESULT OnChanged(DISPID id) override { return seen.push_back(id), S_OK; }
    HRESULT OnRequestEdit(DISPID) override { return S_OK; }
    std::vector<DISPID> seen;
};

TEST_F(PlanworkProperties, ReleaseNoticeAndDefaultFonts)
{
    auto doc = new_document();
    auto sink = PropertiesSink::make();
    auto container = part(doc.get(), IID_IConnectionPointContainer).query<IConnectionPointContainer>();
    ComPtr<IConnectionPoint> point;
    ASSERT_EQ(container->FindConnectionPoint(IID_IPropertyNotifySink, point.put()), S_OK);
    DWORD cookie = 0;
    point->Advise(static_cast<IPropertyNotifySink*>(sink.get()), &cookie);
    EXPECT_EQ(doc->NotifyRelease(), S_OK);
    // The whole list is compared, so the release notice must be sent exactly once and nothing else
    // with it.
    EXPECT_EQ(sink->seen, std::vector<DISPID>{-2});
    EXPECT_EQ(doc->SetSystemDefaultFont(), S_FALSE);  // no system object
    EXPECT_EQ(doc->SetFileDefaultFont(), S_OK);
    // Only the last notice is compared here, so others may come before it. The number -1 is
    // DISPID_UNKNOWN, which tells a property sink that more than one property may have changed.
    EXPECT_EQ(sink->seen.back(), -1);
    // The connection point holds the sink until the cookie is given back.
    point->Unadvise(cookie);
}

// An activity of the layer with the figures the totals read.
void add_act(IProjLayer* layer, SHORT line_style, LONG work, LONG term, LONG term_without, LONG across, SHORT ratio,
             DOUBLE cost)
{
    auto act = schedra::CProjAct::make();
    act->put_Layer(layer);
    act->put_LineStyle(line_style);
    act->put_Work(work);
    act->put_Term(term);
    act->put_TermWithoutHoliday(term_without);
    act->put_IsAccrossHoliday(across);
    act->put_Ratio(ratio);
    act->put_Cost(cost);
    IUnknown* a = act->controlling_unknown();
    // This reference accompanies the raw pointer into the list, as the local holder gives up its
    // own on return.
    a->AddRef();
    ComPtr<IUnknown> acts;
    layer->get_Activities(acts.put());
    acts.query<IProjActs>()->Add(pointer_variant(a));
}

TEST_F(PlanworkProperties, TotalsSumTheActivitiesOfEveryLayer)
{
    auto doc = new_document();
    auto first = add_layer(doc.get());
    auto second = add_layer(doc.get());
    // The first layer's work is 0 + 2 + 3 = 5 and the second adds 5. The ratio is a percentage, so
    // 50 counts half of the work and of the cost.
    add_act(first.get(), 1, 0, 9, 9, 0, 50, 0);  // a dummy without work
    add_act(first.get(), 1, 2, 4, 3, 0, 50, 0);
    add_act(first.get(), 0, 3, 10, 7, 1, 50, 1000);
    add_act(second.get(), 0, 5, 6, 6, 0, 33, 1000.5);
    LONG work = 0, rated_work = 0;
    DOUBLE cost = 0, rated_cost = 0;
    first->get_TotalWork(&work);
    first->get_RatedWork(&rated_work);
    EXPECT_EQ(work, 5);
    EXPECT_EQ(rated_work, 1 + 2);  // 1 and 1.5 rounded away from zero
    second->get_RatedCost(&rated_cost);
    // Unlike rated work, rated cost keeps its fraction: 33 percent of 1000.5 is 330.165.
    EXPECT_DOUBLE_EQ(rated_cost, 33 * 1000.5 * 0.01);

    doc->get_TotalWork(&work);
    doc->get_TotalCost(&cost);
    doc->get_RatedCost(&rated_cost);
    // The project adds up its layers: work is 5 + 5, cost is 1000 + 1000.5, and rated cost is 500
    // + 330.165 = 830.165.
    EXPECT_EQ(work, 10);
    EXPECT_DOUBLE_EQ(cost, 2000.5);
    EXPECT_DOUBLE_EQ(rated_cost, 500 + 33 * 1000.5 * 0.01);

    // All six at once, of the project and of a layer, are the values each total gives alone.
    const auto expect_six = [](auto* holder) {
        ProjTotals all, each;
        // A failed assertion leaves only this lambda, so the other holder is still checked.
        ASSERT_EQ(ComPtr<IUnknown>(holder).template query<IProjTotals>()->GetTotals(&all), S_OK);
        holder->get_TotalTerm(&each.TotalTerm);
        holder->get_RatedTerm(&each.RatedTerm);
        holder->get_TotalWork(&each.TotalWork);
        holder->get_RatedWork(&each.RatedWork);
        holder->get_TotalCost(&each.TotalCost);
        holder->get_RatedCost(&each.RatedCost);
        EXPECT_EQ(all.TotalTerm, each.TotalTerm);
        EXPECT_EQ(all.RatedTerm, each.RatedTerm);
        EXPECT_EQ(all.TotalWork, each.TotalWork);
        EXPECT_EQ(all.RatedWork, each.RatedWork);
        // The costs are floating-point values compared for exact equality. GetTotals must
        // therefore add them up as the single getters do, since another order of summing could
        // differ in the last bits.
        EXPECT_EQ(all.TotalCost, each.TotalCost);
        EXPECT_EQ(all.RatedCost, each.RatedCost);
    };
    expect_six(doc.get());
    expect_six(first.get());
}

// An activity without a box of its own counts with the line style its layer shows (a dummy
// without work has no term) and keeps the copy of that box that reading its style makes; an
// activity listed in one layer but set to another counts with the other's, and the walk comes
// back to the first layer's box after it.
TEST_F(PlanworkProperties, TotalsReadEachActivityWithTheBoxOfItsOwnLayer)
{
    auto doc = new_document();
    auto first = add_layer(doc.get());
    auto second = add_layer(doc.get());
    // The box is set as the layer's drawing attribute 0, from which activities without a box of
    // their own take their line style.
    const auto give_box = [](IProjLayer* layer, SHORT style) {
        ComPtr<IQRect2> box;
        ASSERT_EQ(CoCreateInstance(CLSID_QRect2, nullptr, CLSCTX_INPROC_SERVER, IID_IQRect2, box.put_void()), S_OK);
        box->put_LineStyle(style);
        ASSERT_EQ(layer->put_DrawAttribute(0, box.get()), S_OK);
    };
    // The two styles make the same figures count differently: an activity without work has no term
    // under style 1 but keeps its term under style 0.
    give_box(first.get(), 1);
    give_box(second.get(), 0);
    ComPtr<IUnknown> nodes, acts;
    first->get_Nodes(nodes.put());
    first->get_Activities(acts.put());
    const auto node_on = [&](DATE date) {
        auto node = schedra::CProjNode::make();
        node->put_Layer(first.get());
        node->put_Date(date);
        IUnknown* n = node->controlling_unknown();
        n->AddRef();
        nodes.query<IProjNodes>()->Add(pointer_variant(n));
        // The pointer is returned without a further reference for the caller. The one added above
        // keeps the node alive after the local holder is gone.
        return n;
    };
    // Listed in the first layer, set to `layer`, without a box of its own.
    const auto act_of = [&](IProjLayer* layer, LONG work, LONG days) {
        auto act = schedra::CProjAct::make();
        act->put_Layer(layer);
        act->put_StartNode(node_on(45352));
        act->put_EndNode(node_on(45352 + days));
        // The term is not set by hand here but worked out from the two nodes, so both must be in
        // place before this call.
        act->RecalcDays();
        act->put_Work(work);
        IUnknown* a = act->controlling_unknown();
        a->AddRef();
        acts.query<IProjActs>()->Add(pointer_variant(a));
        return act;
    };
    // The order of these four matters. The activity set to the second layer stands between
    // activities of the first, so the last dummy shows whether the walk has returned to the first
    // layer's box. Had it stayed with the second layer's style 0, the term of the last dummy would
    // be added to the total.
    const auto dummy = act_of(first.get(), 0, 3);
    const auto counted = act_of(first.get(), 2, 4);
    const auto other = act_of(second.get(), 0, 5);
    const auto dummy_after = act_of(first.get(), 0, 6);

    LONG counted_term = 0, other_term = 0, counted_work = 0;
    counted->get_Term(&counted_term);
    other->get_Term(&other_term);
    counted->get_Work(&counted_work);
    // The two terms must be positive and different, otherwise a total that left one out or counted
    // one twice could still match their sum.
    ASSERT_GT(counted_term, 0);
    ASSERT_GT(other_term, counted_term);
    ProjTotals totals;
    ASSERT_EQ(first.query<IProjTotals>()->GetTotals(&totals), S_OK);
    EXPECT_EQ(totals.TotalTerm, counted_term + other_term);
    EXPECT_EQ(totals.TotalWork, counted_work);
    for (const auto& act : {dummy, dummy_after}) {
        // No step above gave these activities a box, so one found here was made while the totals
        // were read. Its style of 1 identifies the first layer's box, as the second layer's has 0.
        ComPtr<IQRect2> own = act->draw_attributes().box1;
        ASSERT_TRUE(own);
        SHORT style = 0;
        own->get_LineStyle(&style);
        EXPECT_EQ(style, 1);
    }
}

}  // namespace
}  // namespace schedra_test

namespace schedra_test {
namespace {

// Scripts and the stock pages reach every member of the document by name, under the
// interface's own numbering; the font and text-colour properties are typed so that the stock
// pages find them.
TEST_F(PlanworkProperties, EveryMemberAnswersByNameUnderItsNumber)
{
    auto doc = new_document();
    ComPtr<IDispatch> disp;
    ASSERT_EQ(doc->QueryInterface(IID_IDispatch, disp.put_void()), S_OK);
    const struct {
        const char16_t* name;
        DISPID id;
    } cases[] = {
        {u"Init", 1},           {u"Layers", 14},           {u"Name", 25},           {u"ActivityFontColor", 27},
        {u"CalFontColor", 28},  {u"ItemFontColor", 29},    {u"ActivityFont", 55},   {u"CalFont", 56},
        {u"ItemFont", 57},      {u"ShowProperty", 88},     {u"SetSystemUnknown", 99}, {u"NotifyRelease", 100},
        {u"_checkXDC", 101},    {u"CanOptimize", 107},     {u"GetActualDateRange", 136},
        {u"ObjectActivate", 141}, {u"ObjectEx", 144},      {u"DoPaste", 148},
    };
    for (const auto& c : cases) {
        // GetIDsOfNames takes an array of non-const strings although it only reads them, hence the
        // cast.
        LPOLESTR names[] = {const_cast<LPOLESTR>(c.name)};
        DISPID id = DISPID_UNKNOWN;
        EXPECT_EQ(disp->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK) << platform::utf16_to_utf8(c.name);
        EXPECT_EQ(id, c.id) << platform::utf16_to_utf8(c.name);
    }
    // Every member is listed once: the type information names 148 distinct numbers.
    ComPtr<ITypeInfo> info;
    ASSERT_EQ(disp->GetTypeInfo(0, 0, info.put()), S_OK);
    // Each number in the range must have a name, so a gap in the numbering fails at that number.
    // When a member is added, the upper end has to move with it.
    for (DISPID id = 1; id <= 148; ++id) {
        BSTR raw = nullptr;
        UINT count = 0;
        EXPECT_EQ(info->GetNames(id, &raw, 1, &count), S_OK) << id;
        // The string stays null when the lookup fails, and SysFreeString accepts null, so no check
        // is needed before freeing.
        SysFreeString(raw);
    }
    // The stock pages see fonts and colours as such.
    const auto colours = platform::list_dispatch_properties(disp.get(), platform::disp_color);
    const auto fonts = platform::list_dispatch_properties(disp.get(), platform::disp_font);
    std::vector<std::u16string> colour_names, font_names;
    for (const auto& p : colours) colour_names.push_back(p.name);
    for (const auto& p : fonts) font_names.push_back(p.name);
    // The fonts are compared as a complete list in order, so a further font property would fail
    // here. The colours are only searched for the three names, so others may stand beside them.
    EXPECT_EQ(font_names, (std::vector<std::u16string>{u"ActivityFont", u"CalFont", u"ItemFont"}));
    for (const char16_t* name : {u"ActivityFontColor", u"CalFontColor", u"ItemFontColor"})
        EXPECT_NE(std::find(colour_names.begin(), colour_names.end(), name), colour_names.end());

    // A colour travels through Invoke.
    DISPID id = DISPID_UNKNOWN;
    ASSERT_EQ(platform::dispatch_get_id(disp.get(), u"CalFontColor", &id), S_OK);
    VARIANT red{};
    red.vt = VT_UI4;
    // An OLE_COLOR keeps red in its lowest byte, so 0x0000FF is pure red.
    red.ulVal = 0x0000FF;
    EXPECT_EQ(platform::dispatch_put_property(disp.get(), id, red), S_OK);
    OLE_COLOR colour = 0;
    // The value written by name is read back through the interface method, which shows that both
    // ways reach the same property.
    doc->get_CalFontColor(&colour);
    EXPECT_EQ(colour, 0x0000FFu);
}

// The layer list passes the project's embedded object through to its document, and answers
// S_FALSE while it has none.
TEST_F(PlanworkProperties, TheLayerListPassesTheEmbeddedObjectToItsDocument)
{
    auto doc = new_document();
    auto list = part(doc.get(), IID_IProjLayers).query<IRostel>();
    ASSERT_TRUE(list);
    ComPtr<IDispatch> object;
    EXPECT_EQ(list->get_ObjectEx(object.put()), S_FALSE) << "the project has no object";
    EXPECT_EQ(object.get(), nullptr);
    // These three answer S_OK even without an embedded object, while a list without a document
    // answers S_FALSE to the same calls below. The S_OK therefore shows that the call went through
    // to the document.
    EXPECT_EQ(list->InitObject(), S_OK);
    EXPECT_EQ(list->ObjectRelease(), S_OK);
    EXPECT_EQ(list->ObjectActivate(0, nullptr), S_OK);
    EXPECT_EQ(list->put_ObjectEx(nullptr), S_FALSE) << "nothing to embed";

    // Without a document every one of them answers S_FALSE.
    auto bare = schedra::CProjLayers::make();
    // A class with several COM interfaces has several ways to IUnknown, and the cast picks one of
    // them.
    auto alone = ComPtr<IUnknown>(static_cast<IProjLayers*>(bare.get())).query<IRostel>();
    EXPECT_EQ(alone->get_ObjectEx(object.put()), S_FALSE);
    EXPECT_EQ(alone->put_ObjectEx(nullptr), S_FALSE);
    EXPECT_EQ(alone->CreateOleObject(), S_FALSE);
    EXPECT_EQ(alone->InitObject(), S_FALSE);
    EXPECT_EQ(alone->ObjectRelease(), S_FALSE);
    EXPECT_EQ(alone->ObjectActivate(0, nullptr), S_FALSE);
}

}  // namespace
}  // namespace schedra_test
