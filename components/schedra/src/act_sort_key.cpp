#include "act_sort_key.h"

#include <algorithm>

namespace schedra {

void InsertActSortKey(std::vector<ActSortKey>& sorted, const ActSortKey& key)
{
    const auto at = std::find_if(sorted.begin(), sorted.end(), [&](const ActSortKey& k) { return k.keys >= key.keys; });
    sorted.insert(at, key);
}

void SortActKeys(std::vector<ActSortKey>& records)
{
    // Later records go before equal ones: reversed, a stable sort keeps them so.
    std::reverse(records.begin(), records.end());
    std::stable_sort(records.begin(), records.end(),
                     [](const ActSortKey& a, const ActSortKey& b) { return a.keys < b.keys; });
}

}  // namespace schedra
