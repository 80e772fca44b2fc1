#pragma once
// Writing what the test widgets hold into the database. A stored question is never changed in place:
// an edited question is a new test_quests row with its own pictures and answers, and the row it
// replaces points to it through next_release, so attempts drawn earlier keep the rows they used.
// Texts with pictures are stored as the text plus one row per picture: the picture as a Windows bitmap
// file and the 1-based character position where it stands.
//
// Row order within one question: the question row (for a replacement, then the old row's
// next_release), its pictures, then each answer followed by its pictures. Every statement runs through
// one command made for the call; ids are read back at once on the same connection.
#include <QByteArray>
#include <QString>

#include <vector>

namespace ortelan {

class TADOConnection;
class TKVRQuestion;
class TKVRTest;
class TRgnProgressBar;

namespace gfx {
class Bitmap;
}

// Stores the questions of Test into test TestId, or into a new tests row made from the settings panel
// and the discipline combo of the loader window that holds Test (0 without one) when TestId is 0.
// The save is stored whole or not at all (a new test, or the questions appended to a test): outside a
// transaction of the caller it runs in one of its own (RunTransaction: run again from the first insert
// when the server ends it or the connection comes back), and inside the caller's a failure leaves the
// caller's to roll back. Bar, when given, shows the questions stored so far. Failures raise; the result
// is true.
bool SaveTest(TKVRTest& Test, TADOConnection& Conn, int TestId, TRgnProgressBar* Bar);

// A question as its rows store it, apart from the widgets that showed it: a window keeps it to store the
// same question again.
struct TPictureRow {
    int Position = 0;  // the 1-based character position
    QByteArray Bitmap; // the picture as a Windows bitmap file
};
struct TAnswerRows {
    QString Text;
    bool Correct = false;
    std::vector<TPictureRow> Pictures;
};
struct TQuestionRows {
    QString Text;
    int GroupNum = 0;
    std::vector<TPictureRow> Pictures;
    std::vector<TAnswerRows> Answers; // in the question's order
};

// The rows of Q: its text, group and pictures, its answers (ticked: correct) with theirs. Throws when a
// picture has no bitmap or cannot be written as a bitmap file.
[[nodiscard]] TQuestionRows QuestionRowsOf(const TKVRQuestion& Q);

// Stores Q as a new question of test TestId; when ReplacedId is not -1 the row ReplacedId then points
// to it and stops being current. Inside the caller's transaction it begins none; outside one it runs in
// one of its own. Failures raise; the result is the id of Q's new row.
int SaveQuestion(const TQuestionRows& Q, TADOConnection& Conn, int TestId, int ReplacedId);
int SaveQuestion(TKVRQuestion& Q, TADOConnection& Conn, int TestId, int ReplacedId);

// The picture as a Windows bitmap file, file header included.
[[nodiscard]] QByteArray BitmapFileBytes(const gfx::Bitmap& Picture);

} // namespace ortelan
