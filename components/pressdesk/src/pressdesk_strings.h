/*
 * Holds the Japanese texts of the print panel as UTF-16 constants, so that the dialog template,
 * the message boxes and the print job take their wording from one place. The constants are inline,
 * so several source files can include them and share one definition. Texts with %d or %s are
 * patterns to be filled in before they are shown.
 */
#pragma once
// The print panel's user-visible texts, in one table.

namespace pressdesk::text {

// The panel's controls.
inline constexpr char16_t kGroupPrint[] = u"印刷";
inline constexpr char16_t kPrint[] = u"印刷";
inline constexpr char16_t kCopies[] = u"部数";
inline constexpr char16_t kGroupPrinter[] = u"プリンタ";
inline constexpr char16_t kMultiPaper[] = u"分割印刷";
inline constexpr char16_t kPrinterProperties[] = u"プリンタのプロパティ";
inline constexpr char16_t kGroupPages[] = u"ページ設定";
inline constexpr char16_t kAllPages[] = u"すべて印刷";
inline constexpr char16_t kCurrentPage[] = u"現在のページ";
inline constexpr char16_t kPrevPage[] = u"<";
inline constexpr char16_t kNextPage[] = u">";
// Takes the place of the page number while no current page is known. It is not a number, so
// reading it as one fails, and a print of the current page stops there.
inline constexpr char16_t kNoPage[] = u"##";
inline constexpr char16_t kPageRange[] = u"ページ指定";
inline constexpr char16_t kRangeDash[] = u"～";
inline constexpr char16_t kPageUnit[] = u"ページ";
inline constexpr char16_t kUnitCountLabel[] = u"印刷単位数：";
inline constexpr char16_t kByWidth[] = u"幅";
inline constexpr char16_t kWidthUnit[] = u"(0.1mm)";
inline constexpr char16_t kByCount[] = u"数";
inline constexpr char16_t kCountUnit[] = u"(数/頁)";
inline constexpr char16_t kByFontSize[] = u"フォントサイズによる自動調整";
inline constexpr char16_t kOnePage[] = u"１ページに収まるよう設定";
inline constexpr char16_t kAdaptPaper[] = u"用紙調整";
inline constexpr char16_t kGroupRange[] = u"印刷範囲";
inline constexpr char16_t kRangeSettings[] = u"印刷範囲の設定";
inline constexpr char16_t kGroupForm[] = u"書式";
inline constexpr char16_t kFormLibrary[] = u"書式ライブラリ";

// "%d / %d (単位=%s)": units printed, units in all, the time unit.
inline constexpr char16_t kUnitCountFormat[] = u"%d / %d (単位=%s)";
inline constexpr char16_t kUnitDay[] = u"日";
// The %d takes the time scale, so a scale of 2 reads 2時間; days carry no number.
inline constexpr char16_t kUnitHours[] = u"%d時間";
inline constexpr char16_t kUnitMinutes[] = u"%d分";

// The print job.
inline constexpr char16_t kPrintingTitle[] = u"Velta文書を印刷中...";

// Messages.
inline constexpr char16_t kNoCurrentPage[] = u"現在のページが見つかりません";
inline constexpr char16_t kBadPages[] = u"ページ設定に誤りがあります";
inline constexpr char16_t kNoView[] = u"印刷するドキュメントが正しく表示されていません";
inline constexpr char16_t kPaperCut[] = u"用紙の最大サイズを超えたため\n用紙サイズが自動的に修正されました";
inline constexpr char16_t kResizeText[] = u"文字のサイズも変更しますか";

}  // namespace pressdesk::text
