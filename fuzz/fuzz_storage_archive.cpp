// Reads arbitrary bytes through the object archive: strings, counts, arrays and object lists of
// one registered class that nests objects of its own.
#include <platform/archive.h>
#include <platform/storage.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// A node may name an object read earlier, itself or an ancestor, as its child: the archive's
// back-references make that possible, and shared ownership then holds the cycle forever. The
// suite's record classes hold no objects, so they form none; here every node made is noted
// and the children are dropped after each input.
class Node : public platform::Serializable {
public:
    static const platform::RuntimeClass& klass()
    {
        static const platform::RuntimeClass c{"CNode", 2 | platform::VERSIONABLE_SCHEMA, [] {
                                                  auto node = std::make_shared<Node>();
                                                  made().push_back(node);
                                                  return node;
                                              }};
        return c;
    }
    static std::vector<std::weak_ptr<Node>>& made()
    {
        static std::vector<std::weak_ptr<Node>> nodes;
        return nodes;
    }
    static void break_cycles()
    {
        for (const auto& weak : made())
            if (const auto node = weak.lock()) node->children.clear();
        made().clear();
    }
    const platform::RuntimeClass& runtime_class() const override { return klass(); }
    void serialize(platform::Archive& ar) override
    {
        ar.object_schema();
        name = ar.read_string();
        bytes = ar.read_byte_array();
        children = ar.read_object_list<Node>();
    }
    std::u16string name;
    std::vector<std::uint8_t> bytes;
    std::vector<std::shared_ptr<Node>> children;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    platform::ComPtr<IStream> s;
    if (FAILED(platform::create_memory_stream(data, size, s.put()))) return 0;
    platform::ArchiveClassRegistry classes;
    classes.add(Node::klass());
    try {
        platform::Archive ar(s.get(), platform::Archive::Mode::load, &classes);
        ar.read_count();
        ar.read_ansi_string();
        ar.read_string_list();
        ar.read_dword_array();
        ar.read_date_time_span();
        ar.read_object_list<Node>();
    } catch (const platform::ArchiveException&) {
    }
    Node::break_cycles();
    return 0;
}
