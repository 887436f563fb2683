// The schedule editor's property pane on arbitrary input: the first byte picks one of the pane's
// editable values (by its data id), the rest is the text the user typed or chose for it (UTF-8;
// for a date item, the date it reads, or a day number when it reads none). The value goes to the
// pane's editor over the tests' small project (apps/velta-x/tests/data/pane_project.veltax; for
// the activity values the small project with activities, nodes and a comment, pane_acts.veltax,
// all of them selected in a network view control; for the layer, item band and calendar values
// the small project with two layers, pane_layers.veltax, and its network view control), in a pane
// docked in the editor's main window. Each input starts from the project as opened: a project is
// kept open between inputs only while they leave it as it was (its JSON form, an empty history,
// not modified), else opened afresh.
//
// Nothing may crash; a value the pane refuses (it shows the period or range message) must leave
// the project's JSON form as it was.
#include <common/first_start.h>
#include <common/json_face.h>
#include <platform/com/runtime.h>
#include <platform/frame/app.h>
#include <platform/frame/frame_window.h>
#include <platform/text/convert.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <QApplication>

#include <arrowpane/ids.h>
#include <arrowpane/iprojview.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <presetta/ids.h>
#include <presetta/iveltasystem.h>
#include <revertix/revertix.h>
#include <schedra/iplanwork.h>
#include <string>

#include "fuzz_program.h"
#include "fuzz_veltax.h"
#include "globals.h"
#include "main_frame.h"
#include "printer_service_support.h"
#include "property_grid_items.h"
#include "property_pane.h"
#include "velta_doc.h"
#include "velta_doc_env.h"

namespace {

namespace fs = std::filesystem;

// The editable values of the pane's categories; later categories add theirs.
// clang-format off
constexpr int kEditableIds[] = {31,  32,  33,  37,  38,  39,  41,  42,  43,  48,  49,  157, 158, 159, 160, 161, 162,
                                163, 164, 166, 167, 168, 169, 170, 171, 172, 173, 174, 175, 176, 177, 179, 180, 181,
                                182, 184, 185, 186, 187, 188, 189, 190, 191, 192, 193, 195, 196, 197, 198, 199, 200,
                                201, 204, 205, 207, 208, 209, 211, 213, 214, 215, 216, 217, 219, 220, 84,  86,  87,
                                88,  108, 109, 110, 111, 112, 114, 115, 117, 118, 120, 121, 122, 222, 224, 225, 226,
                                227, 228, 230, 231, 232, 233, 234, 235, 237, 238, 239, 240, 241, 242, 243, 244, 246,
                                247, 249, 250, 251, 253, 254, 255, 256, 257, 258, 259, 261, 262, 263, 264,
                                51,  52,  53,  55,  56,  57,  58,  59,  60,  61,  62,  63,  65,  71,  73,  74,  75,
                                76,  77,  78,  80,  33000, 33001, 33002, 33003, 33004, 33005};
// clang-format on

const fuzz::ScratchFolder* g_scratch = nullptr;
platform::ui::RecordingUiService* g_ui = nullptr;
veltax::CPropertiesWnd* g_pane = nullptr;

std::u16string project_json(IPlanwork* project)
{
    platform::ComPtr<IQJson> face;
    project->QueryInterface(IID_IQJson, face.put_void());
    platform::Bstr json;
    if (face) face->GetJson(json.put());
    return json.str();
}

bool refused()
{
    for (const auto& box : g_ui->boxes)
        if (box.text.find(u"変更できません") != std::u16string::npos ||
            box.text.find(u"指定範囲外") != std::u16string::npos || box.text.find(u"範囲") != std::u16string::npos ||
            box.text.find(u"小さすぎて") != std::u16string::npos)
            return true;
    return false;
}

// The undo steps the project holds, taken back and to do again.
LONG history_of(IPlanwork* project)
{
    platform::ComPtr<IQCmdProc> engine;
    project->QueryInterface(IID_IQCmdProc, engine.put_void());
    LONG undo = 0, redo = 0;
    if (engine) engine->CanUndo(&undo), engine->CanRedo(&redo);
    return undo + redo;
}

// One of the three small projects, opened once and kept while inputs leave it as it was opened.
// Opening a project (its parts made, the defaults read, the file read) costs more than most
// edits: a project an input changed (its JSON form, its history or its modified flag) is closed
// and opened afresh for the next input that needs it.
struct OpenProject {
    OpenProject(const char* name, bool control) : file(name), with_view(control) {}
    const char* file;
    bool with_view;
    std::unique_ptr<veltax::CVeltaXDoc> doc;
    platform::ComPtr<IUnknown> unknown;
    platform::ComPtr<IProjView> view;
    std::u16string opened;

    IPlanwork* project() const { return doc->m_pPlanwork.get(); }

    void open()
    {
        const fs::path copy = g_scratch->path() / (std::string(file) + ".veltax");
        std::error_code ec;
        fs::copy_file(fuzz::source_path("/apps/velta-x/tests/data/") + std::string(file) + ".veltax", copy,
                      fs::copy_options::overwrite_existing, ec);
        if (ec) std::abort();
        doc = std::make_unique<veltax::CVeltaXDoc>();
        if (!doc->OnOpenDocument(copy.u16string().c_str()) || !doc->m_pPlanwork) std::abort();
        project()->QueryInterface(IID_IUnknown, unknown.put_void());
        if (with_view &&
            SUCCEEDED(CoCreateInstance(CLSID_ProjView, nullptr, CLSCTX_INPROC_SERVER, IID_IProjView, view.put_void())) &&
            view)
            view->Attach(unknown.get());
        opened = project_json(project());
    }

    void close()
    {
        if (view) view->Detach();
        view.reset();
        unknown.reset();
        doc.reset();
        platform::ui::pump_messages();
    }

    // Closes the project when the input left it other than it was opened. json: its JSON form
    // now, when the caller knows it (writing it is the dearest step of a refused input).
    void settle(std::optional<std::u16string> json)
    {
        if (doc->IsModified() || history_of(project()) != 0 || (json ? *json : project_json(project())) != opened)
            close();
    }
};

// Kept to the end of the process, as the pane is: closing them in the exit handlers would take
// their windows down after the toolkit went.
OpenProject* const g_projects =
    new OpenProject[3]{{"pane_project", false}, {"pane_acts", true}, {"pane_layers", true}};

void edit_value(int id, fuzz::Bytes text_bytes)
{
    const bool activity = id >= 155 && id <= 220;
    const bool layer = id >= 83 && id <= 154;
    const bool items = id >= 221 && id <= 235;
    const bool calendar = id >= 236 && id <= 264;
    const bool paper = (id >= 50 && id <= 82) || id >= 33000;
    OpenProject& open = g_projects[activity ? 1 : layer || items || calendar ? 2 : 0];
    if (!open.doc) open.open();
    IPlanwork* project = open.project();
    g_pane->Attach(open.doc.get(), open.unknown.get());
    // The activity values: a network view control on the project with everything selected; the
    // layer, item band and calendar values need the control too.
    IProjView* view = activity || layer || items ? open.view.get() : nullptr;
    if (view && activity) view->DoSelectAll();
    g_pane->m_fnActiveControl = [view]() -> IProjView* { return view; };
    g_pane->m_fnSelectLayerTab = [](int) {};
    g_pane->m_nCategory = static_cast<short>(activity ? 3 : layer ? 2 : items ? 4 : calendar ? 5 : paper ? 1 : 0);
    g_pane->RebuildPropertyList();
    g_ui->boxes.clear();

    std::optional<std::u16string> json;
    platform::frame::PropertyGridProperty* prop =
        g_pane->m_wndPropList.FindItemByData(static_cast<DWORD_PTR>(id), TRUE);
    if (prop) {
        const std::u16string text = platform::utf8_to_utf16(fuzz::chars_of(text_bytes));
        if (auto* date = dynamic_cast<veltax::CQPropertyGridDateProperty*>(prop)) {
            platform::DateTime chosen;
            if (!chosen.ParseDateTime(text)) {
                double day = 0;
                std::memcpy(&day, text_bytes.data(), std::min(sizeof day, text_bytes.size()));
                chosen = platform::DateTime(day);
            }
            date->SetDate(chosen);
        } else {
            prop->SetValue(platform::Variant(text));
        }
        g_pane->OnPropertyChanged(prop);
        platform::ui::pump_messages();
        if (refused()) {
            json = project_json(project);
            if (*json != open.opened) std::abort();
        }
    }
    g_pane->DetachDocument();
    g_pane->m_fnActiveControl = [] { return static_cast<IProjView*>(nullptr); };
    platform::ui::pump_messages();
    open.settle(std::move(json));
}

void write_seeds()
{
    const struct {
        const char* name;
        int id;
        std::string_view text;
    } seeds[] = {{"name", 31, "市民会館"},         {"start", 32, "2026/04/05"},
                 {"end", 33, "2026/05/07"},        {"end-before", 33, "2026/03/01"},
                 {"weekly", 37, "週休2日"},        {"happy", 39, "適用"},
                 {"relocate", 42, "オフ"},         {"critical", 43, "オン"},
                 {"mode", 48, "縮尺倍率"},         {"size", 49, "20"},
                 {"size-zero", 49, "0"},           {"act-name", 166, "型枠工事"},
                 {"act-width", 181, "1.5 mm"},     {"act-ratio", 173, "101"},
                 {"act-work", 171, "12"},          {"act-fill", 187, "グラデーション(8)"},
                 {"node-date", 197, "日付"},       {"cmt-align", 211, "右端下"},
                 {"cmt-start", 208, "2026/04/30"}, {"layer-name", 84, "第2"},
                 {"layer-hide", 86, "非表示"},     {"layer-shape", 88, "バー"},
                 {"node-custom", 114, "カスタム"}, {"line-width", 121, "1.2 mm"},
                 {"band-width", 224, "31"},        {"row-height", 231, "51"},
                 {"row-text", 230, "躯体"},        {"row-line", 233, "なし"},
                 {"paper", 51, "A3 横"},           {"paper-custom", 51, "任意"}};
    for (const auto& s : seeds) {
        int at = 0;
        while (kEditableIds[at] != s.id)
            ++at;
        fuzz::write_seed(s.name, static_cast<std::uint8_t>(at), s.text);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    const fuzz::Program program = fuzz::start_program("veltax_property_pane", argc, argv);
    g_scratch = &program.scratch;
    g_ui = &program.ui;
    // The pane lives until the process ends, as the main window does. The paper values ask the
    // editor's own main window for the paper sizes: a plain frame would end them before the
    // paper's name is read.
    auto& frame = fuzz::start_veltax_frame<veltax::CMainFrame>();
    static auto& pane = *new veltax::CPropertiesWnd();
    pane.ResetExpandState();
    if (!pane.Create(&frame, u"プロパティ", 32762, platform::frame::DOCK_RIGHT, {200, 200}, true)) std::abort();
    // The paper values are listed when the pane has the printer service the form view hands it
    // for the active document; these documents are opened outside the frame, so the pane gets
    // the service the form view would have made.
    static const platform::ComPtr<IUnknown> printer = veltax_test::make_printer_service();
    if (!printer) std::abort();
    pane.m_fnPrinterService = [] { return printer.get(); };
    g_pane = &pane;
    fuzz::offer_seeds(write_seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto input = fuzz::split(data, size, 1u << 12);
    if (!input) return 0;
    edit_value(kEditableIds[input->first % std::size(kEditableIds)], input->rest);
    return 0;
}
