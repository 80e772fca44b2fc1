// The student's pages: position lists, attachment download and starting a test.
#include "MainForm.h"

namespace ortelan {

// FIXME: the student's road; until then these handlers do nothing.
void TForm1::DownloadAttachment(TRgnObject* /*Sender*/, int /*RecNo*/) {}
void TForm1::SessionPositionsListClick(TRgnObject* /*Sender*/, int /*RecNo*/) {}
void TForm1::SessionPositionsListScroll(TRgnObject* /*Sender*/) {}
void TForm1::DebtPositionsListClick(TRgnObject* /*Sender*/, int /*RecNo*/) {}
void TForm1::DebtPositionsListScroll(TRgnObject* /*Sender*/) {}
void TForm1::StudentAcadDifListClick(TRgnObject* /*Sender*/, int /*RecNo*/) {}
void TForm1::StartSessionTest(TRgnObject* /*Sender*/, int /*RecNo*/) {}
void TForm1::StartDebtTest(TRgnObject* /*Sender*/, int /*RecNo*/) {}
void TForm1::StartAcadDifTest(TRgnObject* /*Sender*/, int /*RecNo*/) {}

} // namespace ortelan
