#include "engine/assets.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace rs {

namespace {

std::string& root() {
    static std::string dir;
    return dir;
}

}  // namespace

void setAssetRoot(std::string dir) {
    root() = std::move(dir);
}

const std::string& assetRoot() {
    return root();
}

std::string assetPath(std::string_view name) {
    if (root().empty()) return std::string(name);
    std::string path = root();
    if (path.back() != '/') path += '/';
    path += name;
    return path;
}

bool readAsset(std::string_view name, std::vector<std::uint8_t>& out) {
    const std::string path = assetPath(name);
    // Non-blocking open, so that a FIFO in an asset's place cannot hang the frame; only a
    // regular file is an asset.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // Whole blocks: a byte at a time through a stream buffer costs start-up milliseconds.
    out.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    for (;;) {
        if (got == out.size()) out.resize(out.size() + 4096);  // the file may have grown
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    out.resize(got);
    return true;
}

}  // namespace rs
