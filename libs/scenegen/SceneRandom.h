#pragma once

#include <cstdint>

// Deterministic pseudo-random numbers (xoshiro256**), seeded through
// splitmix64, so that a scene rendered twice with one seed gives the same
// files on every machine.
class SceneRandom
{
public:
    explicit SceneRandom(std::uint64_t seed) { reseed(seed); }

    // Mixes several values into one seed (scene seed, camera, frame, ...).
    static std::uint64_t mix(std::uint64_t a, std::uint64_t b)
    {
        std::uint64_t z = a ^ (b + 0x9E3779B97F4A7C15ULL + (a << 6) + (a >> 2));
        return splitmix(z);
    }

    void reseed(std::uint64_t seed)
    {
        std::uint64_t z = seed;
        for (auto& s : m_s)
            s = splitmix(z);
    }

    std::uint64_t next()
    {
        const std::uint64_t result = rotl(m_s[1] * 5, 7) * 9;
        const std::uint64_t t = m_s[1] << 17;
        m_s[2] ^= m_s[0];
        m_s[3] ^= m_s[1];
        m_s[1] ^= m_s[2];
        m_s[0] ^= m_s[3];
        m_s[2] ^= t;
        m_s[3] = rotl(m_s[3], 45);
        return result;
    }

    // Uniform in [0, 1).
    double uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }

    // Approximately standard normal: sum of four 16-bit uniforms, centred and
    // scaled to unit variance (cheap, bounded at about +-3.5).
    float gaussian()
    {
        const std::uint64_t r = next();
        const float s = float(r & 0xFFFF) + float((r >> 16) & 0xFFFF) + float((r >> 32) & 0xFFFF)
                        + float(r >> 48);
        return (s / 65536.0f - 2.0f) * 1.7320508f;
    }

private:
    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    static std::uint64_t splitmix(std::uint64_t& x)
    {
        std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    std::uint64_t m_s[4];
};
