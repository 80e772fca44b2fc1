// The pages "Импорт" and "Администрирование": the curriculum import and two buttons that are
// there to be pressed but have no command behind them.
#include "MainForm.h"

namespace ortelan {

// FIXME: the curriculum import from Word; until then the button does nothing.
void TForm1::ImportCurriculum(TRgnObject* /*Sender*/) {}

// "Импорт оценок" and "Добавить" are shown without a command: pressing them does nothing.
void TForm1::ImportMarksClick(TRgnObject* /*Sender*/) {}
void TForm1::AddUserClick(TRgnObject* /*Sender*/) {}

} // namespace ortelan
