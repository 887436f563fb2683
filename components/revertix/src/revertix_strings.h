#pragma once
// The string table of the engine's library: menu texts and command names.
#include <string_view>

namespace revertix::strings {

inline constexpr std::u16string_view kUndoPossible = u"元に戻す(&U) ";
inline constexpr std::u16string_view kUndoImpossible = u"元に戻せません(&U)";
inline constexpr std::u16string_view kUndoAccelerator = u"\tCtrl+Z";
inline constexpr std::u16string_view kRedoPossible = u"やり直す(&R) ";
inline constexpr std::u16string_view kRedoImpossible = u"やり直しできません(&R)";
inline constexpr std::u16string_view kRedoAccelerator = u"\tCtrl+Y";

// Command names by string identifier. The engine's own table carries none: documents name
// their steps themselves.
std::u16string_view CommandName(short id);

}  // namespace revertix::strings
