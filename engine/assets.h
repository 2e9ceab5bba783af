#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rs {

/// The folder that asset names are relative to.
void setAssetRoot(std::string dir);
const std::string& assetRoot();
/// Path of a named asset file under the asset root.
std::string assetPath(std::string_view name);
/// Reads a whole asset file; false when it cannot be read.
bool readAsset(std::string_view name, std::vector<std::uint8_t>& out);

}  // namespace rs
