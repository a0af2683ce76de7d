// This file contains the framework's timer: the time since the loop began and the time each frame
// took, in seconds, from SDL's performance counter or, with a constant frame time, advanced by that
// constant each frame. While paused, time stands still and frames take no time. Nothing here fails.
#pragma once

#include <SDL.h>

#include <optional>

namespace platform
{

class FrameTimer
{
public:
    // Starts over at time 0; `constantFrameTime` fixes every frame's duration.
    void Start(std::optional<float> constantFrameTime);
    // Moves to the next frame and returns its time and elapsed time.
    void Advance();
    // The time since the last frame is dropped: the next frame's elapsed time counts from now.
    void SkipTime();
    void SetPaused(bool paused);
    bool IsPaused() const { return paused_; }
    double Time() const { return time_; }
    float Elapsed() const { return elapsed_; }

private:
    std::optional<float> constant_;
    Uint64 last_ = 0;
    double time_ = 0.0;
    float elapsed_ = 0.f;
    bool paused_ = false;
};

} // namespace platform
