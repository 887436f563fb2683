// Feeds arbitrary bytes to the display settings' stream reader over an object that already holds
// other settings: a refused load must leave it as it was, and an accepted one must leave a grid
// spacing and a zoom the view can use (10 to 200, 10 to 1000).
#include <platform/com/com_ptr.h>
#include <platform/com/runtime.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "fuzz_support.h"
#include "tablon_impl.h"

namespace {

using tablonpreset::CTablonImpl;

platform::ComPtr<CTablonImpl> sample()
{
    auto impl = CTablonImpl::make();
    impl->put_Grid(0);
    impl->put_Scale(250);
    impl->put_GridWidth(120);
    impl->put_GridHeight(30);
    return impl;
}

void write_seeds()
{
    auto impl = sample();
    const auto bytes = fuzz::saved(*static_cast<IPersistStreamInit*>(impl.get()));
    fuzz::write_seed("settings", 0, std::span<const std::uint8_t>(bytes));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CoInitialize(nullptr);
    fuzz::offer_seeds(write_seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    auto impl = sample();
    auto& persist = *static_cast<IPersistStreamInit*>(impl.get());
    if (FAILED(fuzz::load_keeps_state(persist, std::span<const std::uint8_t>(data + 1, size - 1)))) return 0;
    LONG width = 0, height = 0;
    SHORT scale = 0;
    impl->get_GridWidth(&width);
    impl->get_GridHeight(&height);
    impl->get_Scale(&scale);
    if (width < 10 || width > 200 || height < 10 || height > 200 || scale < 10 || scale > 1000) std::abort();
    return 0;
}
