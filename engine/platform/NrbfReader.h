// Reads one [MS-NRBF] stream (the binary object serializer's format) into an NrbfGraph.
//
// Accepts any conforming stream of classes, strings and single-dimension arrays, whatever object
// and library IDs the writer chose and in whatever order it laid the records out (objects before
// or after the members that refer to them, strings inline or by reference, class metadata repeated
// through ClassWithId). Refuses everything else with a reason and the byte offset: truncation,
// unknown or misplaced records, bad lengths, duplicate or dangling IDs, values that do not fit
// their declared types, bytes after MessageEnd, and the parts of the format this reader does not
// take (method calls, Decimal, multi-dimensional or offset arrays).
//
// Safe on hostile input: no recursion (nested objects use an explicit stack), every length is
// checked against the bytes left before anything is allocated for it, and the class members of
// the whole stream (ClassWithId repeats them cheaply) are capped at one per byte of input, so
// memory stays a small multiple of the input size.
#pragma once

#include "engine/platform/Nrbf.h"

#include <cstdint>
#include <span>
#include <string>

struct NrbfReadResult {
    NrbfGraph graph;    // complete only on success
    std::string error;  // empty on success, else "at byte N: what is wrong"
    bool ok() const { return error.empty(); }
    explicit operator bool() const { return ok(); }
};

NrbfReadResult ReadNrbf(std::span<const uint8_t> bytes);
