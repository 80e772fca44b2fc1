#pragma once
// The test-choice window ("Выбор теста") shared by the curriculum and academic-difference pages: a
// modal TKVRAddTestWnd of 500 x 240 whose combo lists the tests a page offers and whose OK button runs
// the page's own link command, which closes the window itself when the link is stored.
//
// The open window is kept in AddTestWnd, a weak link: once the window is closed or released it is
// never used again (OpenTestChoice answers nullptr).
#include "toolkit/RgnTypes.h"

namespace ortelan {

class TADOConnection;
class TDataSet;
class TKVRAddTestWnd;
class TRgnObject;
class TRgnScreen;

// Makes the window, centred on Screen, fills its test combo with one item per row of Tests (ID "id",
// text "test_name"; Tests is opened when it is closed), gives the OK button OnOkClick in place of the
// window's own handler, keeps the window in AddTestWnd, adds it to Screen and shows it.
TKVRAddTestWnd& ShowTestChoice(TRgnScreen& Screen, TDataSet& Tests, TNotifyEvent OnOkClick);

// The test-choice window while it is open on its screen; nullptr once it was closed or released.
[[nodiscard]] TKVRAddTestWnd* OpenTestChoice();

// The open test-choice window that holds Sender (its OK button, say), else OpenTestChoice().
[[nodiscard]] TKVRAddTestWnd* TestChoiceOf(TRgnObject* Sender);

// The test chosen in Wnd's combo: the selected item's ID, 0 when nothing is chosen.
[[nodiscard]] int ChosenTest(const TKVRAddTestWnd& Wnd);

// True when no test is chosen in Wnd: the user has been told and the window stays open. A link to test
// 0 would be listed as a blank test without questions.
bool NoTestChosen(TADOConnection& Conn, TKVRAddTestWnd& Wnd);

} // namespace ortelan
