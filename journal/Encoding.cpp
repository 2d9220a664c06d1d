/*
 * Packs templates and runes into bytes for the journal and unpacks them again. TemplateBody and
 * ReadTemplateBody go through the same fields in the same order, so a change to one needs its
 * match in the other. The journal also finds a stored template by comparing these bytes, so equal
 * templates must keep giving equal bodies.
 */
#include "journal/Encoding.h"

#include <array>
#include <cstdint>
#include <string>

#include "knowledge/Limits.h"

namespace {

constexpr unsigned char ReversedBit = 0x80;

void PutU32(std::vector<unsigned char>& out, uint32_t value) {
  // Shifting puts the low byte first on any machine: 258 becomes 2, 1, 0, 0.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

class TReader {
public:
  explicit TReader(std::string_view bytes) : bytes_(bytes) {}
  bool U32(uint32_t& value) {
    // at_ never passes the end, so this unsigned subtraction cannot wrap.
    if (bytes_.size() - at_ < 4) return false;
    value = 0;
    // Without the cast to unsigned char, a byte from 0x80 up could be sign-extended and spoil the
    // higher bits.
    for (int i = 0; i < 4; ++i) value |= uint32_t{static_cast<unsigned char>(bytes_[at_ + i])} << (8 * i);
    at_ += 4;
    return true;
  }
  bool Byte(unsigned char& value) {
    if (at_ >= bytes_.size()) return false;
    value = static_cast<unsigned char>(bytes_[at_++]);
    return true;
  }
  bool Bytes(std::size_t count, std::string& out) {
    if (bytes_.size() - at_ < count) return false;
    out.assign(bytes_.substr(at_, count));
    at_ += count;
    return true;
  }
  std::size_t Left() const { return bytes_.size() - at_; }

private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

}  // namespace

std::vector<unsigned char> TemplateBody(const TRuneDeskTpl& tpl) {
  std::vector<unsigned char> body;
  PutU32(body, static_cast<uint32_t>(tpl.positions.size()));
  for (const TRunePos& pos : tpl.positions) {
    PutU32(body, static_cast<uint32_t>(pos.col));
    PutU32(body, static_cast<uint32_t>(pos.row));
    body.push_back(static_cast<unsigned char>(pos.kind));
  }
  PutU32(body, static_cast<uint32_t>(tpl.meanings.size()));
  for (const std::string& meaning : tpl.meanings) {
    PutU32(body, static_cast<uint32_t>(meaning.size()));
    body.insert(body.end(), meaning.begin(), meaning.end());
  }
  return body;
}

// Appends to the template's positions and meanings without clearing them, so both should come in
// empty.
bool ReadTemplateBody(std::string_view body, TRuneDeskTpl& tpl) {
  TReader in(body);
  uint32_t count = 0;
  // A position takes 4 + 4 + 1 = 9 bytes, so 20 bytes left allow a count of 2 at most. Dividing
  // avoids the overflow that count * 9 could bring.
  if (!in.U32(count) || count > in.Left() / 9) return false;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t col = 0, row = 0;
    unsigned char kind = 0;
    if (!in.U32(col) || !in.U32(row) || !in.Byte(kind)) return false;
    tpl.positions.push_back({static_cast<int32_t>(col), static_cast<int32_t>(row), static_cast<int8_t>(kind)});
  }
  // Each meaning takes at least the 4 bytes of its length, even when empty.
  if (!in.U32(count) || count > in.Left() / 4) return false;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t length = 0;
    std::string meaning;
    if (!in.U32(length) || !in.Bytes(length, meaning)) return false;
    tpl.meanings.push_back(std::move(meaning));
  }
  // Bytes left over make the body malformed as well.
  return in.Left() == 0;
}

std::vector<unsigned char> RunesBlob(const std::vector<TRune>& runes) {
  std::vector<unsigned char> blob;
  // Rune 5 is stored as 0x05 upright and 0x85 reversed.
  for (const TRune& r : runes) blob.push_back(static_cast<unsigned char>(r.rune | (r.upright ? 0 : ReversedBit)));
  return blob;
}

std::vector<TRune> RunesFromBlob(std::string_view blob) {
  std::vector<TRune> runes;
  runes.reserve(blob.size());
  AppendRunesFromBlob(blob, runes);
  return runes;
}

// Adds to what the vector already holds: the journal gathers the runes of many readings in one.
void AppendRunesFromBlob(std::string_view blob, std::vector<TRune>& runes) {
  for (char c : blob) {
    const auto byte = static_cast<unsigned char>(c);
    const int rune = byte & ~ReversedBit;
    if (IsRuneNumber(rune)) runes.push_back({rune, (byte & ReversedBit) == 0});
  }
}

bool ValidRunes(const std::vector<TRune>& runes) {
  std::array<bool, RuneCount> seen{};
  for (const TRune& r : runes) {
    // The range is tested first because the number then serves as an index into seen.
    if (!IsRuneNumber(r.rune) || seen[static_cast<std::size_t>(r.rune)]) return false;
    seen[static_cast<std::size_t>(r.rune)] = true;
  }
  return true;
}
