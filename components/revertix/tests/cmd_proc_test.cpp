#include <platform/com/com_ptr.h>

#include <gtest/gtest.h>

#include <string>

#include "cmd_proc.h"
#include "fake_document.h"

namespace {

using platform::Bstr;
using platform::ComPtr;
using revertix::CQCmdProc;
using revertix_test::FakeDocument;

std::u16string state(int v)
{
    return u"{\"v\":" + std::u16string(1, static_cast<char16_t>(u'0' + v)) + u"}";
}

class Engine : public testing::Test {
protected:
    void SetUp() override
    {
        engine = CQCmdProc::make();
        doc = FakeDocument::make();
        ASSERT_TRUE(engine && doc);
        engine->put_Document(static_cast<IQJson*>(doc.get()));
    }
    // Changes the document to state v and commits the step.
    HRESULT edit(int v)
    {
        doc->state = state(v);
        return engine->Commit();
    }
    std::vector<std::u16string> categories() const
    {
        std::vector<std::u16string> r;
        for (std::size_t i = 0; i < engine->history_size(); ++i)
            r.emplace_back(engine->category_at(i));
        return r;
    }
    std::vector<std::u16string> jsons() const
    {
        std::vector<std::u16string> r;
        for (std::size_t i = 0; i < engine->history_size(); ++i)
            r.emplace_back(engine->json_at(i));
        return r;
    }
    LONG can_undo(HRESULT* hr = nullptr)
    {
        LONG v = -1;
        const HRESULT r = engine->CanUndo(&v);
        if (hr) *hr = r;
        return v;
    }
    LONG can_redo(HRESULT* hr = nullptr)
    {
        LONG v = -1;
        const HRESULT r = engine->CanRedo(&v);
        if (hr) *hr = r;
        return v;
    }

    ComPtr<CQCmdProc> engine;
    ComPtr<FakeDocument> doc;
};

TEST_F(Engine, FirstFullCommitGivesOneEntryAndNothingToUndoOrRedo)
{
    EXPECT_EQ(engine->FullCommit(), S_OK);
    EXPECT_EQ(categories(), std::vector<std::u16string>{u"all"});
    EXPECT_EQ(engine->pointer(), 0);
    HRESULT hr;
    EXPECT_EQ(can_undo(&hr), 0);
    EXPECT_EQ(hr, S_FALSE);
    EXPECT_EQ(can_redo(&hr), 0);
    EXPECT_EQ(hr, S_FALSE);
    // The document was asked for "all" with an empty status text.
    ASSERT_EQ(doc->log.size(), 1u);
    EXPECT_EQ(doc->log[0].category, u"all");
    EXPECT_TRUE(doc->status_was_empty);
}

TEST_F(Engine, UndoAndRedoWalkTheHistory)
{
    doc->state = state(0);
    ASSERT_EQ(engine->FullCommit(), S_OK);
    ASSERT_EQ(edit(1), S_OK);
    ASSERT_EQ(edit(2), S_OK);
    EXPECT_EQ(categories(), (std::vector<std::u16string>{u"all", u"jsonbackup", u"jsonbackup"}));
    EXPECT_EQ(jsons(), (std::vector<std::u16string>{state(0), state(1), state(2)}));
    EXPECT_EQ(engine->pointer(), 2);
    EXPECT_EQ(can_undo(), 1);

    EXPECT_EQ(engine->Undo(), S_OK);  // back to entry 1
    EXPECT_EQ(doc->state, state(1));
    EXPECT_EQ(doc->log.back().category, u"jsonbackup");
    EXPECT_EQ(can_redo(), 1);
    EXPECT_EQ(engine->Undo(), S_FALSE);  // entry 0 is an "all" entry
    EXPECT_EQ(doc->state, state(0));
    EXPECT_EQ(engine->pointer(), 0);
    const auto requests = doc->log.size();
    EXPECT_EQ(engine->Undo(), S_FALSE);  // nothing left
    EXPECT_EQ(doc->log.size(), requests);
    EXPECT_EQ(engine->pointer(), 0);

    EXPECT_EQ(engine->Redo(), S_OK);
    EXPECT_EQ(doc->state, state(1));
    EXPECT_EQ(engine->Redo(), S_OK);
    EXPECT_EQ(doc->state, state(2));
    EXPECT_EQ(engine->Redo(), S_FALSE);
    EXPECT_EQ(engine->pointer(), 2);
    EXPECT_TRUE(doc->status_was_empty);  // Post too, although the document answers a status
    LONG ref = -1;
    EXPECT_EQ(engine->IsReference(&ref), S_FALSE);
    EXPECT_EQ(ref, 0);
}

// The history keeps its texts packed: what undo and redo hand back is the very text the
// document answered, code unit for code unit, whatever it holds.
TEST_F(Engine, PackedHistoryHandsBackTheExactTexts)
{
    std::u16string every_unit;
    for (char32_t c = 0; c <= 0xFFFF; ++c)
        every_unit += static_cast<char16_t>(c);  // NULs and unpaired surrogates included
    std::u16string repetitive;
    for (int i = 0; i < 20000; ++i)
        repetitive +=
            u"{\"name\":\"基礎工事 第" + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)) + u"工区\"},";
    const std::vector<std::u16string> texts{u"x", every_unit, repetitive, every_unit + repetitive};
    for (const auto& text : texts) {
        doc->state = text;
        ASSERT_EQ(engine->Commit(), S_OK);
    }
    EXPECT_EQ(jsons(), texts);
    // The repetitive text waits in far fewer bytes than it has.
    EXPECT_LT(engine->packed_bytes(), (every_unit.size() * 2 + repetitive.size()) * sizeof(char16_t));
    for (std::size_t i = texts.size() - 1; i-- > 0;) {
        ASSERT_EQ(engine->Undo(), S_OK);
        EXPECT_EQ(doc->state, texts[i]);
    }
    for (std::size_t i = 1; i < texts.size(); ++i) {
        ASSERT_EQ(engine->Redo(), S_OK);
        EXPECT_EQ(doc->state, texts[i]);
    }
}

// Entries are packed by workers while commits return: commits in quick succession, the
// bound dropping the oldest entries, undo straight after a commit, redo entries discarded and
// the history cleared while workers still run all see the exact texts and leave none behind.
TEST_F(Engine, EntriesDeflatingBehindTheCommitsAnswerTheirExactTexts)
{
    const auto big = [](int v) {
        std::u16string text;
        for (int i = 0; i < 200000; ++i)
            text += u"{\"工程\":" + std::u16string(1, static_cast<char16_t>(u'0' + (i + v) % 10)) + u"},";
        return text + std::u16string(1, static_cast<char16_t>(0xD800 + v));  // an unpaired surrogate
    };
    ASSERT_EQ(engine->put_UndoMax(4), S_OK);
    std::vector<std::u16string> texts;
    for (int v = 0; v < 7; ++v) {
        texts.push_back(big(v));
        doc->state = texts.back();
        ASSERT_EQ(engine->Commit(), S_OK);
    }
    EXPECT_EQ(jsons(), std::vector<std::u16string>(texts.end() - 4, texts.end()));
    ASSERT_EQ(engine->Undo(), S_OK);
    EXPECT_EQ(doc->state, texts[5]);
    doc->state = big(9);
    ASSERT_EQ(engine->Commit(), S_OK);  // drops the redo entry
    ASSERT_EQ(engine->Undo(), S_OK);
    EXPECT_EQ(doc->state, texts[5]);
    ASSERT_EQ(engine->Redo(), S_OK);
    EXPECT_EQ(doc->state, big(9));
    doc->state = big(8);
    ASSERT_EQ(engine->Commit(), S_OK);
    EXPECT_EQ(engine->ClearCommands(), S_OK);  // while the last entry may still be deflating
    EXPECT_EQ(engine->history_size(), 0u);
    ASSERT_EQ(engine->Commit(), S_OK);
    EXPECT_EQ(jsons(), std::vector<std::u16string>{big(8)});
    // A bound of one drops each entry as the next arrives, its worker possibly still running.
    ASSERT_EQ(engine->put_UndoMax(1), S_OK);
    for (int v = 0; v < 4; ++v) {
        doc->state = big(v);
        ASSERT_EQ(engine->Commit(), S_OK);
    }
    EXPECT_EQ(jsons(), std::vector<std::u16string>{big(3)});
}

// A long text in the shape of a project's, with a surrogate pair in every record.
std::u16string long_text(int records)
{
    std::u16string text = u"{\"acts\":[";
    for (int i = 0; i < records; ++i)
        text += u"{\"name\":\"基礎 \U0002000B " + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)) + u"\"},";
    return text + u"]}";
}

// Each entry keeps only what changed since its older neighbour, so every way from the text held
// whole to another entry must rebuild that entry exactly: edits at the start, in the middle and
// at the end, growing and shrinking, an edit splitting a surrogate pair, an unchanged text, a
// text replaced almost whole (its neighbours then keep whole texts) and edits after it.
TEST_F(Engine, EveryEntryComesBackExactWhicheverWayItIsReached)
{
    const std::u16string base = long_text(3000);
    const std::size_t middle = base.size() / 2;
    std::u16string split_pair = base;
    split_pair[base.find(u'\xDC0B', middle)] = u'\xDC0C';  // the low half of one pair only
    const std::vector<std::u16string> texts{
        base,
        base.substr(0, middle) + u'X' + base.substr(middle + 1),
        base.substr(0, middle) + u"挿入" + base.substr(middle),
        base.substr(40),
        base + u"{\"end\":1}",
        base + u"{\"end\":1}",
        split_pair,
        u"x",
        long_text(2000),
        long_text(2000) + u"!",
        base,
    };
    doc->state = texts[0];
    ASSERT_EQ(engine->FullCommit(), S_OK);
    for (std::size_t i = 1; i < texts.size(); ++i) {
        doc->state = texts[i];
        ASSERT_EQ(engine->Commit(), S_OK) << i;
    }
    EXPECT_EQ(jsons(), texts);
    for (std::size_t i = texts.size() - 1; i-- > 0;) {
        ASSERT_TRUE(SUCCEEDED(engine->Undo()));
        ASSERT_EQ(doc->state, texts[i]) << i;
    }
    EXPECT_EQ(jsons(), texts);  // now reached from the oldest entry
    for (std::size_t i = 1; i < texts.size(); ++i) {
        ASSERT_EQ(engine->Redo(), S_OK);
        ASSERT_EQ(doc->state, texts[i]) << i;
    }
    // A commit from the middle of the history links the new text to the entry undone to, here
    // one with cuts on both sides; the way back over them still leads to every text.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(engine->Undo(), S_OK);
    ASSERT_EQ(doc->state, u"x");
    doc->state = u"x新";
    ASSERT_EQ(engine->Commit(), S_OK);
    std::vector<std::u16string> expected(texts.begin(), texts.begin() + 8);
    expected.push_back(doc->state);
    EXPECT_EQ(jsons(), expected);
    for (std::size_t i : {7, 6}) {
        ASSERT_EQ(engine->Undo(), S_OK);
        EXPECT_EQ(doc->state, texts[i]);
    }
    for (std::size_t i : {7, 8}) {
        ASSERT_EQ(engine->Redo(), S_OK);
        EXPECT_EQ(doc->state, expected[i]);
    }

    // The bound drops the oldest entries, links and whole texts alike, and the rest still come
    // back exact down to the oldest kept.
    ASSERT_EQ(engine->ClearCommands(), S_OK);
    ASSERT_EQ(engine->put_UndoMax(3), S_OK);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        doc->state = texts[i];
        ASSERT_EQ(engine->Commit(), S_OK);
        const auto end = texts.begin() + static_cast<std::ptrdiff_t>(i) + 1;
        EXPECT_EQ(jsons(), std::vector<std::u16string>(std::max(texts.begin(), end - 3), end)) << i;
    }
    ASSERT_EQ(engine->Undo(), S_OK);
    ASSERT_EQ(engine->Undo(), S_OK);
    EXPECT_EQ(doc->state, texts[texts.size() - 3]);
}

// Small edits of a long text leave the history small: each step keeps what changed, not a
// packed copy of the whole text.
TEST_F(Engine, SmallEditsOfALongTextKeepLittle)
{
    std::u16string text = long_text(20000);
    doc->state = text;
    ASSERT_EQ(engine->FullCommit(), S_OK);
    for (int i = 0; i < 25; ++i) {
        text[text.size() / 3 + static_cast<std::size_t>(i) * 1000] = u'改';
        doc->state = text;
        ASSERT_EQ(engine->Commit(), S_OK);
    }
    EXPECT_LT(engine->packed_bytes(), std::size_t{64} * 1024);
    for (int i = 0; i < 25; ++i)
        ASSERT_TRUE(SUCCEEDED(engine->Undo()));
    EXPECT_EQ(doc->state, long_text(20000));
}

TEST_F(Engine, NewCommitAfterUndoDropsTheRedoEntries)
{
    engine->FullCommit();
    edit(1);
    edit(2);
    engine->Undo();
    engine->Undo();
    ASSERT_EQ(edit(5), S_OK);
    EXPECT_EQ(jsons(), (std::vector<std::u16string>{state(0), state(5)}));
    EXPECT_EQ(engine->pointer(), 1);
    EXPECT_EQ(can_redo(), 0);
}

TEST_F(Engine, EmptySnapshotAppendsNothingButRedoEntriesAreGone)
{
    engine->FullCommit();
    edit(1);
    engine->Undo();
    ASSERT_EQ(can_redo(), 1);
    doc->answer_empty = true;
    EXPECT_EQ(engine->Commit(), S_OK);
    EXPECT_EQ(jsons(), std::vector<std::u16string>{state(0)});
    EXPECT_EQ(can_redo(), 0);
    doc->answer_empty = false;
    doc->answer_nothing = true;  // no text at all behaves alike
    EXPECT_EQ(engine->Commit(), S_OK);
    EXPECT_EQ(engine->history_size(), 1u);
}

TEST_F(Engine, HistoryBoundDropsOneOldestEntryPerCommit)
{
    ASSERT_EQ(engine->put_UndoMax(3), S_OK);
    engine->FullCommit();
    for (int v = 1; v <= 3; ++v)
        edit(v);
    EXPECT_EQ(jsons(), (std::vector<std::u16string>{state(1), state(2), state(3)}));
    EXPECT_EQ(engine->pointer(), 2);
}

TEST_F(Engine, LoweredBoundKeepsThePresentLength)
{
    // Through either setter: each later commit appends one entry and drops one.
    for (HRESULT (CQCmdProc::*lower)(SHORT) : {&CQCmdProc::SetMaxCommands, &CQCmdProc::put_UndoMax}) {
        SetUp();
        engine->FullCommit();
        for (int v = 1; v <= 3; ++v)
            edit(v);
        ASSERT_EQ((engine.get()->*lower)(1), S_OK);
        EXPECT_EQ(engine->history_size(), 4u);  // untouched until the next commit
        edit(4);
        EXPECT_EQ(jsons(), (std::vector<std::u16string>{state(1), state(2), state(3), state(4)}));
        edit(5);
        EXPECT_EQ(jsons(), (std::vector<std::u16string>{state(2), state(3), state(4), state(5)}));
        EXPECT_EQ(engine->pointer(), 3);
    }
}

TEST_F(Engine, NegativeBoundKeepsTheHistoryEmpty)
{
    EXPECT_EQ(engine->Init(-1, 0, 0), S_OK);
    EXPECT_EQ(engine->history_size(), 0u);
    EXPECT_EQ(engine->pointer(), -1);
    edit(1);
    EXPECT_EQ(engine->history_size(), 0u);
    engine->SetMaxCommands(-5);
    EXPECT_EQ(engine->FullCommit(), S_OK);
    EXPECT_EQ(engine->history_size(), 0u);
    EXPECT_EQ(engine->pointer(), -1);
    SHORT max = 0;
    engine->get_UndoMax(&max);
    EXPECT_EQ(max, -5);
}

TEST_F(Engine, InitResetsEverythingAndTakesAJsonBackup)
{
    engine->SetSemapho(1);
    engine->Revoke();
    engine->SetSemapho(1);
    engine->SetReference();
    edit(1);
    EXPECT_EQ(engine->Init(10, 123, 456), S_OK);
    EXPECT_EQ(categories(), std::vector<std::u16string>{u"jsonbackup"});
    SHORT max = 0;
    EXPECT_EQ(engine->GetMaxCommands(&max), S_OK);
    EXPECT_EQ(max, 10);
    LONG v = -1;
    engine->IsSemapho(&v);
    EXPECT_EQ(v, 0);
}

struct UndoMaxCase {
    SHORT value;
    HRESULT hr;
    SHORT after;
};

TEST_F(Engine, PutUndoMaxAcceptsOneTo2048)
{
    const UndoMaxCase cases[] = {{1, S_OK, 1},      {2048, S_OK, 2048},    {2049, S_FALSE, 26},
                                 {-1, S_FALSE, 26}, {-32768, S_FALSE, 26}, {26, S_OK, 26}};
    for (const auto& c : cases) {
        engine->SetMaxCommands(26);
        EXPECT_EQ(engine->put_UndoMax(c.value), c.hr) << c.value;
        SHORT now = 0;
        engine->get_UndoMax(&now);
        EXPECT_EQ(now, c.after) << c.value;
    }
    const UndoMaxCase backups[] = {{1, S_OK, 1}, {2048, S_OK, 2048}, {0, S_FALSE, 2048}, {2049, S_FALSE, 2048}};
    SHORT count = 0;
    engine->get_FileBackupCount(&count);
    EXPECT_EQ(count, 25);
    for (const auto& c : backups) {
        EXPECT_EQ(engine->put_FileBackupCount(c.value), c.hr) << c.value;
        engine->get_FileBackupCount(&count);
        EXPECT_EQ(count, c.after);
    }
}

TEST_F(Engine, UndoMaxZeroSwitchesRecordingOffAndBackOn)
{
    engine->FullCommit();
    edit(1);
    EXPECT_EQ(engine->put_UndoMax(0), S_FALSE);
    EXPECT_EQ(engine->history_size(), 0u);
    EXPECT_EQ(engine->pointer(), -1);
    EXPECT_EQ(edit(2), S_OK);  // recorded nowhere
    EXPECT_EQ(engine->history_size(), 0u);
    HRESULT hr;
    EXPECT_EQ(can_undo(&hr), 0);
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(can_redo(&hr), 0);
    EXPECT_EQ(hr, S_OK);

    doc->state = state(7);
    EXPECT_EQ(engine->put_UndoMax(1), S_OK);  // a full snapshot at once
    EXPECT_EQ(categories(), std::vector<std::u16string>{u"all"});
    EXPECT_EQ(jsons(), std::vector<std::u16string>{state(7)});
    EXPECT_EQ(engine->put_UndoMax(5), S_OK);  // not from 0: no snapshot
    EXPECT_EQ(engine->history_size(), 1u);
}

TEST_F(Engine, GuardCounterHoldsCommitsBack)
{
    engine->FullCommit();
    LONG busy = -1;
    EXPECT_EQ(engine->SetSemapho(0), S_OK);  // at 0 it stays 0
    EXPECT_EQ(engine->IsSemapho(&busy), S_FALSE);
    EXPECT_EQ(busy, 0);

    engine->SetSemapho(1);
    engine->SetSemapho(1);
    EXPECT_EQ(edit(1), S_OK);  // answered S_OK, nothing recorded
    EXPECT_EQ(engine->history_size(), 1u);
    engine->SetSemapho(0);
    EXPECT_EQ(engine->IsSemapho(&busy), S_FALSE);
    EXPECT_EQ(busy, 1);
    edit(1);
    EXPECT_EQ(engine->history_size(), 1u);
    engine->SetSemapho(0);
    EXPECT_EQ(edit(1), S_OK);
    EXPECT_EQ(engine->history_size(), 2u);
}

TEST_F(Engine, RevokeCancelsOneCommitAndResetsTheNesting)
{
    engine->FullCommit();
    engine->SetSemapho(1);
    engine->SetSemapho(1);
    doc->state = state(3);
    EXPECT_EQ(engine->Revoke(), S_OK);
    LONG busy = -1;
    engine->IsSemapho(&busy);
    EXPECT_EQ(busy, 0);
    EXPECT_EQ(engine->Commit(), S_OK);  // only clears the revoked flag
    EXPECT_EQ(engine->history_size(), 1u);
    EXPECT_EQ(engine->Commit(), S_OK);
    EXPECT_EQ(engine->history_size(), 2u);
    EXPECT_EQ(engine->RollBack(), S_OK);
    EXPECT_EQ(edit(4), S_OK);
    EXPECT_EQ(engine->history_size(), 2u);
}

TEST_F(Engine, CategoriesOfCommitCateg)
{
    EXPECT_EQ(engine->CommitCateg(2), S_OK);
    EXPECT_EQ(engine->CommitCateg(1), S_OK);
    EXPECT_EQ(engine->CommitCateg(0), S_OK);
    const auto before = doc->log.size();
    EXPECT_EQ(engine->CommitCateg(3), S_FALSE);
    EXPECT_EQ(engine->CommitCateg(-1), S_FALSE);
    EXPECT_EQ(doc->log.size(), before);  // nothing asked
    EXPECT_EQ(categories(), (std::vector<std::u16string>{u"form", u"jsonbackup", u"all"}));
    EXPECT_EQ(engine->Undo(), S_OK);     // restores "jsonbackup"
    EXPECT_EQ(engine->Undo(), S_FALSE);  // restores "form"
    EXPECT_EQ(doc->log.back().kind, u"POST");
    EXPECT_EQ(doc->log.back().category, u"form");
}

TEST_F(Engine, CommitsDuringUndoAndRedoRecordNothing)
{
    engine->FullCommit();
    edit(1);
    edit(2);
    // The document commits while it rebuilds itself, as a real one does through its views.
    doc->on_post = [&] { EXPECT_EQ(engine->Commit(), S_OK); };
    EXPECT_EQ(engine->Undo(), S_OK);
    EXPECT_EQ(engine->Redo(), S_OK);
    EXPECT_EQ(engine->history_size(), 3u);
    EXPECT_EQ(engine->pointer(), 2);
}

TEST_F(Engine, CommitReenteredFromTheDocumentReturnsAtOnce)
{
    int nested = 0;
    doc->on_get = [&] {
        if (nested++ == 0) {
            EXPECT_EQ(engine->Commit(), S_OK);
            LONG v = -1;
            EXPECT_EQ(engine->CanUndo(&v), S_OK);  // a commit is running
            EXPECT_EQ(v, 0);
        }
    };
    EXPECT_EQ(engine->FullCommit(), S_OK);
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(engine->history_size(), 1u);
}

TEST_F(Engine, FailedSnapshotIsReportedAndChangesNothing)
{
    engine->FullCommit();
    edit(1);
    engine->Undo();
    doc->get_result = E_ACCESSDENIED;
    EXPECT_EQ(edit(2), E_ACCESSDENIED);
    EXPECT_EQ(engine->FullCommit(), E_ACCESSDENIED);
    EXPECT_EQ(jsons(), (std::vector<std::u16string>{state(0), state(1)}));  // redo entry kept
    EXPECT_EQ(can_redo(), 1);

    auto lone = CQCmdProc::make();
    EXPECT_EQ(lone->FullCommit(), E_NOINTERFACE);  // no document attached
    EXPECT_EQ(lone->history_size(), 0u);
}

TEST_F(Engine, FailedUndoOrRedoCanBeTriedAgain)
{
    engine->FullCommit();
    edit(1);
    edit(2);
    doc->post_result = E_UNEXPECTED;
    EXPECT_EQ(engine->Undo(), E_UNEXPECTED);
    EXPECT_EQ(engine->pointer(), 2);
    EXPECT_EQ(can_undo(), 1);
    EXPECT_EQ(doc->state, state(2));
    doc->post_result = S_OK;
    EXPECT_EQ(engine->Undo(), S_OK);
    EXPECT_EQ(doc->state, state(1));

    doc->post_result = E_FAIL;
    EXPECT_EQ(engine->Redo(), E_FAIL);
    EXPECT_EQ(engine->pointer(), 1);
    doc->post_result = S_OK;
    EXPECT_EQ(engine->Redo(), S_OK);
    EXPECT_EQ(doc->state, state(2));

    // A detached document: no JSON face to hand the snapshot to.
    engine->put_Document(nullptr);
    EXPECT_EQ(engine->Undo(), E_NOINTERFACE);
    EXPECT_EQ(engine->Recover(), E_NOINTERFACE);
    EXPECT_EQ(engine->pointer(), 2);
    LONG ref = -1;
    engine->IsReference(&ref);
    EXPECT_EQ(ref, 0);
}

// The document stays where it was when it refuses a snapshot. Were the pointer left on the
// older entry, the next commit would discard the entry of the state the user edited from, and
// undoing that edit would skip past it.
TEST_F(Engine, AnEditAfterAFailedUndoIsUndoneToTheStateItWasMadeFrom)
{
    engine->FullCommit();
    edit(1);
    edit(2);
    doc->post_result = E_UNEXPECTED;
    EXPECT_EQ(engine->Undo(), E_UNEXPECTED);
    doc->post_result = S_OK;
    edit(3);
    EXPECT_EQ(engine->history_size(), 4u);
    EXPECT_EQ(engine->Undo(), S_OK);
    EXPECT_EQ(doc->state, state(2));
    EXPECT_EQ(engine->Undo(), S_OK);
    EXPECT_EQ(doc->state, state(1));
}

// An action changes the document between the guard going up and its commit. The entry the
// document was saved at is found again by undo and redo: standing there, the document is as saved
// and has nothing to save; anywhere else it has.
class SavedEntry : public Engine {
protected:
    void opened()
    {
        doc->state = state(0);
        ASSERT_EQ(engine->FullCommit(), S_OK);
        doc->dirty = false;
    }
    void action(int v)
    {
        engine->SetSemapho(1);
        doc->state = state(v);
        doc->dirty = true;
        engine->SetSemapho(0);
        ASSERT_EQ(engine->Commit(), S_OK);
    }
    void save() { doc->dirty = false; }
};

TEST_F(SavedEntry, UndoBackToTheOpenedStateLeavesNothingToSave)
{
    opened();
    action(1);
    action(2);
    ASSERT_EQ(engine->Undo(), S_OK);
    EXPECT_TRUE(doc->dirty) << "one action still differs from the file";
    ASSERT_EQ(engine->Undo(), S_FALSE);
    EXPECT_EQ(doc->state, state(0));
    EXPECT_FALSE(doc->dirty) << "as opened";
    EXPECT_EQ(doc->saved_with_clear_dirty, TRUE);
    ASSERT_EQ(engine->Redo(), S_OK);
    EXPECT_TRUE(doc->dirty);
}

TEST_F(SavedEntry, RedoBackToTheSavedStateLeavesNothingToSave)
{
    opened();
    action(1);
    save();
    ASSERT_EQ(engine->Undo(), S_FALSE);
    EXPECT_TRUE(doc->dirty) << "the opened state is no longer the file's";
    ASSERT_EQ(engine->Redo(), S_OK);
    EXPECT_FALSE(doc->dirty) << "as saved";
}

TEST_F(SavedEntry, TheSavedEntryDiscardedOrClearedIsNoPlaceToComeBackTo)
{
    opened();
    action(1);
    save();
    ASSERT_EQ(engine->Undo(), S_FALSE);
    action(3);  // the saved entry goes with the redo entries
    ASSERT_EQ(engine->Undo(), S_FALSE);
    EXPECT_TRUE(doc->dirty);
    ASSERT_EQ(engine->Redo(), S_OK);
    EXPECT_TRUE(doc->dirty);

    engine->ClearCommands();
    engine->FullCommit();
    action(4);
    ASSERT_EQ(engine->Undo(), S_FALSE);
    EXPECT_TRUE(doc->dirty) << "the document was never clean at any entry kept";
}

TEST_F(Engine, ClearCommandsEmptiesTheHistory)
{
    engine->FullCommit();
    edit(1);
    EXPECT_EQ(engine->ClearCommands(), S_OK);
    EXPECT_EQ(engine->history_size(), 0u);
    EXPECT_EQ(engine->pointer(), -1);
    HRESULT hr;
    EXPECT_EQ(can_undo(&hr), 0);
    EXPECT_EQ(hr, S_FALSE);
    EXPECT_EQ(can_redo(&hr), 0);
    EXPECT_EQ(hr, S_FALSE);
    EXPECT_EQ(engine->Undo(), S_FALSE);
    EXPECT_EQ(engine->Redo(), S_FALSE);
}

TEST_F(Engine, MenuTexts)
{
    auto undo_text = [&] {
        Bstr t;
        EXPECT_EQ(engine->GetUndoMenuStrings(t.put()), S_OK);
        return t.str();
    };
    auto redo_text = [&] {
        Bstr t;
        EXPECT_EQ(engine->GetRedoMenuStrings(t.put()), S_OK);
        return t.str();
    };
    EXPECT_EQ(undo_text(), u"元に戻せません(&U)\tCtrl+Z");
    EXPECT_EQ(redo_text(), u"やり直しできません(&R)\tCtrl+Y");
    engine->FullCommit();
    edit(1);
    EXPECT_EQ(engine->SetCommandName(1001), S_OK);  // the library's table names no commands
    EXPECT_EQ(undo_text(), u"元に戻す(&U) \tCtrl+Z");
    engine->Undo();
    EXPECT_EQ(undo_text(), u"元に戻せません(&U)\tCtrl+Z");
    EXPECT_EQ(redo_text(), u"やり直す(&R) \tCtrl+Y");
    EXPECT_EQ(engine->ClearCommandName(), S_OK);

    using revertix::BuildMenuText;
    using revertix::MenuKind;
    EXPECT_EQ(BuildMenuText(MenuKind::Undo, true, u"移動"), u"元に戻す(&U) 移動\tCtrl+Z");
    EXPECT_EQ(BuildMenuText(MenuKind::Redo, true, u"移動"), u"やり直す(&R) 移動\tCtrl+Y");
    EXPECT_EQ(BuildMenuText(MenuKind::Undo, false, u"移動"), u"元に戻せません(&U)\tCtrl+Z");
}

TEST_F(Engine, DocumentIsLentNotReferenced)
{
    const ULONG refs = doc->ref_count();
    IUnknown* lent = nullptr;
    EXPECT_EQ(engine->get_Document(&lent), S_OK);
    EXPECT_EQ(lent, static_cast<IQJson*>(doc.get()));
    EXPECT_EQ(doc->ref_count(), refs);
    engine->FullCommit();
    engine.reset();  // the engine does not release the document either
    EXPECT_EQ(doc->ref_count(), refs);
}

TEST_F(Engine, InertOperationsAnswerSOk)
{
    EXPECT_EQ(engine->Submit(nullptr, 1), S_OK);
    EXPECT_EQ(engine->Backup(), S_OK);
    EXPECT_EQ(engine->IncrementPointer(), S_OK);
    EXPECT_EQ(engine->SubmitCommand(CLSID_QCmd, 1, 2, nullptr), S_OK);
    EXPECT_EQ(engine->history_size(), 0u);
}

TEST_F(Engine, AnswersItsInterfacesOnly)
{
    ComPtr<IUnknown> unk;
    EXPECT_EQ(engine->QueryInterface(IID_IQCmdProc, unk.put_void()), S_OK);
    ComPtr<ISupportErrorInfo> errors;
    ASSERT_EQ(engine->QueryInterface(IID_ISupportErrorInfo, errors.put_void()), S_OK);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IQCmdProc), S_OK);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IQCmd), S_FALSE);
    // No version face and no JSON face of its own.
    const IID others[] = {IID_IQJson, IID_IQCmd, IID_IBackupObject, make_guid("AAAAF608-C384-46EC-9A96-5DF89C8AC9B1")};
    for (const IID& iid : others)
        EXPECT_EQ(engine->QueryInterface(iid, unk.put_void()), E_NOINTERFACE);
}

}  // namespace
