// The program: unit initializations, the main form, the message loop; the units are finalized after
// the main form has gone.
#include "app/uTest.h"

#include <QApplication>

int main(int argc, char** argv)
{
    ortelan::BeginStartUp();
    QApplication app(argc, argv);
    ortelan::InitializeUnits();
    int code = 0;
    {
        ortelan::TForm1 form;
        form.show();
        code = app.exec();
    }
    ortelan::FinalizeUnits();
    return code;
}
