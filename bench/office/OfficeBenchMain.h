#pragma once
// The main of a benchmark that drives the headless LibreOffice (the benchmarks run, then the office that
// they started is shut down), and the office a benchmark works in.
#include "platform/office/OfficeBackend.h"
#include "platform/office/UnoOffice.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

namespace ortelan::bench {

// Documents handed to the user go into a temporary folder, nothing is launched, and every document a
// run left open is closed between runs.
class Office {
public:
    Office()
    {
        SetUserDocumentsFolder(m_dir.path());
        SetDocumentOpener([](const QUrl&) { return true; });
        StartLibreOffice();
        m_mark = Mark();
    }
    ~Office()
    {
        CloseSinceMark();
        SetDocumentOpener(nullptr);
        SetUserDocumentsFolder(QString());
    }
    void CloseSinceMark()
    {
        const DocumentId now = Mark();
        for (DocumentId id = m_mark + 1; id < now; ++id)
            LibreOfficeBackend()->Close(id);
        m_mark = Mark();
    }

private:
    static DocumentId Mark()
    {
        const DocumentId id = LibreOfficeBackend()->NewDocument(DocumentKind::Sheet);
        LibreOfficeBackend()->Close(id);
        return id;
    }
    QTemporaryDir m_dir;
    DocumentId m_mark = 0;
};

inline int RunOfficeBenchmarks(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ShutdownLibreOffice();
    return 0;
}

} // namespace ortelan::bench
