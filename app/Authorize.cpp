#include "Authorize.h"

#include "AppState.h"
#include "engine/kvr_objects.h"
#include "platform/data/ADOQuery.h"
#include "platform/system/Dialogs.h"
#include "platform/system/SecretSettings.h"
#include "platform/system/SysErrLog.h"
#include "toolkit/ErrorText.h"

#include <exception>
#include <optional>

namespace ortelan {
namespace {

// The user line: a missing middle name leaves the others; no name at all (no accounts_info row) leaves
// the privilege note alone.
const QString kAuthorizeSql = QStringLiteral(R"(
    select al.id, apsw, is_active, id_priv, lock_cause, priv_name, priv_note,
        Concat(NULLIF(CONCAT_WS(' ', last_name, first_name, middle_name), ''), ', ', priv_note) as info, g.gname,
        ses_num(al.id) as snum
    from accounts_list al
    left join privileges p on al.id_priv = p.id
    left join accounts_info ai on al.id = ai.id_account
    left join group_struct gs on gs.id_account=al.id
    left join groups g on gs.id_group=g.id
    where Lower(al.aname)=Lower(:aname))");

// The privilege id of student accounts.
constexpr int kStudentPrivilege = 4;

enum class TAccountKind { Missing, Student, Other };

TAccountKind AccountKind(TADOConnection& Conn, int id)
{
    TADOQuery q;
    q.SetConnection(&Conn);
    q.SetSQL(QStringLiteral(R"(
        select id_priv
        from accounts_list
        where id=:id)"));
    q.Parameters.ParamByName("id").SetInteger(id);
    q.Open();
    if (q.IsEmpty())
        return TAccountKind::Missing;
    const TField* priv = q.FieldByName("id_priv");
    return !priv->IsNull() && priv->AsInteger() == kStudentPrivilege ? TAccountKind::Student : TAccountKind::Other;
}

// The account number after "/id=", blanks around it allowed; nothing when it is no whole number.
std::optional<int> AccountNumber(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

} // namespace

QString Authorize(TADOConnection& Conn, const QString& Login, const QString& Password)
{
    LockCause = QStringLiteral("[не указана]");
    UserInfo.clear();

    QString login = Login.toLower();
    std::optional<QString> requestedId;
    const auto mark = login.indexOf(QLatin1String("/id="));
    if (mark >= 0) {
        requestedId = login.mid(mark + 4);
        login = login.left(mark);
    }

    try {
        TADOQuery q;
        q.SetConnection(&Conn);
        q.SetSQL(kAuthorizeSql);
        q.Parameters.ParamByName("aname").SetString(login);
        q.Open();
        if (q.IsEmpty())
            return AUTH_NOUSER;
        q.First();

        // The number after "/id=" is read before the password, whatever the role.
        const bool asOther = requestedId.has_value();
        const std::optional<int> asId = asOther ? AccountNumber(*requestedId) : std::optional<int>(0);
        if (!asId)
            return AUTH_BADID;

        // The stored value is a salted slow hash: it is checked by its own verify call.
        if (!PasswordMatches(q.FieldByName("apsw")->AsString(), Password))
            return AUTH_NOPSW;
        if (q.FieldByName("is_active")->AsInteger() != 1) {
            LockCause = q.FieldByName("lock_cause")->AsString();
            return AUTH_LOCK;
        }

        QString result = q.FieldByName("priv_name")->AsString();
        if (asOther && result == QLatin1String("ADM")) {
            // An administrator may look through a student's eyes, but only a student's.
            switch (AccountKind(Conn, *asId)) {
            case TAccountKind::Missing: return AUTH_NOACCOUNT;
            case TAccountKind::Other: return AUTH_NOTSTUDENT;
            case TAccountKind::Student: break;
            }
            result = QStringLiteral("STU");
            UserId = *asId;
        } else {
            UserId = q.FieldByName("id")->AsInteger();
        }

        TField* info = q.FieldByName("info");
        if (info->IsNull()) {
            UserInfo = q.FieldByName("priv_note")->AsString();
        } else {
            UserInfo = info->AsString();
            if (result.toUpper() == QLatin1String("STU"))
                UserInfo = QStringLiteral("%1 (гр.%2, сессия №%3)")
                               .arg(info->AsString(), q.FieldByName("gname")->AsString(),
                                    q.FieldByName("snum")->AsString());
        }

        LoginLogId = LogAccountLogin(Conn, UserId);
        return result;
    } catch (const std::exception& e) {
        if (IsLostConnection(e)) {
            AppendSysErrLog(QStringLiteral("Authorize"), WithoutSecrets(QString::fromUtf8(e.what())));
            return AUTH_NOCONN;
        }
        ShowErrorMessage(QStringLiteral("Ошибка при авторизации:\r")
                              + UserErrorText(e, QStringLiteral("Authorize")));
        return AUTH_EXCEPT;
    }
}

} // namespace ortelan
