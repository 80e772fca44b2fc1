/*
 * Lists the names of the ODBC drivers the driver manager reports, first to last; any failure
 * yields an empty list, or a partial one if it comes midway.
 */
#include "OdbcDrivers.h"

#include "OdbcCall.h"

namespace ortelan {

QStringList GetInstalledOdbcDrivers()
{
    QStringList out;
    try {
        const SQLHENV env = odbc::Env();
        // The first call starts the enumeration, and each later one continues it until SQL_NO_DATA
        // or an error ends the loop.
        SQLUSMALLINT direction = SQL_FETCH_FIRST;
        for (;;) {
            SQLCHAR name[512] = {};
            SQLCHAR attrs[2048] = {};
            SQLSMALLINT nameLen = 0, attrsLen = 0;
            const SQLRETURN rc = SQLDrivers(env, direction, name, sizeof name, &nameLen, attrs, sizeof attrs, &attrsLen);
            if (!odbc::Success(rc))
                break;
            out << QString::fromUtf8(reinterpret_cast<const char*>(name));
            direction = SQL_FETCH_NEXT;
        }
    } catch (...) {
    }
    return out;
}

} // namespace ortelan
