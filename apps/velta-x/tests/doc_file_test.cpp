// The editor document's files: the native file and its record, names, the in-use refusal, the
// older revision, the signed JSON export and its reopening, the log and the CSV text.
#include <common/base64.h>
#include <common/testing/json_same.h>
#include <common/testing/mem_stream.h>
#include <platform/storage/stream.h>
#include <platform/testing/paths.h>
#include <platform/testing/process.h>
#include <platform/testing/save_faults.h>
#include <platform/text/convert.h>
#include <platform/text/format.h>
#include <platform/ui/service.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <regex>
#include <schedra/iqsheetdc.h>
#include <sysquote/iqsysobj.h>

#include "doc_fixture.h"
#include "signed_json.h"
#include "signed_json_pdf.h"
#include "velta_doc_strings.h"
#include "velta_strings.h"

using common::testing::same_json;

namespace {

namespace fs = std::filesystem;
using namespace veltax_test;
using platform::ComPtr;
namespace strings = veltax::doc_strings;

// Binary mode keeps the bytes as stored. A file that cannot be opened reads as an empty string.
std::string read_bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The project's stream form, as its own Save writes it.
std::string stream_form(IUnknown* project)
{
    ComPtr<IPersistStreamInit> persist;
    project->QueryInterface(IID_IPersistStreamInit, persist.put_void());
    auto out = common::testing::MemStream::make();
    // FALSE asks the project to keep its modified state, so taking the image does not count as a
    // save.
    EXPECT_EQ(persist->Save(out.get(), FALSE), S_OK);
    return {out->data().begin(), out->data().end()};
}

// Fails the running test when the project refuses to give its JSON, and then returns the text
// converted from whatever it left.
std::string project_json(IPlanwork* project)
{
    ComPtr<IQJson> face;
    project->QueryInterface(IID_IQJson, face.put_void());
    platform::Bstr text;
    EXPECT_EQ(face->GetJson(text.put()), S_OK);
    return common::BstrToUtf8(text.get());
}

// The project's JSON without its own item-font slot: where the print form lends item columns,
// the item font lives in the first column and the slot stays empty once a file is read back.
std::string project_json_without_item_font(IPlanwork* project)
{
    // Parsing and dumping again also puts the keys of each object in sorted order, so two results
    // compare by content and not by the order in which they were written.
    auto json = nlohmann::json::parse(project_json(project));
    json.erase("itmFont");
    return json.dump();
}

// The face name of the item font the project answers.
std::string item_font_face(IPlanwork* project)
{
    // Any failure on the way, or a project without an item font, gives an empty name.
    ComPtr<IFontDisp> disp;
    if (FAILED(project->get_ItemFont(disp.put())) || !disp) return {};
    ComPtr<IFont> font;
    platform::Bstr name;
    if (FAILED(disp->QueryInterface(IID_IFont, font.put_void())) || FAILED(font->get_Name(name.put()))) return {};
    return common::BstrToUtf8(name.get());
}

using DocFile = DocFixture;

// A project whose current layer is `layer`.
ComPtr<SpyProject> project_on_layer(const ComPtr<CsvLayer>& layer)
{
    auto spy = SpyProject::make();
    // The cast goes by way of IEnumVARIANT to say which of the layer's bases supplies the
    // IUnknown.
    spy->current_layer = ComPtr<IUnknown>(static_cast<IUnknown*>(static_cast<IEnumVARIANT*>(layer.get())));
    return spy;
}

// The bytes the document's CSV writer gives; empty when it fails.
std::string written_csv(veltax::CVeltaXDoc* d)
{
    auto out = common::testing::MemStream::make();
    // Anything but S_OK gives an empty string. A successful CSV always differs from that, because
    // even one without a layer holds its closing zero byte.
    if (d->WriteCsv(out.get()) != S_OK) return {};
    return {out->data().begin(), out->data().end()};
}

// Saves under a bare name and has a separate Python reader take the file apart, so the format is
// checked by something other than the program's own loader.
TEST_F(DocFile, NativeFileIsOneRecordOfTheProjectsStorageImage)
{
    auto* d = doc_with(real_project());
    ASSERT_TRUE(d && d->m_pPlanwork);
    ASSERT_TRUE(d->DoSave(scratch_.file("plan").c_str()));
    const fs::path file = scratch_.path() / "plan.veltax";
    EXPECT_EQ(d->GetPathName(), file.u16string());
    EXPECT_TRUE(captioned(strings::kCapSaved));
    EXPECT_EQ(folder_refreshes_, 1);

    // The reader prints one name=value line for each thing it finds; the checks below look for
    // whole lines, with the newline, so "version=13" cannot match a longer number.
    const auto read = platform::testing::run_process(
        {SUITE_PYTHON, platform::testing::source_path(SUITE_TEST_SOURCE_DIR "/tests/data/read_veltax.py"),
         file.string()});
    ASSERT_EQ(read.exit_code, 0) << read.output;
    const fs::path expected_stream = scratch_.path() / "stream.bin";
    // The temporary stream is flushed and closed at the end of this statement, before sha256sum
    // opens the file.
    std::ofstream(expected_stream, std::ios::binary) << stream_form(d->m_pPlanwork.get());
    // sha256sum prints 64 hexadecimal digits followed by the file name, so the first 64 characters
    // are the digest alone.
    const std::string sha = platform::testing::run_process({"sha256sum", expected_stream.string()}).output.substr(0, 64);
    EXPECT_NE(read.output.find("root=Contents\n"), std::string::npos) << read.output;
    EXPECT_NE(read.output.find("image=True\n"), std::string::npos) << read.output;
    EXPECT_NE(read.output.find("class=85867894-2870-11D3-A535-00104B115836\n"), std::string::npos) << read.output;
    EXPECT_NE(read.output.find("inner=Contents\n"), std::string::npos) << read.output;
    // The stream inside the saved file is compared by digest with what the project's own Save
    // gives in memory.
    EXPECT_NE(read.output.find("contents=" + sha + "\n"), std::string::npos) << read.output;
    EXPECT_NE(read.output.find("version=13\n"), std::string::npos) << read.output;
}

// A bare name gains the extension, a name that already has it keeps its spelling even in capitals,
// and a .json name is left as it is.
TEST_F(DocFile, NativeNamesGetTheExtensionOnceWhateverItsCase)
{
    const struct {
        const char* given;
        const char* written;
    } cases[] = {{"plan", "plan.veltax"}, {"PLAN.VELTAX", "PLAN.VELTAX"}, {"plan.json", "plan.json"}};
    // Each name gets a new spy and document, closed at the end of its turn, so that no path
    // carries over to the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        auto spy = SpyProject::make();
        auto* d = doc_with(ComPtr<IPlanwork>(static_cast<IPlanwork*>(spy.get())));
        ASSERT_TRUE(d);
        ASSERT_TRUE(d->OnSaveDocument(scratch_.file(c.given).c_str()));
        EXPECT_TRUE(fs::exists(scratch_.path() / c.written));
        d->OnCloseDocument();
    }
}

// Saves the sample, closes it, and compares what the file gives back. The item font is compared by
// itself because its slot is removed from the JSON on both sides.
TEST_F(DocFile, SavedProjectReopensUnmodifiedAndEqual)
{
    auto* d = open_sample();
    ASSERT_TRUE(d && d->m_pPlanwork);
    ASSERT_TRUE(d->DoSave(scratch_.file("round").c_str()));
    // Both values are taken while the document still holds the project, since the next line but
    // one closes it.
    const std::string before = project_json_without_item_font(d->m_pPlanwork.get());
    const std::string font_before = item_font_face(d->m_pPlanwork.get());
    d->OnCloseDocument();
    tmpl_->close_all();

    auto* again = static_cast<veltax::CVeltaXDoc*>(tmpl_->OpenDocumentFile(scratch_.file("round.veltax").c_str()));
    ASSERT_TRUE(again && again->m_pPlanwork);
    // Loading sets many values in the project; none of that may leave the document marked as
    // changed.
    EXPECT_FALSE(again->IsModified());
    EXPECT_EQ(project_json_without_item_font(again->m_pPlanwork.get()), before);
    EXPECT_EQ(item_font_face(again->m_pPlanwork.get()), font_before);
    EXPECT_EQ(again->GetTitle(), u"round.veltax");
    EXPECT_TRUE(captioned(platform::format_checked(strings::kCapOpened, {scratch_.file("round.veltax")})));
    EXPECT_TRUE(ui_->boxes.empty());
}

// Writes the sample in the older format, reopens it with the setting off and saves again. The
// version goes from 6 to 13, and the reopening alone does not mark the document as changed.
TEST_F(DocFile, AnOlderFormatReadsAsUnmodifiedAndIsWrittenBackInTheCurrentOne)
{
    auto version_of = [](const fs::path& file) {
        const auto read = platform::testing::run_process(
            {SUITE_PYTHON, platform::testing::source_path(SUITE_TEST_SOURCE_DIR "/tests/data/read_veltax.py"),
             file.string()});
        // The 8 added below is the length of "version=": from "version=13" the number is read at
        // "13". Without such a line the result is -1, which matches no expected version.
        const std::size_t at = read.output.find("version=");
        return at == std::string::npos ? -1 : std::atoi(read.output.c_str() + at + 8);
    };
    // The setting makes the save ask a question, and the prepared Yes picks the older format.
    app_->WriteProfileInt(u"System", u"SP3Format", 1);
    ui_->answers = {IDYES};
    auto* d = open_sample();
    ASSERT_TRUE(d && d->m_pPlanwork);
    ASSERT_TRUE(d->DoSave(scratch_.file("older").c_str()));
    d->OnCloseDocument();
    tmpl_->close_all();
    EXPECT_EQ(version_of(scratch_.path() / "older.veltax"), 6);

    // Turned off before the reopening, so the save that follows asks nothing and writes the
    // current format.
    app_->WriteProfileInt(u"System", u"SP3Format", 0);
    auto* again = static_cast<veltax::CVeltaXDoc*>(tmpl_->OpenDocumentFile(scratch_.file("older.veltax").c_str()));
    ASSERT_TRUE(again && again->m_pPlanwork);
    EXPECT_FALSE(again->IsModified());
    ASSERT_TRUE(again->DoFileSave());
    EXPECT_EQ(version_of(scratch_.path() / "older.veltax"), 13);
}

// Holds a saved file open with a lock and tries both to open it and to save over it. Both are
// refused, each with its own message, and the bytes stay as they were.
TEST_F(DocFile, AFileHeldByAnotherProcessIsRefusedOnOpenAndOnSave)
{
    auto* d = doc_with(real_project());
    ASSERT_TRUE(d->DoSave(scratch_.file("held").c_str()));
    // The document closes first, so that the storage opened below is the sole holder of the file.
    d->OnCloseDocument();
    tmpl_->close_all();
    const std::u16string held = scratch_.file("held.veltax");
    const std::string bytes = read_bytes(scratch_.path() / "held.veltax");

    // Another editor has it open (its lock denies writing to others).
    ComPtr<IStorage> other;
    // Denying write access is what makes the later attempts fail; the lock lasts until `other` is
    // reset.
    ASSERT_EQ(StgOpenStorage(held.c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, other.put()), S_OK);
    EXPECT_EQ(tmpl_->OpenDocumentFile(held.c_str()), nullptr);
    EXPECT_TRUE(captioned(platform::format_checked(strings::kCapProtected, {held})));
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, strings::kAlreadyEditing);

    ui_->boxes.clear();
    auto* fresh = doc_with(real_project());
    ASSERT_TRUE(fresh);
    // A document that never had this name is refused with a different message from the one for
    // opening: here the name is taken, there the project is being edited.
    EXPECT_FALSE(fresh->OnSaveDocument(held.c_str()));
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, strings::kSameName);
    EXPECT_EQ(read_bytes(scratch_.path() / "held.veltax"), bytes);
    other.reset();

    // Its own file, which the document holds open itself, always saves.
    ASSERT_TRUE(fresh->DoSave(scratch_.file("mine").c_str()));
    ui_->boxes.clear();
    // The document's own hold on mine.veltax must not be mistaken for another editor's, so the
    // save passes without a box.
    EXPECT_TRUE(fresh->DoFileSave());
    EXPECT_TRUE(ui_->boxes.empty());
}

// A file that is no storage at all fails to open too, but must not be reported as being edited
// elsewhere: neither that message nor the protected caption may appear.
TEST_F(DocFile, OtherOpenFailuresGetOnlyTheFrameworksReport)
{
    std::ofstream(scratch_.path() / "junk.veltax") << "not a compound file";
    EXPECT_EQ(tmpl_->OpenDocumentFile(scratch_.file("junk.veltax").c_str()), nullptr);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_NE(ui_->boxes[0].text, strings::kAlreadyEditing);
    EXPECT_FALSE(captioned(platform::format_checked(strings::kCapProtected, {scratch_.file("junk.veltax")})));
}

// Feeds storage results straight to the verdict, without files. Just the sharing and the lock
// violation count as in use; the others are not in use and either name a message or leave it
// empty.
TEST(DocInUse, TheStorageAnswerDecidesAndNamesTheMessage)
{
    // The message for a missing path carries the path in angle brackets, so "/x/plan.veltax"
    // appears as "</x/plan.veltax>". Access denied has no message and is not in use, so it must
    // not be taken for a lock.
    const struct {
        HRESULT hr;
        BOOL in_use;
        const char16_t* message;
    } cases[] = {
        {STG_E_SHAREVIOLATION, TRUE, u""},
        {STG_E_LOCKVIOLATION, TRUE, u""},
        {STG_E_ACCESSDENIED, FALSE, u""},
        {STG_E_INVALIDFUNCTION, FALSE, strings::kOldOs},
        {STG_E_PATHNOTFOUND, FALSE, u"パス名が見つかりません</x/plan.veltax>"},
        {STG_E_TOOMANYOPENFILES, FALSE, strings::kTooManyOpenFiles},
        {STG_E_INSUFFICIENTMEMORY, FALSE, strings::kOutOfMemory},
        {STG_E_INVALIDNAME, FALSE, strings::kBadName},
        {STG_E_OLDFORMAT, FALSE, strings::kOldFormat},
        {static_cast<HRESULT>(0x80030112), FALSE, strings::kNotSimple},
        {S_OK, FALSE, u""},
        {STG_E_FILENOTFOUND, FALSE, u""},
        {STG_E_FILEALREADYEXISTS, FALSE, u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hr);
        const auto verdict = veltax::InUseVerdictOf(c.hr, u"/x/plan.veltax");
        EXPECT_EQ(verdict.in_use, c.in_use);
        EXPECT_EQ(verdict.message, c.message);
    }
}

// Three saves: with the setting off there is no question and the format stays 0; with it on there
// is one question, and Yes gives format 63 during the save while No leaves 0.
TEST_F(DocFile, TheOlderRevisionIsWrittenOnlyWhenAskedFor)
{
    const struct {
        int setting;
        int answer;
        std::vector<SHORT> during;
        std::size_t questions;
    } cases[] = {{0, IDYES, {0}, 0}, {1, IDYES, {63}, 1}, {1, IDNO, {0}, 1}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n);
        app_->WriteProfileInt(u"System", u"SP3Format", c.setting);
        ui_->boxes.clear();
        ui_->answers = {c.answer};
        auto spy = SpyProject::make();
        auto* d = doc_with(ComPtr<IPlanwork>(static_cast<IPlanwork*>(spy.get())));
        // The counter gives each case a file of its own, from sp3_0 to sp3_2, so no case saves
        // over an earlier one.
        ASSERT_TRUE(d->OnSaveDocument(scratch_.file("sp3_" + std::to_string(n++)).c_str()));
        EXPECT_EQ(spy->formats_saved, c.during);
        // The other format is in force for the save alone; left in place it would change what the
        // project writes next.
        EXPECT_EQ(spy->format, 0);
        EXPECT_EQ(ui_->boxes.size(), c.questions);
        if (c.questions) { EXPECT_EQ(ui_->boxes[0].text, strings::kAskSp3); }
        d->OnCloseDocument();
    }
}

// Drawing a saved project's pages (its PDF view, the print preview) turns the form's pages, and
// leaves the project as saved and on the page it showed.
TEST_F(DocFile, DrawingEveryPageLeavesASavedProjectUnmodifiedOnItsPage)
{
    // Initialised at most once in the process, since another test here may already have done it.
    if (!veltax::g_csGlobal.IsInitialized()) veltax::g_csGlobal.Initialize();
    auto* d = open_sample();
    ASSERT_TRUE(d && d->m_pPlanwork);
    ComPtr<IQSysObj> host;
    ASSERT_EQ(d->m_pPlanwork->QueryInterface(IID_IQSysObj, host.put_void()), S_OK);
    SHORT pages = 0, shown = 0;
    ASSERT_EQ(host->GetPageCount(&pages), S_OK);
    // With a single page there would be no second page to show, and the check that the page is
    // kept would prove nothing.
    ASSERT_GE(pages, 2);
    // Set before the save, so page 2 belongs to the saved state and the document starts out
    // unmodified.
    ASSERT_EQ(host->SetPage(2), S_OK);
    ASSERT_TRUE(d->DoSave(scratch_.file("saved").c_str()));
    ASSERT_FALSE(d->IsModified());

    const apps_common::PdfRendering pdf = apps_common::PrintProjectToPdf(d->m_pPlanwork.get());
    ASSERT_TRUE(SUCCEEDED(pdf.status)) << platform::utf16_to_utf8(pdf.error);
    EXPECT_EQ(pdf_pages(pdf.path), pages);
    // The rendering leaves its file behind for the caller, so the test removes it once the pages
    // are counted.
    fs::remove(pdf.path);
    host->GetPage(&shown);
    EXPECT_EQ(shown, 2);
    EXPECT_FALSE(d->IsModified());

    // The sheet's page is the user's own choice, and that is a change.
    ComPtr<IQSheetDC> sheet;
    ASSERT_EQ(d->m_pPlanwork->QueryInterface(IID_IQSheetDC, sheet.put_void()), S_OK);
    // Going from page 2 to page 1 is a real change of value, made through the sheet and not
    // through the host interface used above.
    ASSERT_EQ(sheet->put_CurrentPage(1), S_OK);
    EXPECT_TRUE(d->IsModified());
}

// Exports a saved and then modified project, checks that the document itself is untouched, takes
// the signed file apart, and finally reopens it to compare the project with the state before the
// export.
TEST_F(DocFile, JsonExportSignsTheProjectWithItsPdfAndKeepsTheDocumentsPath)
{
    // The pages come from the sample's own print form, drawn by the form view control; the
    // rendering is one of the program's whole operations, which start-up makes possible.
    if (!veltax::g_csGlobal.IsInitialized()) veltax::g_csGlobal.Initialize();
    auto* d = open_sample();
    ASSERT_TRUE(d && d->m_pPlanwork);
    SHORT pages = 0;
    ComPtr<IQSysObj> host;
    ASSERT_EQ(d->m_pPlanwork->QueryInterface(IID_IQSysObj, host.put_void()), S_OK);
    ASSERT_EQ(host->GetPageCount(&pages), S_OK);
    ASSERT_TRUE(d->DoSave(scratch_.file("plan").c_str()));
    // Set on purpose: the check further down can then tell an export that leaves the flag alone
    // from a save that clears it.
    d->SetModifiedFlag(TRUE);
    const std::u16string native = d->GetPathName();
    const std::string before = project_json(d->m_pPlanwork.get());
    ui_->file_answers = {{scratch_.file("plan.json")}};
    d->OnFileSaveAsJson();

    ASSERT_EQ(ui_->file_dialogs.size(), 1u);
    // The dialog proposes the document's own name with the extension exchanged: plan.veltax gives
    // plan.json.
    EXPECT_EQ(ui_->file_dialogs[0].initial, scratch_.file("plan.json"));
    // Path, save format and template strings must all be what they were, or the next ordinary save
    // would go to the JSON file.
    EXPECT_EQ(d->GetPathName(), native);
    EXPECT_EQ(d->m_nSaveFormat, 0);
    EXPECT_EQ(tmpl_->doc_strings(), veltax::ResourceString(veltax::IDR_MAINFRAME_DOC));
    EXPECT_TRUE(d->IsModified());  // an export is no save
    EXPECT_TRUE(captioned(strings::kCapJsonSaved));

    const std::string content = read_bytes(scratch_.path() / "plan.json");
    // The digest takes 128 characters, so 129 is the digest and the opening brace; a longer file
    // is required before position 128 is read.
    ASSERT_GT(content.size(), 129u);
    // A SHA-512 digest has 64 bytes, written as 128 hexadecimal digits in positions 0 to 127. The
    // first other character must therefore stand at 128, where the JSON begins.
    EXPECT_EQ(content.find_first_not_of("0123456789abcdef"), 128u);
    EXPECT_EQ(content[128], '{');
    EXPECT_EQ(veltax::VerifySignedJson(content), veltax::SignedJsonCheck::genuine);
    const auto value = nlohmann::json::parse(content.substr(128));
    EXPECT_TRUE(same_json(value["version"], "1.1"));
    EXPECT_TRUE(same_json(value["view"]["type"], "pdf"));
    const auto pdf = common::Base64Decode(value["view"]["data"].get<std::string>());
    const fs::path pdf_file = scratch_.path() / "view.pdf";
    // The temporary stream closes at the end of the statement, so the file is complete when its
    // pages are counted.
    std::ofstream(pdf_file, std::ios::binary).write(reinterpret_cast<const char*>(pdf.data()), static_cast<std::streamsize>(pdf.size()));
    EXPECT_EQ(pdf_pages(pdf_file), pages);
    // A4 paper lying on its side, in millimetres.
    EXPECT_EQ(pdf_paper_mm(pdf_file), (std::pair<int, int>{297, 210}));

    // Opened again it gives the project as it was exported (drawing its pages lays out the
    // network, as a view drawing it does).
    d->OnCloseDocument();
    tmpl_->close_all();
    auto* back = static_cast<veltax::CVeltaXDoc*>(tmpl_->OpenDocumentFile(scratch_.file("plan.json").c_str()));
    ASSERT_TRUE(back && back->m_pPlanwork);
    // The export adds "view" and "version" to the project's JSON; both are taken off each side so
    // that just the project is compared.
    auto strip = [](std::string text) {
        auto v = nlohmann::json::parse(text);
        v.erase("view");
        v.erase("version");
        return v;
    };
    EXPECT_TRUE(same_json(strip(project_json(back->m_pPlanwork.get())), strip(before)));
    // A reopened export comes back without a path and with the bare title, so it does not take the
    // JSON file as its own.
    EXPECT_EQ(back->GetPathName(), u"");
    EXPECT_EQ(back->GetTitle(), u"plan");
    EXPECT_FALSE(back->IsModified());
}

TEST_F(DocFile, JsonExportOfAnUntitledDocumentProposesItsTitle)
{
    auto* d = doc_with(real_project());
    ui_->file_answers = {{}};  // cancelled
    d->OnFileSaveAsJson();
    ASSERT_EQ(ui_->file_dialogs.size(), 1u);
    EXPECT_EQ(ui_->file_dialogs[0].initial, u"プロジェクト.json");
    EXPECT_EQ(d->GetPathName(), u"");
}

// Names the document three times: the first name is logged as an open, the second as a rename, and
// the third is not logged. The folder holds a space and an ampersand to exercise the escaping.
TEST_F(DocFile, NamesGoToTheLogAsOpenThenRename)
{
    const fs::path folder = scratch_.path() / "log & more";
    fs::create_directories(folder);
    const fs::path defaults = scratch_.path() / "defaults.xml";
    // The ampersand has to be written as an entity here, or the defaults file would not be
    // well-formed XML and the log folder could not be read from it.
    std::ofstream(defaults) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<dataRoot><Log>"
                            << std::regex_replace(folder.string(), std::regex("&"), "&amp;")
                            << "</Log></dataRoot>\n";
    // The entry must be in place before LoadDefault runs, and both must come before the first name
    // is set, because that is what writes the log.
    app_->WriteProfileString(u"Default", u"XmlFile", defaults.u16string());
    ASSERT_EQ(system_->LoadDefault(nullptr), S_OK);

    auto* d = doc_with(real_project());
    const std::u16string first = (folder / "a.veltax").u16string();
    d->SetPathName(first, TRUE);
    d->SetPathName((folder / "b.veltax").u16string(), TRUE);
    d->SetPathName((folder / "c.veltax").u16string(), FALSE);  // names without the recent list log nothing

    const std::string raw = read_bytes(folder / "veltalog.xml");
    ASSERT_GE(raw.size(), 2u);
    // The byte order mark of little-endian UTF-16; the size check above makes sure both bytes are
    // there.
    EXPECT_EQ(raw.substr(0, 2), "\xFF\xFE");
    std::u16string text;
    // Joins two bytes at a time with the low one first, starting after the mark: 0x41 0x00 gives
    // "A". The casts to unsigned char keep bytes of 0x80 and above from being widened as negative
    // numbers.
    for (std::size_t i = 2; i + 1 < raw.size(); i += 2)
        text += static_cast<char16_t>(static_cast<unsigned char>(raw[i]) | static_cast<unsigned char>(raw[i + 1]) << 8);
    const std::string lines = utf8(text);
    const std::string esc = std::regex_replace(folder.string(), std::regex("&"), "&amp;");
    // The inner replacement puts a backslash before each character with a meaning in a regular
    // expression, so the folder's path matches literally.
    const std::regex expected("<veltaLog func=\"open\" dt=\"\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\" fn=\"" +
                              std::regex_replace(esc, std::regex(R"([.^$|()\[\]{}*+?\\])"), "\\$&") +
                              "/a\\.veltax\" />\n<veltaLog func=\"rename\" dt=\"[^\"]+\" fn=\"[^\"]+/b\\.veltax\" />\n");
    // The whole text has to match, so a third entry for c.veltax would fail the test.
    EXPECT_TRUE(std::regex_match(lines, expected)) << lines;
}

// One column is hidden and one cell is not answered, to show what is left out: the hidden column
// disappears from the heading and from both rows, and the unanswered cell leaves no empty field
// behind.
TEST_F(DocFile, CsvOfTheCurrentLayerQuotesEveryVisibleCell)
{
    auto layer = CsvLayer::make();
    layer->columns->names = {u"A", u"hidden", u"B"};
    layer->columns->visible = {1, 0, 1};
    auto item = CsvCells::make();
    item->names = {u"x", u"-", u"y\"z"};
    auto blank = CsvCells::make();
    blank->names = {u"p", u"-", u"q"};
    blank->answers = {S_FALSE, S_OK, S_OK};  // a cell the item does not answer is left out
    layer->items = {item, blank};
    auto spy = project_on_layer(layer);
    auto* d = doc_with(ComPtr<IPlanwork>(static_cast<IPlanwork*>(spy.get())));

    // The length is given because the text ends in a zero byte, where a plain string would stop.
    // The lines take 9, 12 and 5 bytes and the zero makes 27; the quote inside y"z is doubled.
    const std::string expected("\"A\",\"B\",\n\"x\",\"y\"\"z\",\n\"q\",\n\0", 27);
    EXPECT_EQ(written_csv(d), expected);

    spy->current_layer = nullptr;
    // Without a current layer there is no heading either, just the closing zero byte.
    EXPECT_EQ(written_csv(d), std::string(1, '\0'));
}

// The CSV's bytes are UTF-8 of every width: two, three and four bytes a character, and a lone
// surrogate as U+FFFD; the file data and the clipboard's bytes are the same.
TEST_F(DocFile, CsvBytesAreUtf8OfEveryWidth)
{
    auto layer = CsvLayer::make();
    layer->columns->names = {u"A", u"B"};
    layer->columns->visible = {1, 1};
    auto item = CsvCells::make();
    // The second text is one character stored as a surrogate pair, followed by a high surrogate
    // with no partner.
    item->names = {u"\u00E9\u5DE5", u"\U0001F600\xD800"};
    layer->items = {item};
    auto spy = project_on_layer(layer);
    auto* d = doc_with(ComPtr<IPlanwork>(static_cast<IPlanwork*>(spy.get())));

    // The heading takes 9 bytes. The first cell has 2 and 3 bytes between its quotes, the second 4
    // and 3, so with quotes, commas and newline the row takes 19; the closing zero makes 29.
    const std::string expected("\"A\",\"B\",\n\"\xC3\xA9\xE5\xB7\xA5\",\"\xF0\x9F\x98\x80\xEF\xBF\xBD\",\n\0", 29);
    EXPECT_EQ(written_csv(d), expected);
    EXPECT_EQ(veltax::CsvBytes(d->CurrentLayerCsvText()), expected);
}

}  // namespace

namespace {

// Changes the file the way another program might: in place, which keeps the same file under the
// name, or by a rename, which puts a different file there. Returns the new bytes for the caller to
// compare.
std::string replaced_by_other_program(const fs::path& file, bool in_place)
{
    const std::string theirs = "their newer bytes";
    if (in_place) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << theirs;
    } else {
        const fs::path temp = file.string() + ".theirs";
        std::ofstream(temp, std::ios::binary) << theirs;
        fs::rename(temp, file);
    }
    return theirs;
}

}  // namespace

// Runs the same steps for both kinds of change: No keeps the other program's bytes, Yes overwrites
// them, and the save after that is silent again.
TEST_F(DocFile, AFileAnotherProgramChangedSinceItWasReadIsOverwrittenOnlyWhenTheUserSaysSo)
{
    for (const bool in_place : {false, true}) {
        SCOPED_TRACE(in_place ? "written in place" : "replaced by a rename");
        const fs::path file = scratch_.path() / (in_place ? "inplace.veltax" : "renamed.veltax");
        veltax::CVeltaXDoc* d = open_sample();
        ASSERT_TRUE(d && d->m_pPlanwork);
        ASSERT_TRUE(d->DoSave(file.u16string().c_str()));
        // Our own saves never ask.
        ui_->boxes.clear();
        // A save right after another one shows that the document does not take its own write for
        // somebody else's.
        ASSERT_TRUE(d->DoFileSave());
        EXPECT_TRUE(ui_->boxes.empty());

        const std::string theirs = replaced_by_other_program(file, in_place);
        ui_->answers = {IDNO};
        // The refused save returns false and must leave the file exactly as the other program
        // wrote it, which the byte comparison below confirms.
        EXPECT_FALSE(d->DoFileSave());
        ASSERT_EQ(ui_->boxes.size(), 1u);
        EXPECT_NE(ui_->boxes[0].text.find(u"他のプログラムによって変更されています。上書きしますか？"),
                  std::u16string::npos);
        EXPECT_NE(ui_->boxes[0].text.find(file.u16string()), std::u16string::npos);
        EXPECT_EQ(platform::ui::default_answer(ui_->boxes[0].type), IDNO) << "the default is No";
        EXPECT_EQ(read_bytes(file), theirs);

        // Emptied before each further save, so that the counts refer to that save alone.
        ui_->boxes.clear();
        ui_->answers = {IDYES};
        EXPECT_TRUE(d->DoFileSave());
        EXPECT_EQ(ui_->boxes.size(), 1u);
        EXPECT_NE(read_bytes(file), theirs);
        ui_->boxes.clear();
        // The accepted overwrite makes the file on disk the known state; if that were not noted,
        // each later save would ask again.
        EXPECT_TRUE(d->DoFileSave());
        EXPECT_TRUE(ui_->boxes.empty()) << "asked once: the file is ours again";
        d->OnCloseDocument();
        tmpl_->close_all();
    }
}

// Goes through three ways of meeting a write-protected file: a save answered with No, one answered
// with Yes, and a save dialog in which that same file is chosen.
TEST_F(DocFile, AReadOnlyFileIsNeverReplacedAndSaveAsIsOffered)
{
    const fs::path file = scratch_.path() / "locked.veltax";
    veltax::CVeltaXDoc* d = open_sample();
    ASSERT_TRUE(d && d->m_pPlanwork);
    ASSERT_TRUE(d->DoSave(file.u16string().c_str()));
    // The folder itself stays writable, so replacing the file by a rename would still succeed. The
    // refusal therefore has to come from looking at the file's own permissions.
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string before = read_bytes(file);
    d->SetModifiedFlag(TRUE);

    ui_->boxes.clear();
    ui_->answers = {IDNO};
    EXPECT_FALSE(d->DoFileSave());
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_NE(ui_->boxes[0].text.find(u"読み取り専用"), std::u16string::npos);
    EXPECT_NE(ui_->boxes[0].text.find(u"名前を付けて保存"), std::u16string::npos);
    EXPECT_EQ(read_bytes(file), before);
    // The permissions are checked along with the content, since lifting the protection for a
    // moment would also be a change.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    // Yes: the save dialog, and the project goes to the new name.
    ui_->boxes.clear();
    ui_->answers = {IDYES};
    ui_->file_answers = {{scratch_.file("copy.veltax")}};
    // The offered dialog is part of the same save, which returns true once the copy is written;
    // the document then carries the new name.
    EXPECT_TRUE(d->DoFileSave());
    EXPECT_EQ(ui_->file_dialogs.size(), 1u);
    EXPECT_TRUE(fs::exists(scratch_.path() / "copy.veltax"));
    EXPECT_EQ(d->GetPathName(), scratch_.file("copy.veltax"));
    EXPECT_EQ(read_bytes(file), before);

    // A read-only file chosen in the dialog is refused as well.
    ui_->boxes.clear();
    ui_->file_answers = {{file.u16string()}};
    // A null name makes DoSave ask through the dialog, which here answers with the protected file.
    EXPECT_FALSE(d->DoSave(nullptr));
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_NE(ui_->boxes[0].text.find(u"読み取り専用"), std::u16string::npos);
    EXPECT_EQ(read_bytes(file), before);
}

// The same file is given with an extra "." in its path. A plain comparison of names would see a
// different file that is already open; the save must pass without a box instead.
TEST_F(DocFile, SavingOverItsOwnFileSpelledDifferentlyIsSavingItsOwnFile)
{
    const fs::path file = scratch_.path() / "own.veltax";
    veltax::CVeltaXDoc* d = open_sample();
    ASSERT_TRUE(d && d->m_pPlanwork);
    ASSERT_TRUE(d->DoSave(file.u16string().c_str()));
    ui_->boxes.clear();
    const std::u16string spelled = (scratch_.path() / "." / "own.veltax").u16string();
    EXPECT_TRUE(d->DoSave(spelled.c_str()));
    EXPECT_TRUE(ui_->boxes.empty());
    // The document keeps the spelling it had before.
    EXPECT_EQ(d->GetPathName(), file.u16string());
}

// Unlike the export command, a save under a .json name moves the document to that file: path and
// title both change.
TEST_F(DocFile, SaveAsAJsonNameWritesTheSignedFileUnderThatNameAndTheDocumentTakesIt)
{
    auto* d = doc_with(real_project());
    ASSERT_TRUE(d && d->m_pPlanwork);
    d->SetModifiedFlag(TRUE);
    ui_->file_answers = {{scratch_.file("export.json")}};
    ASSERT_TRUE(d->DoSave(nullptr));
    ASSERT_EQ(ui_->file_dialogs.size(), 1u);
    // Splits the dialog's filter into pairs of a label and a pattern; the patterns are compared by
    // position, so their order matters too.
    const auto types = platform::ui::parse_file_filter(ui_->file_dialogs[0].filter);
    ASSERT_GE(types.size(), 2u);
    EXPECT_EQ(types[0].second, u"*.veltax");
    EXPECT_EQ(types[1].second, u"*.json") << "the signed JSON file is offered";
    EXPECT_TRUE(fs::exists(scratch_.path() / "export.json"));
    EXPECT_FALSE(fs::exists(scratch_.path() / "export.json.veltax"));
    EXPECT_EQ(veltax::VerifySignedJson(read_bytes(scratch_.path() / "export.json")), veltax::SignedJsonCheck::genuine);
    EXPECT_EQ(d->GetPathName(), scratch_.file("export.json"));
    EXPECT_EQ(d->GetTitle(), u"export.json");

    // Any other name without the extension gets it, and the document's name is the file's.
    ui_->file_answers = {{scratch_.file("plan.txt")}};
    ASSERT_TRUE(d->DoSave(nullptr));
    EXPECT_TRUE(fs::exists(scratch_.path() / "plan.txt.veltax"));
    EXPECT_EQ(d->GetPathName(), scratch_.file("plan.txt.veltax"));
}

// Three failures in a row on one document: a project whose JSON is broken, a disk without room,
// and a write in place that cannot be undone. Each must give exactly one box that names its cause.
TEST_F(DocFile, AFailedJsonExportSaysWhyInAMessageBox)
{
    auto spy = SpyProject::make();
    spy->json = "{broken";
    auto* d = doc_with(ComPtr<IPlanwork>(static_cast<IPlanwork*>(spy.get())));
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->OnSaveDocument(scratch_.file("bad.json").c_str()));
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_NE(ui_->boxes[0].text.find(veltax::doc_strings::kCauseNoProject), std::u16string::npos);
    EXPECT_NE(ui_->boxes[0].text.find(scratch_.file("bad.json")), std::u16string::npos);

    // A full disk while the file is written.
    spy->json = R"({"name":"spy"})";
    ui_->boxes.clear();
    {
        // The braces limit the fault to this one save, so the checks after it work on an ordinary
        // disk.
        platform::testing::FailAtStep full(0, ENOSPC);
        EXPECT_FALSE(d->OnSaveDocument(scratch_.file("full.json").c_str()));
    }
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_NE(ui_->boxes[0].text.find(veltax::doc_strings::kCauseDiskFull), std::u16string::npos);
    // A failed write of a new file must not leave a partial one under the chosen name.
    EXPECT_FALSE(fs::exists(scratch_.path() / "full.json"));

    // Over a file with a second name, written in place: the write fails and so does putting the
    // old content back. The message names the copy that holds the old content.
    const fs::path shared = scratch_.path() / "shared.json";
    {
        std::ofstream(shared) << "old content";
    }
    // With a second name on the same file, replacing it by a rename would separate the two names;
    // the hook below therefore fails the write in place.
    fs::create_hard_link(shared, scratch_.path() / "other-name.json");
    const QByteArray state = qgetenv("XDG_STATE_HOME");
    // Points the state folder at the scratch folder for the length of the save, which keeps
    // anything stored there out of the user's own; the former value is put back below.
    qputenv("XDG_STATE_HOME", QByteArray::fromStdString(scratch_.path().string()));
    ui_->boxes.clear();
    // Fails two operations with EIO and lets the others through by returning 0. With the restore
    // failing as well, the kept copy is the one place that still holds the old content.
    platform::storage::set_fault_hook([](platform::storage::FileOp op) {
        return op == platform::storage::FileOp::write_in_place || op == platform::storage::FileOp::restore ? EIO : 0;
    });
    EXPECT_FALSE(d->OnSaveDocument(scratch_.file("shared.json").c_str()));
    // Taken out right after the save, because the hook would apply to later writes too.
    platform::storage::set_fault_hook(nullptr);
    qputenv("XDG_STATE_HOME", state);
    std::u16string copy;
    for (const auto& e : fs::directory_iterator(scratch_.path()))
        if (e.path().filename().string().starts_with(".~keep.")) copy = e.path().u16string();
    // Without a kept copy there would be no name to look for in the message, so the test stops
    // here.
    ASSERT_FALSE(copy.empty());
    EXPECT_EQ(read_bytes(fs::path(copy)), "old content");
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_NE(ui_->boxes[0].text.find(platform::format_checked(veltax::doc_strings::kCauseCopyKept, {copy})),
              std::u16string::npos)
        << platform::utf16_to_utf8(ui_->boxes[0].text);
}

// A document whose project is gone must neither offer its save commands nor write anything when
// one arrives all the same.
TEST_F(DocFile, WithoutAProjectTheSaveCommandsAreOffAndWriteNothing)
{
    auto* d = doc_with(ComPtr<IPlanwork>());
    ASSERT_TRUE(d);
    ASSERT_FALSE(d->m_pPlanwork);
    // With a name already set, a save would have a target without asking, so the missing file at
    // the end really shows that nothing was written.
    d->SetPathName(scratch_.file("closed.veltax"), FALSE);
    for (const UINT id : {platform::frame::ID_FILE_SAVE, platform::frame::ID_FILE_SAVE_AS, veltax::ID_FILE_SAVE_JSON}) {
        SCOPED_TRACE(id);
        platform::frame::CommandUI ui(id);
        ASSERT_TRUE(d->OnCmdMsg(id, platform::frame::CommandCode::update, &ui));
        // Tells a command that was switched off on purpose from one whose state no handler set.
        EXPECT_TRUE(ui.enable_set());
        EXPECT_FALSE(ui.enabled());
        // The command still counts as handled, so it does not travel on to another target; it
        // simply does nothing.
        EXPECT_TRUE(d->OnCmdMsg(id, platform::frame::CommandCode::command, nullptr));
    }
    EXPECT_FALSE(fs::exists(scratch_.path() / "closed.veltax"));
    EXPECT_TRUE(ui_->file_dialogs.empty());
}

// Writes a zero count into a copy of the sample and expects the open to fail with a message about
// damage, since taking the count at its word would give an empty project.
TEST_F(DocFile, ADamagedProjectFileIsRefusedAndNeverOpensAsAnEmptyProject)
{
    // One byte of the record's count changed: a count of 0 before the whole image.
    const fs::path file = scratch_.path() / "damaged.veltax";
    fs::copy_file(fs::path(platform::testing::source_path()) / "data/samples/sample.veltax", file);
    {
        ComPtr<IStorage> root;
        // Opened as a transaction, so the changes below reach the file just when the root is
        // committed.
        ASSERT_EQ(StgOpenStorage(file.u16string().c_str(), nullptr,
                                 STGM_TRANSACTED | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, root.put()),
                  S_OK);
        ComPtr<IStream> contents;
        ASSERT_EQ(root->OpenStream(u"Contents", nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, contents.put()),
                  S_OK);
        std::uint8_t count[4] = {};
        ULONG got = 0;
        // Reads the first four bytes of the stream, which moves its position; the Seek below goes
        // back to the start so that the zeros land on the same bytes.
        ASSERT_EQ(contents->Read(count, 4, &got), S_OK);
        ASSERT_NE(count[1], 0) << "the sample's record is larger than 255 bytes";
        count[0] = count[1] = count[2] = count[3] = 0;
        ASSERT_EQ(contents->Seek(platform::make_large(0), STREAM_SEEK_SET, nullptr), S_OK);
        ASSERT_EQ(contents->Write(count, 4, &got), S_OK);
        // The stream is released before the commit, and the storage at the end of the block, which
        // ends the exclusive hold before the document opens the file.
        contents.reset();
        ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    }
    // Taken after the damage was done, so the last check shows that the refused open did not write
    // to the file.
    const std::string bytes = read_bytes(file);
    EXPECT_EQ(tmpl_->OpenDocumentFile(file.u16string().c_str()), nullptr);
    ASSERT_FALSE(ui_->boxes.empty());
    EXPECT_NE(ui_->boxes.back().text.find(u"壊れている"), std::u16string::npos);
    EXPECT_EQ(read_bytes(file), bytes);
}

TEST_F(DocFile, ASignedJsonFileTooLargeIsRefusedUnread)
{
    // Larger than 64 MiB: refused unread (a sparse file, so the test writes nothing of it).
    const fs::path big = scratch_.path() / "big.json";
    std::ofstream(big) << "0";
    // One byte over the limit is the smallest size that has to be refused.
    fs::resize_file(big, veltax::kMaxSignedJsonBytes + 1);
    EXPECT_EQ(tmpl_->OpenDocumentFile(big.u16string().c_str()), nullptr);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, platform::format_checked(veltax::doc_strings::kJsonTooLarge, {big.u16string()}));
}

// The digest is correct, so the file passes as signed and the refusal must come from its depth.
// The message is the one for depth, not the one for a wrong signature.
TEST_F(DocFile, ASignedJsonFileNestedTooDeeplyIsRefusedBeforeTheProjectReadsIt)
{
    // Nested 40,000 levels deep, with a genuine digest.
    std::string deep = R"({"layers":[)";
    // Each turn opens an object and an array inside it, so 40,000 turns give 80,000 open brackets
    // on top of the outer two. The second loop and the last line close them all, which leaves
    // well-formed JSON.
    for (int i = 0; i < 40000; ++i)
        deep += R"({"items":[)";
    for (int i = 0; i < 40000; ++i)
        deep += "]}";
    deep += "]}";
    const fs::path deep_file = scratch_.path() / "deep.json";
    // The digest is taken over the very bytes that follow it, in the same layout the export
    // writes.
    std::ofstream(deep_file, std::ios::binary) << veltax::Sha512HexOfBytes(deep) << deep;
    EXPECT_EQ(tmpl_->OpenDocumentFile(deep_file.u16string().c_str()), nullptr);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, platform::format_checked(veltax::doc_strings::kJsonTooDeep, {deep_file.u16string()}));
}

// Reads the CSV of the sample's own layer and checks that its rows hold real text, which the fakes
// above cannot show.
TEST_F(DocFile, TheCsvOfARealLayerHoldsItsActivities)
{
    auto* d = open_sample();
    ASSERT_TRUE(d && d->m_pPlanwork);
    ComPtr<IUnknown> layer;
    ASSERT_EQ(d->m_pPlanwork->get_CurrentLayer(layer.put()), S_OK);
    const std::string csv = utf8(veltax::LayerCsvText(layer.get()));
    std::vector<std::string> lines;
    // Cuts the text at each newline; what follows the last one is not a line and is dropped.
    for (std::size_t at = 0, next; (next = csv.find('\n', at)) != std::string::npos; at = next + 1)
        lines.push_back(csv.substr(at, next - at));
    // The heading and at least two rows, so the loop below has something to look at.
    ASSERT_GT(lines.size(), 2u) << csv;
    // Starts at 1 to skip the heading. A row of just quotes and commas, such as "","", counts as
    // empty, while one filled cell is enough to pass.
    for (std::size_t i = 1; i < lines.size(); ++i)
        EXPECT_NE(lines[i].find_first_not_of("\","), std::string::npos) << "line " << i << " is empty: " << lines[i];
}
