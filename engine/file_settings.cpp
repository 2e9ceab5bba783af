/*
 * Holds integer settings in a map, loaded from a text file of KEY=integer lines and written back
 * whole by flush(); setInt() alone changes only the map. A damaged file is first moved or copied
 * aside, and if that fails m_protectOldFile makes flush() refuse to save. After
 * writeInBackground(), flush() hands its text to a Writer thread and returns the result of an
 * earlier save, while waitForWrites() blocks until the newest is done. Save results pass through
 * report() on the caller's thread, which logs only the change between failing and working.
 */
#include "engine/file_settings.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>

#include "engine/log.h"
#include "engine/whole_file.h"

namespace rs {

namespace {

constexpr const char* kTag = "settings";

// A '\r' is stripped only at the end, which lets lines of a file with CRLF endings parse.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

// lstat() does not follow links, so a symbolic link whose target is gone still counts as a name in
// use.
bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

// The one place the store runs off the caller's thread. It shares only the text to save and
// the outcome, under the mutex; it logs nothing (log sinks belong to the frame loop).
struct FileSettings::Writer {
    std::mutex mutex;
    std::condition_variable work;  // something to save, or stop
    std::condition_variable done;  // nothing pending and nothing being saved
    // Holds the newest text only. If flush() is called with A, then with B and C while A is being
    // saved, C replaces B and just A and C are written.
    std::optional<std::string> pending;
    bool saving = false;
    bool stop = false;
    std::optional<bool> outcome;  // of the newest save, until reported
    std::string failure;          // the newest failed save's warning
    std::thread thread;

    /// Takes the outcome not yet reported (caller holds the mutex).
    std::optional<bool> take(std::string& why) {
        // Both fields are emptied, so one save's outcome is reported at most once.
        why = std::exchange(failure, {});
        return std::exchange(outcome, std::nullopt);
    }

    void run(const std::string& path) {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            // The condition is tested before sleeping, so text or a stop set before the thread
            // gets here is not missed.
            work.wait(lock, [this] { return stop || pending.has_value(); });
            // Tests pending rather than stop: text handed over just before the destructor asks for
            // a stop is still saved, and the thread ends on the next round.
            if (!pending) return;  // stopping, and all saved
            const std::string text = std::move(*pending);
            pending.reset();
            // Set before the mutex is released. Otherwise waitForWrites() could find nothing
            // pending and nothing being saved while the text is still on its way to disk.
            saving = true;
            // The disk work runs unlocked so that flush() can hand over newer text without waiting
            // for it.
            lock.unlock();
            std::string why;
            const bool ok = save(path, text, why);
            lock.lock();
            saving = false;
            outcome = ok;
            failure = ok ? std::string() : std::move(why);
            // Newer text may have arrived during the save; waiters are then left asleep until that
            // is written too.
            if (!pending) done.notify_all();
        }
    }
};

FileSettings::FileSettings(std::string path) : m_path(std::move(path)) {
    load();
    removeStaleTemporaries(m_path);
}

FileSettings::~FileSettings() {
    if (!m_writer) return;
    {
        // Setting stop under the mutex keeps it from falling between the thread's test and its
        // sleep, where the notification would be lost.
        std::lock_guard<std::mutex> lock(m_writer->mutex);
        m_writer->stop = true;
    }
    m_writer->work.notify_one();
    m_writer->thread.join();
    // The thread has been joined, so the Writer can be read without its mutex. This is the last
    // chance to log how the final save went.
    std::string failure;
    if (const std::optional<bool> ok = m_writer->take(failure)) report(*ok, failure);
}

// Returns ok unchanged so that callers can pass it on. Results of fail, fail, ok, ok give one
// warning at the first and one info line at the third.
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
    // The thread gets its own copy of the path and a pointer to the heap-held Writer, so it reads
    // no member of FileSettings. The destructor joins it before the Writer is destroyed.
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
    // Without an unreported outcome the answer is true, so a second call with no flush() in
    // between returns true whatever the first one returned.
    return !ok || report(*ok, failure);
}

// An empty folder gives the bare file name, relative to the working directory; "a" and "a/" give
// the same path.
std::unique_ptr<FileSettings> FileSettings::inFolder(const std::string& folder) {
    std::string path = folder;
    if (!path.empty() && path.back() != '/') path += '/';
    path += kFileName;
    return std::make_unique<FileSettings>(std::move(path));
}

// Keeps out whatever would not survive a save and a load: blanks and control characters, '=' which
// ends the key, and '#' which can start a comment. The cast matters where char is signed: bytes
// from 0x80 up would be negative there and fail the test against 0x20, but as unsigned values they
// are accepted.
bool FileSettings::isValidKey(std::string_view key) {
    if (key.empty() || key.size() > 256) return false;
    for (const char c : key) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f || c == '=' || c == '#') return false;
    }
    return true;
}

// Good lines land in out even when the result is false; load() relies on this to tell a partly
// damaged file from one with nothing usable. Blank and comment lines are skipped but counted, so
// the reported line number matches the file.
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
        // A last line without a newline takes the rest of the text, which ends the loop.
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
        // The whole value must be consumed: "12x" stops early and is refused, as are "+5", which
        // from_chars does not accept, and numbers outside the range of int.
        if (value.empty() || ec != std::errc() || end != value.data() + value.size()) {
            refuse("has a value that is not an integer");
            continue;
        }
        // When a key appears twice, the later line wins.
        out.insert_or_assign(std::string(key), number);
    }
    if (bad > 1) reason += formatString(" (%d bad lines in all)", bad);
    return bad == 0;
}

// The map is sorted, so equal values give identical text. Comments and line order of a loaded file
// are not kept.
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
    FileText file = readWholeFile(m_path, kMaxFileBytes);
    if (file.outcome == FileText::Outcome::Missing) return;  // first run
    if (file.outcome != FileText::Outcome::Read) {
        keepAside(file.reason);
        return;
    }
    if (file.text.empty()) {
        // Never written so (a save always has its header line); nothing in it to keep.
        RS_LOGW(kTag, "settings file \"%s\" is empty: using defaults", m_path.c_str());
        return;
    }
    std::string reason;
    if (parse(file.text, m_values, reason)) return;
    // "A=1" followed by a bare "B" keeps A and copies the file aside; a bare "B" alone leaves the
    // map empty and the whole file is moved aside.
    if (!m_values.empty()) {
        keepCopyAside(file.text, reason);
        return;
    }
    keepAside(reason);
}

std::string FileSettings::asideName() const {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    const std::string base = m_path + ".corrupt-" + stamp;
    std::string target = base;
    // Tries the plain name, then "-2" up to "-999". If all are in use the returned name is too, so
    // a caller has to be ready for an existing file.
    for (int n = 2; exists(target) && n < 1000; ++n) target = base + "-" + std::to_string(n);
    return target;
}

void FileSettings::keepCopyAside(const std::string& text, const std::string& why) {
    // The file stays in place (the next save replaces it with the good lines); the copy keeps
    // what the damaged lines held.
    const std::string copy = asideName();
    if (createWholeFile(copy, text)) {
        m_keptAside = copy;
        RS_LOGW(kTag,
                "settings file \"%s\" is partly damaged (%s): kept its %zu good values and a copy "
                "as \"%s\"",
                m_path.c_str(), why.c_str(), m_values.size(), copy.c_str());
        return;
    }
    // No copy: saving would lose the damaged lines for good, so the file is left as it is.
    m_protectOldFile = true;
    RS_LOGW(kTag,
            "settings file \"%s\" is partly damaged (%s): kept its %zu good values; no copy could "
            "be made (%s), so it is left untouched",
            m_path.c_str(), why.c_str(), m_values.size(), std::strerror(errno));
}

void FileSettings::keepAside(const std::string& why) {
    const std::string target = asideName();
    // Checked again because rename() would silently replace an existing target.
    if (!exists(target) && ::rename(m_path.c_str(), target.c_str()) == 0) {
        m_keptAside = target;
        syncFolderOf(m_path);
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
    // Asking for a key marks it as used even when it has no value, which protects it from being
    // dropped by fitText().
    if (m_used.find(key) == m_used.end()) m_used.emplace(key);
    const auto it = m_values.find(key);
    return it == m_values.end() ? fallback : it->second;
}

void FileSettings::setInt(std::string_view key, int value) {
    // A bad key would not load back as itself: "a=b" set to 5 would be written as "a=b=5" and read
    // as key "a" with the value "b=5". The map is left unchanged.
    if (!isValidKey(key)) {
        RS_LOGW(kTag, "refused settings key \"%.*s\"", static_cast<int>(key.size()), key.data());
        return;
    }
    if (m_used.find(key) == m_used.end()) m_used.emplace(key);
    m_values.insert_or_assign(std::string(key), value);
}

// Dropped keys leave m_values as well as the text, so getInt() gives its fallback for them from
// then on.
bool FileSettings::fitText(std::string& text) {
    if (text.size() <= kMaxFileBytes) return true;
    // Only keys this program never asked for can go, the last in the file first.
    std::size_t size = text.size();
    std::size_t dropped = 0;
    // Walks backwards from end(). erase() returns the element after the erased one, so the
    // decrement at the top of the next round lands on the one before it.
    for (auto it = m_values.end(); it != m_values.begin() && size > kMaxFileBytes;) {
        --it;
        if (m_used.find(it->first) != m_used.end()) continue;
        // Subtracts exactly what serialize() wrote for the entry, so the text need not be rebuilt
        // each time: "ab=10" and its newline take 2 + 2 + 2 = 6 bytes.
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
    // Comes before everything else because a save would replace the only copy of the old contents.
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
            // The earlier outcome is taken under the same lock that hands over the new text, so
            // the result cannot belong to this call's save. It is true when no save has finished
            // since the last report.
            ok = m_writer->take(failure);
            m_writer->pending = std::move(text);
        }
        m_writer->work.notify_one();
        return !ok || report(*ok, failure);
    }
    std::string failure;
    return report(save(m_path, text, failure), failure);
}

// Uses only its arguments, since the Writer thread calls it too; the warning goes back through
// failure instead of being logged here.
bool FileSettings::save(const std::string& path, const std::string& text, std::string& failure) {
    const FileWrite w = writeWholeFile(path, text);
    switch (w.outcome) {
        case FileWrite::Outcome::Written:
            return true;
        case FileWrite::Outcome::Failed:
            failure =
                formatString("cannot save settings to \"%s\" (%s)", path.c_str(), w.reason.c_str());
            return false;
        // The new text is in place, yet this counts as a failure because the folder could not be
        // synced.
        case FileWrite::Outcome::FolderNotSynced:
            failure = formatString("saved settings to \"%s\" but could not sync its folder (%s)",
                                   path.c_str(), w.reason.c_str());
            return false;
    }
    return false;
}

}  // namespace rs
