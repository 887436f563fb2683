#include <platform/frame/app.h>
#include <platform/frame/doc_template.h>
#include <platform/frame/document.h>
#include <platform/frame/recovery.h>
#include <platform/ui/service.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <sstream>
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

std::string state_root()
{
    const char* xdg = std::getenv("XDG_STATE_HOME");
    if (xdg && *xdg == '/') return xdg;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.local/state";
}

struct RunRecord {
    std::string path;
    long pid = 0;
    std::string start;
    std::vector<std::pair<std::u16string, std::u16string>> files;
};

bool read_record(const std::string& path, RunRecord& out)
{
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
        if (parts.size() == 2) out.files.emplace_back(detail::u16(parts[0]), detail::u16(parts[1]));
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
    folder_ = state_root() + "/" + folder_name(app ? app->title() : u"") + "/autosave";
    if (!QDir().mkpath(QString::fromStdString(folder_))) return FALSE;
    QFile::setPermissions(QString::fromStdString(folder_),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    record_ = folder_ + "/" + kRecordPrefix + std::to_string(::getpid()) + kRecordSuffix;
    write_record();
    if (flags_ & RESTART_MANAGER_AUTOSAVE_AT_INTERVAL) SetAutosaveInterval(interval_);
    return TRUE;
}

void DataRecoveryHandler::Shutdown()
{
    if (timer_) timer_->stop();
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
    std::u16string stem = base, ext;
    if (const auto dot = base.find_last_of(u'.'); dot != std::u16string::npos && dot > 0) {
        stem = base.substr(0, dot);
        ext = base.substr(dot);
    } else if (Application* app = Application::current(); app && app->first_template()) {
        ext = app->first_template()->GetDocString(DocTemplate::filterExt);
        if (!ext.empty() && ext[0] != u'.') ext = u"." + ext;
    }
    // Two documents of the same file name in different folders get different files.
    std::uint32_t h = 2166136261u;
    for (char16_t c : document_name)
        h = (h ^ c) * 16777619u;
    char tag[16];
    std::snprintf(tag, sizeof tag, "-%08x", h);
    return detail::u16(QString::fromStdString(folder_)) + u"/" + stem + strings::kAutosaveSuffix +
           std::u16string(tag, tag + 9) + ext;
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

BOOL DataRecoveryHandler::AutosaveDocumentInfo(Document* doc, BOOL reset_modified)
{
    if (!(flags_ & (RESTART_MANAGER_AUTOSAVE_AT_RESTART | RESTART_MANAGER_AUTOSAVE_AT_INTERVAL)) || !doc) return FALSE;
    const std::u16string name = GetDocumentListName(doc);
    std::u16string old;
    // A document that took a new name carries its autosave file over to it.
    if (auto it = m_mapDocNameToDocumentPtr.find(doc); it != m_mapDocNameToDocumentPtr.end() && it->second != name) {
        if (auto f = m_mapDocNameToAutosaveName.find(it->second); f != m_mapDocNameToAutosaveName.end()) {
            old = f->second;
            m_mapDocNameToAutosaveName.erase(f);
        }
    }
    m_mapDocNameToDocumentPtr[doc] = name;
    if (name.empty()) return TRUE;
    if (auto f = m_mapDocNameToAutosaveName.find(name); f != m_mapDocNameToAutosaveName.end() && !f->second.empty())
        old = f->second;

    if (doc->IsModified()) {
        const std::u16string file = GenerateAutosaveFileName(name);
        if (FAILED(WriteAutosaveFile(doc, file))) return TRUE;
        m_mapDocNameToAutosaveName[name] = file;
        if (!old.empty() && !same_name(old, file)) DeleteAutosavedFile(old);
        doc->SetModifiedFlag(reset_modified);
    } else {
        if (!old.empty()) DeleteAutosavedFile(old);
        m_mapDocNameToAutosaveName[name] = u"";
    }
    write_record();
    return TRUE;
}

void DataRecoveryHandler::DocumentClosed(Document* doc)
{
    auto it = m_mapDocNameToDocumentPtr.find(doc);
    if (it == m_mapDocNameToDocumentPtr.end()) return;
    if (auto f = m_mapDocNameToAutosaveName.find(it->second); f != m_mapDocNameToAutosaveName.end()) {
        if (!f->second.empty()) DeleteAutosavedFile(f->second);
        m_mapDocNameToAutosaveName.erase(f);
    }
    m_mapDocNameToDocumentPtr.erase(it);
    write_record();
}

void DataRecoveryHandler::write_record() const
{
    if (record_.empty()) return;
    QString text = QStringLiteral("run\t%1\t%2\n")
                       .arg(static_cast<qlonglong>(::getpid()))
                       .arg(QString::fromStdString(start_time_of(::getpid())));
    for (const auto& [name, file] : m_mapDocNameToAutosaveName)
        if (!file.empty()) text += detail::qstr(name) + QLatin1Char('\t') + detail::qstr(file) + QLatin1Char('\n');
    QSaveFile out(QString::fromStdString(record_));
    if (!out.open(QIODevice::WriteOnly)) return;
    out.write(text.toUtf8());
    out.commit();
}

std::vector<std::pair<std::u16string, std::u16string>> DataRecoveryHandler::FindAutosavedFiles() const
{
    std::vector<std::pair<std::u16string, std::u16string>> out;
    if (folder_.empty()) return out;
    const QDir dir(QString::fromStdString(folder_));
    const QStringList names = dir.entryList(
        {QString::fromLatin1(kRecordPrefix) + QLatin1Char('*') + QString::fromLatin1(kRecordSuffix)}, QDir::Files);
    for (const QString& n : names) {
        RunRecord r;
        const std::string path = dir.filePath(n).toStdString();
        if (path == record_ || !read_record(path, r) || run_is_alive(r)) continue;
        for (auto& f : r.files)
            if (QFileInfo(detail::qstr(f.second)).absolutePath() == dir.absolutePath() &&
                QFile::exists(detail::qstr(f.second)))
                out.push_back(std::move(f));
    }
    return out;
}

int DataRecoveryHandler::RestoreAutosavedDocuments()
{
    const auto files = FindAutosavedFiles();
    int restored = 0;
    Application* app = Application::current();
    for (const auto& [name, file] : files) {
        const int answer = AfxMessageBox(detail::format1(strings::kRestoreOffer, name), MB_YESNO | MB_ICONQUESTION);
        if (answer == IDYES && app) {
            if (Document* doc = app->OpenDocumentFile(file, FALSE)) {
                if (name.find(u'/') != std::u16string::npos)
                    doc->SetPathName(name, FALSE);
                else
                    doc->SetTitle(name);
                doc->SetModifiedFlag(TRUE);
                ++restored;
            }
        }
        DeleteAutosavedFile(file);
    }
    // The records of runs that ended badly have served their purpose.
    const QDir dir(QString::fromStdString(folder_));
    for (const QString& n :
         dir.entryList({QString::fromLatin1(kRecordPrefix) + QLatin1Char('*') + QString::fromLatin1(kRecordSuffix)},
                       QDir::Files)) {
        RunRecord r;
        const std::string path = dir.filePath(n).toStdString();
        if (path != record_ && read_record(path, r) && !run_is_alive(r)) ::unlink(path.c_str());
    }
    return restored;
}

}  // namespace platform::frame
