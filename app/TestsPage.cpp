// The tests list: editing a test, the import choice and deleting a test.
#include "MainForm.h"

namespace ortelan {

// FIXME: the test editing commands; until then these handlers do nothing.
void TForm1::ShowEditTest(TRgnObject* /*Sender*/, int /*RecNo*/) {}
void TForm1::ShowTestImportChoice(TRgnObject* /*Sender*/) {}
void TForm1::DeleteTest(TRgnObject* /*Sender*/) {}

} // namespace ortelan
