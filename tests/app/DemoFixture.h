#pragma once
// The main form on the demo data: a database loaded once per test suite with sql/demo.sql, sign-ins as
// the demo accounts, and the main screen's windows and pages.
#include "FormFixture.h"
#include "tests/engine/EngineDb.h"
#include "tests/platform/data/TcpRelay.h"

#include "engine/kvr_objects.h"
#include "platform/data/ADODB.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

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

// What a staff dialog says when another user changed or deleted its row meanwhile.
inline const QString kChangedMeanwhile = QStringLiteral("Запись изменена другим пользователем.\rДанные не сохранены."
                                                        "\rЗагрузить в окно значения, сохранённые другим пользователем?");
inline const QString kDeletedMeanwhile = QStringLiteral("Запись удалена другим пользователем.\rДанные не сохранены.");
// What a staff dialog says when its COMMIT went out and the answer was lost.
inline const QString kUnknownDialogSave = QStringLiteral("Связь с сервером прервалась во время сохранения, и неизвестно, "
                                                         "успели ли данные сохраниться.\rОкно осталось открытым: когда "
                                                         "связь восстановится, нажмите ОК ещё раз. Программа проверит, "
                                                         "сохранены ли данные, и сохранит их, если нет.");
// A cancelled reconnection under a staff dialog's save, as the boxes say it: the prompts once, and no
// box of the save after them.
inline bool ToldNoServer(const QStringList& Texts)
{
    return Texts.size() == 2 && Texts[0].startsWith(QStringLiteral("Нет соединения с сервером!"))
           && Texts[1].startsWith(QStringLiteral("А связи так и нет"));
}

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

    // An ini that reaches database Db through a relay on Port in front of the server
    // (tests/platform/data/TcpRelay.h).
    using FormFixture::WriteIniThrough;
    void WriteIniThrough(int Port, const QString& Db) { WriteIniThrough(Port, server_, Db); }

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
    // The students page: the groups, the group's students, the chosen student's marks.
    TRgnComboBox& Groups() { return *Work().GroupsCombo.get(); }
    TKVRDBRecordListBox& Students() { return *Work().StudentsList.get(); }
    TKVRDBRecordListBox& Marks() { return *Work().StudentMarksList.get(); }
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
    // A query's rows on the demo data as one text: fields joined by '|', rows by ';', NULL written as "NULL".
    static QString Rows(const QString& Sql) { return testdb::Rows(*admin_, Sql); }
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
    using FormFixture::RowOf;
    // The row of Box that shows the first record whose Field is Value.
    static TRgnDBRecordItem& RowOf(TKVRDBRecordListBox& Box, const QString& Field, const QString& Value)
    {
        const int recNo = static_cast<int>(Column(Box, Field).indexOf(Value)) + 1;
        for (TRgnDBRecordItem* row : Box.List()->Rows())
            if (recNo > 0 && row->RecNo() == recNo)
                return *row;
        throw std::runtime_error("no row shows " + Value.toStdString());
    }
    // Clicks the row of record RecNo, as the user picks a row.
    void ClickRow(const TKVRDBRecordListBox& Box, int RecNo)
    {
        for (TRgnDBRecordItem* row : Box.List()->Rows())
            if (row->RecNo() == RecNo) {
                ClickOn(*row);
                return;
            }
        ADD_FAILURE() << "no row for record " << RecNo;
    }
    // Clicks the button of Box's tool bar with Hint.
    void ClickTool(const TKVRDBRecordListBox& Box, const QString& Hint)
    {
        for (TRgnButton* b : Box.ToolBar()->Buttons())
            if (b->Hint() == Hint) {
                ClickOn(*b);
                return;
            }
        ADD_FAILURE() << "no button " << Hint.toStdString();
    }
    // Signs in as the administrator and shows the students of Group on the students page.
    void ShowGroup(const QString& Group)
    {
        SignIn(kAdmin);
        ShowPage(QStringLiteral("Студенты"));
        Choose(Groups(), Group);
    }
    // Chooses the group in the combo as a user does, then clicks the student's row.
    void ChooseStudent(const QString& Group, const QString& LastName)
    {
        if (Groups().GetText() != Group) {
            ASSERT_NO_FATAL_FAILURE(Choose(Groups(), Group));
        }
        ClickOn(RowOf(Students(), "last_name", LastName));
    }
    // Double-clicks the marks row of the discipline, replaces the editor's text by Text and presses OK.
    // An accepted mark closes the editor; a refused one keeps it open with the text, and it is cancelled.
    void EnterMark(const QString& Discipline, const QString& Text, bool Accepted = true)
    {
        DoubleClickOn(RowOf(Marks(), "dname", Discipline));
        TKVRWindow& w = Top();
        ASSERT_EQ(w.Caption(), "Оценка по предмету");
        auto* edit = dynamic_cast<TRgnEdit*>(w.FindObject("mark"));
        ASSERT_NE(edit, nullptr);
        ClickOn(*edit);
        Key(VK_END);
        for (qsizetype i = edit->GetText().size(); i > 0; --i)
            Key(VK_BACK, QChar(8));
        ASSERT_EQ(edit->GetText(), "");
        Type(Text);
        ClickOn(*w.OkButton());
        EXPECT_EQ(Screen().IsQueued(&w), Accepted);
        if (!Accepted) {
            EXPECT_EQ(edit->GetText(), Text);
            ClickOn(*w.CancelButton());
        }
    }
    // Ticks the answer with Id of the running test through the screen, scrolling the questions until
    // its tick box shows.
    void Tick(int Id)
    {
        TKVRAnswer* answer = TestViewWnd.get()->Test()->FindAnswerById(Id);
        ASSERT_NE(answer, nullptr) << Id;
        const bool was = answer->GetChecked();
        ClickTickBox(Id);
        ASSERT_NE(answer->GetChecked(), was) << Id;
    }
    // Clicks the tick box of the answer with Id, scrolling the questions until it shows.
    void ClickTickBox(int Id)
    {
        TKVRTest& test = *TestViewWnd.get()->Test();
        TKVRAnswer* answer = test.FindAnswerById(Id);
        ASSERT_NE(answer, nullptr) << Id;
        TRgnScrollBox& list = *test.Questions();
        const TRgnCheckBox& box = *answer->CheckBox();
        for (int i = 0; i < 40; ++i) {
            const int y = box.GetAbsTop() + box.Height() / 2;
            if (y > list.GetAbsTop() + 4 && y < list.GetAbsTop() + list.Height() - 4)
                break;
            const TPoint at{list.GetAbsLeft() + list.Width() / 2, list.GetAbsTop() + list.Height() / 2};
            if (y >= list.GetAbsTop() + list.Height() - 4)
                Screen().MouseWheelDown(0, at);
            else
                Screen().MouseWheelUp(0, at);
        }
        ClickOn(box);
    }
    // Every box shown from now on answers Cancel when it asks "try again" of a lost server.
    void LoseTheServer()
    {
        form->MainConnection.Close();
        NoServerFromNowOn();
        dialogs.onShow = [this](const ScriptedDialogs::Call& c) {
            if (c.text.startsWith(QStringLiteral("А связи так и нет")))
                dialogs.answers.insert(dialogs.answers.begin(), mrCancel);
        };
    }
    // New connections find no server from now on, and the user gives up at the connection check's second
    // prompt; the connection open now stays as it is.
    void NoNewConnectionsAndGiveUp()
    {
        NoServerFromNowOn();
        dialogs.onShow = [this](const ScriptedDialogs::Call& c) {
            if (c.text.startsWith(QStringLiteral("А связи так и нет")))
                dialogs.answers.insert(dialogs.answers.begin(), mrCancel);
        };
    }
    // From now on the connection check reopens where no server listens: each reopen fails at once.
    void NoServerFromNowOn()
    {
        if (!DBConnectionString.isEmpty() && !lostFrom_.has_value())
            lostFrom_ = DBConnectionString;
        DBConnectionString = testdb::ConnectionString(server_, kDb).replace(QString::number(server_.port), "1");
    }
    // The server answers again after LoseTheServer: the next connection check reconnects without a box.
    // (the connection string as it was, so that a suite with a database of its own gets it back).
    void ServerBack()
    {
        DBConnectionString = lostFrom_.value_or(testdb::ConnectionString(server_, kDb));
        lostFrom_.reset();
        dialogs.onShow = nullptr;
    }
    // OK of a staff dialog pressed with the server gone and the reconnection given up: the two prompts,
    // then that nothing was saved, and the dialog stays open with its input.
    void OkWithTheServerGone(const TKVRWindow& Dialog)
    {
        LoseTheServer();
        dialogs.calls.clear();
        ClickOn(*Dialog.OkButton());
        const QStringList texts = dialogs.texts();
        EXPECT_TRUE(texts.size() == 3 && ToldNoServer(texts.mid(0, 2))
                    && texts[2] == QStringLiteral("Данные не сохранены."))
            << texts.join(" | ").toStdString();
        EXPECT_FALSE(Closed(Dialog));
    }
    // Press with the COMMIT held on Relay's link while no new connection reaches the server, the user giving
    // up at the prompts: the two prompts, then Told; the COMMIT stays held.
    void CommitHeldAndGivenUp(testdb::TcpRelay& Relay, const std::function<void()>& Press, const QString& Told)
    {
        const int held = Relay.Held();
        Relay.StallOnSend(QByteArray("\x03" "commit", 7));
        NoNewConnectionsAndGiveUp();
        dialogs.calls.clear();
        Press();
        const QStringList texts = dialogs.texts();
        ASSERT_EQ(texts.size(), 3) << texts.join(" | ").toStdString();
        EXPECT_TRUE(ToldNoServer(texts.mid(0, 2)));
        EXPECT_EQ(texts[2], Told);
        EXPECT_EQ(Relay.Held(), held + 1);
    }
    // What the link held lands: Stored (one select of one row) reads Expected then.
    void HeldCommitLands(testdb::TcpRelay& Relay, const QString& Stored, const QString& Expected)
    {
        Relay.Resume();
        Eventually([&] { return Rows(Stored) == Expected; });
        ASSERT_EQ(Rows(Stored), Expected);
    }
    // The server back: one OK stores without a word and closes the dialog.
    void OkWithTheServerBack(const TKVRWindow& Dialog)
    {
        ServerBack();
        dialogs.calls.clear();
        ClickOn(*Dialog.OkButton());
        EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
        EXPECT_TRUE(Closed(Dialog));
    }
    // A command pressed where the list it acts on shows no row (Press clicks it as the user does): it only
    // says Sentence in a plain message box; no window opens, and Counted (one select of the tables' row
    // counts) reads as before.
    void ExpectOnlySaid(const std::function<void()>& Press, const QString& Sentence, const QString& Counted)
    {
        // The hint of the button pressed may show: it is no window the command opened.
        const auto windows = [this] {
            QStringList shown;
            for (const auto& w : Screen().GetWindows())
                if (const auto* window = dynamic_cast<const TRgnWindow*>(w.get());
                    window && window->Kind() != wkTooltip && !Screen().IsQueued(window))
                    shown << window->Caption();
            return shown;
        };
        const QString rows = Rows(Counted);
        const QStringList before = windows();
        dialogs.calls.clear();
        Press();
        ASSERT_EQ(dialogs.calls.size(), 1u) << dialogs.texts().join(" | ").toStdString();
        EXPECT_EQ(dialogs.calls[0].kind, ScriptedDialogs::Kind::ShowMessage);
        EXPECT_EQ(dialogs.calls[0].text, Sentence);
        EXPECT_EQ(windows(), before);
        EXPECT_EQ(Rows(Counted), rows);
        dialogs.calls.clear();
    }
    // A tool-bar button of a list, and the sentence it alone says when the list shows no row.
    struct SaidCase {
        const TKVRDBRecordListBox* list;
        QString hint;
        QString sentence;
    };
    // ExpectOnlySaid for each case, its button clicked.
    void ExpectToolsOnlySay(const std::vector<SaidCase>& Cases, const QString& Counted)
    {
        for (const SaidCase& c : Cases) {
            SCOPED_TRACE(c.hint.toStdString());
            ExpectOnlySaid([&] { ClickTool(*c.list, c.hint); }, c.sentence, Counted);
        }
    }
    static QStringList Hints(const TRgnToolBar& Bar)
    {
        QStringList hints;
        for (const TRgnButton* b : Bar.Buttons())
            hints << b->Hint();
        return hints;
    }
    // Another desk (a connection of its own to database Db) runs Sql in a transaction that it leaves open
    // while Act runs, and commits once a statement of this desk waits for that transaction's locks (or
    // after about ten seconds, when none does). True when this desk waited; a failure of the other desk's
    // commit fails the test.
    static bool WhileAnotherDeskStores(const QString& Db, const QString& Sql, const std::function<void()>& Act)
    {
        std::unique_ptr<TADOConnection> other;
        testdb::Connect(server_, Db, other);
        other->BeginTrans();
        other->Execute(Sql);
        bool waited = false;
        QString failed;
        std::thread desk([&] {
            waited = testdb::UntilALockWaits(server_);
            try {
                other->CommitTrans();
            } catch (const std::exception& e) {
                failed = QString::fromUtf8(e.what());
            }
        });
        Act();
        desk.join();
        EXPECT_TRUE(failed.isEmpty()) << failed.toStdString();
        return waited;
    }

    static inline const QString kDb = QStringLiteral("app_demo");
    static inline bool loaded_ = false;
    std::optional<QString> lostFrom_; // the connection string LoseTheServer replaced
    static inline testdb::Server server_;
    static inline std::unique_ptr<TADOConnection> admin_;
};

} // namespace ortelan::apptest
