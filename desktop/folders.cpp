/*
 * Tells whether a path is a directory and picks the asset folder: the given one unchecked, then
 * the installed one if it exists, then the source tree's.
 */
#include "desktop/folders.h"

#include <SDL.h>
#include <sys/stat.h>

#include <filesystem>

namespace rs::desktop {
namespace {

/// The folder of the program itself, with a trailing slash; empty when unknown.
std::string programFolder() {
    char* base = SDL_GetBasePath();
    if (base == nullptr) return {};
    std::string dir = base;
    // SDL allocated the string, so SDL frees it, after the copy.
    SDL_free(base);
    return dir;
}

}  // namespace

bool isDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string findAssets(const std::string& given, const std::string& installed,
                       const std::string& source, std::string& tried) {
    if (!given.empty()) {
        tried = given;
        return given;
    }
    const std::string here = programFolder();
    if (!here.empty()) {
        const std::string beside = here + installed;
        // Normalising works on the text alone: "/opt/bin/" with "../share" gives "/opt/share".
        if (isDirectory(beside)) return std::filesystem::path(beside).lexically_normal();
        tried = beside;
    }
    if (!source.empty()) {
        // The inner quotes fit a message that puts its own quotes around `tried`.
        tried = tried.empty() ? source : tried + "\" or \"" + source;
        return source;
    }
    return here + installed;
}

}  // namespace rs::desktop
