// The program lock: one whole operation at a time, none before start-up made it usable or after
// shut-down, and none entered again from inside another.
#include <gtest/gtest.h>

#include "program_lock.h"

using apps_common::g_csGlobal;
using apps_common::GlobalOperation;

TEST(ProgramLock, OneOperationAtATimeAndOnlyWhileUsable)
{
    g_csGlobal.Delete();
    EXPECT_FALSE(GlobalOperation().entered());  // before start-up

    g_csGlobal.Initialize();
    {
        GlobalOperation outer;
        EXPECT_TRUE(outer.entered());
        EXPECT_TRUE(g_csGlobal.IsBusy());
        EXPECT_FALSE(GlobalOperation().entered());  // as from a message loop inside the first
    }
    EXPECT_FALSE(g_csGlobal.IsBusy());
    EXPECT_TRUE(GlobalOperation().entered());  // the next one runs once the first left

    g_csGlobal.Delete();
    EXPECT_FALSE(GlobalOperation().entered());  // after shut-down
}
