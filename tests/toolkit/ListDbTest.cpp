// Lists and combo boxes filled from a real query on the test server: the texts in the query's order,
// the IDs behind them, and the selection index kept across a reload.
#include "ScreenFixture.h"

#include "tests/engine/EngineDb.h"

namespace ortelan::testing {
namespace {

// Ordered by name, not by id, so the rows come as Финансы (2), Экономический (1), Юридический (3).
const QString kFaculties = QStringLiteral("select id, fname from faculties order by fname");

class ListDb : public ScreenFixture {
protected:
    // Each test gets a fresh database on the shared server; a port of 0 or less stops the test
    // before anything connects.
    void SetUp() override
    {
        server = testdb::SharedServer();
        ASSERT_GT(server.port, 0);
        testdb::OpenFresh(server, QStringLiteral("tk_lists"), conn);
        ASSERT_TRUE(conn && conn->Connected());
        conn->Execute("insert into faculties(id, fname, id_parent) values (1,'Экономический',null), "
                      "(2,'Финансы',1), (3,'Юридический',null)");
    }
    // Reads the built rows, not the items, so it shows only what ItemsChanged has built.
    [[nodiscard]] static std::vector<QString> RowTexts(const TRgnList& List)
    {
        std::vector<QString> texts;
        for (int k = 0; k < List.RowCount(); ++k)
            texts.push_back(List.Row(k)->Text());
        return texts;
    }

    testdb::Server server;
    std::unique_ptr<TADOConnection> conn;
};

TEST_F(ListDb, ListShowsTheQueryAndKeepsItsIndexAcrossAReload)
{
    TRgnWindow& w = AddWindow(0, 0, 400, 300, wkFixed);
    TRgnList& list = w.Add<TRgnList>(200, 98);
    list.SetLeft(20);
    list.SetTop(20);
    TADOQuery query(conn.get());
    query.SetSQL(kFaculties);
    // The query is given closed: loading opens it, which the Active check below confirms.
    list.LoadFromDataSet(query, QStringLiteral("id"), QStringLiteral("fname"));
    list.ItemsChanged();
    screen->UpdateObject(&list);
    EXPECT_TRUE(query.Active());
    EXPECT_EQ(RowTexts(list), (std::vector<QString>{QStringLiteral("Финансы"), QStringLiteral("Экономический"),
                                                    QStringLiteral("Юридический")}));
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetItem(0)->ID, 2);
    EXPECT_EQ(list.GetItem(1)->ID, 1);
    EXPECT_EQ(list.GetItem(2)->ID, 3);

    // List top 20, border 1, second row from 16 to 32: its middle is at 20 + 1 + 16 + 8 = 45.
    ClickAt(60, 20 + 1 + 16 + 8); // the second row
    ASSERT_EQ(list.ItemIndex(), 1);

    // A new faculty sorts first; the reload keeps the index, which now holds another record.
    conn->Execute("insert into faculties(id, fname, id_parent) values (4,'Аграрный',null)");
    // Closing first makes the next load open the query again and read the new row.
    query.Close();
    list.LoadFromDataSet(query, QStringLiteral("id"), QStringLiteral("fname"));
    list.ItemsChanged();
    // Аграрный now sorts first, so index 1 holds Финансы (ID 2) instead of Экономический (ID 1).
    EXPECT_EQ(list.ItemIndex(), 1);
    EXPECT_EQ(RowTexts(list), (std::vector<QString>{QStringLiteral("Аграрный"), QStringLiteral("Финансы"),
                                                    QStringLiteral("Экономический"), QStringLiteral("Юридический")}));
    EXPECT_TRUE(list.Row(1)->Selected());
    EXPECT_EQ(list.GetItem(list.ItemIndex())->ID, 2);
}

TEST_F(ListDb, ComboValueIsTheChosenIdAndZeroWhenEmpty)
{
    TRgnWindow& w = AddWindow(0, 0, 400, 300, wkFixed);
    TRgnComboBox& combo = w.Add<TRgnComboBox>(300, 24);
    combo.SetLeft(20);
    combo.SetTop(20);
    TADOQuery query(conn.get());
    query.SetSQL(kFaculties);
    combo.LoadFromDataSet(query, QStringLiteral("id"), QStringLiteral("fname"));
    screen->UpdateObject(&combo);
    // Before any choice the value is 0.
    EXPECT_EQ(combo.GetValue(), QVariant(0));

    // The press near the combo's right end, at the middle of its 24-pixel height, drops the list.
    ClickAt(308, 32);               // drop
    // The dropped list starts at y 44, just below the combo (20 + 24); its third row's middle is 1
    // + 32 + 8 further down.
    ClickAt(60, 44 + 1 + 32 + 8);   // the third row
    EXPECT_EQ(combo.GetValue(), QVariant(3));
    EXPECT_EQ(combo.GetText(), QStringLiteral("Юридический"));

    // After loading, the query stands on its first record in name order, id 2, and SetValue
    // selects by that ID.
    combo.SetValue(query.FieldByName(QStringLiteral("id"))->Value()); // the query's current record
    EXPECT_EQ(combo.GetValue(), QVariant(2));
    EXPECT_EQ(combo.GetText(), QStringLiteral("Финансы"));

    query.Close();
    query.SetSQL(QStringLiteral("select id, fname from faculties where id < 0"));
    // A query with no rows empties the list, and the value falls back to 0.
    combo.LoadFromDataSet(query, QStringLiteral("id"), QStringLiteral("fname"));
    EXPECT_EQ(combo.List()->Count(), 0);
    EXPECT_EQ(combo.GetValue(), QVariant(0));
}

} // namespace
} // namespace ortelan::testing
