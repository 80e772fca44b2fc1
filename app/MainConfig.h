#pragma once
// "main.ini" and what start-up derives from it: the connection string and the main form's bounds.
#include <QRect>
#include <QString>
#include <QStringList>

namespace ortelan {

class TMemIniFile;

struct MainSettings {
    QString ConnectionType = QStringLiteral("Auto");
    QString ConnectionString;
    QString Server;
    QString Port = QStringLiteral("3306");
};

// The four keys of section "Main", each with its default when missing.
[[nodiscard]] MainSettings ReadMainSettings(const TMemIniFile& ini);

// The centre's telephone number that the student's debt page names: key "CentrePhone" of section
// "Main", kDefaultCentrePhone when missing or empty.
inline const QString kDefaultCentrePhone = QStringLiteral("8 (800) 000-00-00");
[[nodiscard]] QString ReadCentrePhone(const TMemIniFile& ini);

// The first driver name that contains Name in any case, in the order given; empty when none does.
[[nodiscard]] QString FindOdbcDriverIn(const QStringList& drivers, const QString& name);

// The ADO-form connection string built for "ConnectionType" AUTO; driver, server and port go in as they stand.
[[nodiscard]] QString BuildAutoConnectionString(const QString& driver, const QString& server, const QString& port);

// "ConnectionType" AUTO (any case) builds the string with the given driver; any other type takes
// "ConnectionString" unchanged.
[[nodiscard]] QString ChooseConnectionString(const MainSettings& settings, const QString& driver);

// The main form: at most 1200 x 800 within the work area, centred in it. The work area's own offset is
// added, so a panel at the top or left of the desktop does not cover the form.
[[nodiscard]] QRect MainFormBounds(const QRect& workArea);

} // namespace ortelan

namespace ortelan {

// The first installed ODBC driver whose name contains Name in any case; empty when none does.
[[nodiscard]] QString FindOdbcDriver(const QString& Name);

} // namespace ortelan
