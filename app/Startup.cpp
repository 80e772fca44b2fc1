#include "Startup.h"

#include "AppState.h"
#include "MainConfig.h"

#include "engine/KvrUnit.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/PicturePreload.h"
#include "platform/system/Dialogs.h"
#include "platform/system/SecretSettings.h"
#include "platform/system/StartUpHeap.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>

#include <cstddef>
#include <cstdio>
#include <future>
#include <thread>

namespace ortelan {
namespace {

// Work started ahead of the main form on one worker thread, joined before the units are finalized.
// BeginStartUp starts it on the system's font configuration, which needs no application object; once
// InitializeUnits says the application object exists, the same thread goes on to fill Qt's font database
// (the first font lookup reads the system's fonts, tens of milliseconds). One thread for both: the
// database is read as soon as the configuration is, with no hand-over between threads. The read of the
// configuration is announced before the thread starts: a text measured on the user-interface thread
// before the worker is through waits for it instead of reading the configuration a second time.
struct StartWarmUp {
    std::thread worker;
    std::promise<bool> applicationReady; // true: go on to the font database; false: stop
    bool released = false;

    void Release(bool Go)
    {
        if (!released) {
            released = true;
            applicationReady.set_value(Go);
        }
    }
    void Join()
    {
        Release(false);
        if (worker.joinable())
            worker.join();
        applicationReady = std::promise<bool>();
        released = false;
    }
    ~StartWarmUp() { Join(); }
};

StartWarmUp& TheStartWarmUp()
{
    static StartWarmUp warmUp;
    return warmUp;
}

void WarmUpFontDatabase()
{
    // The database only. A font engine made here would serve this thread alone (Qt keeps engines per
    // thread), and making it holds the database's lock while the user-interface thread waits to measure
    // its first text.
    (void)QFontDatabase::families();
}

// What the start writes for the first time (the back buffer, the window system's buffer, the login
// window's bitmaps) with room to spare: the heap is grown by this much at once.
constexpr std::size_t kStartUpHeapBytes = std::size_t(16) << 20;

// Where decoded pictures are kept between runs.
QString PictureCacheFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return base.isEmpty() ? QString() : base + QStringLiteral("/ortelan/pictures");
}

} // namespace

void BeginStartUp()
{
    StartWarmUp& warmUp = TheStartWarmUp();
    if (!warmUp.worker.joinable())
        warmUp.worker = std::thread([load = gfx::FontConfigLoad::Announce(),
                                     ready = warmUp.applicationReady.get_future()]() mutable {
            load.Run();
            if (ready.get())
                WarmUpFontDatabase();
        });
    PrepareStartUpHeap(kStartUpHeapBytes);
}

void InitializeUnits(const QString& ProgramFolder)
{
    gfx::InstallFontSubstitutions();
    LoadStandardDialogTexts();
    // The font database is filled on the start-up worker (it has read the font configuration) or, when
    // none was begun, on a new one; the substitutions above are in place first.
    StartWarmUp& warmUp = TheStartWarmUp();
    if (warmUp.worker.joinable())
        warmUp.Release(true);
    else
        warmUp.worker = std::thread(WarmUpFontDatabase);
    InitKvrObjects();
    if (!ProgramFolder.isEmpty())
        ImgDir = ProgramFolder + QStringLiteral("/Img/");
    // The login background is the largest picture of the start, stretched over the whole form: decode
    // it at the form's size while the form is built.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect work = screen ? screen->availableGeometry() : QRect();
    const QSize form = work.isValid() ? MainFormBounds(work).size() : QSize();
    gfx::PreloadPicture(ImgDir + QStringLiteral("bg_login.jpg"), form, PictureCacheFolder());
    // The screen's back buffer (24 bits, the form's size) is the other screen-sized bitmap of the first
    // paint: its pages are faulted in on a worker too.
    gfx::PrepareBlankBitmap(form.width(), form.height(), gfx::PixelFormat::Bits24);

    TSecretSettings secrets = SecretSettings();
    const TSecretLoadResult loaded = LoadSecretSettings(DefaultSecretSettingsPath(), secrets);
    if (loaded.Status == TSecretFileStatus::Loaded)
        SetSecretSettings(secrets);
    else
        std::fprintf(stderr, "zelvan: %s\n", qUtf8Printable(loaded.Message));
}

void FinalizeUnits()
{
    TheStartWarmUp().Join();
    gfx::DropPreloadedPictures();
    UserName.clear();
    LockCause.clear();
    UserInfo.clear();
    UserRole.clear();
    MainIni.reset();
    FinalizeKvrObjects();
}

} // namespace ortelan
