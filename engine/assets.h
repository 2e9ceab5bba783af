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
/// A file has come under the root since it was looked for (the page fetches pictures while the
/// game runs): which variants are there is asked of the file system again.
void assetFilesChanged();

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
/// variant when `classVariant` and that file is there, else `name` itself. Whether a variant is
/// there is asked of the file system once and remembered until the asset root is set again
/// (even to the same folder) or the class changes: files put in or taken out of an asset folder
/// in between are not seen.
std::string resolveAsset(const std::string& dir, std::string_view name, bool classVariant = true);
/// Path of the file that stands for a named asset under the asset root.
std::string assetPath(std::string_view name);
/// What an asset is read as. Each kind has a largest file (assetSizeLimit), checked from the
/// file's size before anything is read: a file past it is refused as a damaged one is.
enum class AssetKind { Picture, Font, Particles, Sound, Music };
/// The largest file of a kind that is read, in bytes.
std::uint64_t assetSizeLimit(AssetKind kind);

/// Reads the whole file that stands for a named asset of a kind. False when it cannot be read
/// or is larger than its kind's limit; `why` then says which, for the one line that reports it.
bool readAsset(std::string_view name, AssetKind kind, std::vector<std::uint8_t>& out,
               std::string& why);
/// The same for a file already resolved (a picture's file): its own path, no variant looked for.
std::string assetFilePath(std::string_view file);
bool readAssetFile(std::string_view file, AssetKind kind, std::vector<std::uint8_t>& out,
                   std::string& why);

/// Whether a node scaled by (scaleX, scaleY) squeezes its picture the way the current class
/// squeezes the base pictures: its width over height is nearer the class's squeeze than 1,
/// compared as ratios. A class variant is drawn to undo that squeeze, so it belongs only
/// there; a uniform scale (unscaled, or a press that scales both sides) wants the base. False
/// with no class or a zero scale.
bool drawnWithClassSqueeze(float scaleX, float scaleY);

/// The file a node shows for a picture name: its class variant where the node draws it
/// squeezed as the class does, else the base. Picture sizes and pixels are read by this file
/// (relative to the asset root), so the content size follows the picture actually shown.
class PictureChoice {
public:
    /// Chooses the file for `name` on a node scaled by (scaleX, scaleY).
    void choose(std::string name, float scaleX, float scaleY);
    /// Chooses again for a new scale; true when the file changed. A zero scale (nothing shows)
    /// keeps the choice, so a node that grows from nothing does not switch on the way.
    bool rescale(float scaleX, float scaleY);
    const std::string& name() const { return m_name; }
    const std::string& file() const { return m_file; }
    /// True while the file is the class's variant.
    bool showsVariant() const { return m_file != m_name; }

private:
    std::string m_name;
    std::string m_file;
    bool m_forClass = false;
};

}  // namespace rs
