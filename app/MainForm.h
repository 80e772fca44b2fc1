#pragma once
// The main form: a borderless top-level window that carries one host control with the screen over its
// whole client area, the one database connection and the two timers.
//
// Start-up order: the constructor runs FormCreate (screen, login background, login window); the first
// show runs FormShow before the window appears (main.ini, borderless, size and place in the work
// area, random seed, the first open of MainConnection). Restoring or showing the form again does not
// run FormShow again.
#include "platform/data/ADOConnection.h"

#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace ortelan {

class TRgnScreen;
namespace host {
class HostWidget;
}

class TForm1 : public QWidget {
    Q_OBJECT
public:
    // IniFolder is where "main.ini" is read (the executable's folder when empty). Sets Form1.
    explicit TForm1(const QString& IniFolder = {});
    ~TForm1() override;

    QTimer Timer1;                 // 20 ms: the screen's release pass
    QTimer Timer2;                 // 5000 ms, disabled; nothing enables it
    TADOConnection MainConnection; // the one connection every caller shares
    bool FBusy = false;            // re-entrancy guard of the student pages' position lists

    void FormCreate();
    void FormShow();
    // Frees what the screen queued for release; the screen repaints its topmost window when it freed
    // anything.
    void Timer1Timer();

    [[nodiscard]] TRgnScreen& Screen() const { return *FScreen; }
    [[nodiscard]] host::HostWidget& Host() const { return *FHost; }
    // How often FormShow ran (once for the life of the form).
    [[nodiscard]] int FormShowRuns() const { return FFormShowRuns; }
    // The work area the form is placed in; the primary screen's available area unless a test set one.
    void SetWorkArea(const QRect& Area) { FWorkArea = Area; }

    // The designed client size, replaced at show time.
    static constexpr int DesignedWidth = 584;
    static constexpr int DesignedHeight = 400;

protected:
    void setVisible(bool Visible) override;
    void resizeEvent(QResizeEvent* E) override;

private:
    void CentreLoginWindow();
    // Opens MainConnection; on failure tells the login window and writes the reason to standard error.
    void OpenMainConnection();

    QString FIniFolder;
    QRect FWorkArea;
    host::HostWidget* FHost = nullptr; // a child widget: Qt's parent frees it, after FScreen
    std::unique_ptr<TRgnScreen> FScreen;
    int FFormShowRuns = 0;
};

} // namespace ortelan
