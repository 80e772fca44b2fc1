// What runs before the main form and after it: the start-up worker begun first thing in main is joined
// however far the start got, and the units can be started and ended again.
#include "app/uTest.h"

#include "engine/KvrUnit.h"
#include "platform/system/SecretSettings.h"

#include <QFontDatabase>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ortelan {
namespace {

TEST(StartUp, TheWorkerBegunInMainStopsWhenTheUnitsNeverStart)
{
    // A program that fails before its units start (no application object, say) still ends: the worker
    // reads the font configuration and is then told not to go on.
    BeginStartUp();
    FinalizeUnits();
    BeginStartUp();
    BeginStartUp(); // a second call while the worker runs changes nothing
    FinalizeUnits();
}

TEST(StartUp, TheUnitsStartAndEndAgainWithOrWithoutTheEarlyWorker)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The units read the secret settings of the machine, if any: the other tests start without them.
    const TSecretSettings saved = SecretSettings();
    const bool beginFirst[] = {true, true, false};
    for (const bool begin : beginFirst) {
        if (begin)
            BeginStartUp();
        InitializeUnits(dir.path());
        EXPECT_EQ(ImgDir, dir.path() + QStringLiteral("/Img/"));
        EXPECT_FALSE(QFontDatabase::families().isEmpty());
        FinalizeUnits();
        EXPECT_TRUE(ImgDir.isEmpty());
    }
    SetSecretSettings(saved);
}

} // namespace
} // namespace ortelan
