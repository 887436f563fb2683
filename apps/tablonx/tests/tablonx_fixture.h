// The started program for the document and view tests: the real application object and main
// frame, the build's registry store, the shipped defaults and a recording user-interface service.
#pragma once

#include <common/first_start.h>
#include <platform/com.h>
#include <platform/frame/command.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "main_frame.h"
#include "tablonx_app.h"
#include "tablonx_doc.h"
#include "tablonx_view.h"

namespace tablonx_test {

using platform::ComPtr;

class TablonXTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_EQ(common::PrepareUserDefaults(), S_OK);
        app_ = std::make_unique<tablonx::CTablonXApp>();
        ASSERT_TRUE(app_->InitInstance());
        main_ = tablonx::MainFrame();
        ASSERT_TRUE(main_);
        platform::ui::pump_messages();
        ASSERT_TRUE(doc());
    }
    void TearDown() override
    {
        ui_->answers.assign(8, IDNO);
        app_->ExitInstance();
        app_.reset();
        platform::ui::pump_messages();
    }
    void send(UINT id)
    {
        SendMessage(main_->hwnd(), WM_COMMAND, MAKEWPARAM(id, 0), 0);
        platform::ui::pump_messages();
    }
    tablonx::CTablonXDoc* doc() const { return main_->ActiveDocument(); }
    tablonx::CTablonXView* view() const { return main_->ActiveView(); }
    ITablonView* control() const { return view() ? view()->m_pTablonView : nullptr; }
    std::u16string path(const char* name) const { return QDir(dir_.path()).filePath(name).toStdU16String(); }
    tablonx::CTablonXDoc* open(const std::u16string& file)
    {
        auto* opened = dynamic_cast<tablonx::CTablonXDoc*>(app_->m_pDocTemplate->OpenDocumentFile(file.c_str()));
        platform::ui::pump_messages();
        return opened;
    }
    std::vector<std::u16string> box_texts() const
    {
        std::vector<std::u16string> out;
        for (const auto& b : ui_->boxes)
            out.push_back(b.text);
        return out;
    }
    // Takes the objects off the form. The form hands its reference to each back with it: that is
    // let go once the control, which selects without references, has let go of its selection.
    void take_off_form(const std::vector<IUnknown*>& objects)
    {
        ITablonDocument* form = doc()->m_pForm.get();
        std::vector<ComPtr<IUnknown>> handed_back;
        for (IUnknown* object : objects) {
            SHORT at = -1;
            if (form->GetIndex(object, &at) == S_OK && at >= 0 && form->Remove(object) == S_OK)
                handed_back.push_back(ComPtr<IUnknown>::adopt(object));
        }
        if (control()) control()->SelectAll();
    }
    void take_off_form(const std::vector<ComPtr<IUnknown>>& objects)
    {
        std::vector<IUnknown*> raw;
        for (const auto& object : objects)
            raw.push_back(object.get());
        take_off_form(raw);
    }
    // A rectangle on the form, added as the form's own.
    ComPtr<IQDrawObj> add_box(ITablonDocument* form, RECT at = {300, 300, 900, 700}, SHORT kind = 4)
    {
        ComPtr<IQDrawObj> box;
        if (FAILED(CoCreateInstance(CLSID_QDrawObj, nullptr, CLSCTX_INPROC_SERVER, IID_IQDrawObj, box.put_void())))
            return {};
        box->put_Type(kind);
        box->AddRef();
        form->Add(box.get());
        box->SetPosition(&at);
        return box;
    }

    QTemporaryDir dir_;
    std::shared_ptr<platform::ui::RecordingUiService> ui_ = std::make_shared<platform::ui::RecordingUiService>();
    platform::ui::ScopedUiService scoped_{ui_};
    std::unique_ptr<tablonx::CTablonXApp> app_;
    tablonx::CMainFrame* main_ = nullptr;
};

// Runs the system's Python (with python3-olefile) on a script; its standard output.
inline QString run_python(const QString& script, const QStringList& args = {})
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + args);
    if (!p.waitForFinished(30000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
}

inline QByteArray read_all(const std::u16string& file)
{
    QFile f(QString::fromStdU16String(file));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void write_all(const std::u16string& file, const QByteArray& bytes)
{
    QFile f(QString::fromStdU16String(file));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace tablonx_test
