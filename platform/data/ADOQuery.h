#pragma once
// Commands and queries on a TADOConnection, shaped like the class library's ADO components.
//
//   TADOQuery q(&conn);
//   q.SetSQL("select id, aname from accounts_list where Lower(aname)=Lower(:aname)");
//   q.Parameters.ParamByName("aname").SetString(login);   // or .DataType = ftString; .Value = login;
//   q.Open();
//   for (; !q.Eof(); q.Next()) use(q.FieldByName("id")->AsInteger());
//
//   TADOCommand cmd(&conn);
//   cmd.SetCommandText("DELETE FROM tests WHERE id=:id");
//   cmd.Parameters.ParamByName("id").SetInteger(id);
//   cmd.Execute();
//
// Every failure throws EDatabaseError and leaves the connection's Errors() filled.
#include "ADOConnection.h"
#include "ADOParameters.h"
#include "DataSet.h"

#include <QString>

namespace ortelan {

class TADOConnection;

// The SQL text and its parameters, shared by commands and queries.
class TSQLStatement {
public:
    TParameters Parameters;

    [[nodiscard]] const QString& Text() const { return text_; }
    // Setting the text parses its ':name' parameters (unless ParamCheck is off); parameters that
    // keep their name keep their type and value.
    void SetText(const QString& sql);
    [[nodiscard]] bool ParamCheck() const { return paramCheck_; }
    // Off: the text goes to the server exactly as written and has no parameters (for statements
    // that use user variables or other colons of their own).
    void SetParamCheck(bool on);

    // Runs the statement on conn; fills columns and cells when it returns rows (both may be null).
    // Returns the number of rows changed.
    int Run(TADOConnection& conn, std::vector<TDataSet::Column>* columns, std::vector<QVariant>* cells);

private:
    void Parse();
    // Run's work with the server, as one wait (ServerWait.h).
    int RunOnce(TADOConnection& conn, void* dbc, std::vector<TDataSet::Column>* columns, std::vector<QVariant>* cells);
    QString text_;
    bool paramCheck_ = true;
    TParsedSQL parsed_;
};

class TADOQuery : public TDataSet {
    TSQLStatement statement_; // first: Parameters refers into it

public:
    explicit TADOQuery(TADOConnection* connection = nullptr);

    TParameters& Parameters;

    [[nodiscard]] TADOConnection* Connection() const { return connection_; }
    void SetConnection(TADOConnection* c) { connection_ = c; }

    // The SQL text (the class library's SQL.Text).
    [[nodiscard]] const QString& SQL() const { return statement_.Text(); }
    void SetSQL(const QString& sql) { statement_.SetText(sql); }
    [[nodiscard]] bool ParamCheck() const { return statement_.ParamCheck(); }
    void SetParamCheck(bool on) { statement_.SetParamCheck(on); }

    // Runs the statement without keeping rows; returns the number of rows changed.
    int ExecSQL();
    [[nodiscard]] int RowsAffected() const { return rowsAffected_; }

protected:
    void InternalOpen() override;

private:
    TADOConnection* connection_;
    int rowsAffected_ = 0;
};

class TADOCommand {
    TSQLStatement statement_; // first: Parameters refers into it

public:
    explicit TADOCommand(TADOConnection* connection = nullptr);

    TParameters& Parameters;

    [[nodiscard]] TADOConnection* Connection() const { return connection_; }
    void SetConnection(TADOConnection* c) { connection_ = c; }
    [[nodiscard]] const QString& CommandText() const { return statement_.Text(); }
    void SetCommandText(const QString& sql) { statement_.SetText(sql); }
    [[nodiscard]] bool ParamCheck() const { return statement_.ParamCheck(); }
    void SetParamCheck(bool on) { statement_.SetParamCheck(on); }

    // Runs the statement; returns the number of rows changed.
    int Execute();

private:
    TADOConnection* connection_;
};

} // namespace ortelan
