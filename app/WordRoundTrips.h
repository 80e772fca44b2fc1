#pragma once
// Writing a question into a row of a Word question table, the way the test and question exports do.
#include <QStringList>

namespace ortelan {

class TKVRQuestion;
class WordTable;

// Row Row of Table := Q: the group number; the question text with its pictures on their characters;
// one paragraph per answer, "+" before a ticked one, with the answer's pictures. A picture whose place
// lies past its text goes after it, where the reader finds it again. The texts of the unticked answers
// that start with "+" (Word would read them back as correct) are added to PlusAnswers.
void WriteWordQuestionRow(const TKVRQuestion& Q, const WordTable& Table, int Row, QStringList* PlusAnswers);

} // namespace ortelan
