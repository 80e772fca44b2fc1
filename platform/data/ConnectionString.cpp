/*
 * Turns ADO-form or plain ODBC connection strings into key/value pairs and back into the string
 * given to the driver. SplitPairs is the one tokenizer: quotes open values for the ADO form and
 * braces for ODBC. OdbcPartOfConnectionString takes out the Extended Properties value and adds
 * ADO's synonyms. BuildDriverConnectString then drops CHARSET and, when asked, credentials, and
 * appends its own. Keys compare by SameKey, and the first matching pair wins.
 */
#include "ConnectionString.h"

#include "DbError.h"

namespace ortelan {
namespace {

bool SameKey(const QString& a, const QString& b)
{
    return a.trimmed().compare(b, Qt::CaseInsensitive) == 0;
}

// key=value;... pairs. A value that starts with one of `openers` runs to the matching closer
// ('{' closes with '}', a quote with itself), and a doubled closer inside stands for one.
// ADO quotes values with " or '; ODBC braces them.
std::vector<std::pair<QString, QString>> SplitPairs(const QString& s, QLatin1String openers)
{
    std::vector<std::pair<QString, QString>> out;
    int i = 0;
    const int n = s.size();
    while (i < n) {
        const int eq = s.indexOf(QLatin1Char('='), i);
        const int semi = s.indexOf(QLatin1Char(';'), i);
        // A '=' that comes after the next ';' belongs to a later piece, so this piece has none.
        // For example, in "Foo;A=1" eq is 5 and semi is 3, so scanning resumes at 4.
        if (eq < 0 || (semi >= 0 && semi < eq)) {
            // A piece without '=': skip it.
            if (semi < 0)
                break;
            i = semi + 1;
            continue;
        }
        const QString key = s.mid(i, eq - i).trimmed();
        int j = eq + 1;
        while (j < n && s[j] == QLatin1Char(' '))
            ++j;
        QString value;
        // Only blanks are skipped before the opener; a value starting with any other character is
        // read unquoted.
        if (j < n && QString(openers).contains(s[j])) {
            const QChar close = s[j] == QLatin1Char('{') ? QLatin1Char('}') : s[j];
            ++j;
            while (j < n) {
                if (s[j] == close) {
                    // A doubled closer is one literal character: "{a}}b}" yields the value "a}b".
                    if (j + 1 < n && s[j + 1] == close) {
                        value += close;
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                value += s[j++];
            }
            // Anything between the closing character and the next ';' is dropped.
            const int next = s.indexOf(QLatin1Char(';'), j);
            i = next < 0 ? n : next + 1;
        } else {
            const int next = s.indexOf(QLatin1Char(';'), eq + 1);
            // Unquoted values are trimmed, so blanks at their edges are lost; JoinOdbc braces such
            // values to keep them.
            value = s.mid(eq + 1, (next < 0 ? n : next) - eq - 1).trimmed();
            i = next < 0 ? n : next + 1;
        }
        // A piece with an empty key, such as "=x;", is dropped.
        if (!key.isEmpty())
            out.emplace_back(key, value);
    }
    return out;
}

QString JoinOdbc(const OdbcKeyValues& pairs)
{
    QString out;
    for (const auto& [k, v] : pairs) {
        // Plain values go out as they are and braced ones through BraceOdbcValue; every pair ends
        // with ';'.
        const bool needsBraces = v.contains(QLatin1Char(';')) || v.contains(QLatin1Char('}'))
            || v.contains(QLatin1Char('{')) || v.contains(QLatin1Char('=')) || v != v.trimmed();
        out += k + QLatin1Char('=') + (needsBraces ? BraceOdbcValue(v) : v) + QLatin1Char(';');
    }
    return out;
}

} // namespace

OdbcKeyValues SplitOdbcConnectionString(const QString& s)
{
    // Only '{' opens a value here, so quotes in an ODBC string stay part of the value.
    return SplitPairs(s, QLatin1String("{"));
}

std::optional<QString> OdbcValue(const OdbcKeyValues& pairs, const QString& key)
{
    // The first match is returned, so a key that appears twice keeps its first value.
    for (const auto& [k, v] : pairs)
        if (SameKey(k, key))
            return v;
    return std::nullopt;
}

QString BraceOdbcValue(const QString& value)
{
    QString v = value;
    v.replace(QLatin1String("}"), QLatin1String("}}"));
    return QLatin1Char('{') + v + QLatin1Char('}');
}

QString OdbcPartOfConnectionString(const QString& connectionString)
{
    // Quote openers fit the ADO form: a quoted Extended Properties value keeps its inner ';' and
    // braces for the second split below.
    const auto ado = SplitPairs(connectionString, QLatin1String("\"'"));
    bool adoForm = false;
    for (const auto& [k, v] : ado)
        if (SameKey(k, QStringLiteral("Provider")) || SameKey(k, QStringLiteral("Extended Properties")))
            adoForm = true;
    // A plain ODBC string is returned untouched and is not rejoined.
    if (!adoForm)
        return connectionString;

    QString odbc;
    OdbcKeyValues extra;
    for (const auto& [k, v] : ado) {
        // If Extended Properties appears more than once, the last one is used.
        if (SameKey(k, QStringLiteral("Extended Properties")))
            odbc = v;
        else if (SameKey(k, QStringLiteral("Data Source")))
            extra.emplace_back(QStringLiteral("DSN"), v);
        else if (SameKey(k, QStringLiteral("Initial Catalog")))
            extra.emplace_back(QStringLiteral("DATABASE"), v);
        else if (SameKey(k, QStringLiteral("User ID")))
            extra.emplace_back(QStringLiteral("UID"), v);
        else if (SameKey(k, QStringLiteral("Password")))
            extra.emplace_back(QStringLiteral("PWD"), v);
    }
    // Keys of the ODBC part come first, so they win over ADO's synonyms.
    OdbcKeyValues pairs = SplitOdbcConnectionString(odbc);
    // A synonym is added only when the ODBC part lacks that key. With "User ID=bob" and UID=amy in
    // Extended Properties, UID stays amy.
    for (auto& e : extra)
        if (!OdbcValue(pairs, e.first))
            pairs.push_back(std::move(e));
    return JoinOdbc(pairs);
}

QString BuildDriverConnectString(const QString& connectionString, const QString& userId, const QString& password,
                                 bool withCredentials)
{
    OdbcKeyValues pairs = SplitOdbcConnectionString(OdbcPartOfConnectionString(connectionString));
    // Only a Driver key whose value is blank throws. A missing Driver key passes, and "Driver={}"
    // splits to an empty value and throws.
    if (const auto driver = OdbcValue(pairs, QStringLiteral("DRIVER")); driver && driver->trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("[ODBC] Data source name not found and no default driver specified "
                                            "(the connection string names an empty driver)"),
                             QStringLiteral("IM002"));

    OdbcKeyValues kept;
    for (auto& kv : pairs) {
        const QString& k = kv.first;
        // Any CHARSET of the string is dropped, so the one appended below is the only one.
        if (SameKey(k, QStringLiteral("CHARSET")))
            continue;
        // Without credentials, the string's own UID, PWD, USER and PASSWORD pass through.
        if (withCredentials
            && (SameKey(k, QStringLiteral("UID")) || SameKey(k, QStringLiteral("PWD"))
                || SameKey(k, QStringLiteral("USER")) || SameKey(k, QStringLiteral("PASSWORD"))))
            continue;
        kept.push_back(std::move(kv));
    }
    // Texts travel as UTF-8 both ways; the server converts to the tables' code page.
    kept.emplace_back(QStringLiteral("CHARSET"), QStringLiteral("utf8mb4"));
    QString out = JoinOdbc(kept);
    // The given credentials are always braced, whatever they contain.
    if (withCredentials)
        out += QStringLiteral("UID=") + BraceOdbcValue(userId) + QStringLiteral(";PWD=") + BraceOdbcValue(password)
            + QLatin1Char(';');
    return out;
}

QString NetworkTimeouts(const QString& Odbc, int CommandTimeout)
{
    if (CommandTimeout <= 0)
        return {};
    const OdbcKeyValues pairs = SplitOdbcConnectionString(Odbc);
    QString out;
    // Each key is added only when absent. For CommandTimeout 30 and a string naming neither, the
    // result is "READ_TIMEOUT=31;WRITE_TIMEOUT=31;".
    for (const QLatin1String key : {QLatin1String("READ_TIMEOUT"), QLatin1String("WRITE_TIMEOUT")})
        if (!OdbcValue(pairs, key))
            out += key + QLatin1Char('=') + QString::number(CommandTimeout + 1) + QLatin1Char(';');
    return out;
}

} // namespace ortelan
