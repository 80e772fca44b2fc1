// Tests and questions to and from Word.
#include "MainForm.h"

namespace ortelan {

// FIXME: the Word export of tests; until then these handlers do nothing.
void TForm1::ExportTestToWord(TRgnObject* /*Sender*/) {}

} // namespace ortelan
