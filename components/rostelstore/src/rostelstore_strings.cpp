/*
 * Builds the texts that depend on an argument, taking request statuses from common::json_status
 * except for the success text of two keys, which is assembled here.
 */
#include "rostelstore_strings.h"

#include <common/json_helpers.h>

namespace rostelstore::strings {

namespace {

// Digits and a minus sign are ASCII, so widening char by char is exact: 12 becomes u"12".
std::u16string number(int n)
{
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

}  // namespace

std::u16string ItemName(int n)
{
    return u"項目 " + number(n);
}

std::u16string ObjectMonikerName(int n)
{
    return u"Rostelのオブジェクト" + number(n);
}

std::u16string RequestSuccess(std::u16string_view kind, std::u16string_view key)
{
    // The match is exact and case-sensitive. "GET" with "all" gives "GET-[all]", the message and a
    // ":wbs" mark before the closing parenthesis.
    if (key == u"all" || key == u"jsonbackup")
        return std::u16string(kind) + u"-[" + std::u16string(key) + u"]処理が正常に実行されました(Velta-X64:wbs)";
    return common::json_status::Success(kind, key);
}

std::u16string RequestFailure(std::u16string_view kind, std::u16string_view key)
{
    return common::json_status::Failure(kind, key);
}

std::u16string RequestUndefined(std::u16string_view kind)
{
    return common::json_status::UndefinedClass(kind);
}

// The library's command names: the item command's menu texts by string id.
std::u16string CommandName(int nID)
{
    switch (nID) {
    case 1:
        return u"項目の追加";
    case 2:
        return u"項目の削除";
    case 3:
        return u"項目の編集";
    case 100:
        return u"項目の選択";
    default:
        return u"項目の操作";
    }
}

}  // namespace rostelstore::strings
