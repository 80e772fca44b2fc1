// Recomposing and presenting a 1200 x 800 screen with 20 overlapping windows of several widgets each,
// against a plain QPainter drawing the same 20 window images into a QImage.
#include "toolkit/RgnCtrls.h"

#include "foundation/GDIP_Ext.h"

#include "platform/graphics/Font.h"
#include "platform/host/HostWidget.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

using namespace ortelan;

constexpr int kScreenW = 1200;
constexpr int kScreenH = 800;
constexpr int kWindows = 20;

// Twenty 360 x 240 windows in a cascade, each with four buttons, a panel and a caption.
void Populate(TRgnScreen& Screen)
{
    for (int i = 0; i < kWindows; ++i) {
        TRgnWindow& w = Screen.Add<TRgnWindow>(360, 240, 10, 10, wkNormal);
        w.SetLeft(20 + (i % 10) * 80);
        w.SetTop(20 + (i / 10) * 300 + (i % 10) * 25);
        w.SetCaption(QStringLiteral("Окно %1").arg(i + 1));
        for (int j = 0; j < 4; ++j) {
            TRgnButton& b = w.Add<TRgnButton>(70, 26, 6, 6);
            b.SetLeft(15 + j * 82);
            b.SetTop(190);
            b.SetCaption(QStringLiteral("Кнопка"));
        }
        TRgnWindow& panel = w.Add<TRgnWindow>(320, 120, 6, 6, wkFixed);
        panel.SetLeft(20);
        panel.SetTop(50);
        panel.SetColor(0xC0606060);
        w.Paint();
    }
}

// A stretched background picture, as the application's screens have: the background step is then a
// copy of the layer rather than a fill with one colour.
QString BackgroundPicture(const QTemporaryDir& Dir)
{
    QImage picture(300, 200, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    const QString path = Dir.filePath(QStringLiteral("bg.png"));
    picture.save(path);
    return path;
}

struct Scene {
    QTemporaryDir dir;
    host::HostWidget host;
    std::unique_ptr<TRgnScreen> screen;
    explicit Scene(bool Shown, bool Picture = false)
    {
        host.resize(kScreenW, kScreenH);
        screen = std::make_unique<TRgnScreen>(kScreenW, kScreenH, &host);
        if (Picture) {
            screen->SetBackgroundMode(bmStretch);
            screen->SetBackgroundImage(BackgroundPicture(dir));
        }
        if (Shown)
            host.show();
        Populate(*screen);
        screen->Render(true);
    }
    ~Scene() { screen.reset(); }
};

// The windows' own images where they stand, for the plain QPainter baselines.
std::vector<std::pair<QPoint, QImage>> WindowImages(const TRgnScreen& Screen)
{
    std::vector<std::pair<QPoint, QImage>> images;
    for (const auto& w : Screen.GetWindows())
        images.emplace_back(QPoint(w->Left(), w->Top()), w->GetBitmap()->Image());
    return images;
}

// Over a plain colour, or over a stretched picture (the background step is then a copy of the layer).
void BM_ScreenRenderAndPresent(benchmark::State& State, bool Picture)
{
    Scene scene(true, Picture);
    for (auto _ : State) {
        scene.screen->Render(false);
        scene.screen->Present();
        benchmark::ClobberMemory();
    }
}
BENCHMARK_CAPTURE(BM_ScreenRenderAndPresent, Colour, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScreenRenderAndPresent, OverPicture, true)->Unit(benchmark::kMillisecond);

void BM_ScreenRenderOnly(benchmark::State& State)
{
    Scene scene(false);
    for (auto _ : State) {
        scene.screen->Render(false);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ScreenRenderOnly)->Unit(benchmark::kMillisecond);

// Whole window images, or without their last column and row as the screen copies them.
void BM_PlainQPainter(benchmark::State& State, bool SubRect)
{
    Scene scene(false);
    const auto images = WindowImages(*scene.screen);
    QImage target(kScreenW, kScreenH, QImage::Format_RGB32);
    target.fill(Qt::white);
    for (auto _ : State) {
        QPainter p(&target);
        for (const auto& [at, image] : images) {
            if (SubRect)
                p.drawImage(at, image, QRect(0, 0, image.width() - 1, image.height() - 1));
            else
                p.drawImage(at, image);
        }
        p.end();
        benchmark::ClobberMemory();
    }
}
BENCHMARK_CAPTURE(BM_PlainQPainter, Whole, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlainQPainter, SubRect, true)->Unit(benchmark::kMillisecond);

// The plain QPainter over the same stretched picture: the background is drawn first, as any program
// that recomposes a screen with a picture behind its windows must do. Compare with
// BM_ScreenRenderAndPresentOverPicture.
void BM_PlainQPainterOverPicture(benchmark::State& State)
{
    Scene scene(false, true);
    const auto images = WindowImages(*scene.screen);
    const QImage background = QImage(BackgroundPicture(scene.dir))
                                  .scaled(kScreenW, kScreenH)
                                  .convertToFormat(QImage::Format_RGB32);
    QImage target(kScreenW, kScreenH, QImage::Format_RGB32);
    for (auto _ : State) {
        QPainter p(&target);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, background);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        for (const auto& [at, image] : images)
            p.drawImage(at, image);
        p.end();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainQPainterOverPicture)->Unit(benchmark::kMillisecond);

// For comparison: the same blends through the platform's general AlphaBlend, which opens a graphics
// object (a painter set up for shapes) per call.
void BM_GfxAlphaBlendLoop(benchmark::State& State)
{
    Scene scene(false);
    gfx::Bitmap target(kScreenW, kScreenH, gfx::PixelFormat::Bits24);
    target.Clear(0xFFFFFFFF);
    for (auto _ : State) {
        for (const auto& w : scene.screen->GetWindows())
            gfx::AlphaBlend(target, w->Left(), w->Top(), *w->GetBitmap(), Rect(0, 0, w->Width() - 1, w->Height() - 1));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_GfxAlphaBlendLoop)->Unit(benchmark::kMillisecond);

// The floor under every recomposition: copying the background layer into the back buffer.
void BM_BackgroundCopyOnly(benchmark::State& State)
{
    QImage layer(kScreenW, kScreenH, QImage::Format_RGB32);
    layer.fill(Qt::white);
    QImage target(kScreenW, kScreenH, QImage::Format_RGB32);
    for (auto _ : State) {
        for (int y = 0; y < kScreenH; ++y)
            std::memcpy(target.scanLine(y), layer.constScanLine(y), static_cast<std::size_t>(kScreenW) * 4);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BackgroundCopyOnly)->Unit(benchmark::kMillisecond);

// A button's face gradient (a 96 x 32 rounded outline, its centre in the middle) rendered anew: the
// colour changes at each turn, so no kept gradient is reused.
void BM_ButtonFaceGradient(benchmark::State& State)
{
    gfx::Bitmap face(96, 32, gfx::PixelFormat::Bits32);
    ARGB colour = 0xFF008000;
    for (auto _ : State) {
        face.Clear(0);
        gfx::Graphics g(face);
        g.SetSmoothingMode(gfx::SmoothingMode::AntiAlias);
        std::unique_ptr<gfx::Path> outline = DrawRoundRect(g, 0, 0, 94, 30, 6, 14, 1.6f, 0, colour, true);
        FillPathGradient(g, *outline, 48, 16, colour, 0x80000000);
        colour = 0xFF000000 | ((colour + 0x010203) & 0xFFFFFF);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ButtonFaceGradient)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    gfx::InstallFontSubstitutions();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
