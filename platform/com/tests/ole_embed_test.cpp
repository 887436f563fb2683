#include <platform/com/memory.h>
#include <platform/com/object.h>
#include <platform/com/ole_embed.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::ComPtr;

std::u16string display_name(IMoniker* moniker)
{
    LPOLESTR text = nullptr;
    EXPECT_EQ(moniker->GetDisplayName(nullptr, nullptr, &text), S_OK);
    std::u16string result = text ? text : u"";
    CoTaskMemFree(text);
    return result;
}

// An object with a running state of its own, which records what it was told.
class Runnable final : public platform::ComObject<Runnable, IRunnableObject> {
public:
    HRESULT GetRunningClass(CLSID*) override { return E_NOTIMPL; }
    HRESULT Run(IBindCtx*) override
    {
        running = true;
        return S_OK;
    }
    BOOL IsRunning() override { return running ? TRUE : FALSE; }
    HRESULT LockRunning(BOOL, BOOL) override { return S_OK; }
    HRESULT SetContainedObject(BOOL contained_now) override
    {
        contained = contained_now != FALSE;
        return S_OK;
    }
    bool running = false;
    bool contained = false;
};

class Plain final : public platform::ComObject<Plain, IPersist> {
public:
    HRESULT GetClassID(CLSID*) override { return E_NOTIMPL; }
};

TEST(OleRunningState, RunnableObjectsAreAskedAndOthersAlwaysRun)
{
    auto object = Runnable::make();
    ComPtr<IOleObject> none;
    EXPECT_FALSE(OleIsRunning(none.get()));
    EXPECT_EQ(OleRun(object.get()), S_OK);
    EXPECT_TRUE(object->running);
    EXPECT_EQ(OleSetContainedObject(object.get(), TRUE), S_OK);
    EXPECT_TRUE(object->contained);
    EXPECT_EQ(OleSetContainedObject(object.get(), FALSE), S_OK);
    EXPECT_FALSE(object->contained);

    auto plain = Plain::make();
    EXPECT_EQ(OleRun(plain.get()), S_OK);
    EXPECT_EQ(OleSetContainedObject(plain.get(), TRUE), S_OK);
    EXPECT_EQ(OleRun(nullptr), E_INVALIDARG);
    EXPECT_EQ(OleSetContainedObject(nullptr, TRUE), E_INVALIDARG);
}

TEST(Monikers, ItemMonikersNameAndCompareTheirItems)
{
    ComPtr<IMoniker> a, b, c;
    ASSERT_EQ(CreateItemMoniker(u"\\", u"Object1", a.put()), S_OK);
    ASSERT_EQ(CreateItemMoniker(u"\\", u"OBJECT1", b.put()), S_OK);
    ASSERT_EQ(CreateItemMoniker(u"\\", u"Object2", c.put()), S_OK);
    EXPECT_EQ(display_name(a.get()), u"\\Object1");
    EXPECT_EQ(a->IsEqual(b.get()), S_OK);
    EXPECT_EQ(a->IsEqual(c.get()), S_FALSE);
    DWORD ha = 0, hb = 0;
    EXPECT_EQ(a->Hash(&ha), S_OK);
    EXPECT_EQ(b->Hash(&hb), S_OK);
    EXPECT_EQ(ha, hb);
    DWORD kind = 0;
    EXPECT_EQ(a->IsSystemMoniker(&kind), S_OK);
    EXPECT_EQ(kind, MKSYS_ITEMMONIKER);
    EXPECT_EQ(CreateItemMoniker(u"!", nullptr, c.put()), E_INVALIDARG);
}

TEST(Monikers, CompositesJoinTheirPartsAndStandInForAMissingHalf)
{
    ComPtr<IMoniker> left, right, composite, again, only;
    ASSERT_EQ(CreateItemMoniker(u"!", u"Doc", left.put()), S_OK);
    ASSERT_EQ(CreateItemMoniker(u"\\", u"Item 7", right.put()), S_OK);
    ASSERT_EQ(CreateGenericComposite(left.get(), right.get(), composite.put()), S_OK);
    EXPECT_EQ(display_name(composite.get()), u"!Doc\\Item 7");
    DWORD kind = 0;
    EXPECT_EQ(composite->IsSystemMoniker(&kind), S_OK);
    EXPECT_EQ(kind, MKSYS_GENERICCOMPOSITE);
    ASSERT_EQ(left->ComposeWith(right.get(), FALSE, again.put()), S_OK);
    EXPECT_EQ(composite->IsEqual(again.get()), S_OK);
    EXPECT_EQ(composite->IsEqual(left.get()), S_FALSE);

    ASSERT_EQ(CreateGenericComposite(nullptr, right.get(), only.put()), S_OK);
    EXPECT_EQ(only.get(), right.get());
    EXPECT_EQ(CreateGenericComposite(nullptr, nullptr, only.put()), E_INVALIDARG);
}

}  // namespace
