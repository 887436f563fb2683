// The comment list of a layer: what it takes, its owner, and its stream and JSON list with the
// layer given to every comment it reads.
#include "comment_support.h"
#include "proj_comments.h"

namespace schedra_test {
namespace {

using schedra::CProjComment;
using schedra::CProjComments;

class CommentsTest : public CommentTest {
protected:
    // A new comment with its text, its reference for the caller.
    static IUnknown* new_comment(const char* text)
    {
        auto c = CProjComment::make();
        c->put_Text(bstr(text).get());
        IUnknown* unk = c->controlling_unknown();
        unk->AddRef();
        return unk;
    }
    static std::vector<std::u16string> texts(const CProjComments& list)
    {
        std::vector<std::u16string> out;
        for (IUnknown* m : list.members()) {
            platform::Bstr text;
            ComPtr<IUnknown>(m).query<IProjComment>()->get_Text(text.put());
            out.emplace_back(text.view());
        }
        return out;
    }
    static ComPtr<IUnknown> layer_of(IUnknown* comment)
    {
        ComPtr<IUnknown> held;
        ComPtr<IUnknown>(comment).query<IProjComment>()->get_Layer(held.put());
        return held;
    }
};

TEST_F(CommentsTest, AddTakesCommentsOnly)
{
    auto list = CProjComments::make();
    list->InitNew();
    EXPECT_EQ(list->Add(pointer_variant(nullptr)), E_INVALIDARG);
    EXPECT_EQ(list->Add(pointer_variant(layer->add_node(0, 0, 1)->controlling_unknown())), E_NOINTERFACE);
    EXPECT_EQ(list->IsDirty(), S_FALSE);
    SHORT count = -1;
    list->get_Count(&count);
    EXPECT_EQ(count, 0);

    // The caller's reference is handed over; the same comment twice is two entries.
    IUnknown* comment = new_comment("a");
    ASSERT_EQ(list->Add(pointer_variant(comment)), S_OK);
    comment->AddRef();
    ASSERT_EQ(list->Add(pointer_variant(comment)), S_OK);
    list->get_Count(&count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(list->IsDirty(), S_OK);
    EXPECT_FALSE(layer_of(comment)) << "Add leaves the comment's layer alone";
    list->RemoveAll(1);
}

TEST_F(CommentsTest, LayerPutRules)
{
    auto list = CProjComments::make();
    IUnknown* comment = new_comment("a");
    ASSERT_EQ(list->Add(pointer_variant(comment)), S_OK);
    list->InitNew();

    // Taking a layer leaves the comments as they are; what is no layer is refused.
    EXPECT_EQ(list->put_Layer(layer_unknown()), S_OK);
    EXPECT_EQ(list->IsDirty(), S_OK);
    EXPECT_FALSE(layer_of(comment));
    EXPECT_EQ(list->put_Layer(comment), E_NOINTERFACE);
    ComPtr<IUnknown> owner;
    list->get_Layer(owner.put());
    EXPECT_FALSE(owner);

    // Letting the layer go takes it from every comment.
    ComPtr<IUnknown>(comment).query<IProjComment>()->put_Layer(layer_unknown());
    list->put_Layer(layer_unknown());
    list->InitNew();
    EXPECT_EQ(list->put_Layer(nullptr), S_OK);
    EXPECT_FALSE(layer_of(comment));
    EXPECT_EQ(list->IsDirty(), S_FALSE);
    list->RemoveAll(1);
}

TEST_F(CommentsTest, AStreamOfTwoCommentsLoadsWithTheLayer)
{
    auto list = CProjComments::make();
    list->Add(pointer_variant(new_comment("一")));
    list->Add(pointer_variant(new_comment("二")));
    auto stream = MemStream::make();
    ASSERT_EQ(list->Save(stream.get(), TRUE), S_OK);
    const Bytes bytes = stream->data();
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 6), (Bytes{0, 0, 0, 0, 2, 0}));
    list->RemoveAll(1);

    auto loaded = CProjComments::make();
    loaded->put_Layer(layer_unknown());
    auto in = MemStream::make(bytes);
    ASSERT_EQ(loaded->Load(in.get()), S_OK);
    EXPECT_EQ(texts(*loaded), (std::vector<std::u16string>{u"一", u"二"}));
    for (IUnknown* m : loaded->members())
        EXPECT_EQ(layer_of(m).get(), layer_unknown());
    EXPECT_EQ(loaded->IsDirty(), S_FALSE);

    // A member of a newer revision fails the whole load, and the list keeps what it held.
    Bytes newer = bytes;
    newer[6 + 50] = 4;
    in = MemStream::make(newer);
    EXPECT_EQ(loaded->Load(in.get()), E_FAIL);
    EXPECT_EQ(texts(*loaded), (std::vector<std::u16string>{u"一", u"二"}));

    // The JSON list reads back into comments of the layer as well.
    const std::string json = json_text(loaded->controlling_unknown());
    auto from_json = CProjComments::make();
    from_json->put_Layer(layer_unknown());
    ASSERT_EQ(from_json->SetJson(bstr(json).get()), S_OK);
    EXPECT_EQ(texts(*from_json), (std::vector<std::u16string>{u"一", u"二"}));
    for (IUnknown* m : from_json->members())
        EXPECT_EQ(layer_of(m).get(), layer_unknown());
    EXPECT_EQ(json_text(from_json->controlling_unknown()), json);
    EXPECT_EQ(from_json->SetJson(bstr(R"([{"x1":-1}])").get()), E_FAIL);
    EXPECT_EQ(texts(*from_json).size(), 2u);

    loaded->put_Layer(nullptr);
    loaded->RemoveAll(1);
    from_json->put_Layer(nullptr);
    from_json->RemoveAll(1);
}

}  // namespace
}  // namespace schedra_test
