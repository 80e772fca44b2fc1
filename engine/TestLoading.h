#pragma once
// Drawing a student's question variants and loading a test, an attempt or one question into the test
// widgets, and reviewing a past attempt. Each routine takes the connection; every query and command it
// makes is freed before it returns.
//
// The variants of every attempt are drawn at once, before the first attempt: each question group's
// current questions are shuffled, then dealt out group after group, row j of R = Q x T rows going to
// attempt j div Q + 1 with the question at position (j div G) mod (group size) of group j mod G.
// The draw reseeds the ordinary random source (RandomSource::Randomize), which tests fix with
// FixedRandomSeed.
#include <QString>

namespace ortelan {

class TADOConnection;
class TKVRQuestion;
class TKVRTest;
class TRgnObject;
class TRgnTextBlock;

// The texts of questions and answers, whether they come from the database or from a Word document:
// Obj's font at Size points, and a text block as tall as its laid-out text, repainted.
void SetFontSize(TRgnObject& Obj, int Size);
void LayOut(TRgnTextBlock& Text);

// 1: variants drawn now (or nothing to draw); 0: the account already has variant rows for current
// questions of the test; -1: failure, shown in a plain message box (nothing written then). A test row
// that does not exist is a failure.
int GenerateVariants(TADOConnection& Conn, int TestId, int AccountId);

// The highest attempt number logged for the account and test, + 1 (1 when none). Failures throw.
[[nodiscard]] int NextTryNum(TADOConnection& Conn, int TestId, int AccountId);

// Fills Test with the attempt's drawn questions, or with every current question when AccountId < 1 or
// TryNum < 1, and, for an attempt with LogPassing, logs the attempt with the server's time once
// everything has loaded. False when the test row is missing, a question, answer or picture fails to
// load, or an attempt holds no question (its number is above the drawn attempts, or nothing was
// drawn); the test is then left empty and no attempt is logged, and the caller tells the user.
// LogId, when given, receives the id of the attempt's row in log_test_passing (0 when none was logged).
bool LoadTest(TKVRTest& Test, TADOConnection& Conn, int TestId, int AccountId, int TryNum, bool LogPassing,
              int* LogId = nullptr);

// Fills a new question widget with one stored question (any release) and its answers; the correct
// answers are ticked unless HideCorrect. False when the row is missing or something fails to load.
bool LoadQuestion(TKVRQuestion& Q, TADOConnection& Conn, int QuestionId, bool HideCorrect);

// Loads the attempt without logging it, ticks the answers stored for it, scores it and shows the
// score and mark in a plain message box. Always true.
bool ShowTestResult(TKVRTest& Test, TADOConnection& Conn, int TestId, int AccountId, int TryNum, bool AcadDif);

// The message of ShowTestResult for a score and its mark.
[[nodiscard]] QString TestResultText(int Score, int Mark);

} // namespace ortelan
