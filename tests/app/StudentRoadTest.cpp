// The student's road on the demo data: the student's pages and their lists, the attachment download,
// the checks before an attempt, taking and finishing it, and the offline result file.
#include "DemoFixture.h"

#include "app/MainScreen.h"
#include "app/OfflineResult.h"
#include "app/TestRun.h"
#include "engine/kvr_objects.h"
#include "platform/office/FakeOffice.h"
#include "platform/office/Word.h"
#include "platform/system/Clock.h"
#include "tests/engine/EngineDb.h"
#include "tests/platform/data/TcpRelay.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageAuthenticationCode>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using namespace ortelan;
using namespace ortelan::apptest;

namespace {

const QString kDisciplines = QStringLiteral("Дисциплины");
const QString kSession = QStringLiteral("Текущая сессия");
const QString kDebt = QStringLiteral("Академическая задолженность");
const QString kAcadDif = QStringLiteral("Академическая разница");

const QString kCalendar = QStringLiteral("Тестирование не доступно согласно учебному календарю.");
const QString kHasMark = QStringLiteral("У Вас уже есть оценка по данному предмету.\rДля пересдачи обратитесь в ЮЛК.");
// With the centre's phone as main.ini names it, as the failed last attempt names it.
const QString kNoTries = QStringLiteral("Вы использовали все попытки. Обратитесь в ЮЛК по тел. +7 (4822) 55-66-77.");
const QString kLoaded = QStringLiteral("Тест загружен.\rНажмите \"ОК\" для начала тестирования.");
const QString kNegative = QStringLiteral("У Вас отрицательная оценка. Воспользуйтесь оставшимися попытками.");
const QString kSendIt = QStringLiteral("\rОтправьте его, пожалуйста, по электронной почте в ЮЛК.");
const QString kIvanovInfo = QStringLiteral("Иванов Сергей Николаевич");
const QString kAbort = QStringLiteral("Прервать тестирование? Попытка будет засчитана.");

QString Confirmation(int N)
{
    return QStringLiteral("Начать тестирование?\nПопытка №%1 из 3.\nПотребуется некоторое время для загрузки теста...")
        .arg(N);
}

// The seal computed here on its own: HMAC-SHA-256 of the 1251 bytes, first 64 bits, upper-case hex.
QByteArray Seal(const QByteArray& Text, const QByteArray& Key)
{
    return QMessageAuthenticationCode::hash(Text, Key, QCryptographicHash::Sha256).left(8).toHex().toUpper();
}

// A user's home that has never seen a download, with its own XDG configuration, for as long as it lives.
class FreshHome {
public:
    FreshHome()
        : oldHome_(qgetenv("HOME")), oldConfig_(qgetenv("XDG_CONFIG_HOME")),
          hadConfig_(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
    {
        qputenv("HOME", home_.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", Path(".config").toUtf8());
    }
    ~FreshHome()
    {
        qputenv("HOME", oldHome_);
        if (hadConfig_)
            qputenv("XDG_CONFIG_HOME", oldConfig_);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    FreshHome(const FreshHome&) = delete;
    FreshHome& operator=(const FreshHome&) = delete;

    QString Path(const QString& Relative = {}) const
    {
        return Relative.isEmpty() ? home_.path() : home_.filePath(Relative);
    }
    // The user's own names of the download and documents folders, as xdg-user-dirs writes them.
    void SetUserDirs(const QString& Download, const QString& Documents) const
    {
        QDir().mkpath(Path(".config"));
        QFile f(Path(".config/user-dirs.dirs"));
        if (f.open(QIODevice::WriteOnly))
            f.write(QStringLiteral("XDG_DOWNLOAD_DIR=\"$HOME/%1\"\nXDG_DOCUMENTS_DIR=\"$HOME/%2\"\n")
                        .arg(Download, Documents)
                        .toUtf8());
    }

private:
    QTemporaryDir home_;
    QByteArray oldHome_;
    QByteArray oldConfig_;
    bool hadConfig_;
};

class StudentRoad : public DemoForm {
protected:
    // The tables the road writes, kept as loaded and put back before every test.
    static inline const QStringList kTables = {"marks", "marks_ad", "log_test_passing", "test_quests_to",
                                               "test_answers_from", "groups", "tq_answers", "test_quests",
                                               "discipline_attach"};

    static void SetUpTestSuite()
    {
        DemoForm::SetUpTestSuite();
        if (!admin_ || saved_)
            return;
        for (const QString& t : kTables)
            admin_->Execute(QStringLiteral("CREATE TABLE saved_%1 AS SELECT * FROM `%1`").arg(t));
        saved_ = true;
    }
    static void TearDownTestSuite()
    {
        DemoForm::TearDownTestSuite();
        saved_ = false;
    }

    void SetUp() override
    {
        DemoForm::SetUp();
        admin_->Execute("SET foreign_key_checks = 0");
        for (const QString& t : kTables) {
            admin_->Execute(QStringLiteral("DELETE FROM `%1`").arg(t));
            admin_->Execute(QStringLiteral("INSERT INTO `%1` SELECT * FROM saved_%1").arg(t));
        }
        admin_->Execute("SET foreign_key_checks = 1");
        ResDir = dir.filePath(QStringLiteral("Res/"));
        TSecretSettings s = SecretSettings();
        s.DigestKey = kKey;
        SetSecretSettings(s);
    }

    TWorkWnd& W() { return Work(); }
    TKVRDBRecordListBox& Box(const WeakRef<TKVRDBRecordListBox>& B)
    {
        if (!B)
            throw std::runtime_error("no such list");
        return *B.get();
    }

    // Ivanov on the current term's page with "Информатика" chosen: test 2, attempt 2 is next.
    void IvanovOnInformatics()
    {
        SignIn(kIvanov);
        ShowPage(kSession);
        ClickOn(RowOf(Box(W().SessionPositionsList), "dname", "Информатика"));
        ASSERT_EQ(Column(Box(W().SessionTestsList), "test_name"), QStringList({"Основы геометрии в информатике"}));
    }
    void StartSessionTest()
    {
        DoubleClickOn(RowOf(Box(W().SessionTestsList), "test_name", "Основы геометрии в информатике"));
    }

    TKVRTestViewWnd* Running() { return TestViewWnd.get(); }
    TKVRTest& RunningTest() { return *Running()->Test(); }
    bool OnScreen(const TRgnObject* W) { return W && Screen().IndexOfWindow(W) >= 0; }

    void Finish() { ClickOn(*Running()->OkButton()); }
    // The mark the current term's list shows for "Информатика" (a pass: "зачтено").
    QString InformaticsMark()
    {
        const qsizetype row = Column(Box(W().SessionPositionsList), "dname").indexOf("Информатика");
        return row < 0 ? QStringLiteral("<none>") : Column(Box(W().SessionPositionsList), "mark").value(row);
    }
    // Ivanov's attempt 2 on "Информатика" with every right answer ticked (100 points, mark 5), the link
    // through Relay set to hold the finish's COMMIT: the statement itself (the protocol's query command
    // byte, then the word), not a statement that names a committed read.
    void AllRightTickedAndTheCommitToBeHeld(testdb::TcpRelay& Relay)
    {
        IvanovOnInformatics();
        StartSessionTest();
        ASSERT_NE(Running(), nullptr) << dialogs.texts().join(" | ").toStdString();
        for (int id : {23, 28, 29})
            Tick(id);
        Relay.StallOnSend(QByteArray("\x03" "commit", 7));
    }

    int LoggedTries() { return Scalar("select count(*) from log_test_passing where id_account=6 and id_test=2"); }

    // Ivanov's attempt 2 (every answer right, mark 5) finished while its COMMIT is held on a stalled link
    // and no new connection reaches the server, the student giving up at the prompts: its storing is not
    // known; the review window is closed. The COMMIT lands when the link is let go (Resume) before the
    // program opens a new session, and never after.
    void AFinishNotKnownToBeStored(testdb::TcpRelay& Relay)
    {
        WriteIniThrough(Relay.Port(), kDb);
        AllRightTickedAndTheCommitToBeHeld(Relay);
        ASSERT_FALSE(HasFatalFailure());
        NoNewConnectionsAndGiveUp();
        Finish();
        ASSERT_EQ(form->UnknownFinishCount(), 1u);
        ASSERT_TRUE(QFile::exists(PendingFile()));
        ClickOn(*Running()->CancelButton());
        dialogs.calls.clear();
    }
    QString PendingFile() const { return ResDir + "6_3_2.kvrres"; }
    // The server answers new connections again; nothing is pressed.
    void ServerAnswersAgain()
    {
        DBConnectionString = testdb::ConnectionString(server_, kDb);
        dialogs.onShow = nullptr;
    }
    // Attempt 2's mark and answers, stored once.
    void ExpectAttemptTwoStoredOnce()
    {
        EXPECT_EQ(Rows("select count(*), min(mark) from marks where id_account=6 and id_discipline_to=4"), "1|5");
        EXPECT_EQ(Rows("select id_answer from test_answers_from where id_account=6 and try_num=2 order by id"),
                  "23;28;29");
    }
    TRgnButton& QuitButton() { return *dynamic_cast<TRgnButton*>(HeaderWnd.get()->Object(4)); }
    static inline const QString kSettled = QStringLiteral(
        "Связь с сервером восстановлена: результат теста сохранён в БД.\rФайл с ответами больше не нужен и удалён.");

    // The server answers again, and the student presses Reconnect in the header.
    void ServerBackAndReconnect()
    {
        DBConnectionString = testdb::ConnectionString(server_, kDb);
        dialogs.onShow = nullptr;
        auto* reconnect = dynamic_cast<TRgnButton*>(HeaderWnd.get()->Object(6));
        ASSERT_NE(reconnect, nullptr);
        ClickOn(*reconnect);
        EXPECT_EQ(reconnect->Color(), ReconnectOkColor);
    }
    // The current term's lists answer clicks: each position shows its own files and tests. Before the
    // first click the files are those of the position selected, or none.
    void ExpectSessionListsAnswer()
    {
        EXPECT_FALSE(form->FBusy);
        TDataSet& positions = *Box(W().SessionPositionsList).List()->GetDataSet();
        const bool informatics = positions.Active() && !positions.IsEmpty()
                                 && positions.FieldByName("dname")->AsString() == "Информатика";
        EXPECT_EQ(Column(Box(W().SessionFilesList), "attach_fname"),
                  informatics ? QStringList({"zadanie.txt"}) : QStringList());
        ClickOn(RowOf(Box(W().SessionPositionsList), "dname", "Бухгалтерский учёт"));
        EXPECT_TRUE(Column(Box(W().SessionTestsList), "test_name").isEmpty());
        ClickOn(RowOf(Box(W().SessionPositionsList), "dname", "Информатика"));
        EXPECT_EQ(Column(Box(W().SessionTestsList), "test_name"), QStringList({"Основы геометрии в информатике"}));
        EXPECT_EQ(Column(Box(W().SessionFilesList), "attach_fname"), QStringList({"zadanie.txt"}));
        EXPECT_FALSE(form->FBusy);
    }

    // Field of the record List draws selected (its dataset's current record).
    QString SelectedField(const WeakRef<TKVRDBRecordListBox>& List, const QString& Field)
    {
        TDataSet* data = Box(List).List()->GetDataSet();
        return data && !data->IsEmpty() ? data->FieldByName(Field)->AsString() : QString();
    }

    static inline const QByteArray kKey = "road-test-key";
    static inline bool saved_ = false;
    FixedClock clock{QDateTime(QDate(2026, 12, 15), QTime(9, 5, 7))};
};

// The lines the open message box shows its text in, laid out at its label's width as the label lays
// it out (a document without margins in the label's font, over the label's inner width).
QStringList BoxLines(const QMessageBox& Box)
{
    const auto* label = Box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!label)
        return {};
    QTextDocument doc;
    doc.setDocumentMargin(0);
    doc.setDefaultFont(label->font());
    QTextOption wrap;
    wrap.setWrapMode(QTextOption::WordWrap);
    doc.setDefaultTextOption(wrap);
    doc.setPlainText(label->text());
    doc.setTextWidth(label->contentsRect().width() - 2 * label->margin() - std::max(label->indent(), 0));
    (void)doc.size(); // lays the whole document out
    QStringList lines;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (int i = 0; i < block.layout()->lineCount(); ++i) {
            const QTextLine line = block.layout()->lineAt(i);
            lines << block.text().mid(line.textStart(), line.textLength());
        }
    return lines;
}

// The boxes that name the centre's telephone show the number whole: in the real box, at its own width,
// no line ends inside it, although the text is wider than one line.
TEST(CentrePhone, TheBoxesThatNameItKeepItOnOneLine)
{
    std::unique_ptr<TMemIniFile> ini = std::exchange(MainIni, nullptr); // the default number
    QStringList lines;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            lines = BoxLines(*box);
            box->buttons().first()->click();
        }
    });
    answer.start(5);
    for (const QString& text : {AllTriesUsedText(), LastTryFailedText()}) {
        SCOPED_TRACE(text.toStdString());
        ASSERT_TRUE(text.contains(kDefaultCentrePhone));
        lines.clear();
        Dialogs().MessageDlg(text, TMsgDlgType::mtError, mbOK);
        EXPECT_GT(lines.size(), ShownText(text).count(QLatin1Char('\n')) + 1) << "the text fits the box unbroken";
        lines.replaceInStrings(QString(QChar(0x00A0)), QStringLiteral(" "));
        EXPECT_EQ(lines.filter(kDefaultCentrePhone).size(), 1) << lines.join(QLatin1Char('|')).toStdString();
    }
    MainIni = std::move(ini);
}

// --- the pages -----------------------------------------------------------------------------------------

TEST_F(StudentRoad, PagesListsAndTheirBars)
{
    // The phone joins the ini's section that names the database.
    QFile ini(dir.filePath("main.ini"));
    ASSERT_TRUE(ini.open(QIODevice::Append));
    ini.write("CentrePhone=+7 (4822) 55-66-77\n");
    ini.close();
    SignIn(kIvanov);
    EXPECT_EQ(Captions(), QStringList({kDisciplines, kSession, kDebt}));
    const int pw = Pages().PageWidth();
    const int ph = Pages().PageHeight();

    // The earlier terms with their marks; the current term; no debt.
    EXPECT_EQ(Column(Box(W().PositionsList), "dname"), QStringList({"Высшая математика", "Экономическая теория"}));
    EXPECT_EQ(Column(Box(W().PositionsList), "mark"), QStringList({"4", "зачтено"}));
    EXPECT_EQ(Column(Box(W().SessionPositionsList), "dname"),
              QStringList({"Бухгалтерский учёт", "Информатика", "Статистика"}));
    EXPECT_EQ(Column(Box(W().SessionPositionsList), "mark"), QStringList({"5", "", ""}));
    EXPECT_TRUE(Column(Box(W().DebtPositionsList), "dname").isEmpty());
    // From the first show each detail list is that of the position drawn selected, the first one; the
    // debt page has none.
    EXPECT_EQ(Column(Box(W().FilesList), "attach_fname"), QStringList({"programma.txt"}));
    EXPECT_EQ(Column(Box(W().SessionFilesList), "attach_fname"), QStringList());
    EXPECT_EQ(SelectedField(W().SessionPositionsList, "dname"), "Бухгалтерский учёт");
    EXPECT_EQ(Column(Box(W().SessionTestsList), "test_name"), QStringList());
    EXPECT_TRUE(Box(W().SessionTestsList).List()->GetDataSet()->Active());
    for (const auto* b : {&W().DebtFilesList, &W().DebtTestsList})
        EXPECT_TRUE(Column(Box(*b), "id").isEmpty());

    TKVRDBRecordListBox& positions = Box(W().SessionPositionsList);
    TKVRDBRecordListBox& files = Box(W().SessionFilesList);
    TKVRDBRecordListBox& tests = Box(W().SessionTestsList);
    EXPECT_EQ(QRect(positions.Left(), positions.Top(), positions.Width(), positions.Height()), QRect(4, 4, pw - 8, ph / 2));
    EXPECT_EQ(QRect(files.Left(), files.Top(), files.Width(), files.Height()),
              QRect(4, positions.GetBottom() + 8, pw / 2 - 8, ph - positions.GetBottom() - 12));
    EXPECT_EQ(tests.Left(), files.GetRight() + 8);
    EXPECT_EQ(tests.Top(), files.Top());
    QStringList titles;
    for (const auto& col : tests.List()->Columns())
        titles << col->FieldName + "|" + col->Title + "|" + QString::number(col->Width);
    EXPECT_EQ(titles, QStringList({"test_name|Название теста|280", "qcount|Вопр. на вариант|120",
                                   "test_time|Время тестирования|140"}));
    // No buttons; the recipe's bar colours on the positions of "Дисциплины" and the detail lists only.
    EXPECT_EQ(positions.ToolBar()->ButtonCount(), 0);
    EXPECT_EQ(positions.ToolBar()->Color(), 0xFF404040u);
    EXPECT_EQ(files.ToolBar()->Color(), 0x20000000u);
    EXPECT_EQ(Box(W().PositionsList).ToolBar()->Color(), 0x20000000u);
    EXPECT_EQ(Box(W().FilesList).ToolBar()->Color(), 0xFF404040u);
    EXPECT_EQ(positions.List()->Font().Size(), 10);
    EXPECT_EQ(positions.List()->RowHeight, 26);

    // The debt page's note names the centre's telephone from main.ini.
    TRgnPagePanel& debtPage = *Pages().GetPage(2);
    const TRgnLabel* note = dynamic_cast<const TRgnLabel*>(debtPage.GetObjects().front().get());
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->Text(), "Просьба по всем возникающим вопросам касательно оценок обращаться в ЮЛК в рабочее "
                            "время по тел. +7 (4822) 55-66-77.");
    EXPECT_EQ(note->Font().Color(), 0x000080u);
    EXPECT_EQ(Box(W().DebtPositionsList).Top(), note->GetBottom() + 4);

    // Without the key the default number stands.
    WriteIniFor(server_, kDb);
    SignIn(kIvanov);
    const TRgnLabel* plain = dynamic_cast<const TRgnLabel*>(Pages().GetPage(2)->GetObjects().front().get());
    EXPECT_TRUE(plain->Text().endsWith(" " + kDefaultCentrePhone + "."));
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(StudentRoad, DebtPageShowsEarlierPositionsWithoutAMark)
{
    // A mark that staff emptied is no mark; the current term never counts as debt.
    admin_->Execute("update marks set mark=null where id_account=6 and id_discipline_to=2");
    SignIn(kIvanov);
    EXPECT_EQ(Column(Box(W().DebtPositionsList), "dname"), QStringList({"Экономическая теория"}));
    EXPECT_EQ(Column(Box(W().DebtPositionsList), "session"), QStringList({"1"}));
}

TEST_F(StudentRoad, AcademicDifferencePageAndItsTests)
{
    SignIn(kKuznetsova);
    EXPECT_EQ(Captions(), QStringList({kDisciplines, kSession, kDebt, kAcadDif}));
    ShowPage(kAcadDif);
    TKVRDBRecordListBox& list = Box(W().AcadDifList);
    EXPECT_EQ(Column(list, "dname"), QStringList({"Информатика", "Статистика"}));
    // The first discipline is drawn selected from the first show, and its test is below it.
    EXPECT_EQ(SelectedField(W().AcadDifList, "dname"), "Информатика");
    EXPECT_EQ(Column(Box(W().AcadDifTestsList), "test_name"), QStringList({"Основы геометрии в информатике"}));
    ClickOn(RowOf(list, "dname", "Статистика"));
    EXPECT_TRUE(Column(Box(W().AcadDifTestsList), "test_name").isEmpty());
    ClickOn(RowOf(list, "dname", "Информатика"));
    EXPECT_EQ(Column(Box(W().AcadDifTestsList), "test_name"), QStringList({"Основы геометрии в информатике"}));
    ClickOn(RowOf(list, "dname", "Статистика"));
    EXPECT_TRUE(Column(Box(W().AcadDifTestsList), "test_name").isEmpty());
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(StudentRoad, PositionClickReloadsDetailsUnderAnOverlayAndIgnoresASecondClick)
{
    SignIn(kIvanov);
    ShowPage(kSession);
    TKVRDBRecordListBox& positions = Box(W().SessionPositionsList);
    TRgnPagePanel& page = *Pages().GetPage(1);
    TRgnDBRecordItem& informatics = RowOf(positions, "dname", "Информатика");
    TRgnDBRecordItem& accounting = RowOf(positions, "dname", "Бухгалтерский учёт");

    // While the queue is processed: the overlay covers the page, and a second click finds the guard.
    bool seen = false;
    QTimer::singleShot(0, [&] {
        const auto* overlay = dynamic_cast<const TRgnInfoWnd*>(page.GetObjects().back().get());
        ASSERT_NE(overlay, nullptr);
        EXPECT_EQ(QRect(overlay->Left(), overlay->Top(), overlay->Width(), overlay->Height()),
                  QRect(0, 0, page.Width(), page.Height()));
        EXPECT_EQ(overlay->Color(), 0x80FFFFFFu);
        EXPECT_EQ(overlay->GetLabel()->Text(), "Загрузка данных...");
        EXPECT_EQ(overlay->GetLabel()->Width(), 240);
        EXPECT_EQ(overlay->GetLabel()->Left(), (page.Width() - 240) / 2);
        EXPECT_TRUE(form->FBusy);
        ClickOn(accounting);
        seen = true;
    });
    ClickOn(informatics);
    EXPECT_TRUE(seen);
    EXPECT_FALSE(form->FBusy);
    EXPECT_EQ(Column(Box(W().SessionTestsList), "test_name"), QStringList({"Основы геометрии в информатике"}));
    for (const auto& child : page.GetObjects())
        EXPECT_EQ(dynamic_cast<const TRgnInfoWnd*>(child.get()), nullptr);

    // A click of its own reloads the other position's (empty) lists.
    ClickOn(accounting);
    EXPECT_TRUE(Column(Box(W().SessionTestsList), "test_name").isEmpty());
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(StudentRoad, ScrollingTheDebtListCoversTheDebtPage)
{
    admin_->Execute("update marks set mark=null where id_account=6 and id_discipline_to in (1, 2)");
    SignIn(kIvanov);
    ShowPage(kDebt);
    TKVRDBRecordListBox& debts = Box(W().DebtPositionsList);
    ASSERT_EQ(Column(debts, "dname"), QStringList({"Высшая математика", "Экономическая теория"}));
    ClickOn(RowOf(debts, "dname", "Высшая математика"));
    EXPECT_EQ(Column(Box(W().DebtTestsList), "test_name"), QStringList({"Пределы и производные"}));

    TRgnPagePanel& page = *Pages().GetPage(2);
    bool seen = false;
    QTimer::singleShot(0, [&] {
        EXPECT_NE(dynamic_cast<const TRgnInfoWnd*>(page.GetObjects().back().get()), nullptr);
        EXPECT_TRUE(debts.List()->Busy);
        seen = true;
    });
    const TRgnDBRecordItem& row = *debts.List()->Rows()[0];
    Screen().MouseWheelDown(0, TPoint{row.GetAbsLeft() + 20, row.GetAbsTop() + 5});
    EXPECT_TRUE(seen);
    EXPECT_FALSE(debts.List()->Busy);
    EXPECT_TRUE(Column(Box(W().DebtTestsList), "test_name").isEmpty());
}

TEST_F(StudentRoad, ArrowKeysMoveTheDetailsAsAClickDoes)
{
    admin_->Execute("update marks set mark=null where id_account=6 and id_discipline_to in (1, 2)");
    SignIn(kIvanov);
    struct Case {
        QString page;
        WeakRef<TKVRDBRecordListBox> positions;
        WeakRef<TKVRDBRecordListBox> tests;
    };
    const Case cases[] = {{kSession, W().SessionPositionsList, W().SessionTestsList},
                          {kDebt, W().DebtPositionsList, W().DebtTestsList}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page.toStdString());
        ShowPage(c.page);
        const std::vector<TRgnDBRecordItem*> rows = Box(c.positions).List()->Rows();
        ASSERT_GE(rows.size(), 2u);
        // What a click on each position shows below it; the last one clicked keeps the focus.
        std::vector<QStringList> byClick;
        for (TRgnDBRecordItem* row : rows) {
            ClickOn(*row);
            byClick.push_back(Column(Box(c.tests), "test_name"));
        }
        for (int i = static_cast<int>(rows.size()) - 2; i >= 0; --i) {
            Key(VK_UP);
            EXPECT_EQ(Column(Box(c.tests), "test_name"), byClick[static_cast<std::size_t>(i)]) << i;
        }
        for (std::size_t i = 1; i < rows.size(); ++i) {
            Key(VK_DOWN);
            EXPECT_EQ(Column(Box(c.tests), "test_name"), byClick[i]) << i;
        }
        // Two quick presses: the second arrives while the first one's details load, and the details end
        // up belonging to the position the list selects.
        if (rows.size() >= 3) {
            ClickOn(*Box(c.positions).List()->Rows()[0]);
            QCoreApplication::postEvent(&form->Host(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier));
            QCoreApplication::postEvent(&form->Host(), new QKeyEvent(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier));
            Key(VK_DOWN);
            EXPECT_EQ(Box(c.positions).List()->GetSelectedRecNo(), 3);
            EXPECT_EQ(Column(Box(c.tests), "test_name"), byClick[2]);
        }
        EXPECT_FALSE(form->FBusy);
    }
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join("|").toStdString();
}

// --- the attachment ------------------------------------------------------------------------------------

TEST_F(StudentRoad, AttachmentDownload)
{
    FreshHome home;
    admin_->Execute("insert into discipline_attach(id, id_discipline_to, attach_name, attach_fname, attach_size, "
                    "attach_body, attach_date) values (7, 4, 'Задание', '..\\\\..\\\\tmp/x/отчёт.txt', 3, 'abc', "
                    "curdate()), (8, 4, 'Точка', '..', 1, 'z', curdate())");
    SignIn(kIvanov);
    ShowPage(kSession);
    ClickOn(RowOf(Box(W().SessionPositionsList), "dname", "Информатика"));
    TKVRDBRecordListBox& files = Box(W().SessionFilesList);
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    const QString target = dir.filePath("saved.txt");

    // Cancel in the confirmation: no dialog at all.
    dialogs.answers = {mrCancel};
    DoubleClickOn(RowOf(files, "id", "7"));
    ASSERT_EQ(dialogs.texts(), QStringList({"Загрузить выбранный файл?"}));

    // Only the last part of the stored name is offered, in the download folder; the body is written.
    dialogs.calls.clear();
    dialogs.fileAnswers = {target};
    DoubleClickOn(RowOf(files, "id", "7"));
    ASSERT_EQ(dialogs.calls.size(), 2u);
    EXPECT_EQ(dialogs.calls[1].kind, ScriptedDialogs::Kind::SaveFile);
    EXPECT_EQ(dialogs.calls[1].file, downloads + "/отчёт.txt");
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("abc"));
    saved.close();
    for (const auto& w : Screen().GetWindows())
        EXPECT_EQ(dynamic_cast<const TRgnInfoWnd*>(w.get()), nullptr);

    // ".." offers no name; the dialog still opens. Cancelled there, nothing happens.
    dialogs.calls.clear();
    DoubleClickOn(RowOf(files, "id", "8"));
    ASSERT_EQ(dialogs.calls.size(), 2u);
    EXPECT_EQ(dialogs.calls[1].file, downloads + "/");

    // A row deleted meanwhile: the error box, and no empty file.
    admin_->Execute("delete from discipline_attach where id=7");
    const QString gone = dir.filePath("gone.txt");
    dialogs.calls.clear();
    dialogs.fileAnswers = {gone};
    DoubleClickOn(RowOf(files, "id", "7"));
    ASSERT_EQ(dialogs.calls.size(), 3u);
    EXPECT_EQ(dialogs.calls[2].type, TMsgDlgType::mtError);
    EXPECT_TRUE(dialogs.calls[2].text.startsWith("Ошибка при сохранении файла. Операция прервана.\n\rТекст ошибки:\r"));
    EXPECT_FALSE(QFile::exists(gone));

    // The earlier terms' page offers its files the same way: the demo's programme of mathematics.
    ShowPage(kDisciplines);
    ClickOn(RowOf(Box(W().PositionsList), "dname", "Высшая математика"));
    const QString programme = dir.filePath("programma.txt");
    dialogs.calls.clear();
    dialogs.fileAnswers = {programme};
    DoubleClickOn(RowOf(Box(W().FilesList), "attach_fname", "programma.txt"));
    ASSERT_EQ(dialogs.calls.size(), 2u);
    EXPECT_EQ(dialogs.calls[1].file, downloads + "/programma.txt");
    EXPECT_EQ(QFileInfo(programme).size(), 84);
}

TEST_F(StudentRoad, DownloadWithTheDefaultsWritesIntoTheUsersFolder)
{
    FreshHome home;
    SignIn(kIvanov);
    ShowPage(kDisciplines);
    ClickOn(RowOf(Box(W().PositionsList), "dname", "Высшая математика"));
    // The user answers the save dialog with Save, keeping the folder and the name it offers.
    dialogs.onShow = [this](const ScriptedDialogs::Call& c) {
        if (c.kind == ScriptedDialogs::Kind::SaveFile)
            dialogs.fileAnswers = {c.file};
    };
    const auto download = [&] {
        dialogs.calls.clear();
        DoubleClickOn(RowOf(Box(W().FilesList), "attach_fname", "programma.txt"));
        return dialogs.calls.size() == 2 ? dialogs.calls[1].file : dialogs.texts().join(" | ");
    };

    struct Case {
        const char* name;
        const char* downloads; // the user's download folder under home, "" without user-dirs.dirs
        const char* documents;
        const char* blocker;   // a plain file that stands where a folder would be made
        bool documentsThere;
        const char* expected;  // the folder offered and written, under home
    };
    const Case cases[] = {
        {"never downloaded", "", "", "", false, "Downloads"},
        {"a download folder of the user's own naming", "Загрузки/Учёба", "Документы", "", false, "Загрузки/Учёба"},
        {"no download folder can be made", "blocked/Загрузки", "Документы", "blocked", true, "Документы"},
        {"neither", "blocked/Загрузки", "Мои документы", "blocked", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (*c.downloads)
            home.SetUserDirs(QString::fromUtf8(c.downloads), QString::fromUtf8(c.documents));
        if (*c.blocker) {
            QFile blocker(home.Path(QString::fromUtf8(c.blocker)));
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        }
        if (c.documentsThere) {
            ASSERT_TRUE(QDir().mkpath(home.Path(QString::fromUtf8(c.documents))));
        }
        const QString folder = home.Path(QString::fromUtf8(c.expected));
        const QString expected = folder + "/programma.txt";
        // Twice: the second offer is the same as the first.
        for (int time = 0; time < 2; ++time) {
            EXPECT_EQ(download(), expected);
            EXPECT_EQ(QFileInfo(expected).size(), 84);
            QFile::remove(expected);
        }
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("programma.txt")));
}

TEST_F(StudentRoad, AFileSystemFailureOfADownloadIsToldInRussian)
{
    FreshHome home;
    SignIn(kIvanov);
    ShowPage(kDisciplines);
    ClickOn(RowOf(Box(W().PositionsList), "dname", "Высшая математика"));
    ASSERT_TRUE(QDir().mkpath(home.Path("folder")));
    QFile file(home.Path("file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString prefix = QStringLiteral("Ошибка при сохранении файла. Операция прервана.\n\rТекст ошибки:\r");
    struct Case {
        const char* chosen; // the name typed into the dialog, under home
        QString told;
    };
    const Case cases[] = {
        // The name typed with a folder that is not there.
        {"Загрузки/programma.txt", "Папка «" + home.Path("Загрузки") + "» не найдена."},
        {"file/programma.txt", "«" + home.Path("file") + "» не является папкой."},
        {"folder", "«" + home.Path("folder") + "» - это папка, а не файл."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        dialogs.calls.clear();
        const QString chosen = home.Path(QString::fromUtf8(c.chosen));
        dialogs.fileAnswers = {chosen};
        DoubleClickOn(RowOf(Box(W().FilesList), "attach_fname", "programma.txt"));
        ASSERT_EQ(dialogs.calls.size(), 3u);
        EXPECT_EQ(dialogs.calls[2].type, TMsgDlgType::mtError);
        EXPECT_EQ(dialogs.calls[2].text, prefix + c.told);
        // The system's own words are in the log, with the name the user chose.
        QFile log(SysErrLogPath());
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QString logged = QString::fromUtf8(log.readAll());
        EXPECT_TRUE(logged.contains("TForm1.DownloadAttachment => " + chosen + ": ")) << logged.toStdString();
    }
    EXPECT_TRUE(QFileInfo(home.Path("folder")).isDir());
    EXPECT_EQ(QFileInfo(home.Path("file")).size(), 0);
    for (const auto& w : Screen().GetWindows())
        EXPECT_EQ(dynamic_cast<const TRgnInfoWnd*>(w.get()), nullptr);
}

// --- starting an attempt --------------------------------------------------------------------------------

TEST_F(StudentRoad, StartChecksRunInOrderAndARefusalLeavesNothing)
{
    QFile ini(dir.filePath("main.ini"));
    ASSERT_TRUE(ini.open(QIODevice::Append));
    ini.write("CentrePhone=+7 (4822) 55-66-77\n");
    ini.close();
    IvanovOnInformatics();
    const int logged = LoggedTries();
    struct Case {
        const char* name;
        const char* sql; // run before the start
        QString box;
        TMsgDlgType type;
    };
    const Case cases[] = {
        // Closed calendar before the mark: the calendar speaks first.
        {"calendar", "insert into marks values (5, 6, 4); update `groups` set cdate=null where id=1", kCalendar,
         TMsgDlgType::mtWarning},
        // The mark stored after the list was loaded still refuses: the check looks at the link itself.
        {"mark", "update `groups` set cdate=date_sub(curdate(), interval 7 month) where id=1", kHasMark,
         TMsgDlgType::mtWarning},
        {"three attempts", "delete from marks where id_account=6 and id_discipline_to=4; insert into "
                           "log_test_passing(id_account, id_test, try_num) values (6,2,2), (6,2,3)",
         kNoTries, TMsgDlgType::mtError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& sql : QString::fromUtf8(c.sql).split("; "))
            admin_->Execute(sql);
        const int before = LoggedTries();
        dialogs.calls.clear();
        StartSessionTest();
        ASSERT_EQ(dialogs.texts(), QStringList({c.box}));
        EXPECT_EQ(dialogs.calls[0].type, c.type);
        EXPECT_EQ(Running(), nullptr);
        EXPECT_EQ(LoggedTries(), before);
        EXPECT_EQ(CurPositionId, 4);
        EXPECT_EQ(CurPositionTestId, 3);
        EXPECT_EQ(CurAcadDifTestId, -1);
    }
    EXPECT_EQ(LoggedTries(), logged + 2);

    // With two attempts logged the confirmation names attempt 3; Cancel opens nothing.
    admin_->Execute("delete from log_test_passing where id_account=6 and id_test=2 and try_num=3");
    dialogs.calls.clear();
    dialogs.answers = {mrCancel};
    StartSessionTest();
    ASSERT_EQ(dialogs.texts(), QStringList({Confirmation(3)}));
    EXPECT_EQ(dialogs.calls[0].buttons, unsigned(mbOK | mbCancel));
    EXPECT_EQ(Running(), nullptr);
    EXPECT_EQ(Screen().GetWindows().size(), 3u);
    EXPECT_EQ(Rows("select count(*) from test_answers_from"), "2");
}

TEST_F(StudentRoad, ADebtTestStartsWithoutCalendarOrMarkCheck)
{
    admin_->Execute("update marks set mark=null where id_account=6 and id_discipline_to=1");
    SignIn(kIvanov);
    admin_->Execute("update `groups` set cdate=null where id=1");
    ShowPage(kDebt);
    ClickOn(RowOf(Box(W().DebtPositionsList), "dname", "Высшая математика"));
    dialogs.answers = {mrCancel};
    DoubleClickOn(RowOf(Box(W().DebtTestsList), "test_name", "Пределы и производные"));
    EXPECT_EQ(dialogs.texts(), QStringList({Confirmation(1)}));
}

TEST_F(StudentRoad, FailedLoadsUseNoAttemptAndLeaveNoWindow)
{
    IvanovOnInformatics();
    // Attempt 2 has no drawn question: the load yields nothing.
    admin_->Execute("delete from test_quests_to where id_account=6 and try_num=2");
    const int logged = LoggedTries();
    const size_t windows = Screen().GetWindows().size();
    StartSessionTest();
    EXPECT_EQ(dialogs.texts(), QStringList({Confirmation(2), "Возникла ошибка при загрузке вопросов.\n\rПопробуйте "
                                                             "загрузить тест ещё раз."}));
    EXPECT_EQ(LoggedTries(), logged);
    EXPECT_EQ(Running(), nullptr); // the window that never reached the screen is freed
    Screen().ProcessReleaseList();
    EXPECT_EQ(Screen().GetWindows().size(), windows);
    // The next start offers the same attempt.
    dialogs.calls.clear();
    dialogs.answers = {mrCancel};
    StartSessionTest();
    EXPECT_EQ(dialogs.texts(), QStringList({Confirmation(2)}));

    // A test without current questions cannot be dealt out: the draw's message, then ours.
    dialogs.calls.clear();
    SignIn(kKuznetsova);
    admin_->Execute("update test_quests set next_release=1 where id_test=2");
    ShowPage(kAcadDif);
    ClickOn(RowOf(Box(W().AcadDifList), "dname", "Информатика"));
    dialogs.calls.clear();
    DoubleClickOn(RowOf(Box(W().AcadDifTestsList), "test_name", "Основы геометрии в информатике"));
    const QStringList texts = dialogs.texts();
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts[0], Confirmation(1));
    EXPECT_EQ(texts[2], "Возникла ошибка при формировании набора вопросов.\n\rПопробуйте загрузить тест ещё раз.");
    EXPECT_EQ(Running(), nullptr);
    EXPECT_EQ(Scalar("select count(*) from test_quests_to where id_account=9"), 0);
}

// --- taking and finishing ------------------------------------------------------------------------------

// The whole road of the demo student: sign in, start, tick, finish, and the mark on the pages afterwards.
TEST_F(StudentRoad, DemoStudentTakesATestEndToEnd)
{
    IvanovOnInformatics();
    bool timerIdleAtLoad = false;
    dialogs.onShow = [&](const ScriptedDialogs::Call& c) {
        if (c.text == kLoaded) {
            // Shown over the loaded test with the full time, before the countdown runs.
            ASSERT_NE(Running(), nullptr);
            EXPECT_TRUE(OnScreen(Running()));
            EXPECT_EQ(Running()->Kind(), wkModal);
            EXPECT_EQ(RunningTest().Timer()->DisplayText(), "10:00");
            timerIdleAtLoad = !RunningTest().Timer()->Active();
        }
    };
    StartSessionTest();
    ASSERT_EQ(dialogs.texts(), QStringList({Confirmation(2), kLoaded}));
    EXPECT_TRUE(timerIdleAtLoad);
    TKVRTestViewWnd& wnd = *Running();
    EXPECT_TRUE(RunningTest().Timer()->Active());
    EXPECT_EQ(wnd.Caption(), "Выполнение теста");
    EXPECT_EQ(wnd.TryNum, 2);
    EXPECT_EQ(QRect(wnd.Left(), wnd.Top(), wnd.Width(), wnd.Height()),
              QRect((Screen().Width() - 860) / 2, (Screen().Height() - 600) / 2, 860, 600));
    EXPECT_FALSE(wnd.CancelButton()->Visible());
    EXPECT_EQ(wnd.OkButton()->Caption(), "Завершить тест");
    EXPECT_EQ(wnd.OkButton()->GetRight(), wnd.CancelButton()->GetRight());
    EXPECT_EQ(RunningTest().QuestionCount(), 2);
    EXPECT_EQ(Scalar("select max(try_num) from log_test_passing where id_account=6 and id_test=2"), 2);

    for (int id : {23, 28, 29})
        Tick(id);
    dialogs.calls.clear();
    Finish();
    ASSERT_EQ(dialogs.texts(),
              QStringList({"Тестирование завершено в 9:05:07.\rВам удалось набрать 100 баллов из 100 возможных, что "
                           "эквивалентно оценке \"5\".\rМожете посмотреть результаты тестирования.\rДля окончания "
                           "просмотра закройте окно с тестом.\r\rИнформация о пользователе: "
                           + UserInfo}));
    EXPECT_TRUE(UserInfo.contains(kIvanovInfo));
    EXPECT_EQ(Rows("select mark from marks where id_account=6 and id_discipline_to=4"), "5");
    EXPECT_EQ(Rows("select id_answer, try_num, id_test_to, id_test_to_ad from test_answers_from where id_account=6 "
                   "and try_num=2 order by id"),
              "23|2|3|NULL;28|2|3|NULL;29|2|3|NULL");
    // The review: the finish button gone, close and export there, the countdown stopped.
    EXPECT_FALSE(wnd.OkButton()->Visible());
    EXPECT_TRUE(wnd.CancelButton()->Visible());
    EXPECT_TRUE(wnd.ExportButton()->Visible());
    EXPECT_FALSE(RunningTest().Timer()->Active());
    EXPECT_EQ(RunningTest().FindAnswerById(23)->CheckBox()->Color(), RightTickColor());
    // The current-term list shows the mark of the pass.
    EXPECT_EQ(Column(Box(W().SessionPositionsList), "mark"), QStringList({"5", "зачтено", ""}));
    ClickOn(*wnd.CancelButton());
    form->Timer1Timer();
    form->Timer1Timer();
    EXPECT_EQ(Running(), nullptr);

    // Signed in again, the student finds the mark.
    dialogs.onShow = nullptr;
    dialogs.calls.clear();
    SignIn(kIvanov);
    EXPECT_EQ(Column(Box(W().SessionPositionsList), "mark"), QStringList({"5", "зачтено", ""}));
}

TEST_F(StudentRoad, AFailedPassStoresNoMarkButItsAnswers)
{
    IvanovOnInformatics();
    StartSessionTest();
    Tick(24);
    dialogs.calls.clear();
    Finish();
    const QStringList texts = dialogs.texts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0], kNegative);
    EXPECT_TRUE(texts[1].contains("набрать 0 баллов из 100 возможных, что эквивалентно оценке \"2\"."));
    EXPECT_EQ(Rows("select count(*) from marks where id_account=6 and id_discipline_to=4"), "0");
    EXPECT_EQ(Rows("select id_answer from test_answers_from where id_account=6 and try_num=2"), "24");
    EXPECT_EQ(RunningTest().FindAnswerById(24)->CheckBox()->Color(), WrongTickColor());

    // The last attempt failed as well: no attempt is left to offer, the centre is named instead.
    ClickOn(*Running()->CancelButton());
    StartSessionTest();
    ASSERT_NE(Running(), nullptr);
    ASSERT_EQ(Running()->TryNum, 3);
    dialogs.calls.clear(); // nothing ticked: 0 points
    Finish();
    ASSERT_EQ(dialogs.texts().size(), 2);
    EXPECT_EQ(dialogs.texts()[0], "У Вас отрицательная оценка. Вы использовали все попытки.\rДля пересдачи обратитесь "
                                  "в ЮЛК по тел. "
                                      + kDefaultCentrePhone + ".");
    EXPECT_EQ(Rows("select count(*) from marks where id_account=6 and id_discipline_to=4"), "0");
}

// The result folder cannot be written (a plain file stands in its place): a finish the database takes says
// nothing of the file it needed no more; one the database does not take says that the file could not be
// written, as ever.
TEST_F(StudentRoad, AnOfflineFileThatCannotBeWrittenIsToldOnlyWhenTheDatabaseDidNotTakeTheResult)
{
    for (const bool serverGone : {false, true}) {
        SCOPED_TRACE(serverGone ? "the server gone" : "the server answers");
        SetUp();
        dialogs.calls.clear();
        QFile blocker(dir.filePath(QStringLiteral("Res")));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        IvanovOnInformatics();
        StartSessionTest();
        for (int id : {23, 28, 29})
            Tick(id);
        if (serverGone)
            LoseTheServer();
        dialogs.calls.clear();
        Finish();

        const QStringList texts = dialogs.texts();
        ASSERT_EQ(texts.size(), serverGone ? 4 : 1) << texts.join("|").toStdString();
        if (serverGone) {
            EXPECT_TRUE(ToldNoServer(texts.mid(0, 2)));
            EXPECT_EQ(texts[2], "Ошибка при сохранении результата в файл.");
        }
        EXPECT_TRUE(texts.back().startsWith("Тестирование завершено в 9:05:07.\rВам удалось набрать 100 баллов"));
        EXPECT_EQ(Rows("select count(*) from marks where id_account=6 and id_discipline_to=4"), serverGone ? "0" : "1");
        QFile::remove(dir.filePath(QStringLiteral("Res")));
    }
}

// Another desk works on the range of the rows a finish stores while it stores them: the finish waits, and
// when the server ends it as the lighter deadlock victim it runs again; either way the mark and every
// answer are stored once, the student sees the result alone and no offline file is written.
TEST_F(StudentRoad, AFinishBesideAnotherDesksTransactionIsStoredWithNoBox)
{
    struct Case {
        const char* name;
        QStringList before; // the other desk's transaction before the finish
        QString then;       // its statement once the finish waits on it
        int conflicts;      // runs the server ended
    };
    QStringList heavy;
    for (int i = 0; i < 10; ++i)
        heavy << "insert into log_test_passing(id_test, id_account, try_num, tdate) values (1, 7, 0, Now())";
    const Case cases[] = {
        // Another finish in the same empty range of the marks: its update found no row, and it inserts.
        {"a finish beside",
         {"update marks set mark=4 where id_account=6 and id_discipline_to=5 and mark is null"},
         "insert into marks(mark, id_account, id_discipline_to) values (4, 6, 5)", 0},
        // A heavier transaction holds the range of the attempt's answers, then wants the finish's new mark.
        {"a heavier transaction",
         heavy + QStringList{"select id from test_answers_from where id_account=6 and try_num=2 for update"},
         "select mark from marks where id_account=6 and id_discipline_to=4 for update", 1},
    };
    std::unique_ptr<TADOConnection> other;
    testdb::Connect(server_, kDb, other);
    int pauses = 0;
    SetTransactionPause([&](int) { ++pauses; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        dialogs.calls.clear();
        pauses = 0;
        IvanovOnInformatics();
        StartSessionTest();
        ASSERT_NE(Running(), nullptr) << dialogs.texts().join(" | ").toStdString();
        for (int id : {23, 28, 29})
            Tick(id);
        const QString otherLog = "select count(*) from log_test_passing where id_account=7 and id_test=1 and try_num=0";
        const int logged = Scalar(otherLog);
        other->BeginTrans();
        for (const QString& sql : c.before)
            other->Execute(sql);
        std::thread desk([&] {
            // A range split by rows the server has not purged yet lets the finish through at once: only
            // the deadlock needs the wait.
            const bool waited = testdb::UntilALockWaits(server_);
            EXPECT_TRUE(waited || c.conflicts == 0);
            other->Execute(c.then);
            other->CommitTrans();
        });
        dialogs.calls.clear();
        Finish();
        desk.join();

        EXPECT_EQ(pauses, c.conflicts);
        ASSERT_EQ(dialogs.texts().size(), 1u) << dialogs.texts().join(" | ").toStdString();
        EXPECT_TRUE(dialogs.texts()[0].startsWith("Тестирование завершено в 9:05:07.\rВам удалось набрать 100 баллов"));
        EXPECT_FALSE(dialogs.texts()[0].contains("не сохранена"));
        EXPECT_EQ(Rows("select mark from marks where id_account=6 and id_discipline_to=4"), "5");
        EXPECT_EQ(Rows("select id_answer, try_num, id_test_to from test_answers_from where id_account=6 "
                       "and try_num=2 order by id"),
                  "23|2|3;28|2|3;29|2|3");
        // The other desk's work is stored as well.
        EXPECT_EQ(Scalar(otherLog), logged + c.before.size() - 1);
        EXPECT_FALSE(QFile::exists(ResDir + "6_3_2.kvrres"));
        EXPECT_FALSE(form->MainConnection.InTransaction());
    }
    SetTransactionPause(nullptr);
}

TEST_F(StudentRoad, TheCountdownAndTheButtonFinishOnce)
{
    IvanovOnInformatics();
    StartSessionTest();
    Tick(23);
    dialogs.calls.clear();
    TRgnTimerBox& timer = *RunningTest().Timer();
    while (timer.RemainingSeconds() > 0)
        timer.Tick();
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_TRUE(dialogs.calls[0].text.contains("набрать 50 баллов из 100 возможных, что эквивалентно оценке \"3\"."));
    // The button is hidden and detached; a stray click or tick does nothing more.
    Running()->OkButton()->Click();
    timer.Tick();
    EXPECT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(Rows("select mark from marks where id_account=6 and id_discipline_to=4"), "3");
    EXPECT_EQ(Rows("select count(*) from test_answers_from where id_account=6 and try_num=2"), "1");
}

// The countdown runs out while the student is asked whether to break the attempt off: the question goes
// with the attempt, which is finished once, by the clock, and stays open for review.
TEST_F(StudentRoad, TheCountdownEndingUnderTheCloseQuestionTakesTheQuestionAway)
{
    IvanovOnInformatics();
    StartSessionTest();
    Tick(23);
    TKVRTestViewWnd& wnd = *Running();
    TRgnTimerBox& timer = *RunningTest().Timer();
    bool questionGoneFirst = false;
    dialogs.calls.clear();
    dialogs.onShow = [&](const ScriptedDialogs::Call& c) {
        if (c.text == kAbort) {
            while (timer.RemainingSeconds() > 0)
                timer.Tick();
        } else if (c.text.startsWith("Тестирование завершено")) {
            questionGoneFirst = dialogs.calls.front().closed;
        }
    };
    ClickOn(*wnd.CloseButton());
    dialogs.onShow = nullptr;

    const QStringList texts = dialogs.texts();
    ASSERT_EQ(texts.size(), 2) << texts.join("|").toStdString();
    EXPECT_EQ(texts[0], kAbort);
    EXPECT_TRUE(dialogs.calls[0].closed);
    EXPECT_TRUE(questionGoneFirst);
    EXPECT_TRUE(texts[1].contains("набрать 50 баллов из 100 возможных, что эквивалентно оценке \"3\"."));
    EXPECT_EQ(Rows("select mark from marks where id_account=6 and id_discipline_to=4"), "3");
    EXPECT_EQ(Rows("select count(*) from test_answers_from where id_account=6 and try_num=2"), "1");
    EXPECT_EQ(LoggedTries(), 2);
    // The review stays; its close button asks nothing now.
    EXPECT_EQ(Running(), &wnd);
    EXPECT_TRUE(OnScreen(&wnd));
    EXPECT_FALSE(wnd.OkButton()->Visible());
    EXPECT_TRUE(wnd.CancelButton()->Visible());
    dialogs.calls.clear();
    ClickOn(*wnd.CloseButton());
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join("|").toStdString();
    EXPECT_FALSE(OnScreen(&wnd));
}

TEST_F(StudentRoad, ClosingTheWindowMidAttemptLeavesNoResult)
{
    IvanovOnInformatics();
    StartSessionTest();
    Tick(23);
    TKVRTestViewWnd& wnd = *Running();
    TRgnTimerBox& timer = *RunningTest().Timer();
    dialogs.calls.clear();
    ClickOn(*wnd.CloseButton()); // asks first; OK
    // Closed, not yet freed: the countdown running out now finishes nothing, nor does its end.
    while (timer.RemainingSeconds() > 0)
        timer.Tick();
    form->Timer1Timer();
    form->Timer1Timer();
    EXPECT_EQ(Running(), nullptr);
    EXPECT_EQ(dialogs.texts(), QStringList({kAbort}));
    EXPECT_EQ(Rows("select count(*) from marks where id_account=6 and id_discipline_to=4"), "0");
    EXPECT_EQ(Rows("select count(*) from test_answers_from where id_account=6 and try_num=2"), "0");
    EXPECT_EQ(LoggedTries(), 2); // the attempt stays used
}

TEST_F(StudentRoad, TheCloseButtonAsksBeforeItUsesUpTheAttempt)
{
    IvanovOnInformatics();
    StartSessionTest();
    Tick(23);
    TKVRTestViewWnd& wnd = *Running();
    TRgnTimerBox& timer = *RunningTest().Timer();
    timer.Tick();
    const int left = timer.RemainingSeconds();
    bool countingMeanwhile = false;
    dialogs.onShow = [&](const ScriptedDialogs::Call& c) {
        if (c.text == kAbort)
            countingMeanwhile = timer.Active();
    };

    // Отмена: the attempt goes on, with its countdown and its answers.
    dialogs.calls.clear();
    dialogs.answers = {mrCancel};
    ClickOn(*wnd.CloseButton());
    ASSERT_EQ(dialogs.texts(), QStringList({kAbort}));
    EXPECT_EQ(dialogs.calls[0].type, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(dialogs.calls[0].buttons, unsigned(mbOK | mbCancel));
    EXPECT_TRUE(countingMeanwhile);
    EXPECT_EQ(Running(), &wnd);
    EXPECT_TRUE(OnScreen(&wnd));
    EXPECT_TRUE(timer.Active());
    timer.Tick();
    EXPECT_EQ(timer.RemainingSeconds(), left - 1);
    Tick(28);
    Tick(29);

    // OK: the attempt ends without a result and stays used.
    dialogs.calls.clear();
    ClickOn(*wnd.CloseButton());
    EXPECT_EQ(dialogs.texts(), QStringList({kAbort}));
    EXPECT_FALSE(OnScreen(&wnd));
    form->Timer1Timer();
    form->Timer1Timer();
    EXPECT_EQ(Running(), nullptr);
    EXPECT_EQ(Rows("select count(*) from marks where id_account=6 and id_discipline_to=4"), "0");
    EXPECT_EQ(Rows("select count(*) from test_answers_from where id_account=6 and try_num=2"), "0");
    EXPECT_EQ(LoggedTries(), 2);

    // Once the attempt is scored, the close button only ends the review.
    dialogs.onShow = nullptr;
    StartSessionTest();
    ASSERT_NE(Running(), nullptr);
    Finish();
    dialogs.calls.clear();
    ClickOn(*Running()->CloseButton());
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join("|").toStdString();
    EXPECT_FALSE(OnScreen(Running()));
}

TEST_F(StudentRoad, TheReviewShowsAndExportsTheScoredTicks)
{
    auto office = std::make_shared<FakeOffice>();
    SetOfficeBackendFactory([office] { return office; });
    SetDocumentOpener([](const QUrl&) { return true; });
    SetUserDocumentsFolder(dir.path());
    struct Restore {
        ~Restore()
        {
            SetOfficeBackendFactory(nullptr);
            SetDocumentOpener(nullptr);
            SetUserDocumentsFolder(QString());
        }
    } restore;

    IvanovOnInformatics();
    StartSessionTest();
    Tick(24);
    Finish();
    TKVRTestViewWnd& wnd = *Running();
    TKVRTest& test = RunningTest();
    std::vector<QImage> scored;
    for (int i = 0; i < test.QuestionCount(); ++i)
        scored.push_back(test.GetQuestion(i)->ImageOverWhite().convertToFormat(QImage::Format_RGB32));

    // Clicks on every tick box in review: a wrong tick taken off, right ones put on. Nothing turns over.
    for (int id : {24, 23, 28, 29}) {
        SCOPED_TRACE(id);
        const bool was = test.FindAnswerById(id)->GetChecked();
        ClickTickBox(id);
        EXPECT_EQ(test.FindAnswerById(id)->GetChecked(), was);
    }
    ASSERT_EQ(test.GetCheckedAnswers().size(), 1u);
    EXPECT_EQ(test.GetCheckedAnswers()[0]->AnswerId, 24);
    EXPECT_EQ(test.FindAnswerById(24)->CheckBox()->Color(), WrongTickColor());
    for (int i = 0; i < test.QuestionCount(); ++i)
        EXPECT_EQ(test.GetQuestion(i)->ImageOverWhite().convertToFormat(QImage::Format_RGB32), scored[i]) << i;

    // The export puts the scored questions into the document: the title, then one picture each.
    dialogs.calls.clear();
    ClickOn(*wnd.ExportButton());
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join("|").toStdString();
    ASSERT_TRUE(wnd.WordApp);
    const WordInlineShapes pictures = wnd.WordApp->ActiveDocument().Range().InlineShapes();
    ASSERT_EQ(pictures.Count(), 1 + test.QuestionCount());
    for (int i = 0; i < test.QuestionCount(); ++i)
        EXPECT_EQ(pictures.Item(2 + i).Picture().convertToFormat(QImage::Format_RGB32), scored[i]) << i;
    wnd.WordApp.reset();
}

TEST_F(StudentRoad, AnAcademicDifferencePassGoesToItsLink)
{
    FixedRandomSeed seed(7);
    SignIn(kKuznetsova);
    ShowPage(kAcadDif);
    ClickOn(RowOf(Box(W().AcadDifList), "dname", "Информатика"));
    DoubleClickOn(RowOf(Box(W().AcadDifTestsList), "test_name", "Основы геометрии в информатике"));
    ASSERT_EQ(dialogs.texts(), QStringList({Confirmation(1), kLoaded}));
    EXPECT_EQ(CurAcadDifTestId, 1);
    EXPECT_EQ(CurAcadDifDisciplineId, 1);
    EXPECT_EQ(CurPositionId, -1);
    // Every correct answer of the first question, nothing of the second: 50, the mark 3.
    TKVRQuestion& first = *RunningTest().GetQuestion(0);
    for (int id : first.CorrectIds)
        Tick(id);
    dialogs.calls.clear();
    Finish();
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_TRUE(dialogs.calls[0].text.contains("набрать 50 баллов"));
    EXPECT_EQ(Rows("select mark, id_test_to_ad from marks_ad where id_account=9"), "3|1");
    EXPECT_EQ(Scalar("select count(*) from test_answers_from where id_account=9 and id_test_to_ad=1 and id_test_to is "
                     "null"),
              static_cast<int>(first.CorrectIds.size()));
    EXPECT_EQ(Column(Box(W().AcadDifList), "str_mark"), QStringList({"зачтено", ""}));
    ClickOn(*Running()->CancelButton());

    // The passed link cannot be started again.
    dialogs.calls.clear();
    DoubleClickOn(RowOf(Box(W().AcadDifTestsList), "test_name", "Основы геометрии в информатике"));
    EXPECT_EQ(dialogs.texts(), QStringList({kHasMark}));
}

TEST_F(StudentRoad, AnEmptiedMarkIsFilledAndADebtListThatEmptiesClearsItsDetails)
{
    admin_->Execute("update marks set mark=null where id_account=6 and id_discipline_to=1");
    FixedRandomSeed seed(3);
    SignIn(kIvanov);
    ShowPage(kDebt);
    ClickOn(RowOf(Box(W().DebtPositionsList), "dname", "Высшая математика"));
    DoubleClickOn(RowOf(Box(W().DebtTestsList), "test_name", "Пределы и производные"));
    ASSERT_NE(Running(), nullptr);
    for (int i = 0; i < RunningTest().QuestionCount(); ++i)
        for (int id : RunningTest().GetQuestion(i)->CorrectIds)
            Tick(id);
    dialogs.calls.clear();
    Finish();
    ASSERT_EQ(dialogs.calls.size(), 1u) << dialogs.texts().join("|").toStdString();
    EXPECT_EQ(Rows("select mark from marks where id_account=6 and id_discipline_to=1"), "5");
    EXPECT_TRUE(Column(Box(W().DebtPositionsList), "dname").isEmpty());
    EXPECT_TRUE(Column(Box(W().DebtTestsList), "test_name").isEmpty());
    EXPECT_TRUE(Column(Box(W().DebtFilesList), "id").isEmpty());
}

// --- when the database does not take the result ---------------------------------------------------------

TEST_F(StudentRoad, NoServerWritesTheSealedFileByteForByte)
{
    IvanovOnInformatics();
    StartSessionTest();
    for (int id : {23, 28, 29})
        Tick(id);
    ASSERT_FALSE(QDir(ResDir).exists());
    LoseTheServer();
    dialogs.calls.clear();
    Finish();

    const QString path = ResDir + "6_3_2.kvrres";
    const QByteArray lines = "6\r\n3\r\n2\r\n23\r\n28\r\n29\r\n";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), lines + Seal(lines, kKey) + "\r\n");
    const QStringList texts = dialogs.texts();
    // The mark step asks about the server; the answers then go to the file without asking again.
    ASSERT_EQ(texts.size(), 4) << texts.join("|").toStdString();
    EXPECT_TRUE(texts[0].startsWith("Нет соединения с сервером!"));
    EXPECT_TRUE(texts[1].startsWith("А связи так и нет"));
    EXPECT_EQ(texts[2], "Нет связи с БД. Ответы сохранены в файл " + path + kSendIt);
    EXPECT_TRUE(texts[3].startsWith("Тестирование завершено в 9:05:07."));
    EXPECT_EQ(Rows("select count(*) from marks where id_account=6 and id_discipline_to=4"), "0");
    EXPECT_EQ(Rows("select count(*) from test_answers_from where id_account=6 and try_num=2"), "0");
}

// A server that holds the connection and never answers: "Завершить тест" shows busy while its check waits,
// tells within a statement's bound and the one second the reopen right after it looks for the server
// (nothing showing busy behind the box), and ends in the offline file, as with a stopped server.
TEST_F(StudentRoad, AHungServerWritesTheFileAsAStoppedOneDoes)
{
    testdb::TcpRelay relay(server_.port);
    WriteIniThrough(relay.Port(), server_, kDb);
    TSecretSettings s = SecretSettings();
    s.DigestKey = kKey;
    SetSecretSettings(s);
    const ShortDatabaseTimeout bound(kTellingBound);
    IvanovOnInformatics();
    StartSessionTest();
    for (int id : {23, 28, 29})
        Tick(id);
    ServerWaits waits;
    relay.Stall(true);
    dialogs.calls.clear();
    dialogs.onShow = [&](const ScriptedDialogs::Call& c) {
        waits.BoxShown();
        // The server stays away: the reopen after OK finds nothing at all.
        if (c.text.startsWith(QStringLiteral("Нет соединения с сервером!")))
            NoServerFromNowOn();
        if (c.text.startsWith(QStringLiteral("А связи так и нет")))
            dialogs.answers.insert(dialogs.answers.begin(), mrCancel);
    };
    const ServerWaits::Clock::time_point clicked = ServerWaits::Clock::now();
    Finish();
    waits.ExpectToldInTime(clicked, kTellingBound);

    const QString path = ResDir + "6_3_2.kvrres";
    const QByteArray lines = "6\r\n3\r\n2\r\n23\r\n28\r\n29\r\n";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), lines + Seal(lines, kKey) + "\r\n");
    const QStringList texts = dialogs.texts();
    ASSERT_GE(texts.size(), 3) << texts.join("|").toStdString();
    EXPECT_TRUE(texts[0].startsWith("Нет соединения с сервером!"));
    EXPECT_TRUE(texts[1].startsWith("А связи так и нет"));
    EXPECT_TRUE(texts.contains("Нет связи с БД. Ответы сохранены в файл " + path + kSendIt)) << texts.join("|").toStdString();
    relay.Stall(false);
    EXPECT_EQ(Rows("select count(*) from marks where id_account=6 and id_discipline_to=4"), "0");
    EXPECT_EQ(Rows("select count(*) from test_answers_from where id_account=6 and try_num=2"), "0");
    form.reset(); // before the relay goes
}

// The finish's COMMIT is sent just as the link stalls, and the link holds it: the program gives up on the
// link, ends the old session on the server before it asks anything on a new one, finds the answers not
// stored and stores them there. When the link moves again, the COMMIT it held lands nowhere: the mark and
// the answers are stored once, and the student sees the result alone.
TEST_F(StudentRoad, AFinishWhoseCommitIsHeldOnAStalledLinkIsStoredOnce)
{
    testdb::TcpRelay relay(server_.port);
    WriteIniThrough(relay.Port(), kDb);
    const ShortDatabaseTimeout bound;
    AllRightTickedAndTheCommitToBeHeld(relay);
    dialogs.calls.clear();
    Finish();

    EXPECT_EQ(relay.Held(), 1);
    ASSERT_EQ(dialogs.texts().size(), 1) << dialogs.texts().join(" | ").toStdString();
    EXPECT_TRUE(dialogs.texts()[0].startsWith("Тестирование завершено в 9:05:07.\rВам удалось набрать 100 баллов"));
    relay.Resume();
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // what the link held had its chance to land
    EXPECT_EQ(Rows("select count(*), min(mark) from marks where id_account=6 and id_discipline_to=4"), "1|5");
    EXPECT_EQ(Rows("select id_answer from test_answers_from where id_account=6 and try_num=2 order by id"), "23;28;29");
    EXPECT_FALSE(QFile::exists(ResDir + "6_3_2.kvrres"));
    form.reset(); // before the relay goes
}

// The finish's COMMIT is held on a stalled link while no new connection reaches the server, and the student
// gives up at the prompts: whether the result is stored is not known. The student is told so, no box says
// that the mark is not stored, and the answers wait in the offline file. Once the program reaches the server
// again (Reconnect here) it looks: a COMMIT that landed meanwhile is found stored, or else the result is
// stored then (the old session ended first, so the held COMMIT never lands later); either way once, the
// file goes and the lists show the mark.
TEST_F(StudentRoad, AFinishWhoseCommitIsHeldWhileTheServerIsGoneIsSettledOnceTheProgramIsBack)
{
    for (const bool landsFirst : {true, false}) {
        SCOPED_TRACE(landsFirst ? "the held COMMIT lands first" : "the program is back first");
        SetUp();
        testdb::TcpRelay relay(server_.port);
        WriteIniThrough(relay.Port(), kDb);
        const ShortDatabaseTimeout bound;
        AllRightTickedAndTheCommitToBeHeld(relay);
        NoNewConnectionsAndGiveUp();
        dialogs.calls.clear();
        Finish();

        const QString path = ResDir + "6_3_2.kvrres";
        QStringList texts = dialogs.texts();
        ASSERT_EQ(texts.size(), 4) << texts.join(" | ").toStdString();
        EXPECT_TRUE(ToldNoServer(texts.mid(0, 2)));
        EXPECT_EQ(texts[2], "Связь с сервером прервалась во время сохранения результата: сохранён ли он в БД, станет "
                            "известно, когда программа снова подключится к серверу.\rПока ответы сохранены в файл "
                                + path
                                + ".\rНе закрывайте программу: когда связь восстановится, она сообщит, сохранён ли "
                                  "результат.");
        EXPECT_TRUE(texts[3].startsWith("Тестирование завершено в 9:05:07.\rВам удалось набрать 100 баллов"));
        EXPECT_TRUE(texts[3].contains("\rСохранена ли оценка в БД, станет известно, когда программа снова подключится к "
                                      "серверу.\r"));
        for (const QString& t : texts) {
            EXPECT_FALSE(t.contains("не сохранен")) << t.toStdString();
            EXPECT_FALSE(t.contains("Отправьте")) << t.toStdString();
        }
        EXPECT_TRUE(QFile::exists(path));
        EXPECT_EQ(form->UnknownFinishCount(), 1u);
        EXPECT_EQ(InformaticsMark(), "");
        EXPECT_EQ(relay.Held(), 1);

        if (landsFirst) {
            relay.Resume();
            const QString marks = "select count(*) from marks where id_account=6 and id_discipline_to=4";
            Eventually([&] { return Rows(marks) == "1"; });
            ASSERT_EQ(Rows(marks), "1");
        }
        ClickOn(*Running()->CancelButton());
        dialogs.calls.clear();
        ServerBackAndReconnect();
        QCoreApplication::processEvents();
        EXPECT_EQ(dialogs.texts(), QStringList{"Связь с сервером восстановлена: результат теста сохранён в БД.\rФайл с "
                                               "ответами больше не нужен и удалён."});
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_EQ(form->UnknownFinishCount(), 0u);
        EXPECT_EQ(InformaticsMark(), "зачтено");
        relay.Resume();
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // what the link held had its chance to land
        EXPECT_EQ(Rows("select count(*), min(mark) from marks where id_account=6 and id_discipline_to=4"), "1|5");
        EXPECT_EQ(Rows("select id_answer from test_answers_from where id_account=6 and try_num=2 order by id"), "23;28;29");
        // Nothing is left to settle at the next reconnection.
        dialogs.calls.clear();
        ServerBackAndReconnect();
        QCoreApplication::processEvents();
        EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
        form.reset(); // before the relay goes
    }
}

// At a sign-in, the student's offline files whose attempt the database holds by now (a COMMIT that landed
// after the program was closed) are deleted; a file of an attempt not stored, one changed by hand and another
// student's stay.
TEST_F(StudentRoad, ASignInDeletesTheStudentsOfflineFilesWhoseAttemptTheDatabaseHolds)
{
    QDir().mkpath(ResDir);
    const auto write = [](const TOfflineResult& R) { return WriteOfflineResult(R, ResDir); };
    admin_->Execute("insert into test_answers_from(id_answer, try_num, id_account, id_test_to) values (23, 2, 6, 3), "
                    "(28, 2, 6, 3), (29, 2, 6, 3)");
    const QString held = write({6, 3, false, 2, {23, 28, 29}});
    const QString notHeld = write({6, 3, false, 3, {23, 28, 29}});
    const QString partly = write({6, 3, true, 2, {23}});
    const QString other = write({7, 3, false, 2, {23, 28, 29}});
    TOfflineResult typed{6, 3, false, 1, {23}};
    const QString byHand = ResDir + OfflineResultFileName(typed);
    {
        admin_->Execute("insert into test_answers_from(id_answer, try_num, id_account, id_test_to) values (23, 1, 6, 3)");
        QFile f(byHand);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(OfflineResultBytes(typed).replace("\r\n23\r\n", "\r\n24\r\n"));
    }
    form.reset();
    ShowForm(kLargeWorkArea);
    SignInAs(kIvanov.login, kIvanov.password);
    ASSERT_NE(WorkWnd.get(), nullptr);
    // The sealed files whose attempt the database does not hold are named once, to be sent.
    EXPECT_EQ(dialogs.texts(), QStringList{"Результаты тестов не сохранены в БД. Ответы сохранены в файлы:\r" + notHeld
                                           + "\r" + partly + "\rОтправьте их, пожалуйста, по электронной почте в ЮЛК."});
    dialogs.calls.clear();
    ServerBackAndReconnect();
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
    EXPECT_FALSE(QFile::exists(held));
    EXPECT_TRUE(QFile::exists(notHeld));
    EXPECT_TRUE(QFile::exists(partly));
    EXPECT_TRUE(QFile::exists(other));
    EXPECT_TRUE(QFile::exists(byHand));
    ASSERT_TRUE(ReadOfflineResult(notHeld).has_value());
    EXPECT_EQ(ReadOfflineResult(notHeld)->AnswerIds, std::vector<int>({23, 28, 29}));
    EXPECT_FALSE(ReadOfflineResult(byHand).has_value());

    // One file alone is named in the words of the finish.
    QFile::remove(partly);
    form.reset();
    dialogs.calls.clear();
    ShowForm(kLargeWorkArea);
    SignInAs(kIvanov.login, kIvanov.password);
    EXPECT_EQ(dialogs.texts(),
              QStringList{"Результат теста не сохранён в БД. Ответы сохранены в файл " + notHeld + kSendIt});
}

// A session of the server's root user that holds the lock Name for as long as it lives: no session of the
// program's own database user may end it.
class RootHoldsLock {
public:
    RootHoldsLock(const testdb::Server& Server, const QString& Name)
    {
        client_.start(QStringLiteral("mariadb"), {QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + Server.socket,
                                                  QStringLiteral("--user=root"), QStringLiteral("--batch"),
                                                  QStringLiteral("--unbuffered"), QStringLiteral("--skip-column-names")});
        client_.write(QStringLiteral("select get_lock('%1', 0);\n").arg(Name).toLatin1());
        while (!client_.canReadLine() && client_.waitForReadyRead(10000)) {
        }
        held_ = client_.readLine().trimmed() == "1";
    }
    ~RootHoldsLock() { Release(); }
    RootHoldsLock(const RootHoldsLock&) = delete;
    RootHoldsLock& operator=(const RootHoldsLock&) = delete;

    [[nodiscard]] bool Held() const { return held_; }
    // The session ends, and the lock with it.
    void Release()
    {
        if (client_.state() == QProcess::NotRunning)
            return;
        client_.closeWriteChannel();
        client_.waitForFinished(10000);
    }

private:
    QProcess client_;
    bool held_ = false;
};

// What a sign-in says of a kept offline file stays true. A file whose attempt was given back since (its rows
// renumbered 0) is found stored and goes. A file whose finish's session is gone is named to be sent, and the
// name of that session goes. A file whose session the program cannot end is not called "не сохранён": whether
// it is stored is not known yet, and the file waits for the next sign-in, which names it once that session
// is gone.
TEST_F(StudentRoad, ASignInSaysOfAKeptFileOnlyWhatStaysTrue)
{
    const QString unsent = QStringLiteral("Результат теста не сохранён в БД. Ответы сохранены в файл ");
    const QString unknown = QStringLiteral("Сохранён ли результат теста в БД, пока не известно. Ответы сохранены в файл ");
    const QString nextTime = QStringLiteral(".\rПрограмма проверит это при следующем входе.");
    const QString heldLock = QStringLiteral("ortelan.session.heldbyroot");
    struct Case {
        const char* name;
        const char* rows;  // the attempt's rows in the database, if any
        const char* lock;  // the session named beside the file, if any
        bool held;         // that session is root's: the program cannot end it
        bool deleted;      // the sign-in deletes the file without a word
        bool known;        // the sign-in names the file to be sent, else says that it is not known yet
    };
    const Case cases[] = {
        {"the attempts given back since", "(23, 0, 6, 3), (28, 0, 6, 3), (29, 0, 6, 3)", nullptr, false, true, true},
        {"given back, and its session gone", "(23, 0, 6, 3), (28, 0, 6, 3), (29, 0, 6, 3)", "ortelan.session.0badc0de",
         false, true, true},
        {"not stored, its session gone", nullptr, "ortelan.session.0badc0de", false, false, true},
        {"not stored, its session where the program cannot end it", nullptr, "ortelan.session.heldbyroot", true, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        QDir(ResDir).removeRecursively();
        if (c.rows)
            admin_->Execute(QStringLiteral("insert into test_answers_from(id_answer, try_num, id_account, id_test_to) values ")
                            + QString::fromLatin1(c.rows));
        const QString path = WriteOfflineResult({6, 3, false, 2, {23, 28, 29}}, ResDir);
        if (c.lock)
            WriteOfflineSession(path, QString::fromLatin1(c.lock));
        RootHoldsLock root(server_, heldLock);
        ASSERT_TRUE(root.Held());

        form.reset();
        dialogs.calls.clear();
        ShowForm(kLargeWorkArea);
        SignInAs(kIvanov.login, kIvanov.password);
        ASSERT_NE(WorkWnd.get(), nullptr);
        EXPECT_EQ(dialogs.texts(), c.deleted ? QStringList()
                                   : c.known ? QStringList{unsent + path + kSendIt}
                                             : QStringList{unknown + path + nextTime});
        EXPECT_EQ(QFile::exists(path), !c.deleted);
        EXPECT_EQ(QFile::exists(OfflineSessionPath(path)), !c.known);
        EXPECT_EQ(Scalar(QStringLiteral("select IS_USED_LOCK('%1') is not null").arg(heldLock)), 1);
        if (c.known)
            continue;
        // Root's session gone, the next sign-in knows.
        root.Release();
        form.reset();
        dialogs.calls.clear();
        ShowForm(kLargeWorkArea);
        SignInAs(kIvanov.login, kIvanov.password);
        EXPECT_EQ(dialogs.texts(), QStringList{unsent + path + kSendIt});
        EXPECT_FALSE(QFile::exists(OfflineSessionPath(path)));
    }
}

// While attempt 2's finish is not known, attempt 3 of the same test is stored at another desk (a failed one:
// answers, no mark). The question asks for attempt 2's own rows, does not find them, and stores attempt 2
// once the program is back; the COMMIT held meanwhile never lands.
TEST_F(StudentRoad, APendingFinishIsKnownByItsOwnRowsNotByAnotherAttempts)
{
    testdb::TcpRelay relay(server_.port);
    const ShortDatabaseTimeout bound;
    AFinishNotKnownToBeStored(relay);
    admin_->Execute("insert into log_test_passing(id_account, id_test, try_num, tdate) values (6, 2, 3, now())");
    admin_->Execute("insert into test_answers_from(id_answer, try_num, id_account, id_test_to) values "
                    "(23, 3, 6, 3), (24, 3, 6, 3), (28, 3, 6, 3), (29, 3, 6, 3)");
    ServerBackAndReconnect();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.texts(), QStringList{kSettled});
    EXPECT_EQ(form->UnknownFinishCount(), 0u);
    ExpectAttemptTwoStoredOnce();
    EXPECT_EQ(Rows("select id_answer from test_answers_from where id_account=6 and try_num=3 order by id"),
              "23;24;28;29");
    relay.Resume();
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // what the link held had its chance to land
    ExpectAttemptTwoStoredOnce();
    form.reset(); // before the relay goes
}

// With attempt 2's finish not known, the student's next start of the test settles it first, the server
// being back: stored (the held COMMIT landed first) or stored now, the start then finds the mark and says
// so; no attempt 3 is offered.
TEST_F(StudentRoad, AStartWithAFinishPendingSettlesItFirst)
{
    for (const bool landsFirst : {true, false}) {
        SCOPED_TRACE(landsFirst ? "the held COMMIT lands first" : "the program is back first");
        SetUp();
        dialogs.calls.clear();
        testdb::TcpRelay relay(server_.port);
        const ShortDatabaseTimeout bound;
        AFinishNotKnownToBeStored(relay);
        ASSERT_FALSE(HasFatalFailure());
        if (landsFirst) {
            relay.Resume();
            ASSERT_TRUE(Eventually([&] { return Rows("select count(*) from marks where id_account=6 and id_discipline_to=4") == "1"; }));
        }
        ServerAnswersAgain();
        dialogs.onShow = [this](const ScriptedDialogs::Call& c) {
            if (c.text.startsWith("Начать тестирование?"))
                dialogs.answers.insert(dialogs.answers.begin(), mrCancel);
        };
        StartSessionTest();
        EXPECT_EQ(dialogs.texts(), QStringList({kSettled, kHasMark}));
        EXPECT_EQ(form->UnknownFinishCount(), 0u);
        EXPECT_FALSE(QFile::exists(PendingFile()));
        EXPECT_EQ(InformaticsMark(), "зачтено");
        relay.Resume();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ExpectAttemptTwoStoredOnce();
        EXPECT_EQ(LoggedTries(), 2);
        dialogs.onShow = nullptr;
        form.reset(); // before the relay goes
    }
}

// With a finish pending and the server back but for the COMMIT of the settle, the student's start of the test
// waits for the settle as for any statement of the student's: the windows show busy while it waits (the
// waits for the server go through the program's hook), for the program's whole bound, not the shorter one of
// what the program does by itself; no box shows meanwhile, and then the start is refused as not known yet.
TEST_F(StudentRoad, AStartThatWaitsForAPendingFinishShowsBusyForTheWholeBound)
{
    testdb::TcpRelay relay(server_.port);
    const ShortDatabaseTimeout bound(kTellingBound);
    AFinishNotKnownToBeStored(relay);
    ASSERT_FALSE(HasFatalFailure());
    relay.StallOnSend(QByteArray("\x03" "commit", 7));
    ServerBack();
    ServerWaits waits;
    dialogs.onShow = [&](const ScriptedDialogs::Call&) { waits.BoxShown(); };
    StartSessionTest();
    EXPECT_EQ(relay.Held(), 2);
    EXPECT_GE(waits.Longest(), std::chrono::seconds(kTellingBound));
    EXPECT_FALSE(waits.Waiting());
    EXPECT_EQ(dialogs.texts(), QStringList{"Сохранён ли результат предыдущего теста в БД, пока не известно: сервер не "
                                           "ответил.\rПопробуйте ещё раз немного позже."});
    EXPECT_EQ(form->UnknownFinishCount(), 1u);
    EXPECT_EQ(LoggedTries(), 2);
    form.reset(); // before the relay goes
}

// While a finish is pending the program looks for the server by itself: no box while it is gone; once it
// answers, the finish is settled as the reconnect button would, without a press.
TEST_F(StudentRoad, APendingFinishIsSettledByItselfOnceTheServerAnswers)
{
    const ProgramSetting look(TForm1::LookSeconds, 1);
    testdb::TcpRelay relay(server_.port);
    const ShortDatabaseTimeout bound;
    AFinishNotKnownToBeStored(relay);

    // Several looks with the server gone: nothing is said, nothing changes.
    int rounds = 0;
    EventuallyRunning([&] { return ++rounds > 40; });
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
    EXPECT_EQ(form->UnknownFinishCount(), 1u);

    ServerAnswersAgain();
    EXPECT_TRUE(EventuallyRunning([&] { return form->UnknownFinishCount() == 0; }));
    EXPECT_EQ(dialogs.texts(), QStringList{kSettled});
    EXPECT_FALSE(QFile::exists(PendingFile()));
    EXPECT_EQ(InformaticsMark(), "зачтено");
    relay.Resume();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ExpectAttemptTwoStoredOnce();
    form.reset(); // before the relay goes
}

// A server that takes connections and answers the program's look, but not the COMMIT of the settle that
// follows; new connections stop reaching it meanwhile. Nobody touches the program. Its look gives up on the
// COMMIT within the look's own bound, though every statement of the program may wait a minute: a click made
// while it waits is taken right after it. No prompt opens, the finish stays pending, and the next look comes
// later than the pace. A reconnection meanwhile (a list reloaded on a lost session) settles nothing at once;
// the look that is due settles, once.
TEST_F(StudentRoad, ALookWhoseSettleTheServerLeavesWithoutAnswerHoldsNothingAndAsksNobody)
{
    const ProgramSetting look(TForm1::LookSeconds, 3);
    testdb::TcpRelay relay(server_.port);
    {
        const ShortDatabaseTimeout bound;
        AFinishNotKnownToBeStored(relay);
    }
    ASSERT_FALSE(HasFatalFailure());
    const ShortDatabaseTimeout minute(60);
    // The bound the program's connection checks give its statements.
    form->MainConnection.SetCommandTimeout(DatabaseTimeout());
    relay.StallOnSend(QByteArray("\x03" "commit", 7));
    ServerBack();
    dialogs.onShow = [this](const ScriptedDialogs::Call& c) {
        if (c.text.startsWith(QStringLiteral("А связи так и нет")))
            dialogs.answers.insert(dialogs.answers.begin(), mrCancel);
    };
    const TRgnDBRecordItem& row = RowOf(Box(W().SessionPositionsList), "dname", "Бухгалтерский учёт");
    const QPointF at(row.GetAbsLeft() + row.Width() / 2, row.GetAbsTop() + row.Height() / 2);
    // Made here: an input event is made on the program's own thread.
    std::vector<QMouseEvent*> click;
    for (const QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        click.push_back(new QMouseEvent(t, at, at, Qt::LeftButton,
                                        t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier));
    std::atomic<bool> stop{false};
    std::atomic<bool> clicked{false};
    std::thread student([&] {
        while (!stop && relay.Held() < 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (stop)
            return;
        relay.SetTarget(1);
        for (QMouseEvent*& e : click)
            QCoreApplication::postEvent(&form->Host(), std::exchange(e, nullptr));
        clicked = true;
    });
    // Runs the program's events, 20 s at most (a third of what a statement may wait).
    const auto within = [](const std::function<bool()>& Done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!Done() && std::chrono::steady_clock::now() < until)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return Done();
    };
    const bool taken = within([&] {
        return clicked && SelectedField(W().SessionPositionsList, "dname") == "Бухгалтерский учёт";
    });
    stop = true;
    student.join();
    for (QMouseEvent* e : click)
        delete e; // never posted
    EXPECT_EQ(relay.Held(), 2);
    EXPECT_TRUE(taken) << "the click waited for the settle's COMMIT";
    EXPECT_TRUE(Column(Box(W().SessionTestsList), "test_name").isEmpty());
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
    EXPECT_EQ(form->UnknownFinishCount(), 1u);
    EXPECT_TRUE(QFile::exists(PendingFile()));
    EXPECT_GT(form->LookSecondsNow(), TForm1::LookSeconds);

    // The server is reached again; the student's list reload on a session that was lost reconnects it.
    relay.SetTarget(server_.port);
    form->MainConnection.Close();
    ClickOn(RowOf(Box(W().SessionPositionsList), "dname", "Информатика"));
    QCoreApplication::processEvents();
    EXPECT_EQ(Column(Box(W().SessionTestsList), "test_name"), QStringList({"Основы геометрии в информатике"}));
    EXPECT_EQ(form->UnknownFinishCount(), 1u);
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();

    EXPECT_TRUE(EventuallyRunning([&] { return form->UnknownFinishCount() == 0; }));
    EXPECT_EQ(dialogs.texts(), QStringList{kSettled});
    EXPECT_FALSE(QFile::exists(PendingFile()));
    EXPECT_LE(form->LookSecondsNow(), TForm1::LookSeconds);
    relay.Resume();
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // what the link held had its chance to land
    ExpectAttemptTwoStoredOnce();
    form.reset(); // before the relay goes
}

// The quit with a finish pending looks once. The server gone: the student is asked whether to quit all the
// same; staying keeps everything, quitting names the file to send. The server back: the finish is settled
// as at the reconnect button, and the program signs out and closes.
TEST_F(StudentRoad, QuittingWithAFinishPendingLosesNothing)
{
    const QString ask = QStringLiteral("Сохранён ли результат теста в БД, пока не известно: сервер не отвечает.\r"
                                       "Выйти из программы всё равно?");
    {
        SCOPED_TRACE("the server gone");
        testdb::TcpRelay relay(server_.port);
        const ShortDatabaseTimeout bound;
        AFinishNotKnownToBeStored(relay);
        dialogs.answers = {mrCancel};
        ClickOn(QuitButton());
        EXPECT_EQ(dialogs.texts(), QStringList{ask});
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->UnknownFinishCount(), 1u);
        dialogs.calls.clear();
        ClickOn(QuitButton());
        EXPECT_EQ(dialogs.texts(),
                  QStringList({ask, "Сохранён ли результат теста в БД, неизвестно. Ответы сохранены в файл "
                                        + PendingFile() + kSendIt}));
        EXPECT_FALSE(form->isVisible());
        EXPECT_TRUE(QFile::exists(PendingFile()));
        form.reset(); // before the relay goes
        QFile::remove(PendingFile()); // sent
    }
    {
        SCOPED_TRACE("the server back");
        SetUp();
        dialogs.calls.clear();
        testdb::TcpRelay relay(server_.port);
        const ShortDatabaseTimeout bound;
        AFinishNotKnownToBeStored(relay);
        ServerAnswersAgain();
        const int logId = LoginLogId;
        ClickOn(QuitButton());
        EXPECT_EQ(dialogs.texts(), QStringList{kSettled});
        EXPECT_FALSE(form->isVisible());
        EXPECT_FALSE(QFile::exists(PendingFile()));
        EXPECT_EQ(Scalar(QStringLiteral("select logout_time is not null from log_accounts where id=%1").arg(logId)), 1);
        relay.Resume();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ExpectAttemptTwoStoredOnce();
        form.reset(); // before the relay goes
    }
}

// A finish pending, the student quits (the file named) and starts the program again while the session that
// sent the finish still holds its COMMIT on the way. The sign-in ends that session before it asks, so what
// it says stays true: a COMMIT that landed before finds the file deleted without a word; one still held can
// land no more, and the file is named to be sent.
TEST_F(StudentRoad, ASignInAfterQuittingWithAFinishPendingSaysWhatStaysTrue)
{
    const QString marks = QStringLiteral("select count(*) from marks where id_account=6 and id_discipline_to=4");
    for (const bool landsFirst : {true, false}) {
        SCOPED_TRACE(landsFirst ? "the held COMMIT lands before the sign-in" : "the COMMIT still held at the sign-in");
        SetUp();
        dialogs.calls.clear();
        testdb::TcpRelay relay(server_.port);
        const ShortDatabaseTimeout bound;
        AFinishNotKnownToBeStored(relay);
        // The session that holds the COMMIT is named beside the file, and the server still has it.
        const QString lock = ReadOfflineSession(PendingFile());
        ASSERT_FALSE(lock.isEmpty());
        EXPECT_EQ(Scalar(QStringLiteral("select IS_USED_LOCK('%1') is not null").arg(lock)), 1);
        ClickOn(QuitButton());
        ASSERT_FALSE(form->isVisible()) << dialogs.texts().join(" | ").toStdString();
        form.reset();
        ASSERT_TRUE(QFile::exists(PendingFile()));
        if (landsFirst) {
            relay.Resume();
            Eventually([&] { return Rows(marks) == "1"; });
            ASSERT_EQ(Rows(marks), "1");
        }

        dialogs.calls.clear();
        dialogs.onShow = nullptr;
        ShowForm(kLargeWorkArea);
        SignInAs(kIvanov.login, kIvanov.password);
        ASSERT_NE(WorkWnd.get(), nullptr);
        EXPECT_EQ(dialogs.texts(),
                  landsFirst ? QStringList()
                             : QStringList{"Результат теста не сохранён в БД. Ответы сохранены в файл " + PendingFile()
                                           + kSendIt});
        EXPECT_EQ(QFile::exists(PendingFile()), !landsFirst);
        EXPECT_FALSE(QFile::exists(OfflineSessionPath(PendingFile())));
        relay.Resume();
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // what the link held had its chance to land
        if (landsFirst)
            ExpectAttemptTwoStoredOnce();
        else
            EXPECT_EQ(Rows(marks), "0");
        EXPECT_EQ(Scalar("select count(*) from test_answers_from where id_account=6 and try_num=2"), landsFirst ? 3 : 0);
        form.reset(); // before the relay goes
    }
}

// The main connection's sessions end on the server after TForm1::IdleSeconds of silence, the first and every
// reopened one; an idle program's session is kept alive past that limit without a box.
TEST_F(StudentRoad, TheMainSessionEndsSoonAfterTheProgramButLivesWhileItRuns)
{
    const ProgramSetting idle(TForm1::IdleSeconds, 2);
    SignIn(kIvanov);
    const auto scalar = [this](const char* Sql) {
        TADOQuery q(&form->MainConnection);
        q.SetSQL(QString::fromLatin1(Sql));
        q.Open();
        return q.Fields(0)->AsInteger();
    };
    EXPECT_EQ(scalar("select @@session.wait_timeout"), 2);
    const int session = scalar("select connection_id()");
    // Three times the limit, the program idle.
    int rounds = 0;
    EventuallyRunning([&] { return ++rounds > 120; });
    EXPECT_EQ(scalar("select connection_id()"), session);
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
    // A reopened session has the limit too.
    form->MainConnection.Close();
    ServerBackAndReconnect();
    EXPECT_NE(scalar("select connection_id()"), session);
    EXPECT_EQ(scalar("select @@session.wait_timeout"), 2);
}

TEST_F(StudentRoad, ARefusedStoreRollsBackAndWritesTheFile)
{
    struct Case {
        const char* name;
        const char* sql;       // run after the load
        bool markMessage;      // "Ошибка при сохранении оценки"
    };
    const Case cases[] = {
        // Staff stored a mark meanwhile: the insert is refused.
        {"mark refused", "insert into marks values (4, 6, 4)", true},
        // An answer the database no longer has: its insert fails after the mark went in.
        {"answer refused", "delete from tq_answers where id=29", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        dialogs.calls.clear();
        IvanovOnInformatics();
        StartSessionTest();
        ASSERT_NE(Running(), nullptr) << dialogs.texts().join(" | ").toStdString();
        for (int id : {23, 28, 29})
            Tick(id);
        admin_->Execute(c.sql);
        const QString before = Rows("select mark from marks where id_account=6 and id_discipline_to=4");
        dialogs.calls.clear();
        Finish();
        const QString path = ResDir + "6_3_2.kvrres";
        const QStringList texts = dialogs.texts();
        ASSERT_EQ(texts.size(), c.markMessage ? 3 : 2) << texts.join("|").toStdString();
        if (c.markMessage) {
            EXPECT_TRUE(texts[0].startsWith("Ошибка при сохранении оценки:\r"));
        }
        EXPECT_EQ(texts[texts.size() - 2], "Результат не удалось сохранить в БД. Ответы сохранены в файл " + path + kSendIt);
        EXPECT_TRUE(QFile::exists(path));
        EXPECT_EQ(Rows("select mark from marks where id_account=6 and id_discipline_to=4"), before);
        EXPECT_EQ(Rows("select count(*) from test_answers_from where id_account=6 and try_num=2"), "0");
        EXPECT_FALSE(form->MainConnection.InTransaction());
        QFile::remove(path);
    }
}

// --- the result kept before any box waits ---------------------------------------------------------------

// A student may walk away from the first box of a finish, or the lab's machines be switched off under it:
// by the time it waits, the result is kept, in the database or, when the database does not take it, in
// the offline file. The boxes come as before, in their order.
TEST_F(StudentRoad, EveryFinishKeepsItsResultBeforeItsFirstBoxWaits)
{
    struct Case {
        const char* name;
        bool lastTry;              // attempt 3, the last: its note names the centre
        std::vector<int> ticks;
        bool lose;                 // the server gone before the finish
        bool back;                 // ... and answering again once the first box shows
        const char* sql;           // another desk's change after the start
        QStringList boxes;         // how each box starts, in order
        bool inFile;               // the first box finds the result in the file, else in the database
    };
    const QString lastNote = LastTryFailedText();
    const QString result = QStringLiteral("Тестирование завершено в 9:05:07.");
    const QString noServer = QStringLiteral("Нет соединения с сервером!");
    const Case cases[] = {
        {"a failed attempt", false, {24}, false, false, nullptr, {kNegative, result}, false},
        {"a failed last attempt", true, {21}, false, false, nullptr, {lastNote, result}, false},
        {"a failed attempt without the server", false, {24}, true, false, nullptr,
         {kNegative, noServer, "А связи так и нет", "Нет связи с БД. Ответы сохранены в файл ", result}, true},
        {"a pass without the server until its first prompt", false, {23, 28, 29}, true, true, nullptr,
         {noServer, result}, true},
        {"a refused mark", false, {23, 28, 29}, false, false, "insert into marks values (4, 6, 4)",
         {"Ошибка при сохранении оценки:\r", "Результат не удалось сохранить в БД. Ответы сохранены в файл ", result},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        if (c.lastTry)
            admin_->Execute("insert into log_test_passing(id_account, id_test, try_num, tdate) values (6, 2, 2, NOW())");
        dialogs.calls.clear();
        dialogs.onShow = nullptr;
        IvanovOnInformatics();
        StartSessionTest();
        ASSERT_NE(Running(), nullptr);
        const int tryNum = Running()->TryNum;
        ASSERT_EQ(tryNum, c.lastTry ? 3 : 2);
        QStringList ticked;
        QByteArray lines = QByteArray("6\r\n3\r\n") + QByteArray::number(tryNum) + "\r\n";
        for (int id : c.ticks) {
            Tick(id);
            ticked << QString::number(id);
            lines += QByteArray::number(id) + "\r\n";
        }
        const QString path = ResDir + QStringLiteral("6_3_%1.kvrres").arg(tryNum);
        const QString stored = QStringLiteral(
                                   "select id_answer from test_answers_from where id_account=6 and try_num=%1 order by id")
                                   .arg(tryNum);
        if (c.sql)
            admin_->Execute(c.sql);
        if (c.lose)
            LoseTheServer();

        // What holds the result while the first box waits.
        QString databaseAtFirstBox;
        QByteArray fileAtFirstBox;
        const auto lost = dialogs.onShow; // the answer to "А связи так и нет": Отмена
        dialogs.onShow = [&](const ScriptedDialogs::Call& call) {
            if (dialogs.calls.size() == 1) {
                databaseAtFirstBox = Rows(stored);
                QFile file(path);
                if (file.open(QIODevice::ReadOnly))
                    fileAtFirstBox = file.readAll();
                if (c.back)
                    DBConnectionString = testdb::ConnectionString(server_, kDb);
            }
            if (lost)
                lost(call);
        };
        dialogs.calls.clear();
        Finish();
        dialogs.onShow = nullptr;

        const QStringList texts = dialogs.texts();
        ASSERT_EQ(texts.size(), c.boxes.size()) << texts.join("|").toStdString();
        for (qsizetype i = 0; i < texts.size(); ++i)
            EXPECT_TRUE(texts[i].startsWith(c.boxes[i])) << texts[i].toStdString();
        if (c.inFile) {
            EXPECT_EQ(fileAtFirstBox, lines + Seal(lines, kKey) + "\r\n");
            EXPECT_TRUE(databaseAtFirstBox.isEmpty()) << databaseAtFirstBox.toStdString();
        } else {
            EXPECT_EQ(databaseAtFirstBox, ticked.join(';'));
            EXPECT_TRUE(fileAtFirstBox.isEmpty());
        }
        // Afterwards the database holds what it took, once; the file stays only for what it did not.
        const bool inDatabase = !c.inFile || c.back;
        EXPECT_EQ(Rows(stored), inDatabase ? ticked.join(';') : QString());
        EXPECT_EQ(QFile::exists(path), !inDatabase);
        if (c.back) {
            EXPECT_EQ(Rows("select mark from marks where id_account=6 and id_discipline_to=4"), "5");
        }
        EXPECT_EQ(texts.back().contains("не сохранена"), !inDatabase && c.ticks.size() > 1);
        EXPECT_FALSE(form->MainConnection.InTransaction());
        QFile::remove(path);
    }
}

// --- a retake beside a running attempt and a lost answer --------------------------------------------------

// Another desk gives the attempts back for a retake while the student's attempt still runs: the attempt's
// answers, stored after the reset, go with the sitting they were given in (attempt 0), and the new sitting's
// attempt of the same number shows only its own ticks in the attempts window.
TEST_F(StudentRoad, AnAttemptGivenBackWhileItRunsKeepsItsAnswersOutOfTheNewSitting)
{
    // Ivanov has not tried test 2 yet: the attempt that runs is number 1.
    admin_->Execute("delete from test_answers_from where id_account=6");
    admin_->Execute("delete from log_test_passing where id_account=6 and id_test=2");
    IvanovOnInformatics();
    StartSessionTest();
    ASSERT_NE(Running(), nullptr);
    ASSERT_EQ(Running()->TryNum, 1);
    Tick(25); // on the second question: the new attempt leaves it blank

    // The other desk's retake reset, as the marks page runs it.
    admin_->BeginTrans();
    admin_->Execute("update log_test_passing set try_num=0 where id_account=6 and id_test=2");
    admin_->Execute("update test_answers_from set try_num=0 where id_account=6 and (id_test_to in (select tt.id "
                    "from test_to tt where tt.id_test=2) or id_test_to_ad in (select ttad.id from test_to_ad ttad "
                    "where ttad.id_test=2))");
    admin_->Execute("delete from marks where id_account=6 and id_discipline_to=4");
    admin_->CommitTrans();

    dialogs.calls.clear();
    Finish();
    ASSERT_EQ(dialogs.texts().size(), 2u) << dialogs.texts().join("|").toStdString();
    EXPECT_EQ(dialogs.texts()[0], kNegative);
    EXPECT_EQ(Rows("select id_answer, try_num from test_answers_from where id_account=6"), "25|0");
    ClickOn(*Running()->CancelButton());

    // The new sitting: attempt 1 again, the first question answered right.
    dialogs.calls.clear();
    StartSessionTest();
    ASSERT_EQ(dialogs.texts(), QStringList({Confirmation(1), kLoaded}));
    Tick(20);
    Finish();
    ClickOn(*Running()->CancelButton());

    // The staff's attempts window: the sitting given back as 0, the new attempt 1 with its tick alone.
    dialogs.calls.clear();
    SignIn(kAdmin);
    ShowPage(QStringLiteral("Студенты"));
    ChooseStudent("БУ-25", "Иванов");
    ClickOn(RowOf(Marks(), "dname", "Информатика"));
    const auto review = [&](const QString& TryNum) -> TKVRTestViewWnd& {
        ClickTool(Marks(), QStringLiteral("Просмотреть информацию о тестировании"));
        TKVRWindow& attempts = Top();
        auto& box = dynamic_cast<TKVRDBRecordListBox&>(*attempts.FindObject("RLB_Try"));
        EXPECT_EQ(Column(box, "try_num"), QStringList({"0", "1"}));
        ClickOn(RowOf(box, "try_num", TryNum));
        ClickOn(*attempts.OkButton());
        return Top<TKVRTestViewWnd>();
    };
    const auto ticks = [](const TKVRTest& Test) {
        QStringList ids;
        for (const TKVRAnswer* a : Test.GetCheckedAnswers())
            ids << QString::number(a->AnswerId);
        return ids;
    };
    TKVRTestViewWnd& attempt1 = review("1");
    EXPECT_EQ(ticks(*attempt1.Test()), QStringList({"20"}));
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].text, TestResultText(50, 3));
    ClickOn(*attempt1.CancelButton());
    dialogs.calls.clear();
    TKVRTestViewWnd& attempt0 = review("0");
    EXPECT_EQ(ticks(*attempt0.Test()), QStringList({"25"}));
    ClickOn(*attempt0.CancelButton());
}

// The link goes the moment the finish sends its COMMIT, before the server sees it, while rows of an earlier
// sitting stand under the same attempt number and link (as a reset that renumbered only the attempts left
// them): the check whether the COMMIT went through is not fooled by them, and the result is stored, once.
TEST_F(StudentRoad, ALostCommitBesideAnEarlierSittingsAnswersIsStoredOnce)
{
    testdb::TcpRelay relay(server_.port);
    testdb::Server through = server_;
    through.port = relay.Port();
    WriteIniFor(through, kDb);
    IvanovOnInformatics();
    StartSessionTest();
    for (int id : {23, 28, 29})
        Tick(id);
    admin_->Execute("insert into test_answers_from(id_answer, try_num, id_account, id_test_to) values "
                    "(23, 2, 6, 3), (28, 2, 6, 3), (29, 2, 6, 3), (24, 2, 6, 3)");
    const int earlier = Scalar("select max(id) from test_answers_from");
    relay.CloseOn(QByteArray("\x03") + "commit"); // the statement COMMIT itself
    dialogs.calls.clear();
    Finish();

    EXPECT_EQ(relay.Cuts(), 1);
    const QStringList texts = dialogs.texts();
    ASSERT_EQ(texts.size(), 1) << texts.join("|").toStdString();
    EXPECT_TRUE(texts[0].startsWith("Тестирование завершено в 9:05:07.\rВам удалось набрать 100 баллов"));
    EXPECT_FALSE(texts[0].contains("не сохранена"));
    EXPECT_EQ(Rows("select mark from marks where id_account=6 and id_discipline_to=4"), "5");
    EXPECT_EQ(Rows(QStringLiteral("select id_answer, try_num from test_answers_from where id_account=6 and id>%1 "
                                  "order by id")
                       .arg(earlier)),
              "23|2;28|2;29|2");
    EXPECT_EQ(Scalar("select count(*) from test_answers_from where id_account=6 and try_num=2"), 7);
    EXPECT_FALSE(QFile::exists(ResDir + "6_3_2.kvrres"));
    EXPECT_FALSE(form->MainConnection.InTransaction());
    form.reset(); // before the relay goes
}

// --- the lists after an attempt -------------------------------------------------------------------------

TEST_F(StudentRoad, TheListsAnswerWhateverWayAnAttemptEnds)
{
    struct Case {
        const char* name;
        std::function<void()> end; // takes the started attempt (or the start) to its end
    };
    const Case cases[] = {
        {"finished online",
         [&] {
             StartSessionTest();
             Tick(24);
             Finish();
             ClickOn(*Running()->CancelButton());
         }},
        {"answers in the offline file, then the server back",
         [&] {
             StartSessionTest();
             Tick(24);
             LoseTheServer();
             Finish();
             ASSERT_TRUE(QFile::exists(ResDir + "6_3_2.kvrres"));
             ClickOn(*Running()->CancelButton());
             ServerBackAndReconnect();
         }},
        {"the mark lost with the server, then the server back",
         [&] {
             StartSessionTest();
             Tick(23);
             LoseTheServer();
             Finish();
             ClickOn(*Running()->CancelButton());
             ServerBackAndReconnect();
         }},
        {"the countdown ran out",
         [&] {
             StartSessionTest();
             TRgnTimerBox& timer = *RunningTest().Timer();
             while (timer.RemainingSeconds() > 0)
                 timer.Tick();
             ClickOn(*Running()->CancelButton());
         }},
        {"the window closed",
         [&] {
             StartSessionTest();
             ClickOn(*Running()->CloseButton());
         }},
        {"the load failed",
         [&] {
             admin_->Execute("delete from test_quests_to where id_account=6 and try_num=2");
             StartSessionTest();
             ASSERT_EQ(Running(), nullptr);
         }},
        {"a position clicked while the server was gone, then the server back",
         [&] {
             LoseTheServer();
             ClickOn(RowOf(Box(W().SessionPositionsList), "dname", "Бухгалтерский учёт"));
             ServerBackAndReconnect();
         }},
        {"the server lost before the start, then back",
         [&] {
             LoseTheServer();
             StartSessionTest();
             ASSERT_EQ(Running(), nullptr);
             ServerBackAndReconnect();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        admin_->Execute("insert into discipline_attach(id, id_discipline_to, attach_name, attach_fname, attach_size, "
                        "attach_body, attach_date) values (7, 4, 'Задание', 'zadanie.txt', 3, 'abc', curdate())");
        dialogs.calls.clear();
        dialogs.answers.clear();
        IvanovOnInformatics();
        ASSERT_EQ(Column(Box(W().SessionFilesList), "attach_fname"), QStringList({"zadanie.txt"}));
        c.end();
        form->Timer1Timer();
        form->Timer1Timer();
        dialogs.calls.clear();
        ExpectSessionListsAnswer();
        EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join("|").toStdString();
        QFile::remove(ResDir + "6_3_2.kvrres");
    }
}

// --- the offline file on its own -------------------------------------------------------------------------

TEST(OfflineResult, LayoutNameAndSeal)
{
    TSecretSettings s;
    s.DigestKey = "k";
    SetSecretSettings(s);
    const TOfflineResult regular{17, 245, false, 1, {901, 905}};
    const QByteArray lines = "17\r\n245\r\n1\r\n901\r\n905\r\n";
    EXPECT_EQ(lines.size(), 22);
    EXPECT_EQ(OfflineResultBytes(regular), lines + Seal(lines, "k") + "\r\n");
    EXPECT_EQ(OfflineResultFileName(regular), "17_245_1.kvrres");

    const TOfflineResult acadDif{17, 12, true, 2, {}};
    EXPECT_EQ(OfflineResultFileName(acadDif), "17_12ad_2.kvrres");
    EXPECT_EQ(OfflineResultBytes(acadDif), "17\r\n12ad\r\n2\r\n" + Seal("17\r\n12ad\r\n2\r\n", "k") + "\r\n");

    // A missing folder is made; a second write replaces the file; a folder that cannot be made throws.
    QTemporaryDir tmp;
    const QString folder = tmp.filePath("a/Res/");
    EXPECT_EQ(WriteOfflineResult(regular, folder), folder + "17_245_1.kvrres");
    TOfflineResult fewer = regular;
    fewer.AnswerIds = {901};
    WriteOfflineResult(fewer, folder);
    QFile f(folder + "17_245_1.kvrres");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), OfflineResultBytes(fewer));
    QFile blocker(tmp.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_THROW(WriteOfflineResult(regular, tmp.filePath("file/Res")), std::runtime_error);
    SetSecretSettings(TSecretSettings{});
}

TEST(OfflineResult, ResultMessageIsPluralAware)
{
    struct Case {
        int score;
        const char* words;
    };
    const Case cases[] = {{1, "1 балл из"}, {2, "2 балла из"}, {5, "5 баллов из"}, {21, "21 балл из"}, {100, "100 баллов из"}};
    for (const Case& c : cases)
        EXPECT_TRUE(TestFinishedText("9:05:07", c.score, 2, "X").contains("набрать " + QString::fromUtf8(c.words)))
            << c.score;
}

} // namespace
