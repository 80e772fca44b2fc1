#pragma once
// The settings that must stay secret: the database user name and password and the installation's
// digest key. They live in a file of their own, apart from main.ini, which only its owner may
// read; a file that others can read is refused. Nothing here logs or shows a value.
//
// File format, one setting per line (lines starting with '#' are comments):
//   db_user=ortelan
//   db_password=the rest of the line without its outer blanks: ';', '}', '=' and inner blanks stay;
//               "in double quotes" keeps outer blanks too (the quotes themselves are removed)
//   digest_key=any text; its UTF-8 bytes key the password digest
#include <QByteArray>
#include <QString>

namespace ortelan {

struct TSecretSettings {
    QString DbUserName;
    QString DbPassword;
    QByteArray DigestKey = DefaultDigestKey();

    // The key used when the file names none (the fixed key every installation had before keys
    // became a setting). Installations that share a database or read each other's result files
    // must use the same key.
    [[nodiscard]] static QByteArray DefaultDigestKey();
};

enum class TSecretFileStatus {
    Loaded,
    Missing,     // no such file: defaults stay
    TooOpen,     // group or others may read or write it, or another user owns it: refused
    Unreadable,  // exists but cannot be read
};

struct TSecretLoadResult {
    TSecretFileStatus Status = TSecretFileStatus::Missing;
    QString Message; // names the file and the problem, never a value
};

// Reads the file into out (keys that the file lacks keep their current values).
TSecretLoadResult LoadSecretSettings(const QString& path, TSecretSettings& out);

// $ORTELAN_SECRETS when set, otherwise "secret.ini" beside the executable.
[[nodiscard]] QString DefaultSecretSettingsPath();

// The settings in force for this run: every connection open and reconnection reads them here.
[[nodiscard]] const TSecretSettings& SecretSettings();
void SetSecretSettings(const TSecretSettings& settings);

// Text with the database password and user name of the settings in force replaced by "***": for a
// driver's message on its way to a log (the driver names the user in "Access denied for user ...").
[[nodiscard]] QString WithoutSecrets(QString text);

} // namespace ortelan
