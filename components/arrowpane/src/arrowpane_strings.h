#pragma once
// The texts of the network view library: captions and the names it registers.
namespace arrowpane::strings {

inline constexpr const char16_t* kColorCaption = u"色";
// Clipboard formats of project data: the older edition's (registered only) and this edition's.
inline constexpr const char16_t* kClipVelta2000 = u"Velta2000.Document.1";
inline constexpr const char16_t* kClipVeltaX64 = u"VeltaX64.Document.1";

}  // namespace arrowpane::strings
