// The schedule editor's web pane on arbitrary input. The first byte picks the reader:
//   0  addresses (UTF-16, one a line) through the built-in page answers and the pane's history:
//      only the start and version pages are ever answered, and recording never breaks the
//      history;
//   1  page messages (UTF-8, one a line) into the pane's message protocol, linked to the tests'
//      small project (apps/velta-x/tests/data/pane_project.veltax; each input starts from it as
//      opened: it stays open while inputs leave it as it was, else it is opened afresh);
//   2  the same without an open project;
//   3  one page message as bare UTF-16 units (lone surrogates and all) over the small project;
//   4  a text (UTF-8) read by the GET reply's JSON check, which must agree with the JSON library.
// The pane posts to a stand-in browser and tells a stand-in of the main frame's panes.
//
// Nothing may crash; after every message the program lock is free, every reply the pane posted
// is a JSON object of the members "class", "data", "msg" and "type" in that order, and the
// project's JSON form and its undo history are as they were unless the message was a POST that
// was not answered with an error.
#include <common/first_start.h>
#include <common/json_face.h>
#include <platform/com/runtime.h>
#include <platform/frame/app.h>
#include <platform/frame/docking.h>
#include <platform/frame/frame_window.h>
#include <platform/text/convert.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>
#include <presetta/ids.h>
#include <presetta/iveltasystem.h>
#include <revertix/revertix.h>
#include <schedra/iplanwork.h>

#include <nlohmann/json.hpp>

#include <QApplication>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_program.h"
#include "fuzz_veltax.h"
#include "globals.h"
#include "program_lock.h"
#include "velta_doc.h"
#include "velta_doc_env.h"
#include "web_history.h"
#include "web_messages.h"
#include "web_test_support.h"
#include "web_view.h"
#include "webview2_exports.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using platform::ComPtr;

const fuzz::ScratchFolder* g_scratch = nullptr;

veltax_test::StandInBrowser* g_browser = nullptr;
veltax_test::StandInWebPane* g_pane = nullptr;
// The main frame's panes as the protocol sees them: the project of the input, the calls to the
// other panes logged for the length of one input.
ComPtr<IPlanwork> g_project;
std::shared_ptr<veltax_test::WebHostLog> g_host;

void read_addresses(fuzz::Bytes bytes)
{
    const std::u16string text = fuzz::utf16_of(bytes);
    veltax::WebHistory history;
    history.Reset(u"velta://start/");
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos) end = text.size();
        const std::u16string address = text.substr(start, end - start);
        const auto page = veltax::BuiltInWebPage(address, u"1.0.0.1");
        if (page.has_value() != veltax::IsBuiltInWebPage(address)) std::abort();
        if (veltax::WebNavigationIsRecorded(address)) history.Record(address);
        if (!address.empty() && address[0] == u'<' && history.BeginStep()) history.BackTaken(u"velta://start/");
        if (!address.empty() && address[0] == u'>' && history.BeginStep()) history.ForwardTaken();
        if (history.index() >= static_cast<int>(history.entries().size())) std::abort();
        start = end + 1;
    }
}

std::u16string project_json(IPlanwork* project)
{
    ComPtr<IQJson> face;
    project->QueryInterface(IID_IQJson, face.put_void());
    platform::Bstr json;
    if (!face || FAILED(face->GetJson(json.put()))) std::abort();
    return json.str();
}

LONG undo_steps(IPlanwork* project)
{
    ComPtr<IQCmdProc> engine;
    project->QueryInterface(IID_IQCmdProc, engine.put_void());
    LONG can = 0;
    if (engine) engine->CanUndo(&can);
    return can;
}

// Whether the message is a POST (as the pane reads requests) that no posted reply refused.
bool post_taken(std::u16string_view message, const std::vector<std::u16string>& replies)
{
    const Json request = Json::parse(platform::utf16_to_utf8(message), nullptr, false);
    if (!request.is_object() || !request.contains("cmd") || request["cmd"] != "POST") return false;
    for (const auto& reply : replies)
        if (Json::parse(platform::utf16_to_utf8(reply))["type"] == "Error") return false;
    return true;
}

void check_reply(const std::u16string& reply)
{
    const Json value = Json::parse(platform::utf16_to_utf8(reply), nullptr, false);
    if (!value.is_object() || value.size() != 4) std::abort();
    // The members in the order they were written.
    const std::string text = platform::utf16_to_utf8(reply);
    const size_t c = text.find("\"class\":"), d = text.find("\"data\":"), m = text.rfind("\"msg\":"),
                 t = text.rfind("\"type\":");
    if (c != 1 || !(c < d && d < m && m < t)) std::abort();
    if (!value["class"].is_string() || !value["msg"].is_string() || !value["type"].is_string()) std::abort();
}

// The small project, opened once and kept while inputs leave it as it was opened: opening it (its
// parts made, the defaults read, the file read) costs more than most messages. A project an input
// changed (its JSON form, its undo history or its modified flag) is closed, and the next input
// that needs one opens it afresh.
struct OpenProject {
    std::unique_ptr<veltax::CVeltaXDoc> doc;
    std::u16string opened;

    IPlanwork* get()
    {
        if (!doc) {
            const fs::path copy = g_scratch->path() / "web.veltax";
            std::error_code ec;
            fs::copy_file(fuzz::source_path("/apps/velta-x/tests/data/pane_project.veltax"), copy,
                          fs::copy_options::overwrite_existing, ec);
            if (ec) std::abort();
            doc = std::make_unique<veltax::CVeltaXDoc>();
            if (!doc->OnOpenDocument(copy.u16string().c_str()) || !doc->m_pPlanwork) std::abort();
            opened = project_json(doc->m_pPlanwork.get());
        }
        return doc->m_pPlanwork.get();
    }

    // Closes the project when the input left it other than it was opened. json: its JSON form
    // now, when the caller knows it.
    void settle(std::optional<std::u16string> json)
    {
        if (!doc) return;
        IPlanwork* project = doc->m_pPlanwork.get();
        ComPtr<IQCmdProc> engine;
        project->QueryInterface(IID_IQCmdProc, engine.put_void());
        LONG redo = 0;
        if (engine) engine->CanRedo(&redo);
        if (!doc->IsModified() && undo_steps(project) == 0 && redo == 0 &&
            (json ? *json : project_json(project)) == opened)
            return;
        doc.reset();
        platform::ui::pump_messages();
    }
};

// Kept to the end of the process, as the pane is.
OpenProject& g_open = *new OpenProject();

void send_messages(const std::vector<std::u16string>& messages, bool with_project)
{
    IPlanwork* project = with_project ? g_open.get() : nullptr;
    g_project = ComPtr<IPlanwork>(project);
    g_host->calls.clear();
    // The project's JSON form as it stands, while it is known: the form after one message is the
    // form before the next (writing it is the dearest step of an input).
    std::optional<std::u16string> json;
    if (project) json = g_open.opened;
    for (const std::u16string& message : messages) {
        if (project && !json) json = project_json(project);
        const LONG steps = project ? undo_steps(project) : 0;
        g_browser->posted.clear();
        g_pane->OnWebMessage(message);
        platform::ui::pump_messages();
        if (apps_common::g_csGlobal.IsBusy()) std::abort();
        for (const auto& reply : g_browser->posted)
            check_reply(reply);
        if (!project) continue;
        if (post_taken(message, g_browser->posted)) {
            json.reset();
            continue;
        }
        std::u16string after = project_json(project);
        if (after != *json || undo_steps(project) != steps) std::abort();
        json = std::move(after);
    }
    g_pane->AttachDocument(0);
    g_pane->SetLocked(false);
    g_project = {};
    if (with_project) g_open.settle(std::move(json));
}

std::vector<std::u16string> lines_of(fuzz::Bytes bytes)
{
    const std::u16string text = platform::utf8_to_utf16(fuzz::chars_of(bytes));
    std::vector<std::u16string> out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos) end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

void write_seeds()
{
    const std::string handshake = R"({"cmd":"ReqSLM","class":"all","data":""})";
    const auto line = [](std::string_view cmd, std::string_view cls, std::string_view data) {
        return Json{{"cmd", cmd}, {"class", cls}, {"data", data}}.dump() + "\n";
    };
    // A small project's JSON form, as a page posts one back.
    std::string project_text;
    {
        veltax::CVeltaXDoc doc;
        const fs::path copy = g_scratch->path() / "seed.veltax";
        fs::copy_file(fuzz::source_path("/apps/velta-x/tests/data/pane_project.veltax"), copy,
                      fs::copy_options::overwrite_existing);
        if (doc.OnOpenDocument(copy.u16string().c_str()) && doc.m_pPlanwork)
            project_text = platform::utf16_to_utf8(project_json(doc.m_pPlanwork.get()));
    }
    Json renamed = Json::parse(project_text, nullptr, false);
    if (renamed.is_object()) renamed["property"]["name"] = "ウェブからの名前";
    const struct {
        const char* name;
        std::uint8_t selector;
        std::string text;
    } seeds[] = {
        {"get", 1, handshake + "\n" + line("GET", "all", "")},
        {"get-classes", 1, handshake + "\n" + line("GET", "wbs", "") + line("GET", "selected", "") + line("GET", "All", "")},
        {"pdf", 1, handshake + "\n" + line("GET", "pdf", "")},
        {"lock", 1, line("LOCK", "", "") + line("UNLOCK", "", "")},
        {"post", 1, handshake + "\n" + line("POST", "all", renamed.is_object() ? renamed.dump() : "{}")},
        {"post-broken", 1, line("POST", "all", "{\"layers\":")},
        {"post-form", 1, line("POST", "form", "{}")},
        {"post-new", 2, line("POST", "all", project_text)},
        {"no-project", 2, handshake + "\n" + line("GET", "all", "")},
    };
    for (const auto& s : seeds)
        fuzz::write_seed(s.name, s.selector, s.text);
    fuzz::write_seed("json-text", 4, project_text);
    const std::u16string addresses = u"velta://start/\nvelta://version/\n<\n>\nhttps://example.org/";
    fuzz::write_seed("addresses", 0,
                     fuzz::Bytes(reinterpret_cast<const std::uint8_t*>(addresses.data()), addresses.size() * 2));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    const fuzz::Program program = fuzz::start_program("veltax_web", argc, argv);
    g_scratch = &program.scratch;
    // The main window and the pane live until the process ends.
    auto& frame = fuzz::start_veltax_frame();
    apps_common::g_csGlobal.Initialize();

    static auto& browser = *new veltax_test::StandInBrowser();
    static auto& pane = *new veltax_test::StandInWebPane();
    if (!pane.Start(&frame, &browser, 0xE920)) std::abort();
    pane.ShowPane(true);
    // A project the page hands over while none is open is taken and let go again, as a document
    // closing it does.
    g_host = std::make_shared<veltax_test::WebHostLog>();
    g_host->project = [] { return g_project; };
    g_host->open = [](IUnknown* made) {
        ComPtr<IPlanwork> taken;
        if (!made || FAILED(made->QueryInterface(IID_IPlanwork, taken.put_void())) || !taken) return false;
        taken->NotifyRelease();
        taken->Init(1);
        return true;
    };
    pane.SetProjectHost(std::make_unique<veltax_test::StandInProjectHost>(g_host));
    g_browser = &browser;
    g_pane = &pane;
    platform::ui::pump_messages();
    fuzz::offer_seeds(write_seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto input = fuzz::split(data, size, 1u << 16);
    if (!input) return 0;
    switch (input->first % 5) {
    case 0:
        read_addresses(input->rest);
        break;
    case 1:
        send_messages(lines_of(input->rest), true);
        break;
    case 2:
        send_messages(lines_of(input->rest), false);
        break;
    case 3:
        send_messages({fuzz::utf16_of(input->rest)}, true);
        break;
    default: {
        // The text as the page's project arrives (UTF-16), and its UTF-8 for the library.
        const std::u16string text = platform::utf8_to_utf16(fuzz::chars_of(input->rest));
        if (veltax::IsJsonText(text) != Json::accept(platform::utf16_to_utf8(text))) std::abort();
        break;
    }
    }
    return 0;
}
