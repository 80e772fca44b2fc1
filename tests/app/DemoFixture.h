#pragma once
// The main form on the demo data: a database loaded once per test suite with sql/demo.sql, sign-ins as
// the demo accounts, and the main screen's windows and pages.
#include "FormFixture.h"

#include "engine/kvr_objects.h"
#include "platform/data/ADODB.h"

#include <stdexcept>

namespace ortelan::apptest {

// The demo accounts (sql/README.md).
struct DemoAccount {
    QString login;
    QString password;
};
inline const DemoAccount kAdmin{QStringLiteral("admin"), QStringLiteral("admin")};
inline const DemoAccount kMetod{QStringLiteral("metod"), QStringLiteral("metod")};
inline const DemoAccount kDirector{QStringLiteral("director"), QStringLiteral("director")};
inline const DemoAccount kBuh{QStringLiteral("buh"), QStringLiteral("buh")};
inline const DemoAccount kConsult{QStringLiteral("consult"), QStringLiteral("consult")};
inline const DemoAccount kIvanov{QStringLiteral("ivanov"), QStringLiteral("k4821m")};
inline const DemoAccount kKuznetsova{QStringLiteral("kuznetsova"), QStringLiteral("n3690k")};

// A work area that gives the largest form, 1200 x 800.
inline const QRect kLargeWorkArea(0, 0, 1366, 900);

class DemoForm : public FormFixture {
protected:
    static void SetUpTestSuite()
    {
        if (loaded_)
            return;
        server_ = testdb::SharedServer();
        ASSERT_TRUE(testdb::FreshDatabase(server_, kDb, true));
        admin_ = std::make_unique<TADOConnection>();
        admin_->SetConnectionString(testdb::ConnectionString(server_, kDb));
        admin_->Open(kDb, testdb::Password());
        loaded_ = true;
    }

    static void TearDownTestSuite()
    {
        admin_.reset();
        loaded_ = false;
    }

    void SetUp() override
    {
        ASSERT_TRUE(loaded_ && admin_->Connected());
        WriteIniFor(server_, kDb);
    }

    // A new form in WorkArea, signed in as Account; no box may have been shown.
    void SignIn(const DemoAccount& Account, const QRect& WorkArea = kLargeWorkArea)
    {
        form.reset();
        ShowForm(WorkArea);
        ASSERT_TRUE(form->MainConnection.Connected());
        SignInAs(Account.login, Account.password);
        ASSERT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
        ASSERT_NE(WorkWnd.get(), nullptr);
    }

    TWorkWnd& Work() { return *WorkWnd.get(); }
    TRgnPageControl& Pages() { return *Work().PageControl.get(); }
    QStringList Captions()
    {
        QStringList captions;
        for (const TRgnPageItem* tab : Pages().Tabs())
            captions << tab->Caption();
        return captions;
    }

    // Clicks the tab with Caption, as a user brings its page to the front.
    void ShowPage(const QString& Caption)
    {
        for (TRgnPageItem* tab : Pages().Tabs())
            if (tab->Caption() == Caption) {
                ClickOn(*tab);
                ASSERT_TRUE(tab->Active());
                return;
            }
        FAIL() << "no page " << Caption.toStdString();
    }

    // The composed screen at (X, Y), as the user sees it.
    QRgb Shown(int X, int Y) { return Screen().BackBuffer().Image().pixel(X, Y) | 0xFF000000u; }
    // The bottom line of a list row, which every row that reached the screen shows.
    QRgb RowLine(const TRgnDBRecordItem& Row) { return Shown(Row.GetAbsLeft() + 10, Row.GetAbsTop() + Row.Height() - 1); }

    static int Scalar(const QString& Sql)
    {
        TADOQuery q(admin_.get());
        q.SetSQL(Sql);
        q.Open();
        return q.Fields(0)->AsInteger();
    }
    // The values of Field over every record of a list's dataset, in order.
    static QStringList Column(const TKVRDBRecordListBox& Box, const QString& Field)
    {
        QStringList values;
        TDataSet* ds = Box.List()->GetDataSet();
        if (!ds || !ds->Active())
            return values;
        const int keep = ds->RecNo();
        for (ds->First(); !ds->Eof(); ds->Next())
            values << ds->FieldByName(Field)->AsString();
        ds->SetRecNo(keep);
        return values;
    }
    // The row of Box that shows the first record whose Field is Value.
    static TRgnDBRecordItem& RowOf(TKVRDBRecordListBox& Box, const QString& Field, const QString& Value)
    {
        const int recNo = static_cast<int>(Column(Box, Field).indexOf(Value)) + 1;
        for (TRgnDBRecordItem* row : Box.List()->Rows())
            if (recNo > 0 && row->RecNo() == recNo)
                return *row;
        throw std::runtime_error("no row shows " + Value.toStdString());
    }
    static QStringList Hints(const TRgnToolBar& Bar)
    {
        QStringList hints;
        for (const TRgnButton* b : Bar.Buttons())
            hints << b->Hint();
        return hints;
    }

    static inline const QString kDb = QStringLiteral("app_demo");
    static inline bool loaded_ = false;
    static inline testdb::Server server_;
    static inline std::unique_ptr<TADOConnection> admin_;
};

} // namespace ortelan::apptest
