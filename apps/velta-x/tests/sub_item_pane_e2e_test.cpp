// The sub-item pane in the real program: started as the README starts it (the build's registry
// store, the shipped defaults, nothing registered by the test) on a copy of the tests' small
// project to which the test gave two sub-item masters before the run. A planner's script shows
// the pane, clicks the second master (the tree shows its items), deletes it, takes the deletion
// back with Ctrl+Z and goes back to the primary item.
#include <common/json_face.h>
#include <platform/com/runtime.h>
#include <platform/testing/paths.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <filesystem>
#include <rostelstore/ids.h>
#include <rostelstore/irostel.h>
#include <rostelstore/irosteldocument.h>
#include <schedra/iplanwork.h>
#include <schedra/isubitems.h>

#include "app_test_support.h"
#include "doc_test_support.h"
#include "doc_undo_step.h"
#include "main_frame.h"
#include "program_run.h"
#include "velta_doc.h"
#include "velta_doc_env.h"

using platform::ComPtr;
using namespace veltax_test;

namespace {

// The first row's icon in an item row's data page tree.
constexpr const char* kItemTreeFirstIcon = "25,9";

}  // namespace

class SubItemPaneInTheProgram : public VeltaAppTest {
protected:
    void SetUp() override
    {
        VeltaAppTest::SetUp();
        saved_env_ = veltax::doc_environment();
        veltax::doc_environment().system = [] { return veltax::theSystem.get(); };
        veltax::doc_environment().starting = [] { return veltax::g_bStartup != 0; };
    }
    void TearDown() override
    {
        VeltaAppTest::TearDown();
        veltax::doc_environment() = saved_env_;
    }

    // The project file given masters with the names, each holding one item of the same name
    // under its root, saved by the editor's own document.
    void add_masters(const std::filesystem::path& file, std::initializer_list<const char16_t*> names)
    {
        auto& app = make_app({file.u16string()});
        ASSERT_TRUE(app.InitInstance());
        auto* frame = dynamic_cast<veltax::CMainFrame*>(app.m_pMainWnd);
        ASSERT_NE(frame, nullptr);
        auto* doc = dynamic_cast<veltax::CVeltaXDoc*>(frame->GetActiveDocument());
        ASSERT_TRUE(doc && doc->m_pPlanwork);
        ComPtr<ISubItems> masters;
        doc->m_pPlanwork->QueryInterface(IID_ISubItems, masters.put_void());
        ASSERT_TRUE(masters);
        for (const char16_t* name : names) {
            ComPtr<IRostelDocument> items;
            ASSERT_EQ(CoCreateInstance(CLSID_RostelDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IRostelDocument,
                                       items.put_void()),
                      S_OK);
            items->Init(0);
            ComPtr<IRostel> root;
            items->QueryInterface(IID_IRostel, root.put_void());
            ASSERT_TRUE(root);
            root->put_Name(platform::Bstr(name).get());
            ComPtr<IRostel> item;
            ASSERT_EQ(CoCreateInstance(CLSID_Rostel, nullptr, CLSCTX_INPROC_SERVER, IID_IRostel, item.put_void()),
                      S_OK);
            item->put_Name(platform::Bstr(std::u16string(name) + u"工事").get());
            root->Add(item.get());
            VARIANT v;
            VariantInit(&v);
            v.vt = VT_UNKNOWN;
            items->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&v.punkVal));
            ASSERT_EQ(masters->Add(v), S_OK);
        }
        ASSERT_TRUE(doc->OnSaveDocument(file.u16string().c_str()));
        finish();
    }

    veltax::DocEnvironment saved_env_;
};

TEST_F(SubItemPaneInTheProgram, TheSecondMasterIsShownDeletedTakenBackAndThePrimaryItemComesBack)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = home.filePath(QStringLiteral("subitems.veltax"));
    ASSERT_TRUE(QFile::copy(
        QString::fromStdString(platform::testing::source_path("/apps/velta-x/tests/data/pane_project.veltax")), file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    add_masters(std::filesystem::path(file.toStdU16String()), {u"電気", u"設備"});

    const ProgramRun run = run_program(home,
                                       "size 1280,800\n"
                                       "waitfor \"subitems.veltax - Velta-X\"\n"
                                       "command 32865\n"
                                       "idle\n"
                                       "shot shown\n"
                                       "click left 1030,267\n"
                                       "idle\n"
                                       "shot chosen\n"
                                       "click left 1134,201\n"
                                       "idle\n"
                                       "shot deleted\n"
                                       "key ctrl+z\n"
                                       "idle\n"
                                       "shot undone\n"
                                       "click left 1218,201\n"
                                       "idle\n"
                                       "shot primary\n"
                                       "answer IDNO\n"
                                       "quit\n",
                                       {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
    // The only question is the save question at the end, answered No.
    EXPECT_EQ(run.ui_log.count(QStringLiteral("box\t")), 1) << run.ui_log.toStdString();

    QImage shots[5];
    const char* names[] = {"shown", "chosen", "deleted", "undone", "primary"};
    for (int i = 0; i < 5; ++i) {
        shots[i] = QImage(home.filePath(QString::fromLatin1(names[i]) + QStringLiteral(".png")));
        ASSERT_FALSE(shots[i].isNull()) << names[i];
    }
    const auto& [shown, chosen, deleted, undone, primary] = shots;
    // The pane stands on the right: its rows of masters, and the item tree below them.
    const QRect rows(980, 240, 200, 40), tree(980, 485, 300, 240);
    const auto same = [](const QImage& a, const QImage& b, const QRect& part) {
        return platform::ui::compare_images(a.copy(part), b.copy(part), {.channel = 48, .pixels = 5}, "sub-item pane")
            .passed;
    };
    // The second master chosen: its items in the tree.
    EXPECT_FALSE(same(shown, chosen, tree));
    // Deleted: one row less, the primary items again.
    EXPECT_FALSE(same(chosen, deleted, rows));
    EXPECT_TRUE(same(shown, deleted, tree));
    // Ctrl+Z: both masters again.
    EXPECT_TRUE(same(shown, undone, rows));
    // 主項目: the primary items.
    EXPECT_TRUE(same(shown, primary, tree));

    const QRect pane(975, 165, 305, 595);
    expect_golden(primary.copy(pane), "e2e_sub_item_pane", pane.width() * pane.height() / 50);
}

// An item dragged from the item-master editor into the schedule editor's item tree: two real
// programs. The item-master editor copies 足場 of its sample and keeps what it put on the
// clipboard (the bytes its drags carry too); the schedule editor gets them as the desktop's drop
// on the editable item tree of an item row's data page, takes the item in the item format as a
// child of the row's item, and keeps it when the project is saved.
TEST_F(SubItemPaneInTheProgram, AnItemDraggedFromTheItemMasterEditorIsTakenIntoTheItemTree)
{
    QTemporaryDir rostel_home;
    ASSERT_TRUE(rostel_home.isValid());
    const QString sample = rostel_home.filePath(QStringLiteral("sample.itm"));
    ASSERT_TRUE(
        QFile::copy(QString::fromStdString(platform::testing::source_path("/data/samples/sample.itm")), sample));
    QFile::setPermissions(sample, QFile::ReadOwner | QFile::WriteOwner);
    const ProgramRun copy = apps_test::run_scripted(rostel_home,
                                                    "size 1200,800\nwaitfor プロパティ\n"
                                                    "click left 300,187\nidle\nkey ctrl+c\nidle\n"
                                                    "clipboard carried\nquit\n",
                                                    {.binary = QStringLiteral("rostelx"),
                                                     .args = {sample},
                                                     .working_dir = rostel_home.path(),
                                                     .home_is_test_dir = true,
                                                     .fresh_log = true});
    ASSERT_EQ(copy.exit_code, 0) << copy.output.toStdString();
    const QString carried = rostel_home.filePath(QStringLiteral("carried"));
    ASSERT_TRUE(QFile::exists(carried + QStringLiteral("/Rostel.Document.1"))) << copy.ui_log.toStdString();

    // Row 3's property entry (32789) in a 1600 × 1000 window; the frame's second tab (221) is the
    // data page with the row item's tree (1193), whose first row is the item itself.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = home.filePath(QStringLiteral("現場.veltax"));
    ASSERT_TRUE(QFile::copy(
        QString::fromStdString(platform::testing::source_path("/apps/velta-x/tests/data/pane_acts.veltax")), file));
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
    const ProgramRun run = run_program(home,
                                       "size 1600,1000\n"
                                       "waitfor \"現場.veltax - Velta-X\"\n"
                                       "click right 330,297\nidle\nchoose 32789\nidle\n"
                                       "click left #221 95,10\nidle\n"
                                       "shot dialog before\n"
                                       "drop \"" + carried.toUtf8() + "\" #1193 " + kItemTreeFirstIcon + "\n"
                                       "idle\n"
                                       "shot dialog dropped\n"
                                       "click left #1 5,5\nidle\n"
                                       "command 57603\nidle\n"
                                       "quit\n",
                                       {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    // No question: a drop as a child asks nothing.
    EXPECT_FALSE(run.ui_log.contains(QStringLiteral("box\t"))) << run.ui_log.toStdString();
    const QImage before(home.filePath(QStringLiteral("before.png")));
    const QImage dropped(home.filePath(QStringLiteral("dropped.png")));
    ASSERT_FALSE(before.isNull());
    ASSERT_FALSE(dropped.isNull());
    EXPECT_GT(differing(before, dropped, before.rect()), 50);

    // The saved project holds the dropped item.
    auto& app = make_app({file.toStdU16String()});
    ASSERT_TRUE(app.InitInstance());
    auto* frame = dynamic_cast<veltax::CMainFrame*>(app.m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    auto* doc = dynamic_cast<veltax::CVeltaXDoc*>(frame->GetActiveDocument());
    ASSERT_TRUE(doc && doc->m_pPlanwork);
    ComPtr<IQJson> json = doc->m_pPlanwork.query<IQJson>();
    ASSERT_TRUE(json);
    platform::Bstr text;
    ASSERT_EQ(json->GetJson(text.put()), S_OK);
    EXPECT_NE(text.str().find(u"足場"), std::u16string::npos);
    finish();
}
