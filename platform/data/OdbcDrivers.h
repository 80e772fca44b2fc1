#pragma once
// The ODBC drivers that the driver manager knows (odbcinst.ini), in the order it lists them.
#include <QStringList>

namespace ortelan {

// Never throws; an empty list when the driver manager cannot be asked.
[[nodiscard]] QStringList GetInstalledOdbcDrivers();

} // namespace ortelan
