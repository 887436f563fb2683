#pragma once
// The texts the time scale shows.
namespace chronoruler::strings {

// The term asks for more slots than an axis may have.
inline constexpr const char16_t* kTermTooLong = u"期間が長すぎます";
// An override record could not be allocated.
inline constexpr const char16_t* kOutOfMemory = u"メモリーが十分ありません";
// Caption of the holiday property frame.
inline constexpr const char16_t* kHolidayCaption = u"休日";

}  // namespace chronoruler::strings
