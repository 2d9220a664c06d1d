// The journal store's own: a template and a spread's runes as the journal file keeps them.
// Only the store's units and their tests include it.
#pragma once

#include <string_view>
#include <vector>

#include "knowledge/Templates.h"
#include "spread/RuneDesk.h"

// Positions and meanings: a count, then col, row (32-bit) and kind (8-bit) per position; a
// count, then length and bytes per meaning. Little-endian.
std::vector<unsigned char> TemplateBody(const TRuneDeskTpl& tpl);
// False when the body is malformed; the template then keeps what was read.
bool ReadTemplateBody(std::string_view body, TRuneDeskTpl& tpl);

// One byte per rune in position order: its number, with the high bit set when reversed.
std::vector<unsigned char> RunesBlob(const std::vector<TRune>& runes);
// Bytes that name no rune are skipped: a damaged row shows the runes it still has.
std::vector<TRune> RunesFromBlob(std::string_view blob);
void AppendRunesFromBlob(std::string_view blob, std::vector<TRune>& runes);
// Whether `runes` could be a spread: rune numbers in range, none twice.
bool ValidRunes(const std::vector<TRune>& runes);
