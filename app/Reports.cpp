// The report commands: the student's record card, the group sheet and the exam sheet.
#include "MainForm.h"

namespace ortelan {

// FIXME: the reports; until then these handlers do nothing.
void TForm1::PrintStudentCard(TRgnObject* /*Sender*/) {}
void TForm1::PrintGroupSheet(TRgnObject* /*Sender*/) {}
void TForm1::ShowExamSheetDiscipline(TRgnObject* /*Sender*/) {}

} // namespace ortelan
