#include "ErrorText.h"

#include "platform/system/SysErrLog.h"

#include "platform/data/DbError.h"

namespace ortelan {

QString UserErrorText(const std::exception& E, const QString& Where)
{
    const auto* db = dynamic_cast<const EDatabaseError*>(&E);
    if (!db)
        return QString::fromUtf8(E.what());

    AppendSysErrLog(Where, QStringLiteral("[%1/%2] %3").arg(db->SQLState()).arg(db->NativeError()).arg(db->Message()));
    if (db->CommitUnknown())
        return QStringLiteral("Связь с сервером прервалась во время сохранения, и неизвестно, сохранены ли данные. "
                              "Проверьте это, когда связь восстановится.");
    switch (db->NativeError()) {
    case 1451:
        return QStringLiteral("Запись используется в других данных и не может быть удалена.");
    case 1452:
        return QStringLiteral("Связанная запись не найдена: возможно, её уже удалили.");
    case 1062:
        return QStringLiteral("Такая запись уже есть.");
    case 1048:
        return QStringLiteral("Не заполнено обязательное поле.");
    case 1205: // a wait for a row or a lock that ran out, when running again did not help
    case 1213:
        return QStringLiteral("Эти данные сейчас изменяет другой пользователь. Повторите попытку немного позже.");
    case 1969: // a statement that ran past the session's bound
        return QStringLiteral("Сервер базы данных не успел выполнить запрос. Повторите попытку немного позже.");
    case 2002:
    case 2003:
    case 2006:
    case 2013:
        return QStringLiteral("Нет связи с сервером базы данных.");
    default:
        break;
    }
    if (db->SQLState().startsWith(QLatin1String("08")))
        return QStringLiteral("Нет связи с сервером базы данных.");
    if (db->NativeError() > 0)
        return QStringLiteral("Сервер базы данных не выполнил запрос (ошибка %1). Подробности записаны в журнал ошибок.")
            .arg(db->NativeError());
    return QStringLiteral("Ошибка при обращении к базе данных. Подробности записаны в журнал ошибок.");
}

} // namespace ortelan
