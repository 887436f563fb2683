// The view's context menus: one menu of fifteen popups, addressed by their position.
#include <platform/ui/menu.h>

#include <string>
#include <vector>

#include "view_input.h"

namespace arrowpane {

namespace {

// One row of a popup table. menu_popup reads a list of these in order, so the position of a row is
// its position in the menu. The pointers are borrowed, so the text must stay alive until
// menu_popup returns.
struct ViewMenuEntry {
    UINT id;               // 0: a separator; kMenuSubmenu opens a popup of the entries up to kMenuSubmenuEnd
    const char16_t* text;  // the label without its access key
    char16_t key;          // the access key, 0 for none
    const char16_t* kana;  // the half-width reading shown beside the key
};

// Both markers sit at the top of the UINT range, clear of the command identifiers in the tables.
// Every opener needs its end marker later in the same list, because the submenu is attached at the
// end marker and not at the opener.
inline constexpr UINT kMenuSubmenu = 0xFFFFFFFF;
inline constexpr UINT kMenuSubmenuEnd = 0xFFFFFFFE;

// The access key in the form the menus show it: "(", U+001E, key, U+001F, reading, ")".
std::u16string menu_label(const ViewMenuEntry& e)
{
    std::u16string label = e.text;
    // The row {32771, 追加, A, ﾂ} becomes 追加, "(", U+001E, A, U+001F, ﾂ, ")". With key 0 the text
    // passes through unchanged, which suits rows that have no key or already spell it out, such as
    // 印刷(&V); their kana is then ignored.
    if (e.key) {
        label += u'(';
        label += u'\x1e';
        label += e.key;
        label += u'\x1f';
        label += e.kana;
        label += u')';
    }
    return label;
}

// Builds one popup from a flat list in a single pass. Submenus go one level deep: a single sub and
// sub_entry are remembered, so a second opener may come only after the first has been closed. The
// returned popup belongs to the caller until it is attached to a menu.
HMENU menu_popup(const std::vector<ViewMenuEntry>& entries)
{
    HMENU popup = CreatePopupMenu();
    // Where plain rows and separators go: the popup itself, or the open submenu between an opener
    // and its end marker.
    HMENU target = popup;
    HMENU sub = nullptr;
    const ViewMenuEntry* sub_entry = nullptr;
    for (const ViewMenuEntry& e : entries) {
        if (e.id == kMenuSubmenu) {
            sub = CreatePopupMenu();
            // The opener's label is needed again at the end marker; the pointer stays valid
            // because the list does not change during the loop.
            sub_entry = &e;
            target = sub;
        } else if (e.id == kMenuSubmenuEnd) {
            // Attaches to popup rather than target, which still names the submenu here. The
            // temporary label lives until the call returns, and AppendMenu keeps its own copy of
            // the text.
            AppendMenu(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(sub),
                       reinterpret_cast<LPCWSTR>(menu_label(*sub_entry).c_str()));
            target = popup;
        } else if (e.id == 0) {
            AppendMenu(target, MF_SEPARATOR, 0, nullptr);
        } else {
            AppendMenu(target, MF_STRING, e.id, reinterpret_cast<LPCWSTR>(menu_label(e).c_str()));
        }
    }
    return popup;
}

// Attaching hands the popup over to menu: destroying a menu also destroys the submenus attached to
// it.
void append_popup(HMENU menu, HMENU popup, const char16_t* name)
{
    AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), reinterpret_cast<LPCWSTR>(name));
}

}  // namespace

// The order of the append_popup calls is the contract with the position constants in view_input.h:
// counting from 0, _ItemPopup is 1 (kItemPopup) and _ThunderPopup is 13 (kThunderPopup). A popup
// inserted or removed in between shifts all later positions, so the constants must change with it.
HMENU CreateViewMenu()
{
    constexpr ViewMenuEntry sep{0, u"", 0, u""};
    // Carries no text, since the submenu takes its label from the opener.
    constexpr ViewMenuEntry end{kMenuSubmenuEnd, u"", 0, u""};
    HMENU menu = CreateMenu();
    append_popup(menu,
                 menu_popup({{32771, u"追加", u'A', u"ﾂ"},
                             {32772, u"編集", u'M', u"ﾍ"},
                             {32773, u"削除", u'D', u"ｻ"},
                             sep,
                             {32774, u"名前", u'N', u"ﾅ"}}),
                 u"_Popup");
    append_popup(menu,
                 menu_popup({{32789, u"プロパティ", u'S', u"ﾌ"},
                             sep,
                             {32792, u"コピー追加", u'C', u"ｺ"},
                             {32791, u"追加", u'A', u"ﾂ"},
                             {32788, u"複数追加", u'M', u"ﾌ"},
                             {32793, u"削除", u'D', u"ｻ"},
                             sep,
                             {32773, u"印刷(&V)", 0, u""}}),
                 u"_ItemPopup");
    append_popup(menu,
                 menu_popup({{32820, u"プロパティ", u'A', u"ﾌ"},
                             sep,
                             {32861, u"削除", u'D', u"ｻ"},
                             {32823, u"挿入", u'I', u"ｿ"},
                             {32822, u"分割", u'S', u"ﾌ"},
                             sep,
                             {32775, u"検索", u'P', u"ｹ"},
                             {33066, u"ハイパーリンク先へ移動", u'M', u"ﾊ"},
                             sep,
                             {32998, u"レイヤ間結合", u'B', u"ﾚ"},
                             {32999, u"レイヤ間分割", u'U', u"ﾚ"},
                             sep,
                             {207, u"ファイル標準フォント", u'F', u"ﾌ"},
                             {32780, u"定期的なイベントの生成", u'C', u"ﾃ"}}),
                 u"_NodePopup");
    // Position 3, kActPopup. Two submenus follow one another here, each closed before the next
    // opens: 挿入 holds 32828 and 32829, 分割 holds 32826 and 32827.
    append_popup(menu,
                 menu_popup({{32824, u"プロパティ", u'A', u"ﾌ"},
                             sep,
                             {32861, u"削除", u'D', u"ｻ"},
                             {kMenuSubmenu, u"挿入", u'I', u"ｿ"},
                             {32828, u"前", u'P', u"ﾏ"},
                             {32829, u"後", u'N', u"ｱ"},
                             end,
                             {kMenuSubmenu, u"分割", u'S', u"ﾌ"},
                             {32826, u"前", u'P', u"ﾏ"},
                             {32827, u"後", u'N', u"ｱ"},
                             end,
                             sep,
                             {32775, u"検索", u'P', u"ｹ"},
                             {32778, u"ハイパーリンク先へ移動", u'M', u"ﾊ"},
                             sep,
                             {206, u"ファイル標準フォント", u'F', u"ﾌ"},
                             {32776, u"クリティカル表示属性(&C)", 0, u""}}),
                 u"_ActPopup");
    // Puts the seven time-unit rows between head and tail, so that two popups share one list. An
    // opener at the end of head and an end marker at the start of tail turn the units into a
    // submenu.
    const auto units = [](std::initializer_list<ViewMenuEntry> head, std::initializer_list<ViewMenuEntry> tail) {
        std::initializer_list<ViewMenuEntry> unit_entries = {{33170, u"分", u'1', u"ﾌ"}, {33160, u"時", u'2', u"ｼ"},
                                                             {33110, u"日", u'3', u"ﾆ"}, {33120, u"週", u'4', u"ｼ"},
                                                             {33130, u"旬", u'5', u"ｼ"}, {33140, u"月1", u'6', u"ﾂ"},
                                                             {33150, u"月2", u'7', u"ﾂ"}};
        std::vector<ViewMenuEntry> all(head);
        all.insert(all.end(), unit_entries.begin(), unit_entries.end());
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    // Position 4, kCalPopup: the units land inside the 期間表示 submenu, and the rows after the end
    // marker return to the popup itself.
    append_popup(menu,
                 menu_popup(units({{32835, u"稼動", u'A', u"ｶ"}, {kMenuSubmenu, u"期間表示", u'D', u"ｷ"}},
                                  {end, {32770, u"幅の設定", u'W', u"ﾊ"}, sep, {32818, u"プロパティ", u'F', u"ﾌ"}})),
                 u"_CalPopup");
    // Position 5: with head and tail empty, the same seven units form the whole popup.
    append_popup(menu, menu_popup(units({}, {})), u"_CalDisp");
    append_popup(menu,
                 menu_popup({{32849, u"プロパティ", u'A', u"ﾌ"},
                             sep,
                             {32861, u"削除", u'D', u"ｻ"},
                             sep,
                             {32777, u"ハイパーリンク先へ移動", u'M', u"ﾊ"}}),
                 u"_CmtPopup");
    append_popup(menu,
                 menu_popup({{32852, u"編集", u'M', u"ﾍ"}, {32851, u"追加", u'A', u"ﾂ"}, {32853, u"削除", u'D', u"ｻ"}}),
                 u"_ItemChildPopup");
    append_popup(menu,
                 menu_popup({{32786, u"プロパティ", u'P', u"ﾌ"},
                             sep,
                             {32858, u"切り取り", u'T', u"ｷ"},
                             {32859, u"コピー", u'C', u"ｺ"},
                             {32860, u"移動", u'M', u"ｲ"},
                             {32861, u"削除", u'D', u"ｻ"},
                             sep,
                             {33000, u"レイヤ間コピー", u'L', u"ﾚ"},
                             {33001, u"レイヤ間転送", u'B', u"ﾚ"},
                             sep,
                             {32794, u"オブジェクトのリセット", 0, u""}}),
                 u"_AreaPopup");
    {
        std::vector<ViewMenuEntry> tools;
        std::vector<std::u16string> names;
        // tools keeps pointers into these strings. Reserving all 15 places keeps names from
        // reallocating, which could move the strings and leave earlier rows pointing at freed
        // text.
        names.reserve(15);
        for (UINT i = 1; i <= 15; ++i) {
            const std::string digits = std::to_string(i);
            names.push_back(u"ToolCommand" + std::u16string(digits.begin(), digits.end()));
            // Identifiers run from 32925 for ToolCommand1 to 32939 for ToolCommand15. The first is
            // also the command of ツールの実行 in the ツール popup below.
            tools.push_back({32924 + i, names.back().c_str(), 0, u""});
        }
        append_popup(menu, menu_popup(tools), u"_ToolCmd");
    }
    append_popup(menu,
                 menu_popup({{32908, u"レイヤ表示切替", u'L', u"ﾚ"},
                             {32803, u"カレンダー表示", 0, u""},
                             {32941, u"項目切替", u'S', u"ｺ"}}),
                 u"_Backup");
    append_popup(menu,
                 menu_popup({{32942, u"ファイルパス", u'P', u"ﾌ"},
                             {32943, u"ファイルディレクトリ", u'D', u"ﾌ"},
                             {32944, u"ファイル名", u'F', u"ﾌ"},
                             {32945, u"ファイル拡張子", u'E', u"ﾌ"},
                             sep,
                             {32946, u"現在のディレクトリ", u'C', u"ｹ"}}),
                 u"_ToolPopup");
    // Position 12. This name goes through menu_label to get an access key, unlike the other popup
    // names; the id 0 plays no part there. The temporary string lasts until append_popup has
    // returned.
    append_popup(menu, menu_popup({{32924, u"カスタマイズ", u'C', u"ｶ"}, sep, {32925, u"ツールの実行", 0, u""}}),
                 reinterpret_cast<const char16_t*>(menu_label({0, u"ツール", u'T', u"ﾂ"}).c_str()));
    append_popup(menu, menu_popup({{32768, u"プロパティ", u'P', u"ﾌ"}}), u"_ThunderPopup");
    append_popup(menu, menu_popup({{32790, u"表示・非表示", 0, u""}}), u"_Dummy");
    return menu;
}

}  // namespace arrowpane
