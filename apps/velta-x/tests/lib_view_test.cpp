// The library page: its kinds and folders, the remembered kind, and double-clicked library files
// applied to the open project as one undo step or refused with the step that failed.
#include <QComboBox>
#include <QDir>
#include <QTreeWidget>

#include <algorithm>
#include <fstream>
#include <optional>

#include "library_fixture.h"
#include "library_strings.h"

using namespace veltax_test;
using veltax::CLibView;

namespace lib_view_test {

using Names = std::vector<std::u16string>;

class LibViewTest : public LibraryTest {
protected:
    CLibView& page()
    {
        // The page makes its tree and list at its first showing; the tests use them without it.
        frame_->m_wndLibView.EnsureContents();
        return frame_->m_wndLibView;
    }
    // A double click on the listed file of that name.
    void double_click(const std::u16string& name)
    {
        QTreeWidget* list = page().content_view();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0).toStdU16String() == name) {
                list->setCurrentItem(list->topLevelItem(i));
                emit list->itemActivated(list->topLevelItem(i), 0);
                return;
            }
        ADD_FAILURE() << "not listed";
    }
    bool logged(const std::string& call) const
    {
        return std::find(log_->calls.begin(), log_->calls.end(), call) != log_->calls.end();
    }
};

}  // namespace lib_view_test

using namespace lib_view_test;

TEST_F(LibViewTest, KindsMoveBetweenTheLibraryFoldersAndOnlyTheUsersChoiceIsStored)
{
    // A library folder never chosen is the process's current directory.
    start();
    veltax::theSystem->put_ItemDataSource(platform::Bstr(u"").get());
    page().SetLibraryKind(2, false);
    EXPECT_EQ(page().current_folder(), QDir::currentPath().toStdU16String());

    point_system_at_folders();
    form_file("a.lytx");
    form_file("b.lyt");
    broken_file(items_dir() / "c.itm");
    broken_file(items_dir() / "d.lytx");

    ASSERT_NE(page().kind_box(), nullptr);
    ASSERT_EQ(page().kind_box()->count(), 3);
    EXPECT_EQ(page().kind_box()->itemText(1), QStringLiteral("書式2007ライブラリ (*.lyt)"));
    page().SetLibraryKind(0, false);
    EXPECT_EQ(page().current_folder(), forms_dir().u16string());
    EXPECT_EQ(page().listed_names(), Names{u"a.lytx"});

    // The user chooses the item kind: the item folder, remembered.
    page().kind_box()->setCurrentIndex(2);
    EXPECT_EQ(page().kind(), 2);
    EXPECT_EQ(page().current_folder(), items_dir().u16string());
    EXPECT_EQ(page().listed_names(), Names{u"c.itm"});
    EXPECT_EQ(stored_profile_int(u"System", u"LibVersion"), 2);
    EXPECT_EQ(app_->m_nLibVersion, 2);

    page().kind_box()->setCurrentIndex(1);
    EXPECT_EQ(page().current_folder(), forms_dir().u16string());
    EXPECT_EQ(page().listed_names(), Names{u"b.lyt"});
    EXPECT_EQ(stored_profile_int(u"System", u"LibVersion"), 1);

    // Not the user's choice: shown, not stored; a kind outside the table changes nothing.
    page().SetLibraryKind(0, false);
    EXPECT_EQ(page().kind_box()->currentIndex(), 0);
    EXPECT_EQ(stored_profile_int(u"System", u"LibVersion"), 1);
    page().SetLibraryKind(3, true);
    EXPECT_EQ(page().kind(), 0);
    EXPECT_EQ(page().filter(), u".lytx");

    // The next start shows the stored kind in its folder.
    finish();
    start();
    EXPECT_EQ(page().kind(), 1);
    EXPECT_EQ(page().kind_box()->currentIndex(), 1);
    EXPECT_EQ(page().listed_names(), Names{u"b.lyt"});
}

TEST_F(LibViewTest, ADoubleClickedFormOfEitherKindBecomesTheProjectsFormAsOneUndoStep)
{
    open_sample();
    point_system_at_folders();
    form_file("older.lyt", 1000);
    form_file("current.lytx", 1100);
    const std::string sample = form_name();
    ASSERT_EQ(sample, "2970x2100 schedule 16");
    ASSERT_EQ(can_undo(), 0);

    page().SetLibraryKind(1, false);
    log_->calls.clear();
    double_click(u"older.lyt");
    EXPECT_EQ(form_name(), "1000x2100 schedule 0");
    const std::vector<std::string> pane_calls = {"form detach", "form attach", "print refresh"};
    EXPECT_EQ(log_->calls, pane_calls);
    EXPECT_TRUE(ui_->boxes.empty());

    // The application is one step: undoing it brings the opened form back.
    ASSERT_EQ(can_undo(), 1);
    ASSERT_TRUE(SUCCEEDED(engine()->Undo()));
    EXPECT_EQ(form_name(), sample);
    EXPECT_EQ(can_undo(), 0);

    page().SetLibraryKind(0, false);
    EXPECT_TRUE(page().OpenFile((forms_dir() / "current.lytx").u16string()));
    EXPECT_EQ(form_name(), "1100x2100 schedule 0");
}

TEST_F(LibViewTest, ARefusedFormShowsTheStepThatFailedAndLeavesTheProjectAsItWas)
{
    open_sample();
    point_system_at_folders();
    const std::string sample = form_name();
    const auto good = form_file("good.lytx");
    const auto no_meta = form_file("bare.lytx", 2970, nullptr);
    const auto other_meta = form_file("other.lytx", 2970, &kLibTestPlainMeta);
    const auto broken = forms_dir() / "broken.lytx";
    broken_file(broken);
    // A cut-short record: its byte count runs past the end of the file.
    const auto cut = forms_dir() / "cut.lytx";
    {
        std::ifstream in(good, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    }
    // The first three and the last need the stand-in; the rest are the registered form's own.
    const struct {
        std::optional<LibTestFormMaking> stand_in;
        std::filesystem::path file;
        const char16_t* message;
    } cases[] = {
        {LibTestFormMaking::refused, good, veltax::strings::kLibReadFailed1},
        {LibTestFormMaking::without_file_face, good, veltax::strings::kLibReadFailed2},
        {std::nullopt, broken, veltax::strings::kLibReadFailed3},
        {std::nullopt, cut, veltax::strings::kLibReadFailed3},
        {std::nullopt, forms_dir() / "missing.lytx", veltax::strings::kLibReadFailed3},
        {std::nullopt, no_meta, veltax::strings::kLibNoMetaClass4},
        {LibTestFormMaking::normal, other_meta, veltax::strings::kLibNoScheduleForm5},
    };
    for (const auto& c : cases) {
        ui_->boxes.clear();
        log_->calls.clear();
        {
            std::optional<LibTestFormInPlace> stand_in;
            if (c.stand_in) stand_in.emplace(*c.stand_in);
            EXPECT_FALSE(page().ApplyFormLibrary(c.file.u16string())) << c.file;
        }
        EXPECT_EQ(box_texts(), Names{c.message}) << c.file;
        EXPECT_EQ(form_name(), sample) << c.file;
        EXPECT_EQ(can_undo(), 0) << c.file;
        // The form pane let go of the form and stays so until the frame attaches it again.
        EXPECT_EQ(log_->calls, std::vector<std::string>{"form detach"}) << c.file;
    }
}

TEST_F(LibViewTest, AnItemLibraryJoinsTheSubItemMastersAsOneUndoStep)
{
    // No project open: nothing happens and nothing is said.
    start_with_folders();
    broken_file(items_dir() / "none.itm");
    EXPECT_FALSE(page().ApplyItemLibrary((items_dir() / "none.itm").u16string()));
    EXPECT_TRUE(ui_->boxes.empty());

    open_sample();
    const auto master = item_file("master.itm");
    const SHORT before = sub_item_count();
    ASSERT_GE(before, 0);
    page().SetLibraryKind(2, false);
    ASSERT_EQ(page().listed_names(), (Names{u"master.itm", u"none.itm"}));
    double_click(u"master.itm");
    EXPECT_EQ(sub_item_count(), before + 1);
    EXPECT_TRUE(ui_->boxes.empty());
    ASSERT_EQ(can_undo(), 1);
    ASSERT_TRUE(SUCCEEDED(engine()->Undo()));
    EXPECT_EQ(sub_item_count(), before);

    // A file that does not load: told, nothing added.
    EXPECT_FALSE(page().OpenFile((items_dir() / "none.itm").u16string()));
    EXPECT_EQ(box_texts(), Names{veltax::strings::kLibReadFailed3});
    EXPECT_EQ(sub_item_count(), before);
}
