#pragma once
// The one exception of the data layer. Whatever fails (the driver manager, the driver, the server,
// or a misuse of the layer such as reading a field of a closed dataset) arrives as EDatabaseError,
// carrying the server's native error number, the five-character SQLSTATE and the driver's text.
// Its message never holds the database password.
#include <QString>

#include <stdexcept>
#include <vector>

namespace ortelan {

// One diagnostic record, as ADO's Errors collection held them.
struct TADOErrorRecord {
    int NativeError = 0;
    QString SQLState;
    QString Description;
};

class EDatabaseError : public std::runtime_error {
public:
    explicit EDatabaseError(const QString& message, const QString& sqlState = {}, int nativeError = 0,
                            std::vector<TADOErrorRecord> records = {}, const char* where = nullptr);

    // The text to show: the first diagnostic record's description (the driver's own text).
    [[nodiscard]] const QString& Message() const { return message_; }
    [[nodiscard]] const QString& SQLState() const { return sqlState_; }
    // The server's error number (1451: a row still referenced; 1062: a duplicate key); 0 when the
    // failure did not come from the server.
    [[nodiscard]] int NativeError() const { return nativeError_; }
    // Every diagnostic record of the failed call, first one first.
    [[nodiscard]] const std::vector<TADOErrorRecord>& Records() const { return records_; }
    // Source file and line of the ODBC call that failed, for logs written by developers.
    [[nodiscard]] const QString& Where() const { return where_; }
    // The connection to the server is gone or was never there: the client could not connect (2002,
    // 2003), the server went away or dropped the session (2006, 2013, 1927 when it was killed), the
    // client library could not read from or write to the link (5013, 5014, 5015), or the link failed or
    // is closed (SQLSTATE class 08). Reconnecting may help; repeating the statement on
    // this connection cannot.
    [[nodiscard]] bool ConnectionLost() const;
    // The connection was lost and its lost-connection handler could not bring it back: the user has
    // been asked already (TADOConnection::SetOnConnectionLost), so nobody need say it again.
    [[nodiscard]] bool ReconnectRefused() const { return reconnectRefused_; }
    void SetReconnectRefused() const { reconnectRefused_ = true; }
    // The connection was lost after a COMMIT went out and before its answer came: the server may have
    // carried it out, or may still do so while the old session lives on a link that stalled. Neither
    // stored nor not stored until a new session has ended the old one and looked (TUnknownCommit).
    [[nodiscard]] bool CommitUnknown() const { return commitUnknown_; }
    void SetCommitUnknown() const { commitUnknown_ = true; }

private:
    QString message_;
    QString sqlState_;
    int nativeError_ = 0;
    std::vector<TADOErrorRecord> records_;
    QString where_;
    // Set on the exception in flight, which the layer rethrows as it is.
    mutable bool reconnectRefused_ = false;
    mutable bool commitUnknown_ = false;
};

// E is an EDatabaseError that tells a lost connection.
[[nodiscard]] bool IsLostConnection(const std::exception& E);
// E is an EDatabaseError whose lost connection the user gave up bringing back (ReconnectRefused).
[[nodiscard]] bool IsReconnectRefused(const std::exception& E);
// E is an EDatabaseError that left a COMMIT's outcome unknown (CommitUnknown).
[[nodiscard]] bool IsCommitUnknown(const std::exception& E);

} // namespace ortelan
