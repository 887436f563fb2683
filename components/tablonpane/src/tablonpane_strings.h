#pragma once
// The library's own texts (its string resources): the names of the undo steps and the menu
// texts of the history.
#include <string_view>

namespace tablonpane::strings {

inline constexpr unsigned kPaperSizeStep = 40000;
inline constexpr unsigned kSelectStep = 40001;
inline constexpr unsigned kCreateStep = 40002;
inline constexpr unsigned kDeleteStep = 40003;
inline constexpr unsigned kGroupStep = 40004;
inline constexpr unsigned kUngroupStep = 40005;
inline constexpr unsigned kMoveStep = 40006;
inline constexpr unsigned kMoveBackStep = 32778;
inline constexpr unsigned kMoveFrontStep = 32779;
inline constexpr unsigned kMoveToBackStep = 32780;
inline constexpr unsigned kMoveToFrontStep = 32781;

// The step name with that id (the whole entry, a newline included); empty for an unknown id.
std::u16string_view step_name(unsigned id);

inline constexpr std::u16string_view kUndoPrefix = u"元に戻す(&U) ";
inline constexpr std::u16string_view kUndoSuffix = u"\tCtrl+Z";
inline constexpr std::u16string_view kCannotUndo = u"元に戻せません(&U)\tCtrl+Z";
inline constexpr std::u16string_view kRedoPrefix = u"やり直す(&R) ";
inline constexpr std::u16string_view kRedoSuffix = u"\tCtrl+Y";
inline constexpr std::u16string_view kCannotRedo = u"やり直しできません(&R)\tCtrl+Y";

// Attaching a form failed, by the step that failed (1 to 5).
inline constexpr std::u16string_view kAttachFailed[] = {
    u"書式データとのリンク接続に異常が見つかりました(1)", u"書式データとのリンク接続に異常が見つかりました(2)",
    u"書式データとのリンク接続に異常が見つかりました(3)", u"書式データとのリンク接続に異常が見つかりました(4)",
    u"書式データとのリンク接続に異常が見つかりました(5)"};

// What a system text or date shows when its host cannot give its value.
inline constexpr std::u16string_view kSystemText = u"システム文字";
inline constexpr std::u16string_view kSystemDate = u"システム日付";
// The host handshake failed: no window context (1), no frame window (2), no interface back (3).
inline constexpr std::u16string_view kInitFailed[] = {u"インターフェース接続の準備ができません(1)",
                                                      u"インターフェース接続の準備ができません(2)",
                                                      u"インターフェース接続の準備ができません(3)"};

// The grouping command's menu text by what the selection is: a single group is ungrouped, else
// the selection is grouped (the key mark \x1e G \x1f and its reading).
inline constexpr std::u16string_view kGroupText = u"グループ化(\x1e" u"G\x1fｸ)";
inline constexpr std::u16string_view kUngroupText = u"非グループ化(\x1e" u"G\x1fｸ)";

// The cursor-position tip: the position on the paper in form units.
// A new embedded object could not be made.
inline constexpr std::u16string_view kCreateFailed = u"オブジェクトの作成に失敗しました";
// The clipboard's messages.
inline constexpr std::u16string_view kCaption = u"Velta-X";
inline constexpr std::u16string_view kCopyFailed = u"クリップボードへのコピーに失敗しました";
inline constexpr std::u16string_view kNothingToPaste = u"書式に貼り付け可能なデータ形式が見つかりませんでした";
inline constexpr std::u16string_view kNoPasteFormat = u"貼り付け可能な形式がありませんでした";
inline constexpr std::u16string_view kPasteFailed = u"貼り付けに失敗しました";
inline constexpr std::u16string_view kNoPasteFormat2 = u"貼り付け可能な形式がありませんでした(2)";
inline constexpr std::u16string_view kCursorTipPrefix = u"[0.1mm単位]=(";

// Printing: the progress dialog's texts, the job's title and its messages.
inline constexpr std::u16string_view kPrintingBanner = u"【Velta-X64】";
inline constexpr std::u16string_view kPrintingNow = u"印刷中...";
inline constexpr std::u16string_view kPrintingOn = u"を";
inline constexpr std::u16string_view kCancel = u"キャンセル";
inline constexpr std::u16string_view kPrintingCaptionSuffix = u"の印刷";  // after the application name
inline constexpr std::u16string_view kPortSuffix = u" へ出力中";          // after the port
// "ページ 【n/total】"
inline constexpr std::u16string_view kPagePrefix = u"ページ 【";
inline constexpr std::u16string_view kPageSuffix = u"】";
// "<application>文書<<document>>の印刷【ページ：first-last】"
inline constexpr std::u16string_view kTitleDocument = u"文書<";
inline constexpr std::u16string_view kTitlePages = u">の印刷【ページ：";
inline constexpr std::u16string_view kTitleEnd = u"】";
inline constexpr std::u16string_view kStartDocFailed = u"文書の印刷を開始できませんでした";
inline constexpr std::u16string_view kPrintFailed = u"印刷に失敗しました";

}  // namespace tablonpane::strings
