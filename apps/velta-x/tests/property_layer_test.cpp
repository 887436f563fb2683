// The property pane's layer and item band categories in the started program: a small project
// made in code (two layers, an activity and a progress line on the first, the new project's item
// columns and rows) opened in the program, with a network view control that records its input
// mode. The real undo engine takes back what the pane writes; the layer edits' document-update
// message is counted on the main window's queue.
#include <platform/com/datetime.h>
#include <platform/ui/window.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <penline/iqline2.h>
#include <presetta/irostelfield.h>
#include <presetta/irostelfieldset.h>
#include <presetta/iveltadrawattr.h>
#include <schedra/iprojact.h>
#include <schedra/iprojacts.h>
#include <schedra/iprojlayers.h>
#include <schedra/iprojnode.h>
#include <schedra/iqsheetdc.h>
#include <schedra/iqthunderline.h>
#include <spanset/iprojtemplate.h>
#include <string>
#include <vector>

#include "doc_commands_fake.h"
#include "globals.h"
#include "proj_view_fake.h"
#include "property_grid_items.h"
#include "property_pane.h"
#include "property_pane_test_support.h"
#include "view_fixture.h"

using namespace veltax_test;
using platform::ComPtr;
using platform::frame::PropertyGridProperty;

namespace {

constexpr DATE kLayersDay0 = 46113.0;  // 2026-04-01

// A network view control that keeps its input mode.
class ModeView final
    : public platform::ComObject<ModeView, platform::DispatchImpl<ModeView, ProjViewNotImpl<IProjView>>> {
public:
    static std::span<const platform::DispMember> dispatch_table(const IProjView*) { return {}; }
    SHORT mode = 0;
    HRESULT get_InputMode(SHORT* p) override { return *p = mode, S_OK; }
    HRESULT put_InputMode(SHORT v) override { return mode = v, S_OK; }
};

template <typename I> ComPtr<I> face_in(IUnknown* object)
{
    ComPtr<I> out;
    if (object) object->QueryInterface(uuidof<I>(), out.put_void());
    return out;
}

std::u16string value_text(PropertyGridProperty* p)
{
    return p ? p->FormatProperty() : u"<missing>";
}

std::u16string layer_name_of(IProjLayer* layer)
{
    platform::Bstr name;
    if (layer) layer->get_Name(name.put());
    return name.str();
}

std::vector<std::u16string> options_of(PropertyGridProperty* p)
{
    std::vector<std::u16string> out;
    for (int i = 0; p && i < p->GetOptionCount(); ++i)
        out.push_back(p->GetOption(i));
    return out;
}

// A project whose current layer stores styles outside the pane's lists (text style 5, holiday
// style 9, date format 8) and no colour.
class OddLayer final
    : public platform::ComObject<OddLayer,
                                 DcDispatchStub<schedra::RostelNotImpl<schedra::ProjLayerNotImpl<IProjLayer>>>> {
public:
    HRESULT get_Name(BSTR* p) override { return *p = platform::Bstr(u"外").detach(), S_OK; }
    HRESULT get_TextStyle(SHORT* p) override { return *p = 5, S_OK; }
    HRESULT get_HolidayStyle(SHORT* p) override { return *p = 9, S_OK; }
    HRESULT get_DateFormat(SHORT* p) override { return *p = 8, S_OK; }
};

class OddLayerProject final
    : public platform::ComObject<OddLayerProject,
                                 platform::DispatchImpl<OddLayerProject, schedra::PlanworkNotImpl<IPlanwork>>> {
public:
    static std::span<const platform::DispMember> dispatch_table(const IPlanwork*) { return {}; }
    ComPtr<OddLayer> layer = OddLayer::make();
    HRESULT get_CurrentLayer(IUnknown** p) override
    {
        return layer->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(p));
    }
};

}  // namespace

class PropertyLayerTest : public ViewHostTest {
protected:
    void SetUp() override
    {
        ViewHostTest::SetUp();
        settle_modal_loops();
        start();
        pane_ = &frame_->m_wndProperties;
        ASSERT_TRUE(pane_->HasWindow());
        control_ = ModeView::make();
        pane_->m_fnActiveControl = [this]() -> IProjView* { return control_.get(); };
        pane_->m_fnUpdateLayerTabs = [] {};
        pane_->m_fnSelectLayerTab = [this](int i) { tabs_.push_back(i); };
    }
    void TearDown() override
    {
        if (pane_) pane_->DetachDocument();
        pane_ = nullptr;
        control_ = nullptr;
        ViewHostTest::TearDown();
    }

    // The small project: 30 days from 2026-04-01 with the new project's item columns and rows;
    // its first layer "基本" holds an activity and shows its progress line, a second layer "第2"
    // follows. With one_layer the second is left out.
    IPlanwork* open_project(bool one_layer = false)
    {
        ComPtr<IProjTemplate> term;
        veltax::theSystem->QueryInterface(IID_IProjTemplate, term.put_void());
        if (!term) return nullptr;
        term->Init();
        term->put_Name(platform::Bstr(u"小さな現場").get());
        term->put_StartDate(kLayersDay0);
        term->put_EndDate(kLayersDay0 + 29);
        term->put_IsDirty(1);
        const auto path = scratch_.path() / "layers.veltax";
        {
            veltax::CVeltaXDoc doc;
            ComPtr<IPlanwork> made = doc.CreatePlanwork();
            if (!made) return nullptr;
            made->InitOption(nullptr);
            doc.TakePlanwork(made);
            EXPECT_TRUE(doc.OnSaveDocument(path.u16string().c_str()));
        }
        EXPECT_NE(app_->OpenDocumentFile(path.u16string()), nullptr);
        platform::ui::pump_messages();
        IPlanwork* p = project();
        if (!p) return nullptr;
        auto first = layer(0);
        if (!first) return nullptr;
        first->put_Name(platform::Bstr(u"基本").get());
        ComPtr<IUnknown> a, b, act;
        first->AddNode(40, 100, 0, a.put());
        first->AddNode(140, 100, 0, b.put());
        if (auto n = face_in<IProjNode>(a.get())) n->InitFromID(first.get(), 2, 2, 0);
        if (auto n = face_in<IProjNode>(b.get())) n->InitFromID(first.get(), 7, 2, 0);
        EXPECT_EQ(first->AddAct(a.get(), b.get(), act.put()), S_OK);
        first->put_IsActualLine(1);
        first->put_IsSlant(0);
        if (!one_layer) {
            ComPtr<IUnknown> second;
            EXPECT_EQ(p->AddLayer(0, 2, 7, 1, second.put()), S_OK);
            if (auto l = face_in<IProjLayer>(second.get())) l->put_Name(platform::Bstr(u"第2").get());
            p->put_CurrentLayer(first.get());
        }
        // With SUITE_UPDATE_GOLDENS set the project also becomes the end-to-end test's project.
        if (std::getenv("SUITE_UPDATE_GOLDENS") && !one_layer && view_->document())
            EXPECT_TRUE(view_->document()->OnSaveDocument(
                (std::filesystem::path(SUITE_SOURCE_DIR) / "apps/velta-x/tests/data/pane_layers.veltax")
                    .u16string()
                    .c_str()));
        rebase();
        return p;
    }
    // What the test changed itself was made without undo steps: the history starts here.
    void rebase()
    {
        if (auto undo = engine()) {
            undo->ClearCommands();
            undo->Commit();
        }
        platform::ui::pump_messages();
        document_updates();
    }
    ComPtr<IProjLayer> layer(SHORT i) const
    {
        ComPtr<IUnknown> list_unknown;
        project()->get_Layers(list_unknown.put());
        auto list = face_in<IProjLayers>(list_unknown.get());
        ComPtr<IDispatch> item;
        if (!list || FAILED(list->Item(i, item.put()))) return nullptr;
        return face_in<IProjLayer>(item.get());
    }
    ComPtr<IProjLayer> current() const
    {
        ComPtr<IUnknown> unknown;
        project()->get_CurrentLayer(unknown.put());
        return face_in<IProjLayer>(unknown.get());
    }
    void show(int category, int index = -1)
    {
        pane_->ShowCategory(category, index);
        pane_->RebuildPropertyList();
    }
    PropertyGridProperty* row(int id) const
    {
        return pane_->m_wndPropList.FindItemByData(static_cast<DWORD_PTR>(id), TRUE);
    }
    void edit(int id, std::u16string_view text)
    {
        PropertyGridProperty* p = row(id);
        ASSERT_NE(p, nullptr) << id;
        pane_->m_wndPropList.EditItem(p, std::u16string(text));
    }
    // A value set as the grid sets it, handed to the pane (also values the grid itself would
    // refuse, such as a number beyond its spin).
    void change(PropertyGridProperty* p, std::u16string_view text)
    {
        ASSERT_NE(p, nullptr);
        p->SetValue(platform::Variant(std::u16string(text)));
        pane_->OnPropertyChanged(p);
    }
    void choose_color(int id, COLORREF color)
    {
        auto* item = dynamic_cast<platform::frame::PropertyGridColorProperty*>(row(id));
        ASSERT_NE(item, nullptr) << id;
        item->SetColor(color);
        pane_->OnPropertyChanged(item);
    }
    std::vector<int> ids_under(int group) const
    {
        std::vector<int> ids;
        PropertyGridProperty* g = row(group);
        for (int i = 0; g && i < g->GetSubItemsCount(); ++i)
            ids.push_back(static_cast<int>(g->GetSubItem(i)->GetData()));
        return ids;
    }
    std::vector<int> top_ids() const
    {
        std::vector<int> ids;
        for (int i = 0; i < pane_->m_wndPropList.GetPropertyCount(); ++i)
            ids.push_back(static_cast<int>(pane_->m_wndPropList.GetProperty(i)->GetData()));
        return ids;
    }
    // The document-update messages posted to the main window since the last count (taken off
    // its queue, so that each is counted once).
    int document_updates()
    {
        int n = 0;
        MSG msg{};
        while (PeekMessage(&msg, frame_->hwnd(), veltax::QFX_WM_ON_DOCUMENT_UPDATE, veltax::QFX_WM_ON_DOCUMENT_UPDATE,
                           PM_REMOVE))
            ++n;
        return n;
    }
    // Undo as the user does it, once the main frame has taken the pane's refresh request.
    void undo()
    {
        document_updates();
        platform::ui::pump_messages();
        ASSERT_FALSE(veltax::RefreshPending);
        view_->OnEditUndo();
        platform::ui::pump_messages();
    }
    bool can_undo() const
    {
        LONG can = 0;
        if (auto undo = engine()) undo->CanUndo(&can);
        return can != 0;
    }
    // The progress line's line attribute of the current layer.
    ComPtr<IQLine2> progress_line() const
    {
        auto thunder = face_in<IQThunderLine>(current().get());
        return face_in<IQLine2>(thunder.get());
    }

    veltax::CPropertiesWnd* pane_ = nullptr;
    ComPtr<ModeView> control_;
    std::vector<int> tabs_;
};

// ---- the layer category ----

TEST_F(PropertyLayerTest, TheLayerRowsShowTheCurrentLayerAndOneLayerOffersNoChoices)
{
    ASSERT_NE(open_project(true), nullptr);
    show(2);
    EXPECT_EQ(top_ids(), (std::vector<int>{83, 85, 116, 113}));
    EXPECT_EQ(value_text(row(84)), u"基本");
    EXPECT_TRUE(options_of(row(84)).empty());
    EXPECT_EQ(value_text(row(86)), u"表示");
    EXPECT_TRUE(options_of(row(86)).empty());
    EXPECT_EQ(ids_under(85), (std::vector<int>{86, 87, 88, 108, 109, 110, 111, 112}));
    // The progress line is shown: its date and its style group.
    EXPECT_EQ(ids_under(116), (std::vector<int>{117, 118, 119}));
    EXPECT_EQ(ids_under(119), (std::vector<int>{120, 121, 122}));
    EXPECT_EQ(value_text(row(117)), u"表示");
    // The new project's nodes are drawn at their default size.
    EXPECT_EQ(ids_under(113), (std::vector<int>{114}));
    EXPECT_EQ(value_text(row(114)), u"デフォルト");

    // A second layer: both names and both states offered.
    ComPtr<IUnknown> second;
    ASSERT_EQ(project()->AddLayer(0, 2, 7, 1, second.put()), S_OK);
    face_in<IProjLayer>(second.get())->put_Name(platform::Bstr(u"第2").get());
    pane_->RebuildPropertyList();
    EXPECT_EQ(options_of(row(84)), (std::vector<std::u16string>{u"基本", u"第2"}));
    EXPECT_EQ(options_of(row(86)), (std::vector<std::u16string>{u"表示", u"非表示"}));

    // Shapes, names and formats as the layer stores them; a text style outside the list leaves
    // its row out; a hidden progress line leaves its date and style out.
    auto l = current();
    const struct {
        SHORT style;
        LONG bar_net;
        const char16_t* shown;
    } shapes[] = {{0, 0, u"ネット"}, {1, 0, u"ネット"}, {2, 0, u"バー"}, {3, 0, u"バー"}, {0, 1, u"両方"}};
    for (const auto& s : shapes) {
        l->put_ActivityStyle(s.style);
        l->put_IsBarNet(s.bar_net);
        pane_->RebuildPropertyList();
        EXPECT_EQ(value_text(row(88)), s.shown) << s.style << " " << s.bar_net;
    }
    l->put_DateFormat(3);
    l->put_HolidayStyle(2);
    l->put_IsActualLine(0);
    pane_->RebuildPropertyList();
    EXPECT_EQ(value_text(row(111)), u"実働／暦日");
    EXPECT_EQ(value_text(row(110)), u"破線");
    EXPECT_EQ(ids_under(116), (std::vector<int>{117}));

    // A layer with styles outside the lists (the project's own layers refuse them) leaves
    // their rows out.
    auto odd = OddLayerProject::make();
    ComPtr<IUnknown> unknown;
    odd->QueryInterface(IID_IUnknown, unknown.put_void());
    pane_->Attach(nullptr, unknown.get());
    pane_->RebuildPropertyList();
    EXPECT_EQ(ids_under(85), (std::vector<int>{86, 87, 88, 108, 112}));
    EXPECT_EQ(value_text(row(84)), u"外");
}

TEST_F(PropertyLayerTest, EachLayerSettingIsWrittenAsOneUndoStepAndPostsTheDocumentUpdate)
{
    ASSERT_NE(open_project(), nullptr);
    show(2);
    const auto short_of = [&](HRESULT (STDMETHODCALLTYPE IProjLayer::*get)(SHORT*)) {
        SHORT v = -99;
        (current().get()->*get)(&v);
        return static_cast<int>(v);
    };
    const auto long_of = [&](HRESULT (STDMETHODCALLTYPE IProjLayer::*get)(LONG*)) {
        LONG v = -99;
        (current().get()->*get)(&v);
        return static_cast<int>(v);
    };
    struct Case {
        int id;
        const char16_t* text;
        std::function<std::vector<int>()> read;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {87, u"傾斜する", [&] { return std::vector<int>{long_of(&IProjLayer::get_IsSlant)}; }, {1}},
        {88,
         u"バー",
         [&] {
             return std::vector<int>{long_of(&IProjLayer::get_IsBarNet), short_of(&IProjLayer::get_ActivityStyle)};
         },
         {0, 2}},
        {88,
         u"両方",
         [&] {
             return std::vector<int>{long_of(&IProjLayer::get_IsBarNet), short_of(&IProjLayer::get_ActivityStyle)};
         },
         {1, 2}},
        {109, u"リバース", [&] { return std::vector<int>{short_of(&IProjLayer::get_TextStyle)}; }, {3}},
        {110, u"実線", [&] { return std::vector<int>{short_of(&IProjLayer::get_HolidayStyle)}; }, {3}},
        {111, u"暦日", [&] { return std::vector<int>{short_of(&IProjLayer::get_DateFormat)}; }, {6}},
        {112, u"-5", [&] { return std::vector<int>{short_of(&IProjLayer::get_Offset)}; }, {-5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        pane_->RebuildPropertyList();
        const std::vector<int> before = c.read();
        edit(c.id, c.text);
        EXPECT_EQ(c.read(), c.expected);
        EXPECT_EQ(document_updates(), 1);
        ASSERT_TRUE(can_undo());
        undo();
        EXPECT_EQ(c.read(), before);
        EXPECT_FALSE(can_undo());
    }

    // The progress line: its type, a width from the list in tenths of a millimetre, its colour.
    pane_->RebuildPropertyList();
    auto line = progress_line();
    ASSERT_TRUE(line);
    line->put_Width(0);
    rebase();
    pane_->RebuildPropertyList();
    EXPECT_EQ(value_text(row(121)), u"*****");
    edit(121, u"1.2 mm");
    SHORT width = 0, style = 0;
    progress_line()->get_Width(&width);
    EXPECT_EQ(width, 12);
    EXPECT_EQ(document_updates(), 1);
    edit(120, u"一点鎖線");
    progress_line()->get_Style(&style);
    EXPECT_EQ(style, 3);
    choose_color(122, RGB(0, 128, 255));
    OLE_COLOR color = 0;
    progress_line()->get_Color(&color);
    EXPECT_EQ(color, static_cast<OLE_COLOR>(RGB(0, 128, 255)));
    EXPECT_EQ(document_updates(), 2);
    undo();
    progress_line()->get_Style(&style);
    EXPECT_EQ(style, 3) << "the colour comes back first";
    undo();
    progress_line()->get_Style(&style);
    EXPECT_NE(style, 3);
    progress_line()->get_Width(&width);
    EXPECT_EQ(width, 12);
    undo();
    progress_line()->get_Width(&width);
    EXPECT_EQ(width, 0);

    // A control date picked in the calendar moves the line there and puts the view in its
    // progress-line input mode.
    pane_->RebuildPropertyList();
    choose_date_in(row(118), platform::DateTime(kLayersDay0 + 10));
    DATE today = 0;
    face_in<IQThunderLine>(current().get())->get_Today(&today);
    EXPECT_NEAR(today, kLayersDay0 + 10, 1e-5);
    EXPECT_EQ(control_->mode, 4);
    EXPECT_EQ(document_updates(), 1);

    // Hiding the progress line leaves the view's progress-line input mode.
    control_->mode = 4;
    pane_->RebuildPropertyList();
    edit(117, u"非表示");
    LONG actual = 1;
    current()->get_IsActualLine(&actual);
    EXPECT_EQ(actual, 0);
    EXPECT_EQ(control_->mode, 0);
    EXPECT_EQ(document_updates(), 1);
    EXPECT_TRUE(ui_->boxes.empty());
}

TEST_F(PropertyLayerTest, TheLayerColourAsksWhetherTheActivitiesTakeIt)
{
    ASSERT_NE(open_project(), nullptr);
    show(2);
    ComPtr<IUnknown> acts_unknown;
    current()->get_Activities(acts_unknown.put());
    const auto act_color = [&] {
        ComPtr<IUnknown> list_unknown;
        current()->get_Activities(list_unknown.put());
        ComPtr<IProjActs> list = face_in<IProjActs>(list_unknown.get());
        ComPtr<IDispatch> item;
        OLE_COLOR c = 0;
        if (list && SUCCEEDED(list->Item(0, item.put())))
            if (auto act = face_in<IProjAct>(item.get())) act->get_LineColor(&c);
        return c;
    };
    const OLE_COLOR act_before = act_color();
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer);
        ui_->boxes.clear();
        ui_->answers.push_back(answer);
        pane_->RebuildPropertyList();
        const COLORREF chosen = answer == IDYES ? RGB(200, 10, 10) : RGB(10, 200, 10);
        choose_color(108, chosen);
        ASSERT_EQ(ui_->boxes.size(), 1u);
        EXPECT_EQ(ui_->boxes[0].text, u"作業線の色をレイヤの色に統一しますか？");
        EXPECT_EQ(ui_->boxes[0].caption, u"Velta-X");
        OLE_COLOR layer_color = 0;
        current()->get_Color(&layer_color);
        EXPECT_EQ(layer_color, static_cast<OLE_COLOR>(chosen));
        EXPECT_EQ(act_color(), answer == IDYES ? static_cast<OLE_COLOR>(chosen) : act_before);
        EXPECT_EQ(document_updates(), 1);
        undo();
        current()->get_Color(&layer_color);
        EXPECT_NE(layer_color, static_cast<OLE_COLOR>(chosen));
        EXPECT_EQ(act_color(), act_before);
    }
}

TEST_F(PropertyLayerTest, AHiddenLayerChosenAsCurrentAsksAndARefusedHideSaysSo)
{
    ASSERT_NE(open_project(), nullptr);
    layer(1)->put_IsShow(0);
    rebase();
    show(2);

    // No: the name comes back, nothing is recorded or posted.
    ui_->answers.push_back(IDNO);
    edit(84, u"第2");
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"非表示レイヤです。\n表示レイヤに変更しますか？");
    EXPECT_EQ(value_text(row(84)), u"基本");
    EXPECT_FALSE(can_undo());
    EXPECT_EQ(document_updates(), 0);
    EXPECT_TRUE(tabs_.empty());

    // Hiding the only shown layer is refused with its message and records nothing.
    ui_->boxes.clear();
    pane_->RebuildPropertyList();
    edit(86, u"非表示");
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"このレイヤを非表示に変更できません");
    LONG shown = 0;
    current()->get_IsShow(&shown);
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(can_undo());
    EXPECT_EQ(document_updates(), 1);

    // Yes: the layer is shown and current, its tab chosen, as one step (the refusals before did
    // not swallow it).
    ui_->boxes.clear();
    ui_->answers.push_back(IDYES);
    pane_->RebuildPropertyList();
    edit(84, u"第2");
    EXPECT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(layer_name_of(current().get()), u"第2");
    layer(1)->get_IsShow(&shown);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(tabs_, (std::vector<int>{1}));
    EXPECT_EQ(document_updates(), 1);
    ASSERT_TRUE(can_undo());
    undo();
    EXPECT_EQ(layer_name_of(current().get()), u"基本");
    layer(1)->get_IsShow(&shown);
    EXPECT_EQ(shown, 0);
    EXPECT_FALSE(can_undo());

    // Two shown layers: hiding the current one makes the next current and chooses its tab.
    layer(1)->put_IsShow(1);
    rebase();
    tabs_.clear();
    pane_->RebuildPropertyList();
    edit(86, u"非表示");
    EXPECT_EQ(layer_name_of(current().get()), u"第2");
    layer(0)->get_IsShow(&shown);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(tabs_, (std::vector<int>{1}));
    undo();
    layer(0)->get_IsShow(&shown);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(layer_name_of(current().get()), u"基本");
}

TEST_F(PropertyLayerTest, TheNodeSizeIsHeldBetweenThreeAndFiftyAndACustomSizeStartsFromTheScreenFont)
{
    ASSERT_NE(open_project(), nullptr);
    auto attrs = face_in<IVeltaDrawAttr>(project());
    ASSERT_TRUE(attrs);
    const auto radius = [&] {
        SHORT r = -99;
        attrs->get_NodeRadius(&r);
        return static_cast<int>(r);
    };
    // "カスタム" starts from the screen font size, held to the sizes the size row accepts.
    const std::pair<SHORT, int> fonts[] = {{-4, 3}, {12, 12}, {120, 50}};
    for (const auto& [font, expected] : fonts) {
        SCOPED_TRACE(font);
        project()->put_ScreenFontSize(font);
        show(2);
        edit(114, u"カスタム");
        EXPECT_EQ(radius(), expected);
        EXPECT_EQ(document_updates(), 1);
        undo();
        EXPECT_EQ(radius(), 0);
    }
    project()->put_ScreenFontSize(12);
    pane_->RebuildPropertyList();
    edit(114, u"カスタム");
    pane_->RebuildPropertyList();
    ASSERT_NE(row(115), nullptr);
    EXPECT_EQ(ids_under(113), (std::vector<int>{114, 115}));
    document_updates();
    const struct {
        const char16_t* typed;
        const char16_t* message;  // empty: accepted
        int written;
    } sizes[] = {{u"2", u"指定できる大きさの範囲(3)に達していません", 12},
                 {u"51", u"指定できる大きさの範囲(50)を超えています", 12},
                 {u"3", u"", 3},
                 {u"50", u"", 50}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(std::string(s.typed, s.typed + 2));
        ui_->boxes.clear();
        pane_->RebuildPropertyList();
        const bool had_step = can_undo();
        edit(115, s.typed);
        EXPECT_EQ(radius(), s.written);
        if (*s.message) {
            ASSERT_EQ(ui_->boxes.size(), 1u);
            EXPECT_EQ(ui_->boxes[0].text, s.message);
            EXPECT_EQ(document_updates(), 0);
            EXPECT_EQ(row(115)->GetValue().as_long(), radius());
            EXPECT_EQ(can_undo(), had_step);
        } else {
            EXPECT_TRUE(ui_->boxes.empty());
            EXPECT_EQ(document_updates(), 1);
        }
    }
    undo();
    EXPECT_EQ(radius(), 3);
    edit(114, u"デフォルト");
    EXPECT_EQ(radius(), 0);
}

TEST_F(PropertyLayerTest, EveryIdOfTheRangePostsTheDocumentUpdateAndNoControlMeansNoChange)
{
    ASSERT_NE(open_project(), nullptr);
    show(2);
    // The groups and the ids without a value of their own still post it.
    for (int id : {83, 85, 89, 100, 113, 116, 119, 123, 154}) {
        SCOPED_TRACE(id);
        PropertyGridProperty value(u"v", platform::Variant(u"x"), u"", static_cast<DWORD_PTR>(id));
        pane_->ApplyLayerProperty(&value, id, const_cast<platform::Variant&>(value.GetValue()));
        EXPECT_EQ(document_updates(), 1);
    }
    // Without the network view control nothing is written or posted.
    pane_->RebuildPropertyList();
    pane_->m_fnActiveControl = [] { return static_cast<IProjView*>(nullptr); };
    edit(87, u"傾斜する");
    LONG slant = 0;
    current()->get_IsSlant(&slant);
    EXPECT_EQ(slant, 0);
    EXPECT_EQ(document_updates(), 0);
    EXPECT_FALSE(can_undo());
}
