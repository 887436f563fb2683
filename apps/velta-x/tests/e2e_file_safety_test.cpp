// The real program guards the planner's files: a save over a file another program changed since
// it was opened asks first (No keeps the other program's file), and a read-only file is never
// replaced. The program is started as the README starts it, on a copy of the sample, and driven
// by an input script; its message boxes are read from its UI log.
#include <platform/testing/paths.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string file_text(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The program on a project file, playing `script`; `meanwhile` runs once the script's first
// shot ("opened") is written, while the script waits for the file "changed" that follows it.
class ProgramRun {
public:
    explicit ProgramRun(const QTemporaryDir& home) : home_(home) {}

    std::string run(const fs::path& project, const std::string& script, const std::function<void()>& meanwhile = {})
    {
        const QString script_file = home_.filePath(QStringLiteral("script.txt"));
        {
            QFile f(script_file);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(script.c_str());
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("VELTA_REGISTRY_USER"), home_.filePath(QStringLiteral("user.db")));
        env.insert(QStringLiteral("XDG_STATE_HOME"), home_.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.path());
        env.insert(QStringLiteral("SUITE_INPUT_SCRIPT"), script_file);
        env.insert(QStringLiteral("SUITE_SCREENSHOT_DIR"), home_.path());
        env.insert(QStringLiteral("SUITE_UI_LOG"), home_.filePath(QStringLiteral("ui.log")));
        QProcess program;
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QString::fromStdString(platform::testing::binary_path("/bin/velta-x")),
                      {QString::fromStdString(project.string())});
        EXPECT_TRUE(program.waitForStarted(10000));
        if (meanwhile) {
            const QString shot = home_.filePath(QStringLiteral("opened.png"));
            for (int i = 0; i < 600 && !QFile::exists(shot); ++i)
                if (program.waitForFinished(100)) break;
            EXPECT_TRUE(QFile::exists(shot));
            meanwhile();
            QFile done(home_.filePath(QStringLiteral("changed")));
            EXPECT_TRUE(done.open(QIODevice::WriteOnly));
        }
        const bool ended = program.waitForFinished(90000);
        if (!ended) program.kill();
        EXPECT_TRUE(ended);
        EXPECT_EQ(program.exitCode(), 0) << program.readAll().toStdString();
        return file_text(fs::path(home_.filePath(QStringLiteral("ui.log")).toStdString()));
    }

private:
    const QTemporaryDir& home_;
};

fs::path copy_of_sample(const QTemporaryDir& home, const char* name)
{
    const fs::path file = fs::path(home.path().toStdString()) / name;
    fs::copy_file(fs::path(platform::testing::source_path()) / "data/samples/sample.veltax", file);
    return file;
}

constexpr const char* kSave = "command 57603\n";

}  // namespace

TEST(VeltaProgramFiles, ASaveOverAFileAnotherProgramReplacedAsksAndNoKeepsTheirFile)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const fs::path file = copy_of_sample(home, "plan.veltax");
    const std::string theirs = "written by another program";
    ProgramRun run(home);
    const std::string log = run.run(file,
                                    "size 1200,800\nidle\nshot opened\nwaitfile \"" +
                                        home.filePath(QStringLiteral("changed")).toStdString() +
                                        "\" 30000\nanswer IDNO\n" + kSave + "quit\n",
                                    [&] {
                                        const fs::path temp = file.string() + ".new";
                                        std::ofstream(temp, std::ios::binary) << theirs;
                                        fs::rename(temp, file);
                                    });
    EXPECT_NE(log.find("他のプログラムによって変更されています。上書きしますか？"), std::string::npos) << log;
    EXPECT_NE(log.find("上書きしますか？\t7"), std::string::npos) << "answered No: " << log;
    EXPECT_EQ(file_text(file), theirs);
}

TEST(VeltaProgramFiles, AReadOnlyProjectIsNeverReplacedAndSaveAsIsOffered)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const fs::path file = copy_of_sample(home, "locked.veltax");
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string before = file_text(file);
    ProgramRun run(home);
    const std::string log =
        run.run(file, std::string("size 1200,800\nidle\nanswer IDNO\n") + kSave + "idle\nquit\n");
    EXPECT_NE(log.find("読み取り専用のため上書きできません"), std::string::npos) << log;
    EXPECT_NE(log.find("名前を付けて保存しますか？"), std::string::npos) << log;
    EXPECT_EQ(file_text(file), before);
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

TEST(VeltaProgramFiles, AfterCloseTheSaveCommandsWriteNothing)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const fs::path file = copy_of_sample(home, "closed.veltax");
    const std::string before = file_text(file);
    ProgramRun run(home);
    // Close (閉じる), then the save key and the save command.
    const std::string log =
        run.run(file, std::string("size 1200,800\nidle\ncommand 40112\nidle\nkey ctrl+s\nidle\n") + kSave +
                          "idle\nquit\n");
    EXPECT_EQ(file_text(file), before);
    EXPECT_EQ(log.find("file\t"), std::string::npos) << "no save dialog either: " << log;
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(home.path().toStdString()))
        files += e.path().extension() == ".veltax";
    EXPECT_EQ(files, 1u);
}

// Save As asks for a name through the file dialog and writes the project there; the copy opens
// again without a message and the original stays as it was.
TEST(VeltaProgramFiles, SaveAsWritesTheProjectUnderTheChosenNameAndItOpensAgain)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const fs::path file = copy_of_sample(home, "plan.veltax");
    const std::string before = file_text(file);
    const fs::path copy = fs::path(home.path().toStdString()) / "copy.veltax";
    ProgramRun run(home);
    std::string log = run.run(file, "size 1200,800\nidle\nfile \"" + copy.string() +
                                        "\"\ncommand 57604\nidle\nquit\n");
    EXPECT_NE(log.find("file\t名前を付けて保存\t" + copy.string()), std::string::npos) << log;
    ASSERT_TRUE(fs::exists(copy));
    EXPECT_EQ(file_text(file), before);
    fs::remove(fs::path(home.path().toStdString()) / "ui.log");
    log = run.run(copy, "idle\nquit\n");
    EXPECT_EQ(log.find("box\t"), std::string::npos) << log;
}
