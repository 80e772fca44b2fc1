#pragma once
// The window that shows a test filling its content area: the student takes a test in it, and a past
// attempt is viewed in it. Its button "Экспорт в Word" (hidden until the application shows it after a
// finished attempt) puts the test's title and every question, as painted at that moment with their
// ticks and colours, into a new Word document as pictures, one paragraph each, and hands the document
// to the user.
#include "engine/KvrWindow.h"

#include "platform/office/Word.h"

#include <optional>

namespace ortelan {

class TKVRTest;

class TKVRTestViewWnd : public TKVRWindow {
public:
    int TryNum = 0; // the attempt shown; the application's to set and read
    int LogId = 0;  // the running attempt's row of the attempt log, 0 when unknown; the application's

    // The Word of the last export; left open for the user. Each export starts a new one.
    std::optional<WordApplication> WordApp;

    [[nodiscard]] TKVRTest* Test() const { return FTest.get(); }
    [[nodiscard]] TRgnButton* ExportButton() const { return FExportButton.get(); }

    // The export button's OnClick. A failure is shown in a plain message box; the window stays as it
    // was and the export can be tried again.
    void ExportToWordClick(TRgnObject* Sender);

protected:
    using TKVRWindow::TKVRWindow;
    // Font size 14, caption "Просмотр теста"; the hidden export button at the OK button's top, left 16;
    // the test (content width - 12) x (content height - 16) at (4, 8) in the content.
    void Init() override;

private:
    WeakRef<TKVRTest> FTest;             // in the content
    WeakRef<TRgnButton> FExportButton;   // a child of the window
};

} // namespace ortelan
