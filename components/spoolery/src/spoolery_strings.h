/*
 * Supplies the texts as UTF-16 views over literals, which live for the whole program and need no
 * freeing. Some are complete messages, some are appended to paper names, and some are printf-style
 * templates whose placeholders must keep their order and types.
 */
#pragma once
// The printer service's user-visible texts.
#include <string_view>

namespace spoolery {

// The leading space belongs to the suffix, so appending it to "A4" gives the full entry name.
inline constexpr std::u16string_view kPortraitSuffix = u" 縦";
inline constexpr std::u16string_view kLandscapeSuffix = u" 横";
inline constexpr std::u16string_view kUnknownShapeSuffix = u" ？";
inline constexpr std::u16string_view kCustomPaperName = u"任意";
// Names the layout when no paper takes the size, such as 2000 x 2500 with only A5 loaded.
inline constexpr std::u16string_view kUndecidedPaperName = u"未確定";
inline constexpr std::u16string_view kNoPaperName = u"用紙ｴﾗｰ";
inline constexpr std::u16string_view kDriverError = u"プリンタドライバが正しく設定されていません";
inline constexpr std::u16string_view kPrinterAccessError = u"プリンタ情報にアクセスできませんでした";
inline constexpr std::u16string_view kSelectPrinterError = u"プリンタの変更ができませんでした";
inline constexpr std::u16string_view kPageRangeError = u"ページ範囲が正しくありません";
inline constexpr std::u16string_view kCopiesError = u"部数には 1 以上の数値を入力してください";
inline constexpr std::u16string_view kUnknownDevice = u"不明な印刷装置";
inline constexpr std::u16string_view kUnknownPort = u"不明なポート";
inline constexpr std::u16string_view kPaperSizeCaption = u"用紙サイズ";
inline constexpr std::u16string_view kPaperSizeLimit = u"3200以下の数値を入力してください";
inline constexpr std::u16string_view kPaperSizeLimitCaption = u"任意の用紙サイズ";
inline constexpr std::u16string_view kPrintCaption = u"印刷";
inline constexpr std::u16string_view kSetupCaption = u"プリンタの設定";
inline constexpr std::u16string_view kPropertiesCaption = u"%s のプロパティ";
// Name, width, height. Sizes are shown in millimetres while the tables hold tenths, so 2100 x 2970
// must be passed as 210 and 297.
inline constexpr std::u16string_view kPaperTextPortrait = u"%s (%d×%dmm) 縦";
inline constexpr std::u16string_view kPaperTextLandscape = u"%s (%d×%dmm) 横";

}  // namespace spoolery
