#pragma once

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace testing_support {

// A raw deflate stream of `size` zero bytes, made in a moment however large: a megabyte of
// zeros compressed with the compressor reset after it (a full flush) gives the same bytes
// every time, so the stream is those bytes over and over, then the rest and the end.
inline std::string deflatedZeros(std::uint64_t size) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    auto compress = [&](std::size_t count, int flush) {
        std::vector<unsigned char> zeros(count, 0), out(count / 64 + 1024);
        std::string made;
        z.next_in = zeros.data();
        z.avail_in = static_cast<uInt>(count);
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            deflate(&z, flush);
            made.append(reinterpret_cast<char*>(out.data()), out.size() - z.avail_out);
        } while (z.avail_out == 0);
        return made;
    };
    constexpr std::size_t kPiece = 1 << 20;
    std::string piece = compress(kPiece, Z_FULL_FLUSH), stream;
    for (std::uint64_t i = 0; i < size / kPiece; ++i) stream += piece;
    stream += compress(static_cast<std::size_t>(size % kPiece), Z_FINISH);
    deflateEnd(&z);
    return stream;
}

// The CRC-32 of `size` zero bytes.
inline std::uint32_t zerosCrc(std::uint64_t size) {
    constexpr std::size_t kPiece = 1 << 20;
    std::vector<unsigned char> zeros(kPiece, 0);
    uLong piece = crc32(0, zeros.data(), kPiece), crc = crc32(0, nullptr, 0);
    for (std::uint64_t i = 0; i < size / kPiece; ++i) crc = crc32_combine(crc, piece, kPiece);
    return static_cast<std::uint32_t>(crc32(crc, zeros.data(), static_cast<uInt>(size % kPiece)));
}

// A zip archive put together entry by entry from bytes already compressed (or stored as
// they are), with the sizes it is told to declare: what no honest writer makes, a bomb of
// gigabytes in a few megabytes or an entry that says more than it holds.
class HandMadeZip {
public:
    void store(const std::string& name, const std::string& bytes) {
        entries_.push_back(
            {name, bytes, false,
             static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()))),
             bytes.size()});
    }
    // Compressed honestly.
    void deflate(const std::string& name, const std::string& bytes) {
        z_stream z{};
        deflateInit2(&z, 6, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
        std::string out(deflateBound(&z, bytes.size()), '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
        z.avail_in = static_cast<uInt>(bytes.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        ::deflate(&z, Z_FINISH);
        out.resize(out.size() - z.avail_out);
        deflateEnd(&z);
        deflated(name, out,
                 static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()))),
                 bytes.size());
    }
    void deflated(const std::string& name, std::string compressed, std::uint32_t crc, std::uint64_t declaredSize) {
        entries_.push_back({name, std::move(compressed), true, crc, declaredSize});
    }
    void write(const std::string& path) const {
        std::string archive, directory;
        for (const auto& e : entries_) {
            auto offset = static_cast<std::uint32_t>(archive.size());
            archive += word(0x04034b50) + half(20) + half(0) + half(e.deflate ? 8 : 0) + half(0) + half(0x21) + word(e.crc) +
                       word(static_cast<std::uint32_t>(e.data.size())) + word(static_cast<std::uint32_t>(e.size)) +
                       half(static_cast<std::uint16_t>(e.name.size())) + half(0) + e.name + e.data;
            directory += word(0x02014b50) + half(20) + half(20) + half(0) + half(e.deflate ? 8 : 0) + half(0) + half(0x21) + word(e.crc) +
                         word(static_cast<std::uint32_t>(e.data.size())) + word(static_cast<std::uint32_t>(e.size)) +
                         half(static_cast<std::uint16_t>(e.name.size())) + half(0) + half(0) + half(0) + half(0) + word(0) + word(offset) +
                         e.name;
        }
        auto at = static_cast<std::uint32_t>(archive.size());
        auto count = static_cast<std::uint16_t>(entries_.size());
        archive += directory + word(0x06054b50) + half(0) + half(0) + half(count) + half(count) +
                   word(static_cast<std::uint32_t>(directory.size())) + word(at) + half(0);
        std::ofstream(path, std::ios::binary) << archive;
    }

private:
    struct Entry {
        std::string name;
        std::string data;
        bool deflate;
        std::uint32_t crc;
        std::uint64_t size;
    };
    static std::string half(std::uint16_t v) { return {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)}; }
    static std::string word(std::uint32_t v) {
        return half(static_cast<std::uint16_t>(v & 0xffff)) + half(static_cast<std::uint16_t>(v >> 16));
    }
    std::vector<Entry> entries_;
};

}  // namespace testing_support
