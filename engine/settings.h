#pragma once

#include <map>
#include <string>
#include <string_view>

namespace rs {

/// Persistent integer values by key. A key never written reads as the default.
class Settings {
public:
    virtual ~Settings() = default;
    virtual int getInt(std::string_view key, int fallback = 0) const = 0;
    virtual void setInt(std::string_view key, int value) = 0;
    /// Makes every value set so far durable. False (with a warning logged) when it could not.
    virtual bool flush() = 0;
};

/// Settings kept in memory only; records flushes so tests can see them.
class MemorySettings : public Settings {
public:
    int getInt(std::string_view key, int fallback = 0) const override;
    void setInt(std::string_view key, int value) override;
    bool flush() override;

    bool has(std::string_view key) const;
    /// Sets a value as a previous run would have left it: stored and flushed, no flush counted.
    void seed(std::string_view key, int value);
    /// Values as of the last flush: what a restart would see.
    const std::map<std::string, int, std::less<>>& flushed() const { return m_flushed; }
    int flushCount() const { return m_flushCount; }
    /// Writes since the last flush are still only in memory.
    bool dirty() const { return m_values != m_flushed; }

private:
    std::map<std::string, int, std::less<>> m_values;
    std::map<std::string, int, std::less<>> m_flushed;
    int m_flushCount = 0;
};

}  // namespace rs
