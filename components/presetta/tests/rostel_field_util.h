#pragma once
// Helpers of the item column tests: columns made directly and read back as plain values.
#include "rostel_field.h"
#include "rostel_field_set.h"
#include "test_util.h"

namespace presetta_test {

using presetta::CRostelField;
using presetta::CRostelFieldSet;

inline ULONG references(IUnknown* unk)
{
    unk->AddRef();
    return unk->Release();
}

// A column given by its JSON form (a font of null gives none).
inline ComPtr<CRostelField> column_from(const std::string& json)
{
    auto column = CRostelField::make();
    EXPECT_TRUE(column) << "the line attributes library must be registered";
    EXPECT_EQ(column->SetJson(bstr(json).get()), S_OK) << json;
    return column;
}

// A new column handed out as the caller's own reference, ready for Add or Insert.
inline IUnknown* new_column(SHORT width)
{
    auto column = CRostelField::make();
    column->put_Width(width);
    return static_cast<IRostelField*>(column.detach());
}

inline SHORT width_of(IUnknown* column)
{
    SHORT width = -1;
    EXPECT_EQ(presetta::FieldOf(column)->get_Width(&width), S_OK);
    return width;
}

inline std::vector<SHORT> widths_of(const CRostelFieldSet& set)
{
    std::vector<SHORT> out;
    for (const auto& c : set.columns())
        out.push_back(width_of(c.get()));
    return out;
}

inline std::vector<SHORT> indexes_of(const CRostelFieldSet& set)
{
    std::vector<SHORT> out;
    for (const auto& c : set.columns()) {
        SHORT index = -99;
        presetta::FieldOf(c.get())->get_Index(&index);
        out.push_back(index);
    }
    return out;
}

inline ComPtr<CRostelFieldSet> default_set()
{
    auto set = CRostelFieldSet::make();
    EXPECT_EQ(set->SetDefault(), S_OK);
    return set;
}

}  // namespace presetta_test
