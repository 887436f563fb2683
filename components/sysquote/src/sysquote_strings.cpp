/*
 * Builds the texts that need more than a constant: message patterns filled with a name and a size,
 * and a readable sentence for a registry error code.
 */
#include "sysquote_strings.h"

#include <platform/registry.h>

namespace sysquote::strings {

namespace {

void replace_once(std::u16string& text, std::u16string_view code, std::u16string_view value)
{
    // Only the first occurrence is replaced, and a pattern without the code stays as it is.
    if (const auto at = text.find(code); at != std::u16string::npos) text.replace(at, code.size(), value);
}

std::u16string decimal(unsigned long value)
{
    std::u16string digits;
    for (const char c : std::to_string(value))
        digits += static_cast<char16_t>(c);
    return digits;
}

}  // namespace

std::u16string format_message(std::u16string_view pattern, std::u16string_view name, unsigned long size)
{
    std::u16string text(pattern);
    // The number goes in before the name, so a value name that itself contains "%lu" is shown as
    // it is. Digits cannot contain "%s", so the second step is not misled by the first.
    replace_once(text, u"%lu", decimal(size));
    replace_once(text, u"%s", name);
    return text;
}

std::u16string registry_error_text(long code)
{
    switch (static_cast<DWORD>(code)) {
    case ERROR_FILE_NOT_FOUND:
        return u"指定された値が見つかりません。";
    case ERROR_MORE_DATA:
        return u"データが読み込み領域より大きいため読み込めません。";
    case ERROR_ACCESS_DENIED:
        return u"アクセスが拒否されました。";
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return u"メモリが不足しています。";
    default:
        // Codes without a sentence of their own are shown as an unsigned decimal number.
        return u"レジストリの読み込みでエラーが発生しました（コード " + decimal(static_cast<unsigned long>(code)) +
               u"）。";
    }
}

}  // namespace sysquote::strings
