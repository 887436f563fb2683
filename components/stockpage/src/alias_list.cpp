#include "alias_list.h"

#include <common/json_helpers.h>
#include <platform/text/convert.h>

#include <nlohmann/json.hpp>

#include <string_view>

namespace stockpage {

namespace {

// An alias list is a short caller-written text; anything longer is not one.
constexpr std::size_t kMaxAliasTextChars = 1 << 20;

AliasMap make_color_defaults()
{
    return {
        {u"Color", u"色"},
        {u"LineColor", u"線"},
        {u"ForeColor", u"塗潰"},
        {u"BackColor", u"下地"},
        {u"ShadowColor", u"バー影"},
        {u"FrameColor", u"枠線"},
        {u"FillColor", u"塗潰"},
        {u"TextColor", u"文字"},
        {u"TextBkColor", u"文字背景"},
        {u"Holiday", u"休日"},
        {u"Holiday_Color", u"休日"},
        {u"DateLine1", u"日付線１"},
        {u"ActualLineColor", u"進捗線"},
        {u"ItemFontColor", u"項目域文字"},
        {u"DateLine2", u"日付線２"},
        {u"DateLine1_Color", u"日付線１"},
        {u"DateLine2_Color", u"日付線２"},
        {u"ItemArea", u"項目域"},
        {u"CalendarArea", u"カレンダー域"},
        {u"ItemArea_Color", u"項目域"},
        {u"CalendarArea_Color", u"カレンダー域"},
        {u"BarFore", u"バー塗潰"},
        {u"BarBack", u"バー下地"},
        {u"BarShadow", u"バー影"},
        {u"LowerLimit", u"下限"},
        {u"UpperLimit", u"上限"},
        {u"ActivityFontColor", u"作業線文字"},
        {u"CalFontColor", u"カレンダー域文字"},
    };
}

AliasMap make_font_defaults()
{
    return {
        {u"Font", u"文字"},       {u"TextFont", u"文字"},        {u"ActivityFont", u"作業線"},
        {u"ItemFont", u"項目域"}, {u"CalFont", u"カレンダー域"}, {u"CalendarFont", u"カレンダー域"},
        {u"FormFont", u"書式"},   {u"TitleFont", u"タイトル"},   {u"GageFont", u"目盛"},
    };
}

void add_entry(const nlohmann::json& element, AliasMap& map)
{
    if (!element.is_object()) return;
    const auto key = element.find("key");
    const auto alias = element.find("alias");
    if (key == element.end() || alias == element.end() || !key->is_string() || !alias->is_string()) return;
    map.insert_or_assign(platform::utf8_to_utf16(key->get_ref<const std::string&>()),
                         platform::utf8_to_utf16(alias->get_ref<const std::string&>()));
}

}  // namespace

const AliasMap& default_aliases(AliasKind kind)
{
    static const AliasMap colors = make_color_defaults();
    static const AliasMap fonts = make_font_defaults();
    return kind == AliasKind::Color ? colors : fonts;
}

AliasMap read_alias_list(LPCOLESTR text, AliasKind kind)
{
    if (!text) return default_aliases(kind);
    const std::u16string_view view(text);
    if (view.size() > kMaxAliasTextChars) return default_aliases(kind);
    const nlohmann::json doc = common::JsonParse(platform::utf16_to_utf8(view));
    AliasMap map;
    if (doc.is_array()) {
        for (const auto& element : doc)
            add_entry(element, map);
    } else if (doc.is_object()) {
        for (const auto& [name, element] : doc.items())
            add_entry(element, map);
    }
    if (map.empty()) return default_aliases(kind);
    return map;
}

}  // namespace stockpage
