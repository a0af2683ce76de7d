// This file contains the defaults every fuzz target adds to its command line: the longest input it
// is given and its dictionary, so that a plain run (the test command's short one, or
// tools/fuzz-all.sh) reaches large inputs and the format's tokens without knowing either. A flag
// already on the command line is kept as it is.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace fuzz
{

// Call from LLVMFuzzerInitialize. `dictionary` may be null for a target without one.
inline void AddDefaultFlags(int* argc, char*** argv, std::size_t maxLength, const char* dictionary)
{
    static std::vector<std::string> added;
    static std::vector<char*> arguments;
    bool hasMaxLength = false, hasDictionary = false;
    for (int i = 1; i < *argc; ++i)
    {
        hasMaxLength |= std::strncmp((*argv)[i], "-max_len=", 9) == 0;
        hasDictionary |= std::strncmp((*argv)[i], "-dict=", 6) == 0;
    }
    if (!hasMaxLength)
        added.push_back("-max_len=" + std::to_string(maxLength));
    if (!hasDictionary && dictionary)
        added.push_back(std::string("-dict=") + dictionary);
    if (added.empty())
        return;
    // Flags go before the corpus folders; libFuzzer reads every argument that starts with '-'.
    arguments.assign(*argv, *argv + *argc);
    for (std::string& flag : added)
        arguments.insert(arguments.begin() + 1, flag.data());
    arguments.push_back(nullptr);
    *argc = static_cast<int>(arguments.size() - 1);
    *argv = arguments.data();
}

} // namespace fuzz
