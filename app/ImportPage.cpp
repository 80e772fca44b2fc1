// The pages "Импорт" and "Администрирование": the curriculum import and two buttons that are
// there to be pressed but have no command behind them.
#include "AppState.h"
#include "MainForm.h"
#include "Workspace.h"

#include "engine/kvr_objects.h"
#include "toolkit/RgnCtrls.h"

namespace ortelan {
namespace {

// The pages' buttons: 4 x 10 corner radii, a caption of the default button look.
ObjectPtr<TRgnButton> MakePageButton(int Width, int Left, int Top, const QString& Caption,
                                     std::function<void(TRgnObject*)> OnClick)
{
    ObjectPtr<TRgnButton> button = Make<TRgnButton>(Width, 28, 4, 10);
    button->SetLeft(Left);
    button->SetTop(Top);
    button->SetCaption(Caption);
    button->OnClick = std::move(OnClick);
    return button;
}

ObjectPtr<TRgnGroupBox> MakeGroupBox(int Left, int Top, const QString& Caption)
{
    ObjectPtr<TRgnGroupBox> box = Make<TRgnGroupBox>(240, 120);
    box->SetLeft(Left);
    box->SetTop(Top);
    box->SetColor(0xFFC0C0C0);
    box->SetBorderColor(0xFF404040);
    box->Font().SetColor(0xFFFFFF);
    box->SetCaption(Caption);
    return box;
}

// Closes the busy window on every way out of the command.
class BusyWindow {
public:
    explicit BusyWindow(TRgnScreen& Screen)
    {
        ObjectPtr<TRgnWindow> window = Make<TRgnWindow>(160, 40);
        window->SetCaption(QStringLiteral("Загрузка данных..."));
        window->SetKind(wkModal);
        window->SetCloseable(false);
        window->SetLeft((Screen.Width() - 160) / 2);
        window->SetTop((Screen.Height() - 40) / 2);
        m_window = window.get();
        Screen.AddWindow(ObjectPtr<TRgnObject>(std::move(window)));
        Screen.UpdateObject(m_window.get());
    }
    ~BusyWindow()
    {
        if (TRgnWindow* window = m_window.get()) {
            try {
                TRgnScreen* screen = window->GetScreen();
                window->Close();
                if (screen) {
                    screen->Render(false);
                    screen->Present();
                }
            } catch (...) {
                // Closing only takes the window off the screen; a failed repaint is shown by the next one.
            }
        }
    }
    BusyWindow(const BusyWindow&) = delete;
    BusyWindow& operator=(const BusyWindow&) = delete;

private:
    WeakRef<TRgnWindow> m_window;
};

} // namespace

void BuildImportPage(TForm1& Form, TWorkWnd& Wnd, TRgnPagePanel& Page, int /*PW*/, int /*PH*/)
{
    Page.AddObject(MakePageButton(120, 8, 8, QStringLiteral("Импорт теста"), Handler(Form, &TForm1::ShowTestImportChoice)));
    ObjectPtr<TRgnButton> importData =
        MakePageButton(120, 8, 48, QStringLiteral("Импорт данных"), Handler(Form, &TForm1::ImportCurriculum));

    ObjectPtr<TRgnCheckBox> checkMode = Make<TRgnCheckBox>(240, 24);
    checkMode->SetLeft(importData->GetRight() + 8);
    checkMode->SetTop(importData->Top());
    checkMode->SetBoxSize(16);
    checkMode->SetColor(0xFFFFFFFF);
    checkMode->SetCaption(QStringLiteral("Режим проверки"));
    Wnd.CheckModeBox = checkMode.get();

    Page.AddObject(std::move(importData));
    Page.AddObject(std::move(checkMode));
    Page.AddObject(MakePageButton(120, 8, 88, QStringLiteral("Импорт оценок"), Handler(Form, &TForm1::ImportMarksClick)));
    Page.Paint();
}

void BuildAdminPage(TForm1& Form, TWorkWnd& /*Wnd*/, TRgnPagePanel& Page, int /*PW*/, int /*PH*/)
{
    ObjectPtr<TRgnGroupBox> addUser = MakeGroupBox(8, 8, QStringLiteral("Добавление пользователя"));
    addUser->AddObject(MakePageButton(80, 8, 28, QStringLiteral("Добавить"), Handler(Form, &TForm1::AddUserClick)));
    Page.AddObject(std::move(addUser));
    Page.AddObject(MakeGroupBox(256, 8, QStringLiteral("Импорт результатов тестирования")));
    Page.Paint();
}

void TForm1::ImportCurriculum(TRgnObject* /*Sender*/)
{
    const TRgnCheckBox* checkMode = WorkWnd ? WorkWnd->CheckModeBox.get() : nullptr;
    const bool checkOnly = checkMode && checkMode->Checked();
    BusyWindow busy(Screen());
    ImportCurriculumFromWord(MainConnection, checkOnly);
}

// "Импорт оценок" and "Добавить" are shown without a command: pressing them does nothing.
void TForm1::ImportMarksClick(TRgnObject* /*Sender*/) {}
void TForm1::AddUserClick(TRgnObject* /*Sender*/) {}

} // namespace ortelan
