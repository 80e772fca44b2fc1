/*
 * Lays out the content of each fixed dialog. Every Init first runs TKVRWindow::Init, which makes
 * the content area and the OK and Cancel buttons that Content() and the layout rely on.
 * StartDialog then sets the caption and the window's font, and a DialogRows helper stacks label
 * and control pairs top-down in the content. The windows keep weak references to the controls they
 * made, and the application reads them back through the getters.
 */
#include "engine/KvrDialogs.h"

#include "foundation/GDIP_Ext.h"

namespace ortelan {
namespace {

// Puts the rows of a dialog into its content: each row a label LabelWidth x 24, rows 32 pixels apart
// from (Left, Top), each control 8 pixels right of its row's label, at the label's top, 24 high. The
// first label is in "Trebuchet MS" 10; every later label and control gets a copy of its font.
class DialogRows {
public:
    DialogRows(TRgnScrollBox& Content, int Left, int Top, int LabelWidth)
        : m_content(Content), m_left(Left), m_top(Top), m_labelWidth(LabelWidth) {}

    // Each label after the first stands 8 pixels under the previous label's bottom, so with
    // 24-pixel labels the rows start 32 pixels apart: from Top = 8 the tops run 8, 40, 72, 104.
    TRgnLabel& Label(const QString& Text)
    {
        TRgnLabel& label = m_content.Add<TRgnLabel>(m_labelWidth, 24);
        label.SetLeft(m_left);
        label.SetTop(m_rows == 0 ? m_top : m_last->GetBottom() + 8);
        // Only the first label's own font is read. At size 10 it becomes the font of every later
        // label and control, so Font() holds a default-constructed spec until this first call.
        if (m_rows == 0) {
            gfx::FontSpec font = label.Font().Spec();
            font.Size = 10;
            label.SetFont(font);
            m_font = font;
        } else {
            label.SetFont(m_font);
        }
        label.SetText(Text);
        m_last = &label;
        ++m_rows;
        return label;
    }

    // A control of the last row.
    template <class T>
    T& Control(int Width)
    {
        // A control is placed against the last label, so a Label call must come before it, and the
        // control belongs to that label's row; two Control calls in one row land at the same
        // place.
        T& control = m_content.Add<T>(Width, 24);
        control.SetLeft(m_last->GetRight() + 8);
        control.SetTop(m_last->Top());
        control.SetFont(m_font);
        return control;
    }

    [[nodiscard]] const gfx::FontSpec& Font() const { return m_font; }
    [[nodiscard]] const TRgnLabel& LastLabel() const { return *m_last; }

private:
    TRgnScrollBox& m_content;
    int m_left;
    int m_top;
    int m_labelWidth;
    int m_rows = 0;
    TRgnLabel* m_last = nullptr;
    gfx::FontSpec m_font;
};

// Font size 12 again (the caption's), then the caption.
void StartDialog(TRgnWindow& Window, const QString& Caption)
{
    // The window font is set to 12 points before the caption. Widgets that later copy the window's
    // font, such as the information label of TKVRAcadDifStuListWnd, get this size.
    gfx::FontSpec font = Window.Font().Spec();
    font.Size = 12;
    Window.Font().Reset(font);
    Window.SetCaption(Caption);
}

} // namespace

void TKVRAddGroupWnd::Init()
{
    TKVRWindow::Init();
    // This must follow the base Init, which sets the kind to normal.
    SetKind(wkModal);
    StartDialog(*this, QStringLiteral("Новая группа"));
    const int cw = Content()->Width();
    DialogRows rows(*Content(), 16, 16, 160);
    FSpecialityLabel = &rows.Label(QStringLiteral("Специальность (РУП):"));
    // The label starts at 16 and is 160 wide, which puts the control at 184; a width of cw - 200
    // ends it at cw - 16, matching the left margin. The other dialogs choose widths the same way,
    // so each of their controls ends 16 pixels short of the content's right edge.
    TRgnComboBox& combo = rows.Control<TRgnComboBox>(cw - 200);
    combo.SetName(QStringLiteral("ID_Faculty"));
    FSpecialityCombo = &combo;
    FGroupNameLabel = &rows.Label(QStringLiteral("Номер группы:"));
    TRgnEdit& group = rows.Control<TRgnEdit>(120);
    group.SetName(QStringLiteral("GName"));
    FGroupNameEdit = &group;
    FStartDateLabel = &rows.Label(QStringLiteral("Дата начала обучения:"));
    TRgnEdit& date = rows.Control<TRgnEdit>(120);
    date.SetName(QStringLiteral("CDate"));
    FStartDateEdit = &date;
    combo.Paint();
    group.Paint();
    date.Paint();
    Content()->Paint();
    Paint();
}

void TKVRDisOnSesWnd::Init()
{
    TKVRWindow::Init();
    StartDialog(*this, QStringLiteral("Позиция учебного плана"));
    const int cw = Content()->Width();
    DialogRows rows(*Content(), 8, 8, 120);
    FSpecialityLabel = &rows.Label(QStringLiteral("Специальность:"));
    FSpecialityCombo = &rows.Control<TRgnComboBox>(cw - 152);
    FDisciplineLabel = &rows.Label(QStringLiteral("Дисциплина:"));
    FDisciplineCombo = &rows.Control<TRgnComboBox>(cw - 152);
    FControlFormLabel = &rows.Label(QStringLiteral("Форма контроля:"));
    FControlFormCombo = &rows.Control<TRgnComboBox>(cw - 152);
    FSemesterLabel = &rows.Label(QStringLiteral("Семестр:"));
    FSemesterEdit = &rows.Control<TRgnEdit>(60);
    // Under the controls, 4 pixels right of the labels.
    TRgnCheckBox& project = Content()->Add<TRgnCheckBox>(cw - 152, 24);
    // The check box is not a DialogRows row, so its position and font are set by hand: left is 8 +
    // 120 + 4 = 132, one row under the semester label, and it uses the rows' shared font.
    project.SetLeft(132);
    project.SetTop(rows.LastLabel().GetBottom() + 8);
    project.SetFont(rows.Font());
    project.SetBoxSize(22);
    project.SetCaption(QStringLiteral("является курсовым проектом"));
    FProjectCheckBox = &project;
    Content()->Paint();
}

void TKVRAddTestWnd::Init()
{
    TKVRWindow::Init();
    StartDialog(*this, QStringLiteral("Выбор теста"));
    DialogRows rows(*Content(), 8, 8, 60);
    FTestLabel = &rows.Label(QStringLiteral("Тест:"));
    FTestCombo = &rows.Control<TRgnComboBox>(Content()->Width() - 92);
    Content()->Paint();
}

void TKVRAcadDifWnd::Init()
{
    TKVRWindow::Init();
    StartDialog(*this, QStringLiteral("Академическая разница"));
    const int cw = Content()->Width();
    DialogRows rows(*Content(), 8, 8, 160);
    FSpecialityLabel = &rows.Label(QStringLiteral("Специальность:"));
    FSpecialityCombo = &rows.Control<TRgnComboBox>(cw - 192);
    FNameLabel = &rows.Label(QStringLiteral("Наименование разницы:"));
    FNameEdit = &rows.Control<TRgnEdit>(cw - 192);
    Content()->Paint();
}

void TKVRAcadDifDisWnd::Init()
{
    TKVRWindow::Init();
    StartDialog(*this, QStringLiteral("Дисциплина академической разницы"));
    const int cw = Content()->Width();
    DialogRows rows(*Content(), 8, 8, 120);
    FDisciplineLabel = &rows.Label(QStringLiteral("Дисциплина:"));
    FDisciplineCombo = &rows.Control<TRgnComboBox>(cw - 152);
    FControlFormLabel = &rows.Label(QStringLiteral("Форма контроля:"));
    FControlFormCombo = &rows.Control<TRgnComboBox>(cw - 152);
    Content()->Paint();
}

void TKVRAcadDifStuListWnd::Init()
{
    TKVRWindow::Init();
    StartDialog(*this, QStringLiteral("Студенты по текущей академической разнице"));
    TRgnScrollBox& content = *Content();
    const int cw = content.Width();

    // The information label spans the content less 8 pixels on each side and is 48 high. It takes
    // the window's 12-point font, not the rows' font.
    TRgnLabel& info = content.Add<TRgnLabel>(cw - 16, 48);
    info.SetLeft(8);
    info.SetTop(8);
    info.SetFont(Font().Spec());
    FInfoLabel = &info;

    // A top of 64 is the info label's 8 + 48 plus an 8-pixel gap, and a height of Height - 72 ends
    // the list 8 pixels above the content's bottom.
    TKVRDBRecordListBox& list = content.Add<TKVRDBRecordListBox>(cw - 16, content.Height() - 24 - 48);
    list.SetLeft(8);
    list.SetTop(64);
    FStudentList = &list;
    TRgnToolBar& bar = *list.ToolBar();
    bar.SetColor(SetAlpha(0xFF000000, 32));
    bar.SetBorderColor(SetAlpha(0xFF000000, 128));
    list.CreateStandardButtons();
    // The hint is set while the button indexes still match the enum; deleting the edit button
    // shifts them.
    if (TRgnButton* add = bar.GetButton(TKVRDBRecordListBox::btnAdd))
        add->SetHint(QStringLiteral("Добавить студента в список"));
    // From here on the refresh button sits at index 2, so btnDelete and btnRefresh no longer name
    // their buttons in this tool bar.
    bar.DeleteButton(TKVRDBRecordListBox::btnEdit);
    // The delete button moved into the edit button's place.
    if (TRgnButton* del = bar.GetButton(1))
        del->SetHint(QStringLiteral("Убрать студента из списка"));
    bar.Paint();
    content.Paint();
}

void TKVRAcadDifStuWnd::Init()
{
    TKVRWindow::Init();
    StartDialog(*this, QStringLiteral("Студент по академической разнице"));
    const int cw = Content()->Width();
    DialogRows rows(*Content(), 8, 8, 120);
    FGroupLabel = &rows.Label(QStringLiteral("Группа:"));
    FGroupCombo = &rows.Control<TRgnComboBox>(cw - 152);
    FStudentLabel = &rows.Label(QStringLiteral("Студент:"));
    FStudentCombo = &rows.Control<TRgnComboBox>(cw - 152);
    Content()->Paint();
}

void TKVRCopyAttachWnd::Init()
{
    TKVRWindow::Init();
    StartDialog(*this, QStringLiteral("Источник для копирования лекционных материалов"));
    const int cw = Content()->Width();
    // This dialog starts its rows 16 pixels from the top; the others start at 8.
    DialogRows rows(*Content(), 8, 16, 160);
    FSpecialityLabel = &rows.Label(QStringLiteral("Специальность:"));
    FSpecialityCombo = &rows.Control<TRgnComboBox>(cw - 192);
    FDisciplineLabel = &rows.Label(QStringLiteral("Дисциплина:"));
    FDisciplineCombo = &rows.Control<TRgnComboBox>(cw - 192);
    Content()->Paint();
}

} // namespace ortelan
