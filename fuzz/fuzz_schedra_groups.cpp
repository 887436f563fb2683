// Feeds arbitrary bytes to the readers of shared-node groups: the record (a count and pairs of
// layer and node indexes) and the JSON form, resolved through a document of two layers of three
// nodes each. The first byte picks the reader. Whatever the input, every member the group ends up
// with is a node of the document that names the group, and no member is listed twice.
#include <common/text_convert.h>
#include <platform/com/com_ptr.h>
#include <platform/com/object.h>
#include <platform/com/runtime.h>
#include <platform/ui/service.h>
#include <schedra/iplanwork.h>
#include <schedra/iprojlayers.h>
#include <schedra/not_implemented_faces.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "common_node.h"
#include "fuzz_schedra_document.h"
#include "fuzz_schedra_state.h"
#include "fuzz_support.h"
#include "fuzz_ui.h"
#include "proj_node.h"
#include "proj_nodes.h"

namespace {

using platform::ComPtr;

void check_members(schedra::CCommonNode& group)
{
    auto members = group.members();
    for (IUnknown* m : members) {
        ComPtr<IProjNode> node;
        ComPtr<IUnknown> named;
        if (!m || FAILED(m->QueryInterface(IID_IProjNode, node.put_void())) || !node) std::abort();
        node->get_CommonNode(named.put());
        if (named.get() != group.controlling_unknown()) std::abort();
    }
    std::sort(members.begin(), members.end());
    if (std::adjacent_find(members.begin(), members.end()) != members.end()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static const fuzz::ScratchFolder scratch("schedra_groups");
    scratch.use_private_registry();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static platform::ui::ScopedUiService ui(std::make_shared<fuzz::QuietUiService>());
    CoInitialize(nullptr);
    fuzz::offer_seeds([] {
        // Three members: a node of each layer and a second of the first, as count and index pairs,
        // and the same as the JSON form.
        const std::uint8_t record[] = {3, 0, 0, 0, 0, 0, 1, 0, 2, 0, 0, 0, 1, 0};
        fuzz::write_seed("group", 0, fuzz::Bytes(record));
        fuzz::write_seed("group-json", 1,
                         R"([{"layer":0,"node":0},{"layer":1,"node":2},{"layer":0,"node":1}])");
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::reset_schedra_state();
    const auto input = fuzz::split(data, size);
    if (!input) return 0;
    auto doc = fuzz::make_document(2, 3);
    auto group = schedra::CCommonNode::make();
    group->put_Document(static_cast<IPlanwork*>(doc.get()));
    if (input->first % 2 == 0) {
        group->Load(fuzz::stream_over(input->rest).get());
    } else {
        platform::Bstr text = platform::Bstr::adopt(common::Utf8ToBstr(fuzz::chars_of(input->rest)));
        group->SetJson(text.get());
    }
    check_members(*group);
    // Break the links between the group and its members, then the lists.
    for (IUnknown* m : std::vector<IUnknown*>(group->members()))
        ComPtr<IUnknown>(m).query<IProjNode>()->put_CommonNode(nullptr);
    group->RemoveAll(1);
    doc->clear();
    return 0;
}
