#pragma once
// The registry words of the drawing attributes (and of the form-editor defaults, which keep
// theirs the same way): one value per entry under a subkey named after the property. 16-bit
// quantities are written sign-extended to 32 bits and read back as their low 16 bits.
#include <platform/registry.h>

#include <string_view>

namespace presetta::reg {

// Opens or creates subKey below key and reads valueName as a 32-bit word (its type is not
// checked); without the subkey, out = def silently; without the value, out = def and the
// message "整数値<%s>が取得できません" names the value. Answers 1.
int RegGetDword(HKEY key, std::u16string_view subKey, std::u16string_view valueName, DWORD& out, DWORD def);
// As RegGetDword with the default 0 and the message "ダブルバイト値<%s>が取得できません".
int RegGetColor(HKEY key, std::u16string_view subKey, std::u16string_view valueName, DWORD& out);
// A value of the subkey DrawAttribute, opened for reading only: 0 without key or value, no
// message. Answers 1.
int RegGetDrawAttrValue(HKEY key, std::u16string_view valueName, DWORD& out);
// Opens or creates subKey and writes valueName as REG_DWORD: 1 on success, 0 on failure.
int RegSetDword(HKEY key, std::u16string_view subKey, std::u16string_view valueName, DWORD value);

}  // namespace presetta::reg
