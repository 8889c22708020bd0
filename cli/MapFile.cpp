#include "cli/MapFile.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "host/posix/Process.h"

namespace {

bool writeText(const std::string& text, const std::string& path) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    return static_cast<bool>(file);
}

/// A new file in the host's temporary folder that no one else holds; nothing when
/// none could be made.
std::optional<std::filesystem::path> newTemporaryFile(const char* ending) {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) return std::nullopt;
    std::random_device device;
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::filesystem::path path = folder / ("tembrel-map-" + std::to_string(device()) + ending);
        // "x": fails rather than take over a file that is already there.
        if (std::FILE* file = std::fopen(path.c_str(), "wx")) {
            std::fclose(file);
            return path;
        }
    }
    return std::nullopt;
}

/// Renders `svg` to the PNG file `path` through a temporary SVG file; the reason when
/// it could not, empty when it did.
std::string renderPng(const std::string& svg, const std::string& path) {
    std::optional<std::filesystem::path> drawing = newTemporaryFile(".svg");
    if (!drawing || !writeText(svg, drawing->string())) return "can't write a temporary SVG file";
    host::ProcessResult run =
        host::runProcess({"rsvg-convert", "-f", "png", "-o", path, drawing->string()}, std::chrono::seconds(60));
    std::error_code ignored;
    std::filesystem::remove(*drawing, ignored);
    if (!run.started) return run.error + " (rsvg-convert comes with the package librsvg2-bin)";
    if (run.timedOut) return "rsvg-convert took more than 60 s";
    if (run.exitStatus == 0) return "";
    std::string reason = run.errorOutput.substr(0, run.errorOutput.find('\n'));
    return "rsvg-convert failed" + (reason.empty() ? std::string() : ": " + reason);
}

}  // namespace

std::optional<MapFormat> mapFormatOf(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".svg") return MapFormat::svg;
    if (extension == ".png") return MapFormat::png;
    return std::nullopt;
}

bool writeMapFile(const std::string& svg, const std::string& path, std::string& error) {
    if (mapFormatOf(path) == MapFormat::png) {
        std::string reason = renderPng(svg, path);
        if (reason.empty()) return true;
        error = "can't write the map to " + path + ": " + reason;
        return false;
    }
    if (writeText(svg, path)) return true;
    error = "can't write the map to " + path;
    return false;
}
