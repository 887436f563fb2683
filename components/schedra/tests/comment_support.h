#pragma once
// What the comment tests share: comments of the fake layer and their frame lines.
#include <penline/iqline2.h>

#include "fake_network.h"
#include "proj_comment.h"

namespace schedra_test {

// A network test whose document has a time scale of days from 2024-04-01 and three item rows.
class CommentTest : public NetworkTest {
protected:
    static constexpr DATE kDay0 = 45383.0;  // 2024-04-01, column 0

    void SetUp() override
    {
        NetworkTest::SetUp();
        // Copies are made by class identifier: they are this program's comments.
        register_class(CLSID_ProjComment, &platform::create_class_instance<schedra::CProjComment>);
        doc->add_time_scale();
        doc->add_items(3);
    }
    // A comment on the layer over the columns and the row (its dates from the time scale), clean.
    ComPtr<schedra::CProjComment> placed(LONG start, LONG end, SHORT row)
    {
        auto comment = schedra::CProjComment::make();
        EXPECT_EQ(comment->InitFromID(layer_unknown(), start, end, row), S_OK);
        comment->InitNew();
        return comment;
    }
};

inline ComPtr<IQLine2> frame_of(schedra::CProjComment& comment)
{
    ComPtr<IUnknown> unk;
    comment.get_FrameLine(unk.put());
    return unk ? unk.query<IQLine2>() : ComPtr<IQLine2>();
}

struct LineValues {
    SHORT style = -1, width = -1;
    OLE_COLOR color = 0xFFFFFFFF;
    bool operator==(const LineValues&) const = default;
};
inline LineValues line_values(IQLine2* line)
{
    LineValues v;
    if (line) line->GetProperty(&v.style, &v.width, &v.color);
    return v;
}

}  // namespace schedra_test
