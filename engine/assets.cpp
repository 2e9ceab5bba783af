#include "engine/assets.h"

#include <fstream>
#include <iterator>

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
    std::ifstream in(assetPath(name), std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace rs
