#pragma once
// The add- and edit-question window: the question as it will be stored, the button that sends it to
// Word and takes it back, and the edit-test window whose test and transaction it belongs to.
#include "engine/KvrWindow.h"

#include "engine/TestStorage.h"
#include "platform/office/Word.h"

#include <optional>

namespace ortelan {

class TEditTestWnd;
class TKVRQuestion;

class TQuestionWnd : public TKVRWindow {
public:
    // The Word of the question's round trip, from "Править в Word" until the question is taken back.
    std::optional<WordApplication> WordApp;

    [[nodiscard]] TKVRQuestion* Question() const { return FQuestion.get(); }
    [[nodiscard]] TRgnButton* WordEditButton() const { return FWordEditButton.get(); }
    [[nodiscard]] TEditTestWnd* EditTestWnd() const { return FEditTestWnd.get(); }
    // The window belongs to Wnd: on the screen it stays in front of it.
    void SetEditTestWnd(TEditTestWnd* Wnd);

    // Q takes the place of the question shown: the same place, size, title and stored id.
    void ReplaceQuestion(ObjectPtr<TKVRQuestion> Q);
    // Word is told to quit (its failure only logged) and forgotten.
    void QuitWord();

    // The question as the window shows it now is what it showed when it opened (MarkShown).
    void MarkShown();
    // What the window holds that its "Сохранить" has not stored.
    enum class TUnsaved {
        None,
        Changed, // the question changed since the window opened
        InWord,  // the question is out in Word, "Принять из Word" still to press
    };
    [[nodiscard]] TUnsaved Unsaved() const;
    // The window holds a question of its own: one not stored (Unsaved), or one its "Сохранить" is storing
    // right now.
    [[nodiscard]] bool HoldsInput() const;
    // Set while the window's "Сохранить" runs.
    bool Saving = false;

protected:
    using TKVRWindow::TKVRWindow;
    // OK reads "Сохранить" and is 32 pixels wider, its left edge 32 further left; "Править в Word" as high
    // as OK and 32 wider, at its top, 328 pixels left of it; an empty multiple-choice question of
    // (content width - 16) x (content height - 8) at (4, 4) in the content. OK hands the window to OnOk
    // and leaves closing it to the handler: a question that was not stored stays in its window. Cancel and
    // the close button ask first when the window holds what was not stored (Unsaved).
    void Init() override;

private:
    WeakRef<TKVRQuestion> FQuestion;      // in the content
    WeakRef<TRgnButton> FWordEditButton;  // a child of the window
    WeakRef<TEditTestWnd> FEditTestWnd;
    std::optional<TQuestionRows> FShown; // none when it could not be read
};

} // namespace ortelan
