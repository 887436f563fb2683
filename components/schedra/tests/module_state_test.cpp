// What the library sets up once: its clipboard formats, its request lock and its button pens.
#include <platform/com/color.h>
#include <platform/gdi/api.h>
#include <platform/ui/clipboard.h>

#include <future>

#include "module_state.h"
#include "test_util.h"

namespace schedra_test {
namespace {

TEST(ModuleState, FormatsPensAndTheRequestLock)
{
    auto& state = schedra::module_state();
    EXPECT_EQ(&state, &schedra::module_state()) << "set up once";
    EXPECT_EQ(state.cf_velta2000, RegisterClipboardFormat(u"Velta2000.Document.1"));
    EXPECT_EQ(state.cf_veltax64, RegisterClipboardFormat(u"VeltaX64.Document.1"));
    EXPECT_NE(state.cf_velta2000, state.cf_veltax64);

    struct {
        HPEN pen;
        int color;
    } pens[] = {{state.btn_shadow_pen.get(), COLOR_BTNSHADOW}, {state.btn_highlight_pen.get(), COLOR_BTNHIGHLIGHT}};
    for (const auto& p : pens) {
        LOGPEN lp{};
        ASSERT_EQ(GetObject(p.pen, sizeof lp, &lp), static_cast<int>(sizeof lp));
        EXPECT_EQ(lp.lopnStyle, static_cast<UINT>(PS_SOLID));
        EXPECT_EQ(lp.lopnWidth.x, 1);
        EXPECT_EQ(lp.lopnColor, GetSysColor(p.color));
    }

    // A request that reaches a part taking the lock again does not stop itself; another thread
    // waits until the request is over.
    std::lock_guard outer(schedra::ModuleRequestLock());
    std::lock_guard inner(schedra::ModuleRequestLock());
    auto other = std::async(std::launch::async, [] { return schedra::ModuleRequestLock().try_lock(); });
    EXPECT_FALSE(other.get());
}

}  // namespace
}  // namespace schedra_test
