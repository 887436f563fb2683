#include <platform/frame/app.h>
#include <platform/frame/doc_template.h>
#include <platform/frame/document.h>
#include <platform/frame/frame_window.h>
#include <platform/frame/recovery.h>
#include <platform/frame/unfinished_saves.h>
#include <platform/registry/registry.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <unistd.h>
#include <vector>

#include "frame_strings.h"
#include "text.h"

namespace platform::frame {

namespace {

Application*& the_app()
{
    static Application* app = nullptr;
    return app;
}

constexpr char16_t kRecentSection[] = u"Recent File List";

// Input and window events mean the bars may have to follow; the next idle moment updates them.
class IdleHook : public QObject {
public:
    explicit IdleHook(Application* app) : app_(app)
    {
        if (auto* d = QAbstractEventDispatcher::instance())
            connect(d, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
                // Back from a nested loop (a drag, a modal dialog, a message box): its caller
                // has usually changed something once the loop returned (a drop recorded as an
                // undo step, a dialog's values applied), and the input that ended the loop was
                // the nested loop's, so nothing else tells the bars to follow.
                const int level = QThread::currentThread()->loopLevel();
                if (level < last_wait_level_) pending_ = true;
                last_wait_level_ = level;
                run();
            });
        if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
    }
    // Also from a zero timer, for loops that never block (a modal loop polling, a test pumping).
    void request()
    {
        pending_ = true;
        if (!scheduled_) {
            scheduled_ = true;
            QTimer::singleShot(0, this, [this] {
                scheduled_ = false;
                run();
            });
        }
    }
    void run()
    {
        if (!pending_ || running_) return;
        pending_ = false;
        running_ = true;
        if (!tell_scheduled_) {
            // The box runs from the event loop, not from inside its wait.
            tell_scheduled_ = true;
            QTimer::singleShot(0, this, [this] {
                tell_scheduled_ = false;
                app_->tell_settings_store_taken();
            });
        }
        for (LONG count = 0; app_->OnIdle(count) && count < 8; ++count) {
        }
        running_ = false;
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::Wheel:
        case QEvent::FocusIn:
        case QEvent::WindowActivate:
        case QEvent::Show:
            pending_ = true;
            break;
        default:
            break;
        }
        return false;
    }

private:
    Application* app_;
    bool pending_ = true;
    bool running_ = false;
    bool tell_scheduled_ = false;
    bool scheduled_ = false;
    int last_wait_level_ = 0;  // the loop level of the last wait
};

platform::RegKey open_section(const std::u16string& root, std::u16string_view section, bool create)
{
    platform::RegKey key;
    if (root.empty()) return key;
    const std::u16string path = root + u"\\" + std::u16string(section);
    if (create)
        RegCreateKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.put(), nullptr);
    else
        RegOpenKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, key.put());
    return key;
}

// True when the value already stands in the key as given. The program saves its settings, its
// recent files and its window's state at every start and end, mostly as they already are; each
// write is a transaction on the user's store and, at the store's next checkpoint, a flush to
// disk, which a busy disk can hold up for a long time. Values that stand are not written again.
bool value_stands(const platform::RegKey& key, const std::u16string& name, DWORD type, const BYTE* data, DWORD size)
{
    if (!key || (!data && size)) return false;
    // Read into room of the given size: a longer stored value does not fit and so differs.
    std::vector<BYTE> stored(size);
    DWORD stored_type = 0, stored_size = size;
    return RegQueryValueEx(key.get(), name.c_str(), nullptr, &stored_type, size ? stored.data() : nullptr,
                           &stored_size) == ERROR_SUCCESS &&
           stored_type == type && stored_size == size && std::equal(stored.begin(), stored.end(), data);
}

bool value_exists(const platform::RegKey& key, const std::u16string& name)
{
    DWORD type = 0, size = 0;
    return key && RegQueryValueEx(key.get(), name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
}

BOOL write_profile_value(const std::u16string& root, std::u16string_view section, std::u16string_view entry, DWORD type,
                         const BYTE* data, DWORD size)
{
    auto key = open_section(root, section, true);
    if (!key) return FALSE;
    const std::u16string name(entry);
    return value_stands(key, name, type, data, size) ||
           RegSetValueEx(key.get(), name.c_str(), 0, type, data, size) == ERROR_SUCCESS;
}

}  // namespace

Application::Application(std::u16string title) : title_(std::move(title))
{
    the_app() = this;
    platform::ui::set_application_title(title_);
    // What is made of a document outside the program (a PDF of it) is named after the document
    // the user works on.
    platform::ui::set_document_name_source([] {
        const Application* app = current();
        const Document* doc = app && app->m_pMainWnd ? app->m_pMainWnd->GetActiveDocument() : nullptr;
        return doc ? doc->GetTitle() : std::u16string();
    });
    on_command(ID_FILE_NEW, [this] { OnFileNew(); });
    on_command(ID_FILE_OPEN, [this] { OnFileOpen(); });
    on_command_ex(ID_FILE_MRU_FILE1, ID_FILE_MRU_LAST, [this](UINT id) { return OnOpenRecentFile(id); });
    on_update_range(ID_FILE_MRU_FILE1, ID_FILE_MRU_LAST, [this](CommandUI& ui) {
        const std::size_t i = ui.m_nID - ID_FILE_MRU_FILE1;
        ui.Enable(i < recent_.size());
        if (i < recent_.size()) ui.SetText(recent_[i]);
    });
    on_command(ID_APP_EXIT, [this] { OnAppExit(); });
    idle_hook_ = std::make_unique<IdleHook>(this);
}

Application::~Application()
{
    idle_hook_.reset();
    templates_.clear();
    if (the_app() == this) {
        the_app() = nullptr;
        platform::ui::set_document_name_source(nullptr);
    }
}

Application* Application::current()
{
    return the_app();
}

BOOL Application::InitInstance()
{
    // A settings store that cannot be used is told once, as the program starts; the program goes
    // on with the shipped defaults and keeps what the user changes for this run only.
    const char16_t* told = nullptr;
    settings_store_seen_ = true;
    switch (platform::registry_user_store_state()) {
    case platform::UserStoreState::usable:
        break;
    case platform::UserStoreState::emptied:
        told = strings::kSettingsEmptied;
        break;
    case platform::UserStoreState::in_use:
        told = strings::kSettingsInUse;
        break;
    case platform::UserStoreState::damaged:
        told = strings::kSettingsDamaged;
        break;
    case platform::UserStoreState::unwritable:
        told = strings::kSettingsUnwritable;
        break;
    case platform::UserStoreState::locked_while_running:
        told = strings::kSettingsTakenWhileRunning;
        settings_store_taken_told_ = true;
        break;
    }
    // The message names the file that is wrong: the store, or the file SQLite keeps beside it
    // (a folder or a pipe at user.db-wal says nothing against the store itself).
    if (told)
        AfxMessageBox(
            detail::format1(told, detail::u16(QString::fromStdString(platform::registry_user_store_fault_path()))),
            MB_OK | MB_ICONEXCLAMATION);
    return TRUE;
}

int Application::ExitInstance()
{
    if (recovery_) recovery_->Shutdown();
    for (auto& t : templates_)
        t->close_all();
    // The settings written as the program ends may have been the first to meet the lock.
    tell_settings_store_taken();
    return 0;
}

void Application::tell_settings_store_taken()
{
    if (!settings_store_seen_ || settings_store_taken_told_ ||
        platform::registry_user_store_state() != platform::UserStoreState::locked_while_running)
        return;
    settings_store_taken_told_ = true;
    AfxMessageBox(detail::format1(strings::kSettingsTakenWhileRunning,
                                  detail::u16(QString::fromStdString(platform::registry_user_store_path()))),
                  MB_OK | MB_ICONEXCLAMATION);
}

// ---- profile ----

void Application::SetRegistryKey(std::u16string_view company)
{
    profile_key_ = u"Software\\" + std::u16string(company) + u"\\" + title_;
}

UINT Application::GetProfileInt(std::u16string_view section, std::u16string_view entry, int default_value) const
{
    auto key = open_section(profile_key_, section, false);
    if (!key) return static_cast<UINT>(default_value);
    DWORD type = 0, value = 0, size = sizeof value;
    const std::u16string name(entry);
    if (RegQueryValueEx(key.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value)
        return static_cast<UINT>(default_value);
    return value;
}

std::u16string Application::GetProfileString(std::u16string_view section, std::u16string_view entry,
                                             std::u16string_view default_value) const
{
    auto key = open_section(profile_key_, section, false);
    const std::u16string name(entry);
    DWORD type = 0, size = 0;
    if (!key || RegQueryValueEx(key.get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::u16string(default_value);
    std::u16string value(size / sizeof(char16_t), u'\0');
    if (RegQueryValueEx(key.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size) !=
        ERROR_SUCCESS)
        return std::u16string(default_value);
    value.resize(size / sizeof(char16_t));
    while (!value.empty() && value.back() == u'\0')
        value.pop_back();
    return value;
}

BOOL Application::GetProfileBinary(std::u16string_view section, std::u16string_view entry,
                                   std::vector<BYTE>& data) const
{
    data.clear();
    auto key = open_section(profile_key_, section, false);
    const std::u16string name(entry);
    DWORD type = 0, size = 0;
    if (!key || RegQueryValueEx(key.get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_BINARY)
        return FALSE;
    std::vector<BYTE> bytes(size);
    if (RegQueryValueEx(key.get(), name.c_str(), nullptr, &type, bytes.data(), &size) != ERROR_SUCCESS) return FALSE;
    bytes.resize(size);
    data = std::move(bytes);
    return TRUE;
}

BOOL Application::WriteProfileInt(std::u16string_view section, std::u16string_view entry, int value)
{
    const DWORD v = static_cast<DWORD>(value);
    return write_profile_value(profile_key_, section, entry, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
}

BOOL Application::WriteProfileString(std::u16string_view section, std::u16string_view entry, std::u16string_view value)
{
    const std::u16string v(value);
    return write_profile_value(profile_key_, section, entry, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()),
                               static_cast<DWORD>((v.size() + 1) * sizeof(char16_t)));
}

BOOL Application::WriteProfileBinary(std::u16string_view section, std::u16string_view entry, const BYTE* data,
                                     UINT size)
{
    return write_profile_value(profile_key_, section, entry, REG_BINARY, data, size);
}

// ---- recent files ----

namespace {
std::u16string recent_entry(std::size_t i)
{
    const std::string n = "File" + std::to_string(i + 1);
    return std::u16string(n.begin(), n.end());
}
}  // namespace

void Application::LoadStdProfileSettings(UINT max_mru)
{
    max_recent_ = std::min<UINT>(max_mru, ID_FILE_MRU_LAST - ID_FILE_MRU_FILE1 + 1);
    recent_.clear();
    for (std::size_t i = 0; i < max_recent_; ++i) {
        auto path = GetProfileString(kRecentSection, recent_entry(i));
        if (path.empty()) continue;
        if (std::find(recent_.begin(), recent_.end(), path) == recent_.end()) recent_.push_back(std::move(path));
    }
}

void Application::AddToRecentFileList(std::u16string_view path)
{
    if (path.empty() || max_recent_ == 0) return;
    const std::u16string p(path);
    std::erase(recent_, p);
    recent_.insert(recent_.begin(), p);
    if (recent_.size() > max_recent_) recent_.resize(max_recent_);
    write_recent_list();
}

void Application::RemoveFromRecentFileList(std::size_t index)
{
    if (index >= recent_.size()) return;
    recent_.erase(recent_.begin() + static_cast<std::ptrdiff_t>(index));
    write_recent_list();
}

void Application::write_recent_list()
{
    auto key = open_section(profile_key_, kRecentSection, true);
    if (!key) return;
    for (std::size_t i = 0; i < max_recent_; ++i) {
        const std::u16string name = recent_entry(i);
        if (i < recent_.size()) {
            const auto* data = reinterpret_cast<const BYTE*>(recent_[i].c_str());
            const auto size = static_cast<DWORD>((recent_[i].size() + 1) * sizeof(char16_t));
            if (!value_stands(key, name, REG_SZ, data, size))
                RegSetValueEx(key.get(), name.c_str(), 0, REG_SZ, data, size);
        } else if (value_exists(key, name)) {
            RegDeleteValue(key.get(), name.c_str());
        }
    }
}

// ---- command line ----

CommandLineInfo Application::ParseCommandLine(const std::vector<std::u16string>& args)
{
    CommandLineInfo info;
    for (const auto& a : args) {
        // Switches start with "-", or with "/" when a word follows (not a path).
        const bool flag =
            a.size() > 1 && (a[0] == u'-' || (a[0] == u'/' && std::all_of(a.begin() + 1, a.end(), [](char16_t c) {
                                                  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
                                              })));
        if (flag) {
            std::u16string name = a.substr(1);
            for (auto& c : name)
                if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
            if (name == u"embedding") {
                info.m_bRunEmbedded = true;
                info.m_nShellCommand = CommandLineInfo::AppEmbedding;
                continue;
            }
            if (name == u"automation") {
                info.m_bRunAutomated = true;
                info.m_nShellCommand = CommandLineInfo::AppAutomation;
                continue;
            }
            info.rest.push_back(a);
            continue;
        }
        if (info.m_strFileName.empty()) {
            info.m_strFileName = a;
            if (info.m_nShellCommand == CommandLineInfo::FileNew) info.m_nShellCommand = CommandLineInfo::FileOpen;
        } else {
            info.rest.push_back(a);
        }
    }
    return info;
}

BOOL Application::ProcessShellCommand(const CommandLineInfo& info)
{
    tell_unfinished_saves();
    if (info.m_nShellCommand != CommandLineInfo::FileNew && info.m_nShellCommand != CommandLineInfo::FileOpen)
        return TRUE;
    // After a run that did not end normally, its autosaved documents are offered first, before
    // the command line's file or a new document takes the program's place: a program that holds
    // one document at a time could otherwise take no restored one in this process.
    int restored = 0;
    if (m_dwRestartManagerSupportFlags & RESTART_MANAGER_RESTORE_AUTOSAVED_FILES)
        if (DataRecoveryHandler* r = GetDataRecoveryHandler()) restored = r->RestoreAutosavedDocuments();
    if (info.m_nShellCommand == CommandLineInfo::FileNew) {
        if (restored > 0) return TRUE;
        DocTemplate* t = first_template();
        return t && t->OpenDocumentFile(nullptr) ? TRUE : FALSE;
    }
    // The file restored from its backup is open already, with the backup's changes.
    if (document_of_file(info.m_strFileName)) return TRUE;
    // What was restored keeps the program running whatever becomes of the file.
    return OpenDocumentFile(info.m_strFileName) || restored > 0 ? TRUE : FALSE;
}

Document* Application::document_of_file(std::u16string_view path) const
{
    if (path.empty()) return nullptr;
    const QFileInfo wanted(detail::qstr(path));
    for (Document* d : documents()) {
        const std::u16string& held = d->GetPathName();
        if (held.empty()) continue;
        const QFileInfo info(detail::qstr(held));
        if (info.absoluteFilePath() == wanted.absoluteFilePath() ||
            (info.exists() && wanted.exists() && info.canonicalFilePath() == wanted.canonicalFilePath()))
            return d;
    }
    return nullptr;
}

// ---- documents ----

void Application::AddDocTemplate(std::unique_ptr<DocTemplate> doc_template)
{
    templates_.push_back(std::move(doc_template));
}

DocTemplate* Application::first_template() const
{
    return templates_.empty() ? nullptr : templates_.front().get();
}

Document* Application::OpenDocumentFile(std::u16string_view path, BOOL add_to_mru)
{
    DocTemplate* t = first_template();
    if (!t || path.empty()) return nullptr;
    const std::u16string p(path);
    return t->OpenDocumentFile(p.c_str(), add_to_mru, TRUE);
}

std::vector<Document*> Application::documents() const
{
    std::vector<Document*> out;
    for (const auto& t : templates_)
        for (Document* d : t->documents())
            out.push_back(d);
    return out;
}

BOOL Application::SaveAllModified()
{
    for (Document* d : documents())
        if (!d->SaveModified()) return FALSE;
    return TRUE;
}

// ---- wait cursor ----

void Application::BeginWaitCursor()
{
    if (wait_depth_++ == 0 && qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void Application::EndWaitCursor()
{
    if (wait_depth_ == 0) return;
    if (--wait_depth_ == 0 && qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::restoreOverrideCursor();
}

WaitCursor::WaitCursor()
{
    if (auto* app = Application::current()) app->BeginWaitCursor();
}

WaitCursor::~WaitCursor()
{
    if (auto* app = Application::current()) app->EndWaitCursor();
}

// ---- idle ----

BOOL Application::OnIdle(LONG count)
{
    if (count == 0 && m_pMainWnd && IsWindow(m_pMainWnd->hwnd())) m_pMainWnd->OnIdleUpdateCmdUI();
    return FALSE;
}

void Application::request_idle()
{
    static_cast<IdleHook*>(idle_hook_.get())->request();
}

// ---- recovery ----

DataRecoveryHandler* Application::GetDataRecoveryHandler()
{
    if (!recovery_asked_) {
        recovery_asked_ = true;
        if (m_dwRestartManagerSupportFlags & (RESTART_MANAGER_SUPPORT_RECOVERY | RESTART_MANAGER_AUTOSAVE_AT_INTERVAL |
                                              RESTART_MANAGER_AUTOSAVE_AT_RESTART)) {
            auto h = std::make_unique<DataRecoveryHandler>(m_dwRestartManagerSupportFlags, m_nAutosaveInterval);
            if (h->Initialize()) recovery_ = std::move(h);
        }
    }
    return recovery_.get();
}

// ---- commands ----

void Application::OnFileNew()
{
    if (DocTemplate* t = first_template()) t->OpenDocumentFile(nullptr);
}

void Application::OnFileOpen()
{
    DocTemplate* t = first_template();
    if (!t) return;
    platform::ui::FileDialogRequest req;
    req.kind = platform::ui::FileDialogRequest::Kind::open;
    req.owner = m_pMainWnd ? m_pMainWnd->hwnd() : nullptr;
    req.title = strings::kOpenTitle;
    req.filter = t->file_filter(true);
    const auto chosen = platform::ui::run_file_dialog(req);
    if (chosen.empty()) return;
    OpenDocumentFile(chosen.front());
}

BOOL Application::OnOpenRecentFile(UINT id)
{
    const std::size_t i = id - ID_FILE_MRU_FILE1;
    if (i >= recent_.size()) return FALSE;
    const std::u16string path = recent_[i];
    if (!OpenDocumentFile(path)) {
        // A file that is gone leaves the list; one that failed for another reason stays.
        const std::string p = detail::qstr(path).toStdString();
        if (::access(p.c_str(), F_OK) != 0) {
            AfxMessageBox(detail::format1(strings::kRecentMissing, path), MB_OK | MB_ICONEXCLAMATION);
            auto it = std::find(recent_.begin(), recent_.end(), path);
            if (it != recent_.end()) RemoveFromRecentFileList(static_cast<std::size_t>(it - recent_.begin()));
        }
    }
    return TRUE;
}

void Application::OnAppExit()
{
    if (m_pMainWnd)
        m_pMainWnd->OnClose();
    else if (SaveAllModified())
        QCoreApplication::quit();
}

}  // namespace platform::frame
