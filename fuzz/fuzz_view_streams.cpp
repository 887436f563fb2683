// Feeds arbitrary bytes to the stream readers of the view controls as a host's saved page hands
// them back: the network view's record (version and extent) and the item views' records (version,
// extent and their display properties) of the tree, the list and the document list, and the
// outline view's record (version and extent). The first byte picks the control. A refused record must leave the control as it was; a record that is
// taken must come back the same when the control writes it and reads it again.
#include <platform/com/com_ptr.h>
#include <platform/com/runtime.h>
#include <platform/ui/service.h>

#include <QApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "fuzz_support.h"
#include "fuzz_ui.h"
#include "outline_view.h"
#include "proj_view.h"
#include "rostel_list_view.h"
#include "rostel_tree_view.h"
#include "rostelstore_list.h"

namespace {

using platform::ComPtr;

template <typename Control> ComPtr<IPersistStreamInit> new_control()
{
    ComPtr<IPersistStreamInit> persist;
    if (FAILED(platform::create_class_instance<Control>(nullptr, IID_IPersistStreamInit, persist.put_void())) ||
        !persist)
        std::abort();
    persist->InitNew();
    return persist;
}

template <typename Control> void read_control(fuzz::Bytes bytes)
{
    auto control = new_control<Control>();
    const HRESULT hr = fuzz::load_keeps_state(*control, bytes);
    if (FAILED(hr)) return;
    const auto written = fuzz::saved(*control);
    auto again = new_control<Control>();
    if (FAILED(again->Load(fuzz::stream_over(written).get())) || fuzz::saved(*again) != written) std::abort();
}

template <typename Control> void write_seed(const char* name, std::uint8_t selector)
{
    auto control = new_control<Control>();
    fuzz::write_seed(name, selector, fuzz::Bytes(fuzz::saved(*control)));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static const fuzz::ScratchFolder scratch("view_streams");
    scratch.use_private_registry();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication app(*argc, *argv);
    static platform::ui::ScopedUiService ui(std::make_shared<fuzz::QuietUiService>());
    CoInitialize(nullptr);
    fuzz::offer_seeds([] {
        write_seed<arrowpane::CProjView>("network-view", 0);
        write_seed<rostelpane::CRostelTreeView>("tree-view", 1);
        write_seed<rostelpane::CRostelListView>("list-view", 2);
        write_seed<rostelpane::CRostelstoreList>("document-list", 3);
        write_seed<treepane::COutlineView>("outline-view", 4);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto input = fuzz::split(data, size);
    if (!input) return 0;
    switch (input->first % 5) {
    case 0:
        read_control<arrowpane::CProjView>(input->rest);
        break;
    case 1:
        read_control<rostelpane::CRostelTreeView>(input->rest);
        break;
    case 2:
        read_control<rostelpane::CRostelListView>(input->rest);
        break;
    case 3:
        read_control<rostelpane::CRostelstoreList>(input->rest);
        break;
    default:
        read_control<treepane::COutlineView>(input->rest);
        break;
    }
    return 0;
}
