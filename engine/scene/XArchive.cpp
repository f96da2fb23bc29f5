// Tagged value encoding of stored item collections.
#include "engine/scene/XArchive.h"

#include <cstdio>
#include <cstring>

namespace ukh {
namespace {

// U+FFFD, the code point that stands in for malformed UTF-8 or unpaired UTF-16 surrogates.
constexpr char32_t cReplacement = 0xFFFD;

// Decodes one code point of UTF-8 at s[i], advancing i. A malformed sequence yields U+FFFD
// for its first byte, so every input has a defined UTF-16 form.
char32_t DecodeUtf8(const std::string& s, size_t& i) {
  const auto b0 = uint8_t(s[i]);
  if (b0 < 0x80) return ++i, b0;
  // Lead bytes C0 and C1 get length 0 here, because they could only start an overlong two-byte
  // form.
  int len = b0 >= 0xF0 && b0 <= 0xF4 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC2 && b0 < 0xE0 ? 2 : 0;
  if (len == 0 || i + len > s.size()) return ++i, cReplacement;
  // 0x7F >> len keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
  // for four. For C3 A9 this gives 0x03, then (0x03 << 6) | 0x29 = U+00E9.
  char32_t cp = b0 & (0x7F >> len);
  for (int k = 1; k < len; ++k) {
    const auto b = uint8_t(s[i + k]);
    // Only the lead byte is skipped, so the bad continuation byte is decoded again as the start of
    // the next code point.
    if ((b & 0xC0) != 0x80) return ++i, cReplacement;
    cp = (cp << 6) | (b & 0x3F);
  }
  const char32_t minimum = len == 2 ? 0x80 : len == 3 ? 0x800 : 0x10000;
  // This refuses overlong forms (E0 80 80 gives 0 < 0x800), values past U+10FFFF and encoded
  // surrogates.
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return ++i, cReplacement;
  i += len;
  return cp;
}

// Callers pass at most U+10FFFF, so four bytes are always enough.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

std::vector<char16_t> ToUtf16(const std::string& s) {
  std::vector<char16_t> units;
  for (size_t i = 0; i < s.size();) {
    const char32_t cp = DecodeUtf8(s, i);
    // Code points above the BMP become a surrogate pair: U+1F600 gives 0xF600 after the
    // subtraction, so D83D then DE00.
    if (cp >= 0x10000) {
      units.push_back(char16_t(0xD800 + ((cp - 0x10000) >> 10)));
      units.push_back(char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      units.push_back(char16_t(cp));
    }
  }
  return units;
}

}  // namespace

// ---- writer -------------------------------------------------------------------------------

void TXArchiveWriter::PutLE(uint32_t value, int size) {
  // Least significant byte first. A negative value keeps its low bytes: -1 with size 1 is the
  // single byte 0xFF.
  for (int k = 0; k < size; ++k) FBytes.push_back(uint8_t(value >> (8 * k)));
}

void TXArchiveWriter::WriteInteger(int32_t value) {
  // Example: 300 does not fit in one byte, so it is written as 03 2C 01.
  if (value >= -128 && value <= 127) {
    PutTag(TValueType::vaInt8);
    PutLE(uint32_t(value), 1);
  } else if (value >= -32768 && value <= 32767) {
    PutTag(TValueType::vaInt16);
    PutLE(uint32_t(value), 2);
  } else {
    WriteInteger32(value);
  }
}

void TXArchiveWriter::WriteInteger32(int32_t value) {
  PutTag(TValueType::vaInt32);
  PutLE(uint32_t(value), 4);
}

void TXArchiveWriter::WriteString(const std::string& value) {
  const std::vector<char16_t> units = ToUtf16(value);
  // UTF-8 is kept only when its byte count is below the UTF-16 byte count. "é" is 2 bytes either
  // way and so goes to 0x12, while "aé" (3 bytes against 4) goes to 0x14. The empty text gives 0 <
  // 0 and so also goes to 0x12.
  if (value.size() < 2 * units.size()) {
    bool ascii = true;
    for (char c : value) ascii = ascii && uint8_t(c) < 0x80;
    if (!ascii) {
      PutTag(TValueType::vaUTF8String);
      PutLE(uint32_t(value.size()), 4);
    } else if (value.size() <= 255) {
      PutTag(TValueType::vaString);
      PutLE(uint32_t(value.size()), 1);
    } else {
      PutTag(TValueType::vaLString);
      PutLE(uint32_t(value.size()), 4);
    }
    // In these three cases the bytes are stored as given; only the 0x12 path passes through the
    // UTF-8 decoding.
    FBytes.insert(FBytes.end(), value.begin(), value.end());
    return;
  }
  PutTag(TValueType::vaWString);
  PutLE(uint32_t(units.size()), 4);
  for (char16_t u : units) PutLE(u, 2);
}

// ---- reader -------------------------------------------------------------------------------

void TXArchiveReader::Need(size_t count, const char* what) const {
  // The test is written as a subtraction so that FPos + count cannot overflow; it relies on FPos
  // never passing FSize.
  if (count <= FSize - FPos) return;
  char text[160];
  // snprintf cuts the message short at the buffer size rather than overrunning it.
  std::snprintf(text, sizeof text, "%s ends early: %s needs %zu bytes at byte %zu, %zu left",
                FSubject, what, count, FPos, FSize - FPos);
  throw EXArchiveError(text);
}

void TXArchiveReader::BadTag(const char* expected) const {
  char text[120];
  // Reading FData[FPos] is in bounds here, because every caller has first passed NextValue's
  // one-byte check.
  std::snprintf(text, sizeof text, "%s: value tag 0x%02X at byte %zu is not %s", FSubject,
                unsigned(FData[FPos]), FPos, expected);
  throw EXArchiveError(text);
}

uint32_t TXArchiveReader::GetLE(int size) {
  uint32_t v = 0;
  // There is no bounds check here, so callers call Need for these bytes first.
  for (int k = 0; k < size; ++k) v |= uint32_t(FData[FPos + k]) << (8 * k);
  FPos += size;
  return v;
}

TValueType TXArchiveReader::NextValue() const {
  Need(1, "a value tag");
  return TValueType(FData[FPos]);
}

bool TXArchiveReader::NextIsInteger() const {
  // Unlike NextValue, reaching the end gives false rather than throwing.
  if (AtEnd()) return false;
  const auto t = TValueType(FData[FPos]);
  return t == TValueType::vaInt8 || t == TValueType::vaInt16 || t == TValueType::vaInt32;
}

int32_t TXArchiveReader::ReadInteger() {
  int size;
  switch (NextValue()) {
    case TValueType::vaInt8:
      size = 1;
      break;
    case TValueType::vaInt16:
      size = 2;
      break;
    case TValueType::vaInt32:
      size = 4;
      break;
    default:
      // BadTag never returns, so size is always set below.
      BadTag("an integer");
  }
  // The tag and payload are checked together before the tag is consumed, so on failure FPos still
  // points at the tag.
  Need(1 + size_t(size), "an integer");
  ++FPos;
  const uint32_t raw = GetLE(size);
  // The casts sign-extend, so the single byte 0xFF reads back as -1.
  if (size == 1) return int8_t(raw);
  if (size == 2) return int16_t(raw);
  return int32_t(raw);
}

std::string TXArchiveReader::ReadString() {
  const TValueType tag = NextValue();
  size_t lengthSize;
  switch (tag) {
    case TValueType::vaString:
      lengthSize = 1;
      break;
    case TValueType::vaLString:
    case TValueType::vaWString:
    case TValueType::vaUTF8String:
      lengthSize = 4;
      break;
    default:
      BadTag("a text");
  }
  Need(1 + lengthSize, "a text length");
  ++FPos;
  const size_t count = GetLE(int(lengthSize));
  if (tag != TValueType::vaWString) {
    // The length is checked against what is left before anything is allocated.
    Need(count, "a text");
    std::string s(reinterpret_cast<const char*>(FData + FPos), count);
    FPos += count;
    return s;
  }
  // Dividing instead of doubling count keeps the comparison from overflowing. Need runs only to
  // raise the error.
  if (count > (FSize - FPos) / 2) Need(2 * count, "a UTF-16 text");
  std::string s;
  for (size_t k = 0; k < count; ++k) {
    const char16_t u = char16_t(GetLE(2));
    if (u >= 0xD800 && u <= 0xDBFF && k + 1 < count) {
      // The low half is read without being consumed. If it is not a low surrogate, the high one
      // becomes U+FFFD and this unit is decoded on the next pass.
      const char16_t low = char16_t(FData[FPos] | (FData[FPos + 1] << 8));
      if (low >= 0xDC00 && low <= 0xDFFF) {
        FPos += 2;
        ++k;
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
        AppendUtf8(s, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (low - 0xDC00));
        continue;
      }
    }
    AppendUtf8(s, u >= 0xD800 && u <= 0xDFFF ? cReplacement : char32_t(u));
  }
  return s;
}

bool TXArchiveReader::ReadBoolean() {
  const TValueType tag = NextValue();
  if (tag != TValueType::vaFalse && tag != TValueType::vaTrue) BadTag("a Boolean");
  ++FPos;
  return tag == TValueType::vaTrue;
}

void TXArchiveReader::ReadRaw(uint8_t* out, size_t count) {
  Need(count, "raw data");
  std::memcpy(out, FData + FPos, count);
  FPos += count;
}

}  // namespace ukh
