// The three editors as parameters of a test, each with its shipped sample, and a fixture that
// starts one of them by script in a home folder of the test's own (program_script_run.h).
#pragma once

#include <platform/testing/paths.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "program_script_run.h"

namespace apps_test {

struct Program {
    const char* binary;
    const char* sample;  // the shipped sample of its files, in data/samples
    // The command that asks for a file to open (0: none; the form editor's open shows its library).
    QByteArray open_command;
    const char* title;  // the program's name in its window's caption
};

inline const Program kPrograms[] = {{"velta-x", "sample.veltax", "40064", "Velta-X"},
                                    {"tablonx", "sample.lytx", {}, "Tablon-X"},
                                    {"rostelx", "sample.itm", "57601", "Rostel-X"}};

class EditorFiles : public ::testing::TestWithParam<Program> {
protected:
    void SetUp() override { ASSERT_TRUE(home_.isValid()); }

    QString path(const QString& name) const { return home_.filePath(name); }
    // Script lines that open `file` through the program's open dialog.
    QByteArray open_lines(const QString& file) const
    {
        return "file \"" + file.toUtf8() + "\"\ncommand " + GetParam().open_command + "\nidle\n";
    }
    QString extension() const { return QFileInfo(QString::fromLatin1(GetParam().sample)).suffix(); }
    // The shipped sample as the user's file `base` (with the program's extension).
    QString sample_copy(const QString& base) const
    {
        return apps_test::copy_into_home(home_,
                                         QString::fromStdString(platform::testing::source_path("/data/samples/")) +
                                             QString::fromLatin1(GetParam().sample),
                                         base + u'.' + extension());
    }
    apps_test::ProgramRun run(const QByteArray& script, const QStringList& args = {},
                              std::function<void()> meanwhile = {}, const QStringList& env = {}) const
    {
        const bool beside = static_cast<bool>(meanwhile);
        return apps_test::run_scripted(home_, script,
                                       {.binary = QString::fromLatin1(GetParam().binary),
                                        .args = args,
                                        .env_overrides = env,
                                        .working_dir = home_.path(),
                                        .home_is_test_dir = true,
                                        .fresh_log = true,
                                        .signal_after_file = beside ? QStringLiteral("opened.png") : QString(),
                                        .meanwhile = std::move(meanwhile),
                                        .meanwhile_done_file = beside ? QStringLiteral("changed") : QString()});
    }

    QTemporaryDir home_;
};

// The program's log says that the named pipe and the folder it was asked to open are no files.
inline void expect_pipe_and_folder_refused(const QString& ui_log, const QString& pipe, const QString& folder)
{
    EXPECT_TRUE(ui_log.contains(QStringLiteral("「") + pipe +
                                QStringLiteral("」は名前付きパイプのため、開けませんでした。ファイルを選んでください。")))
        << ui_log.toStdString();
    EXPECT_TRUE(ui_log.contains(QStringLiteral("「") + folder +
                                QStringLiteral("」はフォルダーのため、開けませんでした。ファイルを選んでください。")))
        << ui_log.toStdString();
}

}  // namespace apps_test
