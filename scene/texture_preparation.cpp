// This file contains the shared texture files of chain preparation: one slot per file, filled once
// outside the table's lock, so that decoding one file never holds up the look-up of another.
#include "scene/texture_preparation.h"

#include <algorithm>
#include <utility>

CTexturePreparation::CTexturePreparation(std::vector<std::u16string> made) : made_(std::move(made)) {}

std::shared_ptr<const platform::PreparedTexture> CTexturePreparation::Prepare(const std::u16string& path)
{
    if (std::find(made_.begin(), made_.end(), path) != made_.end())
        return nullptr;
    std::shared_ptr<Slot> slot;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        std::shared_ptr<Slot>& entry = slots_[path];
        if (!entry)
            entry = std::make_shared<Slot>();
        slot = entry;
    }
    std::call_once(slot->once, [&] { slot->texture = platform::PrepareTextureFromFile(path.c_str()); });
    return std::shared_ptr<const platform::PreparedTexture>(slot, &slot->texture);
}
