// The form editor's document and main frame. Opening a form file of 2,000 draw objects through the editor's
// document (the framework's plain-archive open, the container read, the form loaded from its
// compound-file image) beside the form's own file load of the same bytes, the floor the editor's
// open cannot beat. The JSON save of a 500-object form open in the program (the form's JSON,
// its PDF picture drawn by the view control, Base64, sorted compact text, the file written),
// without and with its sync to disk, beside its two costly parts alone: the form's JSON text and
// the control's drawing of the form into a PDF device. The property pane rebuilt for 2,000
// selected objects beside the selection record's refresh.
#include <common/json_face.h>
#include <platform/com.h>
#include <platform/frame/app.h>
#include <platform/testing/paths.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <tablonpane/itablonview.h>
#include <tablonstore/form_file.h>
#include <tablonstore/ids.h>
#include <tablonstore/iqdrawobj.h>
#include <tablonstore/itablondocument.h>
#include <templex/ids.h>
#include <vector>

#include "main_frame.h"
#include "tablonx_app.h"
#include "tablonx_doc.h"
#include "tablonx_pdf.h"

namespace {

using platform::ComPtr;

const bool g_registry_set = [] {
    setenv("VELTA_REGISTRY_MACHINE", platform::testing::binary_path("/registry/machine.db").c_str(), 0);
    setenv("VELTA_REGISTRY_USER", "/tmp/bench_tablonx_user.db", 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return true;
}();

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// A form file of `count` boxes with text, written once by the one writer of the container.
std::u16string form_file(int count)
{
    ComPtr<ITablonDocument> form;
    if (FAILED(CoCreateInstance(CLSID_TablonDocument, nullptr, CLSCTX_INPROC_SERVER, IID_ITablonDocument,
                                form.put_void())))
        std::abort();
    for (int i = 0; i < count; ++i) {
        ComPtr<IQDrawObj> box;
        if (FAILED(CoCreateInstance(CLSID_QDrawObj, nullptr, CLSCTX_INPROC_SERVER, IID_IQDrawObj, box.put_void())))
            std::abort();
        box->put_Type(static_cast<SHORT>(i % 3 == 0 ? 8 : 4));
        box->AddRef();
        form->Add(box.get());
        const LONG x = 50 + (i % 40) * 70, y = 50 + (i / 40 % 40) * 50;
        RECT at{x, y, x + 60, y + 40};
        box->SetPosition(&at);
    }
    ComPtr<IPersistStorage> persist;
    form->QueryInterface(IID_IPersistStorage, persist.put_void());
    std::string record;
    const CLSID meta = CLSID_VeltaMetaForm;
    if (!persist || FAILED(tablonstore::FormFileRecord(2970, 2100, &meta, persist.get(), record))) std::abort();
    const QString path = folder().filePath(QStringLiteral("form%1.lytx").arg(count));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(record.data(), qint64(record.size())) != qint64(record.size()))
        std::abort();
    return path.toStdU16String();
}

const std::u16string& large_form()
{
    static const std::u16string path = form_file(2000);
    return path;
}

// The program started with the 500-object form open in its window.
struct Program {
    Program()
    {
        app.InitInstance();
        doc = dynamic_cast<tablonx::CTablonXDoc*>(app.m_pDocTemplate->OpenDocumentFile(form_file(500).c_str()));
        platform::ui::pump_messages();
        if (!doc || !doc->m_pForm || !doc->FirstControl()) std::abort();
    }
    std::shared_ptr<platform::ui::RecordingUiService> ui = std::make_shared<platform::ui::RecordingUiService>();
    platform::ui::ScopedUiService scoped{ui};
    tablonx::CTablonXApp app;
    tablonx::CTablonXDoc* doc = nullptr;
};

Program& program()
{
    static Program* p = new Program;  // kept to the end of the process with its windows
    return *p;
}

// The draw objects a loaded form holds: a load that stops short is no figure for the whole file.
SHORT elements_of(IUnknown* form)
{
    ComPtr<ITablonDocument> document;
    SHORT count = 0;
    if (form && SUCCEEDED(form->QueryInterface(IID_ITablonDocument, document.put_void())))
        document->GetElemCount(&count);
    return count;
}

void BM_OpenThroughDocument(benchmark::State& state)
{
    program();
    const std::u16string& path = large_form();
    {
        auto doc = std::make_unique<tablonx::CTablonXDoc>();
        const bool opened = doc->OnOpenDocument(path.c_str()) && doc->m_pForm;
        const SHORT count = opened ? elements_of(doc->m_pForm.get()) : 0;
        doc->OnCloseDocument();
        if (!opened) return state.SkipWithError("the document could not open the form file");
        if (count != 2000) return state.SkipWithError("the opened form does not hold its 2,000 draw objects");
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<tablonx::CTablonXDoc>();
        state.ResumeTiming();
        if (!doc->OnOpenDocument(path.c_str()) || !doc->m_pForm)
            return state.SkipWithError("the document could not open the form file");
        state.PauseTiming();
        doc->OnCloseDocument();
        doc.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenThroughDocument)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FormLoad(benchmark::State& state)
{
    program();
    const std::u16string& path = large_form();
    {
        ComPtr<IPersistFile> file;
        if (FAILED(CoCreateInstance(CLSID_TablonDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IPersistFile,
                                    file.put_void())) ||
            FAILED(file->Load(path.c_str(), STGM_READ)))
            return state.SkipWithError("the form could not load its file");
        if (elements_of(file.get()) != 2000)
            return state.SkipWithError("the loaded form does not hold its 2,000 draw objects");
    }
    for (auto _ : state) {
        state.PauseTiming();
        ComPtr<IPersistFile> file;
        if (FAILED(CoCreateInstance(CLSID_TablonDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IPersistFile,
                                    file.put_void())))
            return state.SkipWithError("no form could be made");
        state.ResumeTiming();
        if (FAILED(file->Load(path.c_str(), STGM_READ))) return state.SkipWithError("the form could not load its file");
        state.PauseTiming();
        file.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FormLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole save as the command runs it: the file written beside the target, synced to disk and
// renamed over it. The sync is the disk's time, not the program's work: reported, not compared.
// Whether a JSON file's text carries the form's PDF picture (a PDF's "%PDF-" in Base64) and the
// form's objects: a save made without the program's window leaves the picture out.
bool has_picture_and_objects(const QByteArray& text)
{
    return text.contains("JVBERi0") && text.count("\"pos_x1\"") >= 500;
}

void BM_JsonSave(benchmark::State& state)
{
    Program& p = program();
    const QString file = folder().filePath(QStringLiteral("form.json"));
    const std::u16string path = file.toStdU16String();
    for (auto _ : state)
        if (!p.doc->SaveJson(path)) return state.SkipWithError("the JSON save failed");
    QFile saved(file);
    if (!saved.open(QIODevice::ReadOnly) || !has_picture_and_objects(saved.readAll()))
        state.SkipWithError("the saved file lacks the form's objects or its PDF picture");
}
BENCHMARK(BM_JsonSave)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same save without the sync to disk: the file text the save makes (the form's JSON, its PDF
// picture in Base64, the two members spliced in) written to a new file in one write, as the save
// writes a new file. The previous round's file is removed first: truncated and written again in
// place, the file system would write the previous round's data out on the truncation and wait
// for the disk (measured: about 4 ms a round of 0.3 ms on the processor), a sync after all.
void BM_JsonSaveWithoutSync(benchmark::State& state)
{
    Program& p = program();
    const QString path = folder().filePath(QStringLiteral("form-nosync.json"));
    {
        const std::string text = p.doc->JsonFileText(true);
        if (!has_picture_and_objects(QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size()))))
            return state.SkipWithError("the file text lacks the form's objects or its PDF picture");
    }
    for (auto _ : state) {
        const std::string text = p.doc->JsonFileText(true);
        QFile::remove(path);
        QFile out(path);
        if (text.empty() || !out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered) ||
            out.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()))
            return state.SkipWithError("the JSON text could not be made or written");
    }
}
BENCHMARK(BM_JsonSaveWithoutSync)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the form's JSON text and the control's drawing of the form into a PDF device that
// keeps its document in memory.
void BM_JsonAndPdfDraw(benchmark::State& state)
{
    Program& p = program();
    ComPtr<IQJson> json;
    p.doc->m_pForm->QueryInterface(IID_IQJson, json.put_void());
    for (auto _ : state) {
        platform::Bstr text;
        if (FAILED(json->GetJson(text.put()))) return state.SkipWithError("GetJson failed");
        if (tablonx::PrintFormToPdfBytes(p.doc->FirstControl()).empty())
            return state.SkipWithError("the form drew no PDF");
    }
}
BENCHMARK(BM_JsonAndPdfDraw)->Unit(benchmark::kMillisecond)->UseRealTime();

// The main frame's idle update (its bars' command states, then the idle step) with a window of
// the 2,000-object form active and every object selected, beside the same update with an empty
// form's window active: the frame's work must not grow with the form or its selection.
struct IdleWindows {
    IdleWindows()
    {
        Program& p = program();
        main = tablonx::MainFrame();
        if (!main) std::abort();
        p.app.OnFileNew();
        platform::ui::pump_messages();
        empty = main->MDIGetActive();
        auto* doc = p.app.m_pDocTemplate->OpenDocumentFile(large_form().c_str());
        platform::ui::pump_messages();
        large = main->MDIGetActive();
        if (!doc || !empty || !large || empty == large) std::abort();
        SendMessage(main->hwnd(), WM_COMMAND, MAKEWPARAM(57642, 0), 0);  // select all
        platform::ui::pump_messages();
        LONG selected = 0;
        main->ActiveControl()->get_CanDelete(&selected);
        if (!selected) std::abort();
    }
    tablonx::CMainFrame* main = nullptr;
    platform::frame::ChildFrame* empty = nullptr;
    platform::frame::ChildFrame* large = nullptr;
};

IdleWindows& idle_windows()
{
    static IdleWindows* w = new IdleWindows;
    return *w;
}

void run_idle(benchmark::State& state, platform::frame::ChildFrame* window)
{
    IdleWindows& w = idle_windows();
    window->MDIActivate();
    platform::ui::pump_messages();
    for (auto _ : state)
        w.main->OnIdleUpdateCmdUI();
}

void BM_IdleUpdateLargeSelected(benchmark::State& state)
{
    run_idle(state, idle_windows().large);
}
BENCHMARK(BM_IdleUpdateLargeSelected)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_IdleUpdateEmpty(benchmark::State& state)
{
    run_idle(state, idle_windows().empty);
}
BENCHMARK(BM_IdleUpdateEmpty)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The command bar's update after a change of a selection of 2,000 objects (the selection record
// read afresh, then every element's state and the design controls: colours, line lists, font
// boxes) beside reading the same properties straight from each selected object once.
void BM_CommandBarUpdateSelected(benchmark::State& state)
{
    IdleWindows& w = idle_windows();
    w.large->MDIActivate();
    platform::ui::pump_messages();
    for (auto _ : state) {
        w.main->MarkRibbonStale();
        w.main->OnIdleUpdateCmdUI();
    }
}
BENCHMARK(BM_CommandBarUpdateSelected)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadSelectedProperties(benchmark::State& state)
{
    IdleWindows& w = idle_windows();
    w.large->MDIActivate();
    platform::ui::pump_messages();
    ITablonView* control = w.main->ActiveControl();
    SHORT count = 0;
    control->get_SelCount(&count);
    std::vector<ComPtr<IQDrawObj>> selected;
    for (SHORT i = 0; i < count; ++i) {
        IUnknown* item = nullptr;
        ComPtr<IQDrawObj> object;
        if (control->Selections(i, &item) == S_OK && item &&
            SUCCEEDED(item->QueryInterface(IID_IQDrawObj, object.put_void())))
            selected.push_back(std::move(object));
    }
    if (selected.size() != 2000) return state.SkipWithError("the form window does not have its 2,000 objects selected");
    using Flag = HRESULT (STDMETHODCALLTYPE IQDrawObj::*)(LONG*);
    using Short = HRESULT (STDMETHODCALLTYPE IQDrawObj::*)(SHORT*);
    using Color = HRESULT (STDMETHODCALLTYPE IQDrawObj::*)(OLE_COLOR*);
    using Text = HRESULT (STDMETHODCALLTYPE IQDrawObj::*)(BSTR*);
    static constexpr Flag flags[] = {
        &IQDrawObj::get_System,     &IQDrawObj::get_WithFill,    &IQDrawObj::get_WithFrame,
        &IQDrawObj::get_WithText,   &IQDrawObj::get_WithCorner,  &IQDrawObj::get_WithPrintDate,
        &IQDrawObj::get_RemoveDoc,  &IQDrawObj::get_WithURL,     &IQDrawObj::get_WithEdit,
        &IQDrawObj::get_CanFitSize, &IQDrawObj::get_CanDelete,   &IQDrawObj::get_HasFont,
        &IQDrawObj::get__fontBold,  &IQDrawObj::get__fontItalic, &IQDrawObj::get__fontUnderline,
        &IQDrawObj::get__fontStrike};
    static constexpr Short shorts[] = {
        &IQDrawObj::get_LineType, &IQDrawObj::get_FillPattern, &IQDrawObj::get_TextAlign, &IQDrawObj::get_CornerX,
        &IQDrawObj::get_CornerY,  &IQDrawObj::get_ArcType,     &IQDrawObj::get_LineWidth, &IQDrawObj::get__fontSize};
    static constexpr Color colors[] = {&IQDrawObj::get_FrameColor, &IQDrawObj::get_BackColor, &IQDrawObj::get_TextColor,
                                       &IQDrawObj::get_TextBkColor};
    static constexpr Text texts[] = {&IQDrawObj::get_Name, &IQDrawObj::get__fontName};
    for (auto _ : state) {
        for (const ComPtr<IQDrawObj>& o : selected) {
            LONG flag = 0;
            SHORT value = 0;
            OLE_COLOR color = 0;
            for (Flag f : flags)
                ((*o).*f)(&flag);
            for (Short g : shorts)
                ((*o).*g)(&value);
            for (Color c : colors)
                ((*o).*c)(&color);
            for (Text t : texts) {
                BSTR text = nullptr;
                ((*o).*t)(&text);
                SysFreeString(text);
            }
            DATE date = 0;
            o->get_Date(&date);
            RECT at{};
            o->GetPosition(&at);
            ComPtr<IFontDisp> font;
            o->get_TextFont(font.put());
            benchmark::DoNotOptimize(flag + value + static_cast<LONG>(color) + at.left);
        }
    }
}
BENCHMARK(BM_ReadSelectedProperties)->Unit(benchmark::kMillisecond)->UseRealTime();

// The property pane rebuilt for the 2,000 selected objects (the selection record read again,
// then the grid filled from it), beside the record's own refresh of the same selection: the
// pane's groups must cost little beside reading the selection.
void BM_PropertyPaneRebuildLargeSelection(benchmark::State& state)
{
    IdleWindows& w = idle_windows();
    w.large->MDIActivate();
    platform::ui::pump_messages();
    tablonx::CPropertiesWnd& pane = w.main->m_wndProperties;
    for (auto _ : state) {
        pane.m_pMultiSel->MarkDirty();
        pane.m_pMultiSel->UpdateSelection();
        pane.RebuildPropertyList();
    }
    if (pane.m_pMultiSel->count() != 2000 || pane.m_wndPropList.GetPropertyCount() != 3)
        state.SkipWithError("the pane was not rebuilt for the 2,000 selected objects");
}
BENCHMARK(BM_PropertyPaneRebuildLargeSelection)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MultiSelRefreshLargeSelection(benchmark::State& state)
{
    IdleWindows& w = idle_windows();
    w.large->MDIActivate();
    platform::ui::pump_messages();
    apps_common::CMultiSelDrawObj& record = *w.main->m_wndProperties.m_pMultiSel;
    for (auto _ : state) {
        record.MarkDirty();
        record.UpdateSelection();
    }
    if (record.count() != 2000) state.SkipWithError("the record does not hold the 2,000 selected objects");
}
BENCHMARK(BM_MultiSelRefreshLargeSelection)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    QApplication qt(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    std::fflush(nullptr);
    std::_Exit(0);
}
