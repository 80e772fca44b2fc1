#include "MainConfig.h"

#include "platform/system/IniFile.h"

#include <algorithm>

namespace ortelan {

MainSettings ReadMainSettings(const TMemIniFile& ini)
{
    const MainSettings defaults;
    MainSettings s;
    s.ConnectionType = ini.ReadString("Main", "ConnectionType", defaults.ConnectionType);
    s.ConnectionString = ini.ReadString("Main", "ConnectionString", defaults.ConnectionString);
    s.Server = ini.ReadString("Main", "Server", defaults.Server);
    s.Port = ini.ReadString("Main", "Port", defaults.Port);
    return s;
}

QString ReadCentrePhone(const TMemIniFile& ini)
{
    const QString phone = ini.ReadString("Main", "CentrePhone", kDefaultCentrePhone).trimmed();
    return phone.isEmpty() ? kDefaultCentrePhone : phone;
}

QString FindOdbcDriverIn(const QStringList& drivers, const QString& name)
{
    const QString wanted = name.toUpper();
    for (const QString& driver : drivers)
        if (driver.toUpper().contains(wanted))
            return driver;
    return {};
}

QString BuildAutoConnectionString(const QString& driver, const QString& server, const QString& port)
{
    return QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=\"Driver=")
        + driver + QStringLiteral(";SERVER={") + server + QStringLiteral("};DATABASE=girm;PORT=") + port
        + QStringLiteral(";COLUMN_SIZE_S32=1\"");
}

QString ChooseConnectionString(const MainSettings& settings, const QString& driver)
{
    if (settings.ConnectionType.toUpper() == QLatin1String("AUTO"))
        return BuildAutoConnectionString(driver, settings.Server, settings.Port);
    return settings.ConnectionString;
}

QRect MainFormBounds(const QRect& workArea)
{
    const int width = std::min(workArea.width(), 1200);
    const int height = std::min(workArea.height(), 800);
    const int left = workArea.left() + (workArea.width() - width) / 2;
    const int top = workArea.top() + (workArea.height() - height) / 2;
    return {left, top, width, height};
}

} // namespace ortelan

#include "platform/data/OdbcDrivers.h"

namespace ortelan {

QString FindOdbcDriver(const QString& Name)
{
    return FindOdbcDriverIn(GetInstalledOdbcDrivers(), Name);
}

} // namespace ortelan
