// The item tree view, offscreen: filling with texts and images, expansion on demand, notices
// between views, label editing, drop positions, a drag as one undo step, the menu, the keys and
// activation with its host messages.
#include <QLineEdit>

#include "rostel_tree_view.h"
#include "tree_widget.h"
#include "view_fixture.h"

using namespace view_test;
using rostelpane::CRostelTreeView;

namespace {

class TreeViewTest : public ViewHost {
protected:
    ComPtr<IRostelTreeView> open(const RECT& rect = RECT{0, 0, 400, 400}, UINT id = kSiteId)
    {
        ComPtr<IRostelTreeView> view = host<IRostelTreeView>(CLSID_RostelTreeView, rect, id);
        EXPECT_TRUE(view);
        EXPECT_EQ(view->Init(), S_OK);
        EXPECT_EQ(view->Attach(doc_.get()), S_OK);
        platform::ui::pump_messages();
        return view;
    }
    static QTreeWidget* tree_of(IUnknown* view) { return CRostelTreeView::internal(view)->tree(); }
    static QTreeWidgetItem* node(IUnknown* view, IUnknown* item) { return CRostelTreeView::internal(view)->node_of(item); }
    static int image(IUnknown* view, IUnknown* item) { return CRostelTreeView::internal(view)->image_of(item); }
    // The tree's nodes as "name(children)" text, placeholders as "_".
    static std::string shown(QTreeWidgetItem* n)
    {
        auto* item = static_cast<rostelpane::NodeItem*>(n)->item;
        std::string out = item ? n->text(0).toStdString() : "_";
        if (n->childCount()) {
            out += "(";
            for (int i = 0; i < n->childCount(); ++i)
                out += (i ? "," : "") + shown(n->child(i));
            out += ")";
        }
        return out;
    }
    static std::string shown(IUnknown* view) { return shown(tree_of(view)->topLevelItem(0)); }
};

TEST_F(TreeViewTest, FillsWithTextsAndImagesAndExpandsACollapsedItemOnDemand)
{
    top_[0]->put_ShowChildren(0);
    top_[1]->put_URL(platform::Bstr(u"https://example.org/").get());
    const std::u16string long_name(5000, u'長');
    top_[2]->put_Name(platform::Bstr(long_name).get());
    auto view = open();
    EXPECT_EQ(shown(view.get()), "項目マスター(A(_),B," + utf8(long_name) + ")");  // shown whole
    EXPECT_EQ(image(view.get(), root_.get()), 0);
    EXPECT_EQ(image(view.get(), top_[0].get()), 3);  // collapsed
    EXPECT_EQ(image(view.get(), top_[1].get()), 5);  // leaf with an address
    EXPECT_EQ(image(view.get(), top_[2].get()), 1);
    ASSERT_EQ(doc_->put_Edit(top_[0].get()), S_OK);

    node(view.get(), top_[0].get())->setExpanded(true);
    EXPECT_EQ(shown(view.get()), "項目マスター(A(A1,A2),B," + utf8(long_name) + ")");
    LONG show = 0;
    top_[0]->get_ShowChildren(&show);
    EXPECT_EQ(show, 1);
    EXPECT_EQ(image(view.get(), top_[0].get()), 2);
}

}  // namespace
