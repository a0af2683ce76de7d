// This file contains the thumbnail cache. libpng encodes the pixels in memory and the two text
// chunks are put after the header chunk here, as the desktop's readers expect them before the
// pixels; a cached file is judged by those chunks alone, read without decoding its pixels.
#include "platform/graphics/thumbnail_cache.h"

#include <glib.h> // for: the desktop's own URI escaping and MD5, so the names agree with theirs
#include <png.h>
#include <zlib.h> // for: the CRC of the text chunks

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace platform
{

namespace
{

// WriteThumbnail stores these two keys and FreshThumbnailPath looks for them, so changing either
// text makes every picture cached before it count as stale.
constexpr char kUriKey[] = "Thumb::URI";
constexpr char kMTimeKey[] = "Thumb::MTime";
constexpr std::size_t kSignatureSize = 8;
// A thumbnail's text chunks come before its pixels: reading that far is enough.
constexpr std::size_t kMostHeaderBytes = 64 * 1024;

// Empty when stat fails or the path leads to something other than a regular file, such as a
// folder. The callers take either as having no thumbnail.
std::optional<long long> ModificationTime(const std::string& path)
{
    struct stat status
    {
    };
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    // The fraction of a second is dropped, as the cached text holds whole seconds and is compared
    // as a string.
    return static_cast<long long>(status.st_mtim.tv_sec);
}

// The highest byte goes first, by shifts of 24, 16, 8 and 0: a value of 13 becomes 0, 0, 0, 13.
void PutBigEndian(std::uint8_t* bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

std::uint32_t ReadBigEndian(const std::uint8_t* bytes)
{
    // Each byte is widened before its shift, since a plain int could not hold a first byte of 0x80
    // or more shifted by 24.
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
           (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
}

std::vector<std::uint8_t> TextChunk(const std::string& key, const std::string& value)
{
    // Its length, its type, the key, a NUL and the value, and the CRC of the type and data.
    const std::size_t dataSize = key.size() + 1 + value.size();
    // The zero fill also supplies the NUL between key and value, which no later line writes.
    // "Thumb::MTime" with a ten-digit time has 12 + 1 + 10 = 23 bytes of data and makes a chunk of
    // 35.
    std::vector<std::uint8_t> chunk(4 + 4 + dataSize + 4, 0);
    std::uint8_t* const type = chunk.data() + 4;
    std::uint8_t* const data = type + 4;
    PutBigEndian(chunk.data(), static_cast<std::uint32_t>(dataSize));
    std::memcpy(type, "tEXt", 4);
    std::memcpy(data, key.data(), key.size());
    if (!value.empty())
        std::memcpy(data + key.size() + 1, value.data(), value.size());
    // The sum starts at the type and not at the length, hence the 4 bytes added to the data size.
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), type, static_cast<uInt>(dataSize + 4));
    PutBigEndian(data + dataSize, static_cast<std::uint32_t>(crc));
    return chunk;
}

// The values of the text chunks before the pixels of the PNG in `bytes`; empty for none or for
// bytes that are no PNG.
std::vector<std::pair<std::string, std::string>> TextChunks(const std::vector<std::uint8_t>& bytes)
{
    static const std::uint8_t kSignature[kSignatureSize] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::pair<std::string, std::string>> texts;
    if (bytes.size() < kSignatureSize || std::memcmp(bytes.data(), kSignature, kSignatureSize) != 0)
        return texts;
    std::size_t at = kSignatureSize;
    // A chunk takes at least 12 bytes: 4 each for length, type and CRC. The subtraction cannot
    // wrap, because `at` moves only past chunks found to lie wholly within the bytes.
    while (bytes.size() - at >= 12)
    {
        const std::uint32_t length = ReadBigEndian(bytes.data() + at);
        const std::string type(reinterpret_cast<const char*>(bytes.data() + at + 4), 4);
        // A chunk that the end of the bytes cuts off stops the walk, and the texts found before it
        // are still returned. This is also how a header longer than the part read ends.
        if (length > bytes.size() - at - 12 || type == "IDAT" || type == "IEND")
            break;
        if (type == "tEXt")
        {
            const char* data = reinterpret_cast<const char*>(bytes.data() + at + 8);
            const std::string text(data, length);
            const std::size_t separator = text.find('\0');
            // A text without a NUL has no key to tell from its value and is passed over.
            if (separator != std::string::npos)
                texts.emplace_back(text.substr(0, separator), text.substr(separator + 1));
        }
        at += 12 + length;
    }
    return texts;
}

} // namespace

std::optional<std::string> ThumbnailUri(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error)
        return std::nullopt;
    gchar* uri = g_filename_to_uri(absolute.lexically_normal().c_str(), nullptr, nullptr);
    if (!uri)
        return std::nullopt;
    std::string result(uri);
    g_free(uri);
    return result;
}

std::optional<std::string> ThumbnailCachePath(const std::string& path)
{
    const std::optional<std::string> uri = ThumbnailUri(path);
    if (!uri)
        return std::nullopt;
    std::string cache;
    // A variable that is unset, empty or relative is passed over: first for the home folder, then
    // for no cache path at all.
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && xdg[0] == '/')
        cache = xdg;
    else if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        cache = std::string(home) + "/.cache";
    else
        return std::nullopt;
    // The -1 has GLib measure the string up to its NUL. The digest is GLib's memory, so it is
    // copied before it is freed.
    gchar* digest = g_compute_checksum_for_string(G_CHECKSUM_MD5, uri->c_str(), -1);
    const std::string name(digest);
    g_free(digest);
    return cache + "/thumbnails/normal/" + name + ".png";
}

// A cached picture counts as fresh only when it names this very URI and the file's present
// modification time. Any difference in time, even to an older one, makes it stale.
std::optional<std::string> FreshThumbnailPath(const std::string& path)
{
    const std::optional<std::string> uri = ThumbnailUri(path);
    const std::optional<std::string> cached = ThumbnailCachePath(path);
    const std::optional<long long> modified = ModificationTime(path);
    if (!uri || !cached || !modified)
        return std::nullopt;
    std::ifstream in(*cached, std::ios::binary);
    std::vector<std::uint8_t> bytes(kMostHeaderBytes);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A cache file that is missing or cannot be read gives a count of 0, so no texts are found and
    // the answer is empty.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    bool uriMatches = false;
    bool timeMatches = false;
    for (const auto& [key, value] : TextChunks(bytes))
    {
        if (key == kUriKey)
            uriMatches = value == *uri;
        else if (key == kMTimeKey)
            timeMatches = value == std::to_string(*modified);
    }
    if (!uriMatches || !timeMatches)
        return std::nullopt;
    return cached;
}

bool WriteThumbnail(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
                    platform::Failure& failure)
{
    // The encoder is given no buffer size, so the length must be exact here: 100 x 50 pixels need
    // 20000 bytes.
    if (width < 1 || height < 1 || width > kThumbnailSide || height > kThumbnailSide ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
    {
        failure = {platform::FailureKind::WrongFormat,
                   "no picture of at most " + std::to_string(kThumbnailSide) +
                       " pixels a side to keep: " + std::to_string(width) + " x " + std::to_string(height)};
        return false;
    }
    const std::optional<long long> modified = ModificationTime(path);
    const std::optional<std::string> uri = ThumbnailUri(path);
    const std::optional<std::string> cached = ThumbnailCachePath(path);
    if (!modified || !uri || !cached)
    {
        failure = {platform::FailureKind::NotFound,
                   "no picture is kept of " + path + ": the file is not there"};
        return false;
    }

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    std::vector<std::uint8_t> encoded;
    // The first call has no buffer and only reports the size needed; the second encodes into a
    // buffer of that size. The order of the `||` keeps the resize from running after a failed
    // first call. The row stride of 0 means rows without padding.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr) ||
        (encoded.resize(size),
         !png_image_write_to_memory(&image, encoded.data(), &size, 0, rgba.data(), 0, nullptr)))
    {
        failure = {platform::FailureKind::OutOfMemory, "the picture of " + path + " could not be encoded"};
        return false;
    }
    encoded.resize(size);
    // The signature and the header chunk (13 bytes of data) come first; the texts follow them.
    const std::size_t afterHeader = kSignatureSize + 12 + 13;
    std::vector<std::uint8_t> texts = TextChunk(kUriKey, *uri);
    const std::vector<std::uint8_t> time = TextChunk(kMTimeKey, std::to_string(*modified));
    texts.insert(texts.end(), time.begin(), time.end());
    // The offset is 33: 8 bytes of signature, 12 around the header chunk and 13 of its data.
    // Placed after the pixels, the texts would never be found, as TextChunks stops at the first
    // IDAT.
    encoded.insert(encoded.begin() + static_cast<std::ptrdiff_t>(afterHeader), texts.begin(), texts.end());

    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(*cached).parent_path();
    // The error is not looked at, since a folder that could not be made shows itself when the file
    // in it cannot be created.
    std::filesystem::create_directories(folder, error);
    // The desktop keeps its thumbnails private to the user.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
    // The temporary file lies in the same folder so that the rename stays within one file system
    // and replaces the old picture in one step; a reader finds the old one or the whole new one.
    // The process id keeps two programs from writing to the same temporary file.
    const std::string temporary = *cached + "." + std::to_string(getpid()) + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file)
    {
        failure = {platform::FailureKind::WriteFailed,
                   "cannot create " + temporary + ": " + std::strerror(errno)};
        return false;
    }
    // The desktop keeps each picture readable by its user alone.
    std::filesystem::permissions(
        temporary, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, error);
    const bool written = std::fwrite(encoded.data(), 1, encoded.size(), file) == encoded.size();
    // Kept at once, because fclose may change errno before the report is made.
    const int writeError = errno;
    const bool closed = std::fclose(file) == 0;
    // Closing flushes what is still buffered, so a full disk may show only there. The rename comes
    // last and runs only when both steps succeeded, which leaves an earlier cached picture in
    // place after a failure.
    if (!written || !closed || std::rename(temporary.c_str(), cached->c_str()) != 0)
    {
        failure = {platform::FailureKind::WriteFailed,
                   "cannot write " + *cached + ": " + std::strerror(written ? errno : writeError)};
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace platform
