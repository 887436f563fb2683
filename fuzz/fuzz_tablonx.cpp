// The form editor's readers: arbitrary bytes opened through the program's own template as a form
// file ".lytx" (first byte 0 mod 3), an older form file ".lyt" (1) or a JSON form file ".json"
// (2), in a main frame with its form windows.
//
// A refused open is reported once and leaves no document or window open. A taken one gives a
// document whose form saves as a form file that reads back to the same JSON text, but for what
// the form file cannot hold: a font's face is stored in the Japanese code page, at most 255
// bytes of it. A converted one has no path.
#include <common/json_face.h>
#include <common/json_helpers.h>
#include <common/json_same.h>
#include <platform/com.h>
#include <platform/frame/app.h>
#include <platform/frame/doc_template.h>
#include <platform/storage.h>
#include <platform/text/convert.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <QApplication>

#include <cstdlib>
#include <memory>

#include "fuzz_program.h"
#include "main_frame.h"
#include "tablonx_app.h"
#include "tablonx_doc.h"

namespace {

const fuzz::ScratchFolder* g_scratch = nullptr;
platform::ui::RecordingUiService* g_ui = nullptr;
tablonx::CTablonXDocTemplate* g_template = nullptr;

std::u16string json_of(ITablonDocument* form)
{
    platform::ComPtr<IQJson> json;
    if (form) form->QueryInterface(IID_IQJson, json.put_void());
    platform::Bstr text;
    if (json) json->GetJson(text.put());
    return text.str();
}

// A font's face as the form file holds it: the face of a font saved with that name and loaded
// again.
std::string stored_face(const std::string& face)
{
    platform::Bstr name(platform::utf8_to_utf16(face));
    FONTDESC desc{};
    desc.cbSizeofstruct = sizeof desc;
    desc.lpstrName = name.get();
    desc.cySize.int64 = 100000;
    desc.sWeight = 400;
    platform::ComPtr<IFont> font;
    platform::ComPtr<IPersistStream> persist;
    platform::ComPtr<IStream> stream;
    if (FAILED(OleCreateFontIndirect(&desc, IID_IFont, font.put_void())) ||
        FAILED(font->QueryInterface(IID_IPersistStream, persist.put_void())) ||
        FAILED(platform::create_memory_stream(nullptr, 0, stream.put())) ||
        FAILED(OleSaveToStream(persist.get(), stream.get())))
        std::abort();
    const LARGE_INTEGER start{};
    platform::ComPtr<IFont> back;
    platform::Bstr read;
    if (FAILED(stream->Seek(start, STREAM_SEEK_SET, nullptr)) ||
        FAILED(OleLoadFromStream(stream.get(), IID_IFont, back.put_void())) || FAILED(back->get_Name(read.put())))
        std::abort();
    return platform::utf16_to_utf8(read.str());
}

void store_faces(common::Json& value)
{
    if (value.is_object()) {
        for (auto& [key, member] : value.items()) {
            if (key == "face" && member.is_string())
                member = stored_face(member.get<std::string>());
            else
                store_faces(member);
        }
    } else if (value.is_array()) {
        for (auto& member : value)
            store_faces(member);
    }
}

// The form's JSON text as its form file can hold it.
common::Json as_stored(const std::u16string& text)
{
    common::Json value = common::Json::parse(platform::utf16_to_utf8(text), nullptr, false);
    if (value.is_discarded()) std::abort();
    store_faces(value);
    return value;
}

void write_seeds()
{
    const auto sample = fuzz::file_bytes(std::filesystem::path(fuzz::source_path()) / "data/samples/sample.lytx");
    fuzz::write_seed("sample", 0, fuzz::Bytes(sample.data(), sample.size()));
    fuzz::write_seed("sample-lyt", 1, fuzz::Bytes(sample.data(), sample.size()));
    tablonx::CTablonXDoc doc;
    if (!doc.OnOpenDocument(g_scratch->write("seed.lytx", fuzz::Bytes(sample.data(), sample.size())).c_str()))
        std::abort();
    const std::string utf8 = platform::utf16_to_utf8(json_of(doc.m_pForm.get()));
    fuzz::write_seed("sample-json", 2, std::string_view(utf8));
    doc.OnCloseDocument();
}

void open(fuzz::Bytes bytes, const char* name)
{
    const std::u16string path = g_scratch->write(name, bytes);
    const bool converted = tablonx::CTablonXDocTemplate::IsConverted(path);
    auto* doc = dynamic_cast<tablonx::CTablonXDoc*>(g_template->OpenDocumentFile(path.c_str(), FALSE, TRUE));
    fuzz::settle();
    if (!doc) {
        // The program reports a refused file once; a form whose draw object cannot be read has
        // told of that itself first.
        if (g_ui->boxes.empty() || g_ui->boxes.size() > 2 || !g_template->documents().empty()) std::abort();
        return;
    }
    if (converted && !doc->GetPathName().empty()) std::abort();
    if (doc->m_pForm) {
        const std::u16string read = json_of(doc->m_pForm.get());
        const std::u16string copy = g_scratch->write("copy.lytx", {});
        if (FAILED(doc->SaveCopy(copy))) std::abort();
        tablonx::CTablonXDoc again;
        if (!again.OnOpenDocument(copy.c_str())) std::abort();
        const std::u16string reread = json_of(again.m_pForm.get());
        if (reread != read && !common::JsonSameValue(as_stored(reread), as_stored(read))) std::abort();
        again.OnCloseDocument();
    }
    doc->OnCloseDocument();
    fuzz::settle();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    const fuzz::Program program = fuzz::start_program("tablonx", argc, argv);
    g_scratch = &program.scratch;
    g_ui = &program.ui;
    static tablonx::CTablonXApp app;
    auto t = std::make_unique<tablonx::CTablonXDocTemplate>();
    g_template = t.get();
    app.AddDocTemplate(std::move(t));
    fuzz::load_main_frame<tablonx::CMainFrame>(app);
    fuzz::offer_seeds(write_seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto input = fuzz::split(data, size, 1u << 16);
    if (!input) return 0;
    g_ui->boxes.clear();
    static const char* const names[] = {"input.lytx", "input.lyt", "input.json"};
    open(input->rest, names[input->first % 3]);
    return 0;
}
