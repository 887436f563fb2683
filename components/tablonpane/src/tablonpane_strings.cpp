#include "tablonpane_strings.h"

#include <utility>

namespace tablonpane::strings {

std::u16string_view step_name(unsigned id)
{
    static constexpr std::pair<unsigned, std::u16string_view> kNames[] = {
        {40000, u"用紙のサイズ変更"},
        {40001, u"書式要素の選択"},
        {40002, u"書式要素の作成/追加"},
        {40003, u"書式要素の削除"},
        {40004, u"書式要素のグループ化"},
        {40005, u"書式要素の非グループ化"},
        {40006, u"書式要素の移動/変更"},
        {32778, u"書式要素を背面へ移動する\n背面へ移動"},
        {32779, u"書式要素を前面へ移動する\n前面へ移動"},
        {32780, u"書式要素を最背面へ移動する\n最背面へ移動"},
        {32781, u"書式要素を最前面へ移動する\n最前面へ移動"},
        {57635, u"切り取り"},
        {57637, u"張り付け"},
    };
    for (const auto& [key, text] : kNames)
        if (key == id) return text;
    return {};
}

}  // namespace tablonpane::strings
