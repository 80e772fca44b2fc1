#pragma once
// A dataset fully fetched into memory, shaped like the class library's dataset: Open and Close,
// Active, RecordCount, the current record RecNo (1-based), First/Next/Prior/Last, Eof/Bof, fields
// by name, and the AfterOpen, AfterClose and AfterScroll events. A query (ADOQuery.h) fills it.
#include "FieldTypes.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace ortelan {

class TDataSet;

// A column of the dataset; reads the value of the dataset's current record.
class TField {
public:
    TField(TDataSet* owner, int index, QString name, TFieldType type, int size);

    [[nodiscard]] const QString& FieldName() const { return name_; }
    [[nodiscard]] TFieldType DataType() const { return type_; }
    [[nodiscard]] int Index() const { return index_; }
    // Characters a list shows by default (the column width in characters).
    [[nodiscard]] int DisplayWidth() const;
    [[nodiscard]] bool IsBlob() const { return type_ == ftBlob; }

    [[nodiscard]] bool IsNull() const;
    // The value as a variant: qint64 / quint64, double, QString, QDate, QTime, QDateTime or
    // QByteArray; an invalid QVariant for NULL.
    [[nodiscard]] QVariant Value() const;
    // The text as the lists show it: NULL as "", dates "dd.mm.yyyy", date-times
    // "dd.mm.yyyy h:nn:ss" (the time left out at midnight), decimals and doubles with a comma and
    // without trailing zeros. A blob gives "" (read it with AsBytes).
    [[nodiscard]] QString AsString() const;
    [[nodiscard]] QString DisplayText() const { return AsString(); }
    // NULL gives 0. A text that is no whole number throws EDatabaseError.
    [[nodiscard]] int AsInteger() const;
    [[nodiscard]] qint64 AsLargeInt() const;
    [[nodiscard]] double AsFloat() const;
    [[nodiscard]] bool AsBoolean() const;
    [[nodiscard]] QDateTime AsDateTime() const;
    [[nodiscard]] QByteArray AsBytes() const;

private:
    [[nodiscard]] const QVariant& Cell() const;

    TDataSet* owner_;
    int index_;
    QString name_;
    TFieldType type_;
    int size_;
};

// Formats a value the way AsString shows it (shared with tests and other readers).
[[nodiscard]] QString FormatFieldText(const QVariant& value, TFieldType type);

class TDataSet {
public:
    TDataSet();
    virtual ~TDataSet() noexcept;
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;

    // Events: called only when assigned. AfterOpen runs after the rows are in, then AfterScroll.
    std::function<void(TDataSet*)> AfterOpen;
    std::function<void(TDataSet*)> AfterClose;
    std::function<void(TDataSet*)> AfterScroll;

    virtual void Open();
    void Close();
    [[nodiscard]] bool Active() const { return active_; }
    void SetActive(bool v);

    // Throws EDatabaseError when the dataset is closed.
    [[nodiscard]] int RecordCount() const;
    [[nodiscard]] bool IsEmpty() const { return !active_ || rowCount_ == 0; }
    // The current record number (1-based); 0 when closed or empty.
    [[nodiscard]] int RecNo() const;
    // Moves to record n, limited to 1..RecordCount; nothing on an empty or closed dataset.
    void SetRecNo(int n);
    void First();
    void Next();
    void Prior();
    void Last();
    int MoveBy(int distance);
    // True past the last record, on an empty dataset, and when closed.
    [[nodiscard]] bool Eof() const { return !active_ || eof_; }
    [[nodiscard]] bool Bof() const { return !active_ || bof_; }

    [[nodiscard]] int FieldCount() const { return static_cast<int>(fields_.size()); }
    [[nodiscard]] TField* Fields(int i) const;
    // Throws EDatabaseError when there is no such field (Latin letter case ignored) or the dataset is closed.
    [[nodiscard]] TField* FieldByName(const QString& name) const;
    [[nodiscard]] TField* FindField(const QString& name) const;

    // For fillers: a column definition, then the cells row by row (columns × rows, row-major).
    struct Column {
        QString name;
        TFieldType type = ftString;
        int size = 0;
    };
    void SetData(std::vector<Column> columns, std::vector<QVariant> cells);

protected:
    // Fills columns and cells (via SetData); called by Open.
    virtual void InternalOpen() {}
    // Raises when closed.
    void CheckActive() const;

private:
    friend class TField;
    void Scrolled();

    std::vector<std::unique_ptr<TField>> fields_;
    std::vector<QVariant> cells_;
    int columnCount_ = 0;
    int rowCount_ = 0;
    int current_ = -1;
    bool active_ = false;
    bool eof_ = true;
    bool bof_ = true;
};

} // namespace ortelan
