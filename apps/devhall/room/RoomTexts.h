#pragma once
// The texts the room servers answer with (shown to the player by the client). Plain ASCII,
// so they are the same in GBK (logon and request failures) and in UTF-16 (system and table
// messages).
namespace devhall {
namespace roomtext {

constexpr const char* kBadCredentials = "The user ID or the password is wrong. Please log on again.";
constexpr const char* kAlreadyInRoom = "This account is already in the room.";
constexpr const char* kNotEnoughScore = "You need at least %s coins to enter this room.";
constexpr const char* kRoomClosing = "The room is closing. Please choose another room.";
constexpr const char* kServerError = "The room cannot do this now. Please try again later.";

constexpr const char* kNoFreeTable = "No table is free at the moment. Please try again later.";
constexpr const char* kSeatTaken = "That seat is taken. Please choose another.";
constexpr const char* kNoLookon = "Looking on is not offered in this room.";

// System message of the room closing (main 1000, sub 1) and table message of its tables.
constexpr const char* kRoomClosed = "The room is closed. Please choose another room.";
constexpr const char* kTableClosed = "The room is closing; this table is closed.";

}  // namespace roomtext
}  // namespace devhall
