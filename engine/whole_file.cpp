#include "engine/whole_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace rs {
namespace {

constexpr int kMaxLinkHops = 40;

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool writeAll(int fd, std::string_view data) {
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

/// The file a write replaces: `path` itself, or the file its symbolic links lead to (the links
/// stay). Empty when the links go round in a loop.
std::string writeTarget(const std::string& path) {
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

std::string temporaryPrefix(const std::string& target) {
    return target + ".tmp";
}

/// A new file of our own beside `target`: O_EXCL never opens an existing file and O_NOFOLLOW
/// never goes through a link, so a name taken by anything is skipped.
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

FileWrite failed(std::string reason) {
    return FileWrite{FileWrite::Outcome::Failed, std::move(reason)};
}

}  // namespace

namespace {

// Into a std::string or a byte vector: a settings file is text, an asset is handed on as bytes,
// and a copy from one to the other of a picture of tens of MiB is not worth it.
template <class Bytes>
FileRead readInto(const std::string& path, std::size_t maxBytes, Bytes& out) {
    FileRead read;
    out.clear();
    // Non-blocking: a FIFO (or a device) in the file's place must not hang the caller.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        read.outcome = errno == ENOENT ? FileRead::Outcome::Missing : FileRead::Outcome::Failed;
        read.reason = std::strerror(errno);
        // A socket cannot be opened at all: it is still no file to read.
        struct stat st;
        if (read.outcome == FileRead::Outcome::Failed && ::stat(path.c_str(), &st) == 0 &&
            !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
            read.outcome = FileRead::Outcome::NotAFile;
            read.reason = "not a regular file";
        }
        return read;
    }
    const auto refuse = [&read, &out](FileRead::Outcome outcome, std::string reason) {
        read.outcome = outcome;
        read.reason = std::move(reason);
        out.clear();
    };
    read.outcome = FileRead::Outcome::Read;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        refuse(FileRead::Outcome::Failed, std::strerror(errno));
    } else if (!S_ISREG(st.st_mode)) {
        refuse(FileRead::Outcome::NotAFile, "not a regular file");
    } else if (read.toldSize = static_cast<std::uint64_t>(st.st_size); read.toldSize > maxBytes) {
        refuse(FileRead::Outcome::TooLarge, "too large");
    } else {
        // Whole blocks of the told size: a little at a time costs start-up milliseconds.
        out.resize(static_cast<std::size_t>(read.toldSize));
        std::size_t got = 0;
        for (;;) {
            if (got == out.size()) {
                // The file has grown since, or tells no size (as some system files do): read
                // on, but never past the bytes allowed.
                if (got > maxBytes) {
                    refuse(FileRead::Outcome::TooLarge, "too large");
                    break;
                }
                out.resize(std::min(got + 65536, maxBytes + 1));
            }
            const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
            if (n < 0) {
                if (errno == EINTR) continue;
                refuse(FileRead::Outcome::Failed, std::strerror(errno));
                break;
            }
            if (n == 0) {
                out.resize(got);
                break;
            }
            got += static_cast<std::size_t>(n);
        }
    }
    ::close(fd);
    return read;
}

}  // namespace

FileText readWholeFile(const std::string& path, std::size_t maxBytes) {
    FileText file;
    static_cast<FileRead&>(file) = readInto(path, maxBytes, file.text);
    return file;
}

FileRead readWholeFile(const std::string& path, std::size_t maxBytes,
                       std::vector<std::uint8_t>& out) {
    return readInto(path, maxBytes, out);
}

FileWrite writeWholeFile(const std::string& path, std::string_view text) {
    const std::string target = writeTarget(path);
    if (target.empty()) return failed("its links go round in a loop");
    struct stat st;
    if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        return failed("not a regular file");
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
        return failed(std::string(step) + ": " + std::strerror(savedErrno));
    }
    if (!syncFolderOf(target)) {
        return FileWrite{FileWrite::Outcome::FolderNotSynced, std::strerror(errno)};
    }
    return FileWrite{FileWrite::Outcome::Written, {}};
}

bool createWholeFile(const std::string& path, std::string_view text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
    int savedErrno = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) ::unlink(path.c_str());
    errno = savedErrno;
    return ok;
}

bool syncFolderOf(const std::string& path) {
    const int fd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    const int savedErrno = errno;
    ::close(fd);
    errno = savedErrno;
    return ok;
}

void removeStaleTemporaries(const std::string& path) {
    const std::string target = writeTarget(path);
    if (target.empty()) return;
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

}  // namespace rs
