#pragma once
// Writing a question into a row of a Word question table, the way the test and question exports do.
#include <QStringList>

namespace ortelan {

class TKVRQuestion;
class WordTable;

// Row Row of Table := Q: the group number; the question text with its pictures on their characters
// (a picture whose place lies past the text goes after it); one paragraph per answer, "+" before a
// ticked one, with the answer's pictures (one past its paragraph's text is left out). The texts of the
// unticked answers that start with "+" (Word would read them back as correct) are added to PlusAnswers.
void WriteWordQuestionRow(const TKVRQuestion& Q, const WordTable& Table, int Row, QStringList* PlusAnswers);

} // namespace ortelan
