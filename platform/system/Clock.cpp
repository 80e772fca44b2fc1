#include "Clock.h"

namespace ortelan {
namespace {

class SystemClock final : public IClock {
public:
    QDateTime Now() const override { return QDateTime::currentDateTime(); }
};

SystemClock g_systemClock;
IClock* g_clock = nullptr;

} // namespace

IClock& Clock()
{
    return g_clock ? *g_clock : g_systemClock;
}

void SetClock(IClock* clock)
{
    g_clock = clock;
}

FixedClock::FixedClock(QDateTime now)
    : now_(std::move(now))
    , previous_(g_clock)
{
    SetClock(this);
}

FixedClock::~FixedClock()
{
    SetClock(previous_);
}

RandomSource& RandomSource::the()
{
    static RandomSource source;
    return source;
}

void RandomSource::Randomize()
{
    if (fixedSeed_) {
        engine_.seed(*fixedSeed_);
        return;
    }
    std::random_device device;
    engine_.seed(device() ^ static_cast<std::uint32_t>(QDateTime::currentMSecsSinceEpoch()));
}

void RandomSource::RandSeed(std::uint32_t seed)
{
    engine_.seed(seed);
}

int RandomSource::Random(int range)
{
    if (range <= 0)
        return 0;
    return std::uniform_int_distribution<int>(0, range - 1)(engine_);
}

FixedRandomSeed::FixedRandomSeed(std::uint32_t Seed)
    : previous_(RandomSource::the().fixedSeed_)
{
    RandomSource::the().fixedSeed_ = Seed;
}

FixedRandomSeed::~FixedRandomSeed()
{
    RandomSource::the().fixedSeed_ = previous_;
}

} // namespace ortelan
