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

} // namespace ortelan
