#include <platform/frame/app.h>
#include <platform/frame/doc_template.h>
#include <platform/frame/document.h>
#include <platform/frame/recovery.h>
#include <platform/registry/registry.h>
#include <platform/storage/storage.h>
#include <platform/ui/service.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "frame_strings.h"
#include "text.h"

namespace platform::frame {

namespace {

constexpr char kRecordPrefix[] = "run-";
constexpr char kRecordSuffix[] = ".list";

// The start time of a process (clock ticks since boot), to tell a live run from a new process
// that was given a dead run's id; empty when the process does not exist.
std::string start_time_of(long pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat)) return {};
    // The command name may hold blanks and parentheses: the fields start after the last ')'.
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return {};
    std::istringstream fields(stat.substr(close + 2));
    std::string f;
    // Field 22 of the whole line is the 20th after the name.
    for (int i = 0; i < 20 && fields >> f; ++i) {
    }
    return f;
}

std::string folder_name(std::u16string_view title)
{
    std::string out;
    for (char16_t c : title) {
        if (c >= u'A' && c <= u'Z')
            out += static_cast<char>(c - u'A' + 'a');
        else if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_')
            out += static_cast<char>(c);
    }
    return out.empty() ? std::string("program") : out;
}

// $XDG_STATE_HOME, else the home's .local/state (the home from the password file when HOME is
// unset, as the settings store finds it); empty when there is no home.
std::string state_root()
{
    const char* xdg = std::getenv("XDG_STATE_HOME");
    if (xdg && *xdg == '/') return xdg;
    const std::string home = platform::user_home_folder();
    return home.empty() ? std::string() : home + "/.local/state";
}

// A folder only this user can change: a folder itself (not a link to one), the user's own, and
// that no one else may write into.
bool private_folder(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// A file of the user's own: a regular file itself (not a link), that the user owns.
bool own_file(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid();
}

bool name_taken(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

struct RunRecord {
    std::string path;
    long pid = 0;
    std::string start;
    std::vector<AutosavedFile> files;
};

// The record's fields are separated by tabs and its entries by line feeds; a name holding
// either (or a backslash) is written with backslash escapes, so any path survives.
QString escaped(std::u16string_view text)
{
    QString out;
    for (const QChar c : detail::qstr(text)) {
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\t'))
            out += QLatin1String("\\t");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else if (c == QLatin1Char('\r'))
            out += QLatin1String("\\r");
        else
            out += c;
    }
    return out;
}

std::u16string unescaped(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('\\') || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const QChar n = text[++i];
        out += n == QLatin1Char('t')   ? QChar(u'\t')
               : n == QLatin1Char('n') ? QChar(u'\n')
               : n == QLatin1Char('r') ? QChar(u'\r')
                                       : n;
    }
    return detail::u16(out);
}

bool read_record(const std::string& path, RunRecord& out)
{
    // A record another user put here (or a link to one) may name anything: it is not ours.
    if (!own_file(path)) return false;
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return false;
    // A record is small; anything larger is not ours.
    if (f.size() > (1 << 20)) return false;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty()) return false;
    const QStringList head = lines.front().split(QLatin1Char('\t'));
    if (head.size() != 3 || head[0] != QLatin1String("run")) return false;
    bool ok = false;
    out.pid = head[1].toLong(&ok);
    if (!ok || out.pid <= 0) return false;
    out.start = head[2].toStdString();
    out.path = path;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList parts = lines[i].split(QLatin1Char('\t'));
        // "doc", name, title, file; or the earlier name, file.
        if (parts.size() == 4 && parts[0] == QLatin1String("doc"))
            out.files.push_back({unescaped(parts[1]), unescaped(parts[2]), unescaped(parts[3])});
        else if (parts.size() == 2)
            out.files.push_back({detail::u16(parts[0]), {}, detail::u16(parts[1])});
    }
    return true;
}

QString record_text(long pid, const std::string& start, const std::vector<AutosavedFile>& files)
{
    QString text = QStringLiteral("run\t%1\t%2\n").arg(static_cast<qlonglong>(pid)).arg(QString::fromStdString(start));
    for (const auto& f : files)
        if (!f.file.empty())
            text += QLatin1String("doc\t") + escaped(f.name) + QLatin1Char('\t') + escaped(f.title) +
                    QLatin1Char('\t') + escaped(f.file) + QLatin1Char('\n');
    return text;
}

// A record is written to a new file of its own beside it (only the user may read it, and no link
// is followed), then renamed over it. A record that names backups is flushed to disk before it
// replaces the last one: after a power loss it is what leads the next start to them. A record
// that names none (every run's record as it starts) has nothing to lead to, so it only replaces
// the last one whole, without waiting for the disk: a busy disk held every start up for as long
// as it took to flush.
bool write_record_file(const std::string& path, const QString& text, bool names_backups)
{
    std::string fresh = path + ".XXXXXX";
    const int fd = ::mkstemp(fresh.data());
    if (fd < 0) return false;
    const QByteArray bytes = text.toUtf8();
    bool written = true;
    for (qsizetype done = 0; written && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        written = n > 0;
        done += n > 0 ? n : 0;
    }
    if (written && names_backups) written = ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    if (!written || ::rename(fresh.c_str(), path.c_str()) != 0) {
        ::unlink(fresh.c_str());
        return false;
    }
    return true;
}

bool run_is_alive(const RunRecord& r)
{
    if (::kill(static_cast<pid_t>(r.pid), 0) != 0 && errno == ESRCH) return false;
    return start_time_of(r.pid) == r.start;
}

bool same_name(std::u16string_view a, std::u16string_view b)
{
    return detail::qstr(a).compare(detail::qstr(b), Qt::CaseInsensitive) == 0;
}

}  // namespace

DataRecoveryHandler::DataRecoveryHandler(DWORD restart_flags, int autosave_interval_ms)
    : flags_(restart_flags), interval_(autosave_interval_ms)
{}

DataRecoveryHandler::~DataRecoveryHandler() = default;

BOOL DataRecoveryHandler::Initialize()
{
    Application* app = Application::current();
    const std::string root = state_root();
    const std::string program = root + "/" + folder_name(app ? app->title() : u"");
    const std::string folder = program + "/autosave";
    // Backups hold the user's work: they are kept only in a folder of the user's own that no one
    // else may write into, and not at all when there is none (the user is told once).
    auto refuse = [&](const char16_t* message) {
        AfxMessageBox(detail::format1(message, detail::u16(QString::fromStdString(folder))),
                      MB_OK | MB_ICONEXCLAMATION);
        folder_.clear();
        record_.clear();
        return FALSE;
    };
    if (root.empty() || !QDir().mkpath(QString::fromStdString(folder)))
        return refuse(strings::kAutosaveFolderUnwritable);
    if (private_folder(program) && !private_folder(folder)) ::chmod(folder.c_str(), 0700);
    if (!private_folder(program) || !private_folder(folder)) return refuse(strings::kAutosaveFolderNotPrivate);
    folder_ = folder;
    record_ = folder_ + "/" + kRecordPrefix + std::to_string(::getpid()) + kRecordSuffix;
    if (!write_record()) return refuse(strings::kAutosaveFolderUnwritable);
    if (flags_ & RESTART_MANAGER_AUTOSAVE_AT_INTERVAL) SetAutosaveInterval(interval_);
    return TRUE;
}

void DataRecoveryHandler::Shutdown()
{
    if (timer_) timer_->stop();
    for (auto& [doc, backup] : backups_)
        if (!backup.file.empty()) DeleteAutosavedFile(backup.file);
    backups_.clear();
    for (auto& [name, file] : m_mapDocNameToAutosaveName)
        if (!file.empty()) DeleteAutosavedFile(file);
    m_mapDocNameToAutosaveName.clear();
    m_mapDocNameToDocumentPtr.clear();
    if (!record_.empty()) ::unlink(record_.c_str());
    record_.clear();
}

void DataRecoveryHandler::SetAutosaveInterval(int ms)
{
    interval_ = ms;
    if (ms <= 0) {
        if (timer_) timer_->stop();
        return;
    }
    if (!timer_) {
        timer_ = std::make_unique<QTimer>();
        QObject::connect(timer_.get(), &QTimer::timeout, [this] { AutosaveAllDocumentInfo(); });
    }
    timer_->start(ms);
}

BOOL DataRecoveryHandler::AutosaveAllDocumentInfo()
{
    Application* app = Application::current();
    if (!app) return FALSE;
    BOOL ok = TRUE;
    for (Document* d : app->documents())
        if (!AutosaveDocumentInfo(d, TRUE)) ok = FALSE;
    return ok;
}

std::u16string DataRecoveryHandler::GetDocumentListName(Document* doc) const
{
    if (!doc) return {};
    return doc->GetPathName().empty() ? doc->GetTitle() : doc->GetPathName();
}

std::u16string DataRecoveryHandler::GenerateAutosaveFileName(std::u16string_view document_name) const
{
    const std::u16string base = detail::file_name_of(document_name);
    std::u16string stem = base;
    if (const auto dot = base.find_last_of(u'.'); dot != std::u16string::npos && dot > 0) stem = base.substr(0, dot);
    // The stem only helps a person find the file: it is cut short and keeps no character a
    // file name or the record could trip over.
    constexpr std::size_t kStemChars = 32;
    std::u16string safe;
    for (char16_t c : stem) {
        if (safe.size() >= kStemChars) break;
        if (c >= 0xD800 && c <= 0xDFFF && safe.size() + 1 >= kStemChars) break;
        safe += c < 0x20 || c == u'/' || c == u'\\' || c == 0x7F ? u'_' : c;
    }
    std::u16string ext;
    if (Application* app = Application::current(); app && app->first_template()) {
        ext = app->first_template()->GetDocString(DocTemplate::filterExt);
        if (!ext.empty() && ext[0] != u'.') ext = u"." + ext;
    }
    const std::u16string folder = detail::u16(QString::fromStdString(folder_));
    // The process and a counter make the name unique among the documents of every run; a name
    // a dead run of the same process id left is passed over.
    for (;;) {
        const std::string tag = "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter_);
        std::u16string file =
            folder + u"/" + safe + strings::kAutosaveSuffix + std::u16string(tag.begin(), tag.end()) + ext;
        if (!name_taken(detail::qstr(file).toStdString())) return file;
    }
}

std::u16string DataRecoveryHandler::autosave_file_of(Document* doc) const
{
    const auto it = backups_.find(doc);
    return it == backups_.end() ? std::u16string() : it->second.file;
}

BOOL DataRecoveryHandler::DeleteAutosavedFile(std::u16string_view autosave_path)
{
    // Only our own files: a name read back from a record never reaches outside the folder.
    const QFileInfo info(detail::qstr(autosave_path));
    if (info.absolutePath() != QDir(QString::fromStdString(folder_)).absolutePath()) return FALSE;
    return QFile::remove(info.absoluteFilePath()) ? TRUE : FALSE;
}

HRESULT DataRecoveryHandler::WriteAutosaveFile(Document* doc, const std::u16string& file)
{
    return doc->SaveCopy(file);
}

HRESULT DataRecoveryHandler::write_backup(Document* doc, const std::u16string& file)
{
    // The backup is written as a new file under a name nothing has (the save writes it beside
    // itself and renames it into place), readable by the user only, and is then renamed over the
    // last backup: whatever stands at the backup's name (a link included) is replaced, never
    // written through.
    if (folder_.empty()) return E_FAIL;
    const std::u16string fresh = GenerateAutosaveFileName(file);
    const std::string fresh_path = detail::qstr(fresh).toStdString();
    const std::string target = detail::qstr(file).toStdString();
    if (const HRESULT hr = WriteAutosaveFile(doc, fresh); FAILED(hr)) {
        if (own_file(fresh_path)) ::unlink(fresh_path.c_str());
        return hr;
    }
    if (!own_file(fresh_path) || ::chmod(fresh_path.c_str(), 0600) != 0 ||
        (fresh_path != target && ::rename(fresh_path.c_str(), target.c_str()) != 0)) {
        ::unlink(fresh_path.c_str());
        return E_FAIL;
    }
    return S_OK;
}

BOOL DataRecoveryHandler::AutosaveDocumentInfo(Document* doc, BOOL reset_modified)
{
    if (!(flags_ & (RESTART_MANAGER_AUTOSAVE_AT_RESTART | RESTART_MANAGER_AUTOSAVE_AT_INTERVAL)) || !doc) return FALSE;
    const std::u16string name = GetDocumentListName(doc);
    // The files that stop being this document's backup once a new one is written: its own
    // (under its earlier name, too) and whatever is recorded under its name.
    std::vector<std::u16string> old;
    Backup* mine = nullptr;
    if (auto b = backups_.find(doc); b != backups_.end()) {
        mine = &b->second;
        if (!mine->file.empty()) old.push_back(mine->file);
    }
    if (auto it = m_mapDocNameToDocumentPtr.find(doc); it != m_mapDocNameToDocumentPtr.end() && it->second != name)
        m_mapDocNameToAutosaveName.erase(it->second);
    m_mapDocNameToDocumentPtr[doc] = name;
    if (name.empty()) return TRUE;
    if (auto f = m_mapDocNameToAutosaveName.find(name); f != m_mapDocNameToAutosaveName.end() && !f->second.empty())
        old.push_back(f->second);

    if (doc->IsModified()) {
        // The document keeps its file while it keeps its name: a backup replaces the last one.
        const std::u16string file =
            mine && mine->name == name && !mine->file.empty() ? mine->file : GenerateAutosaveFileName(name);
        if (FAILED(write_backup(doc, file))) return TRUE;
        for (const auto& o : old)
            if (!same_name(o, file)) DeleteAutosavedFile(o);
        backups_[doc] = Backup{name, doc->GetTitle(), file};
        m_mapDocNameToAutosaveName[name] = file;
        doc->SetModifiedFlag(reset_modified);
    } else {
        for (const auto& o : old)
            DeleteAutosavedFile(o);
        if (mine) mine->file.clear();
        m_mapDocNameToAutosaveName[name] = u"";
    }
    write_record();
    return TRUE;
}

void DataRecoveryHandler::DocumentClosed(Document* doc)
{
    if (auto b = backups_.find(doc); b != backups_.end()) {
        if (!b->second.file.empty()) DeleteAutosavedFile(b->second.file);
        backups_.erase(b);
    }
    auto it = m_mapDocNameToDocumentPtr.find(doc);
    if (it == m_mapDocNameToDocumentPtr.end()) return;
    if (auto f = m_mapDocNameToAutosaveName.find(it->second); f != m_mapDocNameToAutosaveName.end()) {
        if (!f->second.empty()) DeleteAutosavedFile(f->second);
        m_mapDocNameToAutosaveName.erase(f);
    }
    m_mapDocNameToDocumentPtr.erase(it);
    write_record();
}

bool DataRecoveryHandler::write_record() const
{
    if (record_.empty()) return false;
    std::vector<AutosavedFile> files;
    for (const auto& [doc, b] : backups_)
        files.push_back({b.name, b.title, b.file});
    return write_record_file(record_, record_text(::getpid(), start_time_of(::getpid()), files), !files.empty());
}

namespace {

// The records of runs that did not end normally (never this run's own).
std::vector<RunRecord> dead_runs(const std::string& folder, const std::string& own_record)
{
    std::vector<RunRecord> out;
    const QDir dir(QString::fromStdString(folder));
    const QStringList names = dir.entryList(
        {QString::fromLatin1(kRecordPrefix) + QLatin1Char('*') + QString::fromLatin1(kRecordSuffix)}, QDir::Files);
    for (const QString& n : names) {
        RunRecord r;
        const std::string path = dir.filePath(n).toStdString();
        if (path == own_record || !read_record(path, r) || run_is_alive(r)) continue;
        out.push_back(std::move(r));
    }
    return out;
}

// Only backups inside the folder that are still there, and are the user's own files, are offered.
bool offerable(const QDir& dir, const AutosavedFile& f)
{
    const QFileInfo info(detail::qstr(f.file));
    return info.absolutePath() == dir.absolutePath() && own_file(info.absoluteFilePath().toStdString());
}

}  // namespace

std::vector<AutosavedFile> DataRecoveryHandler::FindAutosavedFiles() const
{
    std::vector<AutosavedFile> out;
    if (folder_.empty()) return out;
    const QDir dir(QString::fromStdString(folder_));
    for (auto& r : dead_runs(folder_, record_))
        for (auto& f : r.files)
            if (offerable(dir, f)) out.push_back(std::move(f));
    return out;
}

Document* DataRecoveryHandler::OpenAutosavedFile(std::u16string& file)
{
    Application* app = Application::current();
    if (!app) return nullptr;
    DocTemplate* native = app->first_template();
    if (native && StgIsStorageFile(file.c_str()) == S_OK) {
        // A compound file is the native form, whatever its name says (an earlier version named
        // backups after the document, ".json" included): it is given the native extension
        // inside the folder, then opened.
        std::u16string ext = native->GetDocString(DocTemplate::filterExt);
        if (!ext.empty() && ext[0] != u'.') ext = u"." + ext;
        if (!ext.empty() && !detail::qstr(file).endsWith(detail::qstr(ext), Qt::CaseInsensitive)) {
            const std::u16string renamed = file + ext;
            if (!QFileInfo::exists(detail::qstr(renamed)) && QFile::rename(detail::qstr(file), detail::qstr(renamed)))
                file = renamed;
        }
        return native->OpenDocumentFile(file.c_str(), FALSE, TRUE);
    }
    return app->OpenDocumentFile(file, FALSE);
}

int DataRecoveryHandler::RestoreAutosavedDocuments()
{
    int restored = 0;
    if (folder_.empty()) return restored;
    Application* app = Application::current();
    const DocTemplate* native = app ? app->first_template() : nullptr;
    const QDir dir(QString::fromStdString(folder_));
    for (RunRecord& r : dead_runs(folder_, record_)) {
        // What could not be opened, or cannot be opened here now, stays with its run's record
        // for the next start; it is not offered in this run.
        std::vector<AutosavedFile> kept;
        for (AutosavedFile& f : r.files) {
            if (!offerable(dir, f)) continue;
            if (native && !native->takes_restored_document()) {
                kept.push_back(std::move(f));
                continue;
            }
            const bool has_path = f.name.find(u'/') != std::u16string::npos;
            const std::u16string shown = has_path || f.title.empty() ? f.name : f.title;
            const int answer =
                AfxMessageBox(detail::format1(strings::kRestoreOffer, shown), MB_YESNO | MB_ICONQUESTION);
            if (answer != IDYES) {
                DeleteAutosavedFile(f.file);
                continue;
            }
            Document* doc = OpenAutosavedFile(f.file);
            if (!doc) {
                kept.push_back(std::move(f));
                continue;
            }
            if (has_path) {
                doc->SetPathName(f.name, FALSE);
            } else {
                // A document that had no file comes back without one: its first save asks for a
                // name, where it used to write into the backup's place in the state folder, out
                // of the user's sight.
                doc->SetPathName(u"", FALSE);
                doc->SetTitle(shown);
            }
            doc->SetModifiedFlag(TRUE);
            AutosavedDocumentRestored(doc);
            ++restored;
            DeleteAutosavedFile(f.file);
        }
        if (kept.empty())
            ::unlink(r.path.c_str());
        else
            write_record_file(r.path, record_text(r.pid, r.start, kept), true);
    }
    return restored;
}

}  // namespace platform::frame
