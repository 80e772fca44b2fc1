// Specialities, curriculum positions, their attachments and linked tests.
#include "MainForm.h"

namespace ortelan {

// FIXME: the curriculum commands; until then these handlers do nothing.
void TForm1::ShowAddFaculty(TRgnObject* /*Sender*/) {}
void TForm1::ShowEditFaculty(TRgnObject* /*Sender*/) {}
void TForm1::DeleteFaculty(TRgnObject* /*Sender*/) {}
void TForm1::FacultiesComboChange(TRgnObject* /*Sender*/) {}
void TForm1::FacultiesComboRefresh(TRgnObject* /*Sender*/) {}
void TForm1::ReloadFacultiesCombo() {}
void TForm1::PositionsListClick(TRgnObject* /*Sender*/, int /*RecNo*/) {}
void TForm1::PositionsListDblClick(TRgnObject* /*Sender*/, int /*RecNo*/) {}
void TForm1::PositionsListScroll(TRgnObject* /*Sender*/) {}
void TForm1::ShowAddPosition(TRgnObject* /*Sender*/) {}
void TForm1::ShowEditPosition(TRgnObject* /*Sender*/) {}
void TForm1::DeletePosition(TRgnObject* /*Sender*/) {}
void TForm1::AttachFile(TRgnObject* /*Sender*/) {}
void TForm1::ShowCopyAttachments(TRgnObject* /*Sender*/) {}
void TForm1::DeleteAttachment(TRgnObject* /*Sender*/) {}
void TForm1::ShowAddPositionTest(TRgnObject* /*Sender*/) {}
void TForm1::DeletePositionTest(TRgnObject* /*Sender*/) {}

} // namespace ortelan
