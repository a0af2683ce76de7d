// This file contains CChainPreparation, which reads, parses and builds the models of a chain on
// worker threads while the device's thread makes the device objects of the models before them. The
// models are handed out in chain order, so the ring is made exactly as one thread would make it;
// the workers never touch the device, the book or the scene's tables.
#pragma once

#include "platform/xfile/d3dx_mesh.h"

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CChainPreparation
{
public:
    // Starts preparing the models at `paths` (UTF-8) on `workers` threads, a few models ahead of
    // the one taken last, so that large models do not all wait in memory at once. With 0 workers
    // (or when no thread can be started) each model is prepared when it is taken.
    CChainPreparation(std::vector<std::string> paths, int workers);
    // Waits for the workers.
    ~CChainPreparation();
    CChainPreparation(const CChainPreparation&) = delete;
    CChainPreparation& operator=(const CChainPreparation&) = delete;

    // The prepared model `index`, waiting for it if need be; each index is taken once, in order.
    platform::PreparedMesh Take(std::size_t index);

    // The number of workers a chain of `models` models gets on this machine.
    static int WorkersFor(std::size_t models);

private:
    void Work();

    std::vector<std::string> paths_;
    std::vector<platform::PreparedMesh> prepared_;
    std::vector<bool> ready_;
    std::size_t next_ = 0;  // the next model a worker starts
    std::size_t taken_ = 0; // the models handed out so far
    std::size_t ahead_ = 0; // how far beyond the models taken the workers may go
    bool stopping_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::thread> workers_;
};
