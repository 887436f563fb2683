// The property pane's paper category in the started program, over a project that records what
// the pane writes: its print form answers through its document interface (paper size, SetAspect, its
// meta form, which is the real one), its undo engine logs guards and commits, its system strings are the real table
// with a host that reports a few fields. The printer service is the real one; the print-form view is a stand-in that
// keeps its display settings.
#include <platform/com/datetime.h>
#include <platform/com/dispatch.h>
#include <platform/com/runtime.h>
#include <platform/ui/window.h>

#include <gtest/gtest.h>

#include <presetta/ids.h>
#include <string>
#include <sysquote/ids.h>
#include <sysquote/iqsysquote.h>
#include <sysquote/isysquoteitem.h>
#include <tablonpreset/itablonsystem.h>
#include <templex/ids.h>
#include <templex/iveltametaform.h>
#include <vector>

#include "doc_commands_fake.h"
#include "globals.h"
#include "printer_service_support.h"
#include "property_pane.h"
#include <common/testing/face_stubs.h>
#include "view_fixture.h"

using namespace veltax_test;
using platform::ComPtr;
using platform::frame::PropertyGridProperty;

// Named, not anonymous: the fixture below holds these types.
namespace paper_test {

constexpr DATE kDay0 = 46113.0;  // 2026-04-01

template <typename I> ComPtr<I> face_in(IUnknown* object)
{
    ComPtr<I> out;
    if (object) object->QueryInterface(uuidof<I>(), out.put_void());
    return out;
}

// A meta form as the program makes one: by class identifier from the build's store.
inline ComPtr<IVeltaMetaForm> real_meta_form()
{
    ComPtr<IVeltaMetaForm> meta;
    EXPECT_EQ(CoCreateInstance(CLSID_VeltaMetaForm, nullptr, CLSCTX_INPROC_SERVER, IID_IVeltaMetaForm, meta.put_void()),
              S_OK);
    return meta;
}

// The print form: its paper and the sizes it was set to.
class PaperForm final : public platform::ComObject<PaperForm, face_stubs::TablonFormStub> {
public:
    LONG width = 2100, height = 2970;
    std::vector<std::vector<LONG>> aspects;
    DcCalls* log = nullptr;
    ComPtr<IVeltaMetaForm> meta = real_meta_form();  // the meta form a project's form holds
    HRESULT STDMETHODCALLTYPE get_PaperWidth(LONG* p) override { return *p = width, S_OK; }
    HRESULT STDMETHODCALLTYPE put_PaperWidth(LONG v) override { return width = v, S_OK; }
    HRESULT STDMETHODCALLTYPE get_PaperHeight(LONG* p) override { return *p = height, S_OK; }
    HRESULT STDMETHODCALLTYPE put_PaperHeight(LONG v) override { return height = v, S_OK; }
    HRESULT STDMETHODCALLTYPE SetAspect(LONG cx, LONG cy, LONG resize) override
    {
        if (log) log->push_back("SetAspect");
        aspects.push_back({cx, cy, resize});
        width = cx, height = cy;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_MetaClass(IUnknown** p) override
    {
        return meta->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(p));
    }
};

// The print-form view: its display settings and the defaults it was handed.
class PaperView final : public platform::ComObject<PaperView, face_stubs::TablonViewStub> {
public:
    LONG grid = 1, grid_width = 50, grid_height = 100, offset = 0, centre = 1, cursor = 0, multi = 1;
    LONG paper_width = 2100, paper_height = 2970;
    std::vector<IUnknown*> system_data;
    HRESULT STDMETHODCALLTYPE get_Grid(LONG* p) override { return *p = grid, S_OK; }
    HRESULT STDMETHODCALLTYPE put_Grid(LONG v) override { return grid = v, S_OK; }
    HRESULT STDMETHODCALLTYPE get_GridWidth(LONG* p) override { return *p = grid_width, S_OK; }
    HRESULT STDMETHODCALLTYPE put_GridWidth(LONG v) override { return grid_width = v, S_OK; }
    HRESULT STDMETHODCALLTYPE get_GridHeight(LONG* p) override { return *p = grid_height, S_OK; }
    HRESULT STDMETHODCALLTYPE put_GridHeight(LONG v) override { return grid_height = v, S_OK; }
    HRESULT STDMETHODCALLTYPE get_PrinterOffset(LONG* p) override { return *p = offset, S_OK; }
    HRESULT STDMETHODCALLTYPE put_PrinterOffset(LONG v) override { return offset = v, S_OK; }
    HRESULT STDMETHODCALLTYPE get_CenterLine(LONG* p) override { return *p = centre, S_OK; }
    HRESULT STDMETHODCALLTYPE put_CenterLine(LONG v) override { return centre = v, S_OK; }
    HRESULT STDMETHODCALLTYPE get_CursorPosition(LONG* p) override { return *p = cursor, S_OK; }
    HRESULT STDMETHODCALLTYPE put_CursorPosition(LONG v) override { return cursor = v, S_OK; }
    HRESULT STDMETHODCALLTYPE get_MultiPaper(LONG* p) override { return *p = multi, S_OK; }
    HRESULT STDMETHODCALLTYPE put_MultiPaper(LONG v) override { return multi = v, S_OK; }
    HRESULT STDMETHODCALLTYPE get_PaperWidth(LONG* p) override { return *p = paper_width, S_OK; }
    HRESULT STDMETHODCALLTYPE get_PaperHeight(LONG* p) override { return *p = paper_height, S_OK; }
    HRESULT STDMETHODCALLTYPE SetTablonSystemData(IUnknown* p) override { return system_data.push_back(p), S_OK; }
};

// The host of the system strings: 19 fields; field 3 a text and field 4 a date it reports, the
// others left to the strings' own data.
class PaperFields final : public platform::ComObject<PaperFields, face_stubs::TablonSysObjStub> {
public:
    HRESULT STDMETHODCALLTYPE GetSysCount(SHORT* p) override { return *p = 19, S_OK; }
    HRESULT STDMETHODCALLTYPE GetSysInfo(SHORT n, SHORT* kind, BSTR* caption, LONG* host) override
    {
        if (n < 0 || n >= 19) return E_INVALIDARG;
        *kind = n == 4 ? 9 : 8;
        *host = n == 3 || n == 4 ? 1 : 0;
        *caption = platform::Bstr(u"欄" + std::u16string(1, static_cast<char16_t>(u'0' + n % 10))).detach();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetSysText(SHORT, BSTR* p) override
    {
        return *p = platform::Bstr(u"市民会館").detach(), S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetSysDate(SHORT, DATE* p) override { return *p = kDay0, S_OK; }
};

// The project: the form, an undo engine that logs, the strings table, the host of its fields, a
// sheet of three pages and defaults of its own. Papers narrower than min_width are too small for it.
class PaperProject final
    : public platform::ComObject<PaperProject,
                                 platform::DispatchImpl<PaperProject, schedra::PlanworkNotImpl<IPlanwork>>,
                                 schedra::QSheetDCNotImpl<IQSheetDC>> {
public:
    static std::span<const platform::DispMember> dispatch_table(const IPlanwork*) { return {}; }
    DcCalls calls;
    ComPtr<DcEngine> engine = DcEngine::make();
    ComPtr<PaperForm> form = PaperForm::make();
    ComPtr<PaperFields> fields = PaperFields::make();
    ComPtr<IQSysquote> strings;
    ComPtr<IUnknown> defaults;
    SHORT page = 2;
    PaperProject()
    {
        engine->log = &calls;
        form->log = &calls;
        CoCreateInstance(CLSID_QSysquote, nullptr, CLSCTX_INPROC_SERVER, IID_IQSysquote, strings.put_void());
        CoCreateInstance(CLSID_VeltaSystem, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, defaults.put_void());
        add_string(1, u"作成者", 1, u"山田");
        add_string(2, u"工程名", 3, u"");
        add_string(3, u"作成日", 4, u"");
        add_string(4, u"現場住所", -5, u"港区");
    }
    void add_string(SHORT id, const char16_t* name, SHORT field, const char16_t* data)
    {
        ComPtr<ISysquoteItem> item;
        CoCreateInstance(CLSID_SysquoteItem, nullptr, CLSCTX_INPROC_SERVER, IID_ISysquoteItem, item.put_void());
        if (!item || !strings) return;
        item->put_ID(id);
        item->put_Name(platform::Bstr(name).get());
        item->put_SysID(field);
        item->put_Data(platform::Bstr(data).get());
        strings->Add(item.detach());  // the table takes the reference over
    }
    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IQCmdProc) return engine->QueryInterface(riid, ppv);
        if (riid == IID_IQSysquote && strings) return strings->QueryInterface(riid, ppv);
        if (riid == IID_IQSysObj) return fields->QueryInterface(riid, ppv);
        if (riid == IID_IVeltaSystem && defaults) return defaults->QueryInterface(riid, ppv);
        return E_NOINTERFACE;
    }
    HRESULT get_Form(IUnknown** p) override { return form->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(p)); }
    LONG min_width = 1000;
    HRESULT _checkXDC(LONG width, LONG) override { return width < min_width ? 1 : 0; }
    HRESULT RequestNotify(IUnknown* sender, LONG code) override
    {
        return calls.push_back(std::string(sender ? "notify pane " : "notify ") + std::to_string(code)), S_OK;
    }
    HRESULT get_CurrentPage(SHORT* p) override { return *p = page, S_OK; }
    HRESULT put_CurrentPage(SHORT v) override
    {
        if (v < 1 || v > 3) return E_INVALIDARG;
        return calls.push_back("page " + std::to_string(v)), page = v, S_OK;
    }
    HRESULT get_MaxPage(SHORT* p) override { return *p = 3, S_OK; }
};

}  // namespace paper_test

using namespace paper_test;

class PropertyPaperTest : public ViewHostTest {
protected:
    void SetUp() override
    {
        ViewHostTest::SetUp();
        settle_modal_loops();
        start();
        pane_ = &frame_->m_wndProperties;
        ASSERT_TRUE(pane_->HasWindow());
        printer_ = make_printer_service();
        ASSERT_TRUE(printer_);
        view_stub_ = PaperView::make();
        pane_->m_fnFormView = [this]() -> ITablonView* { return with_view_ ? view_stub_.get() : nullptr; };
        pane_->m_fnPrinterService = [this]() -> IUnknown* { return printer_.get(); };
        project_ = PaperProject::make();
        ComPtr<IUnknown> unknown;
        project_->QueryInterface(IID_IUnknown, unknown.put_void());
        pane_->Attach(nullptr, unknown.get());
        show();
    }
    void TearDown() override
    {
        if (pane_) pane_->DetachDocument();
        pane_ = nullptr;
        project_ = nullptr;
        ViewHostTest::TearDown();
    }
    void show()
    {
        pane_->ShowCategory(1, -1);
        pane_->RebuildPropertyList();
    }
    PropertyGridProperty* row(int id) const
    {
        return pane_->m_wndPropList.FindItemByData(static_cast<DWORD_PTR>(id), TRUE);
    }
    std::u16string text(int id) const
    {
        PropertyGridProperty* p = row(id);
        return p ? p->FormatProperty() : u"<missing>";
    }
    void change(int id, std::u16string_view value)
    {
        PropertyGridProperty* p = row(id);
        ASSERT_NE(p, nullptr) << id;
        p->SetValue(platform::Variant(std::u16string(value)));
        pane_->OnPropertyChanged(p);
    }
    std::vector<std::u16string> box_texts() const
    {
        std::vector<std::u16string> out;
        for (const auto& b : ui_->boxes)
            out.push_back(b.text);
        return out;
    }

    veltax::CPropertiesWnd* pane_ = nullptr;
    ComPtr<IUnknown> printer_;
    ComPtr<PaperView> view_stub_;
    ComPtr<PaperProject> project_;
    bool with_view_ = true;
};

TEST_F(PropertyPaperTest, APaperShowsItsKindAndWholeMillimetresEditableOnlyForTheCustomKind)
{
    EXPECT_EQ(text(51), u"A4 縦");
    EXPECT_EQ(text(52), u"210");
    EXPECT_EQ(text(53), u"297");
    EXPECT_FALSE(row(52)->IsAllowEdit());
    EXPECT_FALSE(row(53)->IsAllowEdit());
    ASSERT_EQ(row(51)->GetOptionCount(), 25);
    EXPECT_EQ(row(51)->GetOption(0), u"A0 縦");
    EXPECT_EQ(row(51)->GetOption(13), u"B0 横");
    EXPECT_EQ(row(51)->GetOption(24), u"任意");

    // The custom kind only unlocks the sizes: nothing is asked or written.
    change(51, u"任意");
    EXPECT_TRUE(row(52)->IsAllowEdit());
    EXPECT_TRUE(row(53)->IsAllowEdit());
    // The kind the paper already has asks nothing either.
    change(51, u"A4 縦");
    EXPECT_FALSE(row(52)->IsAllowEdit());
    EXPECT_TRUE(ui_->boxes.empty());
    EXPECT_TRUE(project_->form->aspects.empty());
    EXPECT_TRUE(project_->calls.empty());
}

TEST_F(PropertyPaperTest, AnotherKindAsksAboutTheFontsAndSetsTheFormAsOneFullStep)
{
    ui_->answers.push_back(IDYES);
    change(51, u"A3 横");
    EXPECT_EQ(box_texts(), std::vector<std::u16string>{u"フォントの大きさを変更しますか"});
    ASSERT_EQ(project_->form->aspects.size(), 1u);
    EXPECT_EQ(project_->form->aspects[0], (std::vector<LONG>{4200, 2970, 1}));
    EXPECT_EQ(project_->calls, (DcCalls{"+", "SetAspect", "-", "full", "notify pane -1"}));
    show();
    EXPECT_EQ(text(51), u"A3 横");
    EXPECT_EQ(text(52), u"420");
}

TEST_F(PropertyPaperTest, CustomSizesAreHeldToTheFormsRangeAndToWhatTheScheduleNeeds)
{
    change(51, u"任意");
    struct Case {
        int id;
        const char16_t* typed;
        const char16_t* message;  // null: accepted
    } const cases[] = {
        {52, u"3201", u"指定できる大きさの範囲を超えています"},
        {53, u"9", u"指定できる大きさの範囲を超えています"},
        {52, u"広い", u"指定できる大きさの範囲を超えています"},
        {52, u"50", u"用紙のサイズが小さすぎて工程の内容を表示できません"},
        {52, u"3200", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        ui_->boxes.clear();
        project_->calls.clear();
        project_->form->aspects.clear();
        const std::u16string before = text(c.id);
        ui_->answers.push_back(IDNO);
        change(c.id, c.typed);
        ASSERT_FALSE(ui_->boxes.empty());
        if (c.message) {
            EXPECT_EQ(box_texts(), std::vector<std::u16string>{c.message});
            EXPECT_EQ(text(c.id), before);
            EXPECT_TRUE(project_->form->aspects.empty());
            EXPECT_TRUE(project_->calls.empty());
        } else {
            EXPECT_EQ(box_texts(), std::vector<std::u16string>{u"フォントの大きさを変更しますか"});
            ASSERT_EQ(project_->form->aspects.size(), 1u);
            EXPECT_EQ(project_->form->aspects[0], (std::vector<LONG>{32000, 2970, 0}));
            EXPECT_EQ(project_->calls, (DcCalls{"+", "SetAspect", "-", "full", "notify pane -1"}));
        }
    }
    // A kind too small for the schedule is refused before the question and keeps its text.
    ui_->boxes.clear();
    project_->calls.clear();
    project_->form->aspects.clear();
    project_->min_width = 3000;
    change(51, u"A4 横");
    EXPECT_EQ(box_texts(), std::vector<std::u16string>{u"用紙のサイズが小さすぎて工程の内容を表示できません"});
    EXPECT_EQ(ui_->boxes[0].type & MB_ICONERROR, static_cast<UINT>(MB_ICONERROR));
    EXPECT_TRUE(project_->form->aspects.empty());
    EXPECT_TRUE(project_->calls.empty());
}

TEST_F(PropertyPaperTest, TheViewsGridAndGuidesAreViewSettingsWrittenWithoutAStep)
{
    EXPECT_EQ(text(56), u"表示");
    EXPECT_EQ(text(57), u"5 mm");
    EXPECT_EQ(text(58), u"10 mm");
    EXPECT_EQ(text(59), u"非表示");
    EXPECT_EQ(text(60), u"表示");
    EXPECT_EQ(text(62), u"分割");
    EXPECT_EQ(row(57)->GetOptionCount(), 12);

    change(57, u"15 mm");
    EXPECT_EQ(view_stub_->grid_width, 150);
    change(58, u"1 mm");
    EXPECT_EQ(view_stub_->grid_height, 10);
    change(59, u"表示");
    change(60, u"非表示");
    change(61, u"表示");
    change(62, u"非分割");
    EXPECT_EQ(view_stub_->offset, 1);
    EXPECT_EQ(view_stub_->centre, 0);
    EXPECT_EQ(view_stub_->cursor, 1);
    EXPECT_EQ(view_stub_->multi, 0);
    EXPECT_TRUE(ui_->boxes.empty());

    // A grid size that starts with no number is refused by the pane, the former one shown.
    change(57, u"mm 5");
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"指定できる大きさの範囲を超えています");
    EXPECT_EQ(ui_->boxes[0].caption, u"Velta-X");
    EXPECT_EQ(ui_->boxes[0].owner, pane_->hwnd());
    EXPECT_EQ(ui_->boxes[0].type & MB_ICONERROR, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(view_stub_->grid_width, 150);

    // A hidden grid leaves its sizes out.
    change(56, u"非表示");
    EXPECT_EQ(view_stub_->grid, 0);
    show();
    EXPECT_EQ(row(57), nullptr);
    EXPECT_EQ(row(58), nullptr);
    EXPECT_TRUE(project_->calls.empty());
}

TEST_F(PropertyPaperTest, WithoutTheFormViewTheGuidesShowStarsAndTheGridSizesAreLeftOut)
{
    with_view_ = false;
    show();
    for (int id : {56, 59, 60, 61, 62})
        EXPECT_EQ(text(id), u"*****") << id;
    EXPECT_EQ(row(57), nullptr);
    EXPECT_EQ(row(58), nullptr);
    // The paper rows stay; the guides cannot be changed without the view.
    EXPECT_EQ(text(51), u"A4 縦");
    change(56, u"表示");
    EXPECT_TRUE(project_->calls.empty());
}

TEST_F(PropertyPaperTest, ThePageIsOneStepOfTheSheet)
{
    EXPECT_EQ(row(55)->GetName(), u"ページ(n/3)");
    EXPECT_EQ(text(55), u"2");
    change(55, u"3");
    EXPECT_EQ(project_->calls, (DcCalls{"+", "page 3", "-", "commit"}));
    // A page the sheet does not have, or no number, shows the former page and records nothing.
    // (A refused step is revoked: the engine's guard goes up and its step is committed empty.)
    const struct {
        const char16_t* typed;
        DcCalls calls;
    } refused[] = {{u"4", {"+", "commit"}}, {u"0", {"+", "commit"}}, {u"次", {}}};
    for (const auto& r : refused) {
        project_->calls.clear();
        change(55, r.typed);
        EXPECT_EQ(text(55), u"3");
        EXPECT_EQ(project_->calls, r.calls);
    }
}

TEST_F(PropertyPaperTest, SystemStringsShowTheHostsValuesAndWriteTheirOwnAsFullSteps)
{
    // Field 1 (the host reports nothing): the string's own data, editable at 80.
    EXPECT_EQ(text(80), u"山田");
    EXPECT_TRUE(row(80)->IsAllowEdit());
    EXPECT_EQ(row(80)->GetName(), u"作成者");
    // Field 3: the host's text, read-only at 66, described by the host's caption.
    EXPECT_EQ(text(66), u"市民会館");
    EXPECT_FALSE(row(66)->IsAllowEdit());
    EXPECT_EQ(row(66)->GetDescription(), u"欄3");
    // Field 4: the host's date.
    EXPECT_EQ(text(67), u"2026年04月01日");
    // A user string of ID 4 at 33004, without a description.
    EXPECT_EQ(text(33004), u"港区");
    EXPECT_TRUE(row(33004)->IsAllowEdit());
    EXPECT_EQ(row(33004)->GetDescription(), u"");

    change(33004, u"新宿区");
    platform::Bstr now;
    project_->strings->get_ExtText(4, now.put());
    EXPECT_EQ(now.str(), u"新宿区");
    EXPECT_EQ(project_->calls, (DcCalls{"+", "-", "full"}));

    project_->calls.clear();
    change(80, u"佐藤");
    project_->strings->get_SysText(1, now.put());
    EXPECT_EQ(now.str(), u"佐藤");
    EXPECT_EQ(project_->calls, (DcCalls{"+", "-", "full"}));
}

TEST_F(PropertyPaperTest, TheFormFontBecomesTheProgramsDefaultThenTheProjectsInOneStep)
{
    auto* item = dynamic_cast<platform::frame::PropertyGridFontProperty*>(row(63));
    ASSERT_NE(item, nullptr);
    LOGFONTW lf{};
    lf.lfHeight = -16;  // 12 points on a screen of 96 pixels to the inch
    std::u16string(u"Sans").copy(lf.lfFaceName, 4);
    ui_->font_answers.push_back(platform::ui::FontChoice{lf, RGB(0, 0, 0)});
    item->OnClickButton(POINT{0, 0});

    const auto points = [](IUnknown* font) {
        CY size{};
        if (auto f = face_in<IFont>(font)) f->get_Size(&size);
        return static_cast<double>(size.int64) / 10000.0;
    };
    ComPtr<IFontDisp> program_font, project_font;
    face_in<ITablonSystem>(veltax::theSystem.get())->get_FormFont(program_font.put());
    face_in<ITablonSystem>(project_->defaults.get())->get_FormFont(project_font.put());
    EXPECT_DOUBLE_EQ(points(program_font.get()), 12.0);
    EXPECT_DOUBLE_EQ(points(project_font.get()), 12.0);
    // The form's meta form keeps a copy of the font.
    ComPtr<IFontDisp> meta_font;
    ASSERT_EQ(project_->form->meta->get_FormFont(meta_font.put()), S_OK);
    EXPECT_DOUBLE_EQ(points(meta_font.get()), 12.0);
    EXPECT_NE(meta_font.get(), project_font.get());
    ASSERT_EQ(view_stub_->system_data.size(), 1u);
    EXPECT_TRUE(
        platform::same_object(view_stub_->system_data[0],
                              face_in<ITablonSystem>(face_in<IVeltaSystem>(project_->defaults.get()).get()).get()));
    EXPECT_EQ(project_->calls, (DcCalls{"+", "-", "full", "notify pane -1"}));
}
