// Undo steps of 単入力 in the real program, started as the README starts it (the build's registry
// store, the shipped defaults) on the tests' small project of two activities: a click that only
// starts or ends a chain on a node that was there changes nothing, so it is no step of its own.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "network_run.h"

TEST(SingleInputStepsInTheProgram, StartingOrEndingAChainOnANodeIsNoStep)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = network_run::project_copy(home);
    // In a 1600 × 1000 window the project's nodes stand on item row 2 (y 297) at x 502, 591 and
    // 682. A right click beside the network switches to 単入力; a click on empty grid makes a node
    // there, the start of a chain (the one step here), and a second click on it ends the chain.
    // Then the last node of the project starts a chain and ends it again. One Ctrl+Z takes the
    // new node back; Ctrl+Y brings it again.
    network_run::run_on(home, file,
                        "click right 800,450\n"
                        "idle\n"
                        "click left 800,400\n"
                        "idle\n"
                        "click left 800,400\n"
                        "idle\n"
                        "click left 682,297\n"
                        "idle\n"
                        "click left 682,297\n"
                        "idle\n" +
                            network_run::export_json(home, "clicked") +
                            "key ctrl+z\n"
                            "idle\n" +
                            network_run::export_json(home, "undone") +
                            "key ctrl+y\n"
                            "idle\n" +
                            network_run::export_json(home, "redone"));
    const std::vector<std::pair<int, int>> project{{2, 2}, {7, 2}, {12, 2}};
    const auto clicked = network_run::node_cells(network_run::exported_layer(home, "clicked"));
    ASSERT_EQ(clicked.size(), 4u) << "the click on empty grid placed a node";
    EXPECT_EQ(network_run::node_cells(network_run::exported_layer(home, "undone")), project)
        << "the one undo takes back the node, not a click that changed nothing";
    EXPECT_EQ(network_run::node_cells(network_run::exported_layer(home, "redone")), clicked);
    EXPECT_EQ(network_run::act_count(network_run::exported_layer(home, "redone")), 2u);
}

// Escape in the name box of an activity just made ends the chain, as it does with no box open:
// the next click starts a new chain at a new node instead of drawing an activity back to it.
TEST(SingleInputStepsInTheProgram, EscapeInTheNameBoxEndsTheChain)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = network_run::project_copy(home);
    // 単入力 (a right click beside the network); a node at x 900, a second at x 1000 with the
    // activity between them and its name box, left with Escape; then a click at x 800.
    network_run::run_on(home, file,
                        "click right 800,450\n"
                        "idle\n"
                        "click left 900,400\n"
                        "idle\n"
                        "click left 1000,400\n"
                        "idle\n"
                        "key escape\n"
                        "idle\n"
                        "click left 800,400\n"
                        "idle\n" +
                            network_run::export_json(home, "clicked"));
    const auto layer = network_run::exported_layer(home, "clicked");
    ASSERT_TRUE(layer.is_object());
    EXPECT_EQ(network_run::node_cells(layer).size(), 6u) << "three nodes were made";
    EXPECT_EQ(network_run::act_count(layer), 3u) << "one activity was made, none after the Escape";
    for (const auto& act : layer["acts"]) {
        const auto& nodes = layer["nodes"];
        EXPECT_LE(nodes[act.value("n1", 0)].value("x", 0), nodes[act.value("n2", 0)].value("x", 0))
            << "an activity runs backwards: " << act.dump();
    }
}
