#pragma once
// The settings panel of a test: name, description, questions per variant and minutes, four labelled
// edits one under another. The numeric getters never raise: a text that is no number shows a message and
// reads as 0.
#include "toolkit/RgnContainer.h"
#include "toolkit/RgnEdit.h"
#include "toolkit/RgnLabel.h"

namespace ortelan {

class TKVRTestConfigPanel : public TRgnContainer {
public:
    [[nodiscard]] TRgnEdit* NameEdit() const { return FNameEdit.get(); }
    [[nodiscard]] TRgnEdit* NoteEdit() const { return FNoteEdit.get(); }
    [[nodiscard]] TRgnEdit* CountEdit() const { return FCountEdit.get(); }
    [[nodiscard]] TRgnEdit* TimeEdit() const { return FTimeEdit.get(); }

    [[nodiscard]] QString GetTestName() const;
    [[nodiscard]] QString GetTestNote() const;
    // The number in CountEdit; otherwise "Ошибка в количестве вопросов!" is shown and the result is 0.
    [[nodiscard]] int GetQuestionCount() const;
    // The number in TimeEdit; otherwise "Ошибка во времени тестирования!" is shown and the result is 0.
    [[nodiscard]] int GetTestTime() const;
    // Each sets its edit's text and repaints the panel.
    void SetTestName(const QString& S);
    void SetTestNote(const QString& S);
    void SetQuestionCount(int N);
    void SetTestTime(int N);

    void Paint() override;

protected:
    using TRgnContainer::TRgnContainer;
    // Four rows 32 pixels apart; the panel becomes 122 high whatever it was made with.
    void Init() override;

private:
    WeakRef<TRgnLabel> FNameLabel; // children of the panel
    WeakRef<TRgnLabel> FNoteLabel;
    WeakRef<TRgnLabel> FCountLabel;
    WeakRef<TRgnLabel> FTimeLabel;
    WeakRef<TRgnEdit> FNameEdit;
    WeakRef<TRgnEdit> FNoteEdit;
    WeakRef<TRgnEdit> FCountEdit;
    WeakRef<TRgnEdit> FTimeEdit;
};

// How many questions a test holds, as the refusals of too many questions per variant say it: "всего 4
// вопроса", "нет ни одного вопроса".
[[nodiscard]] QString QuestionCountText(int Questions);

} // namespace ortelan
