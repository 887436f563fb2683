// Reads arbitrary bytes through the object archive: strings, counts, arrays and object lists of
// one registered class that nests objects of its own.
#include <platform/archive.h>
#include <platform/storage.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "fuzz_support.h"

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
        if (ar.is_storing()) {  // only for the seeds
            ar.write_string(name);
            ar.write_byte_array(bytes);
            ar.write_object_list(children);
            return;
        }
        ar.object_schema();
        name = ar.read_string();
        bytes = ar.read_byte_array();
        children = ar.read_object_list<Node>();
    }
    std::u16string name;
    std::vector<std::uint8_t> bytes;
    std::vector<std::shared_ptr<Node>> children;
};

// The seeds: the fields the target reads in its order, with a list of two nodes, the second
// holding a child and the first again (a back-reference).
void write_seeds()
{
    platform::ComPtr<IStream> s;
    if (FAILED(platform::create_memory_stream(nullptr, 0, s.put()))) std::abort();
    platform::ArchiveClassRegistry classes;
    classes.add(Node::klass());
    auto first = std::make_shared<Node>(), second = std::make_shared<Node>();
    first->name = u"基礎";
    first->bytes = {1, 2, 3};
    second->name = u"躯体";
    second->children = {std::make_shared<Node>(), first};
    {
        platform::Archive ar(s.get(), platform::Archive::Mode::store, &classes);
        ar.write_count(3);
        ar.write_ansi_string("name");
        ar.write_string_list({u"a", u"工程"});
        const std::uint32_t values[] = {1, 0xFFFFFFFF};
        ar.write_dword_array(values);
        ar.write_date_time_span({});
        ar.write_object_list(std::vector<std::shared_ptr<Node>>{first, second});
        ar.close();
    }
    second->children.clear();
    const auto bytes = fuzz::contents(s.get());
    std::ofstream(std::filesystem::path(fuzz::seed_folder()) / "archive", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::offer_seeds(write_seeds);
    return 0;
}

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
