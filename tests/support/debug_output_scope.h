// This file contains VIVERUZI_DEBUG set for the life of a scope, for tests that read the debug
// output back; the setting from before it comes back when it ends.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace test
{

class DebugOutputScope
{
public:
    DebugOutputScope()
    {
        if (const char* debug = std::getenv("VIVERUZI_DEBUG"))
            saved_ = debug;
        ::setenv("VIVERUZI_DEBUG", "1", 1);
    }
    ~DebugOutputScope()
    {
        if (saved_)
            ::setenv("VIVERUZI_DEBUG", saved_->c_str(), 1);
        else
            ::unsetenv("VIVERUZI_DEBUG");
    }
    DebugOutputScope(const DebugOutputScope&) = delete;
    DebugOutputScope& operator=(const DebugOutputScope&) = delete;

private:
    std::optional<std::string> saved_;
};

} // namespace test
