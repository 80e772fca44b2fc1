#pragma once
// Named parameters of commands and queries: ':name' in the SQL text. Each parameter has a type
// (integer, string, binary...) set before its value, as the class library's parameters had; a
// parameter whose value was never set is sent as NULL. The same name may stand in several places.
#include "FieldTypes.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <vector>

namespace ortelan {

class TParameter {
public:
    QString Name;
    // ftUnknown: the type follows the value (integers, texts, bytes, doubles, dates).
    TFieldType DataType = ftUnknown;
    // An invalid (default) QVariant is NULL.
    QVariant Value;

    void SetInteger(qint64 v) { DataType = ftInteger; Value = v; }
    void SetString(const QString& v) { DataType = ftString; Value = v; }
    void SetBinary(const QByteArray& v) { DataType = ftBlob; Value = v; }
    void Clear() { Value = QVariant(); }
    [[nodiscard]] bool IsNull() const { return !Value.isValid() || Value.isNull(); }
};

class TParameters {
public:
    // Throws EDatabaseError when the statement has no parameter of that name (Latin case ignored).
    TParameter& ParamByName(const QString& name);
    [[nodiscard]] TParameter* FindParam(const QString& name);
    [[nodiscard]] int Count() const { return static_cast<int>(items_.size()); }
    TParameter& operator[](int i) { return items_.at(static_cast<size_t>(i)); }
    const TParameter& operator[](int i) const { return items_.at(static_cast<size_t>(i)); }
    void Clear() { items_.clear(); }

    // Replaces the list by these names, keeping type and value of names that stay.
    void Refresh(const std::vector<QString>& names);

private:
    std::vector<TParameter> items_;
};

// Sets the integer parameter Name of a statement (throws as ParamByName does).
inline void SetInt(TParameters& Params, const QString& Name, qint64 Value)
{
    Params.ParamByName(Name).SetInteger(Value);
}

// The SQL text as the driver receives it: each ':name' replaced by '?', and the parameter index of
// every '?' in order. Quoted literals ('...', "..."), backquoted names, comments and ':=' are left
// alone.
struct TParsedSQL {
    QString text;
    std::vector<QString> names;  // distinct names, in order of first appearance
    std::vector<int> markers;    // for each '?': index into names
};

[[nodiscard]] TParsedSQL ParseSQLParameters(const QString& sql);

} // namespace ortelan
