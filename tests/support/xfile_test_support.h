// This file contains what the .x tests share: loading a mesh from text held in the test, a writer
// of binary-token files, MSZIP compression of a file's body, and reading test data files. Helpers
// only build bytes in memory; a zlib failure fails the test that asked for it.
#pragma once

#include "platform/xfile/xmesh_builder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace test
{

inline std::string DataPath(const std::string& name)
{
    return std::string(VIVERUZI_TEST_DATA) + "/xfile/" + name;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Loads `bytes`; on failure `failure` holds why.
inline bool Load(const std::string& bytes, platform::XMesh& mesh, platform::Failure& failure)
{
    return platform::LoadXMesh(std::span<const char>(bytes.data(), bytes.size()), mesh, failure);
}

// Loads a text file made of the standard header and `body`, expecting success.
inline platform::XMesh LoadText(const std::string& body, const char* floats = "0032")
{
    platform::XMesh mesh;
    platform::Failure failure;
    EXPECT_TRUE(Load(std::string("xof 0303txt ") + floats + "\n" + body, mesh, failure)) << failure.reason;
    return mesh;
}

// Binary-token writer: names, lists and punctuation, as exporters write them.
class BinaryWriter
{
public:
    explicit BinaryWriter(const char* floats = "0032") : bytes_(std::string("xof 0303bin ") + floats) {}

    BinaryWriter& Word(std::uint16_t v) { return Raw(&v, 2); }
    BinaryWriter& Dword(std::uint32_t v) { return Raw(&v, 4); }
    BinaryWriter& Name(const std::string& name)
    {
        Word(1).Dword(static_cast<std::uint32_t>(name.size()));
        bytes_ += name;
        return *this;
    }
    BinaryWriter& String(const std::string& text)
    {
        Word(2).Dword(static_cast<std::uint32_t>(text.size()));
        bytes_ += text;
        return Word(20);
    }
    BinaryWriter& Open() { return Word(10); }
    BinaryWriter& Close() { return Word(11); }
    BinaryWriter& Integers(std::initializer_list<std::uint32_t> values)
    {
        return Integers(std::vector<std::uint32_t>(values));
    }
    BinaryWriter& Integers(const std::vector<std::uint32_t>& values)
    {
        Word(6).Dword(static_cast<std::uint32_t>(values.size()));
        return Raw(values.data(), values.size() * 4);
    }
    BinaryWriter& Floats(std::initializer_list<float> values)
    {
        Word(7).Dword(static_cast<std::uint32_t>(values.size()));
        for (float f : values)
            Raw(&f, 4);
        return *this;
    }
    BinaryWriter& Floats(const std::vector<float>& values)
    {
        Word(7).Dword(static_cast<std::uint32_t>(values.size()));
        return Raw(values.data(), values.size() * 4);
    }
    BinaryWriter& Doubles(std::initializer_list<double> values)
    {
        Word(7).Dword(static_cast<std::uint32_t>(values.size()));
        for (double d : values)
            Raw(&d, 8);
        return *this;
    }
    const std::string& Bytes() const { return bytes_; }

private:
    BinaryWriter& Raw(const void* data, std::size_t size)
    {
        bytes_.append(static_cast<const char*>(data), size);
        return *this;
    }
    std::string bytes_;
};

// The file with its body compressed in MSZIP blocks of at most `blockSize` bytes: format "tzip"
// for a text file and "bzip" for a binary one.
inline std::string Compress(const std::string& file, std::size_t blockSize = 32768)
{
    std::string out = file.substr(0, 16);
    out.replace(8, 4, file.compare(8, 4, "txt ") == 0 ? "tzip" : "bzip");
    const auto total = static_cast<std::uint32_t>(file.size());
    out.append(reinterpret_cast<const char*>(&total), 4);
    std::size_t previous = 16;
    for (std::size_t at = 16; at < file.size(); at += blockSize)
    {
        const std::size_t size = std::min(blockSize, file.size() - at);
        z_stream z{};
        EXPECT_EQ(deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
        if (at > 16)
            deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(file.data() + previous),
                                 static_cast<uInt>(at - previous));
        std::string packed(deflateBound(&z, size) + 16, '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(file.data() + at));
        z.avail_in = static_cast<uInt>(size);
        z.next_out = reinterpret_cast<Bytef*>(packed.data());
        z.avail_out = static_cast<uInt>(packed.size());
        EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
        packed.resize(z.total_out);
        deflateEnd(&z);
        const auto raw = static_cast<std::uint16_t>(size);
        const auto compressed = static_cast<std::uint16_t>(packed.size() + 2);
        out.append(reinterpret_cast<const char*>(&raw), 2);
        out.append(reinterpret_cast<const char*>(&compressed), 2);
        out += "CK";
        out += packed;
        previous = at;
    }
    return out;
}

// A compressed text mesh declaring `vertices` vertices and holding them all, every one at the
// origin, so that its bytes inflate to a mesh the file really holds: only a bound refuses it, and
// it is small on disk however many it declares.
inline std::string CompressedMesh(std::uint32_t vertices)
{
    std::string body = "xof 0303txt 0032\nMesh {\n" + std::to_string(vertices) + ";\n";
    body.reserve(body.size() + std::size_t{vertices} * 7 + 64);
    for (std::uint32_t v = 0; v < vertices; ++v)
        body += "0;0;0;,";
    body.back() = ';';
    body += "\n1; 3;0,1,2;;\n}\n";
    return Compress(body);
}

} // namespace test
