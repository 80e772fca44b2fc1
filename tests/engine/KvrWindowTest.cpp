// Dialog windows on a headless screen: the layout of the content and the buttons, OK and Cancel handing
// the window to their handlers through the screen's mouse and key routing, controls found again by
// name in any letter case, and the fixed administration dialogs.
#include "engine/KvrDialogs.h"
#include "engine/KvrWindow.h"

#include "tests/toolkit/ScreenFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace ortelan;

namespace {

// Each test gets an 800×600 headless screen; the click, key, pass and scripted-dialog helpers used
// below are inherited from ScreenFixture.
class KvrWindowTest : public ortelan::testing::ScreenFixture {
protected:
    KvrWindowTest() { screen = std::make_unique<TRgnScreen>(800, 600); }

    // Adds a T with W, H and Kind, centres it and has the screen update it before the test reads
    // it; the template lets one helper build every dialog class below.
    template <class T = TKVRWindow>
    T& Show(int W, int H, int Kind = wkNormal)
    {
        T& w = screen->Add<T>(W, H, 8, 8, Kind);
        w.CenterOnScreen();
        screen->UpdateObject(&w);
        return w;
    }
    // Clicks the button's centre in absolute screen coordinates, so the click travels through the
    // screen's mouse routing to the button as a user's would.
    void ClickButton(const TRgnButton& B) { ClickAt(B.GetAbsLeft() + B.Width() / 2, B.GetAbsTop() + B.Height() / 2); }
    // A window counts as closed once the screen has queued it, and the tests still read the window
    // through their references after that point.
    [[nodiscard]] bool Closed(const TRgnWindow& W) const { return screen->IsQueued(&W); }
};

} // namespace

// Content starts at (4, 40) and is 500 − 8 = 492 wide and 240 − 96 = 144 high. The buttons are 96
// wide with a gap of 8, and Cancel ends 16 from the right edge at 484, so OK spans 284 to 380.
// Both span 192 to 224, 48 and 16 above the bottom.
TEST_F(KvrWindowTest, ContentAndButtonsOfA500PixelDialog)
{
    TKVRWindow& w = Show(500, 240);
    const TRgnScrollBox& content = *w.Content();
    EXPECT_EQ(content.Left(), 4);
    EXPECT_EQ(content.Top(), 40);
    EXPECT_EQ(content.Width(), 492);
    EXPECT_EQ(content.Height(), 240 - 96);
    EXPECT_EQ(content.Color(), 0xFFE0E0E0u);

    const TRgnButton& ok = *w.OkButton();
    const TRgnButton& cancel = *w.CancelButton();
    EXPECT_EQ(ok.Left(), 284);
    EXPECT_EQ(ok.GetRight(), 380);
    EXPECT_EQ(cancel.Left(), 388);
    EXPECT_EQ(cancel.GetRight(), 484);
    for (const TRgnButton* b : {&ok, &cancel}) {
        EXPECT_EQ(b->Top(), 240 - 48);
        EXPECT_EQ(b->GetBottom(), 240 - 16);
        EXPECT_EQ(b->Font().Size(), 12);
        EXPECT_EQ(b->Font().Color(), 0xFFFFFFu);
    }
    EXPECT_EQ(ok.Caption(), QStringLiteral("ОК"));
    EXPECT_EQ(cancel.Caption(), QStringLiteral("Отмена"));
    EXPECT_EQ(ok.Color(), 0xFF008000u);
    EXPECT_EQ(cancel.Color(), 0xFF602020u);
    EXPECT_EQ(w.Kind(), wkNormal);
    EXPECT_NE(w.CloseButton(), nullptr);
}

// The application's pattern: controls named after their columns, found again in the window that the OK
// handler is handed, by a name in any letter case, while everything is still intact.
TEST_F(KvrWindowTest, OkHandsTheIntactWindowToItsHandlerThenCloses)
{
    TKVRWindow& w = Show(500, 240);
    TRgnEdit& edit = w.Content()->Add<TRgnEdit>(120, 24);
    edit.SetName(QStringLiteral("Sur_Name"));
    edit.SetText(QStringLiteral("Иванов"));
    int calls = 0;
    // The handler runs before the close: ModalResult is already 1, the window is not yet queued,
    // and FindObject matches "sur_name" to "Sur_Name" ignoring case.
    w.OnOk = [&](TRgnObject* Sender) {
        ++calls;
        auto* dialog = dynamic_cast<TKVRWindow*>(Sender);
        ASSERT_EQ(dialog, &w);
        EXPECT_EQ(dialog->ModalResult, 1);
        EXPECT_FALSE(Closed(*dialog));
        auto* found = dynamic_cast<TRgnEdit*>(dialog->FindObject(QStringLiteral("sur_name")));
        ASSERT_EQ(found, &edit);
        EXPECT_EQ(found->GetText(), QStringLiteral("Иванов"));
    };
    w.OnCancel = [&](TRgnObject*) { ADD_FAILURE() << "Cancel fired"; };

    ClickButton(*w.OkButton());
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(Closed(w));
    EXPECT_EQ(Passes(2), 1);
}

// Cancel sets ModalResult to 2 and closes with or without a handler; window b has no OnCancel.
TEST_F(KvrWindowTest, CancelHandsTheWindowToItsHandlerOrJustCloses)
{
    TKVRWindow& a = Show(500, 240);
    TRgnObject* handed = nullptr;
    a.OnCancel = [&](TRgnObject* Sender) { handed = Sender; };
    ClickButton(*a.CancelButton());
    EXPECT_EQ(handed, &a);
    EXPECT_EQ(a.ModalResult, 2);
    EXPECT_TRUE(Closed(a));

    TKVRWindow& b = Show(500, 240);
    ClickButton(*b.CancelButton());
    EXPECT_EQ(b.ModalResult, 2);
    EXPECT_TRUE(Closed(b));
}

// The title bar's close button closes the window but runs neither OnOk nor OnCancel.
TEST_F(KvrWindowTest, CloseButtonFiresNeitherEvent)
{
    TKVRWindow& w = Show(500, 240);
    int events = 0;
    w.OnOk = [&](TRgnObject*) { ++events; };
    w.OnCancel = [&](TRgnObject*) { ++events; };
    ClickButton(*w.CloseButton());
    EXPECT_EQ(events, 0);
    EXPECT_TRUE(Closed(w));
}

TEST_F(KvrWindowTest, EnterOnTheFocusedOkButtonIsAClick)
{
    TKVRWindow& w = Show(500, 240);
    int calls = 0;
    w.OnOk = [&](TRgnObject*) { ++calls; };
    w.OkButton()->SetFocus();
    // VK_RETURN with character 13 on the focused OK button counts as its click, so OnOk runs and
    // the window closes.
    Key(VK_RETURN, 0, QChar(13));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(Closed(w));
}

// A failing handler leaves the dialog open (the user's input is not lost); the failure reaches the
// standard exception box through the screen's dispatch.
TEST_F(KvrWindowTest, FailingOkHandlerLeavesTheWindowOpen)
{
    TKVRWindow& w = Show(500, 240);
    w.OnOk = [](TRgnObject*) { throw std::runtime_error("boom"); };
    // The exception from OnOk stops the close; the screen's dispatch catches it and shows exactly
    // one Exception dialog, which the fixture's scripted dialogs record.
    ClickButton(*w.OkButton());
    EXPECT_FALSE(Closed(w));
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].kind, ScriptedDialogs::Kind::Exception);
}

TEST_F(KvrWindowTest, ReplacedOkClickDecidesWhetherTheWindowCloses)
{
    TKVRWindow& w = Show(500, 240);
    int okCalls = 0;
    int ownCalls = 0;
    w.OnOk = [&](TRgnObject*) { ++okCalls; };
    // A replaced OnClick takes over the OK button: the window's OK path does not run, so OnOk is
    // skipped and nothing closes, yet ModalResult is still 1 after the click.
    w.OkButton()->OnClick = [&](TRgnObject*) { ++ownCalls; };
    ClickButton(*w.OkButton());
    EXPECT_EQ(ownCalls, 1);
    EXPECT_EQ(okCalls, 0);
    EXPECT_FALSE(Closed(w));
    EXPECT_EQ(w.ModalResult, 1);
}

// A handler that closes the window itself does not get it closed twice.
TEST_F(KvrWindowTest, HandlerThatClosesTheWindowItselfClosesItOnce)
{
    TKVRWindow& w = Show(500, 240);
    int closes = 0;
    w.OnClose = [&](TRgnObject*) { ++closes; };
    // The handler closes the window itself; the OK path then does not close it again, so OnClose
    // counts 1.
    w.OnOk = [&](TRgnObject* Sender) { static_cast<TKVRWindow*>(Sender)->Close(); };
    ClickButton(*w.OkButton());
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(Closed(w));
}

TEST_F(KvrWindowTest, AddGroupDialogFindsItsControlsByNameInAnyCase)
{
    // A modal dialog comes with a shade behind it, which a normal one need not have.
    auto& w = Show<TKVRAddGroupWnd>(400, 240);
    EXPECT_EQ(w.Kind(), wkModal);
    EXPECT_NE(w.Shade(), nullptr);
    EXPECT_EQ(w.Caption(), QStringLiteral("Новая группа"));
    EXPECT_EQ(w.FindObject(QStringLiteral("gname")), w.GroupNameEdit());
    EXPECT_EQ(w.FindObject(QStringLiteral("GNAME")), w.GroupNameEdit());
    EXPECT_EQ(w.FindObject(QStringLiteral("cDate")), w.StartDateEdit());
    EXPECT_EQ(w.FindObject(QStringLiteral("id_faculty")), w.SpecialityCombo());
    // "GName2" differs from "gname" by more than letter case, so no control is found.
    EXPECT_EQ(w.FindObject(QStringLiteral("GName2")), nullptr);

    // Rows from (16, 16), labels 160 wide; the controls stand under the combo's left edge.
    EXPECT_EQ(w.SpecialityCombo()->Left(), 184);
    // Rows step 32 from 16: 16, 48, 80. Controls start at 184 = 16 + 160 + 8, and a width of
    // content − 200 ends the combo 16 short of the content's right edge.
    EXPECT_EQ(w.SpecialityCombo()->Top(), 16);
    EXPECT_EQ(w.SpecialityCombo()->Width(), w.Content()->Width() - 200);
    EXPECT_EQ(w.GroupNameEdit()->Left(), 184);
    EXPECT_EQ(w.GroupNameEdit()->Top(), 48);
    EXPECT_EQ(w.StartDateEdit()->Top(), 80);
    EXPECT_EQ(w.StartDateEdit()->Width(), 120);
    EXPECT_EQ(w.SpecialityLabel()->Font().Size(), 10);
    // The labels and the edit share one font spec, so changing the font of one row's label alone
    // breaks these checks.
    EXPECT_EQ(w.StartDateLabel()->Font().Spec(), w.SpecialityLabel()->Font().Spec());
    EXPECT_EQ(w.GroupNameEdit()->Font().Spec(), w.SpecialityLabel()->Font().Spec());

    // Through the OK handler, as the application reads it back.
    w.GroupNameEdit()->SetText(QStringLiteral("ИВТ-21"));
    QString read;
    w.OnOk = [&](TRgnObject* Sender) {
        // The OK handler finds the edit by "gName", as the application does, and reads its text
        // before the window closes.
        auto* edit = dynamic_cast<TRgnEdit*>(static_cast<TKVRWindow*>(Sender)->FindObject(QStringLiteral("gName")));
        ASSERT_NE(edit, nullptr);
        read = edit->GetText();
    };
    ClickButton(*w.OkButton());
    EXPECT_EQ(read, QStringLiteral("ИВТ-21"));
    EXPECT_TRUE(Closed(w));
}

TEST_F(KvrWindowTest, CurriculumPositionDialogRows)
{
    // Rows step 32 from 8: 8, 40, 72, 104. Labels are 120 wide at 8, and controls start at 136 = 8
    // + 120 + 8. The combo's cw − 152 width ends it 16 short of the content's edge.
    auto& w = Show<TKVRDisOnSesWnd>(500, 280);
    const int cw = w.Content()->Width();
    EXPECT_EQ(w.Caption(), QStringLiteral("Позиция учебного плана"));
    const TRgnObject* controls[] = {w.SpecialityCombo(), w.DisciplineCombo(), w.ControlFormCombo(), w.SemesterEdit()};
    const TRgnLabel* labels[] = {w.SpecialityLabel(), w.DisciplineLabel(), w.ControlFormLabel(), w.SemesterLabel()};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(labels[i]->Left(), 8);
        EXPECT_EQ(labels[i]->Top(), 8 + 32 * i);
        EXPECT_EQ(labels[i]->Width(), 120);
        EXPECT_EQ(controls[i]->Left(), 136);
        EXPECT_EQ(controls[i]->Top(), 8 + 32 * i);
        EXPECT_EQ(controls[i]->Height(), 24);
    }
    EXPECT_EQ(w.SpecialityCombo()->Width(), cw - 152);
    EXPECT_EQ(w.SemesterEdit()->Width(), 60);
    const TRgnCheckBox& project = *w.ProjectCheckBox();
    // The checkbox takes the fifth row at 8 + 32 × 4 = 136 and starts 4 left of the controls, at
    // 132.
    EXPECT_EQ(project.Left(), 132);
    EXPECT_EQ(project.Top(), 8 + 32 * 4);
    EXPECT_EQ(project.Width(), cw - 152);
    EXPECT_EQ(project.BoxSize(), 22);
    EXPECT_EQ(project.Caption(), QStringLiteral("является курсовым проектом"));
}

TEST_F(KvrWindowTest, ComboDialogsCaptionsAndWidths)
{
    struct Row {
        const TRgnLabel* label;
        const TRgnObject* control;
        int left;
        int top;
        int width;
    };
    // SCOPED_TRACE tags every failure with the dialog's caption, and each row checks that the
    // label and its control share a top.
    const auto check = [](const TKVRWindow& W, const QString& Caption, const std::vector<Row>& Rows) {
        SCOPED_TRACE(Caption.toStdString());
        EXPECT_EQ(W.Caption(), Caption);
        for (const Row& r : Rows) {
            EXPECT_EQ(r.control->Left(), r.left);
            EXPECT_EQ(r.control->Top(), r.top);
            EXPECT_EQ(r.label->Top(), r.top);
            EXPECT_EQ(r.control->Width(), r.width);
        }
    };
    auto& test = Show<TKVRAddTestWnd>(500, 240);
    // In the 492-wide content, 76 + (492 − 92) = 476, the same right edge as 176 + 300 and 136 +
    // 340 in the dialogs below.
    check(test, QStringLiteral("Выбор теста"), {{test.TestLabel(), test.TestCombo(), 76, 8, 492 - 92}});
    auto& dif = Show<TKVRAcadDifWnd>(500, 240);
    check(dif, QStringLiteral("Академическая разница"),
          {{dif.SpecialityLabel(), dif.SpecialityCombo(), 176, 8, 300}, {dif.NameLabel(), dif.NameEdit(), 176, 40, 300}});
    auto& dis = Show<TKVRAcadDifDisWnd>(500, 240);
    check(dis, QStringLiteral("Дисциплина академической разницы"),
          {{dis.DisciplineLabel(), dis.DisciplineCombo(), 136, 8, 340},
           {dis.ControlFormLabel(), dis.ControlFormCombo(), 136, 40, 340}});
    // The Kind argument is passed on to the dialog, and the check afterwards confirms that it kept
    // wkModal.
    auto& stu = Show<TKVRAcadDifStuWnd>(500, 240, wkModal);
    check(stu, QStringLiteral("Студент по академической разнице"),
          {{stu.GroupLabel(), stu.GroupCombo(), 136, 8, 340}, {stu.StudentLabel(), stu.StudentCombo(), 136, 40, 340}});
    EXPECT_EQ(stu.Kind(), wkModal);
    auto& copy = Show<TKVRCopyAttachWnd>(500, 240);
    check(copy, QStringLiteral("Источник для копирования лекционных материалов"),
          {{copy.SpecialityLabel(), copy.SpecialityCombo(), 176, 16, 300},
           {copy.DisciplineLabel(), copy.DisciplineCombo(), 176, 48, 300}});
    // Only the group dialog names its controls.
    EXPECT_EQ(copy.FindObject(QStringLiteral("ID_Faculty")), nullptr);
}

TEST_F(KvrWindowTest, StudentListDialogHasAddDeleteAndRefresh)
{
    // The info label spans 8 to cw − 8 and is 48 high, so the list starts at 8 + 48 + 8 = 64. A
    // list height of content − 72 leaves 8 below it.
    auto& w = Show<TKVRAcadDifStuListWnd>(640, 480, wkModal);
    const int cw = w.Content()->Width();
    EXPECT_EQ(w.Caption(), QStringLiteral("Студенты по текущей академической разнице"));
    EXPECT_EQ(w.InfoLabel()->Left(), 8);
    EXPECT_EQ(w.InfoLabel()->Width(), cw - 16);
    EXPECT_EQ(w.InfoLabel()->Height(), 48);
    EXPECT_EQ(w.InfoLabel()->Font().Size(), 12);
    const TKVRDBRecordListBox& list = *w.StudentList();
    EXPECT_EQ(list.Left(), 8);
    EXPECT_EQ(list.Top(), 64);
    EXPECT_EQ(list.Width(), cw - 16);
    EXPECT_EQ(list.Height(), w.Content()->Height() - 72);
    const TRgnToolBar& bar = *list.ToolBar();
    // ASSERT guards the three GetButton calls below; the toolbar must hold exactly these three
    // buttons, in this order.
    ASSERT_EQ(bar.ButtonCount(), 3);
    EXPECT_EQ(bar.GetButton(0)->Hint(), QStringLiteral("Добавить студента в список"));
    EXPECT_EQ(bar.GetButton(1)->Hint(), QStringLiteral("Убрать студента из списка"));
    EXPECT_EQ(bar.GetButton(2)->Hint(), QStringLiteral("Обновить список"));
    EXPECT_EQ(bar.Color(), 0x20000000u);
}
