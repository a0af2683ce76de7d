// This file contains CTexturePreparation: the texture files of a chain's materials, read and
// decoded on the worker threads that prepare its models, each file once however many of the models
// use it, so that the device's thread only makes the textures. A file the resource cache already
// holds a texture of is not read again.
#pragma once

#include "platform/graphics/texture_image.h"

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

class CTexturePreparation
{
public:
    // `made`: the files whose textures the device's thread will find in the resource cache.
    explicit CTexturePreparation(std::vector<std::u16string> made);
    CTexturePreparation(const CTexturePreparation&) = delete;
    CTexturePreparation& operator=(const CTexturePreparation&) = delete;

    // The file at `path` read and decoded, on any thread; null when the cache holds its texture. A
    // thread asking for a file another is decoding waits for it and shares the result.
    std::shared_ptr<const platform::PreparedTexture> Prepare(const std::u16string& path);

private:
    struct Slot
    {
        std::once_flag once;
        platform::PreparedTexture texture;
    };

    const std::vector<std::u16string> made_;
    std::mutex mutex_;
    std::unordered_map<std::u16string, std::shared_ptr<Slot>> slots_;
};
