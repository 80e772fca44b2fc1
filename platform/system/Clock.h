#pragma once
// The clock and the ordinary (non-secret) random generator behind replaceable interfaces.
#include <QDateTime>

#include <cstdint>
#include <optional>
#include <random>

namespace ortelan {

class IClock {
public:
    virtual ~IClock() = default;
    [[nodiscard]] virtual QDateTime Now() const = 0;
};

IClock& Clock();
// Installs another clock; nullptr goes back to the system clock. The caller keeps ownership.
void SetClock(IClock* clock);

// A clock that says what the test tells it; installs itself for its lifetime.
class FixedClock final : public IClock {
public:
    explicit FixedClock(QDateTime now);
    ~FixedClock() override;
    QDateTime Now() const override { return now_; }
    void Set(QDateTime now) { now_ = std::move(now); }

private:
    QDateTime now_;
    IClock* previous_ = nullptr;
};

// The class library's Randomize/Random pair: an ordinary seeded generator, for drawing question variants
// and the like. Secrets never come from here.
class RandomSource {
public:
    static RandomSource& the();
    void Randomize();                   // seeds from the clock and the system's entropy
    void RandSeed(std::uint32_t seed);  // a known sequence, for tests
    [[nodiscard]] int Random(int range); // 0 <= result < range; 0 when range <= 0

private:
    friend class FixedRandomSeed;
    std::mt19937 engine_{5489u};
    std::optional<std::uint32_t> fixedSeed_; // Randomize uses it while set
};

// While it lives, Randomize reseeds with Seed instead of the clock, so that a routine which reseeds
// before it draws (the question variants) draws a known sequence in tests and benchmarks.
class FixedRandomSeed {
public:
    explicit FixedRandomSeed(std::uint32_t Seed);
    ~FixedRandomSeed();
    FixedRandomSeed(const FixedRandomSeed&) = delete;
    FixedRandomSeed& operator=(const FixedRandomSeed&) = delete;

private:
    std::optional<std::uint32_t> previous_;
};

} // namespace ortelan
