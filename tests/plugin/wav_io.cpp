// SPDX-License-Identifier: ISC
#include "wav_io.hpp"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace kelvorande::test {

namespace {

constexpr uint16_t FORMAT_PCM        = 1;
constexpr uint16_t FORMAT_FLOAT      = 3;
constexpr uint16_t FORMAT_EXTENSIBLE = 0xFFFE;

void put_u16(std::string& out, uint16_t v)
{
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}

// Peels off the low byte first by shifting, so the file is little-endian whatever the host's
// order: 0x12345678 goes out as 78 56 34 12.
void put_u32(std::string& out, uint32_t v)
{
  for (int i = 0; i < 4; ++i) {
    out += static_cast<char>((v >> (8 * i)) & 0xFF);
  }
}

uint32_t get_u32(const unsigned char* p)
{
  // Each byte is widened before its shift; otherwise p[3] would be promoted to a signed int, and a
  // top byte of 0x80 or more would not fit after << 24.
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uint16_t get_u16(const unsigned char* p)
{
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

float decode(const unsigned char* p, uint16_t format, uint16_t bits)
{
  // The format decides before the width does: read_wav lets a float through only at 32 bits, so
  // four bytes are there to read.
  if (format == FORMAT_FLOAT) {
    const uint32_t u = get_u32(p);
    float          f;
    std::memcpy(&f, &u, sizeof f);
    return f;
  }
  switch (bits) {
    case 16:
      return static_cast<float>(static_cast<int16_t>(get_u16(p))) / 32768.0f;
    case 24: {
      // The three bytes go into the top of the word so that the sample's sign bit lands in bit 31,
      // and the 32-bit scale then fits: FF FF FF becomes 0xFFFFFF00, which is -256, or -2^-23
      // after the division.
      const uint32_t u = static_cast<uint32_t>(p[0]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
                         static_cast<uint32_t>(p[2]) << 24;
      return static_cast<float>(static_cast<int32_t>(u)) / 2147483648.0f;
    }
    default:
      return static_cast<float>(static_cast<int32_t>(get_u32(p))) / 2147483648.0f;
  }
}

} // namespace

bool write_wav(const std::string& path, const Wav& wav)
{
  const auto  data_bytes = static_cast<uint32_t>(wav.samples.size() * 4);
  std::string out;
  out += "RIFF";
  // The RIFF size leaves out its own eight-byte header: 4 for "WAVE", 8 + 16 for the fmt chunk, 8
  // for the data header, then the samples, so 36 + data_bytes.
  put_u32(out, 4 + 8 + 16 + 8 + data_bytes);
  out += "WAVEfmt ";
  put_u32(out, 16);
  put_u16(out, FORMAT_FLOAT);
  put_u16(out, wav.channels);
  put_u32(out, wav.rate);
  put_u32(out, wav.rate * wav.channels * 4u);
  put_u16(out, static_cast<uint16_t>(wav.channels * 4));
  put_u16(out, 32);
  out += "data";
  put_u32(out, data_bytes);
  for (float f : wav.samples) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    put_u32(out, u);
  }
  std::ofstream file(path, std::ios::binary);
  file.write(out.data(), static_cast<std::streamsize>(out.size()));
  return static_cast<bool>(file);
}

bool read_wav(const std::string& path, Wav* wav, std::string* error)
{
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    *error = "cannot open " + path;
    return false;
  }
  const std::string bytes{ std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() };
  const auto*       b = reinterpret_cast<const unsigned char*>(bytes.data());
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
    *error = path + " is not a RIFF/WAVE file";
    return false;
  }
  uint16_t format = 0, bits = 0;
  bool     have_fmt = false;
  // Walks the chunks from just past the 12-byte header, going on only while a whole eight-byte
  // chunk header is left.
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id   = bytes.substr(at, 4);
    const size_t      size = get_u32(b + at + 4);
    const size_t      body = at + 8;
    // Past this check a fmt chunk lies wholly inside the file, which keeps the fixed offsets below
    // in bounds. A data chunk may claim more than there is, as its length is clamped later.
    if (body + size > bytes.size() && id != "data") {
      break;
    }
    if (id == "fmt " && size >= 16) {
      format        = get_u16(b + body);
      wav->channels = get_u16(b + body + 2);
      wav->rate     = get_u32(b + body + 4);
      bits          = get_u16(b + body + 14);
      // The sub-format's tag takes bytes 24 and 25 of the chunk, hence at least 26.
      if (format == FORMAT_EXTENSIBLE && size >= 26) {
        format = get_u16(b + body + 24); // the sub-format GUID starts with the plain tag
      }
      have_fmt = true;
    } else if (id == "data") {
      const bool known = (format == FORMAT_FLOAT && bits == 32) ||
                         (format == FORMAT_PCM && (bits == 16 || bits == 24 || bits == 32));
      // fmt has to come before data, and zero channels must be refused here because the count is
      // taken modulo the channels below.
      if (!have_fmt || !known || wav->channels == 0) {
        *error = path + ": unsupported sample format " + std::to_string(format) + "/" +
                 std::to_string(bits);
        return false;
      }
      const size_t width = bits / 8u;
      const size_t count = std::min(size, bytes.size() - body) / width;
      // Drops an incomplete last frame: 11 bytes of 16-bit stereo hold 5 samples, of which 4 are
      // kept.
      wav->samples.resize(count - count % wav->channels);
      for (size_t i = 0; i < wav->samples.size(); ++i) {
        wav->samples[i] = decode(b + body + i * width, format, bits);
      }
      return true;
    }
    at = body + size + (size & 1); // chunks are padded to an even length
  }
  *error = path + " has no data chunk";
  return false;
}

} // namespace kelvorande::test
