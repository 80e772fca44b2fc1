#pragma once
// Standard boxes and file choices behind one replaceable interface, so that tests script the answers
// and never block in a modal loop. The Qt implementation is installed by default.
#include "FileFolders.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace ortelan {

// The class library's modal results.
enum TModalResult : int {
    mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7,
};

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Button sets of a box, as flags.
enum TMsgDlgBtn : unsigned {
    mbYes = 1u << 0, mbNo = 1u << 1, mbOK = 1u << 2, mbCancel = 1u << 3,
    mbAbort = 1u << 4, mbRetry = 1u << 5, mbIgnore = 1u << 6,
};
using TMsgDlgButtons = unsigned;

// Windows-style MessageBox flags (the buttons and the icon), for the places that call it that way.
enum : unsigned {
    MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30, MB_ICONINFORMATION = 0x40,
};

struct FileFilter {
    QString title;    // "Документы Word"
    QString pattern;  // "*.doc *.docx"
};

class IDialogs {
public:
    virtual ~IDialogs() = default;
    // A plain message box with OK (the class library's ShowMessage).
    virtual void ShowMessage(const QString& text) = 0;
    // A box with an icon by type and the given buttons; returns the modal result of the pressed button.
    virtual int MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons) = 0;
    // A Windows-style box with a caption and MB_ flags; returns the modal result.
    virtual int MessageBox(const QString& text, const QString& caption, unsigned flags) = 0;
    // The standard box for an exception that reached the event loop.
    virtual void ShowException(const QString& message) = 0;
    // Closes the innermost box that is open, as its close button would: the call that shows it returns
    // mrCancel when the box has Cancel, else mrNone. Nothing when no box is open. For work that ends by
    // itself (a countdown) while its own question waits in a box below.
    virtual void CloseOpenBox() = 0;
    // File choices; an empty result means the user cancelled. A choice starts in initialDir when it is
    // given, else in the folder last used for the same kind of file (FileKindOf the filters), else in
    // the user's documents folder; the chosen file's folder is remembered for its kind.
    QString OpenFileName(const QString& title, const std::vector<FileFilter>& filters,
                         const QString& initialDir = {});
    // A suggestedName with a folder in it starts in that folder; a bare name starts as above.
    QString SaveFileName(const QString& title, const std::vector<FileFilter>& filters,
                         const QString& suggestedName = {}, const QString& defaultExt = {});
    // The folders the file choices start in and remember.
    [[nodiscard]] virtual FileFolders& Folders() = 0;

protected:
    // The dialogs themselves, given the folder (open) or the full path (save) to start with.
    virtual QString ChooseOpenFile(const QString& title, const std::vector<FileFilter>& filters,
                                   const QString& startFolder) = 0;
    virtual QString ChooseSaveFile(const QString& title, const std::vector<FileFilter>& filters,
                                   const QString& startPath, const QString& defaultExt) = 0;
};

// The kind of file a choice is for, by which its last folder is remembered: the filters' titles, or
// "Все файлы" for a choice without filters.
[[nodiscard]] QString FileKindOf(const std::vector<FileFilter>& filters);

// Loads Qt's own Russian texts (Debian's qt6-translations-l10n), so that the file dialogs and the other
// standard dialogs read in the program's language. Needs the application object; false (and a line in
// "sys_err.log") when the translation is not installed. Loading twice changes nothing.
bool LoadStandardDialogTexts();

// The installed dialogs (the Qt ones unless a test replaced them).
IDialogs& Dialogs();
// Text with the class library's line breaks ("\r\n", "\n\r", a lone "\r" or "\n") as it is shown: each
// break one "\n", and the blanks inside a telephone number ("8 (800) 000-00-00": a run of digits, blanks,
// parentheses and hyphens with six digits or more) non-breaking, so that no line ends inside it.
// Messages keep their breaks and blanks as written; the places that show them turn them into lines.
[[nodiscard]] QString ShownText(QString text);
// A failure told to the user: the installed dialogs' box with the error icon, the title "Ошибка" and OK.
void ShowErrorMessage(const QString& text);
// Installs another implementation; nullptr goes back to the Qt one. The caller keeps ownership.
void SetDialogs(IDialogs* dialogs);

// Modal loops in progress (boxes, file dialogs, nested event loops). Work that frees widgets waits
// while this is non-zero: a handler below the loop may still be using them.
[[nodiscard]] int ModalDepth();

// Counts a modal loop for as long as it lives.
class ModalLoopScope {
public:
    ModalLoopScope();
    ~ModalLoopScope();
    ModalLoopScope(const ModalLoopScope&) = delete;
    ModalLoopScope& operator=(const ModalLoopScope&) = delete;
};

// A dialogs fake for tests: records every box and answers from a queue (OK/first button when empty).
class ScriptedDialogs final : public IDialogs {
public:
    enum class Kind { ShowMessage, MessageDlg, MessageBox, Exception, OpenFile, SaveFile };
    struct Call {
        Kind kind;
        QString text;
        QString caption; // the box's title, as the Qt dialogs would show it
        TMsgDlgType type = TMsgDlgType::mtCustom;
        unsigned buttons = 0;
        QString file = {};   // the name a file-save dialog offered, with its folder
        QString folder = {}; // the folder a file dialog started in
        bool closed = false; // CloseOpenBox took the box away before it was answered
    };

    ScriptedDialogs();   // installs itself
    ~ScriptedDialogs() override;  // puts the Qt dialogs back

    std::vector<Call> calls;
    std::vector<int> answers;         // modal results, taken from the front
    std::vector<QString> fileAnswers; // file names, taken from the front
    // Called inside every box, as a running modal loop would allow (a test may check state there).
    std::function<void(const Call&)> onShow;

    void ShowMessage(const QString& text) override;
    int MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons) override;
    int MessageBox(const QString& text, const QString& caption, unsigned flags) override;
    void ShowException(const QString& message) override;
    // Only a box that onShow is still running for is open.
    void CloseOpenBox() override;
    // Kept for the fake's life only, so that tests never touch the user's remembered folders.
    FileFolders folders;
    [[nodiscard]] FileFolders& Folders() override { return folders; }

    [[nodiscard]] QStringList texts() const;

protected:
    QString ChooseOpenFile(const QString& title, const std::vector<FileFilter>& filters,
                           const QString& startFolder) override;
    QString ChooseSaveFile(const QString& title, const std::vector<FileFilter>& filters, const QString& startPath,
                           const QString& defaultExt) override;

private:
    QString nextFile();
    int record(Call call, int fallback);
    IDialogs* previous_ = nullptr;
    std::vector<std::size_t> open_; // indexes into calls of the boxes open, innermost last
};

} // namespace ortelan
