#pragma once
// The running attempt: its modal test window from the load to the review, and what finishing it
// stores. The start handlers (StudentPages.cpp) run the checks and then OpenTestRun; the test's
// countdown and the window's button "Завершить тест" call TForm1::FinishTest.
#include "toolkit/WeakRef.h"

#include <QString>

#include <exception>

namespace ortelan {

class TForm1;
class TRgnInfoWnd;
class TRgnScreen;

// The text of a failure as the user reads it: the database's own description, or the exception's text.
[[nodiscard]] QString ErrorTextOf(const std::exception& E);

// A progress window of W x H with corner radii 8 and Text, centred on Screen, added and painted at
// once. The caller closes it when the work ends.
WeakRef<TRgnInfoWnd> ShowProgressWindow(TRgnScreen& Screen, int W, int H, const QString& Text);

// Builds the test window for attempt TryNum of test TestId, draws the student's variants when needed
// and loads the attempt under a modal wait window; on success shows the window and, once the student
// has read "Тест загружен.", starts the countdown. A failure is told, and both windows are gone; the
// test window that never reached the screen is freed with it.
void OpenTestRun(TForm1& Form, int TestId, int TryNum);

// The student's position lists are open again (a reload without the database leaves them closed) and
// the files and tests below each show the position now selected, or nothing. After a result was stored
// and after a reconnection.
void FollowStudentPositions();

// The messages of a finished attempt. A failed last attempt names the centre's telephone ("CentrePhone"
// of "main.ini") to turn to for a retake.
[[nodiscard]] QString LastTryFailedText();
// MarkStored false: the mark is not in the database (the answers went into the offline file), and the
// text says so instead of leaving it to seem stored.
[[nodiscard]] QString TestFinishedText(const QString& Time, int Score, int Mark, const QString& UserInfo,
                                       bool MarkStored = true);

} // namespace ortelan
