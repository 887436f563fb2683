// Reading alias lists: well-formed entries are taken, anything else falls back to the page's
// default table and never fails.
#include <gtest/gtest.h>

#include "alias_list.h"

using stockpage::AliasKind;
using stockpage::read_alias_list;

TEST(AliasList, ReadsKeyAliasPairsFromAnArrayOrAnObject)
{
    const auto from_array =
        read_alias_list(uR"([{"key":"LineColor","alias":"線色"},{"key":"A","alias":"甲"}])", AliasKind::Color);
    EXPECT_EQ(from_array, (stockpage::AliasMap{{u"LineColor", u"線色"}, {u"A", u"甲"}}));
    const auto from_object = read_alias_list(uR"({"x":{"key":"Font","alias":"本文"}})", AliasKind::Font);
    EXPECT_EQ(from_object, (stockpage::AliasMap{{u"Font", u"本文"}}));
}

TEST(AliasList, SkipsMalformedEntries)
{
    const auto map = read_alias_list(
        uR"([1, "s", null, {"key":"K"}, {"key":2,"alias":"x"}, {"key":"Ok","alias":"良"}, [{"key":"N","alias":"n"}]])",
        AliasKind::Color);
    EXPECT_EQ(map, (stockpage::AliasMap{{u"Ok", u"良"}}));
}

TEST(AliasList, FallsBackToTheDefaultTable)
{
    struct Case {
        const char16_t* text;
        const char* why;
    };
    for (const Case c : {Case{nullptr, "no list"}, Case{u"[]", "empty array"}, Case{u"null", "JSON null"},
                         Case{u"[{\"key\":", "not JSON"}, Case{u"", "empty text"}, Case{u"[{\"a\":1}]", "no entry"}}) {
        EXPECT_EQ(read_alias_list(c.text, AliasKind::Color), stockpage::default_aliases(AliasKind::Color)) << c.why;
        EXPECT_EQ(read_alias_list(c.text, AliasKind::Font), stockpage::default_aliases(AliasKind::Font)) << c.why;
    }
    EXPECT_EQ(stockpage::default_aliases(AliasKind::Color).size(), 28u);
    EXPECT_EQ(stockpage::default_aliases(AliasKind::Color).at(u"ShadowColor"), u"バー影");
    EXPECT_EQ(stockpage::default_aliases(AliasKind::Font).at(u"GageFont"), u"目盛");
}
