/*
 * Builds a panel of four labelled edits for a test's name, description, questions per variant and
 * time in minutes, and reads and writes their values. Init makes the labels first and then places
 * the edits against them. The number getters parse the edits, and every setter writes straight
 * into its edit and repaints the panel, so Init must run before any setter.
 */
#include "engine/TestConfigPanel.h"

#include "foundation/Plural.h"
#include "platform/system/Dialogs.h"

namespace ortelan {
namespace {

// The edit's text as a decimal integer; the message and 0 when it is none.
int EditNumber(const TRgnEdit* Edit, const QString& Message)
{
    bool ok = false;
    // A missing edit, or text that is not a whole decimal number (such as an empty field or
    // "12a"), shows the message; a typed 0 also returns 0, but without a message.
    const int n = Edit ? Edit->GetText().trimmed().toInt(&ok) : 0;
    if (ok)
        return n;
    Dialogs().ShowMessage(Message);
    return 0;
}

} // namespace

void TKVRTestConfigPanel::Init()
{
    TRgnContainer::Init();
    const QString captions[4] = {
        QStringLiteral("Название теста:"),
        QStringLiteral("Описание:"),
        QStringLiteral("Кол-во вопросов на вариант:"),
        QStringLiteral("Время тестирования (в минутах):"),
    };
    WeakRef<TRgnLabel>* labels[4] = {&FNameLabel, &FNoteLabel, &FCountLabel, &FTimeLabel};
    int top = 0;
    // The rows start at 0, 32, 64 and 96, since each label is 24 high with an 8-pixel gap.
    for (int i = 0; i < 4; ++i) {
        TRgnLabel& label = Add<TRgnLabel>(220, 24);
        label.SetLeft(0);
        label.SetTop(top);
        label.SetText(captions[i]);
        *labels[i] = &label;
        top = label.GetBottom() + 8;
    }
    struct EditRow {
        WeakRef<TRgnEdit>* field;
        int width;
        TRgnLabel* label;
    };
    // This table is built after the first loop because it reads the label pointers that loop
    // stored.
    const EditRow edits[4] = {
        {&FNameEdit, 300, FNameLabel.get()},
        {&FNoteEdit, 300, FNoteLabel.get()},
        {&FCountEdit, 60, FCountLabel.get()},
        {&FTimeEdit, 60, FTimeLabel.get()},
    };
    for (const EditRow& row : edits) {
        TRgnEdit& edit = Add<TRgnEdit>(row.width, 24);
        // Each edit starts at 228, 8 pixels to the right of its 220-wide label.
        edit.SetLeft(row.label->GetRight() + 8);
        edit.SetTop(row.label->Top());
        *row.field = &edit;
    }
    // The panel is sized to the last edit: 96 + 24 + 2 = 122.
    SetHeight(FTimeEdit->GetBottom() + 2);
}

QString TKVRTestConfigPanel::GetTestName() const
{
    return FNameEdit ? FNameEdit->GetText() : QString();
}

QString TKVRTestConfigPanel::GetTestNote() const
{
    return FNoteEdit ? FNoteEdit->GetText() : QString();
}

int TKVRTestConfigPanel::GetQuestionCount() const
{
    return EditNumber(FCountEdit.get(), QStringLiteral("Ошибка в количестве вопросов!"));
}

int TKVRTestConfigPanel::GetTestTime() const
{
    return EditNumber(FTimeEdit.get(), QStringLiteral("Ошибка во времени тестирования!"));
}

void TKVRTestConfigPanel::SetTestName(const QString& S)
{
    FNameEdit->SetText(S);
    Paint();
}

void TKVRTestConfigPanel::SetTestNote(const QString& S)
{
    FNoteEdit->SetText(S);
    Paint();
}

void TKVRTestConfigPanel::SetQuestionCount(int N)
{
    FCountEdit->SetText(QString::number(N));
    Paint();
}

void TKVRTestConfigPanel::SetTestTime(int N)
{
    FTimeEdit->SetText(QString::number(N));
    Paint();
}

void TKVRTestConfigPanel::Paint()
{
    TRgnContainer::Paint();
    PaintChildren();
}

QString QuestionCountText(int Questions)
{
    // A zero or negative count gets the fixed phrase instead of a plural form.
    if (Questions <= 0)
        return QStringLiteral("нет ни одного вопроса");
    return QStringLiteral("всего %1").arg(Questions) + PluralForm(Questions, QStringLiteral(" вопрос; вопроса; вопросов"));
}

} // namespace ortelan
