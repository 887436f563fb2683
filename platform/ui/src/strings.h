#pragma once
// The user-visible texts of the UI layer.

namespace platform::ui::strings {

inline constexpr char16_t kOk[] = u"OK";
inline constexpr char16_t kCancel[] = u"キャンセル";
inline constexpr char16_t kYes[] = u"はい(&Y)";
inline constexpr char16_t kNo[] = u"いいえ(&N)";
inline constexpr char16_t kAbort[] = u"中止(&A)";
inline constexpr char16_t kRetry[] = u"再試行(&R)";
inline constexpr char16_t kIgnore[] = u"無視(&I)";
inline constexpr char16_t kTryAgain[] = u"再実行(&T)";
inline constexpr char16_t kContinue[] = u"続行(&C)";
inline constexpr char16_t kApply[] = u"適用(&A)";

}  // namespace platform::ui::strings
