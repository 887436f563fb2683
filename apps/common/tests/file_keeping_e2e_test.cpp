// The three editors keep what a save finds and open only what they can read, each started as a
// user starts it (the build's registry store, the shipped defaults) and driven by an input script
// offscreen: a save keeps the file's owner, group, permissions and other names; a read-only file
// or folder is never tried, a new name is offered instead; what is no regular file is refused
// at once by every open, the form editor's JSON and old form files included; a form whose
// embedded objects would expand beyond what one form may is refused before any of it expands; a
// file name of bytes that are no UTF-8 text opens; no Velta-JSON file is written that would not open;
// a file with two names on a full disk keeps its old bytes under both when a save cannot fit,
// and a save killed part-way is told at the next start, with the whole copy of the old content.
#include <platform/storage/safe_save.h>
#include <platform/testing/paths.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "editor_files_fixture.h"

namespace {

constexpr QByteArrayView kSaveCommand = "command 57603\nidle\n";

using apps_test::bytes_of;
using apps_test::EditorFiles;
using apps_test::kPrograms;

INSTANTIATE_TEST_SUITE_P(Editors, EditorFiles, ::testing::ValuesIn(kPrograms), apps_test::program_name<apps_test::Program>);

// A file of another user's, with a second name: the save leaves it theirs, with its group and
// permissions, as one file under both names that both hold what was saved.
TEST_P(EditorFiles, ASaveKeepsTheFilesOwnerGroupPermissionsAndOtherNames)
{
    const QString file = sample_copy(QStringLiteral("plan"));
    ASSERT_FALSE(file.isEmpty());
    const QString other = path(QStringLiteral("other-name.") + extension());
    ASSERT_EQ(::link(file.toUtf8().constData(), other.toUtf8().constData()), 0);
    const bool superuser = ::geteuid() == 0;
    constexpr uid_t kNobody = 65534;
    constexpr gid_t kNogroup = 65534;
    if (superuser) {
        ASSERT_EQ(::chown(file.toUtf8().constData(), kNobody, kNogroup), 0);
    }
    ASSERT_EQ(::chmod(file.toUtf8().constData(), 0640), 0);
    struct stat before {};
    ASSERT_EQ(::stat(file.toUtf8().constData(), &before), 0);

    const auto r = run("size 1200,800\nidle\n" + kSaveCommand.toByteArray() + "quit\n", {file});
    ASSERT_EQ(r.exit_code, 0) << r.output.toStdString() << r.ui_log.toStdString();
    EXPECT_FALSE(r.ui_log.contains(QStringLiteral("box\t"))) << r.ui_log.toStdString();

    struct stat after {};
    ASSERT_EQ(::stat(file.toUtf8().constData(), &after), 0);
    EXPECT_TRUE(after.st_mtim.tv_sec != before.st_mtim.tv_sec || after.st_mtim.tv_nsec != before.st_mtim.tv_nsec)
        << "the file was saved";
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    if (superuser) {
        EXPECT_EQ(after.st_uid, kNobody);
        EXPECT_EQ(after.st_gid, kNogroup);
    }
    EXPECT_EQ(bytes_of(other), bytes_of(file));
    for (const QString& name : QDir(home_.path()).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(name.endsWith(QStringLiteral(".tmp"))) << name.toStdString();
}

// A read-only file is never replaced, nor is a file in a folder this user may not write (not
// checkable as the superuser, who writes every folder): the message says why and offers a new
// name; Yes saves under the name given.
TEST_P(EditorFiles, AReadOnlyFileOrFolderIsNeverTriedAndANewNameIsOffered)
{
    const QString file = sample_copy(QStringLiteral("readonly"));
    ASSERT_FALSE(file.isEmpty());
    ASSERT_EQ(::chmod(file.toUtf8().constData(), 0444), 0);
    const QByteArray kept = bytes_of(file);
    const QString renamed = path(QStringLiteral("renamed.") + extension());
    const auto r = run("size 1200,800\nidle\nanswer IDYES\nfile \"" + renamed.toUtf8() + "\"\n" +
                           kSaveCommand.toByteArray() + "quit\n",
                       {file});
    ASSERT_EQ(r.exit_code, 0) << r.output.toStdString() << r.ui_log.toStdString();
    EXPECT_TRUE(r.ui_log.contains(QStringLiteral("ファイル「") + file +
                                  QStringLiteral("」は読み取り専用のため上書きできません。\\n名前を付けて保存しますか？")))
        << r.ui_log.toStdString();
    EXPECT_EQ(bytes_of(file), kept);
    EXPECT_TRUE(QFile::exists(renamed)) << r.ui_log.toStdString();
    EXPECT_FALSE(r.ui_log.contains(QStringLiteral("を保存できませんでした"))) << r.ui_log.toStdString();

    if (::geteuid() == 0) return;
    const QString folder = path(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString inside = apps_test::copy_into_home(
        home_, QString::fromStdString(platform::testing::source_path("/data/samples/")) + QString::fromLatin1(GetParam().sample),
        QStringLiteral("locked/plan.") + extension());
    ASSERT_EQ(::chmod(folder.toUtf8().constData(), 0555), 0);
    const auto locked = run("size 1200,800\nidle\nanswer IDNO\n" + kSaveCommand.toByteArray() + "quit\n", {inside});
    ::chmod(folder.toUtf8().constData(), 0755);
    ASSERT_EQ(locked.exit_code, 0) << locked.output.toStdString() << locked.ui_log.toStdString();
    EXPECT_TRUE(locked.ui_log.contains(QStringLiteral("フォルダー「") + folder +
                                       QStringLiteral("」には書き込みが許可されていないため保存できません。")))
        << locked.ui_log.toStdString();
}

// A file name is the file system's bytes: a name with a byte of no UTF-8 text opens from the
// command line and saves back under the same name. The window's caption shows those bytes as a
// file manager does, "\xFF\xFE" (it showed "??").
TEST_P(EditorFiles, AFileNameWithBytesOfNoUtf8TextOpensAndSaves)
{
    const QString file = sample_copy(QStringLiteral("plan"));
    ASSERT_FALSE(file.isEmpty());
    const QByteArray name = QByteArray("plan-\xff\xfe.") + extension().toLatin1();
    const QByteArray bytes_path = QFile::encodeName(home_.path()) + '/' + name;
    ASSERT_EQ(::rename(QFile::encodeName(file).constData(), bytes_path.constData()), 0);
    struct stat before {};
    ASSERT_EQ(::stat(bytes_path.constData(), &before), 0);
    // The caption waited for; a quoted word of the script takes two backslashes for one.
    const QByteArray caption = "plan-\\\\xFF\\\\xFE." + extension().toLatin1() + " - " + GetParam().title;
    // Given by its bytes, relative to the start folder, as a shell gives it.
    const auto r = apps_test::run_scripted(home_,
                                           "size 1200,800\nwaitfor \"" + caption + "\"\n" +
                                               kSaveCommand.toByteArray() + "quit\n",
                                           {.binary = QString::fromLatin1(GetParam().binary),
                                            .working_dir = home_.path(),
                                            .home_is_test_dir = true,
                                            .fresh_log = true,
                                            .shell_args = "\"$(printf 'plan-\\377\\376." + extension().toLatin1() + "')\""});
    ASSERT_EQ(r.exit_code, 0) << r.output.toStdString() << r.ui_log.toStdString();
    EXPECT_FALSE(r.ui_log.contains(QStringLiteral("box\t"))) << r.ui_log.toStdString();
    struct stat after {};
    ASSERT_EQ(::stat(bytes_path.constData(), &after), 0) << "the file keeps its name";
    EXPECT_TRUE(after.st_mtim.tv_sec != before.st_mtim.tv_sec || after.st_mtim.tv_nsec != before.st_mtim.tv_nsec)
        << "the file was saved";
    // The test's folder cannot remove a name that is no text: it goes here.
    ::unlink(bytes_path.constData());
}

// The form editor's converting opens (JSON forms, old form files) take only a regular file, as
// every other open does: a named pipe, a device (a link to /dev/zero, /dev/null itself) and a
// folder are each refused at once with the message that says what the name is, and the start
// ends by itself.
TEST(FormEditorOpens, WhatIsNoRegularFileIsRefusedAtOnceWhateverItsExtension)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString pipe_json = home.filePath(QStringLiteral("pipe.json"));
    const QString pipe_lyt = home.filePath(QStringLiteral("pipe.lyt"));
    const QString zero = home.filePath(QStringLiteral("zero.json"));
    const QString null = home.filePath(QStringLiteral("null.json"));
    const QString folder = home.filePath(QStringLiteral("x.json"));
    ASSERT_EQ(::mkfifo(pipe_json.toUtf8().constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(pipe_lyt.toUtf8().constData(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", zero.toUtf8().constData()), 0);
    ASSERT_EQ(::symlink("/dev/null", null.toUtf8().constData()), 0);
    ASSERT_TRUE(QDir().mkdir(folder));
    const struct {
        QString path;
        const char* kind;
    } cases[] = {{pipe_json, "名前付きパイプ"}, {pipe_lyt, "名前付きパイプ"}, {zero, "デバイス"}, {null, "デバイス"},
                 {folder, "フォルダー"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const auto r = apps_test::run_scripted(home, "size 1200,800\nidle\nquit\n",
                                               {.binary = QStringLiteral("tablonx"),
                                                .args = {c.path},
                                                .working_dir = home.path(),
                                                .home_is_test_dir = true,
                                                .fresh_log = true});
        EXPECT_NE(r.exit_code, -1) << "the start ended by itself";
        EXPECT_EQ(r.ui_log.count(QStringLiteral("box\t")), 1) << r.ui_log.toStdString();
        EXPECT_TRUE(r.ui_log.contains(QStringLiteral("「") + c.path + QStringLiteral("」は") + QString::fromUtf8(c.kind) +
                                      QStringLiteral("のため、開けませんでした。ファイルを選んでください。")))
            << r.ui_log.toStdString();
    }
}

// The item editor's JSON import takes only a regular file too.
TEST(ItemEditorImport, WhatIsNoRegularFileIsRefusedAtOnce)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString pipe = home.filePath(QStringLiteral("pipe.json"));
    const QString folder = home.filePath(QStringLiteral("x.json"));
    ASSERT_EQ(::mkfifo(pipe.toUtf8().constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkdir(folder));
    QByteArray script = "size 1200,800\nidle\n";
    for (const QString& p : {pipe, folder})
        script += "file \"" + p.toUtf8() + "\"\ncommand 32858\nidle\n";
    const auto r = apps_test::run_scripted(home, script + "quit\n",
                                           {.binary = QStringLiteral("rostelx"),
                                            .working_dir = home.path(),
                                            .home_is_test_dir = true,
                                            .fresh_log = true});
    ASSERT_EQ(r.exit_code, 0) << r.output.toStdString() << r.ui_log.toStdString();
    apps_test::expect_pipe_and_folder_refused(r.ui_log, pipe, folder);
}

// A JSON form whose embedded objects claim more than one form may expand to (two objects of
// 200 MB each, compressed into a few bytes as zeros would be) is refused before any of it is
// expanded, with a message that says so; a form within the bound opens.
TEST(FormEditorOpens, AFormThatWouldExpandBeyondTheBoundIsRefusedBeforeExpanding)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const auto form = [](int objects) {
        QByteArray objs;
        for (int i = 0; i < objects; ++i) {
            if (i) objs += ',';
            objs += R"({"type":1,"is_object":true,"object":{"version":"1.0","size":200000000,"data":"AAAA","is_compressed":true}})";
        }
        return R"({"sz_p_x":2970,"sz_p_y":2100,"is_meta":false,"objs":[)" + objs + "]}";
    };
    const QString big = home.filePath(QStringLiteral("big.json"));
    const QString small = home.filePath(QStringLiteral("small.json"));
    for (const auto& [file, objects] : {std::pair{big, 2}, std::pair{small, 1}}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(form(objects));
    }
    const auto refused = apps_test::run_scripted(home, "size 1200,800\nidle\nquit\n",
                                                 {.binary = QStringLiteral("tablonx"),
                                                  .args = {big},
                                                  .working_dir = home.path(),
                                                  .home_is_test_dir = true,
                                                  .fresh_log = true});
    EXPECT_NE(refused.exit_code, -1);
    EXPECT_TRUE(refused.ui_log.contains(QStringLiteral("ファイル「") + big +
                                        QStringLiteral("」は埋め込まれたオブジェクトを展開すると 256 MB を超えるため開けません。")))
        << refused.ui_log.toStdString();
    const auto opened = apps_test::run_scripted(home, "size 1200,800\nidle\nquit\n",
                                                {.binary = QStringLiteral("tablonx"),
                                                 .args = {small},
                                                 .working_dir = home.path(),
                                                 .home_is_test_dir = true,
                                                 .fresh_log = true});
    EXPECT_EQ(opened.exit_code, 0) << opened.ui_log.toStdString();
    EXPECT_FALSE(opened.ui_log.contains(QStringLiteral("展開すると"))) << opened.ui_log.toStdString();
}

// The schedule editor writes no Velta-JSON file it would not open: a project file of exactly
// the largest size it reads opens; saved again as Velta-JSON with its picture it would be larger,
// and that save is refused before anything is written, with a message that names the limit.
TEST(ScheduleEditorJson, AProjectAtTheReadLimitOpensAndASaveBeyondItIsRefusedUnwritten)
{
    constexpr qint64 kLimit = qint64{64} << 20;  // the largest Velta-JSON file the editor reads
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString plan = apps_test::copy_into_home(
        home, QString::fromStdString(platform::testing::source_path("/data/samples/sample.veltax")),
        QStringLiteral("plan.veltax"));
    ASSERT_FALSE(plan.isEmpty());
    const auto run = [&](const QByteArray& script, const QStringList& args) {
        return apps_test::run_scripted(home, script,
                                       {.binary = QStringLiteral("velta-x"),
                                        .args = args,
                                        .working_dir = home.path(),
                                        .home_is_test_dir = true,
                                        .fresh_log = true});
    };
    // The sample as the editor writes it, then one activity's extension data grown until the
    // file is exactly at the limit (without a picture, which the next save adds).
    const QString small = home.filePath(QStringLiteral("small.json"));
    const auto exported = run("size 1200,800\nidle\nfile \"" + small.toUtf8() + "\"\ncommand 40185\nidle\nquit\n", {plan});
    ASSERT_EQ(exported.exit_code, 0) << exported.ui_log.toStdString();
    const QByteArray written = bytes_of(small);
    ASSERT_GT(written.size(), 128);
    auto project = nlohmann::json::parse(written.mid(128).toStdString());
    project["view"]["data"] = "";
    nlohmann::json* node = nullptr;
    for (auto& layer : project["layers"])
        if (layer.contains("nodes") && !layer["nodes"].empty()) {
            node = &layer["nodes"][0];
            break;
        }
    ASSERT_NE(node, nullptr) << "the sample has a node";
    (*node)["is_extjson"] = true;
    (*node)["extjson"] = "";
    const std::size_t bare = project.dump().size();
    (*node)["extjson"] = std::string(static_cast<std::size_t>(kLimit) - 128 - bare, 'x');
    const QByteArray text = QByteArray::fromStdString(project.dump());
    const QString edge = home.filePath(QStringLiteral("edge.json"));
    {
        QFile f(edge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QCryptographicHash::hash(text, QCryptographicHash::Sha512).toHex() + text);
    }
    ASSERT_EQ(QFileInfo(edge).size(), kLimit);

    const QString again = home.filePath(QStringLiteral("again.json"));
    const auto r = run("size 1200,800\nidle\nfile \"" + again.toUtf8() + "\"\ncommand 40185\nidle\nquit\n", {edge});
    ASSERT_EQ(r.exit_code, 0) << r.output.toStdString() << r.ui_log.toStdString();
    EXPECT_FALSE(r.ui_log.contains(QStringLiteral("大きすぎるため開けません"))) << r.ui_log.toStdString();
    EXPECT_EQ(r.ui_log.count(QStringLiteral("box\t")), 1) << r.ui_log.toStdString();
    EXPECT_TRUE(r.ui_log.contains(QStringLiteral("ファイル「") + again +
                                  QStringLiteral("」を Velta-JSON 形式で保存できませんでした。\\nVelta-JSON ファイルは 64 MB "
                                                 "までのため、このプロジェクト (")))
        << r.ui_log.toStdString();
    EXPECT_FALSE(QFile::exists(again));
    for (const QString& name : QDir(home.path()).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(name.endsWith(QStringLiteral(".tmp"))) << name.toStdString();
}

// Velta-X exports its sample as Velta-JSON over a smaller Velta-JSON that has a second name, on a
// small ext4 that holds the new file but not also a copy of the old one and the file's growth.
// The export is refused with the disk-full message and both names keep the old bytes, exactly
// (no padding, no mix), still one file. The file system is mounted in a private mount namespace
// (unshare -m) that ends with the shell that runs the program: nothing stays mounted, whatever
// becomes of the test.
TEST(ScheduleEditorJson, AnExportOverATwoNamedFileOnAFullDiskIsRefusedAndLeavesBothNamesWhole)
{
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs the superuser (CI runs as root)";
    if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("true")}) != 0)
        GTEST_SKIP() << "no private mount namespace can be made here (unshare -m)";
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const auto run = [&](const QByteArray& script, const QStringList& args, const QStringList& launcher = {},
                         const QStringList& env = {}) {
        return apps_test::run_scripted(home, script,
                                       {.binary = QStringLiteral("velta-x"),
                                        .args = args,
                                        .env_overrides = env,
                                        .working_dir = home.path(),
                                        .home_is_test_dir = true,
                                        .fresh_log = true,
                                        .launcher = launcher});
    };
    const auto export_to = [](const QString& file) {
        return "size 1200,800\nidle\nfile \"" + file.toUtf8() + "\"\ncommand 40185\nidle\nquit\n";
    };
    const QString plan = apps_test::copy_into_home(
        home, QString::fromStdString(platform::testing::source_path("/data/samples/sample.veltax")),
        QStringLiteral("plan.veltax"));
    ASSERT_FALSE(plan.isEmpty());
    // What the export writes, and the old file: the same project as Velta-JSON without its
    // picture, signed as the editor signs it (a file that opens, smaller than the new one).
    const QString probe = home.filePath(QStringLiteral("probe.json"));
    const auto probed = run(export_to(probe), {plan});
    ASSERT_EQ(probed.exit_code, 0) << probed.ui_log.toStdString();
    const QByteArray written = bytes_of(probe);
    ASSERT_GT(written.size(), 128);
    auto project = nlohmann::json::parse(written.mid(128).toStdString());
    project["view"]["data"] = "";
    const QByteArray text = QByteArray::fromStdString(project.dump());
    const QByteArray old_bytes = QCryptographicHash::hash(text, QCryptographicHash::Sha512).toHex() + text;
    const QString old_json = home.filePath(QStringLiteral("old.json"));
    {
        QFile f(old_json);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old_bytes);
    }
    const qint64 new_size = written.size();
    ASSERT_GT(new_size, old_bytes.size() + 60 * 1024) << old_bytes.size();

    const QString disk = home.filePath(QStringLiteral("disk"));
    const QString out = home.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(disk));
    ASSERT_TRUE(QDir().mkpath(out));
    const QString image = home.filePath(QStringLiteral("disk.img"));
    {
        QFile f(image);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(4 << 20));
    }
    // The free room: the new file and half of the growth it needs; a copy of the old does not fit.
    const qint64 free_kb = (new_size + (new_size - old_bytes.size()) / 2) / 1024;
    const QString shell = QStringLiteral(R"(
set -e
mkfs.ext4 -q -F -m 0 "$IMAGE"
mount -o loop "$IMAGE" "$DISK" || exit 77
mkdir "$DISK/共有"
cp "$OLD" "$DISK/工程表.json"
ln "$DISK/工程表.json" "$DISK/共有/工程表.json"
avail=$(df -k --output=avail "$DISK" | tail -n 1)
dd if=/dev/zero of="$DISK/fill" bs=1k count=$((avail - FREE_KB)) status=none
sync
set +e
"$0" "$@"
rc=$?
cp "$DISK/工程表.json" "$OUT/first"
cp "$DISK/共有/工程表.json" "$OUT/second"
stat -c %h "$DISK/工程表.json" > "$OUT/links"
ls -A "$DISK" > "$OUT/names"
exit $rc
)");
    const QString target = disk + QStringLiteral("/工程表.json");
    const auto r = run(export_to(target), {plan},
                       {QStringLiteral("unshare"), QStringLiteral("-m"), QStringLiteral("--propagation"),
                        QStringLiteral("private"), QStringLiteral("/bin/sh"), QStringLiteral("-c"), shell},
                       {QStringLiteral("IMAGE=") + image, QStringLiteral("DISK=") + disk, QStringLiteral("OUT=") + out,
                        QStringLiteral("OLD=") + old_json, QStringLiteral("FREE_KB=") + QString::number(free_kb)});
    if (r.exit_code == 77) GTEST_SKIP() << "no loop device to mount a small ext4 on";
    ASSERT_EQ(r.exit_code, 0) << r.output.toStdString() << r.ui_log.toStdString();
    EXPECT_TRUE(r.ui_log.contains(QStringLiteral("ファイル「") + target +
                                  QStringLiteral("」を Velta-JSON 形式で保存できませんでした。\\nディスクの空き容量が足りません。")))
        << r.ui_log.toStdString();
    const QByteArray first = bytes_of(out + QStringLiteral("/first"));
    EXPECT_EQ(first.size(), old_bytes.size());
    EXPECT_TRUE(first == old_bytes) << "the old bytes, exactly";
    EXPECT_TRUE(bytes_of(out + QStringLiteral("/second")) == old_bytes);
    EXPECT_EQ(bytes_of(out + QStringLiteral("/links")).trimmed(), "2");
    const QByteArray names = bytes_of(out + QStringLiteral("/names"));
    EXPECT_FALSE(names.contains(".~")) << names.toStdString();
}

// A save in place killed part-way (a process of the test, saving through the storage layer as the
// programs do, killed between two writes into the file) leaves the file torn, a whole copy of its
// old content and the whole new content beside it. The next start of each program tells where
// both are (the file's name holding "%2" as it stands), and both stay: a save of another file in
// the folder sweeps neither.
int g_writes_in_place = 0;

TEST_P(EditorFiles, ASaveKilledPartWayIsToldAtTheNextStartWithTheWholeCopy)
{
    const QString shared = path(QStringLiteral("共有"));
    ASSERT_TRUE(QDir().mkpath(shared));
    const std::string file = path(QStringLiteral("工程表%2.json")).toStdString();
    const std::string other = (shared + QStringLiteral("/工程表.json")).toStdString();
    const QByteArray old_bytes(700 << 10, 'o');
    const std::string new_bytes(900 << 10, 'n');
    {
        QFile f(QString::fromStdString(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old_bytes);
    }
    ASSERT_EQ(::link(file.c_str(), other.c_str()), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("XDG_STATE_HOME", home_.path().toUtf8().constData(), 1);
        platform::storage::set_fault_hook([](platform::storage::FileOp op) {
            if (op == platform::storage::FileOp::write_in_place && ++g_writes_in_place == 2) ::raise(SIGKILL);
            return 0;
        });
        platform::storage::write_whole_file(file, new_bytes);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "killed part-way";
    const QByteArray torn = bytes_of(QString::fromStdString(file));
    ASSERT_NE(torn, old_bytes);
    QString copy, saved;
    for (const QString& name : QDir(home_.path()).entryList(QDir::Files | QDir::Hidden)) {
        if (name.startsWith(QStringLiteral(".~keep."))) copy = path(name);
        if (name.startsWith(QStringLiteral(".~save."))) saved = path(name);
    }
    ASSERT_FALSE(copy.isEmpty()) << "the whole copy is beside the file";
    ASSERT_FALSE(saved.isEmpty()) << "the whole new content is beside the file";

    const QString plan = sample_copy(QStringLiteral("plan"));
    ASSERT_FALSE(plan.isEmpty());
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        // The first start saves another file of the folder.
        const auto r = start == 0 ? run("size 1200,800\nidle\n" + kSaveCommand.toByteArray() + "quit\n", {plan})
                                  : run("size 1200,800\nidle\nquit\n");
        ASSERT_EQ(r.exit_code, 0) << r.output.toStdString() << r.ui_log.toStdString();
        EXPECT_TRUE(r.ui_log.contains(QStringLiteral("前回、ファイル「") + QString::fromStdString(file) +
                                      QStringLiteral("」の保存が途中で終了したため、内容が壊れているおそれがあります。\\n"
                                                     "保存前の内容は「") +
                                      copy + QStringLiteral("」に残っています。\\n保存しようとした内容は「") + saved +
                                      QStringLiteral("」に残っています。")))
            << r.ui_log.toStdString();
        EXPECT_TRUE(bytes_of(copy) == old_bytes) << "the copy stays whole";
        EXPECT_EQ(bytes_of(saved).toStdString(), new_bytes) << "the new content stays whole";
    }
    EXPECT_EQ(bytes_of(QString::fromStdString(other)), torn);
}

// Where no record of a save in place can be kept (a file where the records' folder should be),
// the save of a file with two names is refused before the file is touched, naming that folder.
TEST_P(EditorFiles, ASaveInPlaceThatCannotBeRecordedIsRefusedNamingTheFolder)
{
    const QString file = sample_copy(QStringLiteral("plan"));
    ASSERT_FALSE(file.isEmpty());
    const QString other = path(QStringLiteral("other-name.") + extension());
    ASSERT_EQ(::link(file.toUtf8().constData(), other.toUtf8().constData()), 0);
    {
        QFile blocker(path(QStringLiteral("planning-suite")));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    const QByteArray before = bytes_of(file);
    const auto r = run("size 1200,800\nidle\n" + kSaveCommand.toByteArray() + "quit\n", {file});
    ASSERT_EQ(r.exit_code, 0) << r.output.toStdString() << r.ui_log.toStdString();
    EXPECT_TRUE(r.ui_log.contains(QStringLiteral("ファイル「") + file +
                                  QStringLiteral("」を保存できませんでした。\\n保存が途中で終了したときに備える記録を、フォルダー「") +
                                  path(QStringLiteral("planning-suite/unfinished-saves")) +
                                  QStringLiteral("」に残せません。ファイルは変更されていません。")))
        << r.ui_log.toStdString();
    EXPECT_EQ(bytes_of(file), before);
    EXPECT_EQ(bytes_of(other), before);
    for (const QString& name : QDir(home_.path()).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(name.startsWith(QStringLiteral(".~"))) << name.toStdString();
}

}  // namespace
