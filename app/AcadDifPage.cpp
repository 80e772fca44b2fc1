// Academic differences: the lists, their disciplines, tests and students.
#include "MainForm.h"

namespace ortelan {

// FIXME: the academic-difference commands; until then these handlers do nothing.
void TForm1::AcadDifListClick(TRgnObject* /*Sender*/, int /*RecNo*/) {}
void TForm1::ShowAddAcadDif(TRgnObject* /*Sender*/) {}
void TForm1::ShowEditAcadDif(TRgnObject* /*Sender*/) {}
void TForm1::DeleteAcadDif(TRgnObject* /*Sender*/) {}
void TForm1::ShowAcadDifStudents(TRgnObject* /*Sender*/) {}
void TForm1::AcadDifDisciplinesListClick(TRgnObject* /*Sender*/, int /*RecNo*/) {}
void TForm1::ShowAddAcadDifDiscipline(TRgnObject* /*Sender*/) {}
void TForm1::ShowEditAcadDifDiscipline(TRgnObject* /*Sender*/) {}
void TForm1::DeleteAcadDifDiscipline(TRgnObject* /*Sender*/) {}
void TForm1::ShowAddAcadDifTest(TRgnObject* /*Sender*/) {}
void TForm1::DeleteAcadDifTest(TRgnObject* /*Sender*/) {}

} // namespace ortelan
