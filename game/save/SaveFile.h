// The typed mapping of the save record onto the binary object format and from JSON.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/platform/Nrbf.h"
#include "game/save/Data.h"

namespace kal::SaveFile {

// The classes Data and MotorbikeData as the file holds them.
const nrbf::Schema& DataSchema();

// Serialises the record. Never fails for a valid record.
std::vector<uint8_t> Write(const Data& data);
// Deserialises a record; throws nrbf::Error (with the byte offset) on anything but a Data graph.
Data Read(std::span<const uint8_t> bytes);

// Maps a JSON text onto a fresh Data by member name (unknown members ignored, missing ones zero).
// Throws JsonMapError on bad JSON or a member of the wrong type.
Data FromJson(const std::string& json);

}  // namespace kal::SaveFile
