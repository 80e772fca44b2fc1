#include "TestChoiceWnd.h"

#include "AppState.h"
#include "InputChecks.h"

#include "engine/KvrDialogs.h"
#include "platform/data/DataSet.h"
#include "toolkit/RgnScreen.h"

namespace ortelan {
namespace {

constexpr int kWidth = 500;
constexpr int kHeight = 240;

// The window is on its screen and not closed.
bool IsOpen(const TRgnWindow& Wnd)
{
    const TRgnScreen* screen = Wnd.ParentScreen();
    return screen && !screen->IsQueued(&Wnd) && screen->IndexOfWindow(&Wnd) >= 0;
}

} // namespace

TKVRAddTestWnd& ShowTestChoice(TRgnScreen& Screen, TDataSet& Tests, TNotifyEvent OnOkClick)
{
    ObjectPtr<TKVRAddTestWnd> wnd = Make<TKVRAddTestWnd>(kWidth, kHeight, 8, 8, wkModal);
    TKVRAddTestWnd& ref = *wnd;
    ref.SetLeft((Screen.Width() - kWidth) / 2);
    ref.SetTop((Screen.Height() - kHeight) / 2);

    TRgnComboBox& combo = *ref.TestCombo();
    if (!Tests.Active())
        Tests.Open();
    for (Tests.First(); !Tests.Eof(); Tests.Next())
        combo.List()->AddItem(Tests.FieldByName(QStringLiteral("id"))->AsInteger(),
                              Tests.FieldByName(QStringLiteral("test_name"))->AsString());
    ref.OkButton()->OnClick = std::move(OnOkClick);
    AddTestWnd = &ref;

    ref.Paint();
    Screen.AddWindow(ObjectPtr<TRgnObject>(std::move(wnd)));
    Screen.UpdateObject(&ref);
    Screen.UpdateObject(&combo);
    return ref;
}

TKVRAddTestWnd* OpenTestChoice()
{
    TRgnWindow* wnd = AddTestWnd.get();
    return wnd && IsOpen(*wnd) ? dynamic_cast<TKVRAddTestWnd*>(wnd) : nullptr;
}

TKVRAddTestWnd* TestChoiceOf(TRgnObject* Sender)
{
    TRgnWindow* holder = Sender ? Sender->GetParentWindow() : nullptr;
    if (auto* choice = dynamic_cast<TKVRAddTestWnd*>(holder))
        return IsOpen(*choice) ? choice : nullptr;
    return OpenTestChoice();
}

int ChosenTest(const TKVRAddTestWnd& Wnd)
{
    const TRgnComboBox* combo = Wnd.TestCombo();
    return combo ? combo->GetValue().toInt() : 0;
}

bool NoTestChosen(TADOConnection& Conn, TKVRAddTestWnd& Wnd)
{
    TInputChecks checks(Conn);
    return checks.Chosen(QStringLiteral("Тест"), ChosenTest(Wnd)).Refuse(&Wnd);
}

} // namespace ortelan
