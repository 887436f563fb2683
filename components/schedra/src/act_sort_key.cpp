#include "act_sort_key.h"

#include <algorithm>

namespace schedra {

void InsertActSortKey(std::vector<ActSortKey>& sorted, const ActSortKey& key)
{
    const auto at = std::find_if(sorted.begin(), sorted.end(), [&](const ActSortKey& k) { return k.keys >= key.keys; });
    sorted.insert(at, key);
}

}  // namespace schedra
