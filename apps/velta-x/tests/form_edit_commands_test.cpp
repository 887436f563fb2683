// The print-form pane's editing table on the real form view control (the build's registered one),
// attached to the sample project's own print form: each command is enabled by what the control
// answers for the selection and acts on the form, each is one step of the project's undo engine,
// and the formatting of several selected elements through the selection record stays one step.
#include <common/json_face.h>
#include <platform/com/memory.h>

#include <gtest/gtest.h>

#include <string>
#include <tablonstore/iqdrawobj.h>
#include <tablonstore/itablondocument.h>
#include <vector>

#include "tablon_view.h"
#include "velta_view.h"
#include "view_fixture.h"

using namespace veltax_test;
using platform::ComPtr;
namespace cmd = veltax::tablon_cmd;

namespace {

class FormEditCommandsTest : public ViewHostTest {
protected:
    void TearDown() override
    {
        pane_.reset();
        ViewHostTest::TearDown();
    }
    veltax::CTablonView& pane()
    {
        if (!pane_) {
            pane_ = std::make_unique<veltax::CTablonView>();
            EXPECT_TRUE(pane_->Create(frame_, u"form", 0xE952, platform::frame::DOCK_BOTTOM, {}, false));
        }
        return *pane_;
    }
    ITablonView* control() { return pane().Control(); }
    platform::frame::CommandUI update(UINT id)
    {
        platform::frame::CommandUI ui(id);
        pane().dispatch_own(id, platform::frame::CommandCode::update, &ui);
        return ui;
    }
    bool enabled(UINT id)
    {
        const auto ui = update(id);
        return ui.enable_set() && ui.enabled();
    }
    void run(UINT id) { pane().dispatch_own(id, platform::frame::CommandCode::command, nullptr); }

    ComPtr<ITablonDocument> form()
    {
        ComPtr<ITablonDocument> out;
        if (project()) project()->QueryInterface(IID_ITablonDocument, out.put_void());
        return out;
    }
    std::u16string form_json()
    {
        ComPtr<IQJson> json;
        platform::Bstr text;
        if (auto f = form(); f && SUCCEEDED(f->QueryInterface(IID_IQJson, json.put_void())) && json)
            json->GetJson(text.put());
        return text.str();
    }
    SHORT selected()
    {
        SHORT n = -1;
        control()->get_SelCount(&n);
        return n;
    }
    SHORT objects()
    {
        SHORT n = -1;
        form()->GetElemCount(&n);
        return n;
    }
    RECT position_of_selected(SHORT i)
    {
        IUnknown* obj = nullptr;
        RECT r{};
        ComPtr<IQDrawObj> draw;
        if (control()->Selections(i, &obj) == S_OK && obj &&
            SUCCEEDED(obj->QueryInterface(IID_IQDrawObj, draw.put_void())))
            draw->GetPosition(&r);
        return r;
    }
    // The program's Undo, as the schedule's view answers it: the project's engine steps back.
    SHORT index_of_selected(SHORT i)
    {
        IUnknown* obj = nullptr;
        SHORT at = -2;
        if (control()->Selections(i, &obj) == S_OK && obj) form()->GetIndex(obj, &at);
        return at;
    }
    void undo()
    {
        command(veltax::ID_EDIT_UNDO);
        platform::ui::pump_messages();
    }

    std::unique_ptr<veltax::CTablonView> pane_;
};

TEST_F(FormEditCommandsTest, EachCommandActsOnTheProjectsFormAsOneStepOfItsEngine)
{
    open_sample();
    ASSERT_NE(project(), nullptr);
    ASSERT_NE(control(), nullptr) << "the registered control";
    ASSERT_TRUE(form());
    const std::u16string first = form_json();
    ASSERT_FALSE(first.empty());
    const SHORT count = objects();
    ASSERT_GT(count, 3);

    // Nothing selected: the editing commands wait for a selection.
    for (UINT id : {cmd::kDelete, cmd::kGroup, cmd::kUngroup, cmd::kMoveBack, cmd::kMoveToFront, cmd::kLayoutFirst,
                    cmd::kFitSize})
        EXPECT_FALSE(enabled(id)) << id;
    EXPECT_TRUE(enabled(cmd::kSelectAll));

    run(cmd::kSelectAll);
    const SHORT all = selected();
    ASSERT_GT(all, 2);
    for (UINT id : {cmd::kDelete, cmd::kLayoutFirst, cmd::kLayoutLast, cmd::kGroup})
        EXPECT_TRUE(enabled(id)) << id;
    // Everything selected: no order to change.
    EXPECT_FALSE(enabled(cmd::kMoveBack));
    EXPECT_FALSE(enabled(cmd::kMoveToFront));
    EXPECT_EQ(update(cmd::kGroup).text(), u"グループ化(\x1e"
                                          u"G\x1fｸ)");

    // 左揃え: every selected element takes the left edge of the last one selected.
    run(cmd::kLayoutFirst);
    const LONG left = position_of_selected(all - 1).left;
    for (SHORT i = 0; i < all; ++i)
        EXPECT_EQ(position_of_selected(i).left, left) << i;
    const std::u16string aligned = form_json();
    EXPECT_NE(aligned, first);
    LONG can = 0;
    EXPECT_EQ(engine()->CanUndo(&can), S_OK);
    EXPECT_EQ(can, 1);

    // グループ化: one group, standing at the front of the form.
    run(cmd::kGroup);
    ASSERT_EQ(selected(), 1);
    const SHORT grouped = objects();
    EXPECT_LT(grouped, count);
    EXPECT_EQ(index_of_selected(0), grouped - 1);
    EXPECT_TRUE(enabled(cmd::kMoveBack));
    EXPECT_TRUE(enabled(cmd::kMoveToBack));
    EXPECT_FALSE(enabled(cmd::kMoveFront));
    EXPECT_FALSE(enabled(cmd::kMoveToFront));
    // 最背面へ移動, then 前面へ移動.
    run(cmd::kMoveToBack);
    EXPECT_EQ(index_of_selected(0), 0);
    run(cmd::kMoveFront);
    EXPECT_EQ(index_of_selected(0), 1);
    // The same item ungroups the single group, its members at its place.
    EXPECT_EQ(update(cmd::kGroup).text(), u"非グループ化(\x1e"
                                          u"G\x1fｸ)");
    EXPECT_TRUE(enabled(cmd::kGroup));
    run(cmd::kGroup);
    EXPECT_GT(selected(), 1);
    EXPECT_EQ(objects(), count);
    EXPECT_EQ(index_of_selected(0), 1);
    // 削除 of the members.
    ASSERT_TRUE(enabled(cmd::kDelete));
    run(cmd::kDelete);
    EXPECT_EQ(selected(), 0);
    EXPECT_LT(objects(), grouped);

    // The project's undo takes each command back, one at a time.
    undo();
    EXPECT_EQ(objects(), count) << "the deletion undone";
    EXPECT_EQ(selected(), 0) << "the elements were put back anew: none stays selected";
    undo();
    EXPECT_EQ(objects(), grouped) << "the ungrouping undone";
    undo();
    undo();
    undo();
    EXPECT_EQ(form_json(), aligned) << "the moves and the grouping undone";
    undo();
    EXPECT_EQ(form_json(), first) << "the alignment undone";
}

TEST_F(FormEditCommandsTest, FormattingEverySelectedElementIsOneStep)
{
    open_sample();
    ASSERT_NE(control(), nullptr);
    const std::u16string first = form_json();
    run(cmd::kSelectAll);
    ASSERT_GT(selected(), 2);
    // 文字のみ: no frame and no fill on every selected element.
    ASSERT_TRUE(enabled(cmd::kTextOnly));
    run(cmd::kTextOnly);
    ASSERT_NE(form_json(), first);
    undo();
    EXPECT_EQ(form_json(), first);
}

}  // namespace
