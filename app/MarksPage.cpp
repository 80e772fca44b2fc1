// The marks list under the students list: which student's marks it shows, the attempts of a
// test, clearing a result for a retake and editing a mark.
#include "MainForm.h"

namespace ortelan {

// FIXME: the marks commands; until then these handlers do nothing.
void TForm1::StudentsListClick(TRgnObject* /*Sender*/, int /*RecNo*/) {}
void TForm1::StudentsListScroll(TRgnObject* /*Sender*/) {}
void TForm1::ShowAttempts(TRgnObject* /*Sender*/) {}
void TForm1::ClearTestResult(TRgnObject* /*Sender*/) {}
void TForm1::ShowEditMark(TRgnObject* /*Sender*/, int /*RecNo*/) {}

} // namespace ortelan
