/*
 * Stands in for a project behind the document's command code, so that a test can read back which
 * calls a command made and in what order. DcProject owns the log, `calls`, and hands its address
 * to its engine and its layers, so entries from these objects interleave in the order the calls
 * came. The answers are public fields which a test sets before it runs a command. Outside
 * DcProject the log is held by raw pointer, so the project must outlive whatever still writes to
 * it. An unexpected call mostly shows as a failure code from a stub or as an extra entry in the
 * log.
 */
#pragma once
// A project document for the document's command tests: it records what the commands ask of it
// (and of its undo engine), with a current layer, a layer list, a sheet and an optional time scale.
#include <chronoruler/iqtimescale.h>
#include <platform/com/dispatch.h>
#include <platform/com/object.h>
#include <platform/storage/font.h>
#include <platform/ui/window.h>
#include <presetta/iveltasystem.h>
#include <revertix/revertix.h>
#include <rostelstore/irostel.h>
#include <schedra/not_implemented_faces.h>
#include <schedra/schedra.h>

#include <QEventLoop>
#include <QTimer>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "doc_commands.h"

namespace veltax_test {

using platform::ComPtr;

// A quit request left by an earlier test's program would end the next modal loop at once: what
// is queued goes, and a loop of its own takes the request first.
inline void settle_modal_loops()
{
    // Delivered before the local loop starts, so that whatever these messages post is already
    // waiting when the loop runs.
    platform::ui::pump_messages();
    QEventLoop absorb;
    // The zero timer ends the loop even when no quit request was left over; without it exec would
    // wait here for good.
    QTimer::singleShot(0, &absorb, &QEventLoop::quit);
    absorb.exec();
}

// The interface a base stands for: its own, or the one a not-implemented base names.
template <typename B, typename = void> struct DcInterfaceOf {
    using type = B;
};
// Chosen when B has a nested interface_type: void_t then names a valid type. For a B without one
// the substitution fails quietly and the primary template answers B itself.
template <typename B> struct DcInterfaceOf<B, std::void_t<typename B::interface_type>> {
    using type = typename B::interface_type;
};

// Fills in the four IDispatch methods with E_NOTIMPL so that a fake over a dispatch interface can
// be instantiated. It publishes interface_type again, so the interface named by an inner base can
// still be found through this wrapper.
template <typename Base> class DcDispatchStub : public Base {
public:
    using interface_type = typename DcInterfaceOf<Base>::type;
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
};

using DcCalls = std::vector<std::string>;

// The undo engine: "+" and "-" for its guard, "commit" and "full" for the two commits.
class DcEngine final : public platform::ComObject<DcEngine, IQCmdProc> {
public:
    DcCalls* log = nullptr;
    // The comma operator appends first and then yields S_OK, a form used throughout these fakes.
    // `log` is used unchecked and must be set before a recording call; DcProject's constructor
    // does so for its engine.
    HRESULT note(const char* what) { return log->push_back(what), S_OK; }
    HRESULT Init(SHORT, ULONG, ULONG) override { return S_OK; }
    HRESULT Submit(IUnknown*, LONG) override { return S_OK; }
    HRESULT Commit() override { return note("commit"); }
    HRESULT Revoke() override { return S_OK; }
    HRESULT RollBack() override { return S_OK; }
    HRESULT Backup() override { return S_OK; }
    HRESULT Recover() override { return S_OK; }
    HRESULT Undo() override { return S_OK; }
    HRESULT Redo() override { return S_OK; }
    // The engine keeps no history, so the answer is 0 whatever has been logged before. As in the
    // getters below, the out pointer is written unchecked.
    HRESULT CanUndo(LONG* p) override { return *p = 0, S_OK; }
    HRESULT CanRedo(LONG* p) override { return *p = 0, S_OK; }
    HRESULT ClearCommands() override { return S_OK; }
    HRESULT SetReference() override { return S_OK; }
    HRESULT IsReference(LONG* p) override { return *p = 0, S_OK; }
    HRESULT IsSemapho(LONG* p) override { return *p = 0, S_OK; }
    // Any nonzero value logs "+" and zero logs "-". No depth is counted, so a test sees a balanced
    // guard as a "+" and a later "-" around the entries made inside it.
    HRESULT SetSemapho(LONG up) override { return note(up ? "+" : "-"); }
    HRESULT IncrementPointer() override { return S_OK; }
    HRESULT DiscardAfter() override { return S_OK; }
    // A null BSTR counts as an empty string, so the caller has nothing to free.
    HRESULT GetUndoMenuStrings(BSTR* p) override { return *p = nullptr, S_OK; }
    HRESULT GetRedoMenuStrings(BSTR* p) override { return *p = nullptr, S_OK; }
    HRESULT GetMaxCommands(SHORT* p) override { return *p = 0, S_OK; }
    HRESULT SetMaxCommands(SHORT) override { return S_OK; }
    HRESULT SetCommandName(SHORT) override { return S_OK; }
    HRESULT ClearCommandName() override { return S_OK; }
    HRESULT ResetReference() override { return S_OK; }
    HRESULT SubmitCommand(GUID, SHORT, SHORT, IUnknown*) override { return S_OK; }
    // Success with a null pointer: a caller has to test the pointer, not just the result.
    HRESULT get_Document(IUnknown** p) override { return *p = nullptr, S_OK; }
    HRESULT put_Document(IUnknown*) override { return S_OK; }
    HRESULT get_UndoMax(SHORT* p) override { return *p = 0, S_OK; }
    HRESULT put_UndoMax(SHORT) override { return S_OK; }
    HRESULT get_FileBackupCount(SHORT* p) override { return *p = 0, S_OK; }
    HRESULT put_FileBackupCount(SHORT) override { return S_OK; }
    HRESULT FullCommit() override { return note("full"); }
    HRESULT StreamOut(BSTR) override { return S_OK; }
    // Logs the same word as Commit and drops the category, so the log shows that a commit came but
    // not which of the two calls made it.
    HRESULT CommitCateg(SHORT) override { return note("commit"); }
};

// The progress line of a layer: only its property dialog is played.
class DcThunder final : public platform::ComObject<DcThunder, DcDispatchStub<IQThunderLine>> {
public:
    // DcProject's constructor does not reach this pointer; whoever gives a layer its line must set
    // it before ShowProperty is called.
    DcCalls* log = nullptr;
    HRESULT get_IsShowHandle(LONG*) override { return E_NOTIMPL; }
    HRESULT put_IsShowHandle(LONG) override { return E_NOTIMPL; }
    HRESULT get_Today(DATE*) override { return E_NOTIMPL; }
    HRESULT put_Today(DATE) override { return E_NOTIMPL; }
    HRESULT get_Layer(IUnknown**) override { return E_NOTIMPL; }
    HRESULT put_Layer(IUnknown*) override { return E_NOTIMPL; }
    HRESULT get_Document(IUnknown**) override { return E_NOTIMPL; }
    HRESULT put_Document(IUnknown*) override { return E_NOTIMPL; }
    HRESULT get_ID(LONG*) override { return E_NOTIMPL; }
    HRESULT put_ID(LONG) override { return E_NOTIMPL; }
    HRESULT InsertAct(IUnknown*) override { return E_NOTIMPL; }
    HRESULT Reschedule() override { return E_NOTIMPL; }
    HRESULT get_LineColor(OLE_COLOR*) override { return E_NOTIMPL; }
    HRESULT put_LineColor(OLE_COLOR) override { return E_NOTIMPL; }
    HRESULT get_LineStyle(SHORT*) override { return E_NOTIMPL; }
    HRESULT put_LineStyle(SHORT) override { return E_NOTIMPL; }
    HRESULT RecalcDays() override { return E_NOTIMPL; }
    HRESULT ClearAct() override { return E_NOTIMPL; }
    // Opens no window and ignores the parent handle. It is the one method here that succeeds, so a
    // command that touches anything else of the line gets E_NOTIMPL.
    HRESULT ShowProperty(HWND) override { return log->push_back("LineProperty"), S_OK; }
    HRESULT OnUpdatePositionFromTime() override { return E_NOTIMPL; }
    HRESULT SetFormatID(SHORT) override { return E_NOTIMPL; }
};

// A layer with a settable start node, a fixed answer for the critical term and, when `line` is
// set, a progress line. Members not overridden here are left to the base templates.
class DcLayer final
    : public platform::ComObject<DcLayer, DcDispatchStub<schedra::RostelNotImpl<schedra::ProjLayerNotImpl<IProjLayer>>>> {
public:
    DcCalls* log = nullptr;
    ComPtr<IUnknown> start;
    // Handed out by GetCriticalTerm as its third and fourth arguments. The defaults differ, so a
    // caller that mixes them up gets a visibly different result.
    LONG need = 15, work = 20;
    HRESULT term_result = S_OK;
    HRESULT get_StartNode(IUnknown** p) override { return start.copy_to(p), S_OK; }
    HRESULT GetCriticalTerm(IUnknown* from, IUnknown* to, LONG* n, LONG* w) override
    {
        // Accepts just the term from the start node to an open end. The start is compared by raw
        // pointer, so it must be the one held in `start`; otherwise the call fails before either
        // number is written.
        if (from != start.get() || to) return E_INVALIDARG;
        *n = need;
        *w = work;
        // Returned after both numbers are filled in, so a test can play a failure that still
        // carries 15 and 20.
        return term_result;
    }
    HRESULT Clone(IUnknown** copy) override
    {
        log->push_back("Clone");
        // The copy shares the log and nothing else: its start node and line are empty and its
        // numbers are the defaults. Calls on it therefore appear in the same sequence as those on
        // its source.
        auto other = DcLayer::make();
        other->log = log;
        // QueryInterface takes a reference for the caller, so the copy outlives the local pointer
        // that made it.
        return other->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(copy));
    }
    HRESULT put_Document(IUnknown*) override { return log->push_back("put_Document"), S_OK; }

    ComPtr<DcThunder> line;  // the progress line face, when the layer has one
    LONG actual_line = 0;
    HRESULT get_IsActualLine(LONG* p) override { return *p = actual_line, S_OK; }
    // Logs the value as passed, for example "IsActualLine 1", and then stores it, so that a
    // following get_IsActualLine sees the change.
    HRESULT put_IsActualLine(LONG v) override
    {
        return log->push_back("IsActualLine " + std::to_string(v)), actual_line = v, S_OK;
    }
    // The line is a separate object with its own log pointer. With `line` empty the request fails
    // with E_NOINTERFACE, which is how a layer without a progress line looks to its caller.
    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IQThunderLine && line) return line->QueryInterface(riid, ppv);
        return E_NOINTERFACE;
    }
};

class DcLayers final
    : public platform::ComObject<DcLayers,
                                 DcDispatchStub<schedra::ProjLayersNotImpl<schedra::RostelDocumentNotImpl<IProjLayers>>>> {
public:
    // Set by the test alone: the project's AddLayer, InsertLayer and DeleteLayer leave it as it
    // is.
    SHORT count = 1;
    HRESULT get_Count(SHORT* p) override { return *p = count, S_OK; }
};

// The project and its sheet in one object. Methods with a note() leave an entry, while plain
// getters answer from the fields without a trace, so a test's expected log holds actions and not
// queries.
class DcProject final
    : public platform::ComObject<DcProject, platform::DispatchImpl<DcProject, schedra::PlanworkNotImpl<IPlanwork>>,
                                 schedra::QSheetDCNotImpl<IQSheetDC>> {
public:
    // An empty table: the fake offers DispatchImpl no members to call by name.
    static std::span<const platform::DispMember> dispatch_table(const IPlanwork*) { return {}; }

    // Declared ahead of the engine and the layer, which point to it, so it is destroyed after the
    // project has let go of them.
    DcCalls calls;
    ComPtr<DcEngine> engine = DcEngine::make();
    ComPtr<DcLayer> layer = DcLayer::make();
    ComPtr<DcLayers> layers = DcLayers::make();
    ComPtr<IQTimeScale> scale;
    ComPtr<IUnknown> own_defaults;  // the project's own defaults object
    // When false, get_CurrentLayer answers null although `layer` still exists.
    bool has_layer = true;
    LONG holiday = 0, critical = 0, happy = 0;
    // Indexed by get_CanOptimize's flag: by default flag 0 answers 1 and any other flag answers 0.
    LONG can_optimize[2] = {1, 0};
    SHORT view_mode = 0, page = 1, pages = 3;
    // Results a test can turn into failures. The calls that return them write their log entry
    // first, so a failed call is still seen in the log.
    HRESULT show_result = S_OK, happy_result = S_OK, delete_result = S_OK, align_result = S_OK;

    DcProject()
    {
        engine->log = &calls;
        layer->log = &calls;
        layer->start = layers;  // any object stands for the start node
    }
    void note(std::string s) { calls.push_back(std::move(s)); }

    // The engine is reached from the project by QueryInterface, as a separate object. The defaults
    // face exists just while own_defaults is set, and that object then decides whether it supports
    // the request.
    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IQCmdProc) return engine->QueryInterface(riid, ppv);
        if (riid == IID_IVeltaSystem && own_defaults) return own_defaults->QueryInterface(riid, ppv);
        return E_NOINTERFACE;
    }

    HRESULT ShowProperty(HWND, SHORT mode) override { return note("ShowProperty " + std::to_string(mode)), show_result; }
    HRESULT NotifyChanged() override { return note("NotifyChanged"), S_OK; }
    // Records whether a sender was given, not which one: code 5 logs "RequestNotify sender 5" with
    // a sender and "RequestNotify 5" without.
    HRESULT RequestNotify(IUnknown* sender, LONG code) override
    {
        return note(std::string(sender ? "RequestNotify sender " : "RequestNotify ") + std::to_string(code)), S_OK;
    }
    HRESULT get_IsShowHoliday(LONG* p) override { return *p = holiday, S_OK; }
    // Stored without a log entry, so a test checks `holiday` itself; put_IsCritical below does
    // both.
    HRESULT put_IsShowHoliday(LONG v) override { return holiday = v, S_OK; }
    HRESULT get_IsCritical(LONG* p) override { return *p = critical, S_OK; }
    HRESULT put_IsCritical(LONG v) override { return note("IsCritical " + std::to_string(v)), critical = v, S_OK; }
    HRESULT put_IsOptimizeCritical(LONG v) override { return note("IsOptimizeCritical " + std::to_string(v)), S_OK; }
    HRESULT OnEditOptimize(SHORT m) override { return note("OnEditOptimize " + std::to_string(m)), S_OK; }
    HRESULT get_CanOptimize(SHORT flag, LONG* p) override { return *p = can_optimize[flag ? 1 : 0], S_OK; }
    HRESULT get_ViewMode(SHORT* p) override { return *p = view_mode, S_OK; }
    HRESULT get_Layers(IUnknown** p) override { return layers->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(p)); }
    HRESULT get_CurrentLayer(IUnknown** p) override
    {
        *p = nullptr;
        // The out pointer is already null here, so a project without a current layer gives S_OK
        // with null and the caller must check the pointer.
        return has_layer ? layer->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(p)) : S_OK;
    }
    // The layer passed in is not kept: get_CurrentLayer goes on answering `layer`.
    HRESULT put_CurrentLayer(IUnknown*) override { return note("put_CurrentLayer"), S_OK; }
    HRESULT get_TimeScale(IUnknown** p) override
    {
        *p = nullptr;
        return scale ? scale->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(p)) : S_OK;
    }
    SHORT screen_font = 10;
    ComPtr<IFontDisp> activity_font;
    HRESULT get_ScreenFontSize(SHORT* p) override { return *p = screen_font, S_OK; }
    HRESULT put_ScreenFontSize(SHORT v) override
    {
        return note("ScreenFontSize " + std::to_string(v)), screen_font = v, S_OK;
    }
    HRESULT get_ActivityFont(IFontDisp** p) override
    {
        *p = nullptr;
        // A missing font is a failure with a null pointer, unlike a missing layer or time scale,
        // which is a success.
        return activity_font ? activity_font.copy_to(p), S_OK : E_FAIL;
    }
    HRESULT SetSystemDefaultFont() override { return note("SetSystemDefaultFont"), S_OK; }
    HRESULT SetFileDefaultFont() override { return note("SetFileDefaultFont"), S_OK; }
    HRESULT get_IsHappy(LONG* p) override { return *p = happy, S_OK; }
    // Applying and removing share one result, and neither changes `happy`; a test sets that field
    // to choose the state a command finds.
    HRESULT ApplyHappyMonday() override { return note("ApplyHappyMonday"), happy_result; }
    HRESULT RemoveHappyMonday() override { return note("RemoveHappyMonday"), happy_result; }
    // Logs its four numbers in argument order. The new layer writes to the same log but becomes
    // neither `layer` nor part of the layer count, and the caller receives its own reference.
    HRESULT AddLayer(SHORT a, SHORT t, SHORT f, SHORT h, IUnknown** out) override
    {
        note("AddLayer " + std::to_string(a) + " " + std::to_string(t) + " " + std::to_string(f) + " " +
             std::to_string(h));
        auto fresh = DcLayer::make();
        fresh->log = &calls;
        return fresh->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(out));
    }
    HRESULT InsertLayer(IUnknown*) override { return note("InsertLayer"), S_OK; }
    HRESULT DeleteLayer(IUnknown*, LONG update) override
    {
        return note("DeleteLayer " + std::to_string(update)), delete_result;
    }
    HRESULT SetLayersProperty(IUnknown*, LONG update) override
    {
        return note("SetLayersProperty " + std::to_string(update)), align_result;
    }

    // ---- IQSheetDC ----
    HRESULT get_MaxPage(SHORT* p) override { return *p = pages, S_OK; }
    HRESULT get_CurrentPage(SHORT* p) override { return *p = page, S_OK; }
    // Not checked against `pages`, so the entry shows the exact number the command chose and a
    // page out of range would be seen in the log.
    HRESULT put_CurrentPage(SHORT v) override { return note("CurrentPage " + std::to_string(v)), page = v, S_OK; }
};

// The main frame as the document's commands see it, with the print-form control it is given:
// the property pane's switches are logged as "pane <category> <index>", the zoom as
// "zoom <percent>".
class DcFrame : public veltax::DocFrame {
public:
    // Neither pointer is owned, so the log and the control must outlive the frame. A null control
    // plays a frame whose form pane has none.
    explicit DcFrame(DcCalls* log, ITablonView* control = nullptr) : log_(log), control_(control) {}
    void ShowPropertyCategory(int category, int index) override
    {
        log_->push_back("pane " + std::to_string(category) + " " + std::to_string(index));
    }
    ITablonView* FormControl() override { return control_; }
    // Records the percentage and leaves the control's own scale alone.
    void SetZoom(int percent) override { log_->push_back("zoom " + std::to_string(percent)); }

private:
    DcCalls* log_;
    ITablonView* control_;
};

}  // namespace veltax_test
