#pragma once
// The panel's own texts (its string resources).
#include <string_view>

namespace tablonpress::strings {

inline constexpr std::u16string_view kPrintGroup = u"印刷";
inline constexpr std::u16string_view kPrint = u"印刷";
inline constexpr std::u16string_view kCopies = u"部数";
inline constexpr std::u16string_view kPrinterGroup = u"プリンタ";
inline constexpr std::u16string_view kPrinterProperties = u"プリンタのプロパティ";
// What the panel names its print job: the application and the document.
inline constexpr std::u16string_view kJobApplication = u"Velta書式の印刷中...";
inline constexpr std::u16string_view kJobDocument = u"印刷書式ツール Tablon-X の文書";
// The driver name the printer service is given with a printer.
inline constexpr std::u16string_view kDriver = u"winspool";

}  // namespace tablonpress::strings
