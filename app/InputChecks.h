#pragma once
// The checks a staff dialog runs on what the user typed before a statement stores it. The session's
// lenient sql_mode would let the server cut a long text to its column, store letters as 0 and a bad date
// as NULL without a word; so every input is checked here first, one routine per kind of check, and a
// refused input is named by the caption the user sees next to it.
//
//   TInputChecks checks(MainConnection);
//   checks.Required(QStringLiteral("Фамилия"), lastName)
//         .FitsColumn(QStringLiteral("Фамилия"), lastName, QStringLiteral("accounts_info"), QStringLiteral("last_name"));
//   if (checks.Refuse(Sender)) // the first failure is shown, the dialog stays open with the input
//       return;
#include <QDate>
#include <QString>

#include <climits>
#include <optional>

namespace ortelan {

class TADOConnection;
class TRgnObject;

class TInputChecks {
public:
    // Conn is asked for column widths (information_schema) the first time a table is checked.
    explicit TInputChecks(TADOConnection& Conn) : FConn(Conn) {}

    // Text holds something besides blanks.
    TInputChecks& Required(const QString& Field, const QString& Text);
    // Text is at most as long as Table.Column takes (characters, as the schema gives the column's length);
    // a column the schema does not give a length for takes any text.
    TInputChecks& FitsColumn(const QString& Field, const QString& Text, const QString& Table, const QString& Column);
    // Text is empty or a whole number (an optional sign and decimal digits only, blanks around them
    // allowed) from Min to Max. Text of blanks alone is no number.
    TInputChecks& WholeNumber(const QString& Field, const QString& Text, int Min = INT_MIN, int Max = INT_MAX);
    // Text is empty or a date "dd.mm.yyyy" that exists (day and month may have one digit, as the server
    // reads them).
    TInputChecks& Date(const QString& Field, const QString& Text);
    // Something is chosen in the combo Field, whose value (the chosen item's ID) is Value: 0 is no choice.
    TInputChecks& Chosen(const QString& Field, int Value);
    // Any other condition of the dialog: when Ok is false, Message is the failure.
    TInputChecks& Expect(bool Ok, const QString& Message);

    [[nodiscard]] bool Passed() const { return FFailure.isEmpty(); }
    // The first failure's message, empty when every check passed.
    [[nodiscard]] const QString& Failure() const { return FFailure; }
    // When a check failed: shows its message with "nothing was saved" in a message box and keeps Dialog
    // (a staff dialog whose OK handler runs now; may be nullptr) open with its input. True when refused.
    bool Refuse(TRgnObject* Dialog) const;

private:
    void Fail(const QString& Message);

    TADOConnection& FConn;
    QString FFailure;
};

// The whole number of Text (an optional sign and decimal digits, blanks around them allowed), or none.
[[nodiscard]] std::optional<int> WholeNumberOf(const QString& Text);
// The date of Text "d.m.yyyy" (one or two digits for day and month, four for the year), or none.
[[nodiscard]] std::optional<QDate> DateOf(const QString& Text);
// The length in characters of Table.Column as the schema of Conn's database gives it; 0 when it has none
// (a number, a date) or the schema could not be read. Widths are read once per table and kept.
[[nodiscard]] int ColumnLength(TADOConnection& Conn, const QString& Table, const QString& Column);

} // namespace ortelan
