/*
 * Holds the form editor's window, message and status texts, together with a few fixed names the
 * program passes to the print, clipboard and template code, as UTF-16 constants that a whole
 * program shares as one object each. Several texts are patterns: the caller fills %s or %d before
 * showing them, as the view does with the printer's name in the printed message. The number and
 * order of the placeholders therefore belong to the contract between a text and its caller, and a
 * reworded text has to keep them.
 */
#pragma once
// The form editor's texts.

namespace tablonx::strings {

inline constexpr char16_t kAppName[] = u"Tablon-X";
inline constexpr char16_t kCompany[] = u"QUELLARCorp";
// The view passes this name as the first argument of DoPrint and DoPrintEx, so the print dialog
// path and the direct path name the program alike.
inline constexpr char16_t kPrintName[] = u"TablonX";
// The form defaults' key (the defaults object keeps them in the user's defaults).
inline constexpr char16_t kDefaultsKey[] = u"Software\\QUELLARCorp\\Tablon2007";
// TablonClipboardFormat registers this name. The system identifies a registered format by its
// name, so two programs exchange data only while they use exactly the same text.
inline constexpr char16_t kClipboardFormat[] = u"Tablon.Document.1";
// Seven fields separated by line feeds, read by position: the first is empty, the fourth is the
// file dialog's filter text and the fifth the extension. A removed line feed would shift each
// later field by one.
inline constexpr char16_t kDocStrings[] =
    u"\n印刷書式\n印刷書式\nTablon-X ファイル (*.lytx)\n.lytx\nTablonX.Document\nTablon-Xのドキュメント";
inline constexpr char16_t kStarting[] = u"起動中...";
inline constexpr char16_t kBuildLabel[] = u"ビルド番号：";
inline constexpr char16_t kOleInitFailed[] =
    u"OLE の初期化に失敗しました。OLE ライブラリのバージョンが正しいことを確認してください。";
inline constexpr char16_t kNoPrinterService[] = u"印刷サービスを使用できません。";

// ---- status texts of the template ----
inline constexpr char16_t kCapAborted[] = u"ファイル操作は中断されました";
inline constexpr char16_t kCapOpening[] = u"ファイル【%s】を開き中・・・";
inline constexpr char16_t kCapProtected[] = u"ファイル【%s】は保護されています";
inline constexpr char16_t kCapOpened[] = u"ファイル【%s】は正常に開きました";
inline constexpr char16_t kCapCreated[] = u"ファイルが新規作成されました";
inline constexpr char16_t kCapConverting[] = u"ファイル【%s】は変換され開き中・・・";
inline constexpr char16_t kCapConverted[] = u"ファイル【%s】は変換され正常に開きました";
inline constexpr char16_t kCapConvertFailed[] = u"変換に失敗しました【%s】";
inline constexpr char16_t kCapJsonFailed[] = u"JSONからの変換に失敗しました【%s】";
inline constexpr char16_t kCapSaved[] = u"ファイル【%s】を保存しました";
inline constexpr char16_t kAlreadyEditing[] = u"既に編集中です.....\n開くことはできません";
// A chosen name that got the form extension names a file that is there already.
inline constexpr char16_t kReplaceQuestion[] = u"ファイル「%s」は既に存在します。\n上書きしますか？";
inline constexpr char16_t kLytUnreadable[] = u"ファイルを読み込めませんでした\nフォーマットが異なるものかもしれません";
inline constexpr char16_t kJsonUnreadable[] =
    u"ファイルを読み込めませんでした\nTablon用のJsonフォーマットでないか\n必須タグが欠落している可能性があります";
// %s: the path, then the most a form may expand to, in MB.
inline constexpr char16_t kJsonExpandsTooFar[] =
    u"ファイル「%s」は埋め込まれたオブジェクトを展開すると %s MB を超えるため開けません。";

// ---- JSON save ----
inline constexpr char16_t kJsonFilter[] = u"JSON形式ファイル (*.json)|*.json|すべてのファイル (*.*)|*||";

// ---- view ----
inline constexpr char16_t kResizeFonts[] = u"フォントの大きさを変更しますか";
inline constexpr char16_t kPreviewTitle[] = u"印刷プレビュー";
inline constexpr char16_t kPrintFailed[] = u"印刷できませんでした。";
// The view's show_printed fills %s with the device name reported by the print service.
inline constexpr char16_t kPrinted[] = u"【%s】に印刷しました";

// ---- main frame ----
inline constexpr char16_t kStatusPane[] = u"状況";
inline constexpr char16_t kZoomLabel[] = u"ズーム";
inline constexpr char16_t kZoomSliderLabel[] = u"ズームスライダー";
inline constexpr char16_t kLibraryPane[] = u"ライブラリ";
inline constexpr char16_t kPrintPane[] = u"印刷 ビュー";
inline constexpr char16_t kPropertyPane[] = u"プロパティ";
// The doubled percent sign prints one: a zoom of 120 reads "120%" in the text.
inline constexpr char16_t kZoomSet[] = u"ズーム率：%d%%に設定されました";
inline constexpr char16_t kFullOn[] = u"全体表示モードに設定されました";
inline constexpr char16_t kFullOff[] = u"全体表示モードが解除されました";
inline constexpr char16_t kPropertyShown[] = u"プロパティ ビューが表示されました";
inline constexpr char16_t kPropertyHidden[] = u"プロパティ ビューが非表示にされました";
inline constexpr char16_t kLibraryShown[] = u"ライブラリ ビューが表示されました";
inline constexpr char16_t kLibraryHidden[] = u"ライブラリ ビューが非表示にされました";
inline constexpr char16_t kPrintShown[] = u"印刷 ビューが表示されました";
inline constexpr char16_t kPrintHidden[] = u"印刷 ビューが非表示にされました";
inline constexpr char16_t kLibraryAlready[] = u"ライブラリ ビューは既に表示されています";
inline constexpr char16_t kPrintAlready[] = u"印刷 ビューは既に表示されています";
inline constexpr char16_t kPanesChanged[] = u"ビューの表示が変更されました";
inline constexpr char16_t kFormOptionsTitle[] = u"書式オプション";
// The profile section of the help pages' addresses (ManualPage, ServiceSite, TechSite).
inline constexpr char16_t kHelpSection[] = u"Help";

}  // namespace tablonx::strings
