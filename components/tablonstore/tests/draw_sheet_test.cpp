// The draw object's property sheet: what the frame is handed for each kind (caption, edited
// object, pages, colour and font labels), the system item dialog, the rollback of a cancelled
// sheet and the undo bracket of an embedded document.
#include <common/first_start.h>
#include <common/object_json.h>
#include <platform/com/runtime.h>
#include <platform/testing/when_shown.h>
#include <platform/ui.h>

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <revertix/revertix.h>

#include "draw_obj_sheet.h"
#include "draw_prop_pages.h"
#include "field_host.h"
#include "recording_draw_obj.h"
#include "sysid_sel_dlg.h"
#include "test_util.h"

using namespace tablon_test;
using namespace tablonstore;
using platform::testing::when_shown;

namespace {

// Runs the property sheet of drawn elements with the frame replaced by a callback, and checks both
// what the frame would be given and what becomes of the element and its host afterwards. The
// fixture joins a form document to a FieldHost; a test puts an element on the form, sets answer
// and sometimes during_frame, then calls ShowProperty. The callback stores its arguments in calls,
// runs during_frame as the edits of an applied page, and returns answer: S_OK must keep those
// edits, S_FALSE or a failure must undo them. Later tests put real project and meta form objects
// in the host's place, and StockFrameSheet clicks through the real frame. Dialogs block their
// caller, so when_shown is set up before the call that opens one.
constexpr CLSID kColor = make_guid("5D196C19-5CC5-465E-BD67-21247C98D5FD");
constexpr CLSID kFont = make_guid("18667C73-B079-4F29-8328-BF900CD2FBB6");
constexpr CLSID kPicture = make_guid("2D537002-24FB-4604-9645-F3971F6F732C");
// The platform's stock font and colour pages, which a host or an embedded object may list. The
// tests expect them to be replaced where they stand, so {kHostPage, kPlatformFont, kPlatformColor}
// reaches the frame as {kHostPage, kFont, kColor}.
constexpr CLSID kPlatformFont = make_guid("7EBDAAE0-8120-11CF-899F-00AA00688B10");
constexpr CLSID kPlatformColor = make_guid("7EBDAAE1-8120-11CF-899F-00AA00688B10");
constexpr CLSID kHostPage = make_guid("11111111-0000-4000-8000-000000000001");
constexpr CLSID kGraphPage = make_guid("11111111-0000-4000-8000-000000000002");

// What the frame was handed, and what it answers.
struct FrameCall {
    std::u16string caption;
    // Compared by address and holds no reference, so it is good only while the test keeps the
    // object alive. It stays null unless the frame was given exactly one object.
    IUnknown* edited = nullptr;
    std::vector<CLSID> pages;
    bool context = false;
    std::string colors, fonts;  // "null" for none
};

// Keeps a missing list apart from an empty one: a null pointer gives "null", while an empty alias
// list would read "[]".
std::string text_or_null(LPCOLESTR text)
{
    return text ? common::ToUtf8(std::u16string_view(text)) : "null";
}

// Builds the label list as the exact text the sheet must produce, so the order of the entries
// counts. {{"FrameColor", "線"}} gives [{"key":"FrameColor","alias":"線"}]. Labels are not escaped,
// so they must not hold quotes or backslashes.
std::string alias(std::initializer_list<std::pair<const char*, const char*>> entries)
{
    // The opening bracket makes the size 1, so the size test in the loop puts a comma before an
    // entry only once another one has been written.
    std::string out = "[";
    for (const auto& [key, label] : entries)
        out += std::string(out.size() > 1 ? "," : "") + R"({"key":")" + key + R"(","alias":")" + label + "\"}";
    return out + "]";
}

// An embedded object as the graph is one: a system object with its own pages and undo engine.
class EmbeddedGraph final : public platform::ComObject<EmbeddedGraph, IQCmdProc, ISpecifyPropertyPages> {
public:
    std::vector<CLSID> pages;
    // The undo calls in the order they arrive. Calls on the system interfaces go to sys and are
    // found in sys->log instead.
    std::vector<std::string> log;
    ComPtr<FieldHost> sys = FieldHost::make();

    // Its system faces come from a host object beside it.
    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        // These two interfaces are answered by sys, a separate object, so calls made through them
        // never reach this class. Any other id goes on to the base class.
        if (riid == IID_IQSysObj || riid == IID_IQSysClass) return sys->QueryInterface(riid, ppv);
        return platform::ComObject<EmbeddedGraph, IQCmdProc, ISpecifyPropertyPages>::query_extra_interface(riid, ppv);
    }
    HRESULT STDMETHODCALLTYPE GetPages(CAUUID* p) override
    {
        // The list passed in is freed before it is refilled, so pElems must be null or come from
        // the COM task allocator. Clearing the pointer leaves nothing dangling if the fill fails.
        CoTaskMemFree(p->pElems);
        p->pElems = nullptr;
        return platform::fill_cauuid(p, pages.data(), static_cast<ULONG>(pages.size()));
    }
// Defines an undo method that succeeds and logs its own name: #name turns UNDO_STEP(Commit) into
// the entry "Commit".
#define UNDO_STEP(name)                                                                                                \
    HRESULT STDMETHODCALLTYPE name() override                                                                          \
    {                                                                                                                  \
        log.push_back(#name);                                                                                          \
        return S_OK;                                                                                                   \
    }
    UNDO_STEP(Commit)
    UNDO_STEP(Revoke)
    UNDO_STEP(FullCommit)
#undef UNDO_STEP
    HRESULT STDMETHODCALLTYPE SetSemapho(LONG on) override
    {
        // The argument is part of the entry, so a test can tell the opening SetSemapho(1) from the
        // closing SetSemapho(0).
        log.push_back("SetSemapho(" + std::to_string(on) + ")");
        return S_OK;
    }
    // From here to the end of the class the methods return E_NOTIMPL and log nothing. If the sheet
    // came to need one of them, it would see a failure and the log would not show the call.
    HRESULT STDMETHODCALLTYPE Init(SHORT, ULONG, ULONG) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Submit(IUnknown*, LONG) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE RollBack() override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Backup() override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Recover() override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Undo() override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Redo() override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CanUndo(LONG*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CanRedo(LONG*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE ClearCommands() override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetReference() override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE IsReference(LONG*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE IsSemapho(LONG*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE IncrementPointer() override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE DiscardAfter() override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetUndoMenuStrings(BSTR*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetRedoMenuStrings(BSTR*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetMaxCommands(SHORT*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetMaxCommands(SHORT) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetCommandName(SHORT) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE ClearCommandName() override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE ResetReference() override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SubmitCommand(GUID, SHORT, SHORT, IUnknown*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE get_Document(IUnknown**) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE put_Document(IUnknown*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE get_UndoMax(SHORT*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE put_UndoMax(SHORT) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE get_FileBackupCount(SHORT*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE put_FileBackupCount(SHORT) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE StreamOut(BSTR) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CommitCateg(SHORT) override
    {
        return E_NOTIMPL;
    }
};

// Each test gets a new form and host, and an empty calls list. The form is a real document; what
// is replaced is the frame, the message boxes with their beeps, and the host behind the system
// elements.
class DrawSheetTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The callback captures this and is installed through a free function, so it must not
        // outlive the fixture; TearDown removes it.
        SetDrawSheetFrameForTests([this](HWND, LPCOLESTR caption, IUnknown** objects, ULONG count, const CLSID* pages,
                                         ULONG page_count, IUnknown* context, LPCOLESTR colors, LPCOLESTR fonts) {
            FrameCall call;
            call.caption = caption ? caption : u"";
            call.edited = count == 1 ? objects[0] : nullptr;
            // An empty page list may come with a null pointer: with page_count 0 both iterators
            // are equal and nothing is read.
            call.pages.assign(pages, pages + page_count);
            call.context = context != nullptr;
            call.colors = text_or_null(colors);
            call.fonts = text_or_null(fonts);
            // Stored before during_frame runs, so the record shows what the frame was given on
            // opening, before any edit.
            calls.push_back(call);
            if (during_frame) during_frame();
            return answer;
        });
        form = ComPtr<ITablonDocument>(static_cast<ITablonDocument*>(doc_obj.get()));
        // An element's system id is the index into this list: id 3 is タイトル, id 4 the field with an
        // empty caption. The leading number sorts the fields: the dialog offers the entries with 8
        // for a text element and the one with 9 for a date.
        host->fields = {{10, u"ＶＥＬＴＡの工程表", u"", u""},
                        {8, u"会社名", u"ACME", u""},
                        {9, u"作成日", u"", u"%Y"},
                        {8, u"タイトル", u"工程表", u""},
                        {10, u"", u"", u""}};
        form->SetQSysUnknown(static_cast<IQSysObj*>(host.get()));
    }
    void TearDown() override
    {
        // Without this the callback would keep a pointer to a destroyed fixture, and
        // StockFrameSheet, which installs no callback of its own, would not get the real frame.
        SetDrawSheetFrameForTests(nullptr);
        // Members are destroyed in reverse order of declaration, so host goes before form. The
        // form is detached from it first.
        form->SetQSysUnknown(nullptr);
    }

    // An element of the kind on the form.
    ComPtr<IQDrawObj> on_form(SHORT kind, LONG system = 0, SHORT sys_id = -1)
    {
        // The rollback tests compare with this rectangle, so a change here has to be made there as
        // well.
        auto element = make_obj(kind, rect(10, 20, 110, 220));
        element->put_System(system);
        // -1 means that no field has been chosen. Together with system 1 it makes ShowProperty
        // open the item dialog before the sheet.
        element->put_SysID(sys_id);
        element->AddRef();  // the form's reference
        EXPECT_EQ(form->Add(element.get()), S_OK);
        return element;
    }

    // Message boxes and beeps are collected here for the tests to count. It must be declared
    // before scoped_, which is built from it.
    std::shared_ptr<platform::ui::RecordingUiService> ui_ = std::make_shared<platform::ui::RecordingUiService>();
    platform::ui::ScopedUiService scoped_{ui_};
    ComPtr<CTablonDocument> doc_obj = CTablonDocument::make();
    ComPtr<ITablonDocument> form;
    ComPtr<FieldHost> host = FieldHost::make();
    std::vector<FrameCall> calls;
    HRESULT answer = S_OK;
    // Runs inside the callback, after the call is recorded and before answer is returned, which is
    // when an applied page would write its values. It stays set for later sheets in the same test
    // until it is replaced or cleared.
    std::function<void()> during_frame;
};

// ---- the case table ----------------------------------------------------------------------------------

enum class Edited { Element, Host, Embedded };

// One row of the table: kind, system and sys_id describe the element to create, and the members
// from caption on say what the frame must be given for it.
struct SheetCase {
    const char* name;
    SHORT kind;
    LONG system;
    SHORT sys_id;
    std::u16string caption;
    Edited edited;
    std::vector<CLSID> pages;
    std::string colors, fonts;
};

// Joins the fixture to the parameter interface of GoogleTest, so each row runs as a test of its
// own with a new form and host.
class SheetCases : public DrawSheetTest, public testing::WithParamInterface<SheetCase> {};

TEST_P(SheetCases, TheFrameIsHandedTheKindsSheetAndAnswersForIt)
{
    const SheetCase& c = GetParam();
    // Keyed by system id. A list that lacks the suite's colour or font page gets it at the end, so
    // {kHostPage, kPlatformColor} is expected as {kHostPage, kColor, kFont}. Id 1 is left without
    // pages, and its row expects an empty list with nothing added.
    host->pages[0] = {kHostPage, kPlatformColor};                 // the project document's schedule
    host->pages[4] = {kHostPage, kPlatformFont, kPlatformColor};  // a field with pages of its own
    // The frame's result must come back from ShowProperty unchanged, and what the frame is given
    // must not depend on it, so each row runs once confirmed and once cancelled.
    for (HRESULT frame_answer : {S_OK, S_FALSE}) {
        answer = frame_answer;
        // Drops the record of the first pass; otherwise the second would find two calls and fail
        // the size check.
        calls.clear();
        auto element = on_form(c.kind, c.system, c.sys_id);
        EXPECT_EQ(element->ShowProperty(nullptr), frame_answer);
        ASSERT_EQ(calls.size(), 1u);
        const FrameCall& call = calls.front();
        EXPECT_EQ(call.caption, c.caption);
        // Identity is checked by address, so the IUnknown pointer is taken through the IQSysObj
        // base. An object with several COM bases has a different IUnknown address in each.
        IUnknown* expected = c.edited == Edited::Host ? static_cast<IUnknown*>(static_cast<IQSysObj*>(host.get()))
                                                      : static_cast<IUnknown*>(element.get());
        EXPECT_EQ(call.edited, expected);
        EXPECT_EQ(call.pages, c.pages);
        EXPECT_TRUE(call.context);
        EXPECT_EQ(call.colors, c.colors);
        EXPECT_EQ(call.fonts, c.fonts);
    }
}

// Shared by the rows for the rectangle, the rounded rectangle, the ellipse and the object without
// pages. The text rows have the same three keys but start with TextColor, and since whole strings
// are compared, they need lists of their own.
const std::string kBoxColors = alias({{"FrameColor", "枠線"}, {"BackColor", "塗潰"}, {"TextColor", "文字"}});
const std::string kTextFont = alias({{"TextFont", "文字"}});

// An element with system 0 takes its caption from its kind, a system element from its field, and
// the field's caption also labels the text colour and font. With id 4 that caption is empty, so
// those labels are empty too. System texts and dates still edit the element; system objects edit
// the host. The closing lambda makes the row name part of the test name, so names must be unique
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SheetCases,
    testing::Values(SheetCase{"line",
                              kKindHorzLine,
                              0,
                              -1,
                              u"直線",
                              Edited::Element,
                              {CLSID_QDrawLineProp, kColor},
                              alias({{"FrameColor", "線"}}),
                              "null"},
                    SheetCase{"box",
                              kKindRect,
                              0,
                              -1,
                              u"矩形",
                              Edited::Element,
                              {CLSID_QDrawRectProp, kColor, kFont},
                              kBoxColors,
                              kTextFont},
                    SheetCase{"rounded",
                              kKindRoundRect,
                              0,
                              -1,
                              u"角丸矩形",
                              Edited::Element,
                              {CLSID_QDrawRectProp, kColor, kFont},
                              kBoxColors,
                              kTextFont},
                    SheetCase{"ellipse",
                              kKindEllipse,
                              0,
                              -1,
                              u"楕円",
                              Edited::Element,
                              {CLSID_QDrawRectProp, kColor, kFont},
                              kBoxColors,
                              kTextFont},
                    SheetCase{"sector",
                              kKindSector,
                              0,
                              -1,
                              u"扇形",
                              Edited::Element,
                              {CLSID_QDrawArcProp, kColor, kFont},
                              alias({{"FrameColor", "線"}, {"BackColor", "塗潰"}, {"TextColor", "文字"}}),
                              kTextFont},
                    SheetCase{"text",
                              kKindText,
                              0,
                              -1,
                              u"文字列",
                              Edited::Element,
                              {CLSID_QDrawRectProp, kColor, kFont},
                              alias({{"TextColor", "文字"}, {"FrameColor", "枠線"}, {"BackColor", "塗潰"}}),
                              kTextFont},
                    SheetCase{"system_text",
                              kKindText,
                              1,
                              3,
                              u"タイトル",
                              Edited::Element,
                              {CLSID_QDrawRectProp, kColor, kFont},
                              alias({{"TextColor", "タイトル"}, {"FrameColor", "枠線"}, {"BackColor", "塗潰"}}),
                              alias({{"TextFont", "タイトル"}})},
                    SheetCase{"date",
                              kKindDate,
                              0,
                              -1,
                              u"日付",
                              Edited::Element,
                              {CLSID_QDrawDateProp, kColor, kFont},
                              alias({{"TextColor", "日付"}, {"FrameColor", "枠線"}, {"BackColor", "塗潰"}}),
                              alias({{"TextFont", "日付"}})},
                    SheetCase{"system_date",
                              kKindDate,
                              1,
                              2,
                              u"作成日",
                              Edited::Element,
                              {CLSID_QDrawDateProp, kColor, kFont},
                              alias({{"TextColor", "作成日"}, {"FrameColor", "枠線"}, {"BackColor", "塗潰"}}),
                              alias({{"TextFont", "作成日"}})},
                    SheetCase{"project_schedule",
                              kKindObject,
                              1,
                              0,
                              u"ＶＥＬＴＡの工程表",
                              Edited::Host,
                              {kHostPage, kColor, kFont},
                              alias({{"FrameColor", "枠線"},
                                     {"BackColor", "塗潰"},
                                     {"ActivityFontColor", "作業名"},
                                     {"ItemFontColor", "項目名"},
                                     {"CalFontColor", "日付等"},
                                     {"DateLine1_Color", "日付線１"},
                                     {"DateLine2_Color", "日付線２"},
                                     {"Holiday_Color", "休日"},
                                     {"CalendarArea_Color", "カレンダー域"},
                                     {"ItemArea_Color", "項目域"}}),
                              alias({{"ActivityFont", "作業名"},
                                     {"ItemFont", "項目名"},
                                     {"FormFont", "書式"},
                                     {"CalFont", "日付等"},
                                     {"CalendarFont", "日付等"}})},
                    SheetCase{"host_field_with_pages",
                              kKindObject,
                              1,
                              4,
                              u"",
                              Edited::Host,
                              {kHostPage, kFont, kColor},
                              alias({{"FrameColor", "枠線"}, {"BackColor", "塗潰"}, {"TextColor", ""}}),
                              alias({{"TextFont", ""}})},
                    SheetCase{"system_object_without_pages",
                              kKindObject,
                              1,
                              1,
                              u"会社名",
                              Edited::Host,
                              {},
                              alias({{"FrameColor", "枠線"}, {"BackColor", "塗潰"}, {"TextColor", "会社名"}}),
                              alias({{"TextFont", "会社名"}})},
                    SheetCase{"object_without_pages",
                              kKindObject,
                              0,
                              -1,
                              u"オブジェクト",
                              Edited::Element,
                              {CLSID_QDrawObjProp, kColor},
                              kBoxColors,
                              kTextFont},
                    SheetCase{"picture",
                              kKindPicture,
                              0,
                              -1,
                              u"ピクチャー",
                              Edited::Element,
                              {CLSID_QDrawObjProp, kColor, kPicture},
                              alias({{"FrameColor", "枠線"}}),
                              "null"},
                    SheetCase{"group",
                              kKindGroup,
                              0,
                              -1,
                              u"グループ",
                              Edited::Element,
                              {CLSID_QDrawGroupProp},
                              alias({{"FrameColor", "枠線"}}),
                              "null"}),
    [](const auto& info) { return std::string(info.param.name); });

// The undo engine here belongs to the object inside the element, and the calls around the frame
// must reach it in a fixed order that depends on the frame's result.
TEST_F(DrawSheetTest, AnEmbeddedGraphIsEditedWithItsOwnPagesInsideItsUndoBracket)
{
    auto graph = EmbeddedGraph::make();
    graph->pages = {kGraphPage, kPlatformColor, kPlatformFont};
    graph->sys->fields = {{10, u"資源/累積線", u"", u""}};
    auto element = RecordingDrawObj::make();
    element->real = on_form(kKindObject);
    // The element has system 0, yet its id still counts: 0 matches the one field in graph->sys,
    // whose name is the caption expected below.
    element->real->put_SysID(0);
    // The graph has two COM bases, so the pointer is taken through IQCmdProc here and again where
    // the edited object is compared. Going through the other base would give a different address
    // for the same object.
    element->object = ComPtr<IUnknown>(static_cast<IQCmdProc*>(graph.get()));

    answer = S_OK;
    EXPECT_EQ(ShowDrawObjectSheet(element.get(), nullptr), S_OK);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].caption, u"資源/累積線");
    EXPECT_EQ(calls[0].edited, static_cast<IUnknown*>(static_cast<IQCmdProc*>(graph.get())));
    EXPECT_EQ(calls[0].pages, (std::vector<CLSID>{kGraphPage, kColor, kFont}));
    EXPECT_EQ(calls[0].colors,
              alias({{"Color", "グラフ"}, {"LowerLimit", "下限"}, {"UpperLimit", "上限"}, {"FrameColor", "枠線"}}));
    EXPECT_EQ(calls[0].fonts, alias({{"TitleFont", "タイトル"}, {"GageFont", "目盛"}}));
    // The element is announced to the graph's own system object, not to the form's host.
    EXPECT_EQ(graph->sys->log, (std::vector<std::string>{"SetDrawObject"}));
    // SetSemapho(1) comes before the frame opens. After OK the bracket is closed with
    // SetSemapho(0), and only then does FullCommit follow.
    EXPECT_EQ(graph->log, (std::vector<std::string>{"SetSemapho(1)", "SetSemapho(0)", "FullCommit"}));
    // Checked as the last entry, because the cache has to be renewed after the edit is finished.
    EXPECT_EQ(element->log.back(), "UpdateCache()");

    // The log is emptied so that the cancelled run is seen by itself. It opens in the same way but
    // ends with Revoke and then Commit, with no SetSemapho(0).
    graph->log.clear();
    answer = S_FALSE;
    EXPECT_EQ(ShowDrawObjectSheet(element.get(), nullptr), S_FALSE);
    EXPECT_EQ(graph->log, (std::vector<std::string>{"SetSemapho(1)", "Revoke", "Commit"}));

    // A graph without pages of its own gives an empty list.
    graph->pages.clear();
    calls.clear();
    ShowDrawObjectSheet(element.get(), nullptr);
    ASSERT_EQ(calls.size(), 1u);
    // The colour and font pages are added only to a list that has pages already; an empty one
    // stays empty, as in the row system_object_without_pages.
    EXPECT_TRUE(calls[0].pages.empty());
}

}  // namespace

namespace {

// Matches the whole button text, including any mnemonic mark, and returns null when no button has
// it. The tests use the result directly, so a changed caption has to be changed in them too.
QPushButton* button_with(QDialog* d, const QString& text)
{
    for (auto* b : d->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

QComboBox* field_list(QDialog* d)
{
    // The dialog's controls carry their numeric id, written in decimal, as their Qt object name.
    return d->findChild<QComboBox*>(QString::number(CSysIDSelDlg::kFields));
}

QStringList items_of(QComboBox* list)
{
    QStringList out;
    // The null check makes a missing list read as an empty one, so the test fails on the
    // comparison and does not crash here.
    for (int i = 0; list && i < list->count(); ++i)
        out << list->itemText(i);
    return out;
}

// ---- the system item dialog ---------------------------------------------------------------------------

TEST_F(DrawSheetTest, ANewSystemTextChoosesItsFieldWhichStaysAfterTheSheetIsCancelled)
{
    auto element = on_form(kKindText, 1, -1);
    QStringList listed;
    // The checks inside the callback count for nothing if the dialog never opens, so the test also
    // asserts that the callback ran.
    bool ran = false;
    when_shown([&](QDialog* d) {
        ran = true;
        EXPECT_EQ(d->windowTitle(), QString::fromUtf8("システム項目の選択"));
        listed = items_of(field_list(d));
        // The index counts the filtered list, not the host's fields. The list holds fields 1 and
        // 3, so entry 1 is タイトル and the element must end up with id 3.
        field_list(d)->setCurrentIndex(1);
        button_with(d, "OK")->click();
    });
    // Only the sheet is cancelled. The field was chosen before the sheet opened, so the rollback
    // must not take it back.
    answer = S_FALSE;
    EXPECT_EQ(element->ShowProperty(nullptr), S_FALSE);
    ASSERT_TRUE(ran);
    // Only the host's text fields are offered.
    EXPECT_EQ(listed, (QStringList{QString::fromUtf8("会社名"), QString::fromUtf8("タイトル")}));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].caption, u"タイトル");
    SHORT sys_id = -1;
    element->get_SysID(&sys_id);
    EXPECT_EQ(sys_id, 3);
}

// Confirming without a choice and cancelling the dialog are tested in one run, so the single
// message box and the single beep are totals for both steps.
TEST_F(DrawSheetTest, OkWithNothingChosenKeepsTheDialogOpenAndACancelledDialogBeeps)
{
    auto element = on_form(kKindDate, 1, -1);
    QStringList listed;
    bool still_open = false;
    when_shown([&](QDialog* d) {
        listed = items_of(field_list(d));
        EXPECT_EQ(field_list(d)->currentIndex(), -1);
        button_with(d, "OK")->click();
        // Read between the two clicks: OK has put up its message by now, and the dialog must not
        // have closed.
        still_open = d->isVisible();
        button_with(d, QString::fromUtf8("キャンセル"))->click();
    });
    // answer is still S_OK here, so S_FALSE can only come from the cancelled dialog; the frame is
    // never reached.
    EXPECT_EQ(element->ShowProperty(nullptr), S_FALSE);
    EXPECT_EQ(listed, QStringList{QString::fromUtf8("作成日")});
    EXPECT_TRUE(still_open);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"システム項目が選択されていません");
    // The low four bits of a message box type select its buttons. The mask leaves the icon and
    // other flags out of the comparison.
    EXPECT_EQ(ui_->boxes[0].type & 0xF, static_cast<UINT>(MB_OK));
    EXPECT_EQ(ui_->beeps.size(), 1u);
    EXPECT_TRUE(calls.empty());
    // Starts at 0 so that the expected -1 must really have been read from the element.
    SHORT sys_id = 0;
    element->get_SysID(&sys_id);
    EXPECT_EQ(sys_id, -1);
}

// The id given is 0, not -1, so there is no field to choose and the missing host alone stops the
// sheet. The beeps add up over the loop, one for each of the three kinds.
TEST_F(DrawSheetTest, ASystemElementWithoutAHostBeepsAndShowsNothing)
{
    form->SetQSysUnknown(nullptr);
    for (SHORT kind : {kKindText, kKindDate, kKindObject}) {
        auto element = on_form(kind, 1, 0);
        EXPECT_EQ(element->ShowProperty(nullptr), S_FALSE) << kind;
    }
    EXPECT_EQ(ui_->beeps.size(), 3u);
    EXPECT_TRUE(calls.empty());
}

TEST_F(DrawSheetTest, TheDialogOfAnUnknownKindListsNothingAndCannotBeConfirmed)
{
    // The dialog is built directly, with a kind that is neither text, date nor object, so no
    // element and no sheet take part.
    CSysIDSelDlg dialog(static_cast<IQSysObj*>(host.get()), kKindRect);
    bool ran = false;
    when_shown([&](QDialog* d) {
        ran = true;
        auto* kind = d->findChild<QWidget*>(QString::number(CSysIDSelDlg::kKindName));
        ASSERT_NE(kind, nullptr);
        EXPECT_EQ(dialog.GetDlgItemText(CSysIDSelDlg::kKindName), u"不明な要素");
        EXPECT_FALSE(kind->isEnabled());
        EXPECT_FALSE(field_list(d)->isEnabled());
        EXPECT_EQ(field_list(d)->count(), 0);
        EXPECT_FALSE(button_with(d, "OK")->isEnabled());
        // With OK disabled the dialog has to be rejected to end the modal loop; DoModal then
        // returns IDCANCEL.
        d->reject();
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(ran);
}

// ---- rollback -----------------------------------------------------------------------------------------

TEST_F(DrawSheetTest, CancelAfterApplyPutsTheElementBackAsItWas)
{
    auto element = on_form(kKindRect);
    element->put_WithFill(1);
    element->put_LineWidth(3);
    // The whole JSON state is compared, so the test also notices a change to a property it does
    // not name.
    const std::string before = common::GetObjectJson(element.get()).dump();
    // Stays set for the three sheets below. Each one writes the same edits again, so the last,
    // confirmed one ends with them in place although the two before were rolled back.
    during_frame = [&] {
        // What an applied page writes before the user cancels.
        RECT moved{500, 600, 700, 800};
        element->SetPosition(&moved);
        element->put_WithFill(0);
        element->put_LineWidth(20);
    };
    answer = S_FALSE;
    EXPECT_EQ(element->ShowProperty(nullptr), S_FALSE);
    EXPECT_TRUE(position_of(element.get()) == rect(10, 20, 110, 220));
    EXPECT_EQ(common::GetObjectJson(element.get()).dump(), before);
    EXPECT_TRUE(host->log.empty());  // a plain element leaves its host alone

    // A frame that cannot be shown rolls back the same way.
    answer = E_FAIL;
    EXPECT_EQ(element->ShowProperty(nullptr), E_FAIL);
    EXPECT_EQ(common::GetObjectJson(element.get()).dump(), before);

    // OK keeps what was applied.
    answer = S_OK;
    EXPECT_EQ(element->ShowProperty(nullptr), S_OK);
    EXPECT_TRUE(position_of(element.get()) == rect(500, 600, 700, 800));
}

// A system object edits its host, so the rollback has to reach the host's state and not just the
// element's.
TEST_F(DrawSheetTest, CancellingASystemElementsSheetGivesItsHostItsStateBack)
{
    host->pages[0] = {kHostPage};
    auto element = on_form(kKindObject, 1, 0);
    // Stands for a page that changes the host itself. The state before it is {"state":1}, which is
    // what the cancelled sheet must put back.
    during_frame = [&] { host->backup = R"({"state":2})"; };
    answer = S_FALSE;
    EXPECT_EQ(element->ShowProperty(nullptr), S_FALSE);
    EXPECT_EQ(host->backup, R"({"state":1})");
    // Guards the index size() - 2 below. The first and the last two entries are fixed: the element
    // is announced, the saved state is posted back, and only then is the host told to update.
    ASSERT_GE(host->log.size(), 3u);
    EXPECT_EQ(host->log.front(), "SetDrawObject");
    EXPECT_EQ(host->log[host->log.size() - 2], R"(Post(jsonbackup, {"state":1}))");
    EXPECT_EQ(host->log.back(), "UpdateSystem(0)");

    // On OK the log must hold the announcement alone: nothing is posted back, and the host keeps
    // {"state":2}.
    host->log.clear();
    answer = S_OK;
    EXPECT_EQ(element->ShowProperty(nullptr), S_OK);
    EXPECT_EQ(host->log, std::vector<std::string>{"SetDrawObject"});
    EXPECT_EQ(host->backup, R"({"state":2})");
}

// The host's 17 pages and the two added ones make 19. Nothing may be cut off or moved: index 16 is
// the host's last page, 17 the colour page and 18 the font page.
TEST_F(DrawSheetTest, AHostListLongerThanTheElementsRoomIsShownWhole)
{
    std::vector<CLSID> many;
    for (int i = 0; i < 17; ++i) {
        CLSID page = kHostPage;
        // Gives each page a different first field, 0x22220000 up to 0x22220010, so a lost or
        // repeated page shows in the comparison.
        page.Data1 = static_cast<DWORD>(0x22220000 + i);
        many.push_back(page);
    }
    host->pages[0] = many;
    auto element = on_form(kKindObject, 1, 0);
    EXPECT_EQ(element->ShowProperty(nullptr), S_OK);
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].pages.size(), 19u);
    EXPECT_EQ(calls[0].pages[16], many[16]);
    EXPECT_EQ(calls[0].pages[17], kColor);
    EXPECT_EQ(calls[0].pages[18], kFont);
}

}  // namespace

namespace {

// The stock frame itself, as the program shows it: the box page edited, applied, then cancelled.
class StockFrameSheet : public testing::Test {
protected:
    std::shared_ptr<platform::ui::RecordingUiService> ui_ = std::make_shared<platform::ui::RecordingUiService>();
    platform::ui::ScopedUiService scoped_{ui_};
};

// Takes UTF-8 text, so the Japanese captions can be passed as plain literals. Returns null when no
// button has exactly this text.
QPushButton* frame_button(QDialog* d, const char* text)
{
    for (auto* b : d->findChildren<QPushButton*>())
        if (b->text() == QString::fromUtf8(text)) return b;
    return nullptr;
}

// No callback is installed, so ShowProperty opens the real frame. The form gets no host either, as
// a plain box does not need one.
TEST_F(StockFrameSheet, CancelAfterApplyInTheStockFrameRestoresTheBox)
{
    auto doc = CTablonDocument::make();
    ComPtr<ITablonDocument> form(static_cast<ITablonDocument*>(doc.get()));
    auto box = make_obj(kKindRect, rect(10, 20, 110, 220));
    // The extra reference is the form's, as in on_form; box keeps its own.
    box->AddRef();
    ASSERT_EQ(form->Add(box.get()), S_OK);

    QString title;
    // Shows that the apply button really moved the box. Without it the final check would also pass
    // if nothing had ever been written.
    bool applied_moved = false;
    when_shown([&](QDialog* d) {
        title = d->windowTitle();
        auto* left = d->findChild<QLineEdit*>(QString::number(page_ids::kLeft));
        ASSERT_NE(left, nullptr);
        left->setText("55");
        auto* apply = frame_button(d, "適用");
        ASSERT_NE(apply, nullptr);
        apply->click();
        applied_moved = position_of(box.get()).left == 55;
        frame_button(d, "キャンセル")->click();
    });
    EXPECT_EQ(box->ShowProperty(nullptr), S_FALSE);
    // The frame adds のプロパティ to the caption: the callback tests see 矩形 alone for the same kind.
    EXPECT_EQ(title, QString::fromUtf8("矩形のプロパティ"));
    EXPECT_TRUE(applied_moved);
    EXPECT_TRUE(position_of(box.get()) == rect(10, 20, 110, 220));

    // OK keeps the change.
    when_shown([&](QDialog* d) {
        // Starts again from the restored position and presses OK without applying first, so OK
        // itself has to write the value.
        d->findChild<QLineEdit*>(QString::number(page_ids::kLeft))->setText("66");
        frame_button(d, "OK")->click();
    });
    EXPECT_EQ(box->ShowProperty(nullptr), S_OK);
    EXPECT_EQ(position_of(box.get()).left, 66);
}

}  // namespace

namespace {

// The project document itself as the host of the schedule drawn in a form: the document is what
// the frame edits, with its own pages, the platform's stock pages replaced by the suite's, and the
// colour and font pages once each.
TEST_F(DrawSheetTest, TheProjectSchedulesSheetEditsTheProjectDocumentWithItsOwnPages)
{
    constexpr CLSID kProjectDocument = make_guid("85867894-2870-11D3-A535-00104B115836");
    ComPtr<IUnknown> project;
    ASSERT_EQ(CoCreateInstance(kProjectDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, project.put_void()),
              S_OK);
    ComPtr<IPersistStreamInit> init;
    // InitNew is called only if the document offers the interface, and its result is not checked;
    // the asserts that follow decide whether the document can be used.
    if (SUCCEEDED(project->QueryInterface(IID_IPersistStreamInit, init.put_void()))) init->InitNew();
    ComPtr<IQSysObj> sys;
    ASSERT_EQ(project->QueryInterface(IID_IQSysObj, sys.put_void()), S_OK);
    // Takes the place of the fixture's FieldHost until the end of the test.
    form->SetQSysUnknown(sys.get());
    auto element = on_form(kKindObject, 1, 0);

    CAUUID own{0, nullptr};
    SHORT reserved = 0;
    ASSERT_EQ(sys->GetSysPages(0, &own, &reserved), S_OK);
    // Copied before the array is freed: GetSysPages hands over memory that the caller must release
    // with CoTaskMemFree.
    std::vector<CLSID> expected(own.pElems, own.pElems + own.cElems);
    CoTaskMemFree(own.pElems);
    // The expected list is worked out from the document's own pages, so the test follows the
    // document when its pages change. Stock pages are replaced first, so that the search below
    // finds them and adds no second copy.
    for (CLSID& page : expected) {
        if (page == kPlatformColor) page = kColor;
        if (page == kPlatformFont) page = kFont;
    }
    for (const CLSID& page : {kColor, kFont})
        if (std::find(expected.begin(), expected.end(), page) == expected.end()) expected.push_back(page);

    // Colour and font make two, so more than two means the document brought a page of its own.
    EXPECT_GT(expected.size(), 2u);

    // A cancelled sheet leaves the document as it was.
    // (A fresh document lays its schedule out when first told of a change; the state is taken after that.)
    sys->UpdateSystem(0);
    const std::string before = common::GetJsonBackup(project.get()).dump();
    // A dump of "null" means no state was read, and comparing two of those would prove nothing.
    ASSERT_NE(before, "null");
    answer = S_FALSE;
    EXPECT_EQ(element->ShowProperty(nullptr), S_FALSE);
    EXPECT_EQ(common::GetJsonBackup(project.get()).dump(), before);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].caption, u"ＶＥＬＴＡの工程表");
    EXPECT_EQ(calls[0].edited, project.get());
    EXPECT_EQ(calls[0].pages, expected);
    EXPECT_EQ(std::count(calls[0].pages.begin(), calls[0].pages.end(), kColor), 1);
    EXPECT_EQ(std::count(calls[0].pages.begin(), calls[0].pages.end(), kFont), 1);
    // The form lets go of the project document before the local pointers to it are released at the
    // end of the test.
    form->SetQSysUnknown(static_cast<IQSysObj*>(host.get()));
}

}  // namespace

namespace {

// The meta form, which stands in for a project in the form editor, as the host of a form's system
// elements: its schedule's sheet edits the meta form with its own pages (the stock ones replaced,
// the colour and font pages once each), a text field's sheet the element under the field's
// caption; a sheet cancelled after a page changed the meta form gives it its state back, and one
// confirmed keeps the change.
TEST_F(DrawSheetTest, TheMetaFormHostsTheSchedulesAndTheFieldsSheets)
{
    constexpr CLSID kMetaForm = make_guid("0D6066B3-5754-11D3-A7A5-00104B115836");
    ComPtr<IUnknown> meta;
    ASSERT_EQ(CoCreateInstance(kMetaForm, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, meta.put_void()), S_OK);
    ComPtr<IPersistStreamInit> init;
    ASSERT_EQ(meta->QueryInterface(IID_IPersistStreamInit, init.put_void()), S_OK);
    ASSERT_EQ(init->InitNew(), S_OK);
    ComPtr<IQSysObj> sys;
    ASSERT_EQ(meta->QueryInterface(IID_IQSysObj, sys.put_void()), S_OK);
    form->SetQSysUnknown(sys.get());

    CAUUID own{0, nullptr};
    SHORT reserved = 0;
    ASSERT_EQ(sys->GetSysPages(0, &own, &reserved), S_OK);
    std::vector<CLSID> expected(own.pElems, own.pElems + own.cElems);
    CoTaskMemFree(own.pElems);
    // Checked before anything is added, so the meta form's own list must already have more than
    // two pages.
    ASSERT_GT(expected.size(), 2u);
    for (CLSID& page : expected) {
        if (page == kPlatformColor) page = kColor;
        if (page == kPlatformFont) page = kFont;
    }
    for (const CLSID& page : {kColor, kFont})
        if (std::find(expected.begin(), expected.end(), page) == expected.end()) expected.push_back(page);

    // The meta form takes the user's defaults as the form editor gives them (dispatch member 6,
    // InitOptions); a page then sets the calendar's first date line colour (member 7).
    ComPtr<IDispatch> meta_dispatch;
    ASSERT_EQ(meta->QueryInterface(IID_IDispatch, meta_dispatch.put_void()), S_OK);
    // Sends one argument through Invoke. A property put must name its argument DISPID_PROPERTYPUT
    // and count one named argument; a method call passes none. Result and exception details are
    // not asked for, so the HRESULT is all a caller learns.
    const auto call_member = [&](DISPID member, WORD flags, VARIANT value) {
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS params{&value, flags == DISPATCH_PROPERTYPUT ? &named : nullptr, 1,
                          flags == DISPATCH_PROPERTYPUT ? 1u : 0u};
        return meta_dispatch->Invoke(member, IID_NULL, 0, flags, &params, nullptr, nullptr, nullptr);
    };
    VARIANT no_system;
    VariantInit(&no_system);
    no_system.vt = VT_UNKNOWN;
    no_system.punkVal = nullptr;
    // The defaults are prepared before member 6 is called, which is when the meta form takes them.
    ASSERT_EQ(common::PrepareUserDefaults(), S_OK);
    ASSERT_EQ(call_member(6, DISPATCH_METHOD, no_system), S_OK);
    const auto put_date_line = [&](ULONG colour) {
        VARIANT value;
        VariantInit(&value);
        value.vt = VT_UI4;
        value.ulVal = colour;
        return call_member(7, DISPATCH_PROPERTYPUT, value);
    };
    // Taken after the defaults are in place; otherwise they would count as a change when the
    // states are compared.
    const std::string before = common::GetJsonBackup(meta.get()).dump();
    ASSERT_NE(before, "null");
    auto schedule = on_form(kKindObject, 1, 0);
    during_frame = [&] { EXPECT_EQ(put_date_line(0x0000FF), S_OK); };
    answer = S_FALSE;
    EXPECT_EQ(schedule->ShowProperty(nullptr), S_FALSE);
    EXPECT_EQ(common::GetJsonBackup(meta.get()).dump(), before);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].caption, u"ＶＥＬＴＡの工程表");
    EXPECT_EQ(calls[0].edited, meta.get());
    EXPECT_EQ(calls[0].pages, expected);
    EXPECT_EQ(std::count(calls[0].pages.begin(), calls[0].pages.end(), kColor), 1);
    EXPECT_EQ(std::count(calls[0].pages.begin(), calls[0].pages.end(), kFont), 1);
    EXPECT_NE(calls[0].colors.find(R"({"key":"ItemArea_Color","alias":"項目域"})"), std::string::npos);
    EXPECT_EQ(calls[0].fonts, alias({{"ActivityFont", "作業名"},
                                     {"ItemFont", "項目名"},
                                     {"FormFont", "書式"},
                                     {"CalFont", "日付等"},
                                     {"CalendarFont", "日付等"}}));
    answer = S_OK;
    // during_frame is still set, so the same colour is written again. This time it must stay,
    // which also shows that the write does change the saved state.
    EXPECT_EQ(schedule->ShowProperty(nullptr), S_OK);
    EXPECT_NE(common::GetJsonBackup(meta.get()).dump(), before);

    // The title field: the element is edited under the meta form's caption; a cancelled sheet
    // takes back the text its page gave the meta form.
    calls.clear();
    // Id 3 is the meta form's title, the field the text element below is created with.
    platform::Bstr title_before;
    ASSERT_EQ(sys->GetSysText(3, title_before.put()), S_OK);
    auto title = on_form(kKindText, 1, 3);
    during_frame = [&] {
        ASSERT_EQ(sys->SetSysText(3, platform::Bstr(u"別の表題").get()), S_OK);
        // Reads the text back to show that the edit took hold, so finding the old text after the
        // cancel really means a rollback.
        platform::Bstr now;
        sys->GetSysText(3, now.put());
        EXPECT_EQ(FieldHost::u16(now.get()), u"別の表題");
    };
    answer = S_FALSE;
    EXPECT_EQ(title->ShowProperty(nullptr), S_FALSE);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].caption, u"タイトル");
    // The element is what the frame edits here, yet its sheet can change the host's text, so
    // cancelling has to restore the host as well.
    EXPECT_EQ(calls[0].edited, static_cast<IUnknown*>(title.get()));
    EXPECT_EQ(calls[0].pages, (std::vector<CLSID>{CLSID_QDrawRectProp, kColor, kFont}));
    EXPECT_EQ(calls[0].fonts, alias({{"TextFont", "タイトル"}}));
    platform::Bstr title_after;
    ASSERT_EQ(sys->GetSysText(3, title_after.put()), S_OK);
    EXPECT_EQ(FieldHost::u16(title_after.get()), FieldHost::u16(title_before.get()));
    // The lambda refers to the local sys, so it is dropped before that goes out of scope.
    during_frame = nullptr;
    form->SetQSysUnknown(static_cast<IQSysObj*>(host.get()));
}

}  // namespace
