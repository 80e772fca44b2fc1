#include "DbError.h"

namespace ortelan {

EDatabaseError::EDatabaseError(const QString& message, const QString& sqlState, int nativeError,
                               std::vector<TADOErrorRecord> records, const char* where)
    : std::runtime_error(message.toStdString())
    , message_(message)
    , sqlState_(sqlState)
    , nativeError_(nativeError)
    , records_(std::move(records))
    , where_(where ? QString::fromUtf8(where) : QString())
{
    if (records_.empty())
        records_.push_back({nativeError_, sqlState_, message_});
}

bool EDatabaseError::ConnectionLost() const
{
    switch (nativeError_) {
    case 1927: // the session was killed
    case 2002:
    case 2003:
    case 2006:
    case 2013:
    case 5013: // the client library's read on the link failed
    case 5014: // its write failed: the server closed the link (a killed session, a restart)
    case 5015: // a socket failure under a read or write, as some driver versions number it
        return true;
    default:
        return sqlState_.startsWith(QLatin1String("08"));
    }
}

bool IsLostConnection(const std::exception& E)
{
    const auto* db = dynamic_cast<const EDatabaseError*>(&E);
    return db != nullptr && db->ConnectionLost();
}

bool IsReconnectRefused(const std::exception& E)
{
    const auto* db = dynamic_cast<const EDatabaseError*>(&E);
    return db != nullptr && db->ReconnectRefused();
}

bool IsCommitUnknown(const std::exception& E)
{
    const auto* db = dynamic_cast<const EDatabaseError*>(&E);
    return db != nullptr && db->CommitUnknown();
}

} // namespace ortelan
