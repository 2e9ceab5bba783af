#include "engine/file_settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "engine/log.h"

namespace rs {

namespace {

constexpr const char* kTag = "settings";

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

bool writeAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool fsyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

// The one place the store runs off the caller's thread. It shares only the text to save and
// the outcome, under the mutex; it logs nothing (log sinks belong to the frame loop).
struct FileSettings::Writer {
    std::mutex mutex;
    std::condition_variable work;  // something to save, or stop
    std::condition_variable done;  // nothing pending and nothing being saved
    std::optional<std::string> pending;
    bool saving = false;
    bool stop = false;
    std::string failure;  // the last failed save's warning, until reported
    std::thread thread;

    void run(const std::string& path) {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            work.wait(lock, [this] { return stop || pending.has_value(); });
            if (!pending) return;  // stopping, and all saved
            const std::string text = std::move(*pending);
            pending.reset();
            saving = true;
            lock.unlock();
            std::string why;
            const bool ok = save(path, text, why);
            lock.lock();
            saving = false;
            if (!ok) failure = std::move(why);
            if (!pending) done.notify_all();
        }
    }
};

FileSettings::FileSettings(std::string path) : m_path(std::move(path)) {
    load();
}

FileSettings::~FileSettings() {
    if (!m_writer) return;
    {
        std::lock_guard<std::mutex> lock(m_writer->mutex);
        m_writer->stop = true;
    }
    m_writer->work.notify_one();
    m_writer->thread.join();
    if (!m_writer->failure.empty()) RS_LOGW(kTag, "%s", m_writer->failure.c_str());
}

void FileSettings::writeInBackground() {
    if (m_writer) return;
    m_writer = std::make_unique<Writer>();
    Writer* writer = m_writer.get();
    writer->thread = std::thread([writer, path = m_path] { writer->run(path); });
}

bool FileSettings::waitForWrites() {
    if (!m_writer) return true;
    std::string failure;
    {
        std::unique_lock<std::mutex> lock(m_writer->mutex);
        m_writer->done.wait(lock, [this] { return !m_writer->pending && !m_writer->saving; });
        failure = std::exchange(m_writer->failure, {});
    }
    if (failure.empty()) return true;
    RS_LOGW(kTag, "%s", failure.c_str());
    return false;
}

std::unique_ptr<FileSettings> FileSettings::inFolder(const std::string& folder) {
    std::string path = folder;
    if (!path.empty() && path.back() != '/') path += '/';
    path += kFileName;
    return std::make_unique<FileSettings>(std::move(path));
}

bool FileSettings::isValidKey(std::string_view key) {
    if (key.empty() || key.size() > 256) return false;
    for (const char c : key) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f || c == '=' || c == '#') return false;
    }
    return true;
}

bool FileSettings::parse(std::string_view text, std::map<std::string, int, std::less<>>& out,
                         std::string& reason) {
    out.clear();
    int lineNo = 0;
    while (!text.empty()) {
        ++lineNo;
        const auto nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        line = trim(line);
        if (line.empty() || line.front() == '#') continue;
        const auto eq = line.find('=');
        if (eq == std::string_view::npos) {
            reason = formatString("line %d has no '='", lineNo);
            return false;
        }
        const std::string_view key = trim(line.substr(0, eq));
        const std::string_view value = trim(line.substr(eq + 1));
        if (!isValidKey(key)) {
            reason = formatString("line %d has a bad key", lineNo);
            return false;
        }
        int number = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
        if (value.empty() || ec != std::errc() || end != value.data() + value.size()) {
            reason = formatString("line %d has a value that is not an integer", lineNo);
            return false;
        }
        out.insert_or_assign(std::string(key), number);
    }
    return true;
}

std::string FileSettings::serialize(const std::map<std::string, int, std::less<>>& values) {
    std::string text = "# Rowshift settings: KEY=integer, one a line\n";
    for (const auto& [key, value] : values) {
        text += key;
        text += '=';
        text += std::to_string(value);
        text += '\n';
    }
    return text;
}

void FileSettings::load() {
    m_values.clear();
    // Non-blocking: a FIFO (or a device) in the file's place must not hang the start.
    const int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) return;  // first run
        keepAside(std::strerror(errno));
        return;
    }
    std::string text;
    std::string failure;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        failure = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        failure = "not a regular file";
    } else if (static_cast<std::size_t>(st.st_size) > kMaxFileBytes) {
        failure = "too large";
    } else {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0) {
                if (errno == EINTR) continue;
                failure = std::strerror(errno);
                break;
            }
            if (n == 0) break;
            text.append(buffer, static_cast<std::size_t>(n));
            if (text.size() > kMaxFileBytes) {
                failure = "too large";
                break;
            }
        }
    }
    ::close(fd);
    if (failure.empty() && text.empty()) {
        // Never written so (a save always has its header line); nothing in it to keep.
        RS_LOGW(kTag, "settings file \"%s\" is empty: using defaults", m_path.c_str());
        return;
    }
    if (failure.empty()) {
        std::string reason;
        if (parse(text, m_values, reason)) return;
        m_values.clear();
        failure = reason;
    }
    keepAside(failure);
}

void FileSettings::keepAside(const std::string& why) {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    std::string base = m_path + ".corrupt-" + stamp;
    std::string target = base;
    for (int n = 2; exists(target) && n < 1000; ++n) target = base + "-" + std::to_string(n);
    if (!exists(target) && ::rename(m_path.c_str(), target.c_str()) == 0) {
        m_keptAside = target;
        fsyncFolder(folderOf(m_path));
        RS_LOGW(kTag,
                "settings file \"%s\" is unreadable or corrupt (%s): kept it as \"%s\"; "
                "using defaults",
                m_path.c_str(), why.c_str(), target.c_str());
        return;
    }
    m_protectOldFile = true;
    RS_LOGW(kTag,
            "settings file \"%s\" is unreadable or corrupt (%s) and could not be moved "
            "aside (%s); using defaults and leaving it untouched",
            m_path.c_str(), why.c_str(), std::strerror(errno));
}

int FileSettings::getInt(std::string_view key, int fallback) const {
    const auto it = m_values.find(key);
    return it == m_values.end() ? fallback : it->second;
}

void FileSettings::setInt(std::string_view key, int value) {
    if (!isValidKey(key)) {
        RS_LOGW(kTag, "refused settings key \"%.*s\"", static_cast<int>(key.size()), key.data());
        return;
    }
    m_values.insert_or_assign(std::string(key), value);
}

bool FileSettings::flush() {
    if (m_protectOldFile) {
        RS_LOGW(kTag, "not saving settings: \"%s\" could not be moved aside", m_path.c_str());
        return false;
    }
    std::string text = serialize(m_values);
    if (m_writer) {
        std::string failure;
        {
            std::lock_guard<std::mutex> lock(m_writer->mutex);
            failure = std::exchange(m_writer->failure, {});
            m_writer->pending = std::move(text);
        }
        m_writer->work.notify_one();
        if (failure.empty()) return true;
        RS_LOGW(kTag, "%s", failure.c_str());
        return false;
    }
    std::string failure;
    if (save(m_path, text, failure)) return true;
    RS_LOGW(kTag, "%s", failure.c_str());
    return false;
}

bool FileSettings::save(const std::string& path, const std::string& text, std::string& failure) {
    const std::string tmp = path + ".tmp";
    const char* step = "open";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0;
    if (ok) {
        step = "write";
        ok = writeAll(fd, text);
        if (ok) {
            step = "fsync";
            ok = ::fsync(fd) == 0;
        }
        const int savedErrno = errno;
        if (::close(fd) != 0 && ok) {
            step = "close";
            ok = false;
        } else {
            errno = savedErrno;
        }
    }
    if (ok) {
        step = "rename";
        ok = ::rename(tmp.c_str(), path.c_str()) == 0;
    }
    if (!ok) {
        const int savedErrno = errno;
        if (fd >= 0) ::unlink(tmp.c_str());
        failure = formatString("cannot save settings to \"%s\" (%s: %s)", path.c_str(), step,
                               std::strerror(savedErrno));
        return false;
    }
    if (!fsyncFolder(folderOf(path))) {
        failure = formatString("saved settings to \"%s\" but could not sync its folder (%s)",
                               path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

}  // namespace rs
