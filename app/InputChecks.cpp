#include "InputChecks.h"

#include "StaffForm.h"

#include "platform/data/ADOQuery.h"
#include "platform/system/Dialogs.h"
#include "platform/system/SysErrLog.h"

#include <QRegularExpression>

#include <map>

namespace ortelan {

namespace {

// Column lengths per table (lower-case names), read once: the schema does not change under a running
// program, and every dialog's OK would otherwise ask the server again.
std::map<QString, std::map<QString, int>>& WidthCache()
{
    static std::map<QString, std::map<QString, int>> cache;
    return cache;
}

// The lengths of Table's text columns; empty (and not kept) when the schema could not be read, so a
// later check asks again once the server answers.
const std::map<QString, int>* TableWidths(TADOConnection& Conn, const QString& Table)
{
    const QString table = Table.toLower();
    auto& cache = WidthCache();
    if (const auto it = cache.find(table); it != cache.end())
        return &it->second;
    std::map<QString, int> widths;
    try {
        TADOQuery query(&Conn);
        query.SetSQL(QStringLiteral(R"(SELECT COLUMN_NAME, CHARACTER_MAXIMUM_LENGTH
FROM information_schema.COLUMNS
WHERE TABLE_SCHEMA = DATABASE() AND LOWER(TABLE_NAME) = :table_name)"));
        query.Parameters.ParamByName(QStringLiteral("table_name")).SetString(table);
        query.Open();
        for (query.First(); !query.Eof(); query.Next()) {
            const TField* length = query.FieldByName(QStringLiteral("CHARACTER_MAXIMUM_LENGTH"));
            widths[query.FieldByName(QStringLiteral("COLUMN_NAME"))->AsString().toLower()] =
                length->IsNull() ? 0 : length->AsInteger();
        }
    } catch (const std::exception& e) {
        AppendSysErrLog(QStringLiteral("TInputChecks"), QString::fromUtf8(e.what()));
        return nullptr;
    }
    if (widths.empty())
        return nullptr;
    return &cache.emplace(table, std::move(widths)).first->second;
}

} // namespace

std::optional<int> WholeNumberOf(const QString& Text)
{
    static const QRegularExpression kWhole(QStringLiteral(R"(^[+-]?[0-9]+$)"));
    // Blanks around the number are how it was typed or pasted, not part of it.
    const QString number = Text.trimmed();
    if (!kWhole.match(number).hasMatch())
        return std::nullopt;
    bool ok = false;
    const int value = number.toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

std::optional<QDate> DateOf(const QString& Text)
{
    static const QRegularExpression kDate(QStringLiteral(R"(^([0-9]{1,2})\.([0-9]{1,2})\.([0-9]{4})$)"));
    const QRegularExpressionMatch m = kDate.match(Text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

int ColumnLength(TADOConnection& Conn, const QString& Table, const QString& Column)
{
    const std::map<QString, int>* widths = TableWidths(Conn, Table);
    if (!widths)
        return 0;
    const auto it = widths->find(Column.toLower());
    return it == widths->end() ? 0 : it->second;
}

void TInputChecks::Fail(const QString& Message)
{
    if (FFailure.isEmpty())
        FFailure = Message;
}

TInputChecks& TInputChecks::Required(const QString& Field, const QString& Text)
{
    if (Text.trimmed().isEmpty())
        Fail(QStringLiteral("Не заполнено поле \"%1\".").arg(Field));
    return *this;
}

TInputChecks& TInputChecks::FitsColumn(const QString& Field, const QString& Text, const QString& Table,
                                       const QString& Column)
{
    if (!Passed() || Text.isEmpty())
        return *this;
    const int limit = ColumnLength(FConn, Table, Column);
    const auto length = static_cast<int>(Text.toUcs4().size());
    if (limit > 0 && length > limit)
        Fail(QStringLiteral("Поле \"%1\" вмещает не более %2 знаков, введено %3.").arg(Field).arg(limit).arg(length));
    return *this;
}

TInputChecks& TInputChecks::WholeNumber(const QString& Field, const QString& Text, int Min, int Max)
{
    if (Text.isEmpty())
        return *this;
    const std::optional<int> value = WholeNumberOf(Text);
    if (value && *value >= Min && *value <= Max)
        return *this;
    if (Min == INT_MIN && Max == INT_MAX)
        Fail(QStringLiteral("В поле \"%1\" должно быть целое число.").arg(Field));
    else if (Max == INT_MAX)
        Fail(QStringLiteral("В поле \"%1\" должно быть целое число не меньше %2.").arg(Field).arg(Min));
    else
        Fail(QStringLiteral("В поле \"%1\" должно быть целое число от %2 до %3.").arg(Field).arg(Min).arg(Max));
    return *this;
}

TInputChecks& TInputChecks::Date(const QString& Field, const QString& Text)
{
    if (!Text.isEmpty() && !DateOf(Text))
        Fail(QStringLiteral("В поле \"%1\" должна быть дата в виде ДД.ММ.ГГГГ.").arg(Field));
    return *this;
}

TInputChecks& TInputChecks::Chosen(const QString& Field, int Value)
{
    if (Value == 0)
        Fail(QStringLiteral("Не выбрано значение в поле \"%1\".").arg(Field));
    return *this;
}

TInputChecks& TInputChecks::Expect(bool Ok, const QString& Message)
{
    if (!Ok)
        Fail(Message);
    return *this;
}

bool TInputChecks::Refuse(TRgnObject* Dialog) const
{
    if (Passed())
        return false;
    Dialogs().ShowMessage(FFailure + QStringLiteral("\r") + NothingSavedText());
    KeepDialogOpen(Dialog);
    return true;
}

} // namespace ortelan
