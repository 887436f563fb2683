#include <platform/frame/app.h>
#include <platform/frame/doc_template.h>
#include <platform/frame/document.h>
#include <platform/frame/recovery.h>
#include <platform/registry/registry.h>
#include <platform/registry/user_state.h>
#include <platform/storage/safe_save.h>
#include <platform/storage/storage.h>
#include <platform/text/format.h>
#include <platform/ui/service.h>

#include <QDateTime>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "frame_strings.h"
#include "text.h"

namespace platform::frame {

namespace {

constexpr char kRecordPrefix[] = "run-";
constexpr char kRecordSuffix[] = ".list";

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

// Paths are kept as the file system's bytes. As UTF-16 (the documents' names, the record's and
// the messages' text) a byte of no UTF-8 text is a lone low surrogate, as the saves keep it, so
// that a project of any name gets its backup, its record entry and its offer under that name.
std::string bytes_of(std::u16string_view text)
{
    std::string out;
    if (text.empty()) return out;
    const std::u16string z(text);
    if (platform::storage::path_from_utf16(z.c_str(), out)) return out;
    // Text no file system name gives (a title with a stray high surrogate): its UTF-8 as Qt
    // writes it.
    return detail::qstr(text).toUtf8().toStdString();
}

std::u16string text_of(const std::string& bytes)
{
    return platform::storage::path_to_utf16(bytes);
}

// A file of the user's own: a regular file itself (not a link), that the user owns.
bool own_file(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid();
}

// True when `path` names an entry right inside `folder` (the same folder, however spelled), with
// a name of its own (not "." or "..").
bool inside_folder(const std::string& path, const std::string& folder)
{
    if (folder.empty()) return false;
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return false;
    const std::string leaf = path.substr(slash + 1);
    if (leaf.empty() || leaf == "." || leaf == "..") return false;
    struct stat dir {};
    struct stat ours {};
    return ::stat(slash == 0 ? "/" : path.substr(0, slash).c_str(), &dir) == 0 && ::stat(folder.c_str(), &ours) == 0 &&
           dir.st_dev == ours.st_dev && dir.st_ino == ours.st_ino;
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

// A run's record is named after its process (`run-<pid>.list`), and its first line tells the run
// (the process and its start time). A start that offers a dead run's backups first claims its
// record: it renames the record to a name of its own run, `run-<pid>-<start>-<n>.list`, so that
// only one start can take it (a rename is atomic: the other finds the name gone). A claimed
// record keeps its first line; its name tells the run that holds it, and when that run is dead
// too (it died while offering) the record is a dead run's again, offered at a later start.
std::string claim_name(const std::string& folder, long pid, const std::string& start, const std::string& tag)
{
    return folder + "/" + kRecordPrefix + std::to_string(pid) + "-" + start + "-" + tag + kRecordSuffix;
}

bool all_digits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The run that holds a claimed record, read from its name; false for a run's own record.
bool claimed_by(std::string_view name, long& pid, std::string& start)
{
    name.remove_prefix(std::string_view(kRecordPrefix).size());
    name.remove_suffix(std::string_view(kRecordSuffix).size());
    const auto first = name.find('-');
    if (first == std::string_view::npos) return false;
    const auto second = name.find('-', first + 1);
    if (second == std::string_view::npos) return false;
    const std::string_view p = name.substr(0, first), s = name.substr(first + 1, second - first - 1);
    if (!all_digits(p) || !all_digits(s) || p.size() > 18) return false;
    pid = std::stol(std::string(p));
    start = std::string(s);
    return pid > 0;
}

// Renames without replacing what stands at `to`: false when something does.
bool rename_no_replace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the flag: a second name made (refused when the name is taken), then
    // the first removed.
    return ::link(from.c_str(), to.c_str()) == 0 && ::unlink(from.c_str()) == 0;
}

// The record's fields are separated by tabs and its entries by line feeds; a name holding
// either (or a backslash) is written with backslash escapes, so any path survives. The record
// holds the names' bytes as they are.
std::string escaped(std::u16string_view text)
{
    std::string out;
    for (const char c : bytes_of(text)) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

std::u16string unescaped(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char n = text[++i];
        out += n == 't' ? '\t' : n == 'n' ? '\n' : n == 'r' ? '\r' : n;
    }
    return text_of(out);
}

std::vector<std::string_view> split(std::string_view text, char at)
{
    std::vector<std::string_view> out;
    for (std::size_t from = 0;;) {
        const auto next = text.find(at, from);
        out.push_back(text.substr(from, next == std::string_view::npos ? std::string_view::npos : next - from));
        if (next == std::string_view::npos) return out;
        from = next + 1;
    }
}

bool read_record(const std::string& path, RunRecord& out)
{
    // A record another user put here (or a link to one) may name anything: it is not ours.
    if (!own_file(path)) return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    // A record is small; anything larger is not ours.
    constexpr std::size_t kMaxRecord = 1 << 20;
    std::string bytes;
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
        if (bytes.size() > kMaxRecord) break;
    }
    ::close(fd);
    if (bytes.size() > kMaxRecord) return false;
    std::vector<std::string_view> lines;
    for (const auto line : split(bytes, '\n'))
        if (!line.empty()) lines.push_back(line);
    if (lines.empty()) return false;
    const auto head = split(lines.front(), '\t');
    if (head.size() != 3 || head[0] != "run") return false;
    const std::string pid(head[1]);
    char* end = nullptr;
    errno = 0;
    out.pid = std::strtol(pid.c_str(), &end, 10);
    if (pid.empty() || *end != '\0' || errno != 0 || out.pid <= 0) return false;
    out.start = std::string(head[2]);
    out.path = path;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const auto parts = split(lines[i], '\t');
        // "doc", name, title, file; or the earlier name, file.
        if (parts.size() == 4 && parts[0] == "doc")
            out.files.push_back({unescaped(parts[1]), unescaped(parts[2]), unescaped(parts[3])});
        else if (parts.size() == 2)
            out.files.push_back({text_of(std::string(parts[0])), {}, text_of(std::string(parts[1]))});
    }
    return true;
}

std::string record_text(long pid, const std::string& start, const std::vector<AutosavedFile>& files)
{
    std::string text = "run\t" + std::to_string(pid) + "\t" + start + "\n";
    for (const auto& f : files)
        if (!f.file.empty())
            text += "doc\t" + escaped(f.name) + "\t" + escaped(f.title) + "\t" + escaped(f.file) + "\n";
    return text;
}

// A record is written to a new file of its own beside it (only the user may read it, and no link
// is followed), then renamed over it. A record that names backups is flushed to disk before it
// replaces the last one: after a power loss it is what leads the next start to them. A record
// that names none (every run's record as it starts) has nothing to lead to, so it only replaces
// the last one whole, without waiting for the disk: a busy disk held every start up for as long
// as it took to flush.
bool write_record_file(const std::string& path, const std::string& bytes, bool names_backups)
{
    std::string fresh = path + ".XXXXXX";
    const int fd = ::mkstemp(fresh.data());
    if (fd < 0) return false;
    bool written = true;
    for (std::size_t done = 0; written && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        written = n > 0;
        done += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    if (written && names_backups) written = ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    if (!written || ::rename(fresh.c_str(), path.c_str()) != 0) {
        ::unlink(fresh.c_str());
        return false;
    }
    return true;
}

// A run is told from a later process given its id by its start time; a killed run that its
// parent has not reaped yet (a zombie) is dead.
bool run_is_alive(const RunRecord& r)
{
    return platform::process_runs(r.pid, r.start);
}

// The run that holds a record: the one its name tells for a claimed record, else the one its
// first line tells.
bool holder_is_alive(const RunRecord& r)
{
    const auto slash = r.path.rfind('/');
    RunRecord holder;
    if (!claimed_by(std::string_view(r.path).substr(slash == std::string::npos ? 0 : slash + 1), holder.pid,
                    holder.start))
        return run_is_alive(r);
    return run_is_alive(holder);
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
    const std::string root = platform::user_state_folder();
    const std::string program_name = folder_name(app ? app->title() : u"");
    const std::string folder = root + "/" + program_name + "/autosave";
    // Backups hold the user's work: they are kept only in folders of the user's own that no one
    // else may reach, and not at all when there are none (the user is told once).
    auto refuse = [&](const char16_t* message) {
        AfxMessageBox(detail::format1(message, text_of(folder)), MB_OK | MB_ICONEXCLAMATION);
        folder_.clear();
        record_.clear();
        return FALSE;
    };
    if (root.empty()) return refuse(strings::kAutosaveFolderUnwritable);
    int folder_fd = -1;
    const platform::PrivateFolder check = platform::open_private_folder(root, {program_name, "autosave"}, folder_fd);
    if (folder_fd >= 0) ::close(folder_fd);
    if (check == platform::PrivateFolder::unwritable) return refuse(strings::kAutosaveFolderUnwritable);
    if (check == platform::PrivateFolder::not_private) return refuse(strings::kAutosaveFolderNotPrivate);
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
    const std::u16string folder = text_of(folder_);
    // The process and a counter make the name unique among the documents of every run; a name
    // a dead run of the same process id left is passed over.
    for (;;) {
        const std::string tag = "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter_);
        std::u16string file =
            folder + u"/" + safe + strings::kAutosaveSuffix + std::u16string(tag.begin(), tag.end()) + ext;
        if (!name_taken(bytes_of(file))) return file;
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
    const std::string path = bytes_of(autosave_path);
    if (!inside_folder(path, folder_)) return FALSE;
    return ::unlink(path.c_str()) == 0 ? TRUE : FALSE;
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
    const std::string fresh_path = bytes_of(fresh);
    const std::string target = bytes_of(file);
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
    return write_record_file(record_, record_text(::getpid(), platform::process_start_time(::getpid()), files), !files.empty());
}

namespace {

// The records of runs that did not end normally (never this run's own).
std::vector<RunRecord> dead_runs(const std::string& folder, const std::string& own_record)
{
    std::vector<RunRecord> out;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return out;
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view n = e->d_name;
        if (n.starts_with(kRecordPrefix) && n.ends_with(kRecordSuffix)) names.emplace_back(n);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) {
        RunRecord r;
        const std::string path = folder + "/" + n;
        if (path == own_record || !read_record(path, r) || holder_is_alive(r)) continue;
        out.push_back(std::move(r));
    }
    return out;
}

// Claims a dead run's record for this run before its backups are offered, so that two starts
// never offer one backup (one answering No would delete the file the other has just taken
// back). False when another start claimed it first. `r` then holds the record as claimed, under
// its new name; `released_as` is the name it goes back to when backups are left in it.
bool claim(RunRecord& r, std::string& released_as)
{
    static unsigned claims = 0;
    const long self = ::getpid();
    const std::string folder = r.path.substr(0, r.path.rfind('/'));
    const std::string claimed = claim_name(folder, self, platform::process_start_time(self), std::to_string(++claims));
    if (::rename(r.path.c_str(), claimed.c_str()) != 0) return false;
    // What was renamed is what stood at the name at that moment: read it again.
    RunRecord taken;
    if (!read_record(claimed, taken)) return false;
    if (run_is_alive(taken)) {
        // A new process given the dead run's id wrote its own record at that name since it was
        // read: it goes back, unless that process has written a newer one there already.
        if (!rename_no_replace(claimed, r.path)) ::unlink(claimed.c_str());
        return false;
    }
    released_as = r.path;
    r = std::move(taken);
    return true;
}

// Gives a claimed record back as a dead run's, holding only `kept`, for a later start: under the
// name it had, or, when a record has taken that name since, under a name of its own run's.
void release(const RunRecord& r, const std::vector<AutosavedFile>& kept, const std::string& released_as)
{
    if (!write_record_file(r.path, record_text(r.pid, r.start, kept), true)) return;
    if (rename_no_replace(r.path, released_as)) return;
    const std::string folder = r.path.substr(0, r.path.rfind('/'));
    const std::string tag = std::to_string(::getpid()) + ".";
    for (unsigned n = 1; n < 1000; ++n)
        if (rename_no_replace(r.path, claim_name(folder, r.pid, r.start, tag + std::to_string(n))) || errno != EEXIST)
            return;
}

// Only backups inside the folder that are still there, and are the user's own files, are offered.
bool offerable(const std::string& folder, const AutosavedFile& f)
{
    const std::string path = bytes_of(f.file);
    return inside_folder(path, folder) && own_file(path);
}

// A file's modification time; false when it cannot be looked at. `follow` looks through a link
// (a save writes through one to the file it leads to).
bool modified_at(const std::string& path, bool follow, timespec& out)
{
    struct stat st {};
    if ((follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) return false;
    out = st.st_mtim;
    return true;
}

bool later(const timespec& a, const timespec& b)
{
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

std::u16string shown_time(const timespec& t)
{
    return detail::u16(QDateTime::fromSecsSinceEpoch(t.tv_sec).toString(QStringLiteral("yyyy/MM/dd H:mm:ss")));
}

// The question for a backup: when the project's file was changed after the backup was written
// (saved again, by this program or another), it says so and names both times, so that the older
// work is never taken for the latest.
std::u16string offer_text(const AutosavedFile& f, const std::u16string& shown, bool has_path)
{
    timespec backup_time{}, file_time{};
    if (has_path && modified_at(bytes_of(f.file), false, backup_time) &&
        modified_at(bytes_of(f.name), true, file_time) && later(file_time, backup_time)) {
        // Filled in one pass: a name holding "%s" is shown as it is, and the times go where
        // the text has them.
        return platform::format_checked(strings::kRestoreOfferFileNewer,
                                        {shown, shown_time(backup_time), shown_time(file_time)});
    }
    return detail::format1(strings::kRestoreOffer, shown);
}

}  // namespace

std::vector<AutosavedFile> DataRecoveryHandler::FindAutosavedFiles() const
{
    std::vector<AutosavedFile> out;
    if (folder_.empty()) return out;
    std::set<std::string> seen;
    for (auto& r : dead_runs(folder_, record_))
        for (auto& f : r.files)
            if (offerable(folder_, f) && seen.insert(bytes_of(f.file)).second) out.push_back(std::move(f));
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
            const std::string from = bytes_of(file), to = bytes_of(renamed);
            if (!name_taken(to) && ::rename(from.c_str(), to.c_str()) == 0) file = renamed;
        }
        return native->OpenDocumentFile(file.c_str(), FALSE, TRUE);
    }
    return app->OpenDocumentFile(file, FALSE);
}

void DataRecoveryHandler::DocumentSaved(Document* doc)
{
    // The file now holds what the backup held: the backup (under any name of the document) goes,
    // and so does its record entry, before anything else can fail, so that a crash after the
    // save never offers work older than the file.
    bool had = false;
    if (auto b = backups_.find(doc); b != backups_.end() && !b->second.file.empty()) {
        DeleteAutosavedFile(b->second.file);
        b->second.file.clear();
        had = true;
    }
    if (auto it = m_mapDocNameToDocumentPtr.find(doc); it != m_mapDocNameToDocumentPtr.end())
        if (auto f = m_mapDocNameToAutosaveName.find(it->second);
            f != m_mapDocNameToAutosaveName.end() && !f->second.empty()) {
            DeleteAutosavedFile(f->second);
            f->second.clear();
            had = true;
        }
    if (had) write_record();
}

void DataRecoveryHandler::adopt_restored(Document* doc, const AutosavedFile& f)
{
    // The restored work stays in its backup, now this run's, until a save, a newer backup of the
    // project or a normal end replaces it: a second crash before the next backup offers it again.
    const std::u16string name = GetDocumentListName(doc);
    backups_[doc] = Backup{name, doc->GetTitle(), f.file};
    m_mapDocNameToDocumentPtr[doc] = name;
    m_mapDocNameToAutosaveName[name] = f.file;
    write_record();
}

int DataRecoveryHandler::RestoreAutosavedDocuments()
{
    int restored = 0;
    if (folder_.empty()) return restored;
    Application* app = Application::current();
    const DocTemplate* native = app ? app->first_template() : nullptr;
    // A backup named by two records (a crash while a restored one changed hands) is asked about
    // once.
    std::set<std::string> seen;
    for (RunRecord& r : dead_runs(folder_, record_)) {
        // A program that cannot take a restored document now leaves the record as it is.
        if (native && !native->takes_restored_document()) continue;
        std::string released_as;
        if (!claim(r, released_as)) continue;
        // What could not be opened, or cannot be opened here now, stays with its run's record
        // for the next start; it is not offered in this run.
        std::vector<AutosavedFile> kept;
        for (AutosavedFile& f : r.files) {
            if (!offerable(folder_, f) || !seen.insert(bytes_of(f.file)).second) continue;
            if (native && !native->takes_restored_document()) {
                kept.push_back(std::move(f));
                continue;
            }
            const bool has_path = f.name.find(u'/') != std::u16string::npos;
            const std::u16string shown = has_path || f.title.empty() ? f.name : f.title;
            const int answer = AfxMessageBox(offer_text(f, shown, has_path), MB_YESNO | MB_ICONQUESTION);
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
            // This run's record names the backup before the dead run's stops naming it.
            adopt_restored(doc, f);
        }
        if (kept.empty())
            ::unlink(r.path.c_str());
        else
            release(r, kept, released_as);
    }
    return restored;
}

}  // namespace platform::frame
