// Modal runs of our own forms: the real event loop ends when a result is set or the form is closed, and
// an installed runner replaces the loop.
#include "platform/system/Dialogs.h"
#include "platform/system/ModalForms.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <QWidget>

using namespace ortelan;

TEST(ModalForms, TheEventLoopRunsUntilAResultIsSet)
{
    QWidget form;
    ModalRun run;
    int depthInside = 0;
    QTimer::singleShot(0, &form, [&] {
        depthInside = ModalDepth();
        EXPECT_TRUE(run.Running());
        EXPECT_TRUE(form.isVisible());
        run.SetResult(mrNone); // 0 does not end it
        QTimer::singleShot(0, &form, [&] { run.SetResult(mrYes); });
    });
    const int before = ModalDepth();
    EXPECT_EQ(run.Run(form), mrYes);
    EXPECT_EQ(depthInside, before + 1);
    EXPECT_EQ(ModalDepth(), before);
    EXPECT_FALSE(run.Running());
    EXPECT_FALSE(form.isVisible());
}

TEST(ModalForms, ClosingCancelsUnlessAResultIsSet)
{
    QWidget form;
    ModalRun run;
    QTimer::singleShot(0, &form, [&] { run.Closed(); });
    EXPECT_EQ(run.Run(form), mrCancel);
    run.Closed(); // not running: nothing happens
    EXPECT_EQ(run.Result(), mrCancel);

    ScopedModalFormRunner runner([&](QWidget& shown) {
        EXPECT_EQ(&shown, &form);
        run.SetResult(mrNo);
        run.Closed();
    });
    EXPECT_EQ(run.Run(form), mrNo);
}

TEST(ModalForms, ARunnerReplacesTheLoopAndIsRemovedWithItsScope)
{
    QWidget form;
    ModalRun run;
    int calls = 0;
    {
        ScopedModalFormRunner runner([&](QWidget&) { ++calls; });
        EXPECT_EQ(run.Run(form), mrNone); // nothing set: the answer is 0
    }
    EXPECT_EQ(calls, 1);
    QTimer::singleShot(0, &form, [&] { run.SetResult(mrOk); });
    EXPECT_EQ(run.Run(form), mrOk);
    EXPECT_EQ(calls, 1);
}
