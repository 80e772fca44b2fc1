#pragma once
// The Word test document, read side. A whole-test document holds two tables, taken by their order:
// table 1 (3 x 2) with the test's name, questions per variant and minutes in column 2; table 2 with a
// header row and one row per question: group number, question text, answers (one paragraph each, a
// correct one starting with "+"). Pictures stand inline in the texts at their character positions.
//
// Cell texts become stored texts one character for one: the cell's end mark goes, a paragraph mark or
// line break inside the text becomes one blank (those at either end go), and every picture keeps the
// character that holds it, so a picture's position in the stored text is where it stood in Word.
#include "engine/KvrWindow.h"

#include <QString>

#include <vector>

namespace ortelan {

class TKVRQuestion;
class TKVRTest;
class TRgnComboBox;
class TRgnLabel;
class WordTable;

// A cell's or paragraph's Word text as it is stored, and where each of its characters went.
struct TWordText {
    QString Text;
    // For every character of the Word text, 0-based: its 1-based position in Text, 0 when it was removed.
    std::vector<int> Positions;

    // Removes Count characters from the front of Text; the positions follow.
    void ChopFront(int Count);
    // Removes Count characters from the end of Text.
    void ChopBack(int Count);
};

// The Word text of a cell or of one paragraph of it, without its end mark and with inner breaks as
// blanks. Every other character stays as the document has it, also one the database cannot hold: the
// import names such a character rather than store a '?' in its place.
[[nodiscard]] TWordText WordStoredText(const QString& WordText);

// Reads row Row of a question table into Q: group, text with pictures, answers with their ticks and
// pictures. False when the question text is empty (Q then holds the group number and the empty text).
// Failures of the office outside the pictures propagate; a picture that fails shows its message and is
// left out.
bool ParseWordQuestionRow(TKVRQuestion& Q, const WordTable& Table, int Row);

// When the text or an answer of Q holds a character the database cannot hold: where it stands and which
// it is, "в тексте вопроса<Of> есть знак «×» (U+00D7), который база данных не может сохранить." (an
// answer: "в ответе №2 на вопрос<Of>", or "в ответе №2" when Of is empty); empty when all can be stored.
[[nodiscard]] QString UnstorableQuestionText(const TKVRQuestion& Q, const QString& Of);

// The window in which staff pick a test document and its discipline and see the imported test before
// the application stores it.
class TKVRTestLoaderWnd : public TKVRWindow {
public:
    [[nodiscard]] TRgnButton* LoadButton() const { return FLoadButton.get(); }
    [[nodiscard]] TKVRTest* Test() const { return FTest.get(); }
    [[nodiscard]] TRgnComboBox* DisciplineCombo() const { return FDisciplineCombo.get(); }

    // Asks for a document and imports it, with a progress window while it runs; the imported test then
    // replaces Test. A refused document leaves Test as it was, and so does a failure that leaves the
    // import (a settings cell that is no number, a document without the tables), which closes the
    // progress window before it passes on to the standard box. The choice starts where the last Word
    // document came from, else in the folder the program hands its documents to the user in
    // (UserDocumentsFolder(), when it is there), else in the documents folder.
    void LoadButtonClick(TRgnObject* Sender);

protected:
    using TKVRWindow::TKVRWindow;
    void Init() override;

private:
    // An empty test at Test's place, painted, not yet in the content.
    [[nodiscard]] ObjectPtr<TKVRTest> NewTest() const;

    WeakRef<TRgnButton> FLoadButton; // children of the content
    WeakRef<TKVRTest> FTest;
    WeakRef<TRgnLabel> FLabel;
    WeakRef<TRgnComboBox> FDisciplineCombo;
};

} // namespace ortelan
