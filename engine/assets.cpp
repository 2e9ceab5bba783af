#include "engine/assets.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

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
    // A regular file is read in whole blocks: a byte at a time through a stream buffer costs
    // start-up milliseconds over the pictures.
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> file(std::fopen(path.c_str(), "rb"));
    if (!file) return false;
    struct stat st;
    if (::fstat(::fileno(file.get()), &st) == 0 && S_ISREG(st.st_mode)) {
        out.resize(static_cast<std::size_t>(st.st_size));
        std::size_t got = std::fread(out.data(), 1, out.size(), file.get());
        // The file may have grown since: read on to its real end.
        std::uint8_t more[4096];
        while (got == out.size()) {
            const std::size_t n = std::fread(more, 1, sizeof more, file.get());
            if (n == 0) break;
            out.insert(out.end(), more, more + n);
            got += n;
        }
        out.resize(got);
        return std::ferror(file.get()) == 0;
    }
    file.reset();
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace rs
