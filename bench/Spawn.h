// Runs a peer program for a benchmark, quietly, and waits for it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

/// What a program's run took, in seconds: from start to end, and of processor time
/// (user and system) in the program itself.
struct RunTimes {
    double wall;
    double processor;
};

/// Runs `arguments` (the program looked up on PATH) with standard input from `input`
/// (/dev/null when empty) and its output discarded. Nothing when it did not exit
/// with status 0.
std::optional<RunTimes> runQuietly(const std::vector<std::string>& arguments, const std::filesystem::path& input = {});
