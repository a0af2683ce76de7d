// This file contains the framework's timer over SDL's performance counter. It keeps only its own
// readings; a counter that goes backwards gives a frame of zero length.
#include "platform/framework/frame_timer.h"

namespace platform
{

void FrameTimer::Start(std::optional<float> constantFrameTime)
{
    constant_ = constantFrameTime;
    last_ = SDL_GetPerformanceCounter();
    time_ = 0.0;
    elapsed_ = 0.f;
    paused_ = false;
}

void FrameTimer::Advance()
{
    const Uint64 now = SDL_GetPerformanceCounter();
    double seconds =
        now > last_ ? static_cast<double>(now - last_) / static_cast<double>(SDL_GetPerformanceFrequency())
                    : 0.0;
    last_ = now;
    if (constant_)
        seconds = *constant_;
    if (paused_)
        seconds = 0.0;
    time_ += seconds;
    elapsed_ = static_cast<float>(seconds);
}

void FrameTimer::SkipTime()
{
    last_ = SDL_GetPerformanceCounter();
}

void FrameTimer::SetPaused(bool paused)
{
    paused_ = paused;
}

} // namespace platform
