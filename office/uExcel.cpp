#include "uExcel.h"

#include "uMessageWnd.h"

#include "foundation/StrFuncs.h"
#include "platform/data/ADOQuery.h"
#include "platform/office/Excel.h"
#include "platform/system/SysErrLog.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>

#include <map>
#include <optional>
#include <stdexcept>

namespace ortelan {

namespace {

constexpr int kMaxSheetRow = 65536; // the row limit of an .xls sheet

QString UpperLatin(const QString& s)
{
    QString out = s;
    for (QChar& c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return out;
}

// What goes into a cell: numbers as numbers, texts as texts (never formulas), dates as their text.
QVariant CellValue(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return v.toDouble();
    case QMetaType::Bool:
        return v.toBool() ? 1.0 : 0.0;
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    default:
        return v.toString();
    }
}

int ToInt(const QString& text, const QString& what)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok)
        throw std::runtime_error(QStringLiteral("%1: \"%2\" не является целым числом.").arg(what, text).toStdString());
    return n;
}

// The marker of a control cell: the text between the first "<" and the closing ">".
QString MarkerOf(const QString& cell)
{
    qsizetype close = -1;
    const qsizetype q1 = cell.indexOf(QLatin1Char('"'));
    const qsizetype q2 = q1 < 0 ? -1 : cell.indexOf(QLatin1Char('"'), q1 + 1);
    close = q2 >= 0 ? cell.indexOf(QLatin1Char('>'), q2 + 1) : cell.indexOf(QLatin1Char('>'));
    const qsizetype open = cell.indexOf(QLatin1Char('<'));
    if (close < 0 || (open >= 0 && close < open))
        return {};
    if (open < 0)
        return cell.left(close);
    return cell.mid(open + 1, close - open - 1);
}

// The row template: everything after the first ">" (the whole text when there is none).
QString RowTemplateOf(const QString& cell)
{
    const qsizetype gt = cell.indexOf(QLatin1Char('>'));
    return gt < 0 ? cell : cell.mid(gt + 1);
}

// The text between the first opening character at or after from and the next closing one; *next gets the
// place after the closing one. Empty optional when there is none.
std::optional<QString> Enclosed(const QString& s, QChar open, QChar close, qsizetype from, qsizetype* next)
{
    const qsizetype a = s.indexOf(open, from);
    if (a < 0)
        return std::nullopt;
    const qsizetype b = s.indexOf(close, a + 1);
    if (b < 0)
        return std::nullopt;
    *next = b + 1;
    return s.mid(a + 1, b - a - 1);
}

// The control column as the scan sees it. It is read in one office call per sheet and kept in step with
// the row operations the engine makes, so the scan costs no office call per row: a template without
// "<END>" is scanned to the sheet's last row. Rows below the last control cell are empty and not kept.
class ControlColumn {
public:
    explicit ControlColumn(const ExcelWorksheet& sheet)
    {
        const QList<QVariantList> values = sheet.Range(sheet.Cells(1, 1), sheet.Cells(kMaxSheetRow, 1)).Values();
        m_texts.reserve(values.size());
        for (const QVariantList& row : values)
            m_texts.push_back(row.isEmpty() ? QString() : TextOf(row.front()));
        while (!m_texts.empty() && m_texts.back().isEmpty())
            m_texts.pop_back();
    }

    [[nodiscard]] QString Text(int row) const
    {
        return row >= 1 && row <= Size() ? m_texts[row - 1] : QString();
    }
    void Insert(int row)
    {
        if (row >= 1 && row <= Size())
            m_texts.insert(m_texts.begin() + (row - 1), QString());
        if (Size() > kMaxSheetRow)
            m_texts.resize(kMaxSheetRow);
    }
    void Delete(int row)
    {
        if (row >= 1 && row <= Size())
            m_texts.erase(m_texts.begin() + (row - 1));
    }
    void Set(int row, const QString& text)
    {
        if (row < 1 || row > kMaxSheetRow)
            return;
        if (row > Size()) {
            if (text.isEmpty())
                return;
            m_texts.resize(row);
        }
        m_texts[row - 1] = text;
    }

private:
    // What the cell shows, as far as the scan cares: texts as written, numbers in their shortest form.
    static QString TextOf(const QVariant& v)
    {
        if (!v.isValid() || v.isNull())
            return {};
        if (v.typeId() == QMetaType::Double)
            return QString::number(v.toDouble(), 'g', 15);
        return v.toString();
    }
    [[nodiscard]] int Size() const { return static_cast<int>(m_texts.size()); }

    std::vector<QString> m_texts;
};

struct FieldPair {
    int Column;
    QString Name;
};

// The "{COL}[NAME]" pairs of a row template, left to right, up to the first empty or missing "{...}".
std::vector<FieldPair> FieldPairs(const QString& rowTemplate)
{
    std::vector<FieldPair> pairs;
    qsizetype curly = 0, square = 0;
    for (;;) {
        const auto col = Enclosed(rowTemplate, QLatin1Char('{'), QLatin1Char('}'), curly, &curly);
        if (!col || col->isEmpty())
            break;
        const auto name = Enclosed(rowTemplate, QLatin1Char('['), QLatin1Char(']'), square, &square);
        if (!name)
            break;
        pairs.push_back({ColLettersToIndex(*col), *name});
    }
    return pairs;
}

// One run of the engine over one workbook.
class ExcelReportRun {
public:
    ExcelReportRun(ExcelWorksheet sheet, const std::vector<TADOQuery*>& queries, std::span<const TConst> params)
        : m_sheet(std::move(sheet)), m_control(m_sheet), m_queries(queries), m_params(params)
    {
    }

    void Scan()
    {
        m_cellText = CellText(1);
        while (UpperLatin(m_cellText) != QStringLiteral("<END>")) {
            if (m_cellText.contains(QStringLiteral("BRC"))) {
                const qsizetype eq = m_cellText.indexOf(QLatin1Char('='));
                const qsizetype gt = m_cellText.indexOf(QLatin1Char('>'));
                const int n = ToInt(eq < 0 ? m_cellText : m_cellText.mid(eq + 1, gt < 0 ? -1 : gt - eq - 1),
                                    QStringLiteral("Размер блока"));
                if (n < 0)
                    throw std::runtime_error("Размер блока отчета меньше нуля.");
                m_blockRows = n;
                m_countdown = n;
                for (int i = 0; i < n; ++i)
                    InsertRow(m_row + n + 1);
                for (int j = 1; j <= n; ++j)
                    CopyRow(m_row + j, m_row + n + j);
                ++m_row;
            } else if (!m_cellText.isEmpty()) {
                m_row += ProcessTemplateRow();
                --m_countdown;
                if (m_countdown == 0 && !Query().Eof()) {
                    for (int i = 0; i < m_blockRows; ++i)
                        InsertRow(m_row + m_blockRows);
                    for (int j = 0; j < m_blockRows; ++j)
                        CopyRow(m_row + j, m_row + m_blockRows + j);
                    m_countdown = m_blockRows;
                }
            } else {
                ++m_row;
            }
            if (m_row > kMaxSheetRow)
                break;
            m_cellText = CellText(m_row);
        }
    }

private:
    QString CellText(int row) const { return m_control.Text(row); }
    void InsertRow(int row)
    {
        m_sheet.Cells(row, 1).EntireRow().Insert(1);
        m_control.Insert(row);
    }
    void DeleteRow(int row)
    {
        m_sheet.Cells(row, 1).EntireRow().Delete();
        m_control.Delete(row);
    }
    void CopyRow(int from, int to)
    {
        m_sheet.Range(QStringLiteral("A%1").arg(from), QStringLiteral("IV%1").arg(from))
            .Copy(m_sheet.Range(QStringLiteral("A%1").arg(to), QStringLiteral("IV%1").arg(to)));
        m_control.Set(to, m_control.Text(from));
    }

    TADOQuery& Query() const
    {
        if (m_queryIndex < 0 || m_queryIndex >= static_cast<int>(m_queries.size()) || !m_queries[m_queryIndex])
            throw std::runtime_error(
                QStringLiteral("В отчете нет запроса с номером %1.").arg(m_queryIndex).toStdString());
        return *m_queries[m_queryIndex];
    }

    // A "{q}" written directly after the keyword sets the current query.
    void ReadQueryNumber(const QString& marker, const QString& keyword)
    {
        const qsizetype at = marker.indexOf(keyword) + keyword.size();
        if (at >= marker.size() || marker[at] != QLatin1Char('{'))
            return;
        const qsizetype end = marker.indexOf(QLatin1Char('}'), at);
        if (end < 0)
            return;
        const QString number = marker.mid(at + 1, end - at - 1);
        if (number.isEmpty())
            return;
        m_queryIndex = ToInt(number, QStringLiteral("Номер запроса"));
        Query(); // a number beyond the queries passed ends the report here
    }

    // The office's cost is per call, not per cell, and a table row is filled once per record: the row's
    // values are gathered first (a later pair of the same column wins, as written one by one) and each
    // run of adjacent columns is written in one call.
    void FillRow(int row, const QString& rowTemplate, bool fromParams)
    {
        std::map<int, QVariant> values;
        for (const FieldPair& pair : FieldPairs(rowTemplate)) {
            if (fromParams) {
                values[pair.Column] = CellValue(FindParam(m_params, pair.Name));
                continue;
            }
            try {
                const TField* field = Query().FindField(pair.Name);
                if (!field)
                    continue;
                values[pair.Column] = CellValue(field->Value());
            } catch (const std::exception&) {
                // the cell keeps what the template had
            }
        }
        for (auto it = values.begin(); it != values.end();) {
            const int first = it->first;
            QVariantList run;
            for (; it != values.end() && it->first == first + run.size(); ++it)
                run.append(it->second);
            if (fromParams) {
                SetCells(row, first, run);
                continue;
            }
            try {
                SetCells(row, first, run);
            } catch (const std::exception& e) {
                // The cells keep what the template had; an office that stopped has lost the workbook.
                if (IsOfficeFailure(e, OfficeFailure::Stopped))
                    throw;
            }
        }
    }

    void SetCells(int row, int column, const QVariantList& values)
    {
        m_sheet.Range(m_sheet.Cells(row, column), m_sheet.Cells(row, column + static_cast<int>(values.size()) - 1))
            .SetValues({values});
        if (column == 1) {
            const QVariant& value = values.front();
            m_control.Set(row, value.isValid() && !value.isNull() ? value.toString() : QString());
        }
    }

    int ProcessTemplateRow()
    {
        int count = 0;
        const QString marker = MarkerOf(m_cellText);
        bool table = false;
        QString where;
        if (marker.contains(QStringLiteral("GroupBy"))) {
            m_groupPending = true;
            ReadQueryNumber(marker, QStringLiteral("GroupBy"));
        }
        if (marker.contains(QStringLiteral("OutTbl"))) {
            table = true;
            ReadQueryNumber(marker, QStringLiteral("OutTbl"));
            qsizetype next = 0;
            if (auto w = Enclosed(marker, QLatin1Char('"'), QLatin1Char('"'), 0, &next))
                where = *w;
        }
        if (marker.contains(QStringLiteral("Summary")))
            m_summaryPending = true;
        const QString rowTemplate = RowTemplateOf(m_cellText);

        if (marker.isEmpty()) {
            FillRow(m_row, rowTemplate, true);
            return 1;
        }
        if (table) {
            TADOQuery& q = Query();
            QString oldSql;
            if (!where.isEmpty()) {
                q.Close();
                oldSql = q.SQL();
                q.SetSQL(QStringLiteral("%1 where %2").arg(oldSql, where));
                q.Open();
            }
            const bool grouped = m_groupPending;
            m_groupPending = false;
            auto inGroup = [&] {
                if (!grouped)
                    return true;
                const TField* f = q.FindField(m_groupField);
                return f && f->Value() == m_groupValue;
            };
            while (!q.Eof() && inGroup()) {
                InsertRow(m_row + count);
                CopyRow(m_row + count + 1, m_row + count);
                FillRow(m_row + count, rowTemplate, false);
                q.Next();
                ++count;
            }
            DeleteRow(m_row + count);
            if (!where.isEmpty()) {
                q.Close();
                q.SetSQL(oldSql);
            }
            return count;
        }
        if (m_groupPending) {
            FillRow(m_row, rowTemplate, false);
            qsizetype next = 0;
            m_groupField = Enclosed(marker, QLatin1Char('['), QLatin1Char(']'), 0, &next).value_or(QString());
            m_groupValue = QVariant();
            if (!m_groupField.isEmpty()) {
                try {
                    if (const TField* f = Query().FindField(m_groupField); f && !Query().Eof())
                        m_groupValue = f->Value();
                } catch (const std::exception&) {
                    m_groupValue = QVariant();
                }
            }
            return 1;
        }
        if (m_summaryPending) {
            m_summaryPending = false;
            if (Query().Eof())
                for (int i = 0; i < m_blockRows; ++i)
                    DeleteRow(m_row + 1);
            return 1;
        }
        return 1;
    }

    ExcelWorksheet m_sheet;
    ControlColumn m_control;
    const std::vector<TADOQuery*>& m_queries;
    std::span<const TConst> m_params;
    int m_row = 1;
    QString m_cellText;
    int m_blockRows = 0;
    int m_countdown = 0;
    int m_queryIndex = 0;
    bool m_groupPending = false;
    bool m_summaryPending = false;
    QString m_groupField;
    QVariant m_groupValue;
};

} // namespace

QVariant FindParam(std::span<const TConst> Params, const QString& Name)
{
    const QString key = UpperLatin(Name);
    for (auto it = Params.rbegin(); it != Params.rend(); ++it)
        if (UpperLatin(it->Name) == key)
            return it->Value;
    return {};
}

void ExcelReport(const QString& TemplateFile, const std::vector<TADOQuery*>& Queries,
                 std::span<const TConst> Params, bool KeepOpen, const QString& DocumentName)
{
    if (!QFileInfo(TemplateFile).isFile()) {
        MessageWnd(0, QStringLiteral("Ошибка!"), QStringLiteral("Шаблон отчета не найден.\r") + TemplateFile,
                   MsgBtnsOK);
        return;
    }
    const ExcelApplication excel = ExcelApplication::Create();
    std::optional<ExcelWorkbook> book;
    try {
        book = excel.Workbooks().Add(TemplateFile);
    } catch (const std::exception& e) {
        // The template is blamed only when the office read it and found no workbook in it; an office that
        // stopped or could not start is the caller's to report.
        if (!IsOfficeFailure(e, OfficeFailure::BadFile))
            throw;
        // The window names the file only; why the office refused it goes to the log.
        const auto* office = dynamic_cast<const OfficeError*>(&e);
        AppendSysErrLog(QStringLiteral("ExcelReport"),
                        QString::fromUtf8(e.what()) + (office && !office->Detail().isEmpty() ? " " + office->Detail() : QString()));
        MessageWnd(0, QStringLiteral("Ошибка!"), QStringLiteral("Ошибка открытия файла.\r") + TemplateFile,
                   MsgBtnsOK);
        return;
    }
    try {
        ExcelReportRun run(book->WorkSheets(1), Queries, Params);
        run.Scan();
        book->WorkSheets(1).Columns(1).Delete();
        book->SetUserFileName(DocumentName);
        if (KeepOpen) {
            excel.SetVisible(true);
        } else {
            book->WorkSheets(1).PrintPreview();
            excel.SetDisplayAlerts(false);
            excel.Quit();
        }
    } catch (...) {
        try {
            book->Close();
        } catch (const std::exception&) {
            // the office is gone: nothing is left open
        }
        throw;
    }
}

} // namespace ortelan
