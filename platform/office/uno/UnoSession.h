#pragma once
// Internal to the office layer: the worker thread, the office process and the open documents.
// Every UNO reference is created, used and released on the worker thread only (Run).
#include "OfficeBackend.h"
#include "UnoOffice.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/uno/Sequence.hxx>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <QLockFile>
#include <QString>

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <initializer_list>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <tuple>
#include <vector>
#include <typeinfo>

namespace ortelan::uno_detail {

namespace css = ::com::sun::star;
using css::uno::Reference;

QString FromOU(const ::rtl::OUString& s);

// The public headers have no initializer-list constructor for Sequence.
template <class T>
css::uno::Sequence<T> MakeSeq(std::initializer_list<T> items)
{
    return css::uno::Sequence<T>(items.begin(), static_cast<sal_Int32>(items.size()));
}

css::beans::PropertyValue Prop(const char* name, const css::uno::Any& value);
::rtl::OUString ToOU(const QString& s);

// Worker thread: a new Calc book as the program hands its books out: sheets named as a Russian office
// names them ("Лист1", "Лист2"...), and pages without the header and footer (the sheet's name, "Page 1")
// that Calc's page styles carry by default.
void PrepareNewBook(const Reference<css::lang::XComponent>& book);

// One cell of a table as Word counts it: its Writer name ("B2") and its text.
struct GridCell {
    ::rtl::OUString Name;
    Reference<css::text::XText> Text;
};
// A table's cells row by row; each row holds the cells it has (a merged cell is one).
using CellGrid = std::vector<std::vector<GridCell>>;

struct LiveDocument {
    Reference<css::lang::XComponent> Component; // empty after the office died or after a hand-over
    DocumentKind Kind = DocumentKind::Text;
    // The file it was loaded from for editing: Save stores there, and the office keeps its lock beside
    // it. Empty for new documents, templates' copies and handed-over documents (only read).
    QString Url;
    QString SourcePath; // the file or template it was made from, for naming the handed-over copy
    QString HandedPath; // set once the document went to the user: later reads reload this file
    // The body's tables in document order, once looked up; only AddTable changes them.
    std::vector<Reference<css::text::XTextTable>> Tables;
    bool TablesKnown = false;
    // The cells of the tables walked so far, by table; they stay valid until a table changes shape.
    std::map<int, CellGrid> Grids;

    // The file's name for messages; empty for a new document.
    [[nodiscard]] QString Name() const;
    void ForgetTables()
    {
        Tables.clear();
        TablesKnown = false;
        Grids.clear();
    }
};

// What the running call does, for the sentence a failure shows the user.
enum class CallKind { Use, Create, Open, Save };

// How a file is loaded: for editing in place (the office keeps its lock beside it), as a template (a
// new untitled document, the file untouched), or only to be read (no lock taken, none minded).
enum class FileUse { Edit, Template, Read };

class UnoSession;

// The lock file LibreOffice keeps beside a file it has open for editing.
QString LockFileOf(const QString& path);
// The office's format for the file (OfficeFormatFor); throws when the file is not there or its extension
// names no format of the kind.
QString FileFormat(DocumentKind kind, const QString& path);
// Loads a file on the running office, hidden, never running its macros nor updating its links, read as
// the format its extension names (FileNotOfFormat otherwise). Worker thread only, inside a job.
Reference<css::lang::XComponent> LoadDocumentFile(UnoSession& s, DocumentKind kind, const QString& path, FileUse use);

class UnoSession {
public:
    UnoSession();
    ~UnoSession();
    UnoSession(const UnoSession&) = delete;
    UnoSession& operator=(const UnoSession&) = delete;

    // Runs job on the worker thread and waits for it. UNO exceptions become OfficeError; a dead office
    // is noticed, its documents dropped, and the next call starts a new one.
    template <class F>
    auto Run(F job) -> decltype(job())
    {
        using R = decltype(job());
        std::packaged_task<R()> task([this, &job]() -> R { return Guarded<R>(job); });
        auto result = task.get_future();
        Post([&task] { task(); });
        return result.get();
    }

    // Run for calls that only start something new (a new or opened document): when the office turns
    // out to have died since the last call, the call is made once more on a new office.
    template <class F>
    auto RunStarting(F job) -> decltype(job())
    {
        try {
            return Run(job);
        } catch (const OfficeError&) {
            if (!m_died.exchange(false))
                throw;
            return Run(job);
        }
    }

    void Shutdown(); // stops the office and the worker; idempotent

    // The running call opens or saves the named file (the default: it reads or changes a document).
    // Worker thread only, inside a job.
    void Doing(CallKind kind, const QString& file)
    {
        m_kind = kind;
        m_file = file;
        m_fileKnown = true;
    }

    // ---- worker thread only
    void EnsureOffice();
    void StopOfficeNow() { StopOffice(); } // documents of ours are closed unsaved
    Reference<css::uno::XComponentContext> Context() const { return m_remote; }
    Reference<css::lang::XMultiComponentFactory> Factory() const;
    Reference<css::frame::XDesktop2> Desktop() const { return m_desktop; }
    DocumentId Add(LiveDocument doc);
    LiveDocument& Document(DocumentId id); // reloads a handed-over document; throws for unknown ids
    LiveDocument* Handed(DocumentId id);   // the document when it went to the user, as it is; else null
    void Forget(DocumentId id);
    QString TempFolder() const { return m_tempFolder; }
    long long OfficePid() const { return m_officePid.load(); }

private:
    template <class R, class F>
    R Guarded(F& job)
    {
        try {
            m_jobStarted = NowMs();
            m_died = false;
            m_busy = true;
            m_kind = CallKind::Use;
            m_file.clear();
            m_fileKnown = false;
            struct Idle {
                std::atomic<bool>& busy;
                ~Idle() { busy = false; }
            } idle{m_busy};
            if (!m_trace)
                return job();
            // ORTELAN_OFFICE_TRACE=1 writes every office call and its duration to stderr.
            struct Trace {
                long long started;
                const char* name;
                ~Trace() { TraceCall(name, NowMs() - started); }
            } trace{NowMs(), typeid(F).name()};
            return job();
        } catch (const OfficeError&) {
            throw;
        } catch (...) {
            throw Translate(std::current_exception());
        }
    }

    static long long NowMs();
    static void TraceCall(const char* mangledName, long long ms);
    const bool m_trace = qEnvironmentVariableIsSet("ORTELAN_OFFICE_TRACE");
    OfficeError Translate(std::exception_ptr error);
    void Post(std::function<void()> job);
    void WorkerLoop();
    void WatchdogLoop();
    void StartOffice();
    void SpawnOffice(const QString& profile);
    void StopOffice();
    void DropOffice(); // the office is gone: forget its references
    // The lock file beside a file goes when the office that wrote it was ours (our profile, on this
    // computer). Only for an office that is dead.
    void RemoveDeadLock(const QString& path) const;
    bool OfficeAlive();
    void KillOffice(int signal);
    // Whether our child has ended; reaps it at once, so that a killed office never stays a zombie under
    // the program, whether or not anything calls the office again. status gets its wait status.
    bool ChildEnded(int* status = nullptr);

    std::thread m_worker;
    std::thread m_watchdog;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    std::atomic<bool> m_busy{false};
    std::atomic<long long> m_jobStarted{0};
    std::atomic<bool> m_hung{false};
    std::atomic<bool> m_died{false}; // the last call found the office dead
    std::atomic<int> m_callTimeoutMs{0}; // the watchdog's copy of the setting
    std::atomic<bool> m_starting{false}; // starting has its own bound, the connect timeout

    // worker thread only
    Reference<css::uno::XComponentContext> m_local;
    Reference<css::uno::XComponentContext> m_remote;
    Reference<css::frame::XDesktop2> m_desktop;
    std::map<DocumentId, LiveDocument> m_documents;
    std::set<DocumentId> m_lost; // documents that went with an office that died
    DocumentId m_nextId = 1;
    // soffice.bin, our own child, leading a process group of its own. Set by the worker; the watchdog
    // reaps it when it ends. Both under m_childMutex: a reaped pid may be reused, and is never signalled.
    std::mutex m_childMutex;
    pid_t m_child = 0;
    bool m_childReaped = false;
    int m_childStatus = 0;
    std::atomic<long long> m_officePid{0}; // the same, readable from any thread
    QString m_tempFolder;
    QString m_pipe; // the office's pipe name; its socket file is ours to remove
    QString m_profile; // the running office's profile folder: the lock files it writes name it
    std::unique_ptr<QLockFile> m_profileLock; // one office per profile: a second run gets its own
    LibreOfficeSettings m_settings;
    // The running call, for its failure's message.
    CallKind m_kind = CallKind::Use;
    QString m_file;
    bool m_fileKnown = false; // the first document the call touched named m_file
};

// Removes what offices of earlier program runs left when they were killed: pipe files that nobody
// listens on any more, and temporary folders of processes that are gone. Cheap; runs at every start.
void CleanStaleOfficeFiles();

UnoSession& Session(); // the process-wide session, created on first use
void SetSettings(const LibreOfficeSettings& settings);

} // namespace ortelan::uno_detail
