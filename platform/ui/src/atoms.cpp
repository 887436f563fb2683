// The process-wide atom table behind registered window messages and clipboard formats: the
// same name (compared without case, as atoms are) always answers the same number.
#include <map>
#include <vector>

#include "internal.h"

namespace platform::ui::detail {

namespace {

std::u16string fold(std::u16string_view s)
{
    std::u16string r(s);
    for (auto& c : r)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    return r;
}

struct Atoms {
    std::map<std::u16string, UINT> by_name;
    std::vector<std::u16string> names;  // index = atom - 0xC000
};
Atoms& atoms()
{
    static Atoms a;
    return a;
}

}  // namespace

UINT register_atom(std::u16string_view name)
{
    auto& a = atoms();
    const std::u16string key = fold(name);
    if (auto it = a.by_name.find(key); it != a.by_name.end()) return it->second;
    if (a.names.size() >= 0x3FFF) return 0;  // the atom range 0xC000..0xFFFF is full
    const UINT atom = 0xC000 + static_cast<UINT>(a.names.size());
    a.names.emplace_back(name);
    a.by_name.emplace(key, atom);
    return atom;
}

std::u16string atom_name(UINT atom)
{
    auto& a = atoms();
    if (atom < 0xC000 || atom - 0xC000 >= a.names.size()) return {};
    return a.names[atom - 0xC000];
}

}  // namespace platform::ui::detail
