#pragma once
// A query over records held in memory, for the report engines: its columns and records are given, and a
// text "... where <column>=<number>" keeps the records whose column has that number.
#include "platform/data/ADOQuery.h"
#include "platform/office/FakeOffice.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <QStringList>

#include <vector>

namespace ortelan::test {

class MemoryQuery : public TADOQuery {
public:
    MemoryQuery(std::vector<TDataSet::Column> columns, std::vector<std::vector<QVariant>> records)
        : m_columns(std::move(columns)), m_records(std::move(records))
    {
        SetSQL(QStringLiteral("select * from memory"));
    }
    QStringList opened; // the SQL text of every open

protected:
    void InternalOpen() override
    {
        opened << SQL();
        int column = -1;
        int only = 0;
        if (const qsizetype at = SQL().indexOf(QStringLiteral(" where ")); at >= 0) {
            const QStringList cond = SQL().mid(at + 7).split(QLatin1Char('='));
            for (std::size_t i = 0; i < m_columns.size(); ++i)
                if (m_columns[i].name == cond.value(0))
                    column = static_cast<int>(i);
            only = cond.value(1).toInt();
        }
        std::vector<QVariant> cells;
        for (const auto& r : m_records)
            if (column < 0 || r[column].toInt() == only)
                cells.insert(cells.end(), r.begin(), r.end());
        SetData(m_columns, std::move(cells));
    }

private:
    std::vector<TDataSet::Column> m_columns;
    std::vector<std::vector<QVariant>> m_records;
};

// Reports on the in-memory office: every application object the engines create gets this office, and a
// document handed to the user lands in the office's memory (ShownFiles) instead of a desktop program.
class FakeOfficeReport : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        SetUserDocumentsFolder(m_dir.filePath(QStringLiteral("docs")));
        SetDocumentOpener([](const QUrl&) { return true; });
        SetOfficeBackendFactory([this] {
            ++started;
            return m_office;
        });
    }
    void TearDown() override
    {
        SetOfficeBackendFactory(nullptr);
        SetDocumentOpener(nullptr);
        SetUserDocumentsFolder(QString());
    }
    // A template stored in the office's memory is also put on disk (empty), where the engines look first.
    void TouchOnDisk(const QString& path)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Whether a document other than those the test opened itself is still open in the office.
    bool AnyReportOpen()
    {
        const DocumentId probe = m_office->NewDocument(DocumentKind::Sheet);
        m_office->Close(probe);
        for (DocumentId id = 1; id < probe; ++id) {
            try {
                (void)m_office->TableCount(id);
                return true;
            } catch (const OfficeError&) {
            }
            try {
                (void)m_office->SheetCount(id);
                return true;
            } catch (const OfficeError&) {
            }
        }
        return false;
    }

    std::shared_ptr<FakeOffice> m_office = std::make_shared<FakeOffice>();
    QTemporaryDir m_dir;
    int started = 0;
};

} // namespace ortelan::test
