// The stack the node walks run on: deep enough for a long chain, reused walk after walk, and a
// walk's failure reaches its caller.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "node_walks.h"

namespace schedra_test {
namespace {

// Recurses `depth` times with a frame of about 1 KB that the compiler cannot fold away.
int walk_stack_recurse(int depth)
{
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    if (depth == 0) return frame[0];
    return walk_stack_recurse(depth - 1) + (frame[0] & 1);
}

TEST(WalkStackTest, AWalkFarDeeperThanAThreadStackRunsAndTheNextOneToo)
{
    // About 50 MB of frames: far beyond an ordinary thread's stack.
    for (int round = 0; round < 2; ++round) {
        int result = -1;
        EXPECT_EQ(schedra::RunWalk([&] {
                      result = walk_stack_recurse(50000);
                      return S_OK;
                  }),
                  S_OK);
        EXPECT_EQ(result, 25000);
    }
}

TEST(WalkStackTest, NestedWalksRunInPlaceAndFailuresReachTheCaller)
{
    std::thread::id outer, inner;
    EXPECT_EQ(schedra::RunWalk([&] {
                  outer = std::this_thread::get_id();
                  return schedra::RunWalk([&] {
                      inner = std::this_thread::get_id();
                      return S_FALSE;
                  });
              }),
              S_FALSE);
    EXPECT_EQ(outer, inner);
    EXPECT_THROW(schedra::RunWalk([]() -> HRESULT { throw std::runtime_error("walk"); }), std::runtime_error);
    EXPECT_EQ(schedra::RunWalk([] { return E_ABORT; }), E_ABORT);
    // Each thread has a stack of its own.
    HRESULT other = E_FAIL;
    std::thread t([&] { other = schedra::RunWalk([] { return walk_stack_recurse(1000) == 500 ? S_OK : E_FAIL; }); });
    t.join();
    EXPECT_EQ(other, S_OK);
}

}  // namespace
}  // namespace schedra_test
