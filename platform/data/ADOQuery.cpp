/*
 * Runs a parsed statement over ODBC and reads its result into flat column and cell lists.
 * TSQLStatement keeps its text parsed into '?' form and its Parameters in step with the names. Run
 * clears the connection's errors and runs RunOnce through WaitingForServer. RunOnce binds each
 * marker's parameter, executes, takes the row count, then describes the columns and reads every
 * row. It reads rows in blocks of bound buffers when every column has a bounded width, and
 * otherwise cell by cell through SQLGetData. TADOQuery and TADOCommand expose their statement's
 * Parameters and send each call through the connection's Recovering.
 */
#include "ADOQuery.h"

#include "OdbcCall.h"
#include "ServerWait.h"

#include <QDate>
#include <QDateTime>

#include <cstring>
#include <limits>
#include <type_traits>

namespace ortelan {
namespace {

// One bound value; its buffers must stay put until the statement has run.
struct BoundValue {
    QByteArray bytes;
    qint64 i64 = 0;
    quint64 u64 = 0;
    double d = 0.0;
    // The driver reads the addresses of these members when the statement runs, so RunOnce sizes
    // its vector of BoundValue once and never grows it. The indicator holds the byte length or
    // SQL_NULL_DATA.
    SQLLEN indicator = 0;
};

// Picks the type for parameters left at ftUnknown. Anything not listed, such as QString or an
// invalid variant, goes as text.
TFieldType TypeOfValue(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
    case QMetaType::SChar:
        return ftInteger;
    case QMetaType::Bool:
        return ftBoolean;
    case QMetaType::Double:
    case QMetaType::Float:
        return ftFloat;
    case QMetaType::QByteArray:
        return ftBlob;
    case QMetaType::QDate:
        return ftDate;
    case QMetaType::QDateTime:
        return ftDateTime;
    case QMetaType::QTime:
        return ftTime;
    default:
        return ftString;
    }
}

void Bind(SQLHSTMT st, SQLUSMALLINT number, const TParameter& p, BoundValue& b)
{
    // This static byte gives NULL and empty values a data pointer that is not null, paired with a
    // column size of at least 1.
    static char empty[1] = {0};
    TFieldType type = p.DataType == ftUnknown ? TypeOfValue(p.Value) : p.DataType;
    // NULL is bound as binary for blob types and as character otherwise; only the indicator
    // carries the NULL.
    if (p.IsNull()) {
        b.indicator = SQL_NULL_DATA;
        const bool blob = type == ftBlob;
        ODBC_CHECK(SQLBindParameter(st, number, SQL_PARAM_INPUT, blob ? SQL_C_BINARY : SQL_C_CHAR,
                                    blob ? SQL_LONGVARBINARY : SQL_VARCHAR, 1, 0, empty, 0, &b.indicator),
                   SQL_HANDLE_STMT, st);
        return;
    }
    switch (type) {
    case ftInteger:
    case ftLargeint:
    case ftBoolean: {
        const QVariant& v = p.Value;
        // Unsigned values above qint64's maximum go as unsigned BIGINT, for example
        // 18446744073709551615. A smaller unsigned value such as 5 falls through to the signed
        // path.
        if (v.typeId() == QMetaType::ULongLong || v.typeId() == QMetaType::ULong) {
            b.u64 = v.toULongLong();
            if (b.u64 > static_cast<quint64>(std::numeric_limits<qint64>::max())) {
                ODBC_CHECK(SQLBindParameter(st, number, SQL_PARAM_INPUT, SQL_C_UBIGINT, SQL_BIGINT, 20, 0, &b.u64, 0,
                                            nullptr),
                           SQL_HANDLE_STMT, st);
                return;
            }
        }
        bool ok = false;
        if (v.typeId() == QMetaType::Bool) {
            b.i64 = v.toBool() ? 1 : 0;
            ok = true;
        } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
            // Floating values are truncated toward zero, so 2.9 binds as 2 and -2.9 as -2.
            b.i64 = static_cast<qint64>(v.toDouble());
            ok = true;
        } else {
            // Text is tried first after trimming, so ' 42 ' gives 42. If that fails, QVariant's
            // own conversion is tried. A value such as '4x' fails both and throws with SQLSTATE
            // 22018.
            b.i64 = v.toString().trimmed().toLongLong(&ok);
            if (!ok)
                b.i64 = v.toLongLong(&ok);
        }
        if (!ok)
            throw EDatabaseError(QStringLiteral("Parameter '%1': '%2' is not a valid integer value")
                                     .arg(p.Name, v.toString()),
                                 QStringLiteral("22018"));
        ODBC_CHECK(SQLBindParameter(st, number, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 19, 0, &b.i64, 0,
                                    nullptr),
                   SQL_HANDLE_STMT, st);
        return;
    }
    case ftFloat:
    case ftBCD: {
        bool ok = false;
        // ftBCD is sent as a double too, so decimal parameters pass through double precision.
        b.d = p.Value.toDouble(&ok);
        if (!ok)
            throw EDatabaseError(QStringLiteral("Parameter '%1': '%2' is not a valid floating point value")
                                     .arg(p.Name, p.Value.toString()),
                                 QStringLiteral("22018"));
        ODBC_CHECK(SQLBindParameter(st, number, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0, &b.d, 0, nullptr),
                   SQL_HANDLE_STMT, st);
        return;
    }
    case ftBlob: {
        // Values that are not byte arrays are sent as their UTF-8 text.
        b.bytes = p.Value.typeId() == QMetaType::QByteArray ? p.Value.toByteArray() : p.Value.toString().toUtf8();
        b.indicator = b.bytes.size();
        void* data = b.bytes.isEmpty() ? static_cast<void*>(empty) : static_cast<void*>(b.bytes.data());
        ODBC_CHECK(SQLBindParameter(st, number, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_LONGVARBINARY,
                                    static_cast<SQLULEN>(std::max<qsizetype>(1, b.bytes.size())), 0, data,
                                    b.indicator, &b.indicator),
                   SQL_HANDLE_STMT, st);
        return;
    }
    default: {
        QString text;
        // Dates go as 'yyyy-MM-dd' text and date-times as 'yyyy-MM-dd HH:mm:ss', so milliseconds
        // are not sent.
        if (type == ftDate || p.Value.typeId() == QMetaType::QDate)
            text = p.Value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        else if (type == ftDateTime || p.Value.typeId() == QMetaType::QDateTime)
            text = p.Value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        else if (p.Value.typeId() == QMetaType::QByteArray)
            text = QString::fromUtf8(p.Value.toByteArray());
        else
            text = p.Value.toString();
        // Texts go as UTF-8 characters; the connection's CHARSET=utf8mb4 tells the server so.
        b.bytes = text.toUtf8();
        b.indicator = b.bytes.size();
        void* data = b.bytes.isEmpty() ? static_cast<void*>(empty) : static_cast<void*>(b.bytes.data());
        // Texts over 4000 bytes are declared LONGVARCHAR and shorter ones VARCHAR. The column size
        // is the byte count, at least 1.
        ODBC_CHECK(SQLBindParameter(st, number, SQL_PARAM_INPUT, SQL_C_CHAR,
                                    b.bytes.size() > 4000 ? SQL_LONGVARCHAR : SQL_VARCHAR,
                                    static_cast<SQLULEN>(std::max<qsizetype>(1, b.bytes.size())), 0, data,
                                    b.indicator, &b.indicator),
                   SQL_HANDLE_STMT, st);
        return;
    }
    }
}

struct ColumnRead {
    TFieldType type;
    SQLSMALLINT cType;
};

// Gives the field type to report and the C type to read each column as. Small integer types are
// read as 64-bit. DECIMAL and NUMERIC are read as text, which keeps their digits. Unknown SQL
// types are read as text. An unsigned BIGINT is read unsigned, so values above qint64's maximum
// survive.
ColumnRead ColumnKind(SQLSMALLINT sqlType, bool isUnsigned)
{
    switch (sqlType) {
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
        return {ftInteger, SQL_C_SBIGINT};
    case SQL_BIGINT:
        return {ftLargeint, static_cast<SQLSMALLINT>(isUnsigned ? SQL_C_UBIGINT : SQL_C_SBIGINT)};
    case SQL_BIT:
        return {ftBoolean, SQL_C_SBIGINT};
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return {ftFloat, SQL_C_DOUBLE};
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        return {ftBCD, SQL_C_CHAR};
    case SQL_TYPE_DATE:
    case SQL_DATE:
        return {ftDate, SQL_C_TYPE_DATE};
    case SQL_TYPE_TIME:
    case SQL_TIME:
        return {ftTime, SQL_C_TYPE_TIME};
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
        return {ftDateTime, SQL_C_TYPE_TIMESTAMP};
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        return {ftBlob, SQL_C_BINARY};
    default:
        return {ftString, SQL_C_CHAR};
    }
}

// Reads a character or binary column of the current row in pieces; false for NULL.
bool ReadLong(SQLHSTMT st, SQLUSMALLINT col, SQLSMALLINT cType, QByteArray& out, std::vector<char>& buf)
{
    out.clear();
    // Character pieces lose one byte of the buffer to the driver's terminator; binary pieces use
    // all of it.
    const SQLLEN terminator = cType == SQL_C_CHAR ? 1 : 0;
    for (;;) {
        SQLLEN ind = 0;
        const SQLRETURN rc = SQLGetData(st, col, cType, buf.data(), static_cast<SQLLEN>(buf.size()), &ind);
        // SQL_NO_DATA marks the end of a value already read in pieces. The function returns true
        // with what has been appended.
        if (rc == SQL_NO_DATA)
            return true;
        ODBC_CHECK(rc, SQL_HANDLE_STMT, st);
        if (ind == SQL_NULL_DATA)
            return false;
        const SQLLEN room = static_cast<SQLLEN>(buf.size()) - terminator;
        // Example: with an 8192-byte buffer and a 20000-byte text, the first piece appends 8191
        // bytes. The remaining 11809 bytes plus the terminator exceed the buffer, so it grows to
        // 11810 and the next call fits the rest. With SQL_NO_TOTAL, room-sized pieces are read
        // until SQL_NO_DATA. The grown buffer is kept for later cells.
        if (ind != SQL_NO_TOTAL && ind <= room) {
            out.append(buf.data(), static_cast<qsizetype>(ind));
            return true;
        }
        out.append(buf.data(), static_cast<qsizetype>(room));
        // The rest in one piece when the driver says how much is left.
        if (ind != SQL_NO_TOTAL && ind - room + terminator > static_cast<SQLLEN>(buf.size()))
            buf.resize(static_cast<size_t>(ind - room + terminator));
    }
}

QVariant FromStruct(const SQL_DATE_STRUCT& v)
{
    // Dates that QDate rejects, such as a zero month or day, are returned as NULL.
    const QDate d(v.year, v.month, v.day);
    return d.isValid() ? QVariant(d) : QVariant();
}

QVariant FromStruct(const SQL_TIME_STRUCT& v)
{
    return QVariant(QTime(v.hour, v.minute, v.second));
}

QVariant FromStruct(const SQL_TIMESTAMP_STRUCT& v)
{
    const QDate d(v.year, v.month, v.day);
    if (!d.isValid())
        return {};
    // The fraction is in nanoseconds; dividing by 1000000 keeps milliseconds, so 123456789 becomes
    // 123 ms.
    return QVariant(QDateTime(d, QTime(v.hour, v.minute, v.second, int(v.fraction / 1000000))));
}

// A fixed-size value of the current row through SQLGetData.
template <typename T>
QVariant GetFixed(SQLHSTMT st, SQLUSMALLINT col, SQLSMALLINT cType)
{
    // Value-initialized, so the struct is zero before the driver fills it.
    T v{};
    SQLLEN ind = 0;
    ODBC_CHECK(SQLGetData(st, col, cType, &v, sizeof v, &ind), SQL_HANDLE_STMT, st);
    if (ind == SQL_NULL_DATA)
        return {};
    if constexpr (std::is_arithmetic_v<T>)
        return QVariant(v);
    else
        return FromStruct(v);
}

// A fixed-size value out of a bound column buffer.
template <typename T>
QVariant CopyFixed(const char* p)
{
    T v;
    // memcpy reads the value from a byte offset inside the column buffer without depending on that
    // address's alignment for T.
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::is_arithmetic_v<T>)
        return QVariant(v);
    else
        return FromStruct(v);
}

// The same buf is passed for every cell of a fetch, so growth inside ReadLong carries over to
// later cells.
QVariant ReadCell(SQLHSTMT st, SQLUSMALLINT col, const ColumnRead& kind, std::vector<char>& buf)
{
    switch (kind.cType) {
    case SQL_C_SBIGINT:
        return GetFixed<qint64>(st, col, SQL_C_SBIGINT);
    case SQL_C_UBIGINT:
        return GetFixed<quint64>(st, col, SQL_C_UBIGINT);
    case SQL_C_DOUBLE:
        return GetFixed<double>(st, col, SQL_C_DOUBLE);
    case SQL_C_TYPE_DATE:
        return GetFixed<SQL_DATE_STRUCT>(st, col, SQL_C_TYPE_DATE);
    case SQL_C_TYPE_TIME:
        return GetFixed<SQL_TIME_STRUCT>(st, col, SQL_C_TYPE_TIME);
    case SQL_C_TYPE_TIMESTAMP:
        return GetFixed<SQL_TIMESTAMP_STRUCT>(st, col, SQL_C_TYPE_TIMESTAMP);
    case SQL_C_BINARY: {
        QByteArray bytes;
        if (!ReadLong(st, col, SQL_C_BINARY, bytes, buf))
            return {};
        return QVariant(bytes);
    }
    default: {
        QByteArray bytes;
        if (!ReadLong(st, col, SQL_C_CHAR, bytes, buf))
            return {};
        return QVariant(QString::fromUtf8(bytes));
    }
    }
}


// Fetching many rows at a time into bound column buffers saves a driver-manager round trip per
// cell. Only columns of bounded width qualify; texts are sized for four UTF-8 bytes a character.
constexpr SQLULEN kRowsetSize = 256;
// One character column declared wider than this sends the whole result down the cell-by-cell path.
constexpr SQLULEN kMaxBoundChars = 1024;

// data holds kRowsetSize slots of width bytes each; indicators holds one length or SQL_NULL_DATA
// per row.
struct BoundColumn {
    ColumnRead kind;
    SQLLEN width = 0; // bytes per row
    std::vector<char> data;
    std::vector<SQLLEN> indicators;
};

// Binary columns are never bound. Character columns are bound only with a known size from 1 to
// 1024. Fixed-size types are always bound.
bool Bindable(const ColumnRead& kind, SQLULEN size)
{
    if (kind.cType == SQL_C_BINARY)
        return false;
    if (kind.cType == SQL_C_CHAR)
        return size > 0 && size <= kMaxBoundChars;
    return true;
}

// Example: a VARCHAR(100) column gets 401 bytes per row, four bytes a character plus the
// terminator.
SQLLEN WidthOf(const ColumnRead& kind, SQLULEN size)
{
    switch (kind.cType) {
    case SQL_C_SBIGINT:
    case SQL_C_UBIGINT:
    case SQL_C_DOUBLE:
        return 8;
    case SQL_C_TYPE_DATE:
        return sizeof(SQL_DATE_STRUCT);
    case SQL_C_TYPE_TIME:
        return sizeof(SQL_TIME_STRUCT);
    case SQL_C_TYPE_TIMESTAMP:
        return sizeof(SQL_TIMESTAMP_STRUCT);
    default:
        return static_cast<SQLLEN>(size * 4 + 1);
    }
}

QVariant BoundCell(const BoundColumn& c, SQLULEN row, const char* where)
{
    const SQLLEN ind = c.indicators[row];
    if (ind == SQL_NULL_DATA)
        return {};
    const char* p = c.data.data() + row * static_cast<SQLULEN>(c.width);
    switch (c.kind.cType) {
    case SQL_C_SBIGINT:
        return CopyFixed<qint64>(p);
    case SQL_C_UBIGINT:
        return CopyFixed<quint64>(p);
    case SQL_C_DOUBLE:
        return CopyFixed<double>(p);
    case SQL_C_TYPE_DATE:
        return CopyFixed<SQL_DATE_STRUCT>(p);
    case SQL_C_TYPE_TIME:
        return CopyFixed<SQL_TIME_STRUCT>(p);
    case SQL_C_TYPE_TIMESTAMP:
        return CopyFixed<SQL_TIMESTAMP_STRUCT>(p);
    default:
        // The indicator counts bytes without the terminator, so a value with ind equal to or above
        // the width was cut short. For a width of 401, only up to 400 bytes fit.
        if (ind == SQL_NO_TOTAL || ind >= c.width)
            throw EDatabaseError(QStringLiteral("[ODBC] A value is longer than its column's declared size"),
                                 QStringLiteral("01004"), 0, {}, where);
        return QVariant(QString::fromUtf8(p, static_cast<qsizetype>(ind)));
    }
}

void FetchBound(SQLHSTMT st, const std::vector<ColumnRead>& kinds, const std::vector<SQLULEN>& sizes,
                std::vector<QVariant>& cells)
{
    std::vector<BoundColumn> cols(kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i) {
        BoundColumn& c = cols[i];
        c.kind = kinds[i];
        c.width = WidthOf(kinds[i], sizes[i]);
        c.data.resize(static_cast<size_t>(c.width) * kRowsetSize);
        c.indicators.resize(kRowsetSize);
    }
    // The driver writes the row count of each block through this address during SQLFetch, so it
    // must live until the loop ends.
    SQLULEN fetched = 0;
    ODBC_CHECK(SQLSetStmtAttr(st, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0),
               SQL_HANDLE_STMT, st);
    ODBC_CHECK(SQLSetStmtAttr(st, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(kRowsetSize), 0),
               SQL_HANDLE_STMT, st);
    ODBC_CHECK(SQLSetStmtAttr(st, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0), SQL_HANDLE_STMT, st);
    for (size_t i = 0; i < cols.size(); ++i)
        ODBC_CHECK(SQLBindCol(st, static_cast<SQLUSMALLINT>(i + 1), cols[i].kind.cType, cols[i].data.data(),
                              cols[i].width, cols[i].indicators.data()),
                   SQL_HANDLE_STMT, st);
    for (;;) {
        const SQLRETURN rc = SQLFetch(st);
        if (rc == SQL_NO_DATA)
            break;
        ODBC_CHECK(rc, SQL_HANDLE_STMT, st);
        // Cells are stored row by row, so row r, column c is at r * column count + c, for both
        // fetch paths.
        for (SQLULEN r = 0; r < fetched; ++r)
            for (const BoundColumn& c : cols)
                cells.push_back(BoundCell(c, r, __FILE__ ": bound fetch"));
        // A block shorter than kRowsetSize is the last one, which saves a final SQLFetch.
        if (fetched < kRowsetSize)
            break;
    }
    // Unbinds before the buffers in cols are freed on return.
    SQLFreeStmt(st, SQL_UNBIND);
}
} // namespace

// Reparsing keeps the type and value of parameters whose names are still in the text.
void TSQLStatement::SetText(const QString& sql)
{
    text_ = sql;
    Parse();
}

// With checking off, the text is sent unchanged and the parameter list is emptied.
void TSQLStatement::SetParamCheck(bool on)
{
    paramCheck_ = on;
    Parse();
}

void TSQLStatement::Parse()
{
    if (paramCheck_) {
        parsed_ = ParseSQLParameters(text_);
    } else {
        parsed_ = TParsedSQL{text_, {}, {}};
    }
    Parameters.Refresh(parsed_.names);
}

int TSQLStatement::Run(TADOConnection& conn, std::vector<TDataSet::Column>* columns, std::vector<QVariant>* cells)
{
    auto dbc = static_cast<SQLHDBC>(conn.Handle());
    conn.ClearErrors();
    try {
        // On EDatabaseError, its records are stored on the connection before the error is
        // rethrown.
        return WaitingForServer([&] { return RunOnce(conn, dbc, columns, cells); });
    } catch (const EDatabaseError& e) {
        conn.RecordErrors(e.Records());
        throw;
    }
}

int TSQLStatement::RunOnce(TADOConnection& conn, void* dbcHandle, std::vector<TDataSet::Column>* columns,
                           std::vector<QVariant>* cells)
{
    auto dbc = static_cast<SQLHDBC>(dbcHandle);
    conn.ApplyCommandTimeout();
    odbc::StatementHandle handle(dbc);
    const SQLHSTMT st = handle.get();

    // Sized before any binding, so the addresses passed to the driver stay valid through
    // SQLExecDirect.
    std::vector<BoundValue> bound(parsed_.markers.size());
    for (size_t i = 0; i < parsed_.markers.size(); ++i)
        Bind(st, static_cast<SQLUSMALLINT>(i + 1), Parameters[parsed_.markers[i]], bound[i]);

    QByteArray text = parsed_.text.toUtf8();
    const SQLRETURN rc = SQLExecDirect(st, reinterpret_cast<SQLCHAR*>(text.data()),
                                       static_cast<SQLINTEGER>(text.size()));
    // SQL_NO_DATA from execution is not treated as an error. changed and count then stay 0 and no
    // rows are read.
    if (rc != SQL_NO_DATA)
        ODBC_CHECK(rc, SQL_HANDLE_STMT, st);
    SQLLEN changed = 0;
    if (rc != SQL_NO_DATA)
        ODBC_CHECK(SQLRowCount(st, &changed), SQL_HANDLE_STMT, st);

    SQLSMALLINT count = 0;
    if (rc != SQL_NO_DATA)
        ODBC_CHECK(SQLNumResultCols(st, &count), SQL_HANDLE_STMT, st);
    // Only InternalOpen passes both lists; ExecSQL and Execute pass null and read no rows.
    if (columns != nullptr && cells != nullptr) {
        columns->clear();
        cells->clear();
        std::vector<ColumnRead> kinds;
        std::vector<SQLULEN> sizes;
        bool bindable = true;
        for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(count); ++c) {
            SQLCHAR name[256] = {};
            SQLSMALLINT nameLen = 0, sqlType = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            ODBC_CHECK(SQLDescribeCol(st, c, name, sizeof name, &nameLen, &sqlType, &size, &digits, &nullable),
                       SQL_HANDLE_STMT, st);
            SQLLEN isUnsigned = SQL_FALSE;
            ODBC_CHECK(SQLColAttribute(st, c, SQL_DESC_UNSIGNED, nullptr, 0, nullptr, &isUnsigned),
                       SQL_HANDLE_STMT, st);
            const ColumnRead kind = ColumnKind(sqlType, isUnsigned == SQL_TRUE);
            kinds.push_back(kind);
            sizes.push_back(size);
            bindable = bindable && Bindable(kind, size);
            // nameLen reports the full length even when the name was cut short, so it is clamped
            // to the 255 bytes in the buffer.
            const int n = std::clamp<int>(nameLen, 0, int(sizeof name) - 1);
            // The declared size is capped at 2^30 so it fits an int.
            columns->push_back({QString::fromUtf8(reinterpret_cast<const char*>(name), n), kind.type,
                                static_cast<int>(std::min<SQLULEN>(size, 1u << 30))});
        }
        // If a single column cannot be bound, every column is read through SQLGetData.
        if (count > 0 && bindable) {
            FetchBound(st, kinds, sizes, *cells);
        } else if (count > 0) {
            std::vector<char> buf(8192);
            for (;;) {
                const SQLRETURN frc = SQLFetch(st);
                if (frc == SQL_NO_DATA)
                    break;
                ODBC_CHECK(frc, SQL_HANDLE_STMT, st);
                for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(count); ++c)
                    cells->push_back(ReadCell(st, c, kinds[c - 1], buf));
            }
        }
    }
    SQLFreeStmt(st, SQL_CLOSE);
    // Standard ODBC lets SQLRowCount report -1 when the count is not available; that value is
    // passed through.
    return static_cast<int>(changed);
}

TADOQuery::TADOQuery(TADOConnection* connection)
    : Parameters(statement_.Parameters)
    , connection_(connection)
{
}

void TADOQuery::InternalOpen()
{
    if (connection_ == nullptr)
        throw EDatabaseError(QStringLiteral("Missing Connection or ConnectionString"), QStringLiteral("08003"));
    std::vector<Column> columns;
    std::vector<QVariant> cells;
    // For a SELECT, rowsAffected_ holds whatever SQLRowCount reported.
    rowsAffected_ = connection_->Recovering([&] { return statement_.Run(*connection_, &columns, &cells); });
    SetData(std::move(columns), std::move(cells));
}

int TADOQuery::ExecSQL()
{
    if (connection_ == nullptr)
        throw EDatabaseError(QStringLiteral("Missing Connection or ConnectionString"), QStringLiteral("08003"));
    rowsAffected_ = connection_->Recovering([&] { return statement_.Run(*connection_, nullptr, nullptr); });
    return rowsAffected_;
}

TADOCommand::TADOCommand(TADOConnection* connection)
    : Parameters(statement_.Parameters)
    , connection_(connection)
{
}

int TADOCommand::Execute()
{
    if (connection_ == nullptr)
        throw EDatabaseError(QStringLiteral("Missing Connection or ConnectionString"), QStringLiteral("08003"));
    // Unlike ExecSQL, the count is returned without being stored.
    return connection_->Recovering([&] { return statement_.Run(*connection_, nullptr, nullptr); });
}

} // namespace ortelan
