#pragma once
// The texts of the common helpers: status texts of the JSON request protocol, and the names
// the date formatter writes.
#include <array>
#include <string_view>

namespace common::strings {

// Request protocol: "<kind>-[<key>" + tail, or "<kind>" + undefined tail.
inline constexpr std::u16string_view kRequestSuccessTail = u"]処理が正常に実行されました(Velta-X64)";
inline constexpr std::u16string_view kRequestFailureTail = u"]処理を実行中にエラーが発生しました(Velta-X64)";
inline constexpr std::u16string_view kRequestUndefinedTail = u"処理で定義されていないクラスが指定されました(Velta-X64)";
// "<kind>-[<key>" or "<kind>" + this tail: the text could not be converted to or from JSON.
inline constexpr std::u16string_view kRequestNotConvertibleTail = u"処理中にJson変換ができませんでした(Velta-X64)";

// Eras: full name, one character, Latin initial.
inline constexpr std::u16string_view kShowa[3] = {u"昭和", u"昭", u"S"};
inline constexpr std::u16string_view kHeisei[3] = {u"平成", u"平", u"H"};
inline constexpr std::u16string_view kReiwa[3] = {u"令和", u"令", u"R"};
inline constexpr std::u16string_view kFirstEraYear = u"元";
inline constexpr std::u16string_view kFiscalYearBeforeEra = u"誤";
inline constexpr std::u16string_view kFiscalYear = u"年度";

inline constexpr std::array<std::u16string_view, 7> kWeekdayKanji{u"日", u"月", u"火", u"水", u"木", u"金", u"土"};
inline constexpr std::array<std::u16string_view, 7> kWeekdayKanjiFull{u"日曜日", u"月曜日", u"火曜日", u"水曜日",
                                                                      u"木曜日", u"金曜日", u"土曜日"};
inline constexpr std::u16string_view kMorning = u"午前";
inline constexpr std::u16string_view kAfternoon = u"午後";
inline constexpr std::u16string_view kThirds[3] = {u"上旬", u"中旬", u"下旬"};
inline constexpr std::u16string_view kThirdsChar[3] = {u"上", u"中", u"下"};
inline constexpr std::u16string_view kUnsupportedCode = u"??";
inline constexpr std::u16string_view kInvalidDate = u"Invalid DateTime";

}  // namespace common::strings
