/*
 * Checks what the engine's StreamOut leaves on disk, both when a backup succeeds and when it fails
 * or is killed partway. A FakeDocument supplies known bytes through its Save, and a separate
 * Python script reads the finished file, so the writer is not checked by its own code. The tests
 * search the script's text output for whole lines. The last test first counts the steps of one
 * backup by killing it at each, then uses that count to fail each step in turn.
 */
#include <platform/testing/paths.h>
#include <platform/testing/process.h>
#include <platform/testing/save_faults.h>
#include <platform/testing/temp_folder.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "cmd_proc.h"
#include "fake_document.h"

namespace {

namespace fs = std::filesystem;
using platform::Bstr;
using revertix::CQCmdProc;
using revertix_test::FakeDocument;

// What the independent reader finds in a backup file.
std::string read_backup(const fs::path& file)
{
    // A failed script leaves a marker in the text, so a test can look for it and still print
    // whatever the script said.
    auto [code, out] = platform::testing::run_process(
        {SUITE_PYTHON, platform::testing::source_path(SUITE_TEST_SOURCE_DIR "/tests/data/read_backup.py"),
         file.string()});
    if (code != 0) out += "[reader failed]";
    return out;
}

// Engine and document start out unconnected: a test calls put_Document itself, as one of them
// needs an engine without a document.
class StreamOut : public testing::Test {
protected:
    void SetUp() override
    {
        dir = folder.emplace("revertix-backup").path();
        engine = CQCmdProc::make();
        doc = FakeDocument::make();
    }
    void TearDown() override { fs::remove_all(dir); }
    // The temporary Bstr lives until the end of the full expression, which covers the StreamOut
    // call it is passed to.
    Bstr name(const char* file) const { return Bstr((dir / file).u16string()); }

    fs::path dir;
    std::optional<platform::testing::TempFolder> folder;  // the folder dir names, removed with the fixture
    platform::ComPtr<CQCmdProc> engine;
    platform::ComPtr<FakeDocument> doc;
};

TEST_F(StreamOut, WritesTheDocumentsStreamFormInOneRecord)
{
    engine->put_Document(static_cast<IQJson*>(doc.get()));
    // A is 0x41 and B is 0x42, low byte first, so Save writes 41 00 42 00.
    doc->state = u"AB";
    ASSERT_EQ(engine->StreamOut(name("backup.vbk")), S_OK);
    // A backup must not mark the document as saved. The field starts at -1, so FALSE also proves
    // that Save was called.
    EXPECT_EQ(doc->saved_with_clear_dirty, FALSE);
    const std::string out = read_backup(dir / "backup.vbk");
    EXPECT_NE(out.find("streams=Contents\n"), std::string::npos) << out;
    EXPECT_NE(out.find("inner=Contents\n"), std::string::npos) << out;
    EXPECT_NE(out.find("contents=41004200\n"), std::string::npos) << out;  // exactly what Save wrote
    EXPECT_EQ(out.find("[reader failed]"), std::string::npos) << out;

    // A second backup replaces the first.
    doc->state = u"C";
    ASSERT_EQ(engine->StreamOut(name("backup.vbk")), S_OK);
    // The newline in the searched text matters: it rules out bytes of the longer first backup
    // behind the new contents.
    EXPECT_NE(read_backup(dir / "backup.vbk").find("contents=4300\n"), std::string::npos);
}

TEST_F(StreamOut, WithoutADocumentTheContentsStreamIsEmpty)
{
    ASSERT_EQ(engine->StreamOut(name("empty.vbk")), S_OK);
    const std::string out = read_backup(dir / "empty.vbk");
    EXPECT_NE(out.find("streams=Contents\n"), std::string::npos) << out;
    EXPECT_NE(out.find("record=none\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("[reader failed]"), std::string::npos) << out;
    // Even with nothing stored, the file has to end on a 512-byte boundary.
    EXPECT_EQ(fs::file_size(dir / "empty.vbk") % 512, 0u);
}

TEST_F(StreamOut, FailuresAnswerEFail)
{
    engine->put_Document(static_cast<IQJson*>(doc.get()));
    doc->state = u"AB";
    ASSERT_EQ(engine->StreamOut(name("kept.vbk")), S_OK);
    // Save now returns this code before it writes a byte; the engine is expected to answer E_FAIL
    // and not to pass the code on.
    doc->save_result = STG_E_MEDIUMFULL;
    EXPECT_EQ(engine->StreamOut(name("kept.vbk")), E_FAIL);
    // The failed backup left the previous one as it was.
    EXPECT_NE(read_backup(dir / "kept.vbk").find("contents=41004200\n"), std::string::npos);
    // Save works again, so the failures below come from the file name alone.
    doc->save_result = S_OK;
    EXPECT_EQ(engine->StreamOut(Bstr((dir / "no-such-dir" / "x.vbk").u16string())), E_FAIL);
    EXPECT_EQ(engine->StreamOut(nullptr), E_FAIL);
    EXPECT_EQ(engine->StreamOut(Bstr(u"")), E_FAIL);

    // A document without a stream form.
    class JsonOnly final : public platform::ComObject<JsonOnly, IQJson> {
    public:
        HRESULT GetJson(BSTR*) override { return E_NOTIMPL; }
        HRESULT SetJson(BSTR) override { return E_NOTIMPL; }
        HRESULT Post(BSTR, BSTR, BSTR*) override { return E_NOTIMPL; }
        HRESULT Get(BSTR, BSTR*, BSTR*) override { return E_NOTIMPL; }
    };
    auto json_only = JsonOnly::make();
    engine->put_Document(static_cast<IQJson*>(json_only.get()));
    // An attached document that cannot be saved is an error, unlike no document at all, which
    // gives an empty backup.
    EXPECT_EQ(engine->StreamOut(name("nopersist.vbk")), E_FAIL);
}

TEST_F(StreamOut, TheOldBackupSurvivesABackupKilledOrFailingAtEveryStep)
{
    engine->put_Document(static_cast<IQJson*>(doc.get()));
    const fs::path file = dir / "backup.vbk";
    int step = 0;
    // Each round restores the old backup and kills the next one a step later. The first round that
    // is not killed ends the loop, so step then holds the number of steps a backup takes.
    for (;; ++step) {
        doc->state = u"AB";
        ASSERT_EQ(engine->StreamOut(name("backup.vbk")), S_OK);
        doc->state = u"C";
        const bool killed = platform::testing::killed_at_step(step, [&] { engine->StreamOut(name("backup.vbk")); });
        const std::string out = read_backup(file);
        if (!killed) {
            EXPECT_NE(out.find("contents=4300\n"), std::string::npos) << out;
            break;
        }
        // The kill may fall before or after the new file takes over, so either content is right,
        // but a missing or half-written file is not.
        EXPECT_TRUE(out.find("contents=41004200\n") != std::string::npos ||
                    out.find("contents=4300\n") != std::string::npos)
            << "killed at step " << step << ": " << out;
    }
    // Guards against an empty test: if no kill ever took effect, the loop would end at step 0 and
    // prove nothing.
    EXPECT_GE(step, 4);

    for (int at = 0; at < step; ++at) {
        doc->state = u"AB";
        ASSERT_EQ(engine->StreamOut(name("backup.vbk")), S_OK);
        doc->state = u"C";
        // Declared after the first backup, so that only the second one meets the full disk.
        platform::testing::FailAtStep full(at, ENOSPC);
        const HRESULT hr = engine->StreamOut(name("backup.vbk"));
        const std::string out = read_backup(file);
        // Here the result code has to match the file: S_OK means the new contents, and a failure
        // means the old ones, untouched.
        if (hr == S_OK)
            EXPECT_NE(out.find("contents=4300\n"), std::string::npos) << at;
        else
            EXPECT_NE(out.find("contents=41004200\n"), std::string::npos) << "failed at step " << at << ": " << out;
    }
}

}  // namespace
