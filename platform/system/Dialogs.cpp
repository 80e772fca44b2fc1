/*
 * Puts the standard boxes and file choices behind IDialogs: a Qt implementation built on
 * QMessageBox and QFileDialog, and a scripted fake that records each call and answers from queues.
 * Dialogs() hands out whichever one SetDialogs installed, else the Qt one. Windows-style MB_ flags
 * are turned into the same button sets and box types that MessageDlg takes, so both kinds of call
 * meet in one routine. Each box and file dialog counts itself in the modal depth for as long as it
 * runs. Both implementations keep a stack of the boxes they have open so that CloseOpenBox can
 * reach the innermost one.
 */
#include "Dialogs.h"

#include "SysErrLog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTranslator>

#include <algorithm>

namespace ortelan {
namespace {

// Raised and lowered only by ModalLoopScope; ModalDepth reads it.
int g_modalDepth = 0;

// A run of digits, blanks, parentheses and hyphens with at least this many digits is a telephone number
// ("55-66-77" the shortest, "8 (800) 000-00-00").
constexpr int kNumberDigits = 6;

// Builds Qt's filter string, one "title (pattern)" per filter joined by ";;", e.g. "Документы Word
// (*.doc *.docx)".
QString FilterText(const std::vector<FileFilter>& filters)
{
    QStringList parts;
    for (const auto& f : filters)
        parts << QStringLiteral("%1 (%2)").arg(f.title, f.pattern);
    return parts.join(QLatin1String(";;"));
}

// The low four bits choose the buttons: MB_YESNO | MB_ICONQUESTION is 0x24, whose 0x4 gives mbYes
// | mbNo. MB_OK and any value not listed give OK alone.
unsigned ButtonsOfFlags(unsigned flags)
{
    switch (flags & 0xF) {
    case MB_OKCANCEL: return mbOK | mbCancel;
    case MB_ABORTRETRYIGNORE: return mbAbort | mbRetry | mbIgnore;
    case MB_YESNOCANCEL: return mbYes | mbNo | mbCancel;
    case MB_YESNO: return mbYes | mbNo;
    case MB_RETRYCANCEL: return mbRetry | mbCancel;
    default: return mbOK;
    }
}

// The next four bits choose the icon: 0x24 & 0xF0 is 0x20, a confirmation. No icon bits, or an
// unknown value, give mtCustom, which shows no icon.
TMsgDlgType TypeOfFlags(unsigned flags)
{
    switch (flags & 0xF0) {
    case MB_ICONERROR: return TMsgDlgType::mtError;
    case MB_ICONQUESTION: return TMsgDlgType::mtConfirmation;
    case MB_ICONWARNING: return TMsgDlgType::mtWarning;
    case MB_ICONINFORMATION: return TMsgDlgType::mtInformation;
    default: return TMsgDlgType::mtCustom;
    }
}

// The answer a scripted box gives when its queue is empty, taken in the order OK, Yes, Abort,
// Retry, Cancel. A set with none of these, such as mbNo alone or zero, gives mrOk.
int FirstResult(unsigned buttons)
{
    if (buttons & mbOK) return mrOk;
    if (buttons & mbYes) return mrYes;
    if (buttons & mbAbort) return mrAbort;
    if (buttons & mbRetry) return mrRetry;
    if (buttons & mbCancel) return mrCancel;
    return mrOk;
}

// Indexed by the enum's order, so this list must follow TMsgDlgType; mtCustom, the last, shares
// the information title.
QString TitleOf(TMsgDlgType type)
{
    static const char* const titles[] = {"Предупреждение", "Ошибка", "Информация", "Подтверждение", "Информация"};
    return QString::fromUtf8(titles[static_cast<int>(type)]);
}

class QtDialogs final : public IDialogs {
public:
    // Every box carries a Russian title by its kind, never the executable's name; a plain message is
    // an information.
    void ShowMessage(const QString& text) override
    {
        // mtCustom keeps the box without an icon while the title still reads as information.
        Box(text, TitleOf(TMsgDlgType::mtInformation), TMsgDlgType::mtCustom, mbOK);
    }
    int MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons) override
    {
        return Box(text, TitleOf(type), type, buttons);
    }
    int MessageBox(const QString& text, const QString& caption, unsigned flags) override
    {
        // Unlike MessageDlg, the caller's caption is used as given.
        return Box(text, caption, TypeOfFlags(flags), ButtonsOfFlags(flags));
    }
    void ShowException(const QString& message) override
    {
        Box(message, TitleOf(TMsgDlgType::mtError), TMsgDlgType::mtError, mbOK);
    }
    // Only the innermost box is closed; the QPointer check skips an entry whose box has already
    // been destroyed.
    void CloseOpenBox() override
    {
        // Its loop ends when control comes back to it: boxes shown meanwhile stand on their own.
        if (!open_.empty() && open_.back())
            open_.back()->done(QDialog::Rejected);
    }
    FileFolders& Folders() override
    {
        // Built on the first call and shared by every later one, so the remembered folders live
        // for the whole run.
        static FileFolders folders(FileFolders::DefaultStoreFile());
        return folders;
    }

protected:
    QString ChooseOpenFile(const QString& title, const std::vector<FileFilter>& filters,
                           const QString& startFolder) override
    {
        // Counts the dialog's exec loop in ModalDepth until the dialog returns.
        ModalLoopScope modal;
        // The active window, which may be null, becomes the parent.
        QFileDialog dlg(QApplication::activeWindow(), title, startFolder, FilterText(filters));
        dlg.setFileMode(QFileDialog::ExistingFile);
        return Run(dlg);
    }
    QString ChooseSaveFile(const QString& title, const std::vector<FileFilter>& filters, const QString& startPath,
                           const QString& defaultExt) override
    {
        ModalLoopScope modal;
        QFileDialog dlg(QApplication::activeWindow(), title, startPath, FilterText(filters));
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        // Qt appends defaultExt when the user types a name without a suffix.
        dlg.setDefaultSuffix(defaultExt);
        return Run(dlg);
    }

private:
    static QString Run(QFileDialog& dlg)
    {
        // Qt's own dialog, not the desktop's: it speaks the program's language whatever the system's is.
        dlg.setOption(QFileDialog::DontUseNativeDialog);
        // Cancelling, or accepting with nothing selected, gives the empty string that callers read
        // as cancelled.
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
            return {};
        return dlg.selectedFiles().first();
    }

    // The boxes in their loops, innermost last.
    static inline std::vector<QPointer<QMessageBox>> open_;

    // Shows one box and maps the button pressed to its modal result. The box is pushed onto open_
    // before exec so that CloseOpenBox, called from inside the loop, can reach it.
    static int Box(const QString& text, const QString& title, TMsgDlgType type, unsigned buttons)
    {
        ModalLoopScope modal;
        QMessageBox box(QApplication::activeWindow());
        box.setWindowTitle(title);
        box.setText(ShownText(text));
        switch (type) {
        case TMsgDlgType::mtWarning: box.setIcon(QMessageBox::Warning); break;
        case TMsgDlgType::mtError: box.setIcon(QMessageBox::Critical); break;
        case TMsgDlgType::mtInformation: box.setIcon(QMessageBox::Information); break;
        case TMsgDlgType::mtConfirmation: box.setIcon(QMessageBox::Question); break;
        case TMsgDlgType::mtCustom: break;
        }
        struct B { unsigned flag; const char* caption; QMessageBox::ButtonRole role; int result; };
        // The order of this table is the order the buttons are added; their roles decide where Qt
        // places them.
        static const B all[] = {
            {mbYes, "Да", QMessageBox::YesRole, mrYes},       {mbNo, "Нет", QMessageBox::NoRole, mrNo},
            {mbOK, "OK", QMessageBox::AcceptRole, mrOk},      {mbCancel, "Отмена", QMessageBox::RejectRole, mrCancel},
            {mbAbort, "Прервать", QMessageBox::RejectRole, mrAbort},
            {mbRetry, "Повтор", QMessageBox::AcceptRole, mrRetry},
            {mbIgnore, "Пропустить", QMessageBox::AcceptRole, mrIgnore},
        };
        std::vector<std::pair<QAbstractButton*, int>> made;
        for (const auto& b : all)
            if (buttons & b.flag)
                made.emplace_back(box.addButton(QString::fromUtf8(b.caption), b.role), b.result);
        // A box with an empty set still gets an OK, so the user always has a button to dismiss it.
        if (made.empty())
            made.emplace_back(box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole), mrOk);
        open_.emplace_back(&box);
        // The guard pops the entry on every way out of this function, including the returns inside
        // the loop below.
        struct Shown {
            ~Shown() { open_.pop_back(); }
        } shown;
        box.exec();
        for (const auto& [button, result] : made)
            if (box.clickedButton() == button)
                return result;
        // No button of ours was clicked (closed by CloseOpenBox or by the window's close): Cancel
        // when the set has it, else mrNone.
        return buttons & mbCancel ? mrCancel : mrNone;
    }
};

QtDialogs g_qtDialogs;
IDialogs* g_dialogs = nullptr;

} // namespace

// E.g. the titles "A" and "B" give "A; B". The result is the key under which Folders() remembers a
// folder.
QString FileKindOf(const std::vector<FileFilter>& filters)
{
    QStringList titles;
    for (const auto& f : filters)
        titles << f.title;
    return titles.isEmpty() ? QStringLiteral("Все файлы") : titles.join(QLatin1String("; "));
}

// Remember ignores an empty choice, so a cancelled dialog leaves the remembered folder as it was.
QString IDialogs::OpenFileName(const QString& title, const std::vector<FileFilter>& filters,
                               const QString& initialDir)
{
    const QString kind = FileKindOf(filters);
    const QString chosen =
        ChooseOpenFile(title, filters, initialDir.isEmpty() ? Folders().StartFolder(kind) : initialDir);
    Folders().Remember(kind, chosen);
    return chosen;
}

// The kind's start folder is looked up only when the caller gives no folder of its own.
QString IDialogs::SaveFileName(const QString& title, const std::vector<FileFilter>& filters,
                               const QString& suggestedName, const QString& defaultExt)
{
    const QString kind = FileKindOf(filters);
    // A caller that names the folder (the downloads of attachments) has its own rule for it.
    const QString start = QDir::isAbsolutePath(suggestedName)
                              ? suggestedName
                              : QDir(Folders().StartFolder(kind)).filePath(suggestedName);
    const QString chosen = ChooseSaveFile(title, filters, start, defaultExt);
    Folders().Remember(kind, chosen);
    return chosen;
}

// The translator is a child of the application object, so it is deleted with it; the QPointer then
// goes null and a later application object can load the texts again.
bool LoadStandardDialogTexts()
{
    static QPointer<QTranslator> loaded; // gone with the application object
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    if (loaded)
        return true;
    auto* translator = new QTranslator(app);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // The locale, the "qtbase" prefix and the "_" separator make QTranslator look for qtbase_ru.qm
    // and its variants in Qt's translations folder.
    if (!translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                          folder)
        || !QCoreApplication::installTranslator(translator)) {
        // A failed load frees the translator at once, so nothing half-installed stays behind.
        delete translator;
        AppendSysErrLog(QStringLiteral("QTranslator"),
                        QStringLiteral("Не загружен перевод стандартных окон qtbase_ru.qm из ") + folder
                            + QStringLiteral(" (пакет qt6-translations-l10n)"));
        return false;
    }
    loaded = translator;
    return true;
}

IDialogs& Dialogs()
{
    return g_dialogs ? *g_dialogs : g_qtDialogs;
}

// The breaks are replaced in this order so that "\r\n" becomes one "\n" before a lone "\r" is
// taken: replacing "\r" first would turn "a\r\nb" into two breaks.
QString ShownText(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1String("\n\r"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // A telephone number is read as one word: the blanks inside it do not break the line.
    static const QRegularExpression number(QStringLiteral(R"([+(]?\d[\d ()-]*[\d)])"));
    for (QRegularExpressionMatchIterator it = number.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QStringView run = m.capturedView();
        // "8 (800) 000-00-00" has eleven digits, so its blanks are replaced; "12 34" has four and
        // is left alone.
        if (std::count_if(run.begin(), run.end(), [](QChar c) { return c.isDigit(); }) < kNumberDigits)
            continue;
        // Each blank is replaced one character for one, so the positions of later matches still
        // fit the text.
        for (qsizetype i = m.capturedStart(); i < m.capturedEnd(); ++i)
            if (text[i] == QLatin1Char(' '))
                text[i] = QChar(0x00A0);
    }
    return text;
}

void ShowErrorMessage(const QString& text)
{
    // Goes through the installed dialogs, so a scripted test sees the error too.
    Dialogs().MessageDlg(text, TMsgDlgType::mtError, mbOK);
}

void SetDialogs(IDialogs* dialogs)
{
    g_dialogs = dialogs;
}

int ModalDepth()
{
    return g_modalDepth;
}

ModalLoopScope::ModalLoopScope()
{
    ++g_modalDepth;
}

ModalLoopScope::~ModalLoopScope()
{
    --g_modalDepth;
}

// Keeps the implementation installed before it, so nested fakes are undone in order by their
// destructors.
ScriptedDialogs::ScriptedDialogs()
    : previous_(g_dialogs)
{
    SetDialogs(this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    SetDialogs(previous_);
}

// Records the call and marks it open while onShow runs. The index, not a reference, is kept
// because boxes shown from onShow grow calls and may move its elements. A box that CloseOpenBox
// closed returns Cancel or mrNone without taking an answer; otherwise the front of answers is
// taken, or the fallback when the queue is empty.
int ScriptedDialogs::record(Call call, int fallback)
{
    ModalLoopScope modal;
    const std::size_t at = calls.size();
    calls.push_back(call);
    open_.push_back(at);
    struct Shown {
        std::vector<std::size_t>& open;
        ~Shown() { open.pop_back(); }
    } shown{open_};
    if (onShow)
        onShow(Call(calls[at])); // a copy: boxes shown meanwhile grow calls
    if (calls[at].closed)
        return calls[at].buttons & mbCancel ? mrCancel : mrNone;
    if (answers.empty())
        return fallback;
    const int result = answers.front();
    answers.erase(answers.begin());
    return result;
}

void ScriptedDialogs::ShowMessage(const QString& text)
{
    record({Kind::ShowMessage, text, TitleOf(TMsgDlgType::mtInformation), TMsgDlgType::mtCustom, mbOK}, mrOk);
}

int ScriptedDialogs::MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons)
{
    // E.g. mbYes | mbNo answers mrYes when no answer is queued.
    return record({Kind::MessageDlg, text, TitleOf(type), type, buttons}, FirstResult(buttons));
}

int ScriptedDialogs::MessageBox(const QString& text, const QString& caption, unsigned flags)
{
    // MB_YESNOCANCEL becomes mbYes | mbNo | mbCancel, so its fallback is mrYes.
    return record({Kind::MessageBox, text, caption, TypeOfFlags(flags), ButtonsOfFlags(flags)},
                  FirstResult(ButtonsOfFlags(flags)));
}

void ScriptedDialogs::ShowException(const QString& message)
{
    record({Kind::Exception, message, TitleOf(TMsgDlgType::mtError), TMsgDlgType::mtError, mbOK}, mrOk);
}

void ScriptedDialogs::CloseOpenBox()
{
    if (!open_.empty())
        calls[open_.back()].closed = true;
}

// An empty queue gives an empty name, which reads as a cancelled choice.
QString ScriptedDialogs::nextFile()
{
    if (fileAnswers.empty())
        return {};
    const QString name = fileAnswers.front();
    fileAnswers.erase(fileAnswers.begin());
    return name;
}

QString ScriptedDialogs::ChooseOpenFile(const QString& title, const std::vector<FileFilter>&,
                                        const QString& startFolder)
{
    // The title is recorded as the text and the start folder as the folder.
    record({Kind::OpenFile, title, {}, TMsgDlgType::mtCustom, 0, {}, startFolder}, mrOk);
    return nextFile();
}

QString ScriptedDialogs::ChooseSaveFile(const QString& title, const std::vector<FileFilter>&, const QString& startPath,
                                        const QString&)
{
    // The offered path, with its folder, is recorded together with that folder on its own.
    record({Kind::SaveFile, title, {}, TMsgDlgType::mtCustom, 0, startPath, QFileInfo(startPath).absolutePath()},
           mrOk);
    return nextFile();
}

// The texts of every recorded call in order, file dialogs included (their titles).
QStringList ScriptedDialogs::texts() const
{
    QStringList out;
    for (const auto& c : calls)
        out << c.text;
    return out;
}

} // namespace ortelan
