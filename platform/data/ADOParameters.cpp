/*
 * Turns SQL text with ':name' markers into the text the driver receives, with '?' in their place,
 * and keeps a statement's parameter list in step with the names found. ParseSQLParameters walks
 * the text once. It copies quoted literals, backquoted names and comments unchanged, and records
 * for each marker the index of its name, with names in order of first appearance. Refresh then
 * rebuilds the list from those names. FindParam and ParamByName look names up through
 * SameLatinName.
 */
#include "ADOParameters.h"

#include "DbError.h"

namespace ortelan {
namespace {

// Only ASCII letters, digits and '_' continue a name, so ':id,' ends at the comma and ': x' stays
// literal text.
bool IsNameChar(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}

} // namespace

TParameter* TParameters::FindParam(const QString& name)
{
    for (auto& p : items_)
        if (SameLatinName(p.Name, name))
            return &p;
    return nullptr;
}

TParameter& TParameters::ParamByName(const QString& name)
{
    if (TParameter* p = FindParam(name))
        return *p;
    throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(name), QStringLiteral("07009"));
}

// The new list is built apart and swapped in last, so FindParam still searches the old one. For
// example, [a, b] refreshed with [b, c] keeps b's type and value, gives c no value (sent as NULL)
// and drops a.
void TParameters::Refresh(const std::vector<QString>& names)
{
    std::vector<TParameter> next;
    next.reserve(names.size());
    for (const QString& n : names) {
        TParameter p;
        if (const TParameter* old = FindParam(n))
            p = *old;
        p.Name = n;
        next.push_back(std::move(p));
    }
    items_ = std::move(next);
}

TParsedSQL ParseSQLParameters(const QString& sql)
{
    TParsedSQL out;
    out.text.reserve(sql.size());
    const int n = sql.size();
    int i = 0;
    // Copies the opening quote, then everything up to the matching quote. With backslash escapes,
    // a backslash and the character after it are taken as a pair. An unterminated quote runs to
    // the end of the text.
    auto copyQuoted = [&](QChar quote, bool backslashEscapes) {
        out.text += sql[i++];
        while (i < n) {
            const QChar c = sql[i];
            if (backslashEscapes && c == QLatin1Char('\\') && i + 1 < n) {
                out.text += c;
                out.text += sql[i + 1];
                i += 2;
                continue;
            }
            out.text += c;
            ++i;
            if (c == quote) {
                if (i < n && sql[i] == quote) { // doubled quote stays inside
                    out.text += sql[i++];
                    continue;
                }
                return;
            }
        }
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            copyQuoted(c, true);
        } else if (c == QLatin1Char('`')) {
            copyQuoted(c, false);
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            // An unterminated block comment runs to the end of the text.
            const int end = sql.indexOf(QLatin1String("*/"), i + 2);
            const int stop = end < 0 ? n : end + 2;
            out.text += sql.mid(i, stop - i);
            i = stop;
        } else if ((c == QLatin1Char('-') && i + 2 < n && sql[i + 1] == QLatin1Char('-')
                    && (sql[i + 2] == QLatin1Char(' ') || sql[i + 2] == QLatin1Char('\t')))
                   || c == QLatin1Char('#')) {
            // A '--' comment needs a space or tab after the dashes, so 'a--1' is not a comment.
            // Line comments are copied up to and including the newline.
            const int end = sql.indexOf(QLatin1Char('\n'), i);
            const int stop = end < 0 ? n : end + 1;
            out.text += sql.mid(i, stop - i);
            i = stop;
        } else if (c == QLatin1Char(':') && i + 1 < n && IsNameChar(sql[i + 1])) {
            int j = i + 1;
            while (j < n && IsNameChar(sql[j]))
                ++j;
            // Example: 'a=:id OR b=:x OR c=:id' gives the text 'a=? OR b=? OR c=?', the names [id,
            // x] and the markers [0, 1, 0].
            const QString name = sql.mid(i + 1, j - i - 1);
            int index = -1;
            for (size_t k = 0; k < out.names.size(); ++k)
                if (SameLatinName(out.names[k], name)) {
                    index = static_cast<int>(k);
                    break;
                }
            if (index < 0) {
                index = static_cast<int>(out.names.size());
                out.names.push_back(name);
            }
            out.markers.push_back(index);
            out.text += QLatin1Char('?');
            i = j;
        } else {
            // ':=' and a lone ':' stay as they are.
            out.text += c;
            ++i;
        }
    }
    return out;
}

} // namespace ortelan
