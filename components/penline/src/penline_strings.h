#pragma once
// The library's own texts: the activity text and the duration labels of the setting samples.
namespace penline::strings {

inline constexpr char16_t kSampleText[] = u"文字";
// Duration labels by format code 0..6; any other code shows a blank.
inline constexpr const char16_t* kDurationLabels[] = {u"所/実/暦", u"所/実", u"所/暦", u"実/暦",
                                                      u"所要",     u"実働",  u"暦日"};
inline constexpr char16_t kDurationBlank[] = u" ";

}  // namespace penline::strings
