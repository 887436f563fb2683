// Feeds arbitrary bytes to the schedule editor's readers of what the desktop and earlier runs
// hand it. The first byte picks the reader:
//   0  the command line: the rest split at NUL bytes into arguments, parsed as the program
//      parses its own;
//   1  autosave discovery and restore: the rest is a run record left in the state folder by a
//      run that did not end normally ("@" in it stands for the folder, where one autosave file
//      exists); the left-over files are found and offered (the offer is answered No), and the
//      records of dead runs are removed;
//   2  a favourites folder: each line of the rest names a folder or shortcut file to make below
//      the user's favourites folder (a line "name=text" makes a shortcut file holding the text;
//      the process's home is its scratch folder); the folders are scanned as the favourites pane
//      scans them, each shortcut's address is read, and the favourites manager loads the folder
//      as the user's favourites and as the user's tools;
//   3  a signed JSON file read from disk and checked against its digest, its text parsed when
//      it is genuine;
//   4  a project file opened by the editor's document: the framework's document load, the
//      document's Serialize load branch (the archived storage record) and the project's reading
//      of the storage; a project taken is then saved over its own file made read-only, which
//      the document must refuse, leaving the file as it was;
//   5  an embedded project handed back by its container: the server item's Serialize load
//      branch into a new document (the archived storage record);
//   6  an archived storage record read into a new project by the document's own helper
//      (`CVeltaXDoc::ReadStorageFromArchive`).
// Nothing may crash, hang or leak; what is found stays inside the folders the reader was given.
#include <platform/archive/archive.h>
#include <platform/com/runtime.h>
#include <platform/frame/app.h>
#include <platform/frame/document.h>
#include <platform/frame/recovery.h>
#include <platform/text/convert.h>
#include <platform/ui/service.h>
#include <schedra/iplanwork.h>

#include <nlohmann/json.hpp>

#include <QApplication>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <shellmate/favorites.h>
#include <common/first_start.h>
#include <presetta/ids.h>
#include <presetta/iveltasystem.h>

#include "globals.h"
#include "velta_doc.h"
#include "velta_doc_env.h"
#include "velta_srvr_item.h"
#include "fuzz_program.h"
#include "fuzz_veltax.h"
#include "signed_json.h"

namespace {

namespace fs = std::filesystem;

const fuzz::ScratchFolder* g_scratch = nullptr;
platform::ui::RecordingUiService* g_ui = nullptr;

std::u16string wide(std::string_view ascii)
{
    return {ascii.begin(), ascii.end()};
}

void read_command_line(fuzz::Bytes bytes)
{
    std::vector<std::u16string> args;
    std::string current;
    for (std::uint8_t b : bytes) {
        if (b == 0) {
            args.push_back(platform::utf8_to_utf16(current));
            current.clear();
        } else {
            current.push_back(static_cast<char>(b));
        }
    }
    args.push_back(platform::utf8_to_utf16(current));
    const auto info = platform::frame::Application::ParseCommandLine(args);
    // The file to open is one of the arguments as given.
    if (info.m_nShellCommand == platform::frame::CommandLineInfo::FileOpen &&
        std::find(args.begin(), args.end(), info.m_strFileName) == args.end())
        std::abort();
}

void read_run_record(fuzz::Bytes bytes)
{
    // The handler's folder is <state>/program/autosave below the scratch folder.
    const fs::path folder = g_scratch->path() / "state" / "program" / "autosave";
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    std::ofstream(folder / "project.veltax") << "autosaved";
    std::string record(fuzz::chars_of(bytes));
    for (std::size_t at = record.find('@'); at != std::string::npos; at = record.find('@', at + folder.string().size()))
        record.replace(at, 1, folder.string());
    std::ofstream(folder / "run-1.list", std::ios::binary) << record;
    platform::frame::DataRecoveryHandler handler(platform::frame::RESTART_MANAGER_SUPPORT_ALL_ASPECTS, 0);
    if (!handler.Initialize()) return;
    for (const auto& found : handler.FindAutosavedFiles())
        if (fs::path(platform::utf16_to_utf8(found.file)).parent_path() != folder) std::abort();
    g_ui->answers.assign(16, IDNO);
    handler.RestoreAutosavedDocuments();
    handler.Shutdown();
}

// Stands for the favourites pane that asks the manager to fill itself.
struct Owner final : IUnknown {
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override
    {
        if (!out) return E_POINTER;
        *out = riid == IID_IUnknown ? this : nullptr;
        return *out ? S_OK : E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
};

// The user's favourites folder: the process's home is its scratch folder's (set at the start),
// and the user's tools folder is a link to the same folder.
fs::path favorites_root()
{
    return g_scratch->path() / "home" / "VeltaFavorites";
}

void read_favorites(fuzz::Bytes bytes)
{
    const fs::path root = favorites_root();
    std::error_code ec;
    fs::remove_all(root, ec);
    fs::create_directories(root, ec);
    std::string_view text = fuzz::chars_of(bytes);
    for (int lines = 0; lines < 64 && !text.empty(); ++lines) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const std::size_t eq = line.find('=');
        std::string name(line.substr(0, eq));
        // The made paths stay below the root: no absolute names, no climbing out.
        if (name.empty() || name.size() > 200 || name.find("..") != std::string::npos || name.front() == '/' ||
            name.find('\0') != std::string::npos)
            continue;
        const fs::path path = root / name;
        if (eq == std::string_view::npos) {
            fs::create_directories(path, ec);
        } else {
            fs::create_directories(path.parent_path(), ec);
            std::ofstream(path, std::ios::binary) << line.substr(eq + 1);
        }
    }
    const std::string root_text = root.string();
    // The folders come back relative to the root, and inside it.
    for (const std::u16string& folder : shellmate::FavoritesSubfolders(wide(root_text))) {
        const fs::path relative(platform::utf16_to_utf8(folder));
        if (folder.empty() || relative.is_absolute() || !fs::is_directory(root / relative)) std::abort();
    }
    for (const auto& entry : fs::recursive_directory_iterator(root, ec)) {
        if (entry.path().extension() != ".url") continue;
        if (shellmate::ReadShortcutAddress(platform::utf8_to_utf16(entry.path().string())).size() > 2048) std::abort();
    }
    // The favourites menu's scan of the user's folder, as shortcuts and as the user's tools.
    Owner owner;
    shellmate::CFavoritesManager favorites;
    if (!favorites.Load(&owner, shellmate::kFavoritesUser)) std::abort();
    favorites.Load(&owner, shellmate::kToolsUser);
}

void read_signed_file(fuzz::Bytes bytes)
{
    const std::u16string path = g_scratch->write("project.json", bytes);
    std::string content;
    if (FAILED(veltax::ReadSignedJsonFile(path, content))) return;
    std::string_view text;
    if (veltax::VerifySignedJson(content, &text) != veltax::SignedJsonCheck::genuine) return;
    const auto value = nlohmann::json::parse(text, nullptr, false);
    if (!value.is_discarded()) (void)veltax::SignedJsonText(value);
}

void open_project(fuzz::Bytes bytes)
{
    const std::u16string path = g_scratch->write("project.veltax", bytes);
    veltax::CVeltaXDoc doc;
    if (!doc.OnOpenDocument(path.c_str())) return;
    doc.SetPathName(path, FALSE);  // as the framework's open does
    // A file the user may not write is never replaced.
    const fs::path file = g_scratch->path() / "project.veltax";
    std::error_code ec;
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read, ec);
    g_ui->answers.assign(4, IDOK);
    if (doc.OnSaveDocument(path.c_str())) std::abort();
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, ec);
    const auto after = fuzz::file_bytes(file);
    if (!std::equal(after.begin(), after.end(), bytes.begin(), bytes.end())) std::abort();
}

// The archive as the container hands an embedded project back to its server item.
void load_embedded(fuzz::Bytes bytes)
{
    veltax::CVeltaXDoc doc;
    auto stream = fuzz::stream_over(bytes);
    if (!stream) return;
    try {
        platform::Archive ar(stream.get(), platform::Archive::Mode::load);
        veltax::CVeltaXSrvrItem(&doc, true).Serialize(ar);
    } catch (const platform::frame::OleException&) {
    } catch (const platform::ArchiveException&) {
    }
}

void read_archived_storage(fuzz::Bytes bytes)
{
    veltax::CVeltaXDoc doc;
    const platform::ComPtr<IPlanwork> project = doc.CreatePlanwork();
    if (!project) std::abort();
    auto stream = fuzz::stream_over(bytes);
    if (!stream) return;
    try {
        platform::Archive ar(stream.get(), platform::Archive::Mode::load);
        veltax::CVeltaXDoc::ReadStorageFromArchive(ar, project.query<IUnknown>().get());
    } catch (const platform::ArchiveException&) {
    }
    // As the document lets a project go: its parts hold one another until it is emptied.
    project->Init(1);
}

// The sample project as an embedded item writes it, and as the document's helper archives it.
void write_embedded_seeds()
{
    veltax::CVeltaXDoc doc;
    const std::string sample = fuzz::source_path("/data/samples/sample.veltax");
    if (!doc.OnOpenDocument(platform::utf8_to_utf16(sample).c_str())) std::abort();
    for (const std::uint8_t selector : {5, 6}) {
        auto stream = fuzz::stream_over({});
        platform::Archive ar(stream.get(), platform::Archive::Mode::store);
        if (selector == 5) {
            veltax::CVeltaXSrvrItem(&doc, true).Serialize(ar);
        } else if (FAILED(veltax::CVeltaXDoc::WriteStorageToArchive(ar, doc.m_pPlanwork.query<IUnknown>().get()))) {
            std::abort();
        }
        ar.close();
        fuzz::write_seed("embedded", selector, fuzz::Bytes(fuzz::contents(stream.get())));
    }
}

void write_seeds()
{
    fuzz::write_seed("sample.veltax", 4,
                     fuzz::Bytes(fuzz::file_bytes(fuzz::source_path("/data/samples/sample.veltax"))));
    // The arguments after the program's name, as the program hands them on.
    const std::string args[] = {"/tmp/工程.veltax", "/Embedding", std::string("-NewDialog\0a.veltax", 19)};
    for (std::size_t i = 0; i < std::size(args); ++i)
        fuzz::write_seed("args" + std::to_string(i), 0, args[i]);
    fuzz::write_seed("record", 1, std::string_view("run\t1\t1\n基礎工事.veltax\t@/project.veltax\n"));
    fuzz::write_seed("favorites", 2,
                     std::string_view("links\nlinks/部品\nlinks/a.url=[InternetShortcut]\r\nURL=https://example.com/a."
                                      "pdf\r\nb.url=[InternetShortcut]\r\nURL=file:///tmp/x\r\n"));
    fuzz::write_seed("signed", 3, veltax::SignedJsonContent({{"name", "工程"}, {"layers", {1, 2}}}, "QUJD"));
    write_embedded_seeds();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The project document and its parts are made by class identifier through the build tree's
    // machine registry store; the user store is this process's own. Message boxes are recorded
    // rather than shown (the restore offers are answered No).
    const fuzz::Program program = fuzz::start_program("veltax_app", argc, argv);
    g_scratch = &program.scratch;
    g_ui = &program.ui;
    const fs::path home = g_scratch->path() / "home";
    std::error_code ec;
    fs::create_directories(home, ec);
    fs::create_directory_symlink("VeltaFavorites", home / "VeltaTools", ec);
    setenv("HOME", home.c_str(), 1);
    fuzz::load_veltax_system();
    fuzz::offer_seeds(write_seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto input = fuzz::split(data, size, 1u << 16);
    if (!input) return 0;
    g_ui->boxes.clear();
    switch (input->first % 7) {
    case 0:
        read_command_line(input->rest);
        break;
    case 1:
        read_run_record(input->rest);
        break;
    case 2:
        read_favorites(input->rest);
        break;
    case 3:
        read_signed_file(input->rest);
        break;
    case 4:
        open_project(input->rest);
        break;
    case 5:
        load_embedded(input->rest);
        break;
    default:
        read_archived_storage(input->rest);
        break;
    }
    return 0;
}
