#pragma once
#include <cstdint>

// The title of every message box of the client and the note viewer, and the line break of
// the boxes' texts.
inline constexpr char MessageErrorTitle[] = "Message Error";
inline constexpr char CR[] = "\r";

// Flags are 16-bit integers.
constexpr int16_t True = -1;
constexpr int16_t False = 0;

// The message file.
constexpr int MaxMessages = 50;
constexpr int IndexEntrySize = 8;
constexpr int PositionDigits = 4;
constexpr int DataStart = 401;
constexpr int WrapFlag = 1000;
constexpr int LastPosition = 9999;  // the highest position four digits can hold
constexpr int MaxRecordLength = LastPosition - DataStart;  // 9598 bytes: the longest record

// User status.
constexpr int16_t UserDeleted = 0;
constexpr int16_t UserAdded = 1;
constexpr int16_t UserAssigned = 3;
constexpr int16_t UserInUse = 4;

constexpr int UserRecordSize = 45;
// Record numbers are 16-bit: the user list holds no more records than this.
constexpr int MaxUserRecordNumber = 32767;
constexpr int VantaUserRecordSize = 159;
constexpr int UserNameWidth = 25;
constexpr int MessageFileNameWidth = 12;

constexpr int DefaultMaxRetries = 50;
constexpr int DefaultQuickCheckSeconds = 1;
constexpr int MaxQuickCheckSeconds = 60;
