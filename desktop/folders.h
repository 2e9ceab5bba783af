#pragma once

#include <string>

namespace rs::desktop {

bool isDirectory(const std::string& path);

/// The asset folder: `given` (--assets) when not empty, else the assets installed beside the
/// program (`installed`, relative to the program's folder), else the source tree's (`source`,
/// when the build knows it). `tried` is what to name when the folder turns out to be missing.
std::string findAssets(const std::string& given, const std::string& installed,
                       const std::string& source, std::string& tried);

}  // namespace rs::desktop
