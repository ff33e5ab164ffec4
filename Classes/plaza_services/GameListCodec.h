#pragma once
// Wire forms of the game list records: the numeric fields of the stored record, little-endian,
// followed by the names as fixed UTF-16LE fields of 32 units (types, kinds, nodes, pages), or
// the server record byte for byte. Reading converts the names to UTF-8, cut to their 32-byte
// field at a whole character; writing converts them back. Any thread (no shared state).
#include <cstddef>
#include <string>

#include "net/PacketAide.h"
#include "plaza_services/GameListRecords.h"

// Each read takes one record of kWireSize bytes from the cursor. When the body ends before the
// record does, the read returns false and leaves out all zero (the cursor reports failed()).
bool ReadGameType(PacketAide& aide, tagGameType& out);
bool ReadGameKind(PacketAide& aide, tagGameKind& out);
bool ReadGameNode(PacketAide& aide, tagGameNode& out);
bool ReadGamePage(PacketAide& aide, tagGamePage& out);
bool ReadGameServer(PacketAide& aide, tagGameServer& out);

// Each write appends the record's kWireSize bytes (the hall's servers and tests use them).
void WriteGameType(PacketAide& aide, const tagGameType& record);
void WriteGameKind(PacketAide& aide, const tagGameKind& record);
void WriteGameNode(PacketAide& aide, const tagGameNode& record);
void WriteGamePage(PacketAide& aide, const tagGamePage& record);
void WriteGameServer(PacketAide& aide, const tagGameServer& record);

// Copies a UTF-8 text into a zero-terminated field of size bytes, cut before the first
// character that does not fit whole; the rest of the field is zeroed.
void CopyUtf8Field(char* out, size_t size, const std::string& text);
