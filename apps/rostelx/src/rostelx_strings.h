/*
 * Keeps the program's fixed texts as inline constexpr arrays, so the sources that include it share
 * one object per text and nothing has to be built at start-up. Most are UTF-16; the narrow ones at
 * the end go into the "msg" member of the JSON answers to the web page. One function builds a text
 * around an item's name. Several constants carry equal wording under separate names, so a changed
 * wording has to be carried to its twins by hand.
 */
#pragma once
// The item-master editor's user-visible texts, in one table.

#include <string>
#include <string_view>

namespace rostelx::strings {

inline constexpr char16_t kAppName[] = u"Rostel-X";
inline constexpr char16_t kCompany[] = u"QUELLARCorp";
// One text with seven fields parted by \n, the first of them empty. The places count, so the
// leading \n must stay: without it each later field would move up by one. The pattern *.itm in the
// fourth field and the extension .itm in the fifth belong together.
inline constexpr char16_t kDocStrings[] =
    u"\n項目マスター\n項目マスター\nRostel-X ファイル (*.itm)\n.itm\nRostel2000.Document\nRostel-Xのドキュメント";
inline constexpr char16_t kStarting[] = u"起動中...　　　　　　";
inline constexpr char16_t kBuildLabel[] = u"ビルド番号：";
inline constexpr char16_t kOleInitFailed[] =
    u"OLE の初期化に失敗しました。OLE ライブラリのバージョンが正しいことを確認してください。";

// ---- JSON files ----
inline constexpr char16_t kJsonFilter[] = u"JSON形式ファイル (*.json)|*.json|すべてのファイル (*.*)|*.*|";
inline constexpr char16_t kJsonRefused[] = u"ファイルを読み込めませんでした";

// ---- pastes ----
inline constexpr char16_t kPasteReplaceTip[] =
    u"選択している項目とその下の項目を、クリップボードの項目で置き換えます (Ctrl+V)";
inline constexpr char16_t kPasteAddTip[] = u"クリップボードの項目を、選択している項目の下に追加します";
// The status bar after a paste replaced the current item: its new name.
inline std::u16string PasteReplacedStatus(std::u16string_view name)
{
    // The name is copied into a string first because a string_view can't be joined to a literal
    // with +. The result owns its text, so the view needs to live only for the call. An empty name
    // leaves empty brackets, 「」.
    return u"上書き貼り付け：選択していた項目とその下の項目を「" + std::u16string(name) +
           u"」で置き換えました (元に戻す：Ctrl+Z)";
}
// The status bar after an adding paste put the clipboard's items below the current item.
inline constexpr char16_t kPasteAddedStatus[] =
    u"追加貼り付け：クリップボードの項目を、選択している項目の下に追加しました (元に戻す：Ctrl+Z)";
// The status bar after 下層 gave a leaf its first child.
inline constexpr char16_t kChildAddedStatus[] = u"下層：下の項目がないため、新しい項目を追加して移動しました (元に戻す：Ctrl+Z)";

// ---- the property pane's toolbar ----
inline constexpr char16_t kGoToLinkTip[] = u"ハイパーリンクのページを表示";
inline constexpr char16_t kTakeLinkTip[] = u"表示中のページをハイパーリンクにする";

// ---- labels of the expand/hide command ----
inline constexpr char16_t kToggle[] = u"展開／隠す";
inline constexpr char16_t kExpand[] = u"展開";
inline constexpr char16_t kHide[] = u"隠す";

// ---- frame ----
inline constexpr char16_t kStatusPane[] = u"状況";
inline constexpr char16_t kProgressLabel[] = u"進捗状況";
inline constexpr char16_t kZoomText[] = u"100%";
inline constexpr char16_t kZoomWidest[] = u"1000%";
inline constexpr char16_t kZoomLabel[] = u"ズーム";
inline constexpr char16_t kZoomSliderLabel[] = u"ズームスライダー";
inline constexpr char16_t kLibraryPane[] = u"ライブラリ";
inline constexpr char16_t kPropertyPane[] = u"プロパティ";
inline constexpr char16_t kNewDocumentNote[] = u"新規ドキュメントを生成します([ファイル－新規作成]と同じ)";
inline constexpr char16_t kLibraryMoved[] = u"ライブラリの所在が現在のディレクトリに変更されました";
inline constexpr char16_t kLibrarySame[] = u"同一所在のため、変更されません";
inline constexpr char16_t kNoPrinterService[] = u"プリンタの設定ができません";
inline constexpr char16_t kLibraryFailed[] = u"ライブラリの所在を登録できませんでした";
// Each doubled backslash stands for one, so this is a path of three parts. It names no root key;
// the code that opens it has to supply one.
inline constexpr char16_t kDefaultsKey[] = u"Software\\QUELLARCorp\\Velta-X";
inline constexpr char16_t kSearchDirectory[] = u"RostelSearches";
inline constexpr char16_t kFavoritesPane[] = u"お気に入り";
inline constexpr char16_t kAddPageRefused[] = u"登録しようとしているサイトは\nセキュリティ上の問題で登録できませんでした";
inline constexpr char16_t kSearchPane[] = u"検索";
inline constexpr char16_t kCustomList[] = u"カスタムリスト";
inline constexpr char16_t kRegisteredList[] = u"登録リスト";

// ---- command bar ----
inline constexpr char16_t kCategoryHome[] = u"ホーム";
inline constexpr char16_t kCategoryHelp[] = u"ヘルプ";
inline constexpr char16_t kCategorySkyloom[] = u"スカイルーム";
inline constexpr char16_t kPanelBrowser[] = u"ブラウザ";
inline constexpr char16_t kPanelFavorites[] = u"お気に入り";
inline constexpr char16_t kPanelSearch[] = u"検索";
// The parameters a search may take from the current item.
inline constexpr char16_t kParamName[] = u"名称";
// The same word as kPropUrl and kHyperlink, but a constant of its own: rewording the property pane
// doesn't change the search parameter.
inline constexpr char16_t kParamUrl[] = u"ハイパーリンク";
inline constexpr char16_t kParamObjectName[] = u"オブジェクト名";
inline constexpr char16_t kPanelClipboard[] = u"クリップボード";
inline constexpr char16_t kPanelHistory[] = u"履歴";
inline constexpr char16_t kPanelEdit[] = u"データ編集";
inline constexpr char16_t kPanelStyle[] = u"スタイル";
inline constexpr char16_t kPanelLibrary[] = u"ライブラリ";
inline constexpr char16_t kPanelView[] = u"表示";
inline constexpr char16_t kPanelDocuments[] = u"ドキュメント";
inline constexpr char16_t kPanelOther[] = u"その他";
inline constexpr char16_t kFileMenu[] = u"ファイル";

// ---- property pane ----
inline constexpr char16_t kGroupData[] = u"データ";
inline constexpr char16_t kPropName[] = u"名称";
inline constexpr char16_t kPropUrl[] = u"ハイパーリンク";
inline constexpr char16_t kPropObject[] = u"オブジェクト";
inline constexpr char16_t kPropAuto[] = u"自動実行";
inline constexpr char16_t kDescName[] = u"項目の名称を入力してください";
inline constexpr char16_t kDescUrl[] = u"項目に関連したハイパーリンクのURLを入力してください";
inline constexpr char16_t kDescObject[] = u"項目に埋め込まれたオブジェクトの種類が表示されます";
// Spells out the three choices that kNone, kHyperlink and kObject hold. Rewording one of those
// needs the same change here, or the description names a choice the user can't find.
inline constexpr char16_t kDescAuto[] = u"次のうちのどれかです : なし、ハイパーリンク、オブジェクト";
inline constexpr char16_t kNone[] = u"なし";
inline constexpr char16_t kHyperlink[] = u"ハイパーリンク";
inline constexpr char16_t kObject[] = u"オブジェクト";
inline constexpr char16_t kPresent[] = u"あり";
// A name that would show nothing is refused; the item keeps its old one.
inline constexpr char16_t kBlankNameRefused[] = u"名称が入力されていないため、変更されません";

// The web companion view.
inline constexpr char16_t kWebBack[] = u"戻る";
inline constexpr char16_t kWebForward[] = u"進む";
inline constexpr char16_t kWebAddress[] = u"アドレスバー";
inline constexpr char16_t kWebReload[] = u"最新の情報に更新";
inline constexpr char16_t kWebStop[] = u"中止";
inline constexpr char16_t kWebStart[] = u"スタートページ";
inline constexpr char16_t kWebCompany[] = u"ホームページ";
inline constexpr char16_t kWebNoAddressBox[] = u"初期化に失敗しました\n設定を確認してください";
// Used twice for one refused POST: as the box's text, and converted to UTF-8 as the "msg" of the
// error answer.
inline constexpr char16_t kWebBlankNameRefused[] = u"名称が入力されていないため、変更されません";
inline constexpr char16_t kWebAddressRefused[] =
    u"このアドレスは表示できません\nhttp://、https:// または rostel:// で始まるアドレスを入力してください";
// Heads the boxes for unreadable messages, unknown commands and failed GET or POST answers; a
// failed ReqSLM answer and a failed change notice have the two captions below.
inline constexpr char16_t kWebCaption[] = u"RostelX2スカイルーム";
inline constexpr char16_t kWebCaptionSlm[] = u"RostelX64スカイルーム";
inline constexpr char16_t kWebCaptionNotify[] = u"Velta-X64スカイルーム";
// Shown when a message can't be read as a request, and also when a JSON exception escapes while a
// request is handled. In neither case does the page get an answer from that path.
inline constexpr char16_t kWebBoxFormat[] = u"スカイルーム画面よりメッセージが届きましたが\nフォーマットに異常が検出されました";
// Shown for a command other than "ReqSLM", "POST" or "GET". The comparison is exact, so "get" ends
// here too, and no answer is posted.
inline constexpr char16_t kWebBoxCommand[] = u"スカイルーム画面よりメッセージが届きましたが\n利用できないコマンドが検出されました";
inline constexpr char16_t kWebBoxGetSend[] = u"スカイルーム画面よりGETメッセージが届きましたが\n応答メッセージの送信時に異常が検出されました";
inline constexpr char16_t kWebBoxPostSend[] = u"スカイルーム画面よりPOSTメッセージが届きましたが\n応答メッセージの送信時に異常が検出されました";
inline constexpr char16_t kWebBoxSlmSend[] = u"スカイルーム画面よりReqSLMメッセージが届きましたが\n応答メッセージの送信時に異常が検出されました";
inline constexpr char16_t kWebBoxNotifySend[] = u"Velta-X64でのデータ更新は正常に完了しましたが\n変更通知メッセージの送信時に異常が検出されました";
// These narrow texts must be valid UTF-8 in the built program: the answer is written with strict
// checking, and a bad byte would throw and bring up the format box instead of an answer. This one
// is for an item document without the JSON interface; with no item document at all the next one is
// sent.
inline constexpr char kWebMsgGetModel[] = "GETコマンドがドキュメントモデルエラーのため、失敗しました(RostelX2)";
inline constexpr char kWebMsgGetNoDocument[] = "GETコマンドは、ドキュメントのない状態では、動作しません(RostelX2)";
inline constexpr char kWebMsgPostNoDocument[] = "POSTメッセージは、ドキュメントのない状態では、動作しません(RostelX2)";
// Sent when the item document has no JSON interface, before the class is looked at. A class that
// Post itself refuses is answered with the status text of that call.
inline constexpr char kWebMsgPostModel[] = "POST-[異常]処理できないクラスが指定されています(RostelX2)";
// The closing colon is the first separator of the ReqSLM answer: version, date and legal text
// follow, each ended by a colon, which makes four fields.
inline constexpr char kWebSlmWith[] = "スカイルーム利用〇:";
inline constexpr char kWebSlmWithout[] = "スカイルーム利用×:";

}  // namespace rostelx::strings
