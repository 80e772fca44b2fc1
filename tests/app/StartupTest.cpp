// What runs before the main form and after it: the start-up worker begun first thing in main is joined
// however far the start got, the units can be started and ended again, and once they have started the
// standard dialogs speak Russian.
#include "app/uTest.h"

#include "engine/KvrUnit.h"
#include "platform/system/Dialogs.h"
#include "platform/system/SecretSettings.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace ortelan {
namespace {

TEST(StartUp, TheWorkerBegunInMainStopsWhenTheUnitsNeverStart)
{
    // A program that fails before its units start (no application object, say) still ends: the worker
    // reads the font configuration and is then told not to go on.
    BeginStartUp();
    FinalizeUnits();
    BeginStartUp();
    BeginStartUp(); // a second call while the worker runs changes nothing
    FinalizeUnits();
}

TEST(StartUp, TheUnitsStartAndEndAgainWithOrWithoutTheEarlyWorker)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The units read the secret settings of the machine, if any: the other tests start without them.
    const TSecretSettings saved = SecretSettings();
    const bool beginFirst[] = {true, true, false};
    for (const bool begin : beginFirst) {
        if (begin)
            BeginStartUp();
        InitializeUnits(dir.path());
        EXPECT_EQ(ImgDir, dir.path() + QStringLiteral("/Img/"));
        EXPECT_FALSE(QFontDatabase::families().isEmpty());
        FinalizeUnits();
        EXPECT_TRUE(ImgDir.isEmpty());
    }
    SetSecretSettings(saved);
}

// What the Qt file dialog showed while it was up; it is cancelled as soon as it has been read.
struct ShownFileDialog {
    QString folder;
    QString lookIn, fileName, fileType, accept, cancel;
};

ShownFileDialog ReadAndCancel(const std::function<void()>& Open)
{
    ShownFileDialog shown;
    QTimer poll;
    QElapsedTimer waited;
    waited.start();
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dlg) {
            if (waited.elapsed() > 10000)
                ADD_FAILURE() << "no file dialog came up", poll.stop();
            return;
        }
        const auto label = [dlg](const char* Name) {
            const auto* l = dlg->findChild<QLabel*>(QString::fromLatin1(Name));
            return l ? l->text() : QString();
        };
        shown.folder = dlg->directory().absolutePath();
        shown.lookIn = label("lookInLabel");
        shown.fileName = label("fileNameLabel");
        shown.fileType = label("fileTypeLabel");
        if (const auto* box = dlg->findChild<QDialogButtonBox*>()) {
            const QAbstractButton* accept =
                box->button(dlg->acceptMode() == QFileDialog::AcceptOpen ? QDialogButtonBox::Open : QDialogButtonBox::Save);
            const QAbstractButton* cancel = box->button(QDialogButtonBox::Cancel);
            shown.accept = accept ? accept->text() : QString();
            shown.cancel = cancel ? cancel->text() : QString();
        }
        poll.stop();
        dlg->reject();
    });
    poll.start(10);
    Open();
    return shown;
}


TEST(StartUp, TheFileDialogsReadInRussianAndStartInTheDocumentsFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const TSecretSettings saved = SecretSettings();
    InitializeUnits(dir.path());
    FinalizeUnits();
    SetSecretSettings(saved);
    // A kind nobody has chosen a file of yet.
    const std::vector<FileFilter> filters{{"Проверочные файлы " + QString::number(QCoreApplication::applicationPid()),
                                           "*.tst"}};
    const QString documents = QDir(FileFolders::DocumentsFolder()).absolutePath();
    ASSERT_NE(documents, QDir(QCoreApplication::applicationDirPath()).absolutePath());

    const ShownFileDialog open = ReadAndCancel([&] { EXPECT_EQ(Dialogs().OpenFileName("Загрузить тест", filters), ""); });
    EXPECT_EQ(open.lookIn, "Перейти к:");
    EXPECT_EQ(open.fileName, "&Имя файла:");
    EXPECT_EQ(open.fileType, "Типы файлов:");
    EXPECT_EQ(open.accept, "&Открыть");
    EXPECT_EQ(open.cancel, "Отмена");
    EXPECT_EQ(open.folder, documents);

    const ShownFileDialog save = ReadAndCancel([&] { EXPECT_EQ(Dialogs().SaveFileName("Сохранить файл", filters, "отчёт.tst"), ""); });
    EXPECT_EQ(save.accept, "&Сохранить");
    EXPECT_EQ(save.folder, documents);
    EXPECT_EQ(ModalDepth(), 0);
}

} // namespace
} // namespace ortelan
