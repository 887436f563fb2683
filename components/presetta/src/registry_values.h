#pragma once
// Typed values of the registry as the calendar objects keep them: 32-bit words and texts.
// Texts are stored as UTF-16 without their terminating zero; the reader takes at most
// kRegistryTextLimit bytes, measured on the text in the Japanese ANSI code page (CP932), the
// size the suite has always allowed for them.
#include <platform/registry.h>

#include <string>
#include <string_view>

namespace presetta::reg {

inline constexpr std::size_t kTextLimit = 258;

// The program's key under HKEY_CURRENT_USER.
inline constexpr std::u16string_view kProgramKey = u"Software\\QUELLARCorp\\Velta-X";

// The key of a calendar's stored rows below HKEY_CURRENT_USER (QCalSet and the identifier).
std::u16string calendar_key(int id);

// name followed by the number in at least two digits ("ID" and 3 give "ID03").
std::u16string numbered(std::u16string_view name, int number);

// Opens or creates a key below root with read and write access.
bool create_key(HKEY root, std::u16string_view subkey, platform::RegKey& out);

// False when the value is missing or is not a 32-bit word.
bool read_dword(HKEY key, std::u16string_view name, DWORD& value);
bool write_dword(HKEY key, std::u16string_view name, DWORD value);

// False when the value is missing, is not a text or is longer than the reading limit.
bool read_text(HKEY key, std::u16string_view name, std::u16string& value);
bool write_text(HKEY key, std::u16string_view name, std::u16string_view value);

// Whether the reader takes the text back whole.
bool fits_text_limit(std::u16string_view text);
// The longest leading part of the text that fits, cut between characters.
std::u16string cut_to_text_limit(std::u16string_view text);

}  // namespace presetta::reg
