// The form view's undo history on real forms (the form library's own classes): the chain limit, redo dropped by a new
// action, nested actions, the host's undo engine taking over, deletions undone at their place, paper steps and the menu
// texts.
#include <common/testing/text.h>
#include <platform/com/object.h>
#include <platform/com/runtime.h>

#include <gtest/gtest.h>

#include <string>
#include <tablonstore/ids.h>
#include <vector>

#include "command.h"
#include "counting_engine.h"
#include "draw_objects.h"
#include "draw_object.h"
#include "tablon_document.h"

using platform::ComPtr;
using namespace tablonpane;

namespace {

// A view over a real form document: its selection, and how often it was told to redraw.
class TestView final : public CommandView {
public:
    TestView()
    {
        auto form = tablonstore::CTablonDocument::make();
        EXPECT_TRUE(form);
        EXPECT_EQ(form->QueryInterface(IID_ITablonDocument, doc.put_void()), S_OK);
    }
    ITablonDocument* command_document() override { return doc.get(); }
    std::vector<IUnknown*>& command_selection() override { return selection; }
    CCommandProcessor& command_history() override { return history; }
    void command_invalidate() override { ++invalidated; }
    void command_relayout() override { ++relayouts; }

    // A draw object of a kind appended to the form; borrowed (the list holds it).
    IUnknown* add(SHORT kind, LONG left = 0)
    {
        auto made = tablonstore::CQDrawObj::make();
        ComPtr<IQDrawObj> obj;
        EXPECT_EQ(made->QueryInterface(IID_IQDrawObj, obj.put_void()), S_OK);
        obj->put_Type(kind);
        RECT r{left, 0, left + 100, 100};
        obj->SetPosition(&r);
        IUnknown* raw = obj.detach();
        EXPECT_EQ(doc->Add(raw), S_OK);
        return raw;
    }
    SHORT index_of(IUnknown* obj)
    {
        SHORT index = -2;
        doc->GetIndex(obj, &index);
        return index;
    }
    SHORT count()
    {
        SHORT n = 0;
        doc->GetElemCount(&n);
        return n;
    }

    ComPtr<ITablonDocument> doc;
    std::vector<IUnknown*> selection;
    CCommandProcessor history;
    int invalidated = 0;
    int relayouts = 0;
};

// A step that writes what it replays into a log.
class LoggedStep final : public CCommand {
public:
    LoggedStep(int id, std::vector<std::string>* log) : CCommand(40006, kChanged), id_(id), log_(log) {}
    bool Undo() override
    {
        log_->push_back("undo " + std::to_string(id_));
        return true;
    }
    bool Redo() override
    {
        log_->push_back("redo " + std::to_string(id_));
        return true;
    }

private:
    int id_;
    std::vector<std::string>* log_;
};

class CommandTest : public testing::Test {
protected:
    void SetUp() override { CoInitialize(nullptr); }
    void TearDown() override { CoUninitialize(); }

    // One action of one logged step.
    static void commit_one(CCommandProcessor& history, int id, std::vector<std::string>* log)
    {
        history.Nest(true);
        history.Add(std::make_unique<LoggedStep>(id, log));
        history.Nest(false);
        history.Commit();
    }
};

TEST_F(CommandTest, KeepsTheNewestHundredChains)
{
    CCommandProcessor history;
    std::vector<std::string> log;
    for (int i = 0; i < 101; ++i)
        commit_one(history, i, &log);
    EXPECT_EQ(history.top(), 99);
    EXPECT_EQ(history.current(), 99);
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(history.Undo()) << i;
    EXPECT_FALSE(history.Undo());
    EXPECT_FALSE(history.CanUndo());
    EXPECT_EQ(log.front(), "undo 100");
    EXPECT_EQ(log.back(), "undo 1") << "the first chain was dropped";
}

TEST_F(CommandTest, ANewActionAfterUndoDropsTheRedoChains)
{
    for (const int chains : {3, 100}) {
        SCOPED_TRACE(chains);
        CCommandProcessor history;
        std::vector<std::string> log;
        for (int i = 0; i < chains; ++i)
            commit_one(history, i, &log);
        ASSERT_TRUE(history.Undo());
        ASSERT_TRUE(history.Undo());
        EXPECT_TRUE(history.CanRedo());
        commit_one(history, 1000, &log);
        EXPECT_FALSE(history.CanRedo());
        EXPECT_FALSE(history.Redo());
        EXPECT_EQ(history.top(), chains - 2);
        log.clear();
        ASSERT_TRUE(history.Undo());
        ASSERT_TRUE(history.Undo());
        EXPECT_EQ(log, (std::vector<std::string>{"undo 1000", "undo " + std::to_string(chains - 3)}));
    }
}

TEST_F(CommandTest, NestedActionsCommitAsOneChainReplayedInOrder)
{
    CCommandProcessor history;
    std::vector<std::string> log;
    history.Nest(true);
    history.Add(std::make_unique<LoggedStep>(1, &log));
    history.Nest(true);
    history.Add(std::make_unique<LoggedStep>(2, &log));
    history.Nest(false);
    history.Commit();  // still nested: records nothing
    EXPECT_FALSE(history.CanUndo());
    EXPECT_EQ(history.pending(), 2u);
    history.Add(std::make_unique<LoggedStep>(3, &log));
    history.Nest(false);
    history.Commit();
    EXPECT_EQ(history.top(), 0);
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(log, (std::vector<std::string>{"undo 3", "undo 2", "undo 1"}));
    log.clear();
    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(log, (std::vector<std::string>{"redo 1", "redo 2", "redo 3"}));
}

TEST_F(CommandTest, ACommitWhileReplayingOrLockedRecordsNothing)
{
    CCommandProcessor history;
    std::vector<std::string> log;
    history.SetSemapho();
    commit_one(history, 1, &log);
    history.ResetSemapho();
    history.Lock();
    commit_one(history, 2, &log);
    history.Unlock();
    EXPECT_FALSE(history.CanUndo());
    EXPECT_EQ(history.pending(), 0u);
}

TEST_F(CommandTest, WithTheHostsEngineEachCommitIsOneFullCommitAndNothingIsKept)
{
    TestView view;
    IUnknown* obj = view.add(4);
    auto engine = tablonpane_test::Engine::make();
    view.history.SetCmdProc(engine.get());
    ASSERT_TRUE(view.history.HasEngine());
    for (int i = 0; i < 2; ++i) {
        view.history.Nest(true);
        EXPECT_FALSE(view.history.Add(std::make_unique<CCommandDrawObj>(40006, kChanged, obj, &view)));
        view.history.Nest(false);
        view.history.SetCommandName(40006);
        view.history.Commit();
    }
    EXPECT_EQ(engine->full_commits, 2);
    EXPECT_EQ(view.history.pending(), 0u);
    EXPECT_FALSE(view.history.CanUndo());
    EXPECT_FALSE(view.history.CanRedo());
    EXPECT_FALSE(view.history.Undo());
    EXPECT_EQ(view.history.GetUndoMenuText(), u"元に戻せません(&U)\tCtrl+Z");
    EXPECT_EQ(view.history.GetRedoMenuText(), u"やり直しできません(&R)\tCtrl+Y");
    // A plain form document hands the history back.
    view.history.SetCmdProc(view.doc.get());
    EXPECT_FALSE(view.history.HasEngine());
}

// Deletes the object as the view does: a step owning it, then the list's reference dropped.
void delete_object(TestView& view, IUnknown* obj)
{
    view.history.Nest(true);
    view.history.Add(std::make_unique<CCommandDrawObj>(40003, kDeleted, obj, &view));
    obj->AddRef();
    ASSERT_EQ(view.doc->Remove(obj), S_OK);
    obj->Release();  // the reference the list handed over
    obj->Release();
    view.history.Nest(false);
    view.history.Commit();
}

TEST_F(CommandTest, ADeletionIsUndoneAtItsIndexOrAppendedWhenTheListIsShorter)
{
    TestView view;
    IUnknown* a = view.add(4, 0);
    IUnknown* b = view.add(4, 100);
    IUnknown* c = view.add(4, 200);
    delete_object(view, b);
    EXPECT_EQ(view.count(), 2);
    ASSERT_TRUE(view.history.Undo());
    EXPECT_EQ(view.index_of(b), 1);
    ASSERT_TRUE(view.history.Redo());
    EXPECT_EQ(view.index_of(b), -1);

    // The last object deleted, then the list shortened outside the history: put back at the end.
    ASSERT_TRUE(view.history.Undo());
    delete_object(view, c);
    IUnknown* taken = a;
    ASSERT_EQ(view.doc->Remove(taken), S_OK);
    taken->Release();
    ASSERT_EQ(view.count(), 1);
    ASSERT_TRUE(view.history.Undo());
    EXPECT_EQ(view.count(), 2);
    EXPECT_EQ(view.index_of(c), 1);
    EXPECT_GT(view.invalidated, 0);
}

TEST_F(CommandTest, AChangeStepSwapsTheObjectsState)
{
    TestView view;
    IUnknown* obj = view.add(4, 0);
    ComPtr<IQDrawObj> draw;
    ASSERT_EQ(obj->QueryInterface(IID_IQDrawObj, draw.put_void()), S_OK);
    view.history.Nest(true);
    view.history.Add(std::make_unique<CCommandDrawObj>(40006, kChanged, obj, &view));
    RECT moved{500, 500, 600, 600};
    draw->SetPosition(&moved);
    view.history.Nest(false);
    view.history.Commit();
    RECT r{};
    ASSERT_TRUE(view.history.Undo());
    draw->GetPosition(&r);
    EXPECT_EQ(r.left, 0);
    ASSERT_TRUE(view.history.Redo());
    draw->GetPosition(&r);
    EXPECT_EQ(r.left, 500);
}

TEST_F(CommandTest, APaperStepRestoresTheFormAndReportsTheWholeFormChanged)
{
    TestView view;
    view.add(4, 0);
    view.doc->put_PaperWidth(2970);
    view.doc->put_PaperHeight(2100);
    view.history.Nest(true);
    view.history.Add(std::make_unique<CCommandTablonstore>(&view));
    view.doc->SetAspect(2100, 2970, 0);
    view.history.Nest(false);
    view.history.Commit();
    EXPECT_EQ(view.history.GetUndoMenuText(), u"元に戻す(&U) 用紙のサイズ変更\tCtrl+Z");
    ASSERT_TRUE(view.history.Undo());
    LONG w = 0, h = 0;
    view.doc->get_PaperWidth(&w);
    view.doc->get_PaperHeight(&h);
    EXPECT_EQ(w, 2970);
    EXPECT_EQ(h, 2100);
    EXPECT_EQ(view.relayouts, 1);
    EXPECT_EQ(view.history.GetRedoMenuText(), u"やり直す(&R) 用紙のサイズ変更\tCtrl+Y");
    ASSERT_TRUE(view.history.Redo());
    view.doc->get_PaperWidth(&w);
    EXPECT_EQ(w, 2100);
}

TEST_F(CommandTest, MenuTextsNameTheChainsNewestStep)
{
    TestView view;
    IUnknown* obj = view.add(4);
    EXPECT_EQ(view.history.GetUndoMenuText(), u"元に戻せません(&U)\tCtrl+Z");
    view.history.Nest(true);
    view.history.Add(std::make_unique<CCommandDrawObj>(40001, kSelected, obj, &view));
    view.history.Nest(false);
    view.history.SetCommandName(40004);
    view.history.Commit();
    EXPECT_EQ(view.history.GetUndoMenuText(), u"元に戻す(&U) 書式要素のグループ化\tCtrl+Z");
    EXPECT_EQ(view.history.GetRedoMenuText(), u"やり直しできません(&R)\tCtrl+Y");
}

TEST_F(CommandTest, SelectionStepsTouchOnlyEditableObjects)
{
    TestView view;
    IUnknown* obj = view.add(4);
    ComPtr<IQDrawObj> draw;
    ASSERT_EQ(obj->QueryInterface(IID_IQDrawObj, draw.put_void()), S_OK);
    draw->put_WithEdit(1);
    CCommandDrawObj select(40001, kSelected, obj, &view);
    EXPECT_TRUE(select.Redo());
    EXPECT_EQ(view.selection, std::vector<IUnknown*>{obj});
    EXPECT_TRUE(select.Undo());
    EXPECT_TRUE(view.selection.empty());
    draw->put_WithEdit(0);
    EXPECT_FALSE(select.Redo());
    EXPECT_TRUE(view.selection.empty());
}

}  // namespace

namespace {

// One paper step, as the view records it: the form's aspect changed inside it.
void change_paper(TestView& view, LONG width, LONG height)
{
    view.history.Nest(true);
    view.history.Add(std::make_unique<CCommandTablonstore>(&view));
    view.doc->SetAspect(width, height, 0);
    view.history.Nest(false);
    view.history.Commit();
}

LONG left_of(IUnknown* object)
{
    ComPtr<IQDrawObj> draw;
    RECT r{-1, -1, -1, -1};
    if (object && SUCCEEDED(object->QueryInterface(IID_IQDrawObj, draw.put_void()))) draw->GetPosition(&r);
    return r.left;
}

// The form's object at a place of its list, as held by the form.
IUnknown* object_at(TestView& view, int index)
{
    IUnknown* found = nullptr;
    int at = 0;
    for_each_object(view.doc.get(), [&](IUnknown* object) {
        if (at++ == index) found = object;
    });
    return found;
}

}  // namespace

// The members of a group held out of the form's list are reloaded with the form by a paper step:
// the steps recorded before the grouping go on naming them. A move of the first box, a grouping
// of both boxes and a paper change, undone in turn, give the box its place back.
TEST_F(CommandTest, UndoingAPaperStepKeepsTheStepsOfAGroupsMembers)
{
    TestView view;
    IUnknown* a = view.add(4, 0);
    IUnknown* b = view.add(4, 200);
    ComPtr<IQDrawObj> draw_a;
    ASSERT_EQ(a->QueryInterface(IID_IQDrawObj, draw_a.put_void()), S_OK);
    view.history.Nest(true);
    view.history.Add(std::make_unique<CCommandDrawObj>(40006, kChanged, a, &view));
    RECT moved{500, 0, 600, 100};
    draw_a->SetPosition(&moved);
    view.history.Nest(false);
    view.history.Commit();

    // The grouping as the view makes it: the group takes both boxes, which leave the list.
    auto made = tablonstore::CQDrawObj::make();
    ComPtr<IQDrawObj> group;
    ASSERT_EQ(made->QueryInterface(IID_IQDrawObj, group.put_void()), S_OK);
    group->put_Type(15);
    RECT bounds{200, 0, 600, 100};
    group->SetPosition(&bounds);
    group->put_RemoveDoc(1);
    group->AddGroupMember(a);
    group->AddGroupMember(b);
    ComPtr<IUnknown> group_unknown;
    group->QueryInterface(IID_IUnknown, group_unknown.put_void());
    view.history.Nest(true);
    ASSERT_EQ(view.doc->Add(ComPtr<IUnknown>(group_unknown).detach()), S_OK);
    view.history.Add(std::make_unique<CCommandDrawObj>(40004, kGrouped, group_unknown.get(), &view));
    view.doc->RemoveGroup(group_unknown.get());
    view.history.Nest(false);
    view.history.Commit();
    group.reset();
    group_unknown.reset();
    ASSERT_EQ(view.count(), 1);

    change_paper(view, 2970, 2100);
    ASSERT_TRUE(view.history.Undo());  // the paper
    ASSERT_TRUE(view.history.Undo());  // the grouping: the reloaded boxes back in the list
    ASSERT_EQ(view.count(), 2);
    ASSERT_TRUE(view.history.Undo());  // the move, on the reloaded first box
    EXPECT_EQ(left_of(object_at(view, 0)), 0);
    EXPECT_EQ(left_of(object_at(view, 1)), 200);
    // And forward again: the move, the grouping and the paper.
    ASSERT_TRUE(view.history.Redo());
    EXPECT_EQ(left_of(object_at(view, 0)), 500);
    ASSERT_TRUE(view.history.Redo());
    ASSERT_TRUE(view.history.Redo());
    EXPECT_EQ(view.count(), 1);
    EXPECT_FALSE(view.history.CanRedo());
}

// A form that changed outside the history has objects the reloaded form cannot pair: undoing
// the paper step gives the old paper back and clears the history, whose steps would name objects
// that are gone.
TEST_F(CommandTest, APaperStepReloadingAFormOfOtherObjectsClearsTheHistory)
{
    TestView view;
    IUnknown* a = view.add(4, 0);
    delete_object(view, view.add(4, 200));
    view.doc->put_PaperWidth(2970);
    view.doc->put_PaperHeight(2100);
    change_paper(view, 2100, 2970);
    IUnknown* taken = a;
    ASSERT_EQ(view.doc->Remove(taken), S_OK);
    taken->Release();
    ASSERT_EQ(view.count(), 0);

    ASSERT_TRUE(view.history.Undo());
    LONG w = 0;
    view.doc->get_PaperWidth(&w);
    EXPECT_EQ(w, 2970);
    EXPECT_EQ(view.count(), 1);
    EXPECT_FALSE(view.history.CanUndo());
    EXPECT_FALSE(view.history.CanRedo());
    EXPECT_EQ(view.history.GetUndoMenuText(), u"元に戻せません(&U)\tCtrl+Z");
}
