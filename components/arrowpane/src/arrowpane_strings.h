#pragma once
// The texts of the network view library: captions and the names it registers.
namespace arrowpane::strings {

inline constexpr const char16_t* kColorCaption = u"色";
// Clipboard formats of project data: the older edition's (registered only) and this edition's.
inline constexpr const char16_t* kClipVelta2000 = u"Velta2000.Document.1";
inline constexpr const char16_t* kClipVeltaX64 = u"VeltaX64.Document.1";

// The tooltips of the drags: the first text, the working time up to the pointer
// ("稼動[%d日]：%s" and its hour and minute forms), the progress ratio ("進捗率：%d％") and the dates.
inline constexpr const char16_t* kTipDate = u"日付";
inline constexpr const char16_t* kTipRatio = u"進捗率";
inline constexpr const char16_t* kTipWorkBegin = u"稼動[";
inline constexpr const char16_t* kTipWorkDays = u"日]：";
inline constexpr const char16_t* kTipWorkHours = u"時間]：";
inline constexpr const char16_t* kTipWorkMinutes = u"分]：";
inline constexpr const char16_t* kTipRatioBegin = u"進捗率：";
inline constexpr const char16_t* kTipRatioEnd = u"％";
inline constexpr const char16_t* kTipDayPattern = u"%Y年%m月%d日";
inline constexpr const char16_t* kTipTimePattern = u"%Y年%m月%d日 %H:%M";

}  // namespace arrowpane::strings
