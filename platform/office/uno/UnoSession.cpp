#include "uno/UnoSession.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/bridge/XUnoUrlResolver.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <rtl/ustring.hxx>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QTextStream>
#include <QUrl>
#include <QUuid>

#include "platform/system/SysErrLog.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cxxabi.h>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace ortelan::uno_detail {

namespace {

constexpr const char* kProgramFolder = "/usr/lib/libreoffice/program";

std::mutex g_settingsMutex;
LibreOfficeSettings g_settings;

QString ProfileFolder(const LibreOfficeSettings& settings)
{
    if (!settings.ProfileFolder.isEmpty())
        return settings.ProfileFolder;
    const QByteArray fromEnv = qgetenv("ORTELAN_OFFICE_PROFILE");
    if (!fromEnv.isEmpty())
        return QString::fromLocal8Bit(fromEnv);
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/ortelan/office-profile";
}

// "7.4" from the office's bootstrap file ("ProductKey=LibreOffice 7.4").
QString OfficeVersion()
{
    QFile file(QString(kProgramFolder) + "/bootstraprc");
    if (file.open(QIODevice::ReadOnly)) {
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            if (line.startsWith("ProductKey="))
                return line.section(' ', -1);
        }
    }
    return {};
}

// A fresh profile runs the graphics self-tests at every headless start (seconds); recording the
// version skips them. Macros are set to the highest security level as a second guard.
void SeedProfile(const QString& folder)
{
    const QString user = folder + "/user";
    const QString file = user + "/registrymodifications.xcu";
    if (QFileInfo::exists(file))
        return;
    QDir().mkpath(user);
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw OfficeError(QString("Не удаётся создать профиль LibreOffice в папке %1.").arg(folder),
                          OfficeFailure::Stopped);
    QTextStream s(&out);
    s << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
         "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
         "<item oor:path=\"/org.openoffice.Setup/Product\"><prop oor:name=\"ooSetupLastVersion\" oor:op=\"fuse\">"
         "<value>"
      << OfficeVersion()
      << "</value></prop></item>\n"
         "<item oor:path=\"/org.openoffice.Setup/Office\"><prop oor:name=\"FirstStartWizardCompleted\" "
         "oor:op=\"fuse\"><value>true</value></prop></item>\n"
         "<item oor:path=\"/org.openoffice.Office.Common/Security/Scripting\"><prop oor:name=\"MacroSecurityLevel\" "
         "oor:op=\"fuse\"><value>3</value></prop></item>\n"
         "</oor:items>\n";
}

// The office asks to be started again (after it first sets up a new profile) by exiting with this.
constexpr int kRestartExitCode = 81;

// The folder where the office's runtime keeps its pipe files.
constexpr const char* kPipeFolder = "/tmp";

// The paths of the Unix sockets that are bound now (a dead office's pipe file is bound by nobody).
// Read from the kernel's list rather than by connecting, which a live office would take for a client.
bool BoundSockets(QSet<QString>& paths)
{
    QFile list("/proc/net/unix");
    if (!list.open(QIODevice::ReadOnly))
        return false;
    list.readLine(); // the header
    while (!list.atEnd()) {
        const QString line = QString::fromLocal8Bit(list.readLine()).trimmed();
        const QString path = line.section(' ', 7, -1, QString::SectionSkipEmpty);
        if (path.startsWith('/'))
            paths.insert(path);
    }
    return true;
}

// The environment of the office: ours, plus what its launcher script would set.
std::vector<QByteArray> OfficeEnvironment()
{
    std::vector<QByteArray> env;
    for (char** e = environ; e && *e; ++e)
        if (std::strncmp(*e, "SAL_ENABLE_FILE_LOCKING=", 24) != 0)
            env.emplace_back(*e);
    env.emplace_back("SAL_ENABLE_FILE_LOCKING=1");
    return env;
}

QString DetailOf(std::exception_ptr error, bool& disposed, bool& runtime)
{
    try {
        std::rethrow_exception(error);
    } catch (const css::lang::DisposedException& e) {
        disposed = true;
        return FromOU(e.Message);
    } catch (const css::uno::RuntimeException& e) {
        runtime = true;
        return FromOU(e.Message);
    } catch (const css::uno::Exception& e) {
        return FromOU(e.Message);
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return "неизвестная ошибка";
    }
}

} // namespace

void CleanStaleOfficeFiles()
{
    // Pipes of our offices: "OSL_PIPE_<uid>_ortelan<id>". A killed office leaves its socket file.
    const QString prefix = QString("OSL_PIPE_%1_ortelan").arg(getuid());
    const QDir pipes(kPipeFolder);
    QSet<QString> bound;
    if (BoundSockets(bound)) {
        for (const QString& name : pipes.entryList({prefix + "*"}, QDir::System | QDir::Files | QDir::Hidden)) {
            const QString path = pipes.filePath(name);
            if (!bound.contains(path))
                QFile::remove(path);
        }
    }
    // Temporary folders of our earlier runs whose process is gone.
    const QDir temp(QDir::tempPath());
    for (const QString& name : temp.entryList({"ortelan-office-*"}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const pid_t pid = name.mid(int(std::strlen("ortelan-office-"))).toInt(&ok);
        if (ok && pid > 0 && pid != getpid() && kill(pid, 0) != 0 && errno == ESRCH)
            QDir(temp.filePath(name)).removeRecursively();
    }
}

QString LiveDocument::Name() const
{
    const QString path = !HandedPath.isEmpty() ? HandedPath : SourcePath;
    return QFileInfo(path).fileName();
}

QString FromOU(const ::rtl::OUString& s)
{
    return QString(reinterpret_cast<const QChar*>(s.getStr()), s.getLength());
}

::rtl::OUString ToOU(const QString& s)
{
    // Both are UTF-16: copy the units; a literal would be read as Latin-1.
    return ::rtl::OUString(reinterpret_cast<const sal_Unicode*>(s.utf16()), s.size());
}

css::beans::PropertyValue Prop(const char* name, const css::uno::Any& value)
{
    css::beans::PropertyValue p;
    p.Name = ::rtl::OUString::createFromAscii(name);
    p.Value = value;
    return p;
}

void SetSettings(const LibreOfficeSettings& settings)
{
    std::lock_guard lock(g_settingsMutex);
    g_settings = settings;
}

UnoSession::UnoSession()
{
    m_worker = std::thread([this] { WorkerLoop(); });
    m_watchdog = std::thread([this] { WatchdogLoop(); });
}

UnoSession::~UnoSession()
{
    Shutdown();
}

long long UnoSession::NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void UnoSession::TraceCall(const char* mangledName, long long ms)
{
    int status = 0;
    char* name = abi::__cxa_demangle(mangledName, nullptr, nullptr, &status);
    std::fprintf(stderr, "office call %5lld ms  %s\n", ms, status == 0 && name ? name : mangledName);
    std::free(name);
}

void UnoSession::Post(std::function<void()> job)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            throw OfficeError("Работа с LibreOffice уже завершена.");
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_all();
}

void UnoSession::WorkerLoop()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty())
                break;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job();
    }
    // The references must go on this thread, before the bridge does.
    try {
        StopOffice();
    } catch (...) {
    }
    m_local.clear();
    m_profileLock.reset();
    if (!m_tempFolder.isEmpty())
        QDir(m_tempFolder).removeRecursively();
}

void UnoSession::WatchdogLoop()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        m_wake.wait_for(lock, std::chrono::milliseconds(250));
        const int limit = m_callTimeoutMs.load();
        if (m_busy && !m_hung && !m_starting && limit > 0 && NowMs() - m_jobStarted > limit) {
            // A UNO call has no timeout of its own: killing the office makes the blocked call throw.
            m_hung = true;
            KillOffice(SIGKILL);
        }
        // An office that ended (killed from outside, crashed) is reaped here, without waiting for the
        // next call that would notice it; SIGCHLD is not ours to take from the rest of the program.
        (void)ChildEnded();
    }
}

void UnoSession::Shutdown()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping && !m_worker.joinable())
            return;
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_worker.joinable() && m_worker.get_id() != std::this_thread::get_id())
        m_worker.join();
    if (m_watchdog.joinable())
        m_watchdog.join();
}

OfficeError UnoSession::Translate(std::exception_ptr error)
{
    bool disposed = false;
    bool runtime = false;
    const QString detail = DetailOf(error, disposed, runtime);
    const bool dead = disposed || (runtime && !OfficeAlive());
    // The user reads one short sentence on what failed; the office's own text (often with its source
    // paths and error codes) goes to the log only.
    QString message;
    OfficeFailure failure = OfficeFailure::Stopped;
    if (m_hung.exchange(false)) {
        m_died = true;
        DropOffice();
        message = QString("LibreOffice не отвечал %1 с и был остановлен; открытые документы закрыты.")
                      .arg((m_settings.CallTimeoutMs + 999) / 1000);
    } else if (dead || (m_child != 0 && !OfficeAlive())) {
        m_died = true;
        DropOffice();
        message = OfficeDiedMessage();
    } else if (m_kind == CallKind::Create) {
        failure = OfficeFailure::Call;
        message = "Не удаётся создать новый документ.";
    } else {
        failure = OfficeFailure::Call;
        if (m_kind == CallKind::Open)
            message = QString("Не удаётся открыть файл «%1».").arg(m_file);
        else if (m_kind == CallKind::Save)
            message = QString("Не удаётся сохранить файл «%1».").arg(m_file);
        else if (!m_file.isEmpty())
            message = QString("Не удаётся прочитать или изменить документ «%1».").arg(m_file);
        else
            message = "Не удаётся прочитать или изменить новый документ.";
    }
    AppendSysErrLog("LibreOffice", message + " " + detail);
    return OfficeError(message, detail, failure);
}

bool UnoSession::OfficeAlive()
{
    return m_child != 0 && !ChildEnded();
}

bool UnoSession::ChildEnded(int* status)
{
    std::lock_guard lock(m_childMutex);
    if (m_child <= 0)
        return false;
    if (!m_childReaped) {
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(m_child), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
            if (errno != ECHILD)
                return false;
            // Reaped by someone else (SIGCHLD ignored): it has ended all the same.
            m_childReaped = true;
            m_childStatus = 0;
        } else if (info.si_pid == 0) {
            return false;
        } else {
            // While it is a zombie its pid still names its process group: what it started goes too.
            kill(-m_child, SIGKILL);
            int st = 0;
            waitpid(m_child, &st, 0);
            m_childReaped = true;
            m_childStatus = st;
        }
    }
    if (status)
        *status = m_childStatus;
    return true;
}

void UnoSession::KillOffice(int signal)
{
    // The office leads its own process group: whatever it started goes with it. A reaped pid is no
    // longer ours and may already name another process.
    std::lock_guard lock(m_childMutex);
    if (m_child > 0 && !m_childReaped) {
        kill(-m_child, signal);
        kill(m_child, signal);
    }
}

Reference<css::lang::XMultiComponentFactory> UnoSession::Factory() const
{
    return m_remote->getServiceManager();
}

void UnoSession::EnsureOffice()
{
    if (m_remote.is() && OfficeAlive())
        return;
    if (m_child != 0)
        DropOffice();
    m_starting = true;
    struct Started {
        UnoSession& session;
        ~Started()
        {
            // The call that needed the office gets its whole bound from here.
            session.m_jobStarted = NowMs();
            session.m_starting = false;
        }
    } started{*this};
    StartOffice();
}

void UnoSession::StartOffice()
{
    {
        std::lock_guard lock(g_settingsMutex);
        m_settings = g_settings;
    }
    m_callTimeoutMs = m_settings.CallTimeoutMs;
    if (m_tempFolder.isEmpty()) {
        m_tempFolder = QDir::tempPath() + "/ortelan-office-" + QString::number(getpid());
        QDir().mkpath(m_tempFolder);
    }
    QString profile = ProfileFolder(m_settings);
    if (!m_profileLock || m_profileLock->fileName() != profile + ".lock") {
        // Two offices on one profile would spoil it: a second program run uses a profile of its own.
        QDir().mkpath(QFileInfo(profile).absolutePath());
        m_profileLock = std::make_unique<QLockFile>(profile + ".lock");
        if (!m_profileLock->tryLock(0)) {
            m_profileLock.reset();
            profile = m_tempFolder + "/profile";
        }
    }
    SeedProfile(profile);
    m_profile = profile;
    if (!m_local.is()) {
        setenv("URE_BOOTSTRAP", "vnd.sun.star.pathname:/usr/lib/libreoffice/program/fundamentalrc", 1);
        m_local = ::cppu::defaultBootstrap_InitialComponentContext();
    }

    CleanStaleOfficeFiles();
    m_pipe = "ortelan" + QUuid::createUuid().toString(QUuid::Id128);
    SpawnOffice(profile);

    Reference<css::bridge::XUnoUrlResolver> resolver(
        m_local->getServiceManager()->createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", m_local),
        css::uno::UNO_QUERY_THROW);
    ::rtl::OUString url = ToOU("uno:pipe,name=" + m_pipe + ";urp;StarOffice.ComponentContext");
    const long long deadline = NowMs() + m_settings.ConnectTimeoutMs;
    bool startedAgain = false;
    for (;;) {
        try {
            m_remote.set(resolver->resolve(url), css::uno::UNO_QUERY_THROW);
            break;
        } catch (const css::connection::NoConnectException&) {
        }
        int status = 0;
        if (ChildEnded(&status)) {
            {
                std::lock_guard lock(m_childMutex);
                m_child = 0;
                m_childReaped = false;
            }
            m_officePid = 0;
            // A new profile is set up first, then the office wants to be started again (its launcher
            // script would do that for it).
            if (WIFEXITED(status) && WEXITSTATUS(status) == kRestartExitCode && NowMs() < deadline) {
                SpawnOffice(profile);
                continue;
            }
            const QString ended = WIFSIGNALED(status) ? QString("сигнал %1").arg(WTERMSIG(status))
                                                      : QString("код выхода %1").arg(WEXITSTATUS(status));
            AppendSysErrLog("LibreOffice", "LibreOffice завершился при запуске: " + ended + ".");
            // An office killed or crashed while it started says nothing about the installation: a fresh
            // start, on a pipe of its own, comes first.
            if (!startedAgain && NowMs() < deadline) {
                startedAgain = true;
                QFile::remove(QString("%1/OSL_PIPE_%2_%3").arg(kPipeFolder).arg(getuid()).arg(m_pipe));
                m_pipe = "ortelan" + QUuid::createUuid().toString(QUuid::Id128);
                url = ToOU("uno:pipe,name=" + m_pipe + ";urp;StarOffice.ComponentContext");
                SpawnOffice(profile);
                continue;
            }
            DropOffice();
            throw OfficeError("LibreOffice завершился при запуске (установлены ли пакеты LibreOffice Writer и Calc?).",
                              OfficeFailure::Stopped);
        }
        if (NowMs() > deadline) {
            DropOffice();
            throw OfficeError(QString("LibreOffice не запустился за %1 с.").arg(m_settings.ConnectTimeoutMs / 1000),
                              OfficeFailure::Stopped);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    m_desktop = css::frame::Desktop::create(m_remote);
}

// Runs soffice.bin itself, not the soffice script: the script's launcher would get the parent-death
// signal and ignore it, and a killed program would leave the office running. The office leads a new
// process group and is killed with us.
void UnoSession::SpawnOffice(const QString& profile)
{
    const QByteArray program = QByteArray(kProgramFolder) + "/soffice.bin";
    const QList<QByteArray> args = {
        program,
        "-env:UserInstallation=" + QUrl::fromLocalFile(profile).toEncoded(),
        "--headless", "--invisible", "--nologo", "--nodefault", "--norestore", "--nolockcheck",
        "--accept=pipe,name=" + m_pipe.toLatin1() + ";urp;StarOffice.ComponentContext"};
    std::vector<char*> argv;
    for (const QByteArray& a : args)
        argv.push_back(const_cast<char*>(a.constData()));
    argv.push_back(nullptr);
    const std::vector<QByteArray> environment = OfficeEnvironment();
    std::vector<char*> envp;
    for (const QByteArray& e : environment)
        envp.push_back(const_cast<char*>(e.constData()));
    envp.push_back(nullptr);
    const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
    const pid_t parent = getpid();

    const pid_t child = fork();
    if (child < 0) {
        if (devNull >= 0)
            close(devNull);
        throw OfficeError("Не удаётся запустить LibreOffice: ошибка создания процесса.", OfficeFailure::Stopped);
    }
    if (child == 0) {
        // Only async-signal-safe calls here. SIGKILL cannot be caught or blocked: the office ends with
        // us whatever it does with its signals.
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127); // we died before the signal was armed
        if (devNull >= 0) {
            dup2(devNull, 0);
            dup2(devNull, 1);
            dup2(devNull, 2);
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    if (devNull >= 0)
        close(devNull);
    setpgid(child, child); // also from here, so that a kill of the group finds it at once
    {
        std::lock_guard lock(m_childMutex);
        m_child = child;
        m_childReaped = false;
        m_childStatus = 0;
    }
    m_officePid = child;
}

void UnoSession::StopOffice()
{
    for (auto& [id, doc] : m_documents) {
        try {
            Reference<css::util::XCloseable> closeable(doc.Component, css::uno::UNO_QUERY);
            if (closeable.is())
                closeable->close(true);
        } catch (...) {
        }
    }
    m_documents.clear();
    if (m_desktop.is()) {
        try {
            m_desktop->terminate();
        } catch (...) {
            // A DisposedException here means the office has already gone.
        }
    }
    if (m_child != 0) {
        const long long deadline = NowMs() + 5000;
        while (NowMs() < deadline && !ChildEnded())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    DropOffice();
}

void UnoSession::DropOffice()
{
    m_desktop.clear();
    m_remote.clear();
    // Files the office had open for editing: a killed office leaves its locks beside them.
    QStringList held;
    for (auto it = m_documents.begin(); it != m_documents.end();) {
        if (it->second.Component.is() && !it->second.Url.isEmpty())
            held << QUrl(it->second.Url).toLocalFile();
        it->second.Component.clear();
        it->second.ForgetTables();
        if (it->second.HandedPath.isEmpty()) {
            m_lost.insert(it->first);
            it = m_documents.erase(it);
        }
        else
            ++it;
    }
    {
        std::lock_guard lock(m_childMutex);
        if (m_child > 0 && !m_childReaped) {
            kill(-m_child, SIGKILL);
            kill(m_child, SIGKILL);
            int status = 0;
            waitpid(m_child, &status, 0);
        }
        m_child = 0;
        m_childReaped = false;
        m_childStatus = 0;
    }
    // No office holds them now; the user's office would take the locks for someone else's.
    for (const QString& path : held)
        RemoveDeadLock(path);
    m_officePid = 0;
    m_hung = false;
    if (!m_pipe.isEmpty()) {
        // An office that was killed leaves its pipe's socket behind (the runtime keeps them in /tmp).
        QFile::remove(QString("/tmp/OSL_PIPE_%1_%2").arg(getuid()).arg(m_pipe));
        m_pipe.clear();
    }
}

DocumentId UnoSession::Add(LiveDocument doc)
{
    const DocumentId id = m_nextId++;
    m_documents.emplace(id, std::move(doc));
    return id;
}

void UnoSession::Forget(DocumentId id)
{
    m_documents.erase(id);
}

LiveDocument& UnoSession::Document(DocumentId id)
{
    auto it = m_documents.find(id);
    if (it == m_documents.end()) {
        if (m_lost.contains(id))
            throw OfficeError(OfficeDiedMessage(), OfficeFailure::Stopped);
        throw OfficeError("Документ закрыт.");
    }
    LiveDocument& doc = it->second;
    if (!m_fileKnown) {
        m_file = doc.Name();
        m_fileKnown = true;
    }
    if (!doc.Component.is()) {
        // Handed to the user: read the file as they keep it, beside whatever lock their office has.
        EnsureOffice();
        doc.ForgetTables();
        doc.Component = LoadDocumentFile(*this, doc.Kind, doc.HandedPath, FileUse::Read);
        Doing(CallKind::Use, doc.Name()); // the call goes on to read or change it
    }
    return doc;
}

LiveDocument* UnoSession::Handed(DocumentId id)
{
    auto it = m_documents.find(id);
    return it != m_documents.end() && !it->second.HandedPath.isEmpty() ? &it->second : nullptr;
}

void UnoSession::RemoveDeadLock(const QString& path) const
{
    QFile lock(LockFileOf(path));
    if (m_profile.isEmpty() || !lock.open(QIODevice::ReadOnly))
        return;
    // As LibreOffice writes it: "name,system user,host,time,profile URL;", a backslash before a comma,
    // a semicolon or a backslash that belongs to a field.
    const QString text = QString::fromUtf8(lock.read(4096));
    lock.close();
    QStringList fields;
    QString field;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            field += text[++i];
        } else if (text[i] == ',' || text[i] == ';') {
            fields << field;
            field.clear();
            if (text[i] == ';')
                break;
        } else {
            field += text[i];
        }
    }
    if (fields.size() < 5)
        return;
    char name[256] = {};
    gethostname(name, sizeof name - 1);
    const QString host = QString::fromLocal8Bit(name);
    // The office may write the host's full name.
    const bool thisHost = !host.isEmpty()
                          && (fields[2].compare(host, Qt::CaseInsensitive) == 0
                              || fields[2].startsWith(host + '.', Qt::CaseInsensitive));
    const QString profile = QUrl(fields[4]).toLocalFile();
    const auto same = [](const QString& a, const QString& b) {
        return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
    };
    if (thisHost && !profile.isEmpty() && same(profile, m_profile))
        lock.remove();
}

UnoSession& Session()
{
    static UnoSession* session = [] {
        auto* s = new UnoSession();
        // The references must be released while the bridge still exists: before static destruction.
        std::atexit([] { ShutdownLibreOffice(); });
        if (QCoreApplication::instance())
            qAddPostRoutine([] { ShutdownLibreOffice(); });
        return s;
    }();
    return *session;
}

} // namespace ortelan::uno_detail
