#include "WordImports.h"

#include "DbAccount.h"
#include "Digest.h"
#include "KvrUnit.h"
#include "foundation/Cp1251.h"
#include "foundation/StrFuncs.h"
#include "platform/data/ADOQuery.h"
#include "platform/office/Word.h"
#include "platform/system/Dialogs.h"
#include "toolkit/SysErrLog.h"
#include "toolkit/ErrorText.h"

#include <QStringList>

#include <chrono>
#include <optional>
#include <thread>

namespace ortelan {
namespace {

const QString kPositionSql = QStringLiteral(
    "insert into discipline_to(id_faculty, session, gr_num, id_discipline, project, id_mark_type) "
    "values(:id_faculty, :session, :gr_num, :id_discipline, :project, :id_mark_type)");
const QString kAccountByLoginSql = QStringLiteral("select id from accounts_list where lower(aname)=lower(:aname)");

// What a row whose account could not be made shows in its password cell.
const QString kNoAccountMark = QStringLiteral("учётная запись не создана");
constexpr int kRed = 255;

// The text of a failure, to show; the office's and the driver's own words go to "sys_err.log".
QString Text(const std::exception& e)
{
    return UserErrorText(e, QStringLiteral("WordImport"));
}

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
            Dialogs().ShowMessage(QStringLiteral("Ошибка при запуске Word: ") + Text(e));
            return false;
        }
        try {
            m_doc.emplace(m_word->Documents().Open(path));
        } catch (const std::exception& e) {
            Dialogs().ShowMessage(QStringLiteral("Ошибка при открытии файла: ") + Text(e));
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
                AppendSysErrLog(QStringLiteral("WordImport"), Text(e));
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

// An integer parameter from a cell's text: empty gives NULL when allowed; a text that is no whole
// number fails when the statement runs.
void SetIntegerText(TParameter& p, const QString& text, bool emptyIsNull)
{
    p.DataType = ftInteger;
    p.Value = emptyIsNull && text.isEmpty() ? QVariant() : QVariant(text);
}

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

    position.SetCommandText(kPositionSql);
    discipline.SetCommandText(QStringLiteral("insert into disciplines(dname) values(:dname)"));
    for (int row = 2; row <= rowCount; ++row) {
        try {
            TParameters& p = position.Parameters;
            SetIntegerText(p.ParamByName(QStringLiteral("id_faculty")), CellText(table, row, 1, trim), false);
            SetIntegerText(p.ParamByName(QStringLiteral("session")), CellText(table, row, 2, trim), false);
            SetIntegerText(p.ParamByName(QStringLiteral("gr_num")), CellText(table, row, 3, trim), true);

            const QString dname = CellText(table, row, 4, trim);
            int disciplineId = LookUpId(query, QStringLiteral("select id from disciplines where Lower(dname)=:dname"),
                                        QStringLiteral("dname"), dname.toLower());
            if (disciplineId == 0) {
                if (CheckOnly) {
                    table.Cell(row, 4).Range().Font().SetColor(kRed);
                } else {
                    discipline.Parameters.ParamByName(QStringLiteral("dname")).SetString(dname);
                    discipline.Execute();
                    disciplineId = LastInsertId(Conn);
                }
            }

            SetIntegerText(p.ParamByName(QStringLiteral("project")), CellText(table, row, 5, trim), true);

            const int markTypeId =
                LookUpId(query, QStringLiteral("select id from mark_types where Lower(mname)=:mname"),
                         QStringLiteral("mname"), CellText(table, row, 6, trim).toLower());
            if (markTypeId == 0 && CheckOnly)
                table.Cell(row, 6).Range().Font().SetColor(kRed);

            p.ParamByName(QStringLiteral("id_discipline")).SetInteger(disciplineId);
            p.ParamByName(QStringLiteral("id_mark_type")).SetInteger(markTypeId);
            if (!CheckOnly)
                position.Execute();

            // Spaces the rows out for the server, as the import always has.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        } catch (const std::exception& e) {
            Dialogs().ShowMessage(QStringLiteral("Ошибка при импорте данных (строка %1): ").arg(row) + Text(e)
                                  + QStringLiteral("\n\r") + QStringLiteral("Строка запроса: ") + kPositionSql);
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

    query.SetSQL(QStringLiteral("select Max(id) from accounts_list"));
    query.Open();
    const int maxId = query.Fields(0)->IsNull() ? 0 : query.Fields(0)->AsInteger();

    QList<int> noAccount;  // rows whose new account could not be made: nothing of them stored
    QList<int> incomplete; // rows that an error stopped otherwise
    bool allMarked = true;
    for (int row = 2; row <= rowCount; ++row) {
        int accountId = 0;
        bool creating = false;
        try {
            const QString login = CellText(table, row, 7, trim);
            if (!login.isEmpty()) {
                accountId = LookUpId(query, kAccountByLoginSql, QStringLiteral("aname"), login);
                if (accountId == 0) {
                    Dialogs().ShowMessage(QStringLiteral("Не найден логин ") + Quoted(login)
                                          + QStringLiteral(". Строка пропущена."));
                    continue;
                }
            } else {
                creating = true;
                // Both cells must be there before the account is made: it is handed out through them.
                WordRange loginCell = table.Cell(row, 7).Range();
                WordRange passwordCell = table.Cell(row, 8).Range();
                const bool wasMarked = CellText(table, row, 8, trim) == kNoAccountMark;
                const QString fullName = SingleSpaced(CellText(table, row, 2, trim));
                const QString newLogin = FreeLogin(query, LoginInitials(fullName), maxId + 10000 + row - 1);
                const QString password = RandomPassword();
                command.SetCommandText(
                    QStringLiteral("insert into accounts_list(aname, apsw, id_priv) values(:aname, :apsw, 4)"));
                command.Parameters.ParamByName(QStringLiteral("aname")).SetString(newLogin);
                command.Parameters.ParamByName(QStringLiteral("apsw")).SetString(PasswordStorageHash(password));
                command.Execute();
                accountId = LastInsertId(Conn);
                // Only an account that exists is handed out.
                loginCell.SetText(newLogin);
                passwordCell.SetText(password);
                if (wasMarked) // by an earlier run that could not make this account
                    passwordCell.Font().SetColor(kWordAutomaticColor);
            }

            const QString city = CellText(table, row, 3, trim);
            int cityId = LookUpId(query, QStringLiteral("select id from dealership where Lower(city)=Lower(:t)"),
                                  QStringLiteral("t"), city);
            if (cityId == 0) {
                Dialogs().ShowMessage(QStringLiteral("Не найдено РИА ") + Quoted(city));
                command.SetCommandText(QStringLiteral("insert into dealership(city) values(:t)"));
                command.Parameters.ParamByName(QStringLiteral("t")).SetString(city);
                command.Execute();
                cityId = LastInsertId(Conn);
            }

            const QString fullName = SingleSpaced(CellText(table, row, 2, trim));
            command.SetCommandText(QStringLiteral(
                "insert into accounts_info(id_account, last_name, first_name, middle_name, home_address, phones, "
                "id_dealership, contract) values(:id_account, :last_name, :first_name, :middle_name, :home_address, "
                ":phones, :id_dealership, :contract)"));
            TParameters& p = command.Parameters;
            p.ParamByName(QStringLiteral("id_account")).SetInteger(accountId);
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

            membership.SetCommandText(
                QStringLiteral("insert into group_struct(id_account, id_group) values(:id_account, :id_group)"));
            membership.Parameters.ParamByName(QStringLiteral("id_account")).SetInteger(accountId);
            const QString group = CellText(table, row, 1, trim);
            const int groupId = LookUpId(query, QStringLiteral("select id from groups where Lower(gname)=Lower(:t)"),
                                         QStringLiteral("t"), group);
            if (groupId == 0)
                Dialogs().ShowMessage(QStringLiteral("Не найдена группа ") + Quoted(group));
            membership.Parameters.ParamByName(QStringLiteral("id_group")).SetInteger(groupId);
            membership.Execute();
        } catch (const std::exception& e) {
            AppendSysErrLog(QStringLiteral("ImportStudentsFromWord"),
                            QStringLiteral("строка %1: ").arg(row) + Text(e));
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
                                QStringLiteral("строка %1: ").arg(row) + Text(markFailure));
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
