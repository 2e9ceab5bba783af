#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/geometry.h"

namespace rs {

/// The folder that asset names are relative to.
void setAssetRoot(std::string dir);
const std::string& assetRoot();

/// A screen shape that assets can be drawn for: an aspect ratio, width over height, in portrait.
/// Its variants live in the folder of its name under the asset root ("9x16/Ball_1.png").
struct ShapeClass {
    std::string_view name;
    int width;
    int height;
};

/// The shapes assets are drawn for, widest first.
std::span<const ShapeClass> shapeClasses();
/// The class nearest to a visible size's aspect ratio (by ratio, not difference); empty for an
/// empty size.
std::string_view shapeClassFor(Size visible);
/// Fixes the class whose variants assets are read from; empty: base assets only.
void setShapeClass(std::string_view name);
const std::string& shapeClass();

/// The name, relative to `dir`, of the file that stands for asset `name`: the current class's
/// variant when that file is there, else `name` itself.
std::string resolveAsset(const std::string& dir, std::string_view name);
/// Path of the file that stands for a named asset under the asset root.
std::string assetPath(std::string_view name);
/// Reads the whole file that stands for a named asset; false when it cannot be read.
bool readAsset(std::string_view name, std::vector<std::uint8_t>& out);

}  // namespace rs
