// The library files: the record around the saved compound file, read back by olefile, and a
// failing save leaving the previous file.
#include <platform/com.h>
#include <platform/storage/storage.h>
#include <platform/storage/stream.h>
#include <platform/testing/paths.h>
#include <platform/testing/process.h>
#include <platform/testing/shared_file.h>
#include <platform/ui/service.h>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "library_commands.h"
#include "library_files.h"
#include "library_strings.h"

namespace {

namespace fs = std::filesystem;

// {7B1C2D3E-4F50-6172-8394-A5B6C7D8E9F0}
constexpr CLSID library_test_object_class{0x7B1C2D3E, 0x4F50, 0x6172, {0x83, 0x94, 0xA5, 0xB6, 0xC7, 0xD8, 0xE9, 0xF0}};
// {01020304-0506-0708-090A-0B0C0D0E0F10}
constexpr CLSID library_test_meta_class{0x01020304, 0x0506, 0x0708, {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10}};

// An object that saves "Contents" = 01 02 03 under its class, or fails the save.
class LibraryTestObject final : public platform::ComObject<LibraryTestObject, IPersistStorage> {
public:
    // The flag is read only at the end of Save, so one class serves both the succeeding and the
    // failing tests.
    explicit LibraryTestObject(bool fail) : fail_(fail) {}
    HRESULT GetClassID(CLSID* id) override
    {
        *id = library_test_object_class;
        return S_OK;
    }
    HRESULT IsDirty() override { return S_OK; }
    HRESULT InitNew(IStorage*) override { return S_OK; }
    HRESULT Load(IStorage*) override { return E_NOTIMPL; }
    // Creates and writes the stream before the flag counts, so a failing save has already put data
    // into the storage when the writer hears of it. A failed CreateStream returns its own code,
    // even with the flag set.
    HRESULT Save(IStorage* storage, BOOL) override
    {
        platform::ComPtr<IStream> stream;
        HRESULT hr =
            storage->CreateStream(u"Contents", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, stream.put());
        if (FAILED(hr)) return hr;
        const unsigned char bytes[] = {1, 2, 3};
        hr = stream->Write(bytes, sizeof bytes, nullptr);
        return fail_ ? STG_E_MEDIUMFULL : hr;
    }
    HRESULT SaveCompleted(IStorage*) override
    {
        // Counted rather than noted as a flag, so that a second notification for one write would
        // show up in the test.
        ++completed;
        return S_OK;
    }
    HRESULT HandsOffStorage() override { return S_OK; }
    int completed = 0;

private:
    bool fail_;
};

// Runs the Python reader on the file, so the format is checked by code other than the writer. A
// non-zero exit marks the test failed but still returns the output; ASSERT cannot be used here
// because the function returns a value.
std::string library_read(const fs::path& kind_file, const char* kind)
{
    const auto r = platform::testing::run_process(
        {SUITE_PYTHON, platform::testing::source_path(SUITE_TEST_SOURCE_DIR "/tests/data/read_library.py"), kind,
         kind_file.string()});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    return r.output;
}

// Reads in binary mode so that no byte is translated. A file that cannot be opened gives an empty
// string, the same as an empty file.
std::string library_bytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class LibraryFileTest : public ::testing::Test {
protected:
    // Only builds the path and creates nothing, so a test can also name a file or folder that must
    // not exist.
    fs::path file(const char* name) const { return fs::path(dir_.path().toStdString()) / name; }
    QTemporaryDir dir_;
};

TEST_F(LibraryFileTest, FormAndItemRecordsHoldTheSavedCompoundFile)
{
    // One form with a meta class and one without; a null pointer must read back as the all-zero
    // identifier.
    const struct {
        const char* name;
        const CLSID* meta;
        const char* expected_meta;
    } forms[] = {
        {"plan.lytx", &library_test_meta_class, "01020304-0506-0708-090A-0B0C0D0E0F10"},
        {"bare.lytx", nullptr, "00000000-0000-0000-0000-000000000000"},
    };
    // Shared by the form and item checks, since both writers are given the same kind of object and
    // must store the same image.
    const std::string image_facts = "image=True\nclass=7B1C2D3E-4F50-6172-8394-A5B6C7D8E9F0\n"
                                    "streams=Contents\ncontents=010203\n";
    for (const auto& f : forms) {
        auto form = LibraryTestObject::make(false);
        ASSERT_EQ(veltax::write_form_library_file(file(f.name), 29700, -21000, f.meta, form.get()), S_OK);
        EXPECT_EQ(form->completed, 1);
        const std::string bytes = library_bytes(file(f.name));
        // The print-form reader in library_test_support.h takes a 28-byte header: width at 0,
        // height at 4, meta class at 8 and image length at 24. More than 28 bytes therefore means
        // that an image follows it.
        ASSERT_GT(bytes.size(), 28u);
        // Both numbers are little-endian: 29700 is 0x7404, giving 04 74 00 00, and -21000 is
        // 0xFFFFADF8, giving F8 AD FF FF. The explicit length 8 is needed because the literal
        // contains zero bytes, which would otherwise end the string after two characters.
        EXPECT_EQ(bytes.substr(0, 8), std::string("\x04\x74\x00\x00\xF8\xAD\xFF\xFF", 8));  // 29700, -21000
        EXPECT_EQ(library_read(file(f.name), "form"),
                  std::string("width=29700\nheight=-21000\nmeta=") + f.expected_meta + "\n" + image_facts);
    }
    auto items = LibraryTestObject::make(false);
    ASSERT_EQ(veltax::write_item_library_file(file("plan.itm"), items.get()), S_OK);
    // The item output is the image facts alone, with no width, height or meta lines before them.
    EXPECT_EQ(library_read(file("plan.itm"), "item"), image_facts);
}

// A library file shared under a second name (another user's, as the superuser) is registered
// over as every document is saved: the one file under both names, with its owner and permissions.
TEST_F(LibraryFileTest, RegisteringOverASharedFileKeepsItsOwnerPermissionsAndOtherNames)
{
    auto items = LibraryTestObject::make(false);
    // Must exist before the write, so that the writer meets a file already in place.
    platform::testing::SharedFile shared(file("plan.itm").native(), "previous");
    ASSERT_EQ(veltax::write_item_library_file(file("plan.itm"), items.get()), S_OK);
    shared.expect_kept();
    // Shows that the new content did arrive; a writer that left the old file alone would also keep
    // its owner and names.
    EXPECT_NE(library_read(file("plan.itm"), "item").find("contents=010203\n"), std::string::npos);
}

TEST_F(LibraryFileTest, AFailingSaveLeavesThePreviousFileAndNoOther)
{
    // The temporary stream closes at the end of this statement, so the old content is on disk
    // before the writers run.
    std::ofstream(file("plan.itm"), std::ios::binary) << "previous";
    auto failing = LibraryTestObject::make(true);
    EXPECT_EQ(veltax::write_item_library_file(file("plan.itm"), failing.get()), STG_E_MEDIUMFULL);
    // The form writer is aimed at the same file, so the two checks below cover both writers.
    EXPECT_EQ(veltax::write_form_library_file(file("plan.itm"), 1, 1, nullptr, failing.get()), STG_E_MEDIUMFULL);
    EXPECT_EQ(library_bytes(file("plan.itm")), "previous");
    // Counts the folder's entries: a temporary file left behind by either failed write would make
    // it 2.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path().toStdString()), fs::directory_iterator()), 1);
    // A folder that does not exist: reported, nothing made.
    auto fine = LibraryTestObject::make(false);
    EXPECT_TRUE(FAILED(veltax::write_item_library_file(file("missing/plan.itm"), fine.get())));
    EXPECT_FALSE(fs::exists(file("missing")));
}

}  // namespace

namespace {

using veltax::LibraryKind;

// Library folders kept in memory; a store that fails to save when asked.
class LibraryTestFolders final : public veltax::LibraryFolderStore {
public:
    std::u16string forms = u"/lib/forms";
    std::u16string items = u"/lib/items";
    bool failing = false;
    std::optional<std::u16string> folder(LibraryKind kind) override
    {
        return kind == LibraryKind::Forms ? forms : items;
    }
    HRESULT set_folder(LibraryKind kind, const std::u16string& f) override
    {
        // Returns before the assignment, so a refused change leaves both folders as they were.
        if (failing) return E_ACCESSDENIED;
        (kind == LibraryKind::Forms ? forms : items) = f;
        return S_OK;
    }
};

class LibraryCommandTest : public LibraryFileTest {
protected:
    std::shared_ptr<platform::ui::RecordingUiService> ui_ = std::make_shared<platform::ui::RecordingUiService>();
    // Declared after ui_ because members are initialised in that order and this one takes ui_; it
    // is also destroyed first.
    platform::ui::ScopedUiService scoped_{ui_};
    LibraryTestFolders store_;
};

TEST_F(LibraryCommandTest, ChoosingALibraryFolder)
{
    // The current folder again, case aside: nothing changes.
    EXPECT_FALSE(veltax::set_library_folder(&store_, LibraryKind::Forms, u"/LIB/Forms"));
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, veltax::strings::kLibSameFolder);
    EXPECT_EQ(store_.forms, u"/lib/forms");

    EXPECT_TRUE(veltax::set_library_folder(&store_, LibraryKind::Items, u"/elsewhere"));
    EXPECT_EQ(store_.items, u"/elsewhere");
    EXPECT_EQ(store_.forms, u"/lib/forms");

    // No store, or one that cannot save: told, per kind.
    store_.failing = true;
    EXPECT_FALSE(veltax::set_library_folder(&store_, LibraryKind::Forms, u"/x"));
    EXPECT_FALSE(veltax::set_library_folder(nullptr, LibraryKind::Items, u"/x"));
    // One box from the unchanged folder and two from the failures, so the successful change in
    // between showed none.
    ASSERT_EQ(ui_->boxes.size(), 3u);
    EXPECT_EQ(ui_->boxes[1].text, veltax::strings::kLibFormFolderUnavailable);
    EXPECT_EQ(ui_->boxes[2].text, veltax::strings::kLibItemFolderUnavailable);
}

TEST_F(LibraryCommandTest, RegisteringProposesTheTitleAndAsksBeforeReplacing)
{
    // A real folder is needed here, because the question about replacing depends on whether the
    // file exists.
    store_.forms = dir_.path().toStdU16String();
    int writes = 0;
    // Counts its calls, which tells a write that was skipped from one that was made.
    const auto write = [&](const fs::path& p) {
        ++writes;
        std::ofstream(p, std::ios::binary) << "form";
        return S_OK;
    };
    const std::u16string target = (file("plan.lytx")).u16string();

    // Cancelled dialog: nothing written.
    EXPECT_FALSE(veltax::register_library_file(&store_, LibraryKind::Forms, nullptr, u"plan", write));
    ASSERT_EQ(ui_->file_dialogs.size(), 1u);
    const auto& asked = ui_->file_dialogs[0];
    EXPECT_EQ(asked.kind, platform::ui::FileDialogRequest::Kind::save);
    EXPECT_EQ(asked.initial, store_.forms + u"/plan.lytx");
    EXPECT_EQ(asked.default_ext, u"lytx");
    EXPECT_EQ(asked.filter, veltax::strings::kLibFormFilter);
    EXPECT_EQ(writes, 0);

    // A new file is written without a question.
    ui_->file_answers.push_back({target});
    EXPECT_TRUE(veltax::register_library_file(&store_, LibraryKind::Forms, nullptr, u"plan", write));
    EXPECT_EQ(writes, 1);
    EXPECT_TRUE(ui_->boxes.empty());

    // An existing one: No keeps it, Yes replaces it.
    ui_->file_answers.push_back({target});
    ui_->answers.push_back(IDNO);
    EXPECT_FALSE(veltax::register_library_file(&store_, LibraryKind::Forms, nullptr, u"plan", write));
    ui_->file_answers.push_back({target});
    ui_->answers.push_back(IDYES);
    EXPECT_TRUE(veltax::register_library_file(&store_, LibraryKind::Forms, nullptr, u"plan", write));
    // One write for the new file, none after No and one after Yes.
    EXPECT_EQ(writes, 2);
    ASSERT_EQ(ui_->boxes.size(), 2u);
    EXPECT_EQ(ui_->boxes[0].text, veltax::strings::kLibAskOverwrite);
    EXPECT_EQ(ui_->boxes[0].caption, veltax::strings::kLibFormCaption);

    // Items: their own name, and a failing write reported with the previous file kept.
    store_.items = dir_.path().toStdU16String();
    std::ofstream(file("plan.itm"), std::ios::binary) << "previous";
    ui_->file_answers.push_back({file("plan.itm").u16string()});
    // Yes is needed to get past the question about the existing file and reach the failing writer.
    ui_->answers.push_back(IDYES);
    auto failing = LibraryTestObject::make(true);
    EXPECT_FALSE(veltax::register_library_file(&store_, LibraryKind::Items, nullptr, u"plan", [&](const fs::path& p) {
        return veltax::write_item_library_file(p, failing.get());
    }));
    EXPECT_EQ(ui_->file_dialogs.back().initial, store_.items + u"/plan.itm");
    EXPECT_EQ(ui_->boxes.back().text, veltax::strings::kLibWriteFailed);
    // Boxes 0 and 1 are the two form questions, so index 2 is the item question and the failure
    // message comes after it.
    EXPECT_EQ(ui_->boxes[2].caption, veltax::strings::kLibItemCaption);
    EXPECT_EQ(library_bytes(file("plan.itm")), "previous");
}

}  // namespace
