// The item command: undo and redo of adds, deletions, selections and chains; edit snapshots.
#include "rostel_cmd.h"
#include "test_util.h"

namespace rostel_test {
namespace {

// Makes commands directly, apart from the document's own edits, so that a test decides itself when
// Undo and Redo run.
class CmdTest : public DocumentTest {
protected:
    // The checks are EXPECT because gtest's ASSERT macros return without a value and do not
    // compile in a function that returns one.
    ComPtr<IQCmd> command(SHORT type, IRostel* target)
    {
        ComPtr<IQCmd> cmd;
        EXPECT_EQ(rostelstore::CRostelCmd::create_instance(nullptr, IID_IQCmd, cmd.put_void()), S_OK);
        EXPECT_EQ(cmd->InitFromID(type, type, target), S_OK);
        return cmd;
    }
    std::size_t history() const
    {
        LONG can = 0;
        engine()->CanUndo(&can);
        return static_cast<std::size_t>(can);
    }
};

TEST_F(CmdTest, ADeletionIsPutBackWhereItWas)
{
    // B stands in the middle, so a put-back at either end would show as a wrong order.
    auto kids = add_children(root().get(), {"A", "B", "C"});
    ComPtr<IQCmd> cmd = command(ROSTEL_CMD_DELETE, kids[1].get());
    platform::Bstr name;
    EXPECT_EQ(cmd->GetName(name.put()), S_OK);
    EXPECT_FALSE(utf8(name.get()).empty());

    // Starts the history afresh, so that the zero count below speaks for the replay alone.
    engine()->ClearCommands();
    engine()->Commit();  // one entry: a step recorded by the replay would make undo possible
    ASSERT_EQ(cmd->Redo(), S_OK);
    EXPECT_EQ(child_names(root().get()), (std::vector<std::string>{"A", "C"}));
    ASSERT_EQ(cmd->Undo(), S_OK);
    EXPECT_EQ(child_names(root().get()), (std::vector<std::string>{"A", "B", "C"}));
    // The replay recorded nothing of its own.
    EXPECT_EQ(history(), 0u);
    // Starts at 1, so the 0 below has to be written by IsReference.
    LONG reference = 1;
    engine()->IsReference(&reference);
    EXPECT_EQ(reference, 0);
    // Putting back an item that is in the tree does nothing.
    EXPECT_EQ(cmd->Undo(), S_FALSE);
    EXPECT_EQ(child_names(root().get()).size(), 3u);
}

TEST_F(CmdTest, AnAddIsTakenOutAndPutBackButTheRootStays)
{
    auto kids = add_children(root().get(), {"A", "B"});
    // The item is already in the tree when its add command is made, so the first replay is Undo.
    ComPtr<IQCmd> add = command(ROSTEL_CMD_ADD, kids[0].get());
    ASSERT_EQ(add->Undo(), S_OK);
    EXPECT_EQ(child_names(root().get()), (std::vector<std::string>{"B"}));
    // A comes back before B although B is the sole child at that moment; appending would give B,
    // A.
    ASSERT_EQ(add->Redo(), S_OK);
    EXPECT_EQ(child_names(root().get()), (std::vector<std::string>{"A", "B"}));

    ComPtr<IQCmd> add_root = command(ROSTEL_CMD_ADD, root().get());
    EXPECT_EQ(add_root->Undo(), S_FALSE);
    EXPECT_EQ(name_of(root().get()), "項目マスター");
}

TEST_F(CmdTest, APlaceThatNoLongerExistsPutsTheItemUnderTheEditItem)
{
    auto kids = add_children(root().get(), {"A", "B", "C"});
    add_children(kids[0].get(), {"A1"});
    // C is the third child, index 2. Once C and B are gone A alone is left, so that place is past
    // the end and C goes under the Edit item A, after A1.
    ComPtr<IQCmd> cmd = command(ROSTEL_CMD_DELETE, kids[2].get());
    ASSERT_EQ(cmd->Redo(), S_OK);
    ASSERT_EQ(doc_->Remove(kids[1].get(), FALSE), S_OK);
    // Set after the removal, because Remove moves the Edit item itself.
    ASSERT_EQ(doc_->put_Edit(kids[0].get()), S_OK);
    ASSERT_EQ(cmd->Undo(), S_OK);
    EXPECT_EQ(child_names(root().get()), (std::vector<std::string>{"A"}));
    EXPECT_EQ(child_names(kids[0].get()), (std::vector<std::string>{"A1", "C"}));
}

TEST_F(CmdTest, SelectionsAndChainsReplay)
{
    auto kids = add_children(root().get(), {"A", "B"});
    ComPtr<IQCmd> select = command(ROSTEL_CMD_SELECT, kids[1].get());
    // Undo of a selection selects the command's own target.
    ASSERT_EQ(select->Undo(), S_OK);
    EXPECT_EQ(edit_name(), "B");

    ComPtr<IQCmd> chain = command(ROSTEL_CMD_COMPOUND, root().get());
    ComPtr<IQCmd> first = command(ROSTEL_CMD_DELETE, kids[0].get());
    ComPtr<IQCmd> second = command(ROSTEL_CMD_SELECT, kids[1].get());
    // The links are set in both directions: the compound command is the head, then the deletion,
    // then the selection.
    chain->put_Next(first.get());
    first->put_Prev(chain.get());
    first->put_Next(second.get());
    second->put_Prev(first.get());
    ComPtr<IUnknown> last;
    EXPECT_EQ(chain->GetLastCommand(last.put()), S_OK);
    EXPECT_TRUE(same(last.get(), second.get()));
    // Moves the Edit item away from B, so that B at the end proves the selection was replayed.
    ASSERT_EQ(doc_->put_Edit(root().get()), S_OK);
    // A was never taken out, so the deletion has nothing to put back; the chain still answers S_OK
    // and A is not doubled.
    EXPECT_EQ(chain->Undo(), S_OK);
    EXPECT_EQ(child_names(root().get()).size(), 2u);
    EXPECT_EQ(chain->Redo(), S_OK);
    EXPECT_EQ(child_names(root().get()), (std::vector<std::string>{"B"}));
    EXPECT_EQ(edit_name(), "B");
    EXPECT_EQ(chain->InitFromName(nullptr, 0, nullptr), E_NOTIMPL);
}

TEST_F(CmdTest, AnEditKeepsASnapshotThatRecoverPutsBack)
{
    ComPtr<IRostel> item = make_item("Before");
    item->put_URL(bstr("https://example.org/").get());
    item->put_AutoActivate(1);
    ASSERT_EQ(doc_->Add(item.get(), FALSE), S_OK);
    // Making the command takes the snapshot: no Backup call follows, so this has to come before
    // the puts below.
    ComPtr<IQCmd> edit = command(ROSTEL_CMD_EDIT, item.get());
    item->put_Name(bstr("After").get());
    item->put_URL(nullptr);
    item->put_AutoActivate(2);
    item->put_ShowChildren(0);
    ASSERT_EQ(edit->Recover(), S_OK);
    EXPECT_EQ(name_of(item.get()), "Before");
    platform::Bstr url;
    item->get_URL(url.put());
    EXPECT_EQ(utf8(url.get()), "https://example.org/");
    SHORT auto_activate = 0;
    LONG show = 0;
    item->get_AutoActivate(&auto_activate);
    item->get_ShowChildren(&show);
    EXPECT_EQ(auto_activate, 1);
    // ShowChildren was not set before the snapshot; the 1 is what a new item starts with.
    EXPECT_EQ(show, 1);

    // Without InitFromID the command has no item to restore or to copy from, which is answered
    // with S_FALSE and not with an error.
    ComPtr<IQCmd> empty;
    ASSERT_EQ(rostelstore::CRostelCmd::create_instance(nullptr, IID_IQCmd, empty.put_void()), S_OK);
    EXPECT_EQ(empty->Recover(), S_FALSE);
    EXPECT_EQ(empty->Backup(), S_FALSE);
}

}  // namespace
}  // namespace rostel_test
