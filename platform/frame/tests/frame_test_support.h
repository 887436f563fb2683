#pragma once
// A small program for the framework tests: an application with one single-document template
// whose document archives a few values, a view and a frame that log what reaches them.
#include <platform/archive/archive.h>
#include <platform/frame/app.h>
#include <platform/frame/doc_template.h>
#include <platform/frame/document.h>
#include <platform/frame/frame_window.h>
#include <platform/frame/view.h>
#include <platform/registry/registry.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace frame_test {

using namespace platform::frame;
using platform::ui::RecordingUiService;

inline constexpr char16_t kDocStrings[] = u"Velta-X\nプロジェクト\nプロジェクト\nVelta-X ファイル "
                                          u"(*.veltax)\n.veltax\nVeltaProjX.Document\nVelta-Xのプロジェクト";
inline constexpr char16_t kJsonStrings[] = u"Velta-X\nプロジェクト\nプロジェクト\nVelta-JSON ファイル "
                                           u"(*.json)\n.json\nVeltaJson.Document\nVelta-JSONのプロジェクト";

class TestDoc : public Document {
public:
    std::int32_t number = 0;
    std::u16string text;
    double ratio = 0;
    // Serialising throws after writing the number (a save that fails half way).
    bool fail_half_way = false;
    // Serialising marks the contents clean, as a component document that saves itself does.
    bool clean_on_store = false;
    std::vector<std::string> log;

    void Serialize(platform::Archive& ar) override
    {
        if (ar.is_storing()) {
            if (clean_on_store) SetModifiedFlag(FALSE);
            ar << number;
            if (fail_half_way) AfxThrowOleException(E_FAIL);
            ar.write_string(text);
            ar << ratio;
        } else {
            ar >> number;
            text = ar.read_string();
            ar >> ratio;
        }
    }
    void DeleteContents() override
    {
        log.push_back("DeleteContents");
        number = 0;
        text.clear();
        ratio = 0;
    }
};

class TestView : public View {
public:
    std::vector<std::string> log;
    void OnInitialUpdate() override
    {
        log.push_back("OnInitialUpdate");
        View::OnInitialUpdate();
    }
    void OnUpdate(View* sender, LPARAM hint, void* obj) override
    {
        log.push_back("OnUpdate " + std::to_string(hint));
        View::OnUpdate(sender, hint, obj);
    }
    using CommandTarget::on_command;
    using CommandTarget::on_command_ex;
    using CommandTarget::on_command_range;
    using CommandTarget::on_update;
};

class TestFrame : public FrameWindow {
public:
    using CommandTarget::on_command;
    using CommandTarget::on_command_ex;
    using CommandTarget::on_update;
};

class TestApp : public Application {
public:
    explicit TestApp(std::u16string title = u"FrameTest") : Application(std::move(title))
    {
        SetRegistryKey(u"TestCompany");
    }
    using CommandTarget::on_command;
    using CommandTarget::on_update;
    // Notes each path it is asked to open, then opens it.
    Document* OpenDocumentFile(std::u16string_view path, BOOL add_to_mru = TRUE) override
    {
        opened.emplace_back(path);
        return Application::OpenDocumentFile(path, add_to_mru);
    }
    std::vector<std::u16string> opened;
};

inline std::unique_ptr<SingleDocTemplate> make_template(std::u16string strings = kDocStrings)
{
    return std::make_unique<SingleDocTemplate>(std::move(strings),
                                               DocTemplateClasses{[] { return std::make_unique<TestDoc>(); },
                                                                  [] { return std::make_unique<TestFrame>(); },
                                                                  [] { return std::make_unique<TestView>(); }});
}

inline std::string utf8(std::u16string_view s)
{
    return QString::fromUtf16(s.data(), s.size()).toStdString();
}
inline std::u16string u16(const std::string& s)
{
    return QString::fromStdString(s).toStdU16String();
}

inline std::vector<char> file_bytes(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray b = f.readAll();
    return {b.begin(), b.end()};
}

// Runs fn in a child process and answers its exit code (its own process: its file locks are
// another process's to us).
template <typename F> int in_child(F&& fn)
{
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(fn());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// An application with its template, a recording UI service and a temporary folder; the profile
// key of each test starts empty.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        RegDeleteTree(HKEY_CURRENT_USER, u"Software\\TestCompany");
        app_ = std::make_unique<TestApp>();
        auto t = make_template();
        tmpl_ = t.get();
        app_->AddDocTemplate(std::move(t));
    }
    void TearDown() override
    {
        app_->ExitInstance();
        app_.reset();
        platform::ui::pump_messages();
    }

    std::string path(const char* name) const { return dir_.filePath(name).toStdString(); }
    std::u16string upath(const char* name) const { return u16(path(name)); }
    TestDoc* new_doc() { return static_cast<TestDoc*>(tmpl_->OpenDocumentFile(nullptr)); }
    QStringList files() const { return QDir(dir_.path()).entryList(QDir::Files); }

    QTemporaryDir dir_;
    std::shared_ptr<RecordingUiService> ui_ = std::make_shared<RecordingUiService>();
    platform::ui::ScopedUiService scoped_{ui_};
    std::unique_ptr<TestApp> app_;
    SingleDocTemplate* tmpl_ = nullptr;
};

}  // namespace frame_test
