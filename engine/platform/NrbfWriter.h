// Writes an NrbfGraph as one [MS-NRBF] stream, laid out as the binary object serializer lays it
// out, so that serializer (and NrbfReader) can read it back:
//
//   SerializedStreamHeader (root ID, header ID -1, version 1.0)
//   the root object, then every object it reaches, breadth first; a class's BinaryLibrary record
//   comes just before the first record that needs it; a string is written in place at its first
//   use and referenced by ID after that; arrays and classes are referenced by ID and follow later;
//   a class whose metadata was already written uses ClassWithId; an object with a negative ID
//   (the format's mark of an object nobody references, such as a value-type member) is written in
//   place at its one use
//   MessageEnd
//
// Object IDs are the graph's own. Library IDs are chosen above the highest object ID. Objects not
// reachable from the root are left out. A graph that cannot be written (dangling or non-positive
// reference, value not fitting its declared type, array items out of order, Decimal, bad UTF-8) is
// refused with a reason. Nested objects use an explicit stack, not recursion.
#pragma once

#include "engine/platform/Nrbf.h"

#include <cstdint>
#include <string>
#include <vector>

struct NrbfWriteResult {
    std::vector<uint8_t> bytes;
    std::string error;  // empty on success
    bool ok() const { return error.empty(); }
    explicit operator bool() const { return ok(); }
};

NrbfWriteResult WriteNrbf(const NrbfGraph& graph);
