#pragma once
// The widgets that show a test: an answer (a tick box and a text with pictures), a question (title,
// text, the heading "Варианты ответов" and its answers) and a whole test (title, countdown, a scrolling
// list of questions and the settings panel). They hold no database code: the loading routines and the
// Word import fill them, storage and scoring read them.
//
// The answers of a question are its TKVRAnswer children in the order they were added; that order is the
// answers' order everywhere (index, storage, scoring, export). The questions of a test are the
// TKVRQuestion children of the list's content, other children (a spacer panel) not counted.
//
// Heights follow the final layout: an answer lays its text out at the width the text will have, and a
// question that takes an answer ends at the bottom of its answers after they are spaced out again.
#include "engine/TestConfigPanel.h"

#include "toolkit/RgnCheckBox.h"
#include "toolkit/RgnContainer.h"
#include "toolkit/RgnLabel.h"
#include "toolkit/RgnScrollBox.h"
#include "toolkit/RgnTextBlock.h"
#include "toolkit/RgnTimerBox.h"

#include <cstdint>
#include <vector>

namespace ortelan {

class TRgnProgressBar;
class TKVRAnswer;
class TKVRQuestion;

// Widgets handed out in a new list; they stay owned by their containers.
using TKVRAnswerList = std::vector<TKVRAnswer*>;

class TKVRAnswer : public TRgnContainer {
public:
    int AnswerId = 0;     // tq_answers.id
    TNotifyEvent OnChange; // the tick changed; Sender = the answer

    [[nodiscard]] TRgnCheckBox* CheckBox() const { return FCheckBox.get(); }
    [[nodiscard]] TRgnTextBlock* TextBlock() const { return FTextBlock.get(); }

    [[nodiscard]] bool GetChecked() const;
    // Sets the tick, which fires OnChange also when it does not change; then the answer repaints.
    void SetChecked(bool Value);
    // The tick box's OnChange: fires OnChange(this); on a locked answer it turns the tick back instead.
    void CheckBoxChanged(TRgnObject* Sender);
    // A locked answer keeps its tick against clicks, without OnChange: a scored attempt under review
    // shows, and exports, what was scored. SetChecked still sets it.
    [[nodiscard]] bool Locked() const { return FLocked; }
    void SetLocked(bool Value) { FLocked = Value; }

    void Paint() override;
    void Resize() override;
    // The height becomes the larger of the text's height laid out at its new width and the tick box's
    // height + 8.
    void WidthChanged() override;

protected:
    using TRgnContainer::TRgnContainer;
    void Init() override;

private:
    // The text block's left edge and width for the answer's current width.
    [[nodiscard]] int TextLeft() const;
    [[nodiscard]] int TextWidth() const { return Width() - TextLeft() - 4; }

    WeakRef<TRgnCheckBox> FCheckBox; // children of the answer
    WeakRef<TRgnTextBlock> FTextBlock;
    bool FLocked = false;
    bool FSetting = false;   // SetChecked is setting the tick
    bool FRestoring = false; // a locked answer is turning a clicked tick back
};

class TKVRQuestion : public TRgnContainer {
public:
    int QuestionId = 0;          // test_quests.id
    bool MultipleChoice = false; // false: ticking one answer unticks the others
    int GroupNum = 0;            // test_quests.gr_num
    std::vector<int> CorrectIds; // ids of the correct answers

    [[nodiscard]] TRgnLabel* Title() const { return FTitle.get(); }
    [[nodiscard]] TRgnLabel* Header() const { return FHeader.get(); }
    [[nodiscard]] TRgnTextBlock* TextBlock() const { return FTextBlock.get(); }

    // Places A below the lowest child, adopts it and wires its OnChange; the question then ends at the
    // bottom of its answers. Returns the answer.
    TKVRAnswer& AddAnswer(ObjectPtr<TKVRAnswer> A);
    // Many answers, one layout: between BeginUpdate and EndUpdate AddAnswer only places and adopts;
    // EndUpdate then stacks the answers as the last AddAnswer would have and the question ends
    // BottomMargin pixels below its last answer, with one resize and repaint. Nothing happens when no
    // answer was added. A loader that builds a question off the screen uses it.
    void BeginUpdate() { ++FUpdateDepth; }
    void EndUpdate(int BottomMargin = 0);
    // The single-choice rule: a ticked answer of a single-choice question unticks the others.
    void AnswerChanged(TRgnObject* Sender);
    // Removes every answer and frees it at once.
    void ClearAnswers();
    [[nodiscard]] TKVRAnswerList GetAnswerList() const;
    [[nodiscard]] int AnswerCount() const;
    // The Index-th answer from 0, nullptr out of range.
    [[nodiscard]] TKVRAnswer* GetAnswer(int Index) const;
    [[nodiscard]] TKVRAnswerList GetCheckedAnswers() const;
    [[nodiscard]] QString GetTitle() const;
    void SetTitle(const QString& S); // then the question repaints
    void SetGroupNum(int Value) { GroupNum = Value; }
    [[nodiscard]] std::uint16_t GetCorrectCount() const { return static_cast<std::uint16_t>(CorrectIds.size()); }
    void SetCorrectCount(std::uint16_t N) { CorrectIds.resize(N); }

    void Paint() override;
    // Widths follow the question's; the text, the heading and the answers are stacked again (answers 4
    // pixels apart). The question's own height is left to whoever fills it.
    void Resize() override;

protected:
    using TRgnContainer::TRgnContainer;
    void Init() override;

private:
    // Text under the title, heading under the text, answers under the heading 4 pixels apart, each as
    // wide as the question allows and repainted.
    void StackAnswers();

    WeakRef<TRgnLabel> FTitle; // children of the question
    WeakRef<TRgnTextBlock> FTextBlock;
    WeakRef<TRgnLabel> FHeader;
    int FUpdateDepth = 0;
    bool FAnswersAdded = false; // AddAnswer ran in the current update
};

class TKVRTest : public TRgnContainer {
public:
    int TestId = 0;        // the loaded tests row
    int TimeMinutes = 0;   // time limit
    // The countdown ran out, or was switched off (EnableTimer(false)); Sender = the test.
    TNotifyEvent OnTimeOut;

    // The white scrolling list named "qbTestLoader" whose content holds the questions.
    [[nodiscard]] TRgnScrollBox* Questions() const { return FQuestions.get(); }
    [[nodiscard]] TRgnLabel* Title() const { return FTitle.get(); }
    [[nodiscard]] TRgnTimerBox* Timer() const { return FTimer.get(); }
    [[nodiscard]] TKVRTestConfigPanel* ConfigPanel() const { return FConfigPanel.get(); }
    // True while a student takes the test or an attempt is viewed; false while a test is edited.
    [[nodiscard]] bool TestMode() const { return FTestMode; }

    // Q goes into the list's content 32 pixels below its lowest child; its left and width are the
    // caller's. Returns the question.
    TKVRQuestion& AddQuestion(ObjectPtr<TKVRQuestion> Q);
    // Releases everything in the list's content.
    void ClearQuestions();
    // 0 (nullptr) on any failure.
    [[nodiscard]] int QuestionCount() const;
    [[nodiscard]] TKVRQuestion* GetQuestion(int Index) const;
    // The first answer, questions in order and answers in order, with that id; nullptr when none.
    [[nodiscard]] TKVRAnswer* FindAnswerById(int Id) const;
    // The ticked answers of all questions, in question order, within a question in answer order.
    [[nodiscard]] TKVRAnswerList GetCheckedAnswers() const;
    // Locks or unlocks every answer of every question (TKVRAnswer::SetLocked).
    void SetAnswersLocked(bool Value);

    // Title and countdown show in test mode; the settings panel in edit mode.
    void SetTestMode(bool Value);
    void LayoutForTesting();
    void LayoutForEditing();
    // The countdown is set to Minutes with a tick every 1000 ms.
    void SetTestTime(int Minutes);
    // Starts or stops the countdown; stopping it fires OnTimeOut.
    void EnableTimer(bool Value);
    // The countdown's OnTimeOut: fires OnTimeOut(this).
    void TimerTimeOut(TRgnObject* Sender);
    // The wheel over the list: a quarter of its height down or up.
    void ScrollDown(TRgnObject* Sender, QPoint MousePos);
    void ScrollUp(TRgnObject* Sender, QPoint MousePos);
    // The Word import; defined with the Word test document.
    bool LoadFromWord(const QString& FileName, TRgnProgressBar* Bar);

    void Paint() override;
    // The layout of the current mode is applied again; the children keep their widths.
    void Resize() override;

protected:
    using TRgnContainer::TRgnContainer;
    void Init() override;

private:
    // The list from Top to the test's bottom.
    void PlaceQuestions(int Top);

    WeakRef<TRgnScrollBox> FQuestions; // children of the test
    WeakRef<TRgnLabel> FTitle;
    WeakRef<TRgnTimerBox> FTimer;
    WeakRef<TKVRTestConfigPanel> FConfigPanel;
    bool FTestMode = false;
};

} // namespace ortelan
