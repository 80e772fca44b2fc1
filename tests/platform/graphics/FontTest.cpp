#include "platform/graphics/Font.h"

#include <QFontDatabase>
#include <QFontInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <utility>

using namespace ortelan::gfx;

TEST(Font, PointsBecomePixelsAt96Dpi)
{
    struct Case { int points, pixels; };
    const Case cases[] = {{8, 11}, {9, 12}, {10, 13}, {11, 15}, {12, 16}, {14, 19}, {-13, -17}};
    for (const auto& c : cases) {
        FontSpec f;
        f.Size = c.points;
        EXPECT_EQ(f.PixelSize(), c.pixels) << c.points;
    }
    FontSpec f;
    f.Size = 10;
    f.Style = FontStyle::Bold | FontStyle::Underline;
    const QFont q = ToQFont(f);
    EXPECT_EQ(q.pixelSize(), 13);
    EXPECT_TRUE(q.bold());
    EXPECT_TRUE(q.underline());
    EXPECT_FALSE(q.italic());
}

TEST(Font, TheProgramsFontNamesResolveToInstalledFamilies)
{
    InstallFontSubstitutions();
    InstallFontSubstitutions(); // twice changes nothing
    const char* names[] = {"Verdana", "Tahoma", "Arial", "Trebuchet MS", "MS Sans Serif"};
    for (const char* name : names) {
        FontSpec f;
        f.Name = QString::fromLatin1(name);
        const QString family = QFontInfo(ToQFont(f)).family();
        EXPECT_TRUE(family.startsWith(QStringLiteral("DejaVu")) || family.startsWith(QStringLiteral("Liberation")))
            << name << " -> " << family.toStdString();
    }
    EXPECT_EQ(QFont::substitutes(QStringLiteral("Arial")).first().toLower(), QStringLiteral("liberation sans"));
}

// A family the program substitutes that is not installed falls back to another one quietly, and texts
// measured for it wrap and overlap: each must be there as itself (scripts/setup.sh installs them).
TEST(Font, EverySubstitutedFamilyIsInstalledAsItself)
{
    const QStringList families = SubstitutedFamilies();
    EXPECT_TRUE(families.contains(QStringLiteral("DejaVu Sans Condensed")));
    for (const QString& family : families) {
        QFont f(family);
        f.setPixelSize(13);
        EXPECT_TRUE(QFontDatabase::hasFamily(family)) << family.toStdString() << " is not installed";
        EXPECT_EQ(QFontInfo(f).family().toStdString(), family.toStdString());
    }
}

// A font used on one thread while another is still reading the font configuration waits for that
// read: without the wait, fontconfig reads the whole configuration a second time on the user's thread.
TEST(Font, AFontWaitsForTheConfigurationBeingReadOnAWorker)
{
    using namespace std::chrono_literals;
    struct Case { const char* name; bool run; };
    const Case cases[] = {{"run", true}, {"dropped unrun", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<FontConfigLoad> load(FontConfigLoad::Announce());
        // A second announced read keeps the wait until it is over too; a moved-from one counts for nothing.
        FontConfigLoad second = FontConfigLoad::Announce();
        FontConfigLoad moved = std::move(second);
        std::atomic<bool> converted{false};
        std::thread user([&] {
            (void)ToQFont(FontSpec{});
            converted = true;
        });
        std::this_thread::sleep_for(30ms);
        EXPECT_FALSE(converted.load());
        moved.Run();
        std::this_thread::sleep_for(30ms);
        EXPECT_FALSE(converted.load());
        if (c.run)
            load->Run();
        else
            load.reset();
        user.join();
        EXPECT_TRUE(converted.load());
        AwaitFontConfig(); // nothing left under way: returns at once
    }
}
