// This file contains the running of one model load in a child process, for the tests of hostile
// files: the child loads the file as the viewer does (adjacency included) under an address-space
// limit, and the parent reads back whether it loaded, the failure's kind and reason, the elapsed
// time and the peak memory. A load that blocks or runs away cannot take the test run with it: the parent ends
// the child after a generous guard and reports that, which is a failure of the case, not a timing.
#pragma once

#include "platform/core/load_budget.h"
#include "platform/core/load_limits.h"
#include "platform/xfile/xmesh_builder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define TEST_UNDER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TEST_UNDER_ADDRESS_SANITIZER 1
#endif
#endif

namespace test
{

// The address space a child may take: well above what any refused file should cost, and below
// what the unbounded loads of such files took. AddressSanitizer reserves terabytes of shadow,
// so the limit is left off under it.
constexpr rlim_t kChildAddressSpace = rlim_t{2} << 30;

struct ChildLoad
{
    bool ended = false;  // the child ended by itself within the guard
    bool loaded = false; // LoadXMeshFile returned true
    std::uint32_t triangles = 0;
    platform::FailureKind kind = platform::FailureKind::None;
    std::string reason;
    double seconds = 0;
    long peakKilobytes = 0;
};

// A load as the child runs it: true with the mesh, or false with the failure.
using ChildLoadFunction = std::function<bool(platform::XMesh& mesh, platform::Failure& failure)>;

// Runs `load` in a child under `addressSpace` and reads back what it gave.
inline ChildLoad RunLoadInChild(const ChildLoadFunction& load, std::chrono::seconds guard,
                                rlim_t addressSpace = kChildAddressSpace)
{
    ChildLoad result;
    int channel[2];
    if (::pipe(channel) != 0)
    {
        ADD_FAILURE() << "no pipe";
        return result;
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::close(channel[0]);
#ifndef TEST_UNDER_ADDRESS_SANITIZER
        const rlimit limit{addressSpace, addressSpace};
        ::setrlimit(RLIMIT_AS, &limit);
#else
        (void)addressSpace;
#endif
        platform::XMesh mesh;
        platform::Failure failure;
        const bool loaded = load(mesh, failure);
        const std::string message = (loaded ? "1 " + std::to_string(mesh.TriangleCount()) : "0 0") + " " +
                                    std::to_string(static_cast<int>(failure.kind)) + " " + failure.reason;
        const ssize_t written = ::write(channel[1], message.data(), message.size());
        ::_exit(written == static_cast<ssize_t>(message.size()) ? 0 : 1);
    }
    ::close(channel[1]);
    int status = 0;
    rusage usage{};
    while (::wait4(child, &status, WNOHANG, &usage) == 0)
    {
        if (std::chrono::steady_clock::now() - start > guard)
        {
            ::kill(child, SIGKILL);
            ::wait4(child, &status, 0, &usage);
            ::close(channel[0]);
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.peakKilobytes = usage.ru_maxrss;
    std::string message;
    char buffer[4096];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, static_cast<std::size_t>(got));
    ::close(channel[0]);
    result.ended = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!result.ended)
    {
        result.reason = "the child died (status " + std::to_string(status) + ")";
        return result;
    }
    const std::size_t first = message.find(' '), second = message.find(' ', first + 1),
                      third = message.find(' ', second + 1);
    result.loaded = message.compare(0, 1, "1") == 0;
    result.triangles = static_cast<std::uint32_t>(std::stoul(message.substr(first + 1, second - first - 1)));
    result.kind =
        static_cast<platform::FailureKind>(std::stoi(message.substr(second + 1, third - second - 1)));
    result.reason = message.substr(third + 1);
    return result;
}

// Loads the .x file at `path` in a child as the viewer loads a model alone: with adjacency, within
// a model's budget.
inline ChildLoad LoadInChild(const std::string& path, std::chrono::seconds guard = std::chrono::seconds(120),
                             rlim_t addressSpace = kChildAddressSpace)
{
    return RunLoadInChild(
        [&](platform::XMesh& mesh, platform::Failure& failure)
        {
            platform::LoadBudget budget(platform::kMaxModelLoadBytes, platform::kMaxLoadSteps);
            const platform::LoadBudgetScope scope(budget);
            return platform::LoadXMeshFile(path, mesh, failure, true);
        },
        guard, addressSpace);
}

} // namespace test
