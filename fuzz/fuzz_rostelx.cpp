// The item-master editor's readers: arbitrary bytes opened as an .itm file through the program's
// own multi-document template (first byte 0 modulo 3), arbitrary text imported as JSON into an
// open document (1 modulo 3), and arbitrary text handed to a document window's web view as a
// message of its page (2 modulo 3).
//
// An .itm open that is refused is reported once and leaves no document or window open; one
// that is taken gives a document whose save reads back to the same JSON text. A refused JSON
// import leaves the document's item document, its text and its modified state as they were. A
// page message leaves the item document's command processor unheld, and changes the document
// only when it was a well-formed POST that succeeded (which answers nothing). Imports and page
// messages go to a new document with one item added, kept open between inputs that leave it as
// it was made (its JSON text, history, modified flag and title) and made afresh after one that
// changed it.
#include <common/json_face.h>
#include <platform/com.h>
#include <platform/frame/app.h>
#include <platform/frame/doc_template.h>
#include <platform/text/convert.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <QApplication>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "fuzz_program.h"
#include "main_frame.h"
#include "rostelx_app.h"
#include "rostelx_doc.h"
#include "web_view.h"

#include <nlohmann/json.hpp>
#include <revertix/revertix.h>

namespace {

const fuzz::ScratchFolder* g_scratch = nullptr;
platform::ui::RecordingUiService* g_ui = nullptr;
platform::frame::MultiDocTemplate* g_template = nullptr;

std::u16string json_of(IRostelDocument* items)
{
    platform::ComPtr<IQJson> json;
    if (items) items->QueryInterface(IID_IQJson, json.put_void());
    platform::Bstr text;
    if (json) json->GetJson(text.put());
    return text.str();
}

void write_seeds()
{
    const auto sample = fuzz::file_bytes(std::filesystem::path(fuzz::source_path()) / "data/samples/sample.itm");
    fuzz::write_seed("sample", 0, fuzz::Bytes(sample.data(), sample.size()));
    rostelx::CRostelXDoc doc;
    if (!doc.OnOpenDocument(g_scratch->write("seed.itm", fuzz::Bytes(sample.data(), sample.size())).c_str()))
        std::abort();
    const std::u16string json = json_of(doc.m_pItemDocument.get());
    const std::string utf8 = platform::utf16_to_utf8(json);
    fuzz::write_seed("sample-json", 1, std::string_view(utf8));
    fuzz::write_seed("web-get", 2, std::string_view(R"({"cmd":"GET","class":"all","data":""})"));
    fuzz::write_seed("web-post", 2, std::string_view(R"({"cmd":"POST","class":"CUR","data":"{\"name\":\"x\"}"})"));
    fuzz::write_seed("web-slm", 2, std::string_view(R"({"cmd":"ReqSLM","class":"all","data":""})"));
    doc.OnCloseDocument();
}

// The undo steps the item document holds, taken back and to do again.
std::pair<LONG, LONG> history_of(IRostelDocument* items)
{
    platform::ComPtr<IQCmdProc> engine;
    if (items) items->QueryInterface(IID_IQCmdProc, engine.put_void());
    LONG undo = 0, redo = 0;
    if (engine) engine->CanUndo(&undo), engine->CanRedo(&redo);
    return {undo, redo};
}

// The new document (one item added) that JSON imports and page messages go to. Making it (the
// document, its window with the tree, list and web views, the item added) costs more than most
// inputs, so it is kept between inputs that leave it as it was made: the same item document
// with the same JSON text, history, modified flag and title. One an input changed is closed, and
// the next input that needs it gets a new one.
struct NewDocument {
    rostelx::CRostelXDoc* doc = nullptr;
    IRostelDocument* items = nullptr;
    std::u16string json;
    std::pair<LONG, LONG> history;
    BOOL modified = FALSE;
    std::u16string title;

    rostelx::CRostelXDoc* get()
    {
        if (doc) return doc;
        doc = dynamic_cast<rostelx::CRostelXDoc*>(g_template->OpenDocumentFile(nullptr, FALSE, TRUE));
        if (!doc || !doc->m_pItemDocument) std::abort();
        doc->OnCmdMsg(235, platform::frame::CommandCode::command, nullptr);
        items = doc->m_pItemDocument.get();
        json = json_of(items);
        history = history_of(items);
        modified = doc->IsModified();
        title = doc->GetTitle();
        return doc;
    }

    // Closes the document when the input left it other than it was made. now: its JSON text,
    // when the caller has it.
    void settle(const std::u16string* now = nullptr)
    {
        if (doc->m_pItemDocument.get() != items || doc->IsModified() != modified ||
            history_of(items) != history || doc->GetTitle() != title || !doc->GetPathName().empty() ||
            (now ? *now : json_of(items)) != json) {
            doc->OnCloseDocument();
            doc = nullptr;
            items = nullptr;
        }
        fuzz::settle();
    }
};

NewDocument g_new;

void open_itm(fuzz::Bytes bytes)
{
    const std::u16string path = g_scratch->write("input.itm", bytes);
    auto* doc = dynamic_cast<rostelx::CRostelXDoc*>(g_template->OpenDocumentFile(path.c_str(), FALSE, TRUE));
    if (!doc) {
        // Only the kept new document may stay open.
        const auto open = g_template->documents();
        if (g_ui->boxes.size() != 1 || open.size() != (g_new.doc ? 1u : 0u) ||
            (g_new.doc && open.front() != g_new.doc))
            std::abort();
        fuzz::settle();
        return;
    }
    const std::u16string read = json_of(doc->m_pItemDocument.get());
    const std::u16string copy = g_scratch->write("copy.itm", {});
    if (FAILED(doc->SaveCopy(copy))) std::abort();
    rostelx::CRostelXDoc again;
    if (!again.OnOpenDocument(copy.c_str()) || json_of(again.m_pItemDocument.get()) != read) std::abort();
    again.OnCloseDocument();
    doc->OnCloseDocument();
    fuzz::settle();
}

void import_json(fuzz::Bytes bytes)
{
    rostelx::CRostelXDoc* doc = g_new.get();
    IRostelDocument* before = doc->m_pItemDocument.get();
    const std::u16string& text = g_new.json;
    const BOOL modified = g_new.modified;
    const std::u16string path = g_scratch->write("input.json", bytes);
    if (!doc->ImportJson(path)) {
        const std::u16string now = json_of(before);
        if (doc->m_pItemDocument.get() != before || now != text || doc->IsModified() != modified) std::abort();
        g_new.settle(&now);
    } else {
        if (!doc->m_pItemDocument || !doc->GetPathName().empty()) std::abort();
        g_new.settle();
    }
}

// Whether the text is a request object whose three members are strings and whose command is POST.
bool is_post_request(const std::string& text)
{
    try {
        const nlohmann::json request = nlohmann::json::parse(text);
        return request.at("cmd").get<std::string>() == "POST" && request.at("class").is_string() &&
               request.at("data").is_string();
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

void web_message(fuzz::Bytes bytes)
{
    rostelx::CRostelXDoc* doc = g_new.get();
    rostelx::CWebView* view = nullptr;
    for (platform::frame::View* v : doc->views())
        if (auto* web = dynamic_cast<rostelx::CWebView*>(v)) view = web;
    if (!view) std::abort();
    platform::ComPtr<IRostelDocument> items = doc->m_pItemDocument;
    const std::u16string& text = g_new.json;
    // The page's messages arrive as UTF-16 text; the bytes are read as UTF-8 with bad sequences
    // replaced, and the request is judged on the text the view was given.
    const std::u16string received = platform::utf8_to_utf16(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    const std::string message = platform::utf16_to_utf8(received);
    g_ui->boxes.clear();
    view->OnWebMessage(received);
    platform::ComPtr<IQCmdProc> engine;
    items->QueryInterface(IID_IQCmdProc, engine.put_void());
    LONG held = 0;
    if (engine && SUCCEEDED(engine->IsSemapho(&held)) && held) std::abort();
    if (doc->m_pItemDocument.get() != items.get()) std::abort();
    const std::u16string now = json_of(items.get());
    if (now != text && (!is_post_request(message) || !g_ui->boxes.empty())) std::abort();
    g_new.settle(&now);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    const fuzz::Program program = fuzz::start_program("rostelx", argc, argv);
    g_scratch = &program.scratch;
    g_ui = &program.ui;
    static rostelx::CRostelXApp app;
    // The web views of the document windows run without a browser: their page messages are
    // handed to them directly, and their answers have nowhere to go.
    rostelx::CWebView::SetBrowserMaker([](HWND) -> WebView2Wrapper* { return nullptr; });
    auto t = rostelx::CRostelXApp::CreateDocTemplate();
    g_template = t.get();
    app.AddDocTemplate(std::move(t));
    fuzz::load_main_frame<rostelx::CMainFrame>(app);
    fuzz::offer_seeds(write_seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto input = fuzz::split(data, size, 1u << 16);
    if (!input) return 0;
    g_ui->boxes.clear();
    switch (input->first % 3) {
    case 0: open_itm(input->rest); break;
    case 1: import_json(input->rest); break;
    default: web_message(input->rest); break;
    }
    return 0;
}
