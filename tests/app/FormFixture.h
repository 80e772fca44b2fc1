#pragma once
// The main form in-process, offscreen, with main.ini in a folder of the test's own, scripted dialogs,
// and input through the screen's routing in the order the host delivers it.
#include "app/uTest.h"

#include "engine/Digest.h"
#include "engine/KvrUnit.h"
#include "platform/system/Dialogs.h"
#include "platform/system/SecretSettings.h"
#include "tests/platform/data/TestDatabase.h"
#include "toolkit/RgnCtrls.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace ortelan::apptest {

class FormFixture : public ::testing::Test {
protected:
    FormFixture()
    {
        SetSysErrLogPath(dir.filePath(QStringLiteral("sys_err.log")));
        InitKvrObjects();
    }
    ~FormFixture() override
    {
        form.reset();
        ReleaseOrphans();
        SetSysErrLogPath({});
        DBConnectionString.clear();
        SetSecretSettings(TSecretSettings{});
    }

    void WriteIni(const QString& text)
    {
        QFile f(dir.filePath(QStringLiteral("main.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    // An ini that reaches database Db of Server through a connection string given whole.
    void WriteIniFor(const testdb::Server& Server, const QString& Db)
    {
        WriteIni(QStringLiteral("[main]\nconnectiontype=direct\nConnectionString=") + testdb::ConnectionString(Server, Db)
                 + QStringLiteral("\n"));
        TSecretSettings s;
        s.DbUserName = Db;
        s.DbPassword = testdb::Password();
        SetSecretSettings(s);
    }

    // Creates and shows the form in a work area of 1366 x 728, with the steps that follow its first
    // paint (the first open of MainConnection) done.
    void ShowForm(const QRect& WorkArea = QRect(0, 0, 1366, 728))
    {
        form = std::make_unique<TForm1>(dir.path());
        form->SetWorkArea(WorkArea);
        form->show();
        form->FinishStartUp();
    }

    TRgnScreen& Screen() { return form->Screen(); }
    TWndLogin& Login()
    {
        TWndLogin* w = WndLogin.get();
        if (!w)
            throw std::runtime_error("the login window is gone");
        return *w;
    }

    void Key(TVirtualKey K, QChar Char = QChar())
    {
        TWMKey msg{K, 0, 0};
        Screen().KeyPreDown(msg);
        Screen().KeyDown(K, 0);
        if (!Char.isNull())
            Screen().KeyPress(Char);
        TWMKey up{K, 0, 0};
        Screen().KeyPreUp(up);
        Screen().KeyUp(K, 0);
    }
    void Type(const QString& Text)
    {
        for (QChar c : Text) {
            const char16_t u = c.toUpper().unicode();
            const bool latinOrDigit = (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
            Key(latinOrDigit ? TVirtualKey(u) : TVirtualKey(0), c);
        }
    }
    void ClickOn(const TRgnObject& Obj)
    {
        const int x = Obj.GetAbsLeft() + Obj.Width() / 2;
        const int y = Obj.GetAbsTop() + Obj.Height() / 2;
        Screen().MouseMove(0, x, y);
        Screen().MouseDown(mbLeft, ssLeft, x, y);
        Screen().Click();
        Screen().MouseUp(mbLeft, 0, x, y);
    }
    // The texts of the plain message boxes shown so far, in order.
    QStringList Messages() const
    {
        QStringList texts;
        for (const auto& call : dialogs.calls)
            if (call.kind == ScriptedDialogs::Kind::ShowMessage)
                texts << call.text;
        return texts;
    }
    // A database failure as the user is told it: a sentence of ours in the box, the driver's own words
    // (here the text a test's trigger signals) only in "sys_err.log".
    static ::testing::AssertionResult ToldAsDbFailure(const QString& Shown, const char* DriverText)
    {
        const QString driver = QString::fromUtf8(DriverText);
        if (Shown.contains(driver))
            return ::testing::AssertionFailure() << "the driver's text reached the box: " << Shown.toStdString();
        QFile log(SysErrLogPath());
        const QString logged = log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
        if (!logged.contains(driver))
            return ::testing::AssertionFailure() << "not in sys_err.log: " << DriverText;
        return ::testing::AssertionSuccess();
    }
    // A click and the second press of a double click, as the host reports them.
    void DoubleClickOn(const TRgnObject& Obj)
    {
        ClickOn(Obj);
        const int x = Obj.GetAbsLeft() + Obj.Width() / 2;
        const int y = Obj.GetAbsTop() + Obj.Height() / 2;
        Screen().DblClick();
        Screen().MouseDown(mbLeft, ssLeft | ssDouble, x, y);
        Screen().MouseUp(mbLeft, 0, x, y);
    }

    enum class Submit { Enter, Button };
    // Empties both edits, types the login name, Tab, the password, then Enter or a click on "Вход".
    void SignInAs(const QString& LoginName, const QString& Password, Submit How = Submit::Enter)
    {
        Login().UserEdit()->SetText(QString());
        Login().PasswordEdit()->SetText(QString());
        Login().UserEdit()->SetFocus();
        Type(LoginName);
        Key(VK_TAB, QChar(9));
        ASSERT_TRUE(Login().PasswordEdit()->Focused());
        Type(Password);
        if (How == Submit::Enter)
            Key(VK_RETURN, QChar(13));
        else
            ClickOn(*Login().LoginButton());
    }

    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    std::unique_ptr<TForm1> form;
};

} // namespace ortelan::apptest
