// NRBF reader: see NrbfReader.h.
//
//   Reader state       input cursor, libraries, the stack of objects whose members are being read
//   low-level reads    bytes, Int32, length-prefixed strings, primitive values, type infos
//   records            class, string and array records; values in member slots
//   main loop          top-level records and member slots, without recursion
//   final checks       libraries, references, root
#include "engine/platform/NrbfReader.h"

#include <cstring>

namespace {

using RT = NrbfRecordType;

// One object whose members (class) or elements (object array) are still to be read.
struct Frame {
    // Kept beside the pointer because error messages name an object by its ID.
    int32_t id = 0;
    // Exactly one of cls and arr is set in a pushed frame. Both point into g_.objects, so an entry
    // there must keep its address while further objects are added.
    NrbfClass* cls = nullptr;
    NrbfObjectArray* arr = nullptr;
    // Slot to be filled next. count - next slots are still open, and a null run can move next
    // forward by more than one.
    int64_t next = 0;
    int64_t count = 0;
};

// A library ID seen before its BinaryLibrary record may have been read; names are filled in at the
// end. member: -1 the class's own library, -2 an array's element type, else that member's type.
struct LibraryUse {
    // Recorded while the object's header is still being parsed, before the object is in
    // g_.objects. A later failure abandons the whole read, so FinalChecks only meets IDs whose
    // objects were stored.
    int32_t objectId;
    int32_t member;
    int32_t libraryId;
};

// Returns string literals, so record_ can keep the bare pointer. A byte that matches no case drops
// out of the switch to the text at the bottom, which gives record_ a value even for a type that
// Record then refuses.
const char* RecordName(uint8_t rt) {
    switch (static_cast<RT>(rt)) {
    case RT::SerializedStreamHeader: return "SerializedStreamHeader";
    case RT::ClassWithId: return "ClassWithId";
    case RT::SystemClassWithMembers: return "SystemClassWithMembers";
    case RT::ClassWithMembers: return "ClassWithMembers";
    case RT::SystemClassWithMembersAndTypes: return "SystemClassWithMembersAndTypes";
    case RT::ClassWithMembersAndTypes: return "ClassWithMembersAndTypes";
    case RT::BinaryObjectString: return "BinaryObjectString";
    case RT::BinaryArray: return "BinaryArray";
    case RT::MemberPrimitiveTyped: return "MemberPrimitiveTyped";
    case RT::MemberReference: return "MemberReference";
    case RT::ObjectNull: return "ObjectNull";
    case RT::MessageEnd: return "MessageEnd";
    case RT::BinaryLibrary: return "BinaryLibrary";
    case RT::ObjectNullMultiple256: return "ObjectNullMultiple256";
    case RT::ObjectNullMultiple: return "ObjectNullMultiple";
    case RT::ArraySinglePrimitive: return "ArraySinglePrimitive";
    case RT::ArraySingleObject: return "ArraySingleObject";
    case RT::ArraySingleString: return "ArraySingleString";
    case RT::MethodCall: return "MethodCall";
    case RT::MethodReturn: return "MethodReturn";
    }
    return "unknown record";
}

// Consumes one stream from front to back. The parsing methods return false once Fail has set the
// error, and callers pass that straight up, so the first failure ends the read. ClassRecord and
// ObjectArray store an object with its slots unread and push a frame; ReadStream then fills the
// slots one at a time.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> in) : in_(in) {}

    // Good for one call, since the cursor, the stack and the tables are not reset. On failure the
    // partly built graph stays behind in g_ and the result carries only the error.
    NrbfReadResult Run() {
        NrbfReadResult result;
        if (!ReadStream()) {
            result.error = "at byte " + std::to_string(errorAt_) + ": " + error_;
            return result;
        }
        result.graph = std::move(g_);
        return result;
    }

private:
    // ---- Reader state ----
    std::span<const uint8_t> in_;
    // Must not pass in_.size(): Left() subtracts unsigned values and would wrap to a huge number.
    // That is why reads go through Need or compare with Left() before they advance.
    size_t pos_ = 0;
    // Where the current record or in-place primitive value begins. Fail reports this offset, not
    // pos_, so an error points at the start of the item that could not be read.
    size_t recordStart_ = 0;
    // Used for error messages only, and not owned: it points at a literal or, during an in-place
    // primitive value, at the name of a class stored in g_.
    const char* record_ = "stream header";
    std::string error_;
    size_t errorAt_ = 0;
    NrbfGraph g_;
    std::map<int32_t, std::string> libraries_;
    std::vector<LibraryUse> libraryUses_;
    // The innermost unfinished object is at the back. A push may reallocate, so a Frame reference
    // does not survive a Record call that starts a nested object.
    std::vector<Frame> stack_;

    bool Fail(std::string what) {
        error_ = std::move(what);
        errorAt_ = recordStart_;
        return false;
    }

    // ---- low-level reads ----
    size_t Left() const { return in_.size() - pos_; }

    // If nothing of the current item has been consumed, the stream merely lacks its MessageEnd;
    // otherwise it was cut inside a record. n = 0 succeeds even at the end of the input, which a
    // one-byte Char relies on.
    bool Need(size_t n) {
        if (Left() >= n) return true;
        return Fail(pos_ == in_.size() && pos_ == recordStart_
                        ? std::string("stream ends before MessageEnd")
                        : std::string("stream ends inside ") + record_);
    }

    bool U8(uint8_t& v) {
        if (!Need(1)) return false;
        v = in_[pos_++];
        return true;
    }

    // Byte i lands at bit 8 * i, so 2C 01 00 00 gives 0x12C = 300. n may be at most 8, the width
    // of v, and v is left untouched when bytes are missing.
    bool Le(uint64_t& v, size_t n) {
        if (!Need(n)) return false;
        v = 0;
        for (size_t i = 0; i < n; ++i) v |= uint64_t{in_[pos_ + i]} << (8 * i);
        pos_ += n;
        return true;
    }

    bool I32(int32_t& v) {
        uint64_t u;
        if (!Le(u, 4)) return false;
        // The low 32 bits are reinterpreted as signed, so FF FF FF FF becomes -1.
        v = static_cast<int32_t>(static_cast<uint32_t>(u));
        return true;
    }

    // Refusing negative values here lets callers cast to size_t; a length of -1 would otherwise
    // turn into an enormous size.
    bool Count(int32_t& v, const char* what) {
        if (!I32(v)) return false;
        if (v < 0) return Fail(std::string(record_) + ": negative " + what + " " + std::to_string(v));
        return true;
    }

    // The length comes first, seven bits per byte with the lowest group in front, and a set top
    // bit means another byte follows: AC 02 is 0x2C + (2 << 7) = 300.
    bool String(std::string& s) {
        uint32_t len = 0;
        for (int shift = 0;; shift += 7) {
            uint8_t b;
            if (!U8(b)) return false;
            // Four bytes have supplied 28 bits, so a fifth may add only 3 more. The test also
            // refuses a fifth byte with its top bit set, which limits the loop to five rounds and
            // keeps the shift below 32.
            if (shift == 28 && b > 0x07)
                return Fail(std::string(record_) + ": string length does not fit in 31 bits");
            len |= uint32_t{b & 0x7Fu} << shift;
            if (!(b & 0x80)) break;
        }
        // Tested before assign, so a length the stream cannot back never leads to an allocation.
        if (len > Left())
            return Fail(std::string("stream ends inside ") + record_ + ": string of " +
                        std::to_string(len) + " bytes, only " + std::to_string(Left()) + " left");
        if (!NrbfValidUtf8(in_.data() + pos_, len))
            return Fail(std::string(record_) + ": string is not valid UTF-8");
        s.assign(reinterpret_cast<const char*>(in_.data() + pos_), len);
        pos_ += len;
        return true;
    }

    // A code accepted here is one Primitive can read a value for. Code 5 has a message of its own;
    // 0, 4 and everything above 16 share the other.
    bool PrimitiveCode(NrbfPrimitiveType& t) {
        uint8_t b;
        if (!U8(b)) return false;
        switch (b) {
        case 1: case 2: case 3: case 6: case 7: case 8: case 9: case 10: case 11: case 12: case 13:
        case 14: case 15: case 16:
            t = static_cast<NrbfPrimitiveType>(b);
            return true;
        case 5: return Fail(std::string(record_) + ": Decimal values are not supported");
        default:
            return Fail(std::string(record_) + ": primitive type " + std::to_string(b) +
                        " is not a value type");
        }
    }

    // Fewest stream bytes one value can take, for testing array lengths before allocating. Char
    // counts as 1 because its UTF-8 form varies from 1 to 4 bytes. For the types that reach the
    // default case of Primitive it is the exact size.
    static size_t MinSize(NrbfPrimitiveType t) {
        switch (t) {
        case NrbfPrimitiveType::Boolean: case NrbfPrimitiveType::Byte: case NrbfPrimitiveType::SByte:
        case NrbfPrimitiveType::Char: return 1;
        case NrbfPrimitiveType::Int16: case NrbfPrimitiveType::UInt16: return 2;
        case NrbfPrimitiveType::Int32: case NrbfPrimitiveType::UInt32:
        case NrbfPrimitiveType::Single: return 4;
        default: return 8;
        }
    }

    // Widens each value to 64 bits: the narrower signed integers are sign-extended, Char becomes
    // its code point, and a Single keeps its raw bit pattern in the low 32 bits.
    bool Primitive(NrbfPrimitiveType t, uint64_t& bits) {
        switch (t) {
        case NrbfPrimitiveType::Boolean:
            if (!Le(bits, 1)) return false;
            if (bits > 1)
                return Fail(std::string(record_) + ": Boolean byte " + std::to_string(bits) +
                            " is neither 0 nor 1");
            return true;
        case NrbfPrimitiveType::Char: {
            // One UTF-8 encoded character.
            uint8_t lead;
            if (!U8(lead)) return false;
            size_t len = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3
                       : (lead & 0xF8) == 0xF0 ? 4 : 0;
            // pos_ is already past the lead byte, hence len - 1 more bytes and a check that starts
            // at pos_ - 1. If bytes are missing, Need has set error_ itself, and the
            // error_.empty() test keeps that message from being replaced.
            if (len == 0 || !Need(len - 1) || !NrbfValidUtf8(in_.data() + pos_ - 1, len))
                return error_.empty() ? Fail(std::string(record_) + ": Char is not valid UTF-8")
                                      : false;
            // 0x7F >> len strips the length bits from the lead byte. For E2 82 AC: E2 & 0F = 2,
            // then (2 << 6) | 02 = 0x82, then (0x82 << 6) | 2C = 0x20AC.
            uint32_t cp = len == 1 ? lead : lead & (0x7F >> len);
            for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (in_[pos_ + k - 1] & 0x3F);
            pos_ += len - 1;
            bits = cp;
            return true;
        }
        case NrbfPrimitiveType::SByte:
            if (!Le(bits, 1)) return false;
            // Casting through int8_t spreads the sign bit: byte FE becomes -2, held as
            // FFFFFFFFFFFFFFFE, not 254. Int16 and Int32 below do the same at their widths.
            bits = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int8_t>(bits)));
            return true;
        case NrbfPrimitiveType::Int16:
            if (!Le(bits, 2)) return false;
            bits = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int16_t>(bits)));
            return true;
        case NrbfPrimitiveType::Int32:
            if (!Le(bits, 4)) return false;
            bits = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(bits)));
            return true;
        case NrbfPrimitiveType::Decimal:
            return Fail(std::string(record_) + ": Decimal values are not supported");
        default:
            return Le(bits, MinSize(t));
        }
    }

    // The additional type information that follows a binary type code.
    bool TypeInfo(NrbfMemberType& t, int32_t objectId, int32_t member) {
        // objectId and member only note which type a library name must be filled into later. Codes
        // without extra data, such as String and Object, consume nothing.
        switch (t.binary) {
        case NrbfBinaryType::Primitive:
        case NrbfBinaryType::PrimitiveArray: return PrimitiveCode(t.primitive);
        case NrbfBinaryType::SystemClass: return String(t.className);
        case NrbfBinaryType::Class: {
            int32_t lib;
            if (!String(t.className) || !I32(lib)) return false;
            libraryUses_.push_back({objectId, member, lib});
            return true;
        }
        default: return true;
        }
    }

    bool BinaryTypeCode(NrbfBinaryType& b) {
        uint8_t v;
        if (!U8(v)) return false;
        if (v > 7) return Fail(std::string(record_) + ": binary type " + std::to_string(v) + " is unknown");
        b = static_cast<NrbfBinaryType>(v);
        return true;
    }

    // ---- records ----
    // ClassWithId copies an earlier class's members for a few bytes, and a null run can fill them
    // all for a few more, so a short stream could make millions of members. Every member of a
    // real stream costs at least a byte somewhere (name, type or value), so no more members than
    // the stream has bytes are taken.
    size_t memberBudget_ = in_.size();
    // The budget starts as in_.size(), which works because in_ is declared earlier and so
    // initialised first. In a 100-byte stream, a class of 60 members leaves 40, so a ClassWithId
    // copy of it is refused.
    bool SpendMembers(size_t n) {
        if (n > memberBudget_)
            return Fail(std::string(record_) + ": more class members than the stream has bytes");
        memberBudget_ -= n;
        return true;
    }

    // Negative IDs pass. This has to run before an object is stored, because emplace on a taken ID
    // keeps the earlier object and drops the new one.
    bool NewId(int32_t id) {
        if (id == 0) return Fail(std::string(record_) + ": object ID 0");
        if (g_.objects.count(id)) return Fail(std::string(record_) + ": object ID " + std::to_string(id) + " used twice");
        return true;
    }

    // Only stores the name. Uses are resolved in FinalChecks, so this record may come before or
    // after those that name its ID.
    bool Library() {
        record_ = "BinaryLibrary";
        int32_t id;
        std::string name;
        if (!I32(id) || !String(name)) return false;
        if (!libraries_.emplace(id, std::move(name)).second)
            return Fail("BinaryLibrary: library ID " + std::to_string(id) + " defined twice");
        return true;
    }

    // ClassInfo, then (for the typed records) MemberTypeInfo.
    bool ClassRecord(uint8_t rt, int32_t& id) {
        NrbfClass c;
        if (rt == uint8_t(RT::ClassWithId)) {
            int32_t metaId;
            // The new class is stored only at the end of this method, so a record that gives its
            // own ID as metadata finds nothing and is refused.
            if (!I32(id) || !I32(metaId) || !NewId(id)) return false;
            const NrbfClass* meta = g_.Get<NrbfClass>(metaId);
            if (!meta)
                return Fail("ClassWithId: metadata object " + std::to_string(metaId) +
                            " is not an earlier class record");
            c.name = meta->name;
            // Charged before the copy, because this record is equally short however many members
            // it takes over.
            if (!SpendMembers(meta->members.size())) return false;
            for (const NrbfMember& m : meta->members) c.members.push_back({m.name, m.type, NrbfNull{}});
            // The libraries of the metadata's class and member types apply here too.
            size_t uses = libraryUses_.size();
            // The bound is taken beforehand because the loop appends to the vector it walks; the
            // appended entries belong to the new ID and need no visit.
            for (size_t i = 0; i < uses; ++i)
                if (libraryUses_[i].objectId == metaId)
                    libraryUses_.push_back({id, libraryUses_[i].member, libraryUses_[i].libraryId});
        } else {
            int32_t count;
            if (!I32(id) || !NewId(id) || !String(c.name) || !Count(count, "member count"))
                return false;
            bool typed = rt == uint8_t(RT::ClassWithMembersAndTypes) ||
                         rt == uint8_t(RT::SystemClassWithMembersAndTypes);
            // Each member costs at least one byte for its name (and one for its type).
            if (static_cast<size_t>(count) > Left() / (typed ? 2 : 1))
                return Fail(std::string("stream ends inside ") + record_ + ": " +
                            std::to_string(count) + " members cannot fit in the " +
                            std::to_string(Left()) + " bytes left");
            if (!SpendMembers(static_cast<size_t>(count))) return false;
            c.members.resize(static_cast<size_t>(count));
            for (NrbfMember& m : c.members)
                if (!String(m.name)) return false;
            if (typed) {
                // Names, type codes and additional type data stand in three separate runs, not
                // member by member, so each needs its own loop in this order.
                for (NrbfMember& m : c.members)
                    if (!BinaryTypeCode(m.type.binary)) return false;
                for (int32_t i = 0; i < count; ++i)
                    if (!TypeInfo(c.members[i].type, id, i)) return false;
            }
            // Only these two record types carry the ID of the class's own library, and it comes
            // after all the type data.
            if (rt == uint8_t(RT::ClassWithMembersAndTypes) || rt == uint8_t(RT::ClassWithMembers)) {
                int32_t lib;
                if (!I32(lib)) return false;
                libraryUses_.push_back({id, -1, lib});
            }
        }
        // Stored before any member value is read, so that NewId catches a nested object reusing
        // this ID and the frame can point at the object's final place.
        auto& slot = g_.objects.emplace(id, std::move(c)).first->second;
        NrbfClass& cls = std::get<NrbfClass>(slot);
        if (!cls.members.empty())
            stack_.push_back({id, &cls, nullptr, 0, static_cast<int64_t>(cls.members.size())});
        return true;
    }

    // Dividing the bytes left avoids a product that might overflow. With 36 bytes left, 36 / 4 =
    // 9, so an Int32 array of length 10 is refused before the resize. length must not be negative;
    // ArrayRecord gets it from Count.
    bool PrimitiveArrayBody(int32_t id, NrbfPrimitiveType t, int32_t length) {
        if (static_cast<size_t>(length) > Left() / MinSize(t))
            return Fail(std::string("stream ends inside ") + record_ + ": " +
                        std::to_string(length) + " " + NrbfPrimitiveName(t) +
                        " values cannot fit in the " + std::to_string(Left()) + " bytes left");
        NrbfPrimitiveArray a;
        a.type = t;
        a.bits.resize(static_cast<size_t>(length));
        for (uint64_t& b : a.bits)
            if (!Primitive(t, b)) return false;
        g_.objects.emplace(id, std::move(a));
        return true;
    }

    // length is not held against the bytes left, because a null run of a few bytes may cover many
    // elements. Nothing is allocated in proportion to it: items gains an entry only when a value
    // is read.
    bool ObjectArray(int32_t id, NrbfMemberType elementType, int32_t length) {
        NrbfObjectArray a;
        a.elementType = std::move(elementType);
        a.length = length;
        NrbfObjectArray& arr = std::get<NrbfObjectArray>(g_.objects.emplace(id, std::move(a)).first->second);
        if (length > 0) stack_.push_back({id, nullptr, &arr, 0, length});
        return true;
    }

    bool ArrayRecord(uint8_t rt, int32_t& id) {
        int32_t length;
        if (rt != uint8_t(RT::BinaryArray)) {
            if (!I32(id) || !NewId(id) || !Count(length, "array length")) return false;
            if (rt == uint8_t(RT::ArraySinglePrimitive)) {
                NrbfPrimitiveType t;
                return PrimitiveCode(t) && PrimitiveArrayBody(id, t, length);
            }
            return ObjectArray(id, NrbfMemberType::Of(rt == uint8_t(RT::ArraySingleString)
                                                          ? NrbfBinaryType::String
                                                          : NrbfBinaryType::Object),
                               length);
        }
        uint8_t kind;
        int32_t rank;
        if (!I32(id) || !NewId(id) || !U8(kind) || !I32(rank)) return false;
        if (kind > 5) return Fail("BinaryArray: array kind " + std::to_string(kind) + " is unknown");
        // Past this test there is a single dimension, so one length and at most one lower bound
        // have to be parsed.
        if (kind == 2 || kind == 5 || rank != 1)
            return Fail("BinaryArray: multi-dimensional arrays (rank " + std::to_string(rank) +
                        ") are not supported");
        if (!Count(length, "array length")) return false;
        if (kind >= 3) {
            int32_t lower;
            if (!I32(lower)) return false;
            if (lower != 0)
                return Fail("BinaryArray: arrays with lower bound " + std::to_string(lower) +
                            " are not supported");
        }
        NrbfMemberType t;
        if (!BinaryTypeCode(t.binary) || !TypeInfo(t, id, -2)) return false;
        // Because primitives take this path, an object array on the stack never has Primitive as
        // its element type. The main loop counts on that when it uses f.cls for in-place values.
        if (t.binary == NrbfBinaryType::Primitive) return PrimitiveArrayBody(id, t.primitive, length);
        return ObjectArray(id, std::move(t), length);
    }

    // Reads the record of type RT (its type byte already read). In a member slot (slot non-null)
    // the value goes to `out`, or `nulls` counts the slots a null record covers. At top level only
    // object records may stand.
    bool Record(uint8_t rt, const NrbfMemberType* slot, NrbfValue& out, int64_t& nulls) {
        record_ = RecordName(rt);
        bool valueOnly = rt == uint8_t(RT::ObjectNull) || rt == uint8_t(RT::ObjectNullMultiple) ||
                         rt == uint8_t(RT::ObjectNullMultiple256) ||
                         rt == uint8_t(RT::MemberReference) || rt == uint8_t(RT::MemberPrimitiveTyped);
        if (valueOnly && !slot) return Fail(std::string(record_) + " outside any member or element");
        int32_t id = 0;
        switch (static_cast<RT>(rt)) {
        case RT::ObjectNull: nulls = 1; return true;
        case RT::ObjectNullMultiple256: {
            uint8_t n;
            if (!U8(n)) return false;
            nulls = n;
            // Zero is refused because the main loop recognises a null record by nulls > 0; an
            // empty run would be taken for a value and use up a slot.
            return n > 0 || Fail("ObjectNullMultiple256: a run of 0 nulls");
        }
        case RT::ObjectNullMultiple: {
            int32_t n;
            if (!I32(n)) return false;
            nulls = n;
            return n > 0 || Fail("ObjectNullMultiple: a run of " + std::to_string(n) + " nulls");
        }
        case RT::MemberReference:
            if (!I32(id)) return false;
            // Whether the target exists cannot be decided yet, as its record may come later.
            if (id <= 0) return Fail("MemberReference: reference to object ID " + std::to_string(id));
            out = NrbfRef{id};
            return true;
        case RT::MemberPrimitiveTyped: {
            NrbfPrimitive p;
            if (!PrimitiveCode(p.type) || !Primitive(p.type, p.bits)) return false;
            out = p;
            return true;
        }
        case RT::BinaryObjectString: {
            NrbfString s;
            if (!I32(id) || !NewId(id) || !String(s.text)) return false;
            g_.objects.emplace(id, std::move(s));
            break;
        }
        case RT::ClassWithId: case RT::SystemClassWithMembers: case RT::ClassWithMembers:
        case RT::SystemClassWithMembersAndTypes: case RT::ClassWithMembersAndTypes:
            if (!ClassRecord(rt, id)) return false;
            break;
        case RT::BinaryArray: case RT::ArraySinglePrimitive: case RT::ArraySingleObject:
        case RT::ArraySingleString:
            if (!ArrayRecord(rt, id)) return false;
            break;
        case RT::SerializedStreamHeader: return Fail("a second SerializedStreamHeader");
        // ReadStream handles MessageEnd itself when the stack is empty, so stack_.back() exists
        // here.
        case RT::MessageEnd: return Fail("MessageEnd before all members of object " +
                                         std::to_string(stack_.back().id) + " were read");
        case RT::BinaryLibrary: return Fail("BinaryLibrary in the wrong place");  // caller's job
        case RT::MethodCall: case RT::MethodReturn:
            return Fail(std::string(record_) + ": remoting method records are not supported");
        default: return Fail("record type " + std::to_string(rt) + " is unknown");
        }
        // An inline object leaves a reference in its slot, just as MemberReference does, so the
        // slot does not show which form the stream used. At top level the caller ignores it.
        out = NrbfRef{id};
        return true;
    }

    // ---- main loop ----
    bool ReadStream() {
        record_ = "SerializedStreamHeader";
        uint8_t rt;
        if (in_.empty()) return Fail("empty stream");
        if (!U8(rt)) return false;
        if (rt != uint8_t(RT::SerializedStreamHeader))
            return Fail("stream does not start with a SerializedStreamHeader (record type " +
                        std::to_string(rt) + ")");
        int32_t headerId, major, minor;
        // headerId is read only to step over it. rootId can be checked only in FinalChecks, once
        // the objects are known.
        if (!I32(g_.rootId) || !I32(headerId) || !I32(major) || !I32(minor)) return false;
        if (major != 1 || minor != 0)
            return Fail("format version " + std::to_string(major) + "." + std::to_string(minor) +
                        " is not 1.0");

        for (;;) {
            recordStart_ = pos_;
            if (stack_.empty()) {
                record_ = "record";
                if (!U8(rt)) return false;
                if (rt == uint8_t(RT::MessageEnd)) break;
                if (rt == uint8_t(RT::BinaryLibrary)) {
                    if (!Library()) return false;
                    continue;
                }
                NrbfValue unused;
                int64_t nulls = 0;
                if (!Record(rt, nullptr, unused, nulls)) return false;
                continue;
            }
            size_t fi = stack_.size() - 1;
            Frame& f = stack_[fi];
            // Popped before the next type byte is read. After the last slot of the outermost
            // object the stack is then empty, and the byte that follows is treated as a top-level
            // record, MessageEnd included.
            if (f.next >= f.count) {
                stack_.pop_back();
                continue;
            }
            // Refers into the object in g_, not into the frame, so it is still valid after Record
            // has pushed onto stack_.
            const NrbfMemberType& type = f.cls ? f.cls->members[f.next].type : f.arr->elementType;
            if (type.binary == NrbfBinaryType::Primitive) {
                // Values of primitive members stand in place, without a record.
                record_ = f.cls->name.c_str();
                NrbfPrimitive p{type.primitive, 0};
                if (!Primitive(p.type, p.bits)) return false;
                f.cls->members[f.next++].value = p;
                continue;
            }
            record_ = "record";
            if (!U8(rt)) return false;
            if (rt == uint8_t(RT::BinaryLibrary)) {
                // A library record between two slots uses up neither: next stays as it is and the
                // same slot is tried again.
                if (!Library()) return false;
                continue;
            }
            NrbfValue v = NrbfNull{};
            int64_t nulls = 0;
            if (!Record(rt, &type, v, nulls)) return false;
            Frame& owner = stack_[fi];  // Record() may have pushed a frame for a nested object
            if (nulls > 0) {
                // A run may not spill into another object. With 5 slots and next at 3, a run of 3
                // is refused because only 2 are left.
                if (nulls > owner.count - owner.next)
                    return Fail(std::string(record_) + ": a run of " + std::to_string(nulls) +
                                " nulls where only " + std::to_string(owner.count - owner.next) +
                                " slots of object " + std::to_string(owner.id) + " are left");
                // Nothing is stored for the skipped slots. Class members keep the value they were
                // created with, and array elements are null by having no entry in items.
                owner.next += nulls;
                continue;
            }
            // A reference may point to an object not read yet, so only inline values are judged
            // now, while the error offset still names their record. FinalChecks tests references
            // along with everything else stored.
            if (rt != uint8_t(RT::MemberReference)) {
                std::string why;
                if (!NrbfValueFits(g_, type, v, why))
                    return Fail(SlotName(owner) + ": " + why);
            }
            if (owner.cls) owner.cls->members[owner.next].value = v;
            else owner.arr->items.emplace_back(static_cast<int32_t>(owner.next), v);
            ++owner.next;
        }
        // Errors from here on report the offset just after MessageEnd, so a failure in FinalChecks
        // does not give the place of the record concerned; its text names the object instead.
        recordStart_ = pos_;
        if (pos_ != in_.size())
            return Fail(std::to_string(in_.size() - pos_) + " bytes follow MessageEnd");
        return FinalChecks();
    }

    static std::string SlotName(const Frame& f) {
        if (f.cls) return "object " + std::to_string(f.id) + " member '" + f.cls->members[f.next].name + "'";
        return "object " + std::to_string(f.id) + " element " + std::to_string(f.next);
    }

    // ---- final checks ----
    bool FinalChecks() {
        // Library names are filled in for all types before any value is compared with its type
        // below. The entries added for ClassWithId give each copy its own names.
        for (const LibraryUse& use : libraryUses_) {
            auto lib = libraries_.find(use.libraryId);
            if (lib == libraries_.end())
                return Fail("object " + std::to_string(use.objectId) + " names library " +
                            std::to_string(use.libraryId) + ", which no BinaryLibrary defines");
            NrbfObject& o = g_.objects.at(use.objectId);
            if (use.member == -2) std::get<NrbfObjectArray>(o).elementType.libraryName = lib->second;
            else if (use.member == -1) std::get<NrbfClass>(o).libraryName = lib->second;
            else std::get<NrbfClass>(o).members[use.member].type.libraryName = lib->second;
        }
        std::string why;
        for (const auto& [id, o] : g_.objects) {
            if (const NrbfClass* c = std::get_if<NrbfClass>(&o)) {
                for (const NrbfMember& m : c->members)
                    if (!NrbfValueFits(g_, m.type, m.value, why))
                        return Fail("object " + std::to_string(id) + " member '" + m.name + "': " + why);
            } else if (const NrbfObjectArray* a = std::get_if<NrbfObjectArray>(&o)) {
                for (const auto& [i, v] : a->items)
                    if (!NrbfValueFits(g_, a->elementType, v, why))
                        return Fail("object " + std::to_string(id) + " element " + std::to_string(i) + ": " + why);
            }
        }
        if (!g_.Find(g_.rootId))
            return Fail("the root object " + std::to_string(g_.rootId) + " is not in the stream");
        return true;
    }
};

}  // namespace

// Strings are copied out of bytes and values are decoded, so the graph does not depend on the
// input buffer afterwards.
NrbfReadResult ReadNrbf(std::span<const uint8_t> bytes) { return Reader(bytes).Run(); }
