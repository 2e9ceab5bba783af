#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace rs {

/// The last stage of the mix: a make-up gain, then a peak limiter that holds every sample under
/// a ceiling whatever the sum of the sounds playing. It turns down at once on the sample that
/// would go over and comes back up smoothly, so a loud moment dips instead of clipping. Works on
/// interleaved float samples, in place.
class PeakLimiter {
public:
    /// `makeup`: gain applied before limiting; `ceiling`: the largest magnitude let out
    /// (below 1, full scale); `releaseSeconds`: time for the gain to come most of the way back.
    PeakLimiter(float makeup, float ceiling, int sampleRate, float releaseSeconds = 0.12f)
        : m_makeup(makeup),
          m_ceiling(ceiling),
          m_release(1.0f - std::exp(-1.0f / (releaseSeconds * static_cast<float>(sampleRate)))) {}

    void process(float* samples, std::size_t frames, int channels) {
        for (std::size_t f = 0; f < frames; ++f) {
            float* frame = samples + f * static_cast<std::size_t>(channels);
            float peak = 0;
            for (int c = 0; c < channels; ++c) {
                frame[c] *= m_makeup;
                // A NaN would pass every comparison below: silence it.
                if (!std::isfinite(frame[c])) frame[c] = 0;
                peak = std::max(peak, std::fabs(frame[c]));
            }
            m_peakIn = std::max(m_peakIn, peak);
            const float needed = peak > m_ceiling ? m_ceiling / peak : 1.0f;
            if (needed < m_gain) {
                m_gain = needed;
            } else {
                m_gain += (1.0f - m_gain) * m_release;
                // Coming back must not overshoot on this very sample.
                m_gain = std::min(m_gain, needed);
            }
            for (int c = 0; c < channels; ++c) frame[c] *= m_gain;
            m_lowestGain = std::min(m_lowestGain, m_gain);
        }
    }

    /// The largest magnitude seen after the make-up gain, before limiting (above 1: the mix
    /// would have clipped).
    float peakIn() const { return m_peakIn; }
    /// The lowest gain the limiter went down to (1: it never had to act).
    float lowestGain() const { return m_lowestGain; }
    float gain() const { return m_gain; }

private:
    float m_makeup;
    float m_ceiling;
    float m_release;
    float m_gain = 1.0f;
    float m_peakIn = 0;
    float m_lowestGain = 1.0f;
};

}  // namespace rs
