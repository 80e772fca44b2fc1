#include "platform/system/Clipboard.h"
#include "platform/system/Clock.h"
#include "platform/system/Dialogs.h"

#include <gtest/gtest.h>

using namespace ortelan;

TEST(ScriptedDialogs, RecordsBoxesAndAnswersInOrder)
{
    ScriptedDialogs dialogs;
    dialogs.answers = {mrCancel};
    int depthInside = -1;
    dialogs.onShow = [&](const ScriptedDialogs::Call&) { depthInside = ModalDepth(); };

    EXPECT_EQ(Dialogs().MessageDlg("Удалить?", TMsgDlgType::mtConfirmation, mbOK | mbCancel), mrCancel);
    EXPECT_EQ(depthInside, 1);
    EXPECT_EQ(ModalDepth(), 0);
    // With the queue empty the first button answers.
    EXPECT_EQ(Dialogs().MessageBox("Текст", "Заголовок", MB_YESNO | MB_ICONQUESTION), mrYes);
    Dialogs().ShowMessage("Готово\r");

    ASSERT_EQ(dialogs.calls.size(), 3u);
    EXPECT_EQ(dialogs.calls[1].type, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(dialogs.calls[1].buttons, unsigned(mbYes | mbNo));
    EXPECT_EQ(dialogs.texts(), (QStringList{"Удалить?", "Текст", "Готово\r"}));
}

TEST(ScriptedDialogs, RestoresThePreviousDialogsWhenGone)
{
    ScriptedDialogs outer;
    {
        ScriptedDialogs inner;
        Dialogs().ShowMessage("inner");
    }
    Dialogs().ShowMessage("outer");
    EXPECT_EQ(outer.texts(), QStringList{"outer"});
}

TEST(MemoryClipboard, TextAndImageReplaceEachOther)
{
    MemoryClipboard board;
    Clipboard().SetText("абв");
    EXPECT_TRUE(Clipboard().HasText());
    Clipboard().SetImage(QImage(2, 2, QImage::Format_RGB32));
    EXPECT_FALSE(Clipboard().HasText());
    EXPECT_TRUE(Clipboard().HasImage());
}

TEST(RandomSource, SeededSequenceRepeatsAndStaysInRange)
{
    auto& r = RandomSource::the();
    r.RandSeed(42);
    std::vector<int> first;
    for (int i = 0; i < 20; ++i)
        first.push_back(r.Random(7));
    r.RandSeed(42);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(r.Random(7), first[i]);
        EXPECT_GE(first[i], 0);
        EXPECT_LT(first[i], 7);
    }
    EXPECT_EQ(r.Random(0), 0);
}
