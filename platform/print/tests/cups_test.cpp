// The real print system: a private CUPS scheduler of the test's own, reached through a local
// socket inside the build tree (or a temporary folder of its own where the build tree will not
// do), with one PDF queue that writes what it receives to a file. A
// two-page document goes through the suite's printer context; pdfinfo reads what the queue got.
#include <platform/gdi/api.h>
#include <platform/print/print.h>
#include <platform/testing/paths.h>
#include <platform/testing/process.h>
#include <platform/testing/temp_folder.h>

#include <QDir>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::testing::run_process;

namespace {

class PrivateCups : public ::testing::Test {
protected:
    static inline QString root;
    static inline QString socket_path;
    static inline QString closed;  // the closed folder the home was asked for under, if any
    static inline pid_t pid = -1;

    static bool connectable(const QString& path)
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const QByteArray p = path.toLocal8Bit();
        std::memcpy(addr.sun_path, p.constData(), std::min<std::size_t>(p.size(), sizeof addr.sun_path - 1));
        const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        ::close(fd);
        return ok;
    }

    // Whether the user the scheduler runs its filters as may enter the folder. Under root that is
    // the print system's own user, who cannot pass a folder only its owner may enter (a home
    // folder, /root): a job spooled below one reaches the filters as an empty document. Otherwise
    // the filters run as the test's own user.
    static bool filter_user_can_enter(const QString& dir)
    {
        const std::string path = QFile::encodeName(dir).toStdString();
        if (::geteuid() != 0) return ::access(path.c_str(), X_OK) == 0;
        const passwd* lp = ::getpwnam("lp");
        if (!lp) return false;
        return platform::testing::run_as_user(lp->pw_uid, lp->pw_gid, {{path, X_OK}}, [] { return 0; }).reached();
    }

    // A new folder for the scheduler, open for the filters to pass, when its socket's path is
    // short enough and the filters can reach it; empty otherwise.
    static QString usable_home(const QString& dir)
    {
        if ((dir + "/cups.sock").toLocal8Bit().size() >= 100) return {};
        if (!QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                            QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther) ||
            !filter_user_can_enter(dir)) {
            QDir(dir).removeRecursively();
            return {};
        }
        return dir;
    }

    // The scheduler's folder: below `parent` when it can be made there and the filters reach it
    // (a user may not write into the build folder, a clone may lie in a folder only its owner may
    // enter), else a fresh folder of its own under the system's temporary folder.
    static QString make_home(const QString& parent)
    {
        const QString below = parent + QStringLiteral("/%1").arg(::getpid());
        if (QDir().mkpath(below)) {
            if (QString home = usable_home(below); !home.isEmpty()) return home;
        }
        for (const QString& temp : {QDir::tempPath(), QStringLiteral("/tmp")}) {
            QByteArray tmpl = QFile::encodeName(temp + "/velta-cups-XXXXXX");
            if (!::mkdtemp(tmpl.data())) continue;
            if (QString home = usable_home(QFile::decodeName(tmpl)); !home.isEmpty()) return home;
        }
        return {};
    }

    static void SetUpTestSuite()
    {
        QString parent = QString::fromStdString(platform::testing::binary_path("/print-cups"));
        // Asked for (a run of its own in CTest): the scheduler's home below a folder only its
        // owner may enter, as in a clone inside a home folder; that folder is made in the build
        // folder, or in the temporary folder where the user may not write into the build folder.
        if (qEnvironmentVariableIsSet("PRINT_CUPS_UNDER_CLOSED_FOLDER")) {
            closed = parent + QStringLiteral("/closed-%1").arg(::getpid());
            if (!QDir().mkpath(closed)) {
                QByteArray tmpl = QFile::encodeName(QDir::tempPath() + "/velta-cups-closed-XXXXXX");
                ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
                closed = QFile::decodeName(tmpl);
            }
            ASSERT_TRUE(QFile::setPermissions(closed, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            parent = closed + "/home";
        }
        root = make_home(parent);
        ASSERT_FALSE(root.isEmpty()) << "no folder for the scheduler that its filters can reach";
        socket_path = root + "/cups.sock";
        QDir().mkpath(root + "/out");
        for (const char* d : {"spool", "tmp", "state", "cache", "log"})
            QDir().mkpath(root + "/" + d);
        QFile::setPermissions(root + "/out", QFile::Permissions(0x7777));
        QFile conf(root + "/cupsd.conf");
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
        conf.write(QStringLiteral("Listen %1\nBrowsing No\nWebInterface No\nDefaultAuthType None\nLogLevel info\n"
                                  "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                  "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                       .arg(socket_path)
                       .toUtf8());
        conf.close();
        QFile files(root + "/cups-files.conf");
        ASSERT_TRUE(files.open(QIODevice::WriteOnly));
        files.write(QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nTempDir %1/tmp\nStateDir %1/state\n"
                                   "CacheDir %1/cache\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
                                   "ErrorLog %1/log/error_log\nAccessLog %1/log/access_log\n"
                                   "PageLog %1/log/page_log\nPrintcap %1/printcap\nFileDevice Yes\n")
                        .arg(root)
                        .toUtf8());
        files.close();

        const std::string c = (root + "/cupsd.conf").toStdString(), s = (root + "/cups-files.conf").toStdString();
        pid = ::fork();
        if (pid == 0) {
            // Ends with the test program, and after two minutes whatever happens.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::execlp("timeout", "timeout", "120", SUITE_CUPSD, "-f", "-c", c.c_str(), "-s", s.c_str(),
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ASSERT_GT(pid, 0);
        for (int i = 0; i < 200 && !connectable(socket_path); ++i)
            QThread::msleep(50);
        ASSERT_TRUE(connectable(socket_path)) << "the scheduler did not start";
        ::setenv("CUPS_SERVER", socket_path.toLocal8Bit().constData(), 1);
        const std::string out = "file://" + (root + "/out/received.pdf").toStdString();
        auto added = run_process({"lpadmin", "-p", "VeltaTest", "-E", "-v", out, "-P", SUITE_PDF_PPD});
        ASSERT_EQ(added.exit_code, 0) << added.output;
        auto made_default = run_process({"lpadmin", "-d", "VeltaTest"});
        ASSERT_EQ(made_default.exit_code, 0) << made_default.output;
    }

    static void TearDownTestSuite()
    {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
        if (!root.isEmpty()) QDir(root).removeRecursively();
        if (!closed.isEmpty()) QDir(closed).removeRecursively();
    }
};

}  // namespace

TEST_F(PrivateCups, ListsTheQueueAndPrintsATwoPageDocumentOnIt)
{
    const auto printer = platform::print::find_printer(u"VeltaTest");
    ASSERT_TRUE(printer);
    EXPECT_TRUE(printer->is_default);
    EXPECT_EQ(printer->port, (u"file://" + (root + "/out/received.pdf").toStdU16String()));
    bool has_a4 = false;
    for (const auto& p : printer->papers)
        has_a4 = has_a4 || (p.id == DMPAPER_A4 && p.cx == 2100 && p.cy == 2970);
    EXPECT_TRUE(has_a4);
    // The built-in PDF printer stays listed, not as the default.
    const auto pdf = platform::print::find_printer(platform::print::kPdfPrinterName);
    ASSERT_TRUE(pdf);
    EXPECT_FALSE(pdf->is_default);

    HGLOBAL mode = platform::print::make_devmode(*printer);
    HDC dc = CreateDCW(u"WINSPOOL", u"VeltaTest", printer->port.c_str(), static_cast<DEVMODEW*>(GlobalLock(mode)));
    GlobalUnlock(mode);
    GlobalFree(mode);
    ASSERT_NE(dc, nullptr);
    DOCINFOW di{sizeof(DOCINFOW), u"工程表", nullptr, nullptr, 0};
    ASSERT_GT(StartDocW(dc, &di), 0);
    for (int page = 0; page < 2; ++page) {
        StartPage(dc);
        Rectangle(dc, 100, 100, 2000, 1500 + page * 100);
        EndPage(dc);
    }
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);

    const QString received = root + "/out/received.pdf";
    std::string info;
    for (int i = 0; i < 300; ++i) {
        info = run_process({SUITE_PDFINFO, received.toStdString()}).output;
        if (info.find("Pages:") != std::string::npos) break;
        QThread::msleep(100);
    }
    EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
    EXPECT_NE(info.find("(A4)"), std::string::npos) << info;
}
