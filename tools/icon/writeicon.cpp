// writeicon DIR SIZE...: writes the program's icon as the desktop's icon theme wants it, under DIR:
// hicolor/NxN/apps/viveruzi.png for each SIZE N, each drawn at its own size from the icon's shapes
// (not scaled from another picture), and hicolor/scalable/apps/viveruzi.svg with the same shapes
// as a vector picture.
// Exit status 0 when every file was written; 1 with a message otherwise, in which case the file
// that failed is not left behind.
#include "platform/win32/program_icon.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

namespace
{

// Larger icons than this are no icons; the limit also keeps a mistyped size from filling the disk.
constexpr int kLargestSize = 1024;

bool MakeFolder(const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return !error;
}

bool WritePng(const std::filesystem::path& file, int size)
{
    SDL_Surface* picture = platform::DrawProgramIcon(size);
    const bool written = picture != nullptr && stbi_write_png(file.c_str(), picture->w, picture->h, 4,
                                                              picture->pixels, picture->pitch) != 0;
    SDL_FreeSurface(picture);
    return written;
}

std::string Hex(const platform::IconColour& colour)
{
    const auto byte = [](float value) { return static_cast<unsigned>(value * 255.f + 0.5f); };
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", byte(colour.r), byte(colour.g), byte(colour.b));
    return text;
}

void WriteCircle(std::ostream& out, const platform::IconCircle& circle, const std::string& fill)
{
    out << "  <circle cx=\"" << circle.cx << "\" cy=\"" << circle.cy << "\" r=\"" << circle.radius
        << "\" fill=\"" << fill << "\"/>\n";
}

std::string SvgText()
{
    const platform::ProgramIconShapes& shapes = platform::ProgramIconDesign();
    std::ostringstream out;
    out.precision(5);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << platform::kProgramIconSize
        << "\" height=\"" << platform::kProgramIconSize << "\" viewBox=\"0 0 " << platform::kProgramIconSize
        << ' ' << platform::kProgramIconSize << "\">\n"
        << "  <defs>\n"
        << "    <linearGradient id=\"shade\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" y1=\"0\" x2=\"0\" "
           "y2=\""
        << platform::kProgramIconSize << "\">\n"
        << "      <stop offset=\"0\" stop-color=\"" << Hex(shapes.discTop) << "\"/>\n"
        << "      <stop offset=\"1\" stop-color=\"" << Hex(shapes.discBottom) << "\"/>\n"
        << "    </linearGradient>\n"
        << "  </defs>\n";
    WriteCircle(out, shapes.disc, "url(#shade)");
    for (const platform::IconCircle& light : shapes.lights)
        WriteCircle(out, light, Hex(shapes.light));
    out << "</svg>\n";
    return out.str();
}

bool WriteSvg(const std::filesystem::path& file)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << SvgText();
    out.close();
    return static_cast<bool>(out);
}

// Writes one file of the theme with `write`; a file that could not be written is removed.
template <class Writer>
bool WriteThemeFile(const std::filesystem::path& folder, const char* name, Writer write)
{
    const std::filesystem::path file = folder / name;
    if (MakeFolder(folder) && write(file))
        return true;
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    std::fprintf(stderr, "writeicon: cannot write %s\n", file.c_str());
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: writeicon DIR SIZE...\n");
        return 2;
    }
    const std::filesystem::path theme = std::filesystem::path(argv[1]) / "hicolor";
    for (int i = 2; i < argc; ++i)
    {
        const std::string_view text = argv[i];
        int size = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
        if (error != std::errc() || end != text.data() + text.size() || size <= 0 || size > kLargestSize)
        {
            std::fprintf(stderr, "writeicon: '%s' is not a size from 1 to %d pixels\n", argv[i],
                         kLargestSize);
            return 2;
        }
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        if (!WriteThemeFile(theme / name / "apps", "viveruzi.png",
                            [size](const std::filesystem::path& file) { return WritePng(file, size); }))
            return 1;
    }
    return WriteThemeFile(theme / "scalable" / "apps", "viveruzi.svg", WriteSvg) ? 0 : 1;
}
