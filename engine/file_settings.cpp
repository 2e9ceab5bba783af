#include "engine/file_settings.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <set>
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

constexpr int kMaxLinkHops = 40;

/// The file a save replaces: `path` itself, or the file its symbolic links lead to (the links
/// stay). Empty when the links go round in a loop.
std::string saveTarget(const std::string& path) {
    std::string p = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat st;
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
        std::string target(4096, '\0');
        const ssize_t n = ::readlink(p.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return {};
        target.resize(static_cast<std::size_t>(n));
        p = target.front() == '/' ? target : folderOf(p) + "/" + target;
    }
    return {};
}

/// Temporary files are "<file>.tmp-<pid>-<n>"; older versions used "<file>.tmp".
std::string temporaryPrefix(const std::string& target) {
    return target + ".tmp";
}

/// A new file of our own beside `target`: O_EXCL never opens an existing file and O_NOFOLLOW
/// never goes through a link, so a name taken by anything is skipped. A first save gets the
/// usual mode (umask applies); a later one keeps the mode of the file it replaces.
int createTemporary(const std::string& target, std::string& name) {
    const auto seed =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    for (std::uint64_t attempt = 0; attempt < 100; ++attempt) {
        char unique[20];
        std::snprintf(unique, sizeof unique, "%06llx",
                      static_cast<unsigned long long>((seed + attempt * 0x9E3779B9u) & 0xFFFFFF));
        name = temporaryPrefix(target) + "-" + std::to_string(::getpid()) + "-" + unique;
        const int fd =
            ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return -1;
        struct stat st;
        if (::stat(target.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 0666);
        return fd;
    }
    errno = EEXIST;
    return -1;
}

/// Removes temporary files that a killed save left beside `target`. Only names of that form
/// are touched, unlink never follows a link, and a file of a save still running in another
/// process is left to it.
void removeStaleTemporaries(const std::string& target) {
    const std::string folder = folderOf(target);
    const auto slash = target.find_last_of('/');
    const std::string prefix =
        temporaryPrefix(slash == std::string::npos ? target : target.substr(slash + 1));
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.substr(0, prefix.size()) != prefix) continue;
        std::string_view rest = name.substr(prefix.size());
        if (!rest.empty()) {
            if (rest.front() != '-') continue;
            rest.remove_prefix(1);
            long pid = 0;
            const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
            if (ec != std::errc() || end == rest.data() || *end != '-' || pid <= 0) continue;
            const bool alive =
                pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
            if (alive) continue;
        }
        ::unlink((folder + "/" + std::string(name)).c_str());
    }
    ::closedir(dir);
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
    std::optional<bool> outcome;  // of the newest save, until reported
    std::string failure;          // the newest failed save's warning
    std::thread thread;

    /// Takes the outcome not yet reported (caller holds the mutex).
    std::optional<bool> take(std::string& why) {
        why = std::exchange(failure, {});
        return std::exchange(outcome, std::nullopt);
    }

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
            outcome = ok;
            failure = ok ? std::string() : std::move(why);
            if (!pending) done.notify_all();
        }
    }
};

FileSettings::FileSettings(std::string path) : m_path(std::move(path)) {
    load();
    if (const std::string target = saveTarget(m_path); !target.empty()) {
        removeStaleTemporaries(target);
    }
}

FileSettings::~FileSettings() {
    if (!m_writer) return;
    {
        std::lock_guard<std::mutex> lock(m_writer->mutex);
        m_writer->stop = true;
    }
    m_writer->work.notify_one();
    m_writer->thread.join();
    std::string failure;
    if (const std::optional<bool> ok = m_writer->take(failure)) report(*ok, failure);
}

bool FileSettings::report(bool ok, const std::string& failure) {
    // A folder that refuses the save refuses every move's save: one line when saving starts to
    // fail and one when it works again, not one per save.
    if (!ok && !m_failing) RS_LOGW(kTag, "%s", failure.c_str());
    if (ok && m_failing) RS_LOGI(kTag, "settings saved to \"%s\" again", m_path.c_str());
    m_failing = !ok;
    return ok;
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
    std::optional<bool> ok;
    {
        std::unique_lock<std::mutex> lock(m_writer->mutex);
        m_writer->done.wait(lock, [this] { return !m_writer->pending && !m_writer->saving; });
        ok = m_writer->take(failure);
    }
    return !ok || report(*ok, failure);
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
    int bad = 0;
    const auto refuse = [&](const char* what) {
        if (bad++ == 0) reason = formatString("line %d %s", lineNo, what);
    };
    while (!text.empty()) {
        ++lineNo;
        const auto nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        line = trim(line);
        if (line.empty() || line.front() == '#') continue;
        const auto eq = line.find('=');
        if (eq == std::string_view::npos) {
            refuse("has no '='");
            continue;
        }
        const std::string_view key = trim(line.substr(0, eq));
        const std::string_view value = trim(line.substr(eq + 1));
        if (!isValidKey(key)) {
            refuse("has a bad key");
            continue;
        }
        int number = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
        if (value.empty() || ec != std::errc() || end != value.data() + value.size()) {
            refuse("has a value that is not an integer");
            continue;
        }
        out.insert_or_assign(std::string(key), number);
    }
    if (bad > 1) reason += formatString(" (%d bad lines in all)", bad);
    return bad == 0;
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
        if (!m_values.empty()) {
            keepCopyAside(text, reason);
            return;
        }
        failure = reason;
    }
    keepAside(failure);
}

std::string FileSettings::asideName() const {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    const std::string base = m_path + ".corrupt-" + stamp;
    std::string target = base;
    for (int n = 2; exists(target) && n < 1000; ++n) target = base + "-" + std::to_string(n);
    return target;
}

void FileSettings::keepCopyAside(const std::string& text, const std::string& why) {
    // The file stays in place (the next save replaces it with the good lines); the copy keeps
    // what the damaged lines held.
    const std::string copy = asideName();
    const int fd = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool ok = fd >= 0 && writeAll(fd, text) && ::fsync(fd) == 0;
    if (fd >= 0 && ::close(fd) != 0) ok = false;
    if (ok) {
        m_keptAside = copy;
        RS_LOGW(kTag,
                "settings file \"%s\" is partly damaged (%s): kept its %zu good values and a copy "
                "as \"%s\"",
                m_path.c_str(), why.c_str(), m_values.size(), copy.c_str());
        return;
    }
    if (fd >= 0) ::unlink(copy.c_str());
    // No copy: saving would lose the damaged lines for good, so the file is left as it is.
    m_protectOldFile = true;
    RS_LOGW(kTag,
            "settings file \"%s\" is partly damaged (%s): kept its %zu good values; no copy could "
            "be made (%s), so it is left untouched",
            m_path.c_str(), why.c_str(), m_values.size(), std::strerror(errno));
}

void FileSettings::keepAside(const std::string& why) {
    const std::string target = asideName();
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
    if (m_used.find(key) == m_used.end()) m_used.emplace(key);
    const auto it = m_values.find(key);
    return it == m_values.end() ? fallback : it->second;
}

void FileSettings::setInt(std::string_view key, int value) {
    if (!isValidKey(key)) {
        RS_LOGW(kTag, "refused settings key \"%.*s\"", static_cast<int>(key.size()), key.data());
        return;
    }
    if (m_used.find(key) == m_used.end()) m_used.emplace(key);
    m_values.insert_or_assign(std::string(key), value);
}

bool FileSettings::fitText(std::string& text) {
    if (text.size() <= kMaxFileBytes) return true;
    // Only keys this program never asked for can go, the last in the file first.
    std::size_t size = text.size();
    std::size_t dropped = 0;
    for (auto it = m_values.end(); it != m_values.begin() && size > kMaxFileBytes;) {
        --it;
        if (m_used.find(it->first) != m_used.end()) continue;
        size -= it->first.size() + std::to_string(it->second).size() + 2;  // '=' and '\n'
        it = m_values.erase(it);
        ++dropped;
    }
    if (size > kMaxFileBytes) return false;
    text = serialize(m_values);
    RS_LOGW(kTag,
            "settings file \"%s\" would pass %zu bytes: left out %zu keys this program does not "
            "use",
            m_path.c_str(), kMaxFileBytes, dropped);
    return true;
}

bool FileSettings::flush() {
    if (m_protectOldFile) {
        return report(false, formatString("not saving settings: \"%s\" could not be moved aside",
                                          m_path.c_str()));
    }
    std::string text = serialize(m_values);
    if (!fitText(text)) {
        return report(false, formatString("not saving settings to \"%s\": its own keys pass "
                                          "%zu bytes",
                                          m_path.c_str(), kMaxFileBytes));
    }
    if (m_writer) {
        std::string failure;
        std::optional<bool> ok;
        {
            std::lock_guard<std::mutex> lock(m_writer->mutex);
            ok = m_writer->take(failure);
            m_writer->pending = std::move(text);
        }
        m_writer->work.notify_one();
        return !ok || report(*ok, failure);
    }
    std::string failure;
    return report(save(m_path, text, failure), failure);
}

bool FileSettings::save(const std::string& path, const std::string& text, std::string& failure) {
    const std::string target = saveTarget(path);
    if (target.empty()) {
        failure = formatString("cannot save settings to \"%s\" (its links go round in a loop)",
                               path.c_str());
        return false;
    }
    std::string tmp;
    const char* step = "open";
    const int fd = createTemporary(target, tmp);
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
        ok = ::rename(tmp.c_str(), target.c_str()) == 0;
    }
    if (!ok) {
        const int savedErrno = errno;
        if (fd >= 0) ::unlink(tmp.c_str());
        failure = formatString("cannot save settings to \"%s\" (%s: %s)", path.c_str(), step,
                               std::strerror(savedErrno));
        return false;
    }
    if (!fsyncFolder(folderOf(target))) {
        failure = formatString("saved settings to \"%s\" but could not sync its folder (%s)",
                               path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

}  // namespace rs
