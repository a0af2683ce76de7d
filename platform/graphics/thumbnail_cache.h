// This file contains the pictures of model files kept in the desktop's shared thumbnail cache
// ($XDG_CACHE_HOME/thumbnails/normal, named by the MD5 of the file's URI, with the URI and the
// file's modification time in the PNG's text chunks), so the program and the file manager draw a
// model once between them. A failed write leaves no file at the cache name, at most a temporary
// one that the next write of that picture replaces.
#pragma once

#include "platform/core/failure.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform
{

// The longer side of a picture of the "normal" size.
constexpr int kThumbnailSide = 128;

// The URI of the model file at `path` (UTF-8, made absolute) as the desktop names it; none for a
// path that cannot be one.
std::optional<std::string> ThumbnailUri(const std::string& path);
// Where the desktop keeps the picture of the model file at `path`; none without a URI or without
// a cache folder (neither XDG_CACHE_HOME nor HOME).
std::optional<std::string> ThumbnailCachePath(const std::string& path);
// The cached picture of the model file at `path` when it was made of the file as it is now (its
// Thumb::URI and Thumb::MTime match); none when there is none, it is stale or it cannot be read.
std::optional<std::string> FreshThumbnailPath(const std::string& path);
// Writes `rgba` (width x height, rows top first, neither side above kThumbnailSide) as the cached
// picture of the model file at `path`, under a temporary name renamed into place. False with
// `failure` set (NotFound for a model file that is not there, WrongFormat for a bad size,
// WriteFailed with the system's words).
bool WriteThumbnail(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
                    Failure& failure);

} // namespace platform
