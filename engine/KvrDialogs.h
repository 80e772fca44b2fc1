#pragma once
// The fixed dialogs of the administration screens, each a TKVRWindow whose Init puts labelled controls
// into the content area: rows of a 24-pixel label and its control 8 pixels to the right, 32 pixels
// apart; the first label in "Trebuchet MS" 10, every other label and control in a copy of its font.
// The application fills the combos and reads them back; of all the controls only the three of
// TKVRAddGroupWnd carry names ("ID_Faculty", "GName", "CDate"), which its OK handler finds them by.
//
// Sizes the application makes them with (corner radii 8 x 8): TKVRAddGroupWnd 400 x 240,
// TKVRDisOnSesWnd 500 x 280, TKVRAcadDifStuListWnd 640 x 480 (modal), TKVRAcadDifStuWnd 500 x 240
// (modal), the others 500 x 240.
#include "engine/KVRDBRecordListBox.h"
#include "engine/KvrWindow.h"

#include "toolkit/RgnCheckBox.h"
#include "toolkit/RgnComboBox.h"
#include "toolkit/RgnEdit.h"
#include "toolkit/RgnLabel.h"

namespace ortelan {

// "Новая группа": speciality, group number, start date; modal.
class TKVRAddGroupWnd : public TKVRWindow {
public:
    [[nodiscard]] TRgnLabel* SpecialityLabel() const { return FSpecialityLabel.get(); }
    [[nodiscard]] TRgnComboBox* SpecialityCombo() const { return FSpecialityCombo.get(); }
    [[nodiscard]] TRgnLabel* GroupNameLabel() const { return FGroupNameLabel.get(); }
    [[nodiscard]] TRgnEdit* GroupNameEdit() const { return FGroupNameEdit.get(); }
    [[nodiscard]] TRgnLabel* StartDateLabel() const { return FStartDateLabel.get(); }
    [[nodiscard]] TRgnEdit* StartDateEdit() const { return FStartDateEdit.get(); }

protected:
    using TKVRWindow::TKVRWindow;
    void Init() override;

private:
    WeakRef<TRgnLabel> FSpecialityLabel;
    WeakRef<TRgnComboBox> FSpecialityCombo;
    WeakRef<TRgnLabel> FGroupNameLabel;
    WeakRef<TRgnEdit> FGroupNameEdit;
    WeakRef<TRgnLabel> FStartDateLabel;
    WeakRef<TRgnEdit> FStartDateEdit;
};

// "Позиция учебного плана": speciality, discipline, control form, semester and the course-project tick.
class TKVRDisOnSesWnd : public TKVRWindow {
public:
    [[nodiscard]] TRgnLabel* SpecialityLabel() const { return FSpecialityLabel.get(); }
    [[nodiscard]] TRgnLabel* SemesterLabel() const { return FSemesterLabel.get(); }
    [[nodiscard]] TRgnLabel* DisciplineLabel() const { return FDisciplineLabel.get(); }
    [[nodiscard]] TRgnLabel* ControlFormLabel() const { return FControlFormLabel.get(); }
    [[nodiscard]] TRgnComboBox* SpecialityCombo() const { return FSpecialityCombo.get(); }
    [[nodiscard]] TRgnComboBox* DisciplineCombo() const { return FDisciplineCombo.get(); }
    [[nodiscard]] TRgnComboBox* ControlFormCombo() const { return FControlFormCombo.get(); }
    [[nodiscard]] TRgnEdit* SemesterEdit() const { return FSemesterEdit.get(); }
    [[nodiscard]] TRgnCheckBox* ProjectCheckBox() const { return FProjectCheckBox.get(); }

protected:
    using TKVRWindow::TKVRWindow;
    void Init() override;

private:
    WeakRef<TRgnLabel> FSpecialityLabel;
    WeakRef<TRgnLabel> FSemesterLabel;
    WeakRef<TRgnLabel> FDisciplineLabel;
    WeakRef<TRgnLabel> FControlFormLabel;
    WeakRef<TRgnComboBox> FSpecialityCombo;
    WeakRef<TRgnComboBox> FDisciplineCombo;
    WeakRef<TRgnComboBox> FControlFormCombo;
    WeakRef<TRgnEdit> FSemesterEdit;
    WeakRef<TRgnCheckBox> FProjectCheckBox;
};

// "Выбор теста": one combo of tests.
class TKVRAddTestWnd : public TKVRWindow {
public:
    [[nodiscard]] TRgnLabel* TestLabel() const { return FTestLabel.get(); }
    [[nodiscard]] TRgnComboBox* TestCombo() const { return FTestCombo.get(); }

protected:
    using TKVRWindow::TKVRWindow;
    void Init() override;

private:
    WeakRef<TRgnLabel> FTestLabel;
    WeakRef<TRgnComboBox> FTestCombo;
};

// "Академическая разница": speciality and the difference's name.
class TKVRAcadDifWnd : public TKVRWindow {
public:
    [[nodiscard]] TRgnLabel* SpecialityLabel() const { return FSpecialityLabel.get(); }
    [[nodiscard]] TRgnLabel* NameLabel() const { return FNameLabel.get(); }
    [[nodiscard]] TRgnComboBox* SpecialityCombo() const { return FSpecialityCombo.get(); }
    [[nodiscard]] TRgnEdit* NameEdit() const { return FNameEdit.get(); }

protected:
    using TKVRWindow::TKVRWindow;
    void Init() override;

private:
    WeakRef<TRgnLabel> FSpecialityLabel;
    WeakRef<TRgnLabel> FNameLabel;
    WeakRef<TRgnComboBox> FSpecialityCombo;
    WeakRef<TRgnEdit> FNameEdit;
};

// "Дисциплина академической разницы": discipline and control form.
class TKVRAcadDifDisWnd : public TKVRWindow {
public:
    [[nodiscard]] TRgnLabel* DisciplineLabel() const { return FDisciplineLabel.get(); }
    [[nodiscard]] TRgnLabel* ControlFormLabel() const { return FControlFormLabel.get(); }
    [[nodiscard]] TRgnComboBox* DisciplineCombo() const { return FDisciplineCombo.get(); }
    [[nodiscard]] TRgnComboBox* ControlFormCombo() const { return FControlFormCombo.get(); }

protected:
    using TKVRWindow::TKVRWindow;
    void Init() override;

private:
    WeakRef<TRgnLabel> FDisciplineLabel;
    WeakRef<TRgnLabel> FControlFormLabel;
    WeakRef<TRgnComboBox> FDisciplineCombo;
    WeakRef<TRgnComboBox> FControlFormCombo;
};

// "Студенты по текущей академической разнице": an information line over a record-list box with add and
// delete buttons (and refresh).
class TKVRAcadDifStuListWnd : public TKVRWindow {
public:
    [[nodiscard]] TRgnLabel* InfoLabel() const { return FInfoLabel.get(); }
    [[nodiscard]] TKVRDBRecordListBox* StudentList() const { return FStudentList.get(); }

protected:
    using TKVRWindow::TKVRWindow;
    void Init() override;

private:
    WeakRef<TRgnLabel> FInfoLabel;
    WeakRef<TKVRDBRecordListBox> FStudentList;
};

// "Студент по академической разнице": group, then a student of it.
class TKVRAcadDifStuWnd : public TKVRWindow {
public:
    [[nodiscard]] TRgnLabel* GroupLabel() const { return FGroupLabel.get(); }
    [[nodiscard]] TRgnLabel* StudentLabel() const { return FStudentLabel.get(); }
    [[nodiscard]] TRgnComboBox* GroupCombo() const { return FGroupCombo.get(); }
    [[nodiscard]] TRgnComboBox* StudentCombo() const { return FStudentCombo.get(); }

protected:
    using TKVRWindow::TKVRWindow;
    void Init() override;

private:
    WeakRef<TRgnLabel> FGroupLabel;
    WeakRef<TRgnLabel> FStudentLabel;
    WeakRef<TRgnComboBox> FGroupCombo;
    WeakRef<TRgnComboBox> FStudentCombo;
};

// "Источник для копирования лекционных материалов": speciality and discipline to copy from.
class TKVRCopyAttachWnd : public TKVRWindow {
public:
    [[nodiscard]] TRgnLabel* SpecialityLabel() const { return FSpecialityLabel.get(); }
    [[nodiscard]] TRgnLabel* DisciplineLabel() const { return FDisciplineLabel.get(); }
    [[nodiscard]] TRgnComboBox* SpecialityCombo() const { return FSpecialityCombo.get(); }
    [[nodiscard]] TRgnComboBox* DisciplineCombo() const { return FDisciplineCombo.get(); }

protected:
    using TKVRWindow::TKVRWindow;
    void Init() override;

private:
    WeakRef<TRgnLabel> FSpecialityLabel;
    WeakRef<TRgnLabel> FDisciplineLabel;
    WeakRef<TRgnComboBox> FSpecialityCombo;
    WeakRef<TRgnComboBox> FDisciplineCombo;
};

} // namespace ortelan
