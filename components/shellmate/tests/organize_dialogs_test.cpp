// The organise dialogs of the searches, tools and favourites folders, driven as the user drives
// them: folders made, entries renamed, moved and deleted into the trash, the selected entry's
// fields written back as the selection leaves it, and the information corner.
#include <platform/testing/when_shown.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <QApplication>
#include <QDialog>
#include <QDirIterator>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeZone>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <shellmate/favorites.h>

#include "dialogs.h"
#include "helper_fixture.h"
#include "shellmate_strings.h"

namespace {

using shellmate::COrganizeDlg;

// Drives the organise dialogs from inside their own modal loop and then checks the files, message
// boxes and menus they leave behind. This driver finds a control by its object name, which is the
// control's number in decimal, and works the tree, the label editor and the buttons through it.
// The fixture below opens a dialog through the helper, runs a test's steps while that call is
// still waiting, and closes the dialog so that the call can return. Because the selected entry is
// written back when the selection leaves it or the dialog closes, file checks belong after one of
// these. Answers to questions and pickers are queued in the recording UI service before the dialog
// opens.
struct OrgDriver {
    QDialog* dialog;
    QTreeWidget* tree() const { return dialog->findChild<QTreeWidget*>(QString::number(COrganizeDlg::kTree)); }
    QLineEdit* edit(int id) const { return dialog->findChild<QLineEdit*>(QString::number(id)); }
    // Reads the text through the platform window, not the widget's own property. If the control is
    // not there the result is an empty string, which fails the startsWith checks.
    QString info() const
    {
        auto* w = dialog->findChild<QWidget*>(QString::number(COrganizeDlg::kInfo));
        return w ? QString::fromStdU16String(platform::ui::window_text(platform::ui::window_from_widget(w))) : QString();
    }
    // A missing button is a test failure, but the assertion leaves only this function: the caller
    // goes on with its next step.
    void press(int id) const
    {
        auto* b = dialog->findChild<QPushButton*>(QString::number(id));
        ASSERT_TRUE(b) << id;
        b->click();
    }
    // The tree: "name>(children)" for folders with contents, space-separated.
    static QString describe(const QTreeWidgetItem* item)
    {
        // Recursive: a folder "A" holding "a" reads "A>(a)", and a folder with nothing in it reads
        // like an entry, just by its name.
        QString out = item->text(0);
        if (item->childCount() == 0) return out;
        QStringList parts;
        for (int i = 0; i < item->childCount(); ++i)
            parts << describe(item->child(i));
        return out + QStringLiteral(">(") + parts.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    QString describe() const
    {
        QStringList parts;
        for (int i = 0; i < tree()->topLevelItemCount(); ++i)
            parts << describe(tree()->topLevelItem(i));
        return parts.join(QLatin1Char(' '));
    }
    // Selects the item reached through the texts from the top level.
    bool select(const QStringList& steps) const
    {
        // item is null while still at the top level, and each step looks only among the children
        // of the item found before it. The first match wins. An unknown name or an empty list
        // gives false and leaves the selection alone.
        QTreeWidgetItem* item = nullptr;
        for (const QString& step : steps) {
            const int n = item ? item->childCount() : tree()->topLevelItemCount();
            QTreeWidgetItem* next = nullptr;
            for (int i = 0; i < n && !next; ++i) {
                QTreeWidgetItem* c = item ? item->child(i) : tree()->topLevelItem(i);
                if (c->text(0) == step) next = c;
            }
            if (!next) return false;
            item = next;
        }
        if (!item) return false;
        // Changing the current item is also what makes the dialog write back the entry it leaves,
        // so a select can change files on disk.
        tree()->setCurrentItem(item);
        return true;
    }
    // Types into the open label editor and presses Enter.
    void type_label(const QString& text) const
    {
        // A tree filled again lays its items out (and shows the editor) on the next pass.
        QApplication::processEvents();
        // The editor has no number to find it by, so it is taken to be the visible line edit
        // inside the tree.
        QLineEdit* editor = nullptr;
        for (QLineEdit* e : tree()->findChildren<QLineEdit*>())
            if (e->isVisible()) editor = e;
        ASSERT_TRUE(editor) << "no label editor";
        editor->setText(text);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(editor, &enter);
        // Lets the work queued by the Enter key run before the caller looks at the tree or the
        // disk.
        platform::ui::pump_messages();
    }
    // Uses the rename button on the current item, so a select has to come first.
    void rename(const QString& text) const
    {
        press(COrganizeDlg::kRename);
        type_label(text);
    }
};

}  // namespace

class OrganizeTest : public shellmate_test::ShellHelperTest {
protected:
    // Names the searches and tools folders for these tests; the favourites keep the folder they
    // have by default, VeltaFavorites. Leftover quit requests are taken out before a dialog is
    // opened.
    void SetUp() override
    {
        ShellHelperTest::SetUp();
        shellmate_test::settle_modal_loops();
        platform::Bstr searches(u"VeltaSearches"), tools(u"VeltaTools");
        ASSERT_EQ(helper_->put_SearchDirectory(searches.get()), S_OK);
        ASSERT_EQ(helper_->put_ToolDirectory(tools.get()), S_OK);
    }
    // Opens the dialog of `open`, runs `step` on it, then closes it with its close button.
    void organize(HRESULT (STDMETHODCALLTYPE ISLMShelHelper::*open)(HWND), std::function<void(OrgDriver&)> step)
    {
        // Captured by reference, which holds because the open call below returns only once the
        // dialog is closed. If the dialog never came up, the flag stays false and the last check
        // fails instead of the steps being skipped unnoticed.
        bool shown = false;
        platform::testing::when_shown([&shown, step](QDialog* d) {
            shown = true;
            OrgDriver driver{d};
            step(driver);
            // A failed assertion inside a step ends only that step, so this still runs and closes
            // the dialog; otherwise the open call would go on waiting.
            if (d->isVisible()) driver.press(IDCANCEL);
        });
        EXPECT_EQ((helper_.get()->*open)(nullptr), S_OK);
        EXPECT_TRUE(shown);
    }
    // A file that cannot be opened gives "<missing>", so it is not mistaken for an empty one.
    QByteArray file(const QString& rel) const
    {
        QFile f(QString::fromStdU16String(folders_.at(rel)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Folders and files at all depths, relative to the given folder. Sorted, because the iterator
    // promises no order. Hidden entries are not listed.
    QStringList files(const QString& rel) const
    {
        const QString root = QString::fromStdU16String(folders_.at(rel));
        QStringList out;
        QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QDir(root).relativeFilePath(it.next());
        out.sort();
        return out;
    }

    // Declared before scoped_ui_, which is initialised from it. The tests queue answers in it
    // before a dialog opens and read the recorded boxes, menus and pickers afterwards.
    std::shared_ptr<platform::ui::RecordingUiService> ui_ = std::make_shared<platform::ui::RecordingUiService>();
    platform::ui::ScopedUiService scoped_ui_{ui_};
};

TEST_F(OrganizeTest, TheTreeListsFoldersFirstAndOnlyEntriesWithTheirOwnExtension)
{
    // Of these five files only "a" and "b" may show: Upper.URL has the extension in the wrong
    // case, notes.txt has another one, and the last is hidden.
    shortcut("home/VeltaSearches/b.url", "https://b.example.org/?P=%NAME%");
    shortcut("home/VeltaSearches/A/a.url", "https://a.example.org/");
    shortcut("home/VeltaSearches/Upper.URL", "https://upper.example.org/");
    ASSERT_TRUE(folders_.write("home/VeltaSearches/notes.txt", "x"));
    ASSERT_TRUE(folders_.write("home/VeltaSearches/.hidden.url", "[InternetShortcut]\r\nURL=x\r\n"));
    organize(&ISLMShelHelper::DoOrganizeSrchDlg, [](OrgDriver& d) {
        EXPECT_EQ(d.dialog->windowTitle(), QStringLiteral("検索の整理"));
        EXPECT_EQ(d.describe(), QStringLiteral("A>(a) b"));
        // A folder: no parameter, and the corner says what it is.
        ASSERT_TRUE(d.select({QStringLiteral("A")}));
        EXPECT_FALSE(d.edit(COrganizeDlg::kParamEdit)->isEnabled());
        // Only the beginning is compared, as the time that follows depends on when the test runs.
        EXPECT_TRUE(d.info().startsWith(QStringLiteral("A\n<検索のフォルダ>\n\n最終更新日時:\n"))) << d.info().toStdString();
        ASSERT_TRUE(d.select({QStringLiteral("b")}));
        EXPECT_TRUE(d.edit(COrganizeDlg::kParamEdit)->isEnabled());
        EXPECT_EQ(d.edit(COrganizeDlg::kParamEdit)->text(), QStringLiteral("%NAME%"));
        // The corner shows the address up to "?P="; the parameter after it is in the edit field.
        EXPECT_TRUE(d.info().startsWith(QStringLiteral("b\nhttps://b.example.org/\n\n最終更新日時:\n")));
    });
}

TEST_F(OrganizeTest, TheEntryLeftIsWrittenBackAndRenamesMoveTheFileUnlessTheNameIsTheSame)
{
    shortcut("home/VeltaSearches/a.url", "https://a.example.org/?P=%NAME%");
    shortcut("home/VeltaSearches/b.url", "https://b.example.org/");
    organize(&ISLMShelHelper::DoOrganizeSrchDlg, [this](OrgDriver& d) {
        // Leaving an entry rewrites it, changed or not (the icon line goes, "?P=" comes).
        ASSERT_TRUE(d.select({QStringLiteral("a")}));
        // The edit alone does not reach the file; the select on the next line does that.
        d.edit(COrganizeDlg::kParamEdit)->setText(QStringLiteral("%ID%"));
        ASSERT_TRUE(d.select({QStringLiteral("b")}));
        EXPECT_EQ(file("home/VeltaSearches/a.url"), "[InternetShortcut]\r\nURL=https://a.example.org/?P=%ID%\r\n");
        ASSERT_TRUE(d.select({QStringLiteral("a")}));
        EXPECT_EQ(file("home/VeltaSearches/b.url"), "[InternetShortcut]\r\nURL=https://b.example.org/?P=\r\n");

        // Its own name: nothing on disk. A new name (made safe) moves the file.
        d.rename(QStringLiteral("a"));
        EXPECT_EQ(files("home/VeltaSearches"), (QStringList{QStringLiteral("a.url"), QStringLiteral("b.url")}));
        d.rename(QStringLiteral("地/図"));
        // The renamed item keeps its place in the tree, before "b", while the sorted list of files
        // has it after b.url.
        EXPECT_EQ(d.describe(), QStringLiteral("地_図 b"));
        EXPECT_EQ(files("home/VeltaSearches"), (QStringList{QStringLiteral("b.url"), QStringLiteral("地_図.url")}));
        // A name that leaves nothing, or one taken: refused, the old name stays.
        d.rename(QStringLiteral(" .. "));
        d.rename(QStringLiteral("b"));
        EXPECT_EQ(d.describe(), QStringLiteral("地_図 b"));
    });
    // One box for each refused name. The rename to its own name and the one that succeeded showed
    // none.
    ASSERT_EQ(ui_->boxes.size(), 2u);
    EXPECT_EQ(ui_->boxes[0].text, shellmate::strings::kNameMissing);
    EXPECT_EQ(ui_->boxes[1].text, u"同じ名前のファイルまたはフォルダが既にあります。");
    EXPECT_EQ(ui_->boxes[1].caption, u"[検索の整理]エラー");
    // Closing saved the selected entry under its new name.
    EXPECT_EQ(file("home/VeltaSearches/地_図.url"), "[InternetShortcut]\r\nURL=https://a.example.org/?P=%ID%\r\n");
    EXPECT_EQ(files("home/VeltaSearches"), (QStringList{QStringLiteral("b.url"), QStringLiteral("地_図.url")}));
}

TEST_F(OrganizeTest, FoldersAreMadeOnceMovesRebuildTheTreeAndDeletedEntriesGoToTheTrash)
{
    shortcut("home/VeltaSearches/a.url", "https://a.example.org/");
    shortcut("home/VeltaSearches/b.url", "https://b.example.org/");
    // Two folder pickers, answered in order: the first gives "地図", the second is cancelled. The
    // one question, about the trash, is answered with yes.
    ui_->file_answers = {{folders_.at("home/VeltaSearches/地図")}, {}};
    ui_->answers = {IDYES};
    organize(&ISLMShelHelper::DoOrganizeSrchDlg, [](OrgDriver& d) {
        // "新規フォルダ" beside the selected item, selected with its label open; the second time
        // it is there already and nothing happens.
        ASSERT_TRUE(d.select({QStringLiteral("a")}));
        d.press(COrganizeDlg::kCreateFolder);
        ASSERT_TRUE(d.tree()->currentItem());
        EXPECT_EQ(d.tree()->currentItem()->text(0), QStringLiteral("新規フォルダ"));
        d.type_label(QStringLiteral("地図"));
        // The selected item is now the folder "地図", and the new folder still appears beside it,
        // not inside it. Typing its own name only closes the label editor.
        d.press(COrganizeDlg::kCreateFolder);
        d.type_label(QStringLiteral("新規フォルダ"));
        // Tried once with a folder and once with an entry selected. The description below still
        // has a single "新規フォルダ" and nothing inside "地図".
        ASSERT_TRUE(d.select({QStringLiteral("地図")}));
        d.press(COrganizeDlg::kCreateFolder);
        ASSERT_TRUE(d.select({QStringLiteral("a")}));
        d.press(COrganizeDlg::kCreateFolder);
        EXPECT_EQ(d.describe(), QStringLiteral("地図 新規フォルダ a b"));

        // Moving "a" into "地図" reads the folder again; a cancelled choice moves nothing.
        d.press(COrganizeDlg::kMove);
        // This move uses up the first queued answer; the one for "b" gets the empty second answer.
        EXPECT_EQ(d.describe(), QStringLiteral("地図>(a) 新規フォルダ b"));
        ASSERT_TRUE(d.select({QStringLiteral("b")}));
        d.press(COrganizeDlg::kMove);
        EXPECT_EQ(d.describe(), QStringLiteral("地図>(a) 新規フォルダ b"));

        // Deleting "b" sends it to the trash and takes it off the tree.
        d.press(COrganizeDlg::kDelete);
        EXPECT_EQ(d.describe(), QStringLiteral("地図>(a) 新規フォルダ"));
    });
    EXPECT_EQ(files("home/VeltaSearches"),
              (QStringList{QStringLiteral("地図"), QStringLiteral("地図/a.url"), QStringLiteral("新規フォルダ")}));
    // The cancelled move opened its picker too, so there are two. The picker starts in the list
    // folder.
    ASSERT_EQ(ui_->file_dialogs.size(), 2u);
    EXPECT_EQ(ui_->file_dialogs[0].title, u"移動先のフォルダを選択してください");
    EXPECT_EQ(ui_->file_dialogs[0].initial, folders_.at("home/VeltaSearches"));
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"「b」をごみ箱に移動しますか？");
    // The trash lies below HOME, which is the temporary folder here. The address has no "?P="
    // added, so the entry went there as it was first written, without being written back on the
    // way.
    EXPECT_TRUE(file("home/.local/share/Trash/files/b.url").startsWith("[InternetShortcut]\r\nURL=https://b.example.org/\r\n"));
}

TEST_F(OrganizeTest, AToolsProgramAndFieldsAreEditedInPlace)
{
    folders_.folder("home/VeltaTools");
    // The fields are program, arguments and working folder, in that order; the folder starts empty
    // and is filled from the menu below.
    ASSERT_TRUE(shellmate::WriteToolFile(folders_.at("home/VeltaTools/edit.tool"), {u"/usr/bin/editor", u"-n", u""}));
    ASSERT_TRUE(folders_.write("home/VeltaTools/broken.tool", "[Tool]\r\nArguments=x\r\n"));
    // Choices for two menus in the order they open: the context menu over the tree, then the one
    // of the working folder button, whose choice puts "&D" into the field.
    ui_->menu_choices = {COrganizeDlg::kCtxEditProgram, 33219};
    organize(&ISLMShelHelper::DoOrganizeToolDlg, [](OrgDriver& d) {
        EXPECT_EQ(d.dialog->windowTitle(), QStringLiteral("ツールの整理"));
        // A tool without a program is no entry.
        EXPECT_EQ(d.describe(), QStringLiteral("edit"));
        ASSERT_TRUE(d.select({QStringLiteral("edit")}));
        EXPECT_EQ(d.edit(COrganizeDlg::kParamEdit)->text(), QStringLiteral("-n"));
        // Set up before the context menu is opened, since the program dialog comes up while the
        // mouse events are still being handled. It is found by its title because the organise
        // dialog is also visible then.
        shellmate_test::when_titled(QStringLiteral("実行プログラム名の編集"), [](QDialog* e) {
            auto* field = e->findChild<QLineEdit*>(QStringLiteral("227"));
            ASSERT_TRUE(field);
            EXPECT_EQ(field->text(), QStringLiteral("/usr/bin/editor"));
            field->setText(QStringLiteral("/usr/bin/other"));
            e->findChild<QPushButton*>(QString::number(IDOK))->click();
        });
        // The context menu over the tree.
        const QRect r = d.tree()->visualItemRect(d.tree()->currentItem());
        const QPoint at = d.tree()->viewport()->mapToGlobal(r.center());
        // The cursor is put where the events say they happen, so code that asks for the cursor
        // position and code that reads the event agree.
        SetCursorPos(at.x(), at.y());
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(r.center()), QPointF(at), Qt::RightButton, Qt::RightButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(r.center()), QPointF(at), Qt::RightButton, Qt::NoButton,
                            Qt::NoModifier);
        // sendEvent returns only when the event has been handled, so the new program can be
        // checked straight after the release.
        QApplication::sendEvent(d.tree()->viewport(), &press);
        QApplication::sendEvent(d.tree()->viewport(), &release);
        EXPECT_TRUE(d.info().startsWith(QStringLiteral("edit\n/usr/bin/other\n"))) << d.info().toStdString();
        d.press(COrganizeDlg::kWorkDirMenu);
        EXPECT_EQ(d.edit(COrganizeDlg::kWorkDirEdit)->text(), QStringLiteral("&D"));
    });
    ASSERT_GE(ui_->menus.size(), 1u);
    // Only the first menu is compared, the context menu. For a tool it has the item for changing
    // the program between renaming and deleting.
    EXPECT_EQ(ui_->menus[0], (std::vector<std::u16string>{u"名前の変更", u"実行プログラムの変更", u"削除(&D)"}));
    // Written when the dialog closed: the new program, the arguments untouched and the chosen
    // working folder.
    EXPECT_EQ(file("home/VeltaTools/edit.tool"),
              "[Tool]\r\nProgram=/usr/bin/other\r\nArguments=-n\r\nWorkingDirectory=&D\r\n");
}

TEST_F(OrganizeTest, TheFavouritesAreOrganisedInTheirOwnFolderWithoutAParameter)
{
    shortcut("home/VeltaFavorites/a.url", "https://a.example.org/?P=kept");
    organize(&ISLMShelHelper::DoOrganizeFavDlg, [](OrgDriver& d) {
        EXPECT_EQ(d.dialog->windowTitle(), QStringLiteral("お気に入りの整理"));
        // Favourites have no parameter, so the field is hidden, not just disabled as it is for a
        // searches folder.
        EXPECT_FALSE(d.edit(COrganizeDlg::kParamEdit)->isVisible());
        ASSERT_TRUE(d.select({QStringLiteral("a")}));
        // Here "?P=kept" is part of the address and is shown whole, whereas a search would have it
        // split off.
        EXPECT_TRUE(d.info().startsWith(QStringLiteral("a\nhttps://a.example.org/?P=kept\n")));
        d.rename(QStringLiteral("工程"));
    });
    // Renamed, its address as it was; the menu lists it under the new name.
    EXPECT_EQ(shellmate::ReadShortcutAddress(folders_.at("home/VeltaFavorites/工程.url")), u"https://a.example.org/?P=kept");
    // It is the only favourite, so it gets the first number.
    EXPECT_EQ(favourites_menu(), "工程=3584");
}

TEST(ModifiedTimeTest, TheTimeReadsWithTheMorningOrAfternoonMarkAndAnUnreadableOneSaysSo)
{
    // Hours run from 12 through 01 to 11 in both halves: 13:07 is afternoon 01:07, 0:30 is morning
    // 12:30 and noon is afternoon 12:00. A null time and a year of five digits both give the fixed
    // text for a time that cannot be shown.
    const struct {
        QDateTime time;
        const char16_t* text;
    } cases[] = {
        {QDateTime(QDate(2024, 3, 5), QTime(13, 7)), u"2024/03/05  午後 01:07"},
        {QDateTime(QDate(2024, 12, 31), QTime(0, 30)), u"2024/12/31  午前 12:30"},
        {QDateTime(QDate(2025, 1, 1), QTime(12, 0)), u"2025/01/01  午後 12:00"},
        {QDateTime(), u"Invalid DateTime"},
        {QDateTime(QDate(20000, 1, 1), QTime(0, 0)), u"Invalid DateTime"},
    };
    // The time is added to the failure message, since the cases have no names to tell them apart.
    for (const auto& c : cases)
        EXPECT_EQ(shellmate::FormatModifiedTime(c.time), c.text) << c.time.toString().toStdString();
}
