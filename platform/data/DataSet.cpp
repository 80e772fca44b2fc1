/*
 * Holds a fully fetched result as one row-major vector of QVariant cells, with one TField per
 * column. Each TField reads its cell through its owner's current_ row and converts it to a typed
 * value or to list text. TDataSet keeps the cursor state (current_, eof_, bof_) and fires the
 * events. Open calls InternalOpen, which fills columns and cells through SetData, and then places
 * the cursor. Close and SetData destroy the TField objects, so field pointers taken earlier must
 * not be used after them.
 */
#include "DataSet.h"

#include "DbError.h"

#include <QLocale>

#include <cmath>

namespace ortelan {
namespace {

// "12.500" -> "12,5", "3.00" -> "3", "-0.50" -> "-0,5".
QString DecimalText(QString t)
{
    // Trace of "12.500": dot is 2 and end falls from 6 to 4, giving "12.5" and then "12,5". For
    // "3.00", end reaches dot+1, is moved back to dot, and gives "3".
    t = t.trimmed();
    const int dot = t.indexOf(QLatin1Char('.'));
    // Exponent forms keep their digits; only their dot becomes a comma.
    if (dot >= 0 && !t.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
        int end = t.size();
        while (end > dot + 1 && t[end - 1] == QLatin1Char('0'))
            --end;
        if (end == dot + 1)
            end = dot;
        t.truncate(end);
    }
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    // A negative zero such as "-0.00" strips to "-0" and is shown as "0".
    if (t == QLatin1String("-0"))
        t = QStringLiteral("0");
    return t;
}

EDatabaseError ConversionError(const QString& text, const QString& field)
{
    return EDatabaseError(QStringLiteral("'%1' is not a valid integer value (field %2)").arg(text, field),
                          QStringLiteral("22018"));
}

} // namespace

QString FormatFieldText(const QVariant& v, TFieldType type)
{
    // NULL and invalid values give "" for every field type.
    if (!v.isValid() || v.isNull())
        return {};
    switch (type) {
    case ftBlob:
        return {};
    case ftDate:
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case ftTime:
        return v.toTime().toString(QStringLiteral("H:mm:ss"));
    case ftDateTime: {
        const QDateTime dt = v.toDateTime();
        // A date-time exactly at midnight is shown as the date alone.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("dd.MM.yyyy"));
        return dt.toString(QStringLiteral("dd.MM.yyyy H:mm:ss"));
    }
    case ftBCD:
        return DecimalText(v.toString());
    case ftFloat: {
        const double d = v.toDouble();
        // 15 significant digits, as the lists always printed doubles.
        return DecimalText(QString::number(d, 'g', 15));
    }
    case ftBoolean:
        return v.toLongLong() != 0 ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return v.toString();
    }
}

TField::TField(TDataSet* owner, int index, QString name, TFieldType type, int size)
    : owner_(owner)
    , index_(index)
    , name_(std::move(name))
    , type_(type)
    , size_(size)
{
}

int TField::DisplayWidth() const
{
    switch (type_) {
    case ftString:
        // Text columns show their declared size capped at 255, or 20 when the size is unknown.
        return size_ > 0 ? std::min(size_, 255) : 20;
    case ftInteger:
        return 11;
    case ftLargeint:
        return 15;
    case ftDateTime:
        return 18;
    case ftBoolean:
        return 5;
    default:
        return 10;
    }
}

const QVariant& TField::Cell() const
{
    // Throws on a closed dataset; with no current row the shared null variant is returned.
    owner_->CheckActive();
    static const QVariant null;
    if (owner_->current_ < 0 || owner_->rowCount_ == 0)
        return null;
    // Row-major index: with 3 columns, current row 2 and field index 1, the cell is 2*3+1 = 7.
    return owner_->cells_[static_cast<size_t>(owner_->current_) * owner_->columnCount_ + index_];
}

bool TField::IsNull() const
{
    const QVariant& v = Cell();
    return !v.isValid() || v.isNull();
}

QVariant TField::Value() const
{
    const QVariant& v = Cell();
    // Decimal cells are handed out as double; every other type returns its variant unchanged.
    if (type_ == ftBCD && v.isValid())
        return v.toDouble();
    return v;
}

QString TField::AsString() const
{
    return FormatFieldText(Cell(), type_);
}

qint64 TField::AsLargeInt() const
{
    const QVariant& v = Cell();
    if (!v.isValid() || v.isNull())
        return 0;
    switch (type_) {
    case ftInteger:
    case ftLargeint:
    case ftBoolean:
        return v.toLongLong();
    case ftFloat:
    case ftBCD:
        // Rounds half away from zero: 2.5 gives 3 and -2.5 gives -3.
        return static_cast<qint64>(std::llround(v.toDouble()));
    default: {
        // Other types parse their trimmed text. "12 " gives 12, but "1,5" throws with SQLSTATE
        // 22018.
        bool ok = false;
        const QString t = v.toString().trimmed();
        const qint64 r = t.toLongLong(&ok);
        if (!ok)
            throw ConversionError(t, name_);
        return r;
    }
    }
}

int TField::AsInteger() const
{
    return static_cast<int>(AsLargeInt());
}

double TField::AsFloat() const
{
    const QVariant& v = Cell();
    if (!v.isValid() || v.isNull())
        return 0.0;
    if (type_ == ftString) {
        bool ok = false;
        QString t = v.toString().trimmed();
        // Accepts a comma as the decimal separator: "3,25" gives 3.25.
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        const double d = t.toDouble(&ok);
        if (!ok)
            throw EDatabaseError(QStringLiteral("'%1' is not a valid floating point value (field %2)")
                                     .arg(v.toString(), name_),
                                 QStringLiteral("22018"));
        return d;
    }
    return v.toDouble();
}

bool TField::AsBoolean() const
{
    const QVariant& v = Cell();
    if (!v.isValid() || v.isNull())
        return false;
    if (type_ == ftString) {
        const QString t = v.toString().trimmed();
        // Text is true for "true" in any case or for a nonzero whole number. "2" is true; "yes"
        // and "1.5" are false.
        return t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || (t.toLongLong() != 0);
    }
    return v.toDouble() != 0.0;
}

QDateTime TField::AsDateTime() const
{
    const QVariant& v = Cell();
    if (!v.isValid() || v.isNull())
        return {};
    switch (type_) {
    case ftDate:
        return QDateTime(v.toDate(), QTime(0, 0));
    case ftTime:
        // A bare time is set on 30 December 1899.
        return QDateTime(QDate(1899, 12, 30), v.toTime());
    case ftDateTime:
        return v.toDateTime();
    default: {
        const QString t = v.toString().trimmed();
        // Formats are tried in this order, and the first that parses wins; if none parses,
        // SQLSTATE 22007 is thrown.
        for (const char* f : {"dd.MM.yyyy H:mm:ss", "dd.MM.yyyy", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd"}) {
            const QDateTime dt = QDateTime::fromString(t, QLatin1String(f));
            if (dt.isValid())
                return dt;
        }
        throw EDatabaseError(QStringLiteral("'%1' is not a valid date and time (field %2)").arg(t, name_),
                             QStringLiteral("22007"));
    }
    }
}

QByteArray TField::AsBytes() const
{
    const QVariant& v = Cell();
    if (!v.isValid() || v.isNull())
        return {};
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    // Values that are not bytes come out as UTF-8 text.
    return v.toString().toUtf8();
}

TDataSet::TDataSet() = default;

TDataSet::~TDataSet() noexcept
{
    // Events are not fired from a dying dataset.
    AfterClose = nullptr;
    try {
        Close();
    } catch (...) {
    }
}

void TDataSet::CheckActive() const
{
    if (!active_)
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"),
                             QStringLiteral("HY010"));
}

void TDataSet::SetData(std::vector<Column> columns, std::vector<QVariant> cells)
{
    fields_.clear();
    columnCount_ = static_cast<int>(columns.size());
    for (int i = 0; i < columnCount_; ++i) {
        auto& c = columns[static_cast<size_t>(i)];
        fields_.push_back(std::make_unique<TField>(this, i, std::move(c.name), c.type, c.size));
    }
    cells_ = std::move(cells);
    // With zero columns there are zero rows, whatever the cells hold.
    rowCount_ = columnCount_ == 0 ? 0 : static_cast<int>(cells_.size() / static_cast<size_t>(columnCount_));
}

void TDataSet::Open()
{
    // Opening an open dataset does nothing and does not refetch; Close comes first.
    if (active_)
        return;
    // If InternalOpen throws, active_ stays false and no event fires.
    InternalOpen();
    active_ = true;
    // The cursor starts on row 0 with Bof true; an empty result also has Eof true.
    current_ = rowCount_ > 0 ? 0 : -1;
    bof_ = true;
    eof_ = rowCount_ == 0;
    if (AfterOpen)
        AfterOpen(this);
    Scrolled();
}

void TDataSet::Close()
{
    if (!active_)
        return;
    // Cleared first, so AfterClose sees a closed, empty dataset.
    active_ = false;
    fields_.clear();
    cells_.clear();
    cells_.shrink_to_fit();
    columnCount_ = rowCount_ = 0;
    current_ = -1;
    eof_ = bof_ = true;
    if (AfterClose)
        AfterClose(this);
}

void TDataSet::SetActive(bool v)
{
    if (v)
        Open();
    else
        Close();
}

int TDataSet::RecordCount() const
{
    CheckActive();
    return rowCount_;
}

int TDataSet::RecNo() const
{
    // Unlike RecordCount, this never throws on a closed dataset.
    if (!active_ || rowCount_ == 0)
        return 0;
    return current_ + 1;
}

void TDataSet::Scrolled()
{
    if (AfterScroll)
        AfterScroll(this);
}

void TDataSet::SetRecNo(int n)
{
    CheckActive();
    if (rowCount_ == 0)
        return;
    // For 5 rows, 0 becomes 1 and 99 becomes 5; both flags are cleared either way.
    n = std::clamp(n, 1, rowCount_);
    current_ = n - 1;
    eof_ = bof_ = false;
    Scrolled();
}

void TDataSet::First()
{
    CheckActive();
    current_ = rowCount_ > 0 ? 0 : -1;
    bof_ = true;
    eof_ = rowCount_ == 0;
    Scrolled();
}

void TDataSet::Last()
{
    CheckActive();
    // On an empty dataset current_ becomes -1 and both flags stay true.
    current_ = rowCount_ - 1;
    eof_ = true;
    bof_ = rowCount_ == 0;
    Scrolled();
}

void TDataSet::Next()
{
    CheckActive();
    if (eof_)
        return;
    // On the last row Next only sets Eof, without moving or firing AfterScroll, which ends a
    // !Eof() loop.
    if (current_ + 1 < rowCount_) {
        ++current_;
        bof_ = false;
        Scrolled();
    } else {
        eof_ = true;
    }
}

void TDataSet::Prior()
{
    CheckActive();
    if (bof_)
        return;
    // Prior mirrors Next: on the first row it only sets Bof.
    if (current_ > 0) {
        --current_;
        eof_ = false;
        Scrolled();
    } else {
        bof_ = true;
    }
}

int TDataSet::MoveBy(int distance)
{
    CheckActive();
    if (rowCount_ == 0 || distance == 0)
        return 0;
    // For 5 rows, current_ 3 and distance 4, the target clamps to 4, moved is 1 and Eof is set.
    // AfterScroll fires only when the row changes.
    const int target = std::clamp(current_ + distance, 0, rowCount_ - 1);
    const int moved = target - current_;
    if (distance > 0 && current_ + distance > rowCount_ - 1)
        eof_ = true;
    else if (distance < 0 && current_ + distance < 0)
        bof_ = true;
    else
        eof_ = bof_ = false;
    if (moved != 0) {
        current_ = target;
        if (distance > 0)
            bof_ = false;
        else
            eof_ = false;
        Scrolled();
    }
    return moved;
}

TField* TDataSet::Fields(int i) const
{
    CheckActive();
    if (i < 0 || i >= FieldCount())
        throw EDatabaseError(QStringLiteral("Field index %1 out of range").arg(i), QStringLiteral("07009"));
    return fields_[static_cast<size_t>(i)].get();
}

TField* TDataSet::FindField(const QString& name) const
{
    // No CheckActive here: a closed dataset has no fields and gives nullptr. With duplicate names,
    // the first column wins.
    for (const auto& f : fields_)
        if (SameLatinName(f->FieldName(), name))
            return f.get();
    return nullptr;
}

TField* TDataSet::FieldByName(const QString& name) const
{
    CheckActive();
    if (TField* f = FindField(name))
        return f;
    throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name), QStringLiteral("42S22"));
}

} // namespace ortelan
