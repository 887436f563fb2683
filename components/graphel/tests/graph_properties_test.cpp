// The graph's settings: defaults, bounds and what each write sets off, on a graph attached to
// nothing.
#include <platform/storage/font.h>

#include "test_util.h"

namespace graphel_test {
namespace {

// Fixture for a graph without a project. The helpers shorten the three things its tests keep
// asking: whether the graph counts as changed, a return to the unchanged state, and the value of a
// property.
class GraphPropertiesTest : public GraphTest {
protected:
    // S_OK from IsDirty means changed. Any other answer, a failure included, reads as unchanged
    // here.
    bool dirty(IQGraph* g) { return ComPtr<IQGraph>(g).query<IPersistStreamInit>()->IsDirty() == S_OK; }
    // Used in the tests to clear the changed flag, so that a later check speaks for the writes
    // after it. A failed ASSERT leaves this helper but not the calling test.
    void init_new(IQGraph* g) { ASSERT_EQ(ComPtr<IQGraph>(g).query<IPersistStreamInit>()->InitNew(), S_OK); }
    // The value type follows from the getter passed in, so one helper serves LONG, SHORT and
    // colour properties. A failed call is reported and the value the getter left, zero at first,
    // is returned.
    template <typename T> T get(IQGraph* g, HRESULT (STDMETHODCALLTYPE IQGraph::*getter)(T*))
    {
        T value{};
        EXPECT_EQ((g->*getter)(&value), S_OK);
        return value;
    }
};

TEST_F(GraphPropertiesTest, ANewGraphHasTheDefaultsAndIsNotChanged)
{
    auto g = graph();
    // Checked before anything else: making a graph sets its defaults without marking it changed.
    EXPECT_FALSE(dirty(g.get()));
    platform::Bstr name;
    ASSERT_EQ(g->get_ResName(name.put()), S_OK);
    EXPECT_EQ(name.str(), u"<未設定>");
    // The defaults are split into one table per output type, because getters with different
    // parameter types cannot share an array.
    const std::pair<HRESULT (STDMETHODCALLTYPE IQGraph::*)(LONG*), LONG> longs[] = {
        {&IQGraph::get_IsReferenceProj, 1}, {&IQGraph::get_LowerLimitValue, 0}, {&IQGraph::get_UpperLimitValue, 100},
        {&IQGraph::get_IsPrinting, 0},      {&IQGraph::get_IsMapped, 1},        {&IQGraph::get_Background, 0},
        {&IQGraph::get_IsLinkVelta, 1},     {&IQGraph::get_IsLinkDateLine, 1},  {&IQGraph::get_IsCalOffset, 0},
        {&IQGraph::get_IsLayerSep, 0},      {&IQGraph::get_IsSumLate, 0},       {&IQGraph::get_IsShowValue, 0},
        {&IQGraph::get_IsShowDateLine, 1},  {&IQGraph::get_IsShowUpperLimit, 0}, {&IQGraph::get_IsShowLowerLimit, 0},
        {&IQGraph::get_IsShowCurveGage, 1}, {&IQGraph::get_IsShowDataGage, 1},  {&IQGraph::get_IsProgress, 0},
    };
    for (const auto& [getter, value] : longs)
        EXPECT_EQ(get(g.get(), getter), value);
    const std::pair<HRESULT (STDMETHODCALLTYPE IQGraph::*)(SHORT*), SHORT> shorts[] = {
        {&IQGraph::get_CurveGage, 4},    {&IQGraph::get_CurveGageAlign, 4}, {&IQGraph::get_CurveID, 9},
        {&IQGraph::get_DateLine, 0},     {&IQGraph::get_SumUnit, 0},        {&IQGraph::get_DocVersion, 3},
        {&IQGraph::get_DOMVersion, 30},  {&IQGraph::get_DisplayStyle, 1},   {&IQGraph::get_ContentType, 0},
        {&IQGraph::get_DataGage, 4},     {&IQGraph::get_DataGageAlign, 0},  {&IQGraph::get_BaseOffset, 0},
        {&IQGraph::get_ResCount, 0},
    };
    for (const auto& [getter, value] : shorts)
        EXPECT_EQ(get(g.get(), getter), value);
    const std::pair<HRESULT (STDMETHODCALLTYPE IQGraph::*)(OLE_COLOR*), OLE_COLOR> colours[] = {
        {&IQGraph::get_Color, 0x808080}, {&IQGraph::get_LowerLimit, 0x00FFFF}, {&IQGraph::get_UpperLimit, 0x0000FF}};
    for (const auto& [getter, value] : colours)
        EXPECT_EQ(get(g.get(), getter), value);

    // The line follows the colour; the fonts are the title's 24 pt bold and the gauges' 16 pt.
    auto line = g.query<IQLine2>();
    // The line is a separate face reached by a query, not a property of IQGraph.
    ASSERT_TRUE(line);
    OLE_COLOR colour = 0;
    SHORT width = 0;
    LONG ex = 0;
    line->get_Color(&colour);
    line->get_Width(&width);
    line->get_IsExType(&ex);
    EXPECT_EQ(colour, 0x808080u);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(ex, 1);
    for (auto [getter, points, bold] : {std::tuple{&IQGraph::get_TitleFont, 24, TRUE},
                                        std::tuple{&IQGraph::get_GageFont, 16, FALSE}}) {
        ComPtr<IFontDisp> font;
        ASSERT_EQ((g.get()->*getter)(font.put()), S_OK);
        // The size and weight are read through IFont, since IFontDisp offers them by name through
        // automation.
        auto face = font.query<IFont>();
        ASSERT_TRUE(face);
        CY size{};
        BOOL is_bold = FALSE;
        face->get_Size(&size);
        face->get_Bold(&is_bold);
        // A CY counts ten-thousandths, so 24 pt reads as 240000 and 16 pt as 160000.
        EXPECT_EQ(size.int64, points * 10000LL);
        EXPECT_EQ(is_bold, bold);
    }
}

TEST_F(GraphPropertiesTest, OutOfRangeWritesAreRefusedAndChangeNothing)
{
    auto g = graph();
    // Each row writes a value just outside a range or, for DocVersion, one that cannot be written.
    // 3 is what a new graph reads there, and writing it is refused all the same.
    const struct {
        const char* what;
        std::function<HRESULT()> write;
    } refused[] = {
        {"CurveGage 6", [&] { return g->put_CurveGage(6); }},
        {"CurveGageAlign -1", [&] { return g->put_CurveGageAlign(-1); }},
        {"DataGage 6", [&] { return g->put_DataGage(6); }},
        {"DataGageAlign -1", [&] { return g->put_DataGageAlign(-1); }},
        {"CurveID 0", [&] { return g->put_CurveID(0); }},
        {"CurveID 11", [&] { return g->put_CurveID(11); }},
        {"CurveID -2", [&] { return g->put_CurveID(-2); }},
        {"LowerLimitValue 101", [&] { return g->put_LowerLimitValue(101); }},
        {"LowerLimitValue -1", [&] { return g->put_LowerLimitValue(-1); }},
        {"UpperLimitValue -1", [&] { return g->put_UpperLimitValue(-1); }},
        {"DateLine 14", [&] { return g->put_DateLine(14); }},
        {"DateLine -1", [&] { return g->put_DateLine(-1); }},
        {"SumUnit 14", [&] { return g->put_SumUnit(14); }},
        {"DisplayStyle 3", [&] { return g->put_DisplayStyle(3); }},
        {"ContentType 2", [&] { return g->put_ContentType(2); }},
        {"DocVersion 2", [&] { return g->put_DocVersion(2); }},
        {"DocVersion 3", [&] { return g->put_DocVersion(3); }},
        {"BaseOffset 8", [&] { return g->put_BaseOffset(8); }},
        {"BaseOffset -1", [&] { return g->put_BaseOffset(-1); }},
    };
    // A copy, not a reference, so the comparison after the writes would notice a setting that a
    // refused write had altered.
    const graphel::GraphSettings before = impl(g.get())->settings();
    for (const auto& c : refused)
        EXPECT_EQ(c.write(), E_INVALIDARG) << c.what;
    EXPECT_TRUE(impl(g.get())->settings() == before);
    EXPECT_FALSE(dirty(g.get()));

    // The limits check against each other.
    EXPECT_EQ(g->put_UpperLimitValue(40), S_OK);
    // The upper limit is now 40, so 50 is refused although it lies within 0 to 100. Equal limits
    // are accepted, and 39 would then put the upper one below the lower.
    EXPECT_EQ(g->put_LowerLimitValue(50), E_INVALIDARG);
    EXPECT_EQ(g->put_LowerLimitValue(40), S_OK);
    EXPECT_EQ(g->put_UpperLimitValue(39), E_INVALIDARG);
    // 13 and 7 are the highest values accepted; 14 and 8 are in the refused list above.
    EXPECT_EQ(g->put_DateLine(13), S_OK);
    EXPECT_EQ(g->put_BaseOffset(7), S_OK);
}

TEST_F(GraphPropertiesTest, AGaugeWrittenWithItsValueAnswersSFalseAndStaysUnchanged)
{
    auto g = graph();
    // 4 and 0 are the defaults, so these writes bring nothing new. S_FALSE is a success code, and
    // a caller testing with SUCCEEDED will not notice the difference.
    EXPECT_EQ(g->put_CurveGage(4), S_FALSE);
    EXPECT_EQ(g->put_DataGageAlign(0), S_FALSE);
    EXPECT_FALSE(dirty(g.get()));
    // 5 is the top of the range, as 6 is refused.
    EXPECT_EQ(g->put_CurveGage(5), S_OK);
    EXPECT_TRUE(dirty(g.get()));
    EXPECT_EQ(get(g.get(), &IQGraph::get_CurveGage), 5);
}

TEST_F(GraphPropertiesTest, CurveIdentifiersStandForTheirCodesAndOtherCodesReadMinusOne)
{
    auto g = graph();
    // Indexed by identifier minus one: identifier 1 stands for code 2, 3 for code 0 and 10 for
    // code 15. The order is not ascending, so the code cannot be worked out from the identifier.
    const SHORT codes[] = {2, 6, 0, 4, 8, 9, 10, 12, 14, 15};
    for (SHORT id = 1; id <= 10; ++id) {
        ASSERT_EQ(g->put_CurveID(id), S_OK);
        EXPECT_EQ(impl(g.get())->settings().CurveCode, codes[id - 1]);
        EXPECT_EQ(get(g.get(), &IQGraph::get_CurveID), id);
    }
    // The codes from 0 to 15 that the table above lacks. They are put straight into the settings,
    // because put_CurveID cannot produce them.
    for (SHORT code : {1, 3, 5, 7, 11, 13}) {
        impl(g.get())->settings().CurveCode = code;
        EXPECT_EQ(get(g.get(), &IQGraph::get_CurveID), -1) << code;
        // A sum of 0 means that neither flag is set: such a code stands for neither a curve nor an
        // amount.
        EXPECT_EQ(graphel::DecodeCurve(code).IsCurve + graphel::DecodeCurve(code).IsAmount, 0);
    }
    // Writing the same identifier again still marks the graph changed.
    init_new(g.get());
    // This write settles the value and the InitNew after it clears the flag, so the mark found at
    // the end comes from the repeated write alone.
    ASSERT_EQ(g->put_CurveID(10), S_OK);
    init_new(g.get());
    ASSERT_EQ(g->put_CurveID(10), S_OK);
    EXPECT_TRUE(dirty(g.get()));
}

TEST_F(GraphPropertiesTest, LineColorAnswersNotImplementedYetSetsTheColour)
{
    auto g = graph();
    // The answer is an error, yet the colour is set and the graph marked changed. A caller must
    // not take E_NOTIMPL to mean that nothing happened.
    EXPECT_EQ(g->put_LineColor(0x0000FF), E_NOTIMPL);
    EXPECT_EQ(get(g.get(), &IQGraph::get_Color), 0x0000FFu);
    OLE_COLOR read = 0;
    // The read behaves the same way: an error code together with a valid colour in the output.
    EXPECT_EQ(g->get_LineColor(&read), E_NOTIMPL);
    EXPECT_EQ(read, 0x0000FFu);
    OLE_COLOR line = 0;
    // The line face shows the same colour as the graph, whether it was set through LineColor or,
    // further down, through Color.
    g.query<IQLine2>()->get_Color(&line);
    EXPECT_EQ(line, 0x0000FFu);
    EXPECT_TRUE(dirty(g.get()));

    // A colour written again unchanged leaves the graph unchanged.
    init_new(g.get());
    // Unlike CurveID, the colour is compared with the old value first, so a repeated write does
    // not raise the flag.
    EXPECT_EQ(g->put_Color(0x0000FF), S_OK);
    EXPECT_FALSE(dirty(g.get()));
    EXPECT_EQ(g->put_Color(0x00FF00), S_OK);
    g.query<IQLine2>()->get_Color(&line);
    EXPECT_EQ(line, 0x00FF00u);
    EXPECT_TRUE(dirty(g.get()));
}

TEST_F(GraphPropertiesTest, DocVersionSwitchesTheLayoutUntilTheNextInitNew)
{
    auto g = graph();
    // 0 selects the old layout and 1 the new one; IsNewStyle in the settings follows the number
    // written.
    EXPECT_EQ(g->put_DocVersion(0), S_OK);
    EXPECT_EQ(impl(g.get())->settings().IsNewStyle, 0);
    EXPECT_FALSE(dirty(g.get()));  // no changed flag
    EXPECT_EQ(g->put_DocVersion(1), S_OK);
    EXPECT_EQ(impl(g.get())->settings().IsNewStyle, 1);
    // Goes back to the old layout, so that InitNew has something to restore.
    EXPECT_EQ(g->put_DocVersion(0), S_OK);
    EXPECT_EQ(g->put_IsShowValue(1), S_OK);
    EXPECT_TRUE(dirty(g.get()));
    // Restores the version to 3 and the new layout and clears the changed flag. It is no full
    // reset: IsShowValue, changed just before, keeps its 1.
    init_new(g.get());
    EXPECT_EQ(get(g.get(), &IQGraph::get_DocVersion), 3);
    EXPECT_EQ(impl(g.get())->settings().IsNewStyle, 1);
    EXPECT_FALSE(dirty(g.get()));
    EXPECT_EQ(get(g.get(), &IQGraph::get_IsShowValue), 1);  // other settings stay
}

TEST_F(GraphPropertiesTest, AFontIsKeptAsACopyAndAnythingElseIsIgnored)
{
    auto g = graph();
    // Held for its address: the check below wants the very same font object, not an equal one.
    ComPtr<IFontDisp> before;
    g->get_TitleFont(before.put());
    // Not a font: S_OK, and the old font stays.
    auto not_a_font = new_graph();
    // The cast hands over an object that only claims to be a font, so the graph has to ask it for
    // a font interface before using it.
    EXPECT_EQ(g->put_TitleFont(reinterpret_cast<IFontDisp*>(not_a_font.get())), S_OK);
    EXPECT_EQ(g->put_TitleFont(nullptr), S_OK);
    ComPtr<IFontDisp> kept;
    g->get_TitleFont(kept.put());
    EXPECT_EQ(kept.get(), before.get());
    EXPECT_FALSE(dirty(g.get()));

    // A font is cloned: later changes of the caller's font do not reach the graph.
    ComPtr<IFontDisp> gauge;
    g->get_GageFont(gauge.put());
    // The 16 pt gauge font becomes the title font, which had 24 pt, so the size tells which font
    // the title holds.
    EXPECT_EQ(g->put_TitleFont(gauge.get()), S_OK);
    EXPECT_TRUE(dirty(g.get()));
    CY big{};
    // 99 pt in the ten-thousandths of a CY.
    big.int64 = 990000;
    gauge.query<IFont>()->put_Size(big);
    ComPtr<IFontDisp> title;
    g->get_TitleFont(title.put());
    EXPECT_NE(title.get(), gauge.get());
    CY size{};
    title.query<IFont>()->get_Size(&size);
    // Still 16 pt, the size at the time of the write, although the caller's font has 99 pt by now.
    EXPECT_EQ(size.int64, 160000);
}

TEST_F(GraphPropertiesTest, WhichWritesMarkTheGraphChanged)
{
    // Settings differ in whether a write marks the graph changed, so each row states it. The
    // unchanged LowerLimit row writes the default colour. The IsShowLayer row expects S_FALSE from
    // a detached graph and turns it into S_OK, so that the common check below fits every row.
    const struct {
        const char* what;
        std::function<HRESULT(IQGraph*)> write;
        bool changed;
    } cases[] = {
        {"IsReferenceProj", [](IQGraph* g) { return g->put_IsReferenceProj(0); }, true},
        {"DateLine", [](IQGraph* g) { return g->put_DateLine(2); }, true},
        {"DisplayStyle", [](IQGraph* g) { return g->put_DisplayStyle(0); }, true},
        {"IsPrinting", [](IQGraph* g) { return g->put_IsPrinting(1); }, true},
        {"ResName", [](IQGraph* g) { return g->put_ResName(bstr(u"足場").get()); }, true},
        {"LowerLimit unchanged", [](IQGraph* g) { return g->put_LowerLimit(0x00FFFF); }, false},
        {"LowerLimit", [](IQGraph* g) { return g->put_LowerLimit(0x123456); }, true},
        {"IsProgress", [](IQGraph* g) { return g->put_IsProgress(1); }, false},
        {"BaseOffset", [](IQGraph* g) { return g->put_BaseOffset(3); }, false},
        {"DocVersion", [](IQGraph* g) { return g->put_DocVersion(1); }, false},
        {"IsShowLayer detached", [](IQGraph* g) { return g->put_IsShowLayer(0, 1) == S_FALSE ? S_OK : E_FAIL; }, false},
        {"SetExtent without a window", [](IQGraph* g) { return g->SetExtent(100, 50); }, false},
        {"UpdateResourceList", [](IQGraph* g) { return g->UpdateResourceList(); }, false},
    };
    for (const auto& c : cases) {
        // A new graph for each row, since a flag raised by one write would hide what the next one
        // does.
        auto g = graph();
        EXPECT_EQ(c.write(g.get()), S_OK) << c.what;
        EXPECT_EQ(dirty(g.get()), c.changed) << c.what;
    }
}

TEST_F(GraphPropertiesTest, ANullResourceNameIsKeptAsNone)
{
    auto g = graph();
    // A null BSTR usually counts as an empty string. Here the two are kept apart: null reads back
    // as null, and the empty string written further down reads back as a real, non-null string.
    ASSERT_EQ(g->put_ResName(nullptr), S_OK);
    platform::Bstr name(u"x");
    ASSERT_EQ(g->get_ResName(name.put()), S_OK);
    EXPECT_EQ(name.get(), nullptr);
    ASSERT_EQ(g->put_ResName(bstr(u"").get()), S_OK);
    ASSERT_EQ(g->get_ResName(name.put()), S_OK);
    EXPECT_NE(name.get(), nullptr);
}

TEST_F(GraphPropertiesTest, ADetachedGraphAnswersSFalseWithNeutralOutputs)
{
    auto g = graph();
    // 7 serves as a mark: it survives the read of Semapho, while the later reads into the same
    // variable replace it with 0.
    LONG value = 7;
    EXPECT_EQ(g->put_Semapho(1), S_FALSE);
    EXPECT_EQ(g->put_Semapho(0), S_FALSE);
    EXPECT_EQ(g->get_Semapho(&value), S_FALSE);
    EXPECT_EQ(value, 7);  // a read never writes its output

    platform::Bstr name(u"x");
    // The name and the flag start with other values, to show that GetLayerInfo clears both
    // although it answers S_FALSE.
    LONG shown = 5;
    EXPECT_EQ(g->GetLayerInfo(0, name.put(), &shown), S_FALSE);
    EXPECT_EQ(name.str(), u"");
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(g->get_IsShowLayer(0, &value), S_FALSE);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(g->put_IsShowLayer(0, 1), S_FALSE);

    SHORT count = 9;
    EXPECT_EQ(g->get_MaxLayer(&count), S_FALSE);
    EXPECT_EQ(count, 0);
    ComPtr<IUnknown> document;
    EXPECT_EQ(g->get_Document(document.put()), S_FALSE);
    EXPECT_FALSE(document);
    OLE_COLOR frame = 1;
    // Reading and writing the frame colour differ without a project: the read succeeds with 0, the
    // write answers S_FALSE.
    EXPECT_EQ(g->get_FrameColor(&frame), S_OK);
    EXPECT_EQ(frame, 0u);
    EXPECT_EQ(g->put_FrameColor(0xFF), S_FALSE);
    EXPECT_EQ(g->get_CanVisualizeProgress(&value), S_FALSE);
    EXPECT_EQ(value, 0);
    BSTR none = nullptr;
    // A new graph lists no names, so position 0 is already out of range. That is an error, not the
    // S_FALSE used for a missing project.
    EXPECT_EQ(g->get_ResNames(0, &none), E_INVALIDARG);

    // Without a calendar set the project's date line is the graph's own.
    ASSERT_EQ(g->put_VeltaDateLine(5), S_OK);
    SHORT line = 0;
    // S_FALSE says that no calendar set answered, but the output holds the graph's own value and
    // can be used.
    EXPECT_EQ(g->get_VeltaDateLine(&line), S_FALSE);
    EXPECT_EQ(line, 5);
    // The sum unit was not written here; it follows the date line because IsLinkDateLine is 1 by
    // default.
    EXPECT_EQ(get(g.get(), &IQGraph::get_SumUnit), 5);  // linked to the date line
    EXPECT_EQ(g->put_VeltaDateLine(14), E_INVALIDARG);
}

TEST_F(GraphPropertiesTest, ForwardedFacesAreThereOnlyWithWhatTheyForwardTo)
{
    auto g = graph();
    // The line belongs to the graph itself and is there without a project. The sheet and command
    // faces are passed on to the project, so a detached graph has none to offer.
    EXPECT_TRUE(g.query<IQLine2>());
    EXPECT_FALSE(g.query<IQSheetDC>());
    EXPECT_FALSE(g.query<IQCmdProc>());
    auto safety = g.query<IObjectSafety>();
    ASSERT_TRUE(safety);
    // Both start at 9, so the 0 read from supported is known to have been written.
    DWORD supported = 9, enabled = 9;
    EXPECT_EQ(safety->GetInterfaceSafetyOptions(IID_IDispatch, &supported, &enabled), S_OK);
    EXPECT_EQ(supported, 0u);
    // No option is supported, so a request to set one fails.
    EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_IDispatch, 1, 1), E_FAIL);
    auto errors = g.query<ISupportErrorInfo>();
    ASSERT_TRUE(errors);
    // Rich error information is announced for the graph's main interface but not for the line
    // face.
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IQGraph), S_OK);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IQLine2), S_FALSE);
}

TEST_F(GraphPropertiesTest, WithoutAnyXmlDocumentClassTheGraphIsStillMade)
{
    // Replaces the step that creates the XML document, so that each class looks unregistered.
    graphel::SetGraphDomMakerForTests([](const CLSID&, IXMLDOMDocument** out) {
        *out = nullptr;
        return REGDB_E_CLASSNOTREG;
    });
    auto g = graph();
    // Put back straight after the graph is made: the maker is shared state, and a replacement left
    // in place would reach the graphs of later tests.
    graphel::SetGraphDomMakerForTests(nullptr);
    ASSERT_TRUE(g);
    // 0 reports that there is no XML document; a graph made in the usual way reads 30.
    EXPECT_EQ(get(g.get(), &IQGraph::get_DOMVersion), 0);
    // Only the third class answering: the old document class.
    graphel::SetGraphDomMakerForTests([](const CLSID& clsid, IXMLDOMDocument** out) {
        *out = nullptr;
        return clsid == CLSID_DOMDocument ? platform::CreateXmlDocument(out) : REGDB_E_CLASSNOTREG;
    });
    auto old = graph();
    graphel::SetGraphDomMakerForTests(nullptr);
    // The version tells which class answered: 2 for the old one, against the usual 30.
    EXPECT_EQ(get(old.get(), &IQGraph::get_DOMVersion), 2);
}

TEST_F(GraphPropertiesTest, AutomationReachesThePropertiesByName)
{
    auto g = graph();
    auto disp = g.query<IDispatch>();
    ASSERT_TRUE(disp);
    DISPID id = 0;
    ASSERT_EQ(platform::dispatch_get_id(disp.get(), u"CurveID", &id), S_OK);
    // The number is part of the interface, because clients bound early call by it without asking
    // for the name.
    EXPECT_EQ(id, 7);
    VARIANT value;
    value.vt = VT_I2;
    value.iVal = 3;
    // Automation requires the new value of a property put to be passed as a named argument with
    // this identifier.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS put{&value, &named, 1, 1};
    ASSERT_EQ(disp->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr), S_OK);
    // Identifier 3 stands for code 0, so the write went through the same translation as a direct
    // call to put_CurveID.
    EXPECT_EQ(impl(g.get())->settings().CurveCode, 0);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    platform::Variant result;
    ASSERT_EQ(disp->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, result.put(), nullptr, nullptr), S_OK);
    EXPECT_EQ(result.as_long(), 3);
    // The argument block points at this variable, so changing it here is enough to repeat the put
    // with 0.
    value.iVal = 0;
    // The refusal comes back as the result of Invoke itself, not wrapped in an exception record.
    EXPECT_EQ(disp->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr), E_INVALIDARG);
    // Names of methods, indexed properties and plain ones alike must be found. On failure the
    // message shows the first three letters of the name.
    for (const char16_t* name : {u"ResNames", u"GetLayerInfo", u"IsShowLayer", u"Semapho", u"DOMVersion"})
        EXPECT_EQ(platform::dispatch_get_id(disp.get(), name, &id), S_OK) << std::string(name, name + 3);
}

TEST_F(GraphPropertiesTest, TheCompanionControlWithoutASiteFails)
{
    ComPtr<IQMappedGraph> mapped;
    // Creating the control works on its own; it is Init that needs a site, and none has been set
    // here.
    ASSERT_EQ(graphel::CQMappedGraph::create_instance(nullptr, IID_IQMappedGraph, mapped.put_void()), S_OK);
    EXPECT_EQ(mapped->Init(), E_FAIL);
}

}  // namespace
}  // namespace graphel_test
