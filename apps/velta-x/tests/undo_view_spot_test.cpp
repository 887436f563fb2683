// The cells an undo step changed on the current layer, found from the layer's text before and
// after the step: an object counts as changed only when its own text differs, not when a deletion
// elsewhere renumbered the nodes it stands on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "undo_view_spot.h"

namespace {

using Cells = std::vector<std::pair<long, long>>;

// Three nodes (column x, item row kid), two activities between them and a comment, written as the
// layer writes itself: compact, members in the order of their names.
const char16_t* const kLayer =
    u"{\"acts\":[{\"id\":1,\"n1\":0,\"n2\":1,\"name\":\"\u6398\u524a\"},{\"id\":2,\"n1\":1,\"n2\":2,\"name\":\"b\"}],"
    u"\"cmts\":[{\"kid\":5,\"text\":\"x\\\"}\",\"x1\":1,\"x2\":4}],\"name\":\"L\","
    u"\"nodes\":[{\"kid\":1,\"x\":10},{\"kid\":2,\"x\":20},{\"kid\":3,\"x\":30}],\"start_node\":-1}";

std::u16string edited(std::u16string_view from, std::u16string_view to)
{
    std::u16string text(kLayer);
    const auto at = text.find(from);
    EXPECT_NE(at, std::u16string::npos) << "the case's text is not in the layer";
    if (at != std::u16string::npos) text.replace(at, from.size(), to);
    return text;
}

Cells sorted(Cells cells)
{
    std::sort(cells.begin(), cells.end());
    return cells;
}

TEST(UndoViewSpot, TheChangedObjectsCellsComeFromTheLayersTextBeforeAndAfter)
{
    struct Case {
        const char* what;
        std::u16string after;
        Cells cells;  // sorted
    };
    const Case cases[] = {
        {"nothing changed", kLayer, {}},
        {"an activity renamed", edited(u"\"name\":\"b\"", u"\"name\":\"c\""), {{20, 2}, {30, 3}}},
        {"a node moved, with the activity on it",
         edited(u"{\"kid\":3,\"x\":30}", u"{\"kid\":3,\"x\":35}"),
         {{20, 2}, {35, 3}, {35, 3}}},
        // The first node and its activity deleted: the other activity's node numbers drop by
        // one, and it is not changed.
        {"a node deleted, the rest renumbered",
         std::u16string(u"{\"acts\":[{\"id\":2,\"n1\":0,\"n2\":1,\"name\":\"b\"}],"
                        u"\"cmts\":[{\"kid\":5,\"text\":\"x\\\"}\",\"x1\":1,\"x2\":4}],\"name\":\"L\","
                        u"\"nodes\":[{\"kid\":2,\"x\":20},{\"kid\":3,\"x\":30}],\"start_node\":-1}"),
         {{10, 1}, {10, 1}, {20, 2}}},
        {"a twin of an activity added",
         edited(u"],\"cmts\"", u",{\"id\":1,\"n1\":0,\"n2\":1,\"name\":\"\u6398\u524a\"}],\"cmts\""),
         {{10, 1}, {20, 2}}},
        {"a comment pushed right", edited(u"\"x1\":1,\"x2\":4", u"\"x1\":2,\"x2\":5"), {{2, 5}, {5, 5}}},
        {"an activity on a node the layer lacks",
         edited(u"\"n2\":2", u"\"n2\":9"),
         {{20, 2}}},
    };
    const auto before = veltax::ReadLayerObjects(kLayer);
    ASSERT_EQ(before.size(), 6u);
    for (const Case& c : cases)
        EXPECT_EQ(sorted(veltax::ChangedCells(before, veltax::ReadLayerObjects(c.after))), c.cells) << c.what;
    // Taken back the other way, a step that only added gives the cells the objects stood on.
    EXPECT_EQ(sorted(veltax::ChangedCells(veltax::ReadLayerObjects(cases[4].after), before)), (Cells{{10, 1}, {20, 2}}));
}

TEST(UndoViewSpot, ATextThatIsNotALayersGivesNoObjects)
{
    const std::u16string layer(kLayer);
    const std::u16string texts[] = {std::u16string(), layer.substr(0, layer.size() / 2), u"[1,2]",
                                    u"{\"nodes\":[{\"x\":1,\"kid\"}]}", layer + u"}", u"{\"acts\":[{\"n1\":\"0}]}"};
    for (std::size_t i = 0; i < std::size(texts); ++i)
        EXPECT_TRUE(veltax::ReadLayerObjects(texts[i]).empty()) << "text " << i;
}

}  // namespace
