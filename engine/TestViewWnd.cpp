/*
 * Sets up the test-view window and exports its test to Word. Init adds the export button, hidden
 * and modelled on the OK button, and puts a test widget into the content area. ExportToWordClick
 * then works in stages: it shows a note when the window is on a screen, starts Word, adds a
 * document and pastes the title image and one image per question. Then it names the document and
 * shows Word. If a stage fails, the user sees a message, the Word it started is quit once it
 * exists, and the note is closed. After a success, Word stays in WordApp.
 */
#include "engine/TestViewWnd.h"

#include "engine/TestWidgets.h"

#include "foundation/GDIP_Ext.h"
#include "platform/system/Dialogs.h"
#include "toolkit/RgnInfoWnd.h"
#include "toolkit/RgnScreen.h"
#include "platform/system/SysErrLog.h"
#include "toolkit/ErrorText.h"

namespace ortelan {
namespace {

// Where the failures of the export are logged; the office's and the driver's own words go to the
// error log, the user gets UserErrorText's sentence.
const QString kWhere = QStringLiteral("TKVRTestViewWnd");

} // namespace

void TKVRTestViewWnd::Init()
{
    TKVRWindow::Init();
    TryNum = 0;
    gfx::FontSpec font = Font().Spec();
    font.Size = 14;
    Font().Reset(font);
    SetCaption(QStringLiteral("Просмотр теста"));

    // The export button takes the OK button's height, rounding, top and font, so the two sit on
    // one line.
    const TRgnButton& ok = *OkButton();
    ObjectPtr<TRgnButton> button = Make<TRgnButton>(240, ok.Height(), ok.RoundX, ok.RoundY);
    button->SetTop(ok.Top());
    button->SetLeft(16);
    button->SetCaption(QStringLiteral("Экспорт в Word"));
    button->SetFont(ok.Font().Spec());
    button->SetColor(BlendARGB(0xFF000080, 0xFF404040, 50));
    button->Paint();
    button->OnClick = [this](TRgnObject* Sender) { ExportToWordClick(Sender); };
    button->SetVisible(false);
    // The weak reference is taken while button still holds the object, before ownership moves to
    // the window.
    FExportButton = button.get();
    AddObject(ObjectPtr<TRgnObject>(std::move(button)));

    TRgnScrollBox& content = *Content();
    // The test is inset 4 pixels at left and 8 at top, and its size leaves 12 and 16 pixels of the
    // content free.
    ObjectPtr<TKVRTest> test = Make<TKVRTest>(content.Width() - 12, content.Height() - 16);
    test->SetLeft(4);
    test->SetTop(8);
    test->Paint();
    FTest = test.get();
    content.AddObject(ObjectPtr<TRgnObject>(std::move(test)));
    content.Paint();
    FTest->Paint();
}

void TKVRTestViewWnd::ExportToWordClick(TRgnObject*)
{
    TRgnScreen* screen = ParentScreen();
    // info stays empty when the window is on no screen, and closeInfo then does nothing.
    WeakRef<TRgnInfoWnd> info;
    if (screen) {
        TRgnInfoWnd& wnd = screen->Add<TRgnInfoWnd>(240, 80, 8, 8, wkFixed);
        wnd.SetText(QStringLiteral("Выгрузка теста в Word..."));
        wnd.CenterOnScreen();
        screen->UpdateObject(&wnd);
        info = &wnd;
    }
    // The weak reference is tested when the lambda runs, not when it is made.
    auto closeInfo = [&info] {
        if (info)
            info->Close();
    };
    // Word is told to quit after a failure; a failing quit has nothing more to close.
    auto quitWord = [this] {
        try {
            if (WordApp)
                WordApp->Quit();
        } catch (const std::exception& e) {
            AppendSysErrLog(QStringLiteral("TKVRTestViewWnd"), QString::fromUtf8(e.what()));
        }
        WordApp.reset();
    };

    try {
        // emplace replaces the WordApplication of an earlier export without calling Quit on it.
        WordApp.emplace(WordApplication::Create());
    } catch (const std::exception& e) {
        // Create throws before emplace runs, so WordApp may still hold the previous export's Word;
        // reset drops it.
        WordApp.reset();
        ShowErrorMessage(QStringLiteral("Ошибка при запуске Word: ") + UserErrorText(e, kWhere));
        closeInfo();
        return;
    }
    std::optional<WordDocument> doc;
    try {
        doc.emplace(WordApp->Documents().Add());
    } catch (const std::exception& e) {
        ShowErrorMessage(QStringLiteral("Ошибка при создании документа: ") + UserErrorText(e, kWhere));
        quitWord();
        closeInfo();
        return;
    }
    try {
        // The title goes first, followed by an empty paragraph; each question then gets a new
        // paragraph of its own.
        doc->Range().PastePicture(FTest->Title()->ImageOverWhite());
        doc->Range().Paragraphs().Add();
        for (int i = 0; i < FTest->QuestionCount(); ++i) {
            const QImage picture = FTest->GetQuestion(i)->ImageOverWhite();
            doc->Range().Paragraphs().Add();
            // Paragraphs are read after Add, so Count includes the new one and Item(Count()) is
            // the last paragraph, where the picture goes.
            const WordParagraphs paragraphs = doc->Range().Paragraphs();
            paragraphs.Item(paragraphs.Count()).Range().PastePicture(picture);
        }
        // The document goes to the user's own office, under the test's title.
        doc->SetUserFileName(QStringLiteral("Тест ") + FTest->Title()->Text());
        WordApp->SetVisible(true);
    } catch (const DocumentNotOpened& e) {
        TellDocumentNotOpened(e, QStringLiteral("Документ"));
    } catch (const std::exception& e) {
        ShowErrorMessage(QStringLiteral("Ошибка при экспорте вопросов: ") + UserErrorText(e, kWhere));
        quitWord();
        closeInfo();
        return;
    }
    closeInfo();
    // The button is drawn again once the note over it has closed.
    if (screen)
        screen->UpdateObject(FExportButton.get());
}

} // namespace ortelan
