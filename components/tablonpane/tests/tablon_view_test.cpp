// The form view control's object on real forms and real display settings: attaching, the grid
// rounding, paper steps, the selection hand-out, the shared tools, the notices it takes and the
// settings it shares.
#include <common/testing/text.h>
#include <platform/com/runtime.h>
#include <platform/testing/when_shown.h>
#include <platform/ui/service.h>

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <memory>
#include <tablonpreset/tablonpreset.h>
#include <tablonstore/ids.h>

#include "draw_object.h"
#include "tablon_document.h"
#include "tablon_view.h"

using platform::ComPtr;
using tablonpane::CTablonView;

namespace {

// The width and height edits of the printer service's paper size dialog.
constexpr int kPaperWidthEdit = 1038, kPaperHeightEdit = 1037;

// Gives a test a fresh view and a fresh form that are not yet attached, so the test decides when
// and in what order to attach. The view also starts without a settings object and without a
// printer service; tests that need them call AttachAttr and ViewInit(0).
class TablonViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        view_ = CTablonView::make();
        form_ = new_form();
    }
    void TearDown() override
    {
        // A test may have let go of the view itself, as TwoViewsOfOneFormShareOneHistory does,
        // hence the null check. A test may also have called ViewInit(1) already, so a second call
        // must do no harm. View and form are released before CoUninitialize because COM objects
        // must not outlive the library's initialisation.
        if (view_) view_->ViewInit(1);
        view_.reset();
        form_.reset();
        CoUninitialize();
    }
    // Makes an A4 landscape form. Sizes are in tenths of a millimetre, so 2970 x 2100 is 297 x 210
    // mm. Tests compare against these two numbers after an undo. It is static because it touches
    // no fixture state, and a test can call it again for a second, unrelated form.
    static ComPtr<ITablonDocument> new_form()
    {
        auto made = tablonstore::CTablonDocument::make();
        ComPtr<ITablonDocument> doc;
        EXPECT_EQ(made->QueryInterface(IID_ITablonDocument, doc.put_void()), S_OK);
        doc->put_PaperWidth(2970);
        doc->put_PaperHeight(2100);
        return doc;
    }
    ComPtr<ITablonImpl> new_settings()
    {
        ComPtr<ITablonImpl> settings;
        EXPECT_EQ(
            CoCreateInstance(CLSID_TablonImpl, nullptr, CLSCTX_INPROC_SERVER, IID_ITablonImpl, settings.put_void()),
            S_OK);
        return settings;
    }
    // Puts an object straight into form_, past the view, so no undo step is recorded for it.
    // detach gives up the smart pointer's reference without releasing it, so leaving this function
    // does not take the object away from the caller, who uses the raw pointer as a selection entry
    // and for comparing.
    IUnknown* add_object()
    {
        auto made = tablonstore::CQDrawObj::make();
        ComPtr<IQDrawObj> obj;
        EXPECT_EQ(made->QueryInterface(IID_IQDrawObj, obj.put_void()), S_OK);
        obj->put_Type(4);
        obj->put_WithEdit(1);
        IUnknown* raw = obj.detach();
        form_->Add(raw);
        return raw;
    }

    std::shared_ptr<platform::ui::RecordingUiService> ui = std::make_shared<platform::ui::RecordingUiService>();
    // Has to stay below ui, which initialises it, and above view_ and form_: members are destroyed
    // in reverse order, so the recording service is still in place while those two go. Message
    // boxes land in ui->boxes, where a test can count and read them.
    platform::ui::ScopedUiService ui_{ui};
    ComPtr<CTablonView> view_;
    ComPtr<ITablonDocument> form_;
};

TEST_F(TablonViewTest, AttachingTheHeldFormAgainKeepsHistoryAndSelection)
{
    ASSERT_EQ(view_->Attach(form_.get()), S_OK);
    ASSERT_EQ(view_->SetAspect(2100, 2970, 0), S_OK);
    IUnknown* obj = add_object();
    // Pushes into the view's own selection list, so the object counts as selected without any
    // mouse input. Together with the SetAspect step above, this gives the second Attach something
    // to lose.
    view_->command_selection().push_back(obj);
    EXPECT_EQ(view_->Attach(form_.get()), S_OK);
    LONG can = 0;
    view_->get_CanUndo(&can);
    EXPECT_EQ(can, 1);
    SHORT count = 0;
    view_->get_SelCount(&count);
    EXPECT_EQ(count, 1);
    ComPtr<IUnknown> held;
    EXPECT_EQ(view_->get_TablonDocument(held.put()), S_OK);
    // Both sides are IUnknown pointers, since COM guarantees a stable address for an object
    // through that interface alone. Comparing with form_.get() could fail for the same object.
    EXPECT_EQ(held.get(), form_.query<IUnknown>().get());
    EXPECT_TRUE(ui->boxes.empty());
}

// A host document that answers the form's interface for its form and has a stream state of its
// own, as the project document does: attaching prepares the form, never the host.
class HostDocument final : public platform::ComObject<HostDocument, IPersistStreamInit> {
public:
    ComPtr<ITablonDocument> form;
    int init_news = 0;
    // The pointer handed out belongs to the form, with the form's identity. A query for
    // IPersistStreamInit on it therefore reaches the form's InitNew, while the same query on the
    // host reaches the host's counter. That difference is what the test measures. The form member
    // must be set before the host is attached, because it is used here without a null check.
    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        // The form's notices reach the view through the host.
        if (riid == IID_ITablonDocument || riid == IID_IConnectionPointContainer)
            return form->QueryInterface(riid, ppv);
        return ComObject::query_extra_interface(riid, ppv);
    }
    HRESULT GetClassID(CLSID* id) override { return *id = GUID_NULL, S_OK; }
    HRESULT IsDirty() override { return S_OK; }
    HRESULT Load(IStream*) override { return E_NOTIMPL; }
    HRESULT Save(IStream*, BOOL) override { return E_NOTIMPL; }
    HRESULT GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
    // Counts the call and answers S_OK, so a wrong call would go through quietly and show up in
    // init_news alone.
    HRESULT InitNew() override { return ++init_news, S_OK; }
};

TEST_F(TablonViewTest, AttachingAHostPreparesItsFormAndLeavesTheHostAlone)
{
    auto host = HostDocument::make();
    host->form = form_;
    ComPtr<IPersistStreamInit> persist = form_.query<IPersistStreamInit>();
    ASSERT_TRUE(persist);
    form_->put_GridWidth(60);  // a change: the form is dirty
    // IsDirty answers S_OK for changed and S_FALSE for unchanged. Checking for S_OK here proves
    // that the S_FALSE after Attach comes from attaching and not from a form that was clean all
    // along.
    ASSERT_EQ(persist->IsDirty(), S_OK);
    // Passes the host's own interface, not the form's, so the view has to ask for the form itself.
    ASSERT_EQ(view_->Attach(static_cast<IPersistStreamInit*>(host.get())), S_OK);
    EXPECT_EQ(host->init_news, 0);
    EXPECT_EQ(persist->IsDirty(), S_FALSE) << "the form's InitNew ran";
    // AttachMulti is a second way in and must spare the host in the same way.
    ASSERT_EQ(view_->AttachMulti(static_cast<IPersistStreamInit*>(host.get())), S_OK);
    EXPECT_EQ(host->init_news, 0);
    // The host is a local of this test, while the view lives on until TearDown, so the two are
    // parted here.
    view_->DetachAll();
}

TEST_F(TablonViewTest, AttachingANonFormShowsMessageTwoAfterDetaching)
{
    ASSERT_EQ(view_->Attach(form_.get()), S_OK);
    auto settings = new_settings();
    // The settings object is a real COM object that does not answer the form's interface. A form
    // is attached first so that the test can show it is gone after the failure: the old form is
    // not kept as a fallback.
    EXPECT_EQ(view_->Attach(settings.get()), E_NOINTERFACE);
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_EQ(ui->boxes[0].text, u"書式データとのリンク接続に異常が見つかりました(2)");
    ComPtr<IUnknown> held;
    EXPECT_EQ(view_->get_TablonDocument(held.put()), E_FAIL) << "the previous form was detached";
    EXPECT_EQ(view_->Attach(nullptr), E_NOINTERFACE);
    // Even a proper form is refused here while the view holds none; the property does not stand in
    // for Attach.
    EXPECT_EQ(view_->put_TablonDocument(form_.get()), E_FAIL);
}

TEST_F(TablonViewTest, GridSpacingIsRoundedToTensAndRecordedAsAPaperStep)
{
    ASSERT_EQ(view_->Attach(form_.get()), S_OK);
    auto settings = new_settings();
    ASSERT_EQ(view_->AttachAttr(settings.get()), S_OK);
    struct Case {
        LONG value;
        HRESULT result;
        LONG stored;
    };
    // Rounding goes to the nearest ten with halves going up: 54 gives 50 and 55 gives 60. The
    // range 10 to 200 is checked on the value as given, before rounding, since 9 would otherwise
    // become 10 and 201 would become 200. The order of the rows matters: the three refused values
    // expect the 200 that the row before them stored.
    const Case cases[] = {{54, S_OK, 50},         {55, S_OK, 60},           {10, S_OK, 10},         {200, S_OK, 200},
                          {9, E_INVALIDARG, 200}, {201, E_INVALIDARG, 200}, {-1, E_INVALIDARG, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(view_->put_GridWidth(c.value), c.result);
        // The same number must come back from the view, the settings object and the form. All
        // three start from 0 here, which is no expected value, so a getter that writes nothing
        // fails the row.
        LONG w = 0, in_settings = 0, in_form = 0;
        view_->get_GridWidth(&w);
        settings->get_GridWidth(&in_settings);
        form_->get_GridWidth(&in_form);
        EXPECT_EQ(w, c.stored);
        EXPECT_EQ(in_settings, c.stored);
        EXPECT_EQ(in_form, c.stored);
    }
    BSTR text = nullptr;
    view_->GetUndoMenuText(&text);
    EXPECT_EQ(std::u16string(text), u"元に戻す(&U) 用紙のサイズ変更\tCtrl+Z");
    // A BSTR returned through an out parameter belongs to the caller, who has to free it.
    SysFreeString(text);
    // The last accepted change was from 10 to 200, so one undo gives 10. Had the refused values
    // that came after it recorded steps of their own, this undo would have left the form at 200.
    ASSERT_EQ(view_->Undo(), S_OK);
    LONG in_form = 0;
    form_->get_GridWidth(&in_form);
    EXPECT_EQ(in_form, 10);

    // Without a settings object only the view's value changes.
    view_->DetachAttr();
    // The rounding still applies without settings: 75 becomes 80 in the view, while the form goes
    // on answering 50.
    EXPECT_EQ(view_->put_GridHeight(75), S_OK);
    LONG h = 0;
    view_->get_GridHeight(&h);
    EXPECT_EQ(h, 80);
    form_->get_GridHeight(&in_form);
    EXPECT_EQ(in_form, 50);
}

TEST_F(TablonViewTest, SetAspectChecksTheSizeAndRecordsOneStep)
{
    ASSERT_EQ(view_->Attach(form_.get()), S_OK);
    // One side out of range is enough to refuse the whole size: 99 fails beside a good 2970, and
    // 32001 beside a good 2100. CanUndo is then read into a variable preset to 1, so the 0 shows
    // both that the getter wrote and that a refused size leaves no step.
    EXPECT_EQ(view_->SetAspect(99, 2970, 0), E_INVALIDARG);
    EXPECT_EQ(view_->SetAspect(2100, 32001, 0), E_INVALIDARG);
    LONG can = 1;
    view_->get_CanUndo(&can);
    EXPECT_EQ(can, 0);
    ASSERT_EQ(view_->SetAspect(2100, 2970, 0), S_OK);
    LONG w = 0, h = 0;
    // The width is read from the view and the height from the form, so a size that reached just
    // one of them would fail.
    view_->get_PaperWidth(&w);
    form_->get_PaperHeight(&h);
    EXPECT_EQ(w, 2100);
    EXPECT_EQ(h, 2970);
    // top() is the index of the latest step that can be undone: 0 means one step and -1 means
    // none. Width and height changed together and still count as one step.
    EXPECT_EQ(view_->command_history().top(), 0);
    ASSERT_EQ(view_->Undo(), S_OK);
    view_->get_PaperWidth(&w);
    EXPECT_EQ(w, 2970) << "undo re-lays the view out for the old paper";
    // With the single step taken back, a further undo is no error but answers S_FALSE.
    EXPECT_EQ(view_->Undo(), S_FALSE);
    // Undo and redo need editing allowed.
    view_->put_CanEdit(0);
    // The step undone above is still waiting to be redone, so this S_FALSE comes from editing
    // being off and not from an empty redo list.
    EXPECT_EQ(view_->Redo(), S_FALSE);
}

TEST_F(TablonViewTest, IgnoredPropertiesAndTheSelectionHandOut)
{
    // An arbitrary value that must survive the call: the getter answers S_OK without writing to
    // its argument.
    LONG untouched = 1234;
    EXPECT_EQ(view_->get_HistoryCount(&untouched), S_OK);
    EXPECT_EQ(untouched, 1234);
    EXPECT_EQ(view_->put_HistoryCount(5), S_OK);
    EXPECT_EQ(view_->put_CanUndo(1), E_NOTIMPL);

    ASSERT_EQ(view_->Attach(form_.get()), S_OK);
    IUnknown* obj = add_object();
    view_->command_selection().push_back(obj);
    SHORT count = 0;
    view_->get_SelCount(&count);
    // A pointer that is not null and is never followed, so that the null written for an index out
    // of range can be seen.
    IUnknown* out = reinterpret_cast<IUnknown*>(1);
    // Indexes start at 0, so with one object selected the count itself, 1, is the first index past
    // the end. That is answered with S_FALSE and null, while a null out pointer is an error.
    EXPECT_EQ(view_->Selections(count, &out), S_FALSE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(view_->Selections(0, &out), S_OK);
    EXPECT_EQ(out, obj);
    EXPECT_EQ(view_->Selections(0, nullptr), E_INVALIDARG);
    // Turning editing off also drops the selection, without any call to clear it.
    view_->put_CanEdit(0);
    view_->get_SelCount(&count);
    EXPECT_EQ(count, 0);
}

TEST_F(TablonViewTest, TwoViewsShareTheToolAndTheSystemTool)
{
    // Neither view has a form or settings here, so the tool cannot be travelling through a shared
    // document.
    auto other = CTablonView::make();
    view_->put_Tool(8);
    view_->put__sysTool(3);
    SHORT tool = 0, sys = 0;
    other->get_Tool(&tool);
    other->get__sysTool(&sys);
    EXPECT_EQ(tool, 8);
    EXPECT_EQ(sys, 3);
    other->put_Tool(0);
    view_->get_Tool(&tool);
    EXPECT_EQ(tool, 0);
    // The tools are not held by one view, so a value left set could carry over into tests that run
    // later in the same process. Both are back at 0 when this test ends.
    other->put__sysTool(0);
}

// Two views of one form (two windows on it) keep one history: an undo in either takes back the
// form's last action whichever view made it, an object the other view deleted is no longer
// selected, and the steps of a view that goes stay usable in the view that stays. The second
// view to come leaves the form's unsaved changes unsaved.
TEST_F(TablonViewTest, TwoViewsOfOneFormShareOneHistory)
{
    auto other = CTablonView::make();
    ASSERT_EQ(view_->Attach(form_.get()), S_OK);
    add_object();
    // The second view leaves the form's unsaved change as it is.
    ASSERT_EQ(other->Attach(form_.get()), S_OK);
    // Asked after the second view has attached: S_OK means that the form still counts as changed.
    // The object added above is that unsaved change, and an InitNew run by the second Attach would
    // have wiped the mark.
    ComPtr<IPersistStorage> persist;
    ASSERT_EQ(form_->QueryInterface(IID_IPersistStorage, persist.put_void()), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_OK);
    // Checks the object count in the form and the undo and redo state as the given view reports
    // it. The view passed in is mostly the one that did not act, which is how sharing is proved.
    // The -1 presets make a getter that writes nothing fail.
    const auto counts = [this](SHORT objects, LONG can_undo, LONG can_redo, ITablonView* in) {
        SHORT n = -1;
        form_->GetElemCount(&n);
        LONG undo = -1, redo = -1;
        in->get_CanUndo(&undo);
        in->get_CanRedo(&redo);
        EXPECT_EQ(n, objects);
        EXPECT_EQ(undo, can_undo);
        EXPECT_EQ(redo, can_redo);
    };
    view_->SelectAll();
    // The second view selects the object too, so the deletion in the first view has to empty a
    // selection it does not own.
    other->SelectAll();
    ASSERT_EQ(view_->OnDelete(), S_OK);
    SHORT selected = -1;
    other->get_SelCount(&selected);
    EXPECT_EQ(selected, 0);
    // Adding the object went past the history, so the deletion is the one step there is: no
    // objects, one undo, no redo. The undo below, made in the other view, turns this into one
    // object, no undo, one redo.
    counts(0, 1, 0, other.get());
    EXPECT_EQ(other->Undo(), S_OK);
    counts(1, 0, 1, view_.get());

    // The view that deleted goes; its steps now change the view that stays.
    view_->ViewInit(1);
    // Really lets go of the view, so that the redo below runs steps whose maker has gone. A step
    // that still pointed at its first view would fail here. TearDown finds view_ null afterwards.
    view_.reset();
    EXPECT_EQ(other->Redo(), S_OK);
    counts(0, 1, 0, other.get());
    EXPECT_EQ(other->Undo(), S_OK);
    counts(1, 0, 1, other.get());

    // A view of another form, and a view that comes to a form nobody else shows, start empty.
    auto elsewhere = CTablonView::make();
    const auto second_form = new_form();
    ASSERT_EQ(elsewhere->Attach(second_form.get()), S_OK);
    LONG undo = -1;
    elsewhere->get_CanUndo(&undo);
    EXPECT_EQ(undo, 0);
    // This was the last view showing form_. The next line then takes elsewhere from its second
    // form straight to form_, with no detach in between.
    other->ViewInit(1);
    ASSERT_EQ(elsewhere->Attach(form_.get()), S_OK);
    elsewhere->get_CanUndo(&undo);
    EXPECT_EQ(undo, 0);
    elsewhere->ViewInit(1);
}

TEST_F(TablonViewTest, NoticesFromTheFormAndTheSettings)
{
    ASSERT_EQ(view_->Attach(form_.get()), S_OK);
    auto settings = new_settings();
    ASSERT_EQ(view_->AttachAttr(settings.get()), S_OK);
    IUnknown* obj = add_object();

    // The settings object's notice reloads the view's switches.
    settings->put_Grid(0);
    settings->put_Scale(150);
    settings->NotifyChanged();
    // Preset to values other than the expected 0 and 150, so the view has to supply both.
    LONG grid = 1;
    SHORT scale = 0;
    view_->get_Grid(&grid);
    view_->get_Scale(&scale);
    EXPECT_EQ(grid, 0);
    EXPECT_EQ(scale, 150);

    // -12 clears the selection and reloads; -1 keeps it.
    view_->command_selection().push_back(obj);
    // Changes the form behind the view's back. The notice on the next line is what makes the view
    // read the new width, and the selection made above must come through it.
    form_->put_PaperWidth(2500);
    // The notice code is an unsigned parameter while the codes are negative numbers, hence the
    // cast. The view's own OnChanged takes the same codes directly, as the -11 and -8 calls
    // further down show.
    form_->OnUpdateTablonObject(static_cast<ULONG>(-1), nullptr);
    SHORT count = 0;
    view_->get_SelCount(&count);
    EXPECT_EQ(count, 1);
    LONG w = 0;
    view_->get_PaperWidth(&w);
    EXPECT_EQ(w, 2500);
    form_->OnUpdateTablonObject(static_cast<ULONG>(-12), nullptr);
    view_->get_SelCount(&count);
    EXPECT_EQ(count, 0);
    // -11 is passed on (the form's objects have no host here) and reloads.
    EXPECT_EQ(view_->OnChanged(-11), S_OK);
    // -8 needs the window; nothing changes without it.
    EXPECT_EQ(view_->OnChanged(-8), S_OK);
    // -2 detaches the form.
    form_->OnUpdateTablonObject(static_cast<ULONG>(-2), nullptr);
    ComPtr<IUnknown> held;
    EXPECT_EQ(view_->get_TablonDocument(held.put()), E_FAIL);
}

TEST_F(TablonViewTest, ViewSettingsWrittenThroughAndSharedWithTheDefaults)
{
    auto settings = new_settings();
    ASSERT_EQ(view_->AttachAttr(settings.get()), S_OK);
    view_->put_CursorPosition(1);
    view_->put_MultiPaper(0);
    LONG v = -1;
    settings->get_CursorPosition(&v);
    EXPECT_EQ(v, 1);
    settings->get_MultiPaper(&v);
    EXPECT_EQ(v, 0);
    // Written to the settings object with no NotifyChanged after it, unlike Grid and Scale in the
    // notice test. The view still has to answer with the new value, so it cannot rely on a copy of
    // its own.
    settings->put_CursorPosition(0);
    view_->get_CursorPosition(&v);
    EXPECT_EQ(v, 0) << "read back from the settings object";

    ComPtr<ITablonSystem> system;
    ASSERT_EQ(CoCreateInstance(CLSID_TablonSystem, nullptr, CLSCTX_INPROC_SERVER, IID_ITablonSystem, system.put_void()),
              S_OK);
    system->put_Full(0);
    // This view has had no AttachAttr, so the defaults have nowhere to go unless
    // SetTablonSystemData first makes a settings object.
    auto fresh = CTablonView::make();
    ASSERT_EQ(fresh->SetTablonSystemData(system.get()), S_OK);
    fresh->get_Full(&v);
    EXPECT_EQ(v, 0) << "a settings object was made and took the defaults";
    fresh->put_Grid(0);
    // The other direction: the switch changed in the view is copied out into the defaults object.
    ASSERT_EQ(fresh->GetTablonSystemData(system.get()), S_OK);
    system->get_Grid(&v);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(fresh->SetTablonSystemData(nullptr), E_INVALIDARG);
    // Null is an error, but an object of the wrong kind is let through with S_OK, so a caller
    // cannot tell from the result that the defaults were taken.
    EXPECT_EQ(fresh->SetTablonSystemData(settings.get()), S_OK) << "not the defaults: no effect";
    fresh->ViewInit(1);
}

}  // namespace

namespace {

// The dialog's controls carry their numeric id, written as text, as their object name. findChild
// answers null when there is no such edit, and callers use the result at once, so a changed id
// crashes the test instead of failing a check.
QLineEdit* edit(QDialog* d, int id)
{
    return d->findChild<QLineEdit*>(QString::number(id));
}

// The paper size dialog of the real printer service, answered by script.
TEST_F(TablonViewTest, PaperSizeDialogRecordsOneStepAndCancelNone)
{
    // ViewInit(0) is what gives the view its printer service, and the dialog belongs to that
    // service. Without a form the dialog call fails early, before any script is waiting for a
    // dialog.
    ASSERT_EQ(view_->ViewInit(0), S_OK);
    ComPtr<IUnknown> service;
    ASSERT_EQ(view_->get_PrintService(service.put()), S_OK);
    EXPECT_EQ(view_->OnLogPaperSize(), E_FAIL) << "no form attached";
    ASSERT_EQ(view_->Attach(form_.get()), S_OK);

    // The answer is set up before OnLogPaperSize is called, because that call returns only once
    // the dialog has been closed.
    platform::testing::when_shown([](QDialog* d) {
        // The dialog takes millimetres and the form stores tenths, so 100 x 150 typed here becomes
        // 1000 x 1500 below.
        edit(d, kPaperWidthEdit)->setText("100");
        edit(d, kPaperHeightEdit)->setText("150");
        d->findChild<QAbstractButton*>(QString::number(IDOK))->click();
    });
    ASSERT_EQ(view_->OnLogPaperSize(), S_OK);
    LONG w = 0, h = 0;
    form_->get_PaperWidth(&w);
    form_->get_PaperHeight(&h);
    EXPECT_EQ(w, 1000);
    EXPECT_EQ(h, 1500);
    EXPECT_EQ(view_->command_history().top(), 0);

    platform::testing::when_shown(
        [](QDialog* d) { d->findChild<QAbstractButton*>(QString::number(IDCANCEL))->click(); });
    // Cancelling answers S_OK just like accepting, so the result does not tell them apart; the
    // history index staying at 0 does.
    ASSERT_EQ(view_->OnLogPaperSize(), S_OK);
    EXPECT_EQ(view_->command_history().top(), 0) << "cancelled: no step";

    // Later actions still commit, and the step undoes the dialog's size.
    ASSERT_EQ(view_->SetAspect(2100, 2970, 0), S_OK);
    EXPECT_EQ(view_->command_history().top(), 1);
    // The first undo goes back to the dialog's 1000 x 1500 and the second to the form's first
    // size, so 2970 proves that both steps were whole.
    ASSERT_EQ(view_->Undo(), S_OK);
    ASSERT_EQ(view_->Undo(), S_OK);
    form_->get_PaperWidth(&w);
    EXPECT_EQ(w, 2970);
}

TEST_F(TablonViewTest, PrinterServiceReplacement)
{
    // The view holds no service before ViewInit(0), and then null and a proper service get the
    // same E_FAIL. Replacing needs something to replace.
    EXPECT_EQ(view_->put_PrintService(nullptr), E_FAIL);
    ComPtr<IUnknown> other;
    ASSERT_EQ(CoCreateInstance(presetta::kSpooleryServiceClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               other.put_void()),
              S_OK);
    EXPECT_EQ(view_->put_PrintService(other.get()), E_FAIL) << "the view holds no service yet";
    ASSERT_EQ(view_->ViewInit(0), S_OK);
    auto settings = new_settings();
    // Once a service is held the replacement itself is examined, and an object without the
    // service's interface gives E_NOINTERFACE.
    EXPECT_EQ(view_->put_PrintService(settings.get()), E_NOINTERFACE);
    EXPECT_EQ(view_->put_PrintService(other.get()), S_OK);
    ComPtr<IUnknown> held;
    ASSERT_EQ(view_->get_PrintService(held.put()), S_OK);
    EXPECT_EQ(held.get(), other.get());
    // Initialising again lets go of the service held and makes a new one.
    ASSERT_EQ(view_->ViewInit(0), S_OK);
    // The variable other still holds the replaced service, which keeps its address in use. A new
    // service therefore cannot turn up at the same address, and the comparison below is
    // meaningful.
    held.reset();
    ASSERT_EQ(view_->get_PrintService(held.put()), S_OK);
    EXPECT_NE(held.get(), other.get());
    view_->ViewInit(1);
    held.reset();
    EXPECT_EQ(view_->get_PrintService(held.put()), E_FAIL);
}

// A form whose height cannot be changed, around a real form: the only way to see the view's
// handling of a refused paper size (the form library takes any size).
class HeightRefusingForm final
    : public platform::ComObject<HeightRefusingForm, ITablonDocument, IConnectionPointContainer> {
public:
    // Must be set before the view is given this object, since the forwarding methods use it
    // without a check.
    ComPtr<ITablonDocument> inner;

    // Calls by name through IDispatch are not forwarded, so the real form is reached through
    // direct interface calls alone.
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override
    {
        return inner.query<IConnectionPointContainer>()->EnumConnectionPoints(ppEnum);
    }
    // Hands out the real form's connection point, so a view attached to this wrapper is registered
    // with the inner form and gets its notices from there.
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override
    {
        return inner.query<IConnectionPointContainer>()->FindConnectionPoint(riid, ppCP);
    }
    // The one form method here that does not pass its call on. put_PaperWidth still goes through,
    // so a caller that writes the width first is left with half a size when the height fails, and
    // has to repair it.
    HRESULT STDMETHODCALLTYPE put_PaperHeight(LONG) override { return E_INVALIDARG; }
    HRESULT STDMETHODCALLTYPE OnStartPage(IUnknown* piUnk) override { return inner->OnStartPage(piUnk); }
    HRESULT STDMETHODCALLTYPE OnEndPage() override { return inner->OnEndPage(); }
    HRESULT STDMETHODCALLTYPE Add(IUnknown* pUnk) override { return inner->Add(pUnk); }
    HRESULT STDMETHODCALLTYPE FindObject(POINT* ppt, IUnknown** ppUnk, SHORT* pHandle) override
    {
        return inner->FindObject(ppt, ppUnk, pHandle);
    }
    HRESULT STDMETHODCALLTYPE Remove(IUnknown* pUnk) override { return inner->Remove(pUnk); }
    HRESULT STDMETHODCALLTYPE HitTestDocument(HDC hDC, POINT* ppt, IUnknown** ppUnk, SHORT* pHandle) override
    {
        return inner->HitTestDocument(hDC, ppt, ppUnk, pHandle);
    }
    HRESULT STDMETHODCALLTYPE get_PaperWidth(LONG* pVal) override { return inner->get_PaperWidth(pVal); }
    HRESULT STDMETHODCALLTYPE put_PaperWidth(LONG newVal) override { return inner->put_PaperWidth(newVal); }
    HRESULT STDMETHODCALLTYPE get_PaperHeight(LONG* pVal) override { return inner->get_PaperHeight(pVal); }
    HRESULT STDMETHODCALLTYPE MoveBack(IUnknown* pUnk) override { return inner->MoveBack(pUnk); }
    HRESULT STDMETHODCALLTYPE MoveFront(IUnknown* pUnk) override { return inner->MoveFront(pUnk); }
    HRESULT STDMETHODCALLTYPE MoveToBack(IUnknown* pUnk) override { return inner->MoveToBack(pUnk); }
    HRESULT STDMETHODCALLTYPE MoveToFront(IUnknown* pUnk) override { return inner->MoveToFront(pUnk); }
    HRESULT STDMETHODCALLTYPE GetElemCount(SHORT* pCount) override { return inner->GetElemCount(pCount); }
    HRESULT STDMETHODCALLTYPE RemoveGroup(IUnknown* pUnk) override { return inner->RemoveGroup(pUnk); }
    // Passed on whole, so the inner form sets its own height and the refusal above does not apply.
    // That is why a later SetAspect can succeed on the same wrapper.
    HRESULT STDMETHODCALLTYPE SetAspect(LONG cx, LONG cy, LONG bResizeFont) override
    {
        return inner->SetAspect(cx, cy, bResizeFont);
    }
    HRESULT STDMETHODCALLTYPE LoadProperty(IStorage* pStg) override { return inner->LoadProperty(pStg); }
    HRESULT STDMETHODCALLTYPE SaveProperty(IStorage* pStg, LONG fClearDirty) override
    {
        return inner->SaveProperty(pStg, fClearDirty);
    }
    HRESULT STDMETHODCALLTYPE GetIndex(IUnknown* pUnk, SHORT* pIndex) override { return inner->GetIndex(pUnk, pIndex); }
    HRESULT STDMETHODCALLTYPE MoveIndex(IUnknown* pUnk, SHORT nIndex) override
    {
        return inner->MoveIndex(pUnk, nIndex);
    }
    HRESULT STDMETHODCALLTYPE Insert(SHORT nIndex, IUnknown* pUnk) override { return inner->Insert(nIndex, pUnk); }
    HRESULT STDMETHODCALLTYPE OnUpdateTablonObject(ULONG dwCHID, IUnknown* pUnk) override
    {
        return inner->OnUpdateTablonObject(dwCHID, pUnk);
    }
    HRESULT STDMETHODCALLTYPE SetTablonViewSite(IUnknown* pUnk) override { return inner->SetTablonViewSite(pUnk); }
    HRESULT STDMETHODCALLTYPE SetQSysUnknown(IUnknown* pUnk) override { return inner->SetQSysUnknown(pUnk); }
    HRESULT STDMETHODCALLTYPE get_MetaClass(IUnknown** pVal) override { return inner->get_MetaClass(pVal); }
    HRESULT STDMETHODCALLTYPE put_MetaClass(IUnknown* pVal) override { return inner->put_MetaClass(pVal); }
    HRESULT STDMETHODCALLTYPE GetQSysUnknown(IUnknown** ppUnk) override { return inner->GetQSysUnknown(ppUnk); }
    HRESULT STDMETHODCALLTYPE UpdateView() override { return inner->UpdateView(); }
    HRESULT STDMETHODCALLTYPE FindSysObject(SHORT nSysID, IUnknown** pVal) override
    {
        return inner->FindSysObject(nSysID, pVal);
    }
    HRESULT STDMETHODCALLTYPE HitTestObject(HDC hDC, IUnknown* pUnk, POINT* ppt, SHORT* pHandle) override
    {
        return inner->HitTestObject(hDC, pUnk, ppt, pHandle);
    }
    HRESULT STDMETHODCALLTYPE get_DocVersion(SHORT* pVal) override { return inner->get_DocVersion(pVal); }
    HRESULT STDMETHODCALLTYPE get_ObjVersion(SHORT* pVal) override { return inner->get_ObjVersion(pVal); }
    HRESULT STDMETHODCALLTYPE get_GridWidth(LONG* pVal) override { return inner->get_GridWidth(pVal); }
    HRESULT STDMETHODCALLTYPE put_GridWidth(LONG newVal) override { return inner->put_GridWidth(newVal); }
    HRESULT STDMETHODCALLTYPE get_GridHeight(LONG* pVal) override { return inner->get_GridHeight(pVal); }
    HRESULT STDMETHODCALLTYPE put_GridHeight(LONG newVal) override { return inner->put_GridHeight(newVal); }
    HRESULT STDMETHODCALLTYPE get_IsPermanent(LONG* pVal) override { return inner->get_IsPermanent(pVal); }
    HRESULT STDMETHODCALLTYPE put_IsPermanent(LONG newVal) override { return inner->put_IsPermanent(newVal); }
    HRESULT STDMETHODCALLTYPE ObjectRelease() override { return inner->ObjectRelease(); }
    HRESULT STDMETHODCALLTYPE GetViewPosition(LONG* pleft, LONG* ptop, LONG* pright, LONG* pbottom) override
    {
        return inner->GetViewPosition(pleft, ptop, pright, pbottom);
    }
    HRESULT STDMETHODCALLTYPE SetViewPosition(LONG left, LONG top, LONG right, LONG bottom) override
    {
        return inner->SetViewPosition(left, top, right, bottom);
    }
    // The copy is made by the inner form and is a plain form without this wrapper's refusal.
    HRESULT STDMETHODCALLTYPE CloneDocument(IUnknown** ppCloneUnk) override { return inner->CloneDocument(ppCloneUnk); }
    HRESULT STDMETHODCALLTYPE get_Svg(BSTR* pVal) override { return inner->get_Svg(pVal); }
    HRESULT STDMETHODCALLTYPE get_Dpi(SHORT* pVal) override { return inner->get_Dpi(pVal); }
    HRESULT STDMETHODCALLTYPE put_Dpi(SHORT newVal) override { return inner->put_Dpi(newVal); }
    HRESULT STDMETHODCALLTYPE get_ActivityFont(IFontDisp** pVal) override { return inner->get_ActivityFont(pVal); }
    HRESULT STDMETHODCALLTYPE put_ActivityFont(IFontDisp* newVal) override { return inner->put_ActivityFont(newVal); }
    HRESULT STDMETHODCALLTYPE get_CalendarFont(IFontDisp** pVal) override { return inner->get_CalendarFont(pVal); }
    HRESULT STDMETHODCALLTYPE put_CalendarFont(IFontDisp* newVal) override { return inner->put_CalendarFont(newVal); }
    HRESULT STDMETHODCALLTYPE get_FormFont(IFontDisp** pVal) override { return inner->get_FormFont(pVal); }
    HRESULT STDMETHODCALLTYPE put_FormFont(IFontDisp* newVal) override { return inner->put_FormFont(newVal); }
    HRESULT STDMETHODCALLTYPE get_ItemFont(IFontDisp** pVal) override { return inner->get_ItemFont(pVal); }
    HRESULT STDMETHODCALLTYPE put_ItemFont(IFontDisp* newVal) override { return inner->put_ItemFont(newVal); }
    HRESULT STDMETHODCALLTYPE get_FrameColor(OLE_COLOR* pVal) override { return inner->get_FrameColor(pVal); }
    HRESULT STDMETHODCALLTYPE put_FrameColor(OLE_COLOR newVal) override { return inner->put_FrameColor(newVal); }
};

TEST_F(TablonViewTest, ARefusedPaperSizeIsPutBackAndLaterActionsStillCommit)
{
    auto refusing = HeightRefusingForm::make();
    // The wrapper works on the fixture's own form, so the test can read through form_ what was
    // really written.
    refusing->inner = form_;
    ASSERT_EQ(view_->ViewInit(0), S_OK);
    // Both interfaces of the wrapper derive from IUnknown, so the cast is needed to say which one
    // to convert from.
    ASSERT_EQ(view_->Attach(static_cast<ITablonDocument*>(refusing.get())), S_OK);
    platform::testing::when_shown([](QDialog* d) {
        edit(d, kPaperWidthEdit)->setText("100");
        edit(d, kPaperHeightEdit)->setText("150");
        d->findChild<QAbstractButton*>(QString::number(IDOK))->click();
    });
    // The width goes from 2970 to 1000, the height is refused, and the width has to return to 2970
    // before the form's error is passed out.
    EXPECT_EQ(view_->OnLogPaperSize(), E_INVALIDARG);
    LONG w = 0;
    form_->get_PaperWidth(&w);
    EXPECT_EQ(w, 2970) << "the width already written is put back";
    view_->get_PaperWidth(&w);
    EXPECT_EQ(w, 2970);
    EXPECT_EQ(view_->command_history().top(), -1);
    // No step may remain, and no group of steps may be left open either. An open group would keep
    // later actions from being committed, which is what the last checks of this test try out.
    EXPECT_FALSE(view_->command_history().IsNested());

    ASSERT_EQ(view_->put_GridWidth(20), S_OK);  // no settings object: nothing recorded
    ASSERT_EQ(view_->SetAspect(2100, 2970, 0), S_OK);
    EXPECT_EQ(view_->command_history().top(), 0) << "the next action commits";
    // Parts the view from the wrapper while the wrapper, a local of this test, still exists.
    view_->ViewInit(1);
}

}  // namespace
