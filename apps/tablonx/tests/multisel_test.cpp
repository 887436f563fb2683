// The form editor's multi-selection record over the real form view control and real draw
// objects: the values the selected objects share, what it keeps until marked dirty, the common
// text font compared by its attributes, the font set on every object, the _font setters, and the
// mark that opens the design tab.
#include <platform/com/memory.h>
#include <platform/storage/font.h>

#include "tablonx_fixture.h"

namespace {

using namespace tablonx_test;
using apps_common::CMultiSelDrawObj;
using apps_common::MultiSelProgram;

class FormMultiSel : public TablonXTest {
protected:
    void SetUp() override
    {
        TablonXTest::SetUp();
        ASSERT_TRUE(view() && control());
        // Three texts alone on the form, all selected.
        control()->SelectAll();
        control()->OnDelete();
        control()->SelectAll();
        SHORT left = 0;
        control()->get_SelCount(&left);
        std::vector<ComPtr<IUnknown>> rest;
        for (SHORT i = 0; i < left; ++i) {
            IUnknown* item = nullptr;
            if (control()->Selections(i, &item) == S_OK && item) rest.emplace_back(item);
        }
        take_off_form(rest);
        for (int i = 0; i < 3; ++i) {
            const LONG x = 300 + i * 700;
            ComPtr<IQDrawObj> text = add_box(doc()->m_pForm.get(), {x, 300, x + 600, 600}, 8);
            ASSERT_TRUE(text);
            text->put_WithText(1);
            ComPtr<IFontDisp> font = make_font(u"IPAGothic", 10);
            text->put_TextFont(font.get());
            texts_.push_back(text);
        }
        control()->SelectAll();
        sel_ = view()->m_MultiSel.get();
        ASSERT_TRUE(sel_);
        refresh();
    }
    void refresh()
    {
        sel_->MarkDirty();
        sel_->UpdateSelection();
    }
    static ComPtr<IFontDisp> make_font(const char16_t* face, int points, bool bold = false)
    {
        std::u16string name(face);
        FONTDESC desc{};
        desc.cbSizeofstruct = 40;
        desc.lpstrName = reinterpret_cast<LPOLESTR>(name.data());
        desc.cySize.int64 = points * 10000LL;
        desc.sWeight = bold ? 700 : 400;
        desc.sCharset = 128;
        ComPtr<IFontDisp> font;
        OleCreateFontIndirect(&desc, IID_IFontDisp, font.put_void());
        return font;
    }
    static CY size_of(IFontDisp* font)
    {
        ComPtr<IFont> f;
        CY size{};
        if (font && SUCCEEDED(font->QueryInterface(IID_IFont, f.put_void()))) f->get_Size(&size);
        return size;
    }
    IQDrawObj& face() { return *sel_; }

    CMultiSelDrawObj* sel_ = nullptr;
    std::vector<ComPtr<IQDrawObj>> texts_;
};

TEST_F(FormMultiSel, TheFrameBindsTheFormEditorsRecordToTheControlWithTheDesignTabPending)
{
    EXPECT_EQ(sel_->program(), MultiSelProgram::form_editor);
    EXPECT_EQ(sel_->view(), control());
    EXPECT_EQ(sel_->count(), 3);
    EXPECT_TRUE(sel_->design_tab_pending());
    ComPtr<IQDrawObj> edited;
    ASSERT_EQ(sel_->QueryDrawObj(edited.put()), S_OK);
    EXPECT_EQ(edited.get(), static_cast<IQDrawObj*>(sel_));
}

TEST_F(FormMultiSel, SharedValuesUntilTheFirstDifferenceAndKeptUntilMarkedDirty)
{
    for (auto& t : texts_)
        t->put_TextColor(0x123456);
    refresh();
    OLE_COLOR color = 0;
    EXPECT_EQ(face().get_TextColor(&color), S_OK);
    EXPECT_EQ(color, 0x123456u);

    // The middle object changes on its own: the record answers what it kept.
    texts_[1]->put_TextColor(0x00FF00);
    EXPECT_EQ(face().get_TextColor(&color), S_OK);
    EXPECT_EQ(color, 0x123456u);
    sel_->MarkDirty();
    EXPECT_EQ(face().get_TextColor(&color), S_FALSE);
    EXPECT_EQ(color, 0x123456u);  // the first object's
    refresh();
    EXPECT_EQ(face().get_TextColor(&color), S_FALSE);
}

TEST_F(FormMultiSel, TheTextFontIsCommonWhenTheObjectsFontsAreEqualNotTheSameObject)
{
    ComPtr<IFontDisp> font;
    ASSERT_EQ(face().get_TextFont(font.put()), S_OK);
    ASSERT_TRUE(font);
    EXPECT_EQ(size_of(font.get()).int64, 100000);
    // Each object holds a font of its own: equal by their attributes.
    ComPtr<IFontDisp> first, second;
    texts_[0]->get_TextFont(first.put());
    texts_[1]->get_TextFont(second.put());
    EXPECT_NE(first.get(), second.get());

    // A different size on the last object: no common font, once marked dirty.
    ComPtr<IFontDisp> larger = make_font(u"IPAGothic", 14);
    texts_[2]->put_TextFont(larger.get());
    ComPtr<IFontDisp> kept;
    EXPECT_EQ(face().get_TextFont(kept.put()), S_OK);  // kept until marked dirty
    sel_->MarkDirty();
    ComPtr<IFontDisp> none;
    EXPECT_EQ(face().get_TextFont(none.put()), S_FALSE);
    EXPECT_FALSE(none);
    refresh();
    EXPECT_EQ(face().get_TextFont(none.put()), S_FALSE);
    EXPECT_EQ(face().get_TextFont(nullptr), S_FALSE);
}

TEST_F(FormMultiSel, TheCommonFontNameIsKeptByTheRebuildAndMixedNamesAnswerSFalse)
{
    // A clean record answers the name the objects share from what the rebuild kept.
    ASSERT_FALSE(sel_->dirty());
    platform::Bstr name;
    ASSERT_EQ(face().get__fontName(name.put()), S_OK);
    EXPECT_EQ(name.str(), u"IPAGothic");

    // One object with another face: the next rebuild keeps no name.
    texts_[1]->put__fontName(platform::Bstr(u"IPAMincho").get());
    EXPECT_EQ(face().get__fontName(name.put()), S_OK);  // kept until marked dirty
    refresh();
    EXPECT_EQ(face().get__fontName(name.put()), S_FALSE);
    EXPECT_TRUE(name.empty());

    // The faces agree again through the record's own setter.
    ASSERT_EQ(face().put__fontName(platform::Bstr(u"IPAMincho").get()), S_OK);
    refresh();
    ASSERT_EQ(face().get__fontName(name.put()), S_OK);
    EXPECT_EQ(name.str(), u"IPAMincho");
}

TEST_F(FormMultiSel, ASetFontReachesEveryObjectAndIsReadBackAsTheNewCommonFont)
{
    ComPtr<IFontDisp> bold = make_font(u"IPAGothic", 12, true);
    ASSERT_EQ(face().put_TextFont(bold.get()), S_OK);
    EXPECT_TRUE(sel_->dirty());
    for (auto& t : texts_) {
        LONG is_bold = 0;
        ASSERT_EQ(t->get__fontBold(&is_bold), S_OK);
        EXPECT_EQ(is_bold, 1);
    }
    ComPtr<IFontDisp> now;
    ASSERT_EQ(face().get_TextFont(now.put()), S_OK);
    EXPECT_EQ(size_of(now.get()).int64, 120000);
}

TEST_F(FormMultiSel, FontSettersAndOtherSettersReachEveryObjectAndTheCacheIsUpdatedByTheCaller)
{
    EXPECT_EQ(face().put__fontBold(1), S_OK);
    EXPECT_EQ(face().put__fontSize(16), S_OK);
    EXPECT_FALSE(sel_->dirty());  // the _font setters keep what was kept
    EXPECT_EQ(face().put_TextColor(0x0000FF), S_OK);
    EXPECT_TRUE(sel_->dirty());
    EXPECT_EQ(face().UpdateCache(), S_OK);
    for (auto& t : texts_) {
        LONG is_bold = 0;
        SHORT size = 0;
        OLE_COLOR color = 0;
        t->get__fontBold(&is_bold);
        t->get__fontSize(&size);
        t->get_TextColor(&color);
        EXPECT_EQ(is_bold, 1);
        EXPECT_EQ(size, 16);
        EXPECT_EQ(color, 0x0000FFu);
    }
    refresh();
    LONG is_bold = 0;
    EXPECT_EQ(face().get__fontBold(&is_bold), S_OK);
    EXPECT_EQ(is_bold, 1);
}

}  // namespace
