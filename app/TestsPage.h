#pragma once
// What the tests page, the test editing windows and the Word round trips share: the tests list, its
// selected record, the disciplines statement and the progress window of a long command.
#include "toolkit/RgnInfoWnd.h"

#include <QString>

#include <optional>
#include <utility>

namespace ortelan {

class TADOConnection;
class TDataSet;
class TInputChecks;
class TKVRDBRecordListBox;
class TKVRTestConfigPanel;
class TRgnDBRecordList;
class TRgnScreen;

// The statement the discipline lists of the loaders and of the edit-test window are filled from.
extern const QString kDisciplinesSql;

// What the user is told when another copy of the program holds a test's edit lock, and when a test was
// deleted while a window that changes it was open.
extern const QString kEditedElsewhereText;
extern const QString kTestDeletedText;

// Adds the checks of a test's settings: a discipline chosen (Discipline, the combo's value, 0 for none)
// and, as typed in Panel, the name and the description fit their columns, the questions per variant and
// the minutes are whole numbers of at least 1 (0 minutes fails a student's attempt at once, 0 questions
// leaves nothing to draw), and the questions per variant no more than Questions, the questions the test
// holds (a student would get the same ones over and over). Returns Checks.
TInputChecks& CheckTestSettings(TInputChecks& Checks, int Discipline, const TKVRTestConfigPanel& Panel,
                                int Questions);

// The questions per variant of test TestId and its current questions, as Conn (and its transaction)
// sees them; none when the test is gone.
[[nodiscard]] std::optional<std::pair<int, int>> StoredQuestionCounts(TADOConnection& Conn, int TestId);

// The tests list of the work window, nullptr when the page was not built.
[[nodiscard]] TKVRDBRecordListBox* TestsListBox();
// The list's dataset on the list's selected record; nullptr when it is closed or empty.
TDataSet* SelectedRecord(TRgnDBRecordList& List);

// Composes and presents the screen again (after a window closed).
void ShowScreen(TRgnScreen& Screen);

// A progress window (240 x 80, corner radii 8, fixed) with Text, centred and shown at once.
TRgnInfoWnd& ShowProgress(TRgnScreen& Screen, const QString& Text);

// Closes the progress window however the command ends.
class TProgressScope {
public:
    TProgressScope(TRgnScreen& Screen, const QString& Text) : FWnd(&ShowProgress(Screen, Text)) {}
    ~TProgressScope() { Close(); }
    TProgressScope(const TProgressScope&) = delete;
    TProgressScope& operator=(const TProgressScope&) = delete;

    [[nodiscard]] TRgnInfoWnd* Wnd() const { return FWnd.get(); }
    void Close()
    {
        if (TRgnInfoWnd* w = FWnd.get(); w && w->HasParent())
            w->Close();
        FWnd = nullptr;
    }

private:
    WeakRef<TRgnInfoWnd> FWnd;
};

} // namespace ortelan
