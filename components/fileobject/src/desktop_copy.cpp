#include "desktop_copy.h"

#include <platform/storage/safe_save.h>
#include <platform/ui/service.h>

#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fileobject_strings.h"

namespace fileobject {

struct DesktopCopy::State {
    QTemporaryDir folder;  // made 0700 by mkdtemp
    QString file;
    std::u16string name;
    std::vector<std::uint8_t> known;  // the content last written or last answered for
    Taken taken;
    QFileSystemWatcher watcher;
    QTimer settle;  // a program writes in steps: look once the writes have settled
    bool asking = false;

    explicit State(const QString& pattern) : folder(pattern) {}
};

namespace {

QString temp_pattern()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty() || !QDir(base).exists()) base = QDir::tempPath();
    return QDir(base).filePath(QStringLiteral("velta-x-object-XXXXXX"));
}

// Writes `bytes` as a new file readable and writable by the user only.
bool write_private(const QString& path, const std::vector<std::uint8_t>& bytes)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            ::close(fd);
            ::unlink(native.constData());
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return ::close(fd) == 0;
}

}  // namespace

std::unique_ptr<DesktopCopy> DesktopCopy::make(const FileRecord& record, Taken taken, HRESULT& hr)
{
    auto state = std::make_unique<State>(temp_pattern());
    if (!state->folder.isValid()) {
        hr = STG_E_ACCESSDENIED;
        return nullptr;
    }
    ::chmod(QFile::encodeName(state->folder.path()).constData(), 0700);
    state->name = record.name;
    state->file = QDir(state->folder.path())
                      .filePath(QString::fromUtf16(record.name.data(), static_cast<qsizetype>(record.name.size())));
    if (!write_private(state->file, record.bytes)) {
        hr = STG_E_WRITEFAULT;
        return nullptr;
    }
    state->known = record.bytes;
    state->taken = std::move(taken);
    std::unique_ptr<DesktopCopy> copy(new DesktopCopy(std::move(state)));
    hr = S_OK;
    return copy;
}

DesktopCopy::DesktopCopy(std::unique_ptr<State> state) : state_(std::move(state))
{
    State* s = state_.get();
    s->settle.setSingleShot(true);
    s->settle.setInterval(400);
    QObject::connect(&s->settle, &QTimer::timeout, [this] { check(); });
    // Programs that save by writing a new file and renaming it replace the watched file: the
    // folder is watched too, and the file is watched again when it comes back.
    s->watcher.addPath(s->folder.path());
    s->watcher.addPath(s->file);
    auto changed = [s](const QString&) {
        if (!s->watcher.files().contains(s->file) && QFile::exists(s->file)) s->watcher.addPath(s->file);
        s->settle.start();
    };
    QObject::connect(&s->watcher, &QFileSystemWatcher::fileChanged, changed);
    QObject::connect(&s->watcher, &QFileSystemWatcher::directoryChanged, changed);
}

DesktopCopy::~DesktopCopy() = default;

std::u16string DesktopCopy::path() const
{
    return std::u16string(reinterpret_cast<const char16_t*>(state_->file.utf16()),
                          static_cast<std::size_t>(state_->file.size()));
}

void DesktopCopy::check()
{
    State* s = state_.get();
    if (s->asking) return;
    // Read as every document is: only a regular file within the size kept (the desktop's program
    // may have left anything under the copy's name).
    std::string data;
    if (FAILED(platform::storage::read_whole_file(QFile::encodeName(s->file).toStdString(), kMaxFileBytes, data)))
        return;
    std::vector<std::uint8_t> bytes(data.begin(), data.end());
    if (bytes == s->known) return;
    s->asking = true;
    const int answer = AfxMessageBox(strings::ChangedCopyQuestion(s->name), MB_YESNO | MB_ICONQUESTION);
    s->asking = false;
    // Either way the user has answered for this content; a later change asks again.
    s->known = bytes;
    // The owner may go while it takes the bytes in: the call runs on a copy of the callback.
    if (answer == IDYES && s->taken) {
        const Taken taken = s->taken;
        taken(std::move(bytes));
    }
}

}  // namespace fileobject
