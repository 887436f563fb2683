#pragma once
// The file object library's user-visible texts.
#include <string>
#include <string_view>

namespace fileobject::strings {

inline std::u16string ChangedCopyQuestion(std::u16string_view name)
{
    return u"「" + std::u16string(name) + u"」が変更されました。変更したファイルをプロジェクトに取り込みますか?";
}

}  // namespace fileobject::strings
