// The ':name' parser: what becomes a parameter and what is left alone.
#include "platform/data/ADOParameters.h"
#include "platform/data/ADOQuery.h"

#include <gtest/gtest.h>

using namespace ortelan;

TEST(ParseSQLParameters, ReplacesNamesAndSkipsLiteralsNamesCommentsAndAssignments)
{
    struct Case {
        const char* sql;
        const char* text;
        std::vector<QString> names;
        std::vector<int> markers;
    };
    const Case cases[] = {
        {"select * from t where id=:id", "select * from t where id=?", {"id"}, {0}},
        {"select ':x', \":y\", `a:b` from t where a=:a", "select ':x', \":y\", `a:b` from t where a=?", {"a"}, {0}},
        {"select 'it''s :no', 'back\\' :no' , :yes", "select 'it''s :no', 'back\\' :no' , ?", {"yes"}, {0}},
        {"select (@rownum := @rownum + 1) AS RowN from t, (select @rownum := 0) rn",
         "select (@rownum := @rownum + 1) AS RowN from t, (select @rownum := 0) rn", {}, {}},
        {"UPDATE log_accounts SET id=:id WHERE id=:id1", "UPDATE log_accounts SET id=? WHERE id=?", {"id", "id1"},
         {0, 1}},
        {"insert into m values(:mark, :ID) on duplicate key update mark=:MARK",
         "insert into m values(?, ?) on duplicate key update mark=?", {"mark", "ID"}, {0, 1, 0}},
        {"select 1 -- not :a\n, :b /* nor :c */", "select 1 -- not :a\n, ? /* nor :c */", {"b"}, {0}},
        {"select STR_TO_DATE(:cdate,'%d.%m.%Y')", "select STR_TO_DATE(?,'%d.%m.%Y')", {"cdate"}, {0}},
    };
    for (const Case& c : cases) {
        const TParsedSQL p = ParseSQLParameters(QString::fromUtf8(c.sql));
        EXPECT_EQ(p.text, QString::fromUtf8(c.text)) << c.sql;
        EXPECT_EQ(p.names, c.names) << c.sql;
        EXPECT_EQ(p.markers, c.markers) << c.sql;
    }
}

TEST(Parameters, KeepValuesAcrossTextChangesAndFollowTheParsingSwitch)
{
    TADOQuery q;
    q.SetSQL("select :a, :b");
    ASSERT_EQ(q.Parameters.Count(), 2);
    q.Parameters.ParamByName("A").SetInteger(7);
    EXPECT_TRUE(q.Parameters.ParamByName("b").IsNull());
    q.SetSQL("select :b, :a, :c");
    EXPECT_EQ(q.Parameters.ParamByName("a").Value.toInt(), 7);
    EXPECT_EQ(q.Parameters.ParamByName("a").DataType, ftInteger);
    EXPECT_THROW(q.Parameters.ParamByName("zz"), EDatabaseError);

    q.SetParamCheck(false);
    EXPECT_EQ(q.Parameters.Count(), 0);
    q.SetSQL("select @n := 1");
    EXPECT_EQ(q.Parameters.Count(), 0);
}
