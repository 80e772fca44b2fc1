#include "WordImports.h"

#include "DbAccount.h"
#include "Digest.h"
#include "KvrUnit.h"
#include "platform/system/Cp1251.h"
#include "foundation/StrFuncs.h"
#include "platform/data/ADOQuery.h"
#include "platform/data/Transaction.h"
#include "platform/office/Word.h"
#include "platform/system/Dialogs.h"
#include "platform/system/SysErrLog.h"
#include "toolkit/ErrorText.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <chrono>
#include <climits>
#include <optional>
#include <thread>

namespace ortelan {
namespace {

const QString kPositionSql = QStringLiteral(R"(
    insert into discipline_to(id_faculty, session, gr_num, id_discipline, project, id_mark_type)
    values(:id_faculty, :session, :gr_num, :id_discipline, :project, :id_mark_type))");
const QString kAccountByLoginSql = QStringLiteral(R"(
    select id
    from accounts_list
    where lower(aname)=lower(:aname))");
// The widths of a table's text columns, as the schema of the connected database gives them.
const QString kColumnWidthsSql = QStringLiteral(R"(
    select column_name, character_maximum_length
    from information_schema.columns
    where table_schema = database() and table_name = :table_name and character_maximum_length is not null)");

// What a row whose account could not be made shows in its password cell.
const QString kNoAccountMark = QStringLiteral("учётная запись не создана");
constexpr int kRed = 255;
// Semester 99 marks the rows of an academic difference in the marks list: a position there would be
// taken for one. The position dialog takes the same range.
constexpr int kFirstSemester = 1;
constexpr int kLastSemester = 98;

// Where the failures of the imports are logged; the office's and the driver's own words go to
// "sys_err.log", the user gets UserErrorText's sentence.
const QString kWhere = QStringLiteral("WordImport");

// Curriculum cells lose every control character and the space at both ends.
TCharArray CurriculumTrimSet()
{
    TCharArray set;
    for (ushort c = 1; c <= 32; ++c)
        set.append(QChar(c));
    return set;
}

// Student cells lose the space, the line breaks and the end-of-cell mark at both ends.
TCharArray StudentTrimSet()
{
    return {QChar(' '), QChar('\n'), QChar('\r'), QChar(kCellEndChar)};
}

// A cell's text as it enters the system: limited to code page 1251, trimmed by the given set.
QString CellText(const WordTable& table, int row, int column, const TCharArray& trim)
{
    return TrimChars(LimitToCp1251(table.Cell(row, column).Range().Text()), trim);
}

// The one document an import works on, with its own Word: closed on every way out, saved only when
// asked.
class ImportDocument {
public:
    ImportDocument() = default;
    ImportDocument(const ImportDocument&) = delete;
    ImportDocument& operator=(const ImportDocument&) = delete;
    ~ImportDocument() { Quit(); }

    // Asks for the file, starts Word and opens it. False when the user cancelled or it failed (the
    // failure has been shown).
    bool Open()
    {
        const QString path = Dialogs().OpenFileName(QString(), {});
        if (path.isEmpty())
            return false;
        try {
            m_word.emplace(WordApplication::Create());
        } catch (const std::exception& e) {
            Dialogs().ShowMessage(QStringLiteral("Ошибка при запуске Word: ") + UserErrorText(e, kWhere));
            return false;
        }
        try {
            m_doc.emplace(m_word->Documents().Open(path));
        } catch (const std::exception& e) {
            Dialogs().ShowMessage(QStringLiteral("Ошибка при открытии файла: ") + UserErrorText(e, kWhere));
            Quit();
            return false;
        }
        return true;
    }

    [[nodiscard]] WordTable FirstTable() const { return m_doc->Tables().Item(1); }
    void Save() const { m_doc->Save(); }

    void Quit() noexcept
    {
        if (!m_word)
            return;
        try {
            m_word->Quit();
        } catch (const std::exception& e) {
            try {
                AppendSysErrLog(kWhere, UserErrorText(e, kWhere));
            } catch (...) {
            }
        } catch (...) {
            // A stopped office has closed the document already.
        }
        m_doc.reset();
        m_word.reset();
    }

private:
    std::optional<WordApplication> m_word;
    std::optional<WordDocument> m_doc;
};

// The whole number a cell holds: an optional sign and decimal digits, from Min to Max; none otherwise.
std::optional<int> WholeNumberOf(const QString& Text, int Min, int Max)
{
    static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]{1,18}$"));
    if (!digits.match(Text).hasMatch())
        return std::nullopt;
    const qlonglong n = Text.toLongLong();
    if (n < Min || n > Max)
        return std::nullopt;
    return static_cast<int>(n);
}

// The checks of one row's cells, made before anything of the row is stored. Each refused cell is kept
// with the reason, named by its column's caption, so that the row can be marked and told about.
class RowChecks {
public:
    explicit RowChecks(TADOQuery& Query) : m_query(Query) {}

    // A whole number from Min to Max; an empty cell is NULL where Optional, refused otherwise.
    QVariant Number(int Column, const QString& Caption, const QString& Text, bool Optional, int Min = INT_MIN,
                    int Max = INT_MAX)
    {
        if (Text.isEmpty()) {
            if (!Optional)
                Refuse(Column, QStringLiteral("Ячейка «%1» пуста, а нужно целое число.").arg(Caption));
            return QVariant();
        }
        const std::optional<int> n = WholeNumberOf(Text, Min, Max);
        if (!n) {
            Refuse(Column, Min == INT_MIN && Max == INT_MAX
                               ? QStringLiteral("В ячейке «%1» записано «%2», а нужно целое число.").arg(Caption, Text)
                               : QStringLiteral("В ячейке «%1» записано «%2», а нужно целое число от %3 до %4.")
                                     .arg(Caption, Text)
                                     .arg(Min)
                                     .arg(Max));
            return QVariant();
        }
        return QVariant(*n);
    }

    // Text fits Table.Column as the schema gives its width (a column without one takes any text).
    void Fits(int Column, const QString& Caption, const QString& Text, const QString& Table, const QString& Field)
    {
        const int width = Width(Table, Field);
        if (width > 0 && Text.size() > width)
            Refuse(Column, QStringLiteral("В ячейке «%1» записано %2 знаков, а умещается не больше %3.")
                               .arg(Caption)
                               .arg(Text.size())
                               .arg(width));
    }

    void Refuse(int Column, const QString& Reason)
    {
        if (!m_columns.contains(Column))
            m_columns << Column;
        if (m_reason.isEmpty())
            m_reason = Reason;
    }

    [[nodiscard]] bool Passed() const { return m_columns.isEmpty(); }
    // The first refusal's reason.
    [[nodiscard]] const QString& Reason() const { return m_reason; }

    // The refused cells turn red in the document, as unknown names do.
    void MarkRed(const WordTable& Table, int Row) const
    {
        for (int column : m_columns)
            Table.Cell(Row, column).Range().Font().SetColor(kRed);
    }

    void Clear()
    {
        m_columns.clear();
        m_reason.clear();
    }

private:
    int Width(const QString& Table, const QString& Field)
    {
        auto it = m_widths.find(Table);
        if (it == m_widths.end()) {
            QHash<QString, int> widths;
            m_query.Close();
            m_query.SetSQL(kColumnWidthsSql);
            m_query.Parameters.ParamByName(QStringLiteral("table_name")).SetString(Table);
            m_query.Open();
            for (m_query.First(); !m_query.Eof(); m_query.Next())
                widths.insert(m_query.Fields(0)->AsString().toLower(), m_query.Fields(1)->AsInteger());
            m_query.Close();
            it = m_widths.insert(Table, widths);
        }
        return it->value(Field.toLower(), 0);
    }

    TADOQuery& m_query;
    QHash<QString, QHash<QString, int>> m_widths; // read once per table and import
    QList<int> m_columns;
    QString m_reason;
};

// The id of the first row of a one-parameter lookup; 0 when there is none.
int LookUpId(TADOQuery& query, const QString& sql, const QString& param, const QString& value)
{
    query.Close();
    query.SetSQL(sql);
    query.Parameters.ParamByName(param).SetString(value);
    query.Open();
    return query.IsEmpty() ? 0 : query.FieldByName(QStringLiteral("id"))->AsInteger();
}

QString Quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString RowList(const QList<int>& rows)
{
    QStringList parts;
    for (int row : rows)
        parts << QString::number(row);
    return parts.join(QStringLiteral(", "));
}

// The full name with every run of blanks cut to one.
QString SingleSpaced(QString name)
{
    for (qsizetype at = name.indexOf(QStringLiteral("  ")); at >= 0; at = name.indexOf(QStringLiteral("  ")))
        name.remove(at, 1);
    return name;
}

// The Latin initials of the name's first three words; letters without a Latin stand-in add nothing.
QString LoginInitials(const QString& fullName)
{
    QString initials;
    for (int field = 1; field <= 3; ++field) {
        const QString word = GetField(fullName, QStringLiteral(" "), field);
        if (!word.isEmpty())
            initials += TranslitChar(word.at(0));
    }
    return initials;
}

// initials + number, or with the next number that no account uses in any letter case.
QString FreeLogin(TADOQuery& query, const QString& initials, int number)
{
    for (;; ++number) {
        const QString login = initials + QString::number(number);
        if (LookUpId(query, kAccountByLoginSql, QStringLiteral("aname"), login) == 0)
            return login;
    }
}

} // namespace

void ImportCurriculumFromWord(TADOConnection& Conn, bool CheckOnly)
{
    ImportDocument document;
    if (!document.Open())
        return;

    TADOQuery query(&Conn);
    TADOCommand position(&Conn);
    TADOCommand discipline(&Conn);
    const WordTable table = document.FirstTable();
    const int rowCount = table.Rows().Count();
    const TCharArray trim = CurriculumTrimSet();
    RowChecks checks(query);

    position.SetCommandText(kPositionSql);
    discipline.SetCommandText(QStringLiteral(R"(
        insert into disciplines(dname)
        values(:dname))"));
    for (int row = 2; row <= rowCount; ++row) {
        try {
            // Every cell is checked before anything of the row is stored: a refused row adds no
            // discipline either.
            checks.Clear();
            const QVariant faculty =
                checks.Number(1, QStringLiteral("Специальность"), CellText(table, row, 1, trim), false);
            const QVariant session = checks.Number(2, QStringLiteral("Семестр"), CellText(table, row, 2, trim), false,
                                                   kFirstSemester, kLastSemester);
            const QVariant group = checks.Number(3, QStringLiteral("Группа"), CellText(table, row, 3, trim), true);

            const QString dname = CellText(table, row, 4, trim);
            if (dname.isEmpty())
                checks.Refuse(4, QStringLiteral("Ячейка «Дисциплина» пуста."));
            checks.Fits(4, QStringLiteral("Дисциплина"), dname, QStringLiteral("disciplines"), QStringLiteral("dname"));
            int disciplineId = LookUpId(query, QStringLiteral(R"(
                select id
                from disciplines
                where Lower(dname)=:dname)"),
                                        QStringLiteral("dname"), dname.toLower());

            // The column is a small integer: a flag, 1 for a course project.
            const QVariant project =
                checks.Number(5, QStringLiteral("Курсовой проект"), CellText(table, row, 5, trim), true, -128, 127);

            const QString mname = CellText(table, row, 6, trim);
            const int markTypeId = LookUpId(query, QStringLiteral(R"(
                select id
                from mark_types
                where Lower(mname)=:mname)"),
                                            QStringLiteral("mname"), mname.toLower());
            if (markTypeId == 0)
                checks.Refuse(6, mname.isEmpty() ? QStringLiteral("Ячейка «Форма контроля» пуста.")
                                                 : QStringLiteral("Форма контроля «%1» не найдена.").arg(mname));

            if (CheckOnly) {
                // Check mode marks what the real import would refuse, and the disciplines it would add.
                if (disciplineId == 0)
                    checks.Refuse(4, QString());
                checks.MarkRed(table, row);
            } else if (!checks.Passed()) {
                checks.MarkRed(table, row);
                Dialogs().ShowMessage(QStringLiteral("Ошибка при импорте данных (строка %1): ").arg(row)
                                      + checks.Reason());
                break;
            } else {
                // The row's new discipline, its id read back and the position are one transaction: a lost
                // connection never leaves a discipline without its position, nor a position under id 0.
                RunTransaction(Conn, [&](TADOConnection& C) {
                int id = disciplineId;
                if (id == 0) {
                    discipline.Parameters.ParamByName(QStringLiteral("dname")).SetString(dname);
                    discipline.Execute();
                    id = LastInsertId(C);
                }
                TParameters& p = position.Parameters;
                p.ParamByName(QStringLiteral("id_faculty")).SetInteger(faculty.toInt());
                p.ParamByName(QStringLiteral("session")).SetInteger(session.toInt());
                TParameter& grNum = p.ParamByName(QStringLiteral("gr_num"));
                grNum.DataType = ftInteger;
                grNum.Value = group;
                p.ParamByName(QStringLiteral("id_discipline")).SetInteger(id);
                TParameter& flag = p.ParamByName(QStringLiteral("project"));
                flag.DataType = ftInteger;
                flag.Value = project;
                p.ParamByName(QStringLiteral("id_mark_type")).SetInteger(markTypeId);
                position.Execute();
                });
            }

            // Spaces the rows out for the server, as the import always has.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        } catch (const std::exception& e) {
            Dialogs().ShowMessage(QStringLiteral("Ошибка при импорте данных (строка %1): ").arg(row)
                                  + UserErrorText(e, kWhere) + QStringLiteral("\n\r") + QStringLiteral("Строка запроса: ")
                                  + kPositionSql.simplified());
            break;
        }
    }

    document.Save();
    document.Quit();
}

void ImportStudentsFromWord(TADOConnection& Conn)
{
    ImportDocument document;
    if (!document.Open())
        return;

    TADOQuery query(&Conn);
    TADOCommand command(&Conn);
    TADOCommand membership(&Conn);
    const WordTable table = document.FirstTable();
    const int rowCount = table.Rows().Count();
    const TCharArray trim = StudentTrimSet();

    query.SetSQL(QStringLiteral(R"(
        select Max(id)
        from accounts_list)"));
    query.Open();
    const int maxId = query.Fields(0)->IsNull() ? 0 : query.Fields(0)->AsInteger();

    QList<int> noAccount;  // rows whose new account could not be made: nothing of them stored
    QList<int> incomplete; // rows that an error stopped otherwise
    bool allMarked = true;
    RowChecks checks(query);
    for (int row = 2; row <= rowCount; ++row) {
        int accountId = 0;
        bool creating = false;
        try {
            // A text longer than its column refuses the row before anything of it is stored.
            checks.Clear();
            const QString name = SingleSpaced(CellText(table, row, 2, trim));
            const QString nameFields[] = {QStringLiteral("last_name"), QStringLiteral("first_name"),
                                          QStringLiteral("middle_name")};
            for (int field = 1; field <= 3; ++field)
                checks.Fits(2, QStringLiteral("ФИО"), GetField(name, QStringLiteral(" "), field),
                            QStringLiteral("accounts_info"), nameFields[field - 1]);
            checks.Fits(3, QStringLiteral("Город"), CellText(table, row, 3, trim), QStringLiteral("dealership"),
                        QStringLiteral("city"));
            checks.Fits(4, QStringLiteral("Адрес"), CellText(table, row, 4, trim), QStringLiteral("accounts_info"),
                        QStringLiteral("home_address"));
            checks.Fits(5, QStringLiteral("Телефоны"), CellText(table, row, 5, trim), QStringLiteral("accounts_info"),
                        QStringLiteral("phones"));
            checks.Fits(6, QStringLiteral("Договор"), CellText(table, row, 6, trim), QStringLiteral("accounts_info"),
                        QStringLiteral("contract"));
            if (!checks.Passed()) {
                checks.MarkRed(table, row);
                Dialogs().ShowMessage(QStringLiteral("Строка %1: ").arg(row) + checks.Reason()
                                      + QStringLiteral(" Строка пропущена."));
                continue;
            }

            const QString login = CellText(table, row, 7, trim);
            int existingId = 0;
            QString newLogin;
            QString password;
            if (!login.isEmpty()) {
                existingId = LookUpId(query, kAccountByLoginSql, QStringLiteral("aname"), login);
                if (existingId == 0) {
                    Dialogs().ShowMessage(QStringLiteral("Не найден логин ") + Quoted(login)
                                          + QStringLiteral(". Строка пропущена."));
                    continue;
                }
            } else {
                creating = true;
                // Both cells must be there before the account is made: it is handed out through them.
                (void)table.Cell(row, 7).Range();
                (void)table.Cell(row, 8).Range();
                const QString fullName = SingleSpaced(CellText(table, row, 2, trim));
                newLogin = FreeLogin(query, LoginInitials(fullName), maxId + 10000 + row - 1);
                password = RandomPassword();
            }

            const QString city = CellText(table, row, 3, trim);
            const int foundCityId = LookUpId(query, QStringLiteral(R"(
                select id
                from dealership
                where Lower(city)=Lower(:t))"),
                                             QStringLiteral("t"), city);
            if (foundCityId == 0)
                Dialogs().ShowMessage(QStringLiteral("Не найдено РИА ") + Quoted(city));
            const QString group = CellText(table, row, 1, trim);
            const int groupId = LookUpId(query, QStringLiteral(R"(
                select id
                from groups
                where Lower(gname)=Lower(:t))"),
                                         QStringLiteral("t"), group);
            if (groupId == 0)
                Dialogs().ShowMessage(QStringLiteral("Не найдена группа ") + Quoted(group));

            // The row's account, city, personal data and membership are one transaction: a lost connection
            // never leaves a login without its person, nor rows under id 0; the whole row runs again.
            int storedId = 0;
            RunTransaction(Conn, [&](TADOConnection& C) {
                int account = existingId;
                if (creating) {
                    command.SetCommandText(QStringLiteral(R"(
                    insert into accounts_list(aname, apsw, id_priv)
                    values(:aname, :apsw, 4))"));
                    command.Parameters.ParamByName(QStringLiteral("aname")).SetString(newLogin);
                    command.Parameters.ParamByName(QStringLiteral("apsw")).SetString(PasswordStorageHash(password));
                    command.Execute();
                    account = LastInsertId(C);
                }
                int cityId = foundCityId;
                if (cityId == 0) {
                    command.SetCommandText(QStringLiteral(R"(
                    insert into dealership(city)
                    values(:t))"));
                    command.Parameters.ParamByName(QStringLiteral("t")).SetString(city);
                    command.Execute();
                    cityId = LastInsertId(C);
                }

                const QString fullName = SingleSpaced(CellText(table, row, 2, trim));
                command.SetCommandText(QStringLiteral(R"(
                insert into accounts_info(id_account, last_name, first_name, middle_name, home_address, phones,
                    id_dealership, contract)
                values(:id_account, :last_name, :first_name, :middle_name, :home_address, :phones, :id_dealership,
                    :contract))"));
                TParameters& p = command.Parameters;
                p.ParamByName(QStringLiteral("id_account")).SetInteger(account);
                p.ParamByName(QStringLiteral("last_name")).SetString(GetField(fullName, QStringLiteral(" "), 1));
                p.ParamByName(QStringLiteral("first_name")).SetString(GetField(fullName, QStringLiteral(" "), 2));
                p.ParamByName(QStringLiteral("middle_name")).SetString(GetField(fullName, QStringLiteral(" "), 3));
                p.ParamByName(QStringLiteral("home_address")).SetString(CellText(table, row, 4, trim));
                p.ParamByName(QStringLiteral("phones")).SetString(CellText(table, row, 5, trim));
                p.ParamByName(QStringLiteral("contract")).SetString(CellText(table, row, 6, trim));
                TParameter& dealership = p.ParamByName(QStringLiteral("id_dealership"));
                dealership.DataType = ftInteger;
                dealership.Value = cityId >= 1 ? QVariant(cityId) : QVariant();
                command.Execute();

                membership.SetCommandText(QStringLiteral(R"(
                insert into group_struct(id_account, id_group)
                values(:id_account, :id_group))"));
                membership.Parameters.ParamByName(QStringLiteral("id_account")).SetInteger(account);
                membership.Parameters.ParamByName(QStringLiteral("id_group")).SetInteger(groupId);
                membership.Execute();
                storedId = account;
            });
            accountId = storedId;
            if (creating) {
                // Only an account that exists is handed out.
                WordRange loginCell = table.Cell(row, 7).Range();
                WordRange passwordCell = table.Cell(row, 8).Range();
                const bool wasMarked = CellText(table, row, 8, trim) == kNoAccountMark;
                loginCell.SetText(newLogin);
                passwordCell.SetText(password);
                if (wasMarked) // by an earlier run that could not make this account
                    passwordCell.Font().SetColor(kWordAutomaticColor);
            }
        } catch (const std::exception& e) {
            AppendSysErrLog(QStringLiteral("ImportStudentsFromWord"),
                            QStringLiteral("строка %1: ").arg(row) + UserErrorText(e, kWhere));
            if (accountId != 0 || !creating) {
                incomplete << row;
                continue;
            }
            noAccount << row;
            try {
                WordRange mark = table.Cell(row, 8).Range();
                mark.SetText(kNoAccountMark);
                mark.Font().SetColor(kRed);
            } catch (const std::exception& markFailure) {
                allMarked = false;
                AppendSysErrLog(QStringLiteral("ImportStudentsFromWord"),
                                QStringLiteral("строка %1: ").arg(row) + UserErrorText(markFailure, kWhere));
            }
        }
    }

    document.Save();
    document.Quit();

    QStringList closing;
    if (!noAccount.isEmpty())
        closing << QStringLiteral("Не созданы учётные записи: %1 (строки %2). Логины и пароли им не выданы")
                           .arg(noAccount.size())
                           .arg(RowList(noAccount))
                       + (allMarked ? QStringLiteral(", строки отмечены в документе.") : QStringLiteral("."));
    if (!incomplete.isEmpty())
        closing << QStringLiteral("Данные студентов сохранены не полностью: %1 (строки %2).")
                       .arg(incomplete.size())
                       .arg(RowList(incomplete));
    if (!closing.isEmpty())
        Dialogs().ShowMessage(closing.join(QStringLiteral("\r")));
}

} // namespace ortelan
