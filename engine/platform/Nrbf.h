// The object graph of a .NET Remoting Binary Format ([MS-NRBF]) stream, as the binary object
// serializer writes it: classes with named members, strings, and single-dimension arrays, linked by
// object ID. NrbfReader.h turns bytes into a graph, NrbfWriter.h a graph into bytes. Nothing here
// knows what the classes mean; callers map their own records onto it.
//
//   enumerations    record, binary and primitive type codes of the format
//   values          NrbfPrimitive, NrbfValue (null, primitive or a reference by object ID)
//   objects         NrbfClass, NrbfString, NrbfPrimitiveArray, NrbfObjectArray
//   NrbfGraph       the objects by ID and the root
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

// ---- enumerations ----

enum class NrbfRecordType : uint8_t {
    SerializedStreamHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembers = 2,
    ClassWithMembers = 3,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    BinaryArray = 7,
    MemberPrimitiveTyped = 8,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ObjectNullMultiple256 = 13,
    ObjectNullMultiple = 14,
    ArraySinglePrimitive = 15,
    ArraySingleObject = 16,
    ArraySingleString = 17,
    MethodCall = 21,
    MethodReturn = 22,
};

// What a member (or an array element) may hold.
enum class NrbfBinaryType : uint8_t {
    Primitive = 0,       // a value written in place, of NrbfMemberType::primitive
    String = 1,          // a string object, or null
    Object = 2,          // anything: null, a boxed primitive, or any object
    SystemClass = 3,     // an object of a class of the base library, named by className
    Class = 4,           // an object of className in libraryName
    ObjectArray = 5,     // an array of objects
    StringArray = 6,     // an array of strings
    PrimitiveArray = 7,  // an array of NrbfMemberType::primitive
};

// Decimal is a code of the format that this implementation refuses (no value store for it).
enum class NrbfPrimitiveType : uint8_t {
    Boolean = 1, Byte = 2, Char = 3, Decimal = 5, Double = 6, Int16 = 7, Int32 = 8, Int64 = 9,
    SByte = 10, Single = 11, TimeSpan = 12, DateTime = 13, UInt16 = 14, UInt32 = 15, UInt64 = 16,
};

const char* NrbfPrimitiveName(NrbfPrimitiveType type);
const char* NrbfBinaryTypeName(NrbfBinaryType type);

// ---- values ----

// One primitive value. `bits` holds integers (signed ones sign-extended), a Char's code point,
// a Boolean as 0 or 1, Single and Double as their IEEE bit patterns, TimeSpan and DateTime ticks
// exactly as stored.
struct NrbfPrimitive {
    NrbfPrimitiveType type = NrbfPrimitiveType::Int32;
    uint64_t bits = 0;

    static NrbfPrimitive Int32(int32_t v) {
        return {NrbfPrimitiveType::Int32, static_cast<uint64_t>(static_cast<int64_t>(v))};
    }
    static NrbfPrimitive Boolean(bool v) { return {NrbfPrimitiveType::Boolean, v ? 1u : 0u}; }
    static NrbfPrimitive Int64(int64_t v) {
        return {NrbfPrimitiveType::Int64, static_cast<uint64_t>(v)};
    }
    static NrbfPrimitive Double(double v);
    static NrbfPrimitive Single(float v);

    int32_t AsInt32() const { return static_cast<int32_t>(bits); }
    int64_t AsInt64() const { return static_cast<int64_t>(bits); }
    bool AsBoolean() const { return bits != 0; }
    bool operator==(const NrbfPrimitive&) const = default;
};

struct NrbfNull {
    bool operator==(const NrbfNull&) const = default;
};
struct NrbfRef {
    int32_t id = 0;  // object ID in the graph
    bool operator==(const NrbfRef&) const = default;
};
using NrbfValue = std::variant<NrbfNull, NrbfPrimitive, NrbfRef>;

// The declared type of a member or of an array's elements.
struct NrbfMemberType {
    NrbfBinaryType binary = NrbfBinaryType::Object;
    NrbfPrimitiveType primitive = NrbfPrimitiveType::Int32;  // for Primitive and PrimitiveArray
    std::string className;                                    // for SystemClass and Class
    std::string libraryName;                                  // for Class

    static NrbfMemberType Of(NrbfPrimitiveType p) { return {NrbfBinaryType::Primitive, p, {}, {}}; }
    static NrbfMemberType ArrayOf(NrbfPrimitiveType p) {
        return {NrbfBinaryType::PrimitiveArray, p, {}, {}};
    }
    static NrbfMemberType Of(NrbfBinaryType b) { return {b, NrbfPrimitiveType::Int32, {}, {}}; }
    bool operator==(const NrbfMemberType&) const = default;
};

// ---- objects ----

struct NrbfMember {
    std::string name;
    NrbfMemberType type;
    NrbfValue value;
    bool operator==(const NrbfMember&) const = default;
};

struct NrbfClass {
    std::string name;         // full type name, nested classes as "Outer+Inner"
    std::string libraryName;  // empty for a class of the base library (a "system" class)
    std::vector<NrbfMember> members;

    const NrbfMember* Find(std::string_view memberName) const;
    bool operator==(const NrbfClass&) const = default;
};

struct NrbfString {
    std::string text;  // UTF-8
    bool operator==(const NrbfString&) const = default;
};

struct NrbfPrimitiveArray {
    NrbfPrimitiveType type = NrbfPrimitiveType::Int32;
    std::vector<uint64_t> bits;  // one entry per element, stored as NrbfPrimitive::bits

    static NrbfPrimitiveArray OfInt32(std::span<const int32_t> values);
    NrbfPrimitive At(size_t i) const { return {type, bits[i]}; }
    size_t size() const { return bits.size(); }
    bool operator==(const NrbfPrimitiveArray&) const = default;
};

// An array of strings or objects. Only the non-null elements are stored: the format writes a run of
// nulls in five bytes whatever its length, so storing nulls would let a tiny stream claim gigabytes.
struct NrbfObjectArray {
    NrbfMemberType elementType;  // Object, String, a class, or an array type; never Primitive
    int32_t length = 0;
    std::vector<std::pair<int32_t, NrbfValue>> items;  // by strictly ascending index; no NrbfNull

    NrbfValue At(int32_t index) const;  // NrbfNull for an index not stored
    bool operator==(const NrbfObjectArray&) const = default;
};

using NrbfObject = std::variant<NrbfClass, NrbfString, NrbfPrimitiveArray, NrbfObjectArray>;

// ---- the graph ----

struct NrbfGraph {
    int32_t rootId = 0;
    std::map<int32_t, NrbfObject> objects;

    const NrbfObject* Find(int32_t id) const;
    template <class T>
    const T* Get(int32_t id) const {
        const NrbfObject* o = Find(id);
        return o ? std::get_if<T>(o) : nullptr;
    }
    // The object a value refers to, if it is a reference to an object of type T.
    template <class T>
    const T* Resolve(const NrbfValue& v) const {
        const NrbfRef* r = std::get_if<NrbfRef>(&v);
        return r ? Get<T>(r->id) : nullptr;
    }
    bool operator==(const NrbfGraph&) const = default;
};

// Strict UTF-8 check (no overlong forms, surrogates or code points past U+10FFFF): strings of the
// format are UTF-8, and anything else in one means the stream is damaged.
bool NrbfValidUtf8(const uint8_t* s, size_t n);

// Whether a value fits a declared type in GRAPH: the rule both the reader and the writer apply.
// On a misfit returns false and says why in `why`.
bool NrbfValueFits(const NrbfGraph& graph, const NrbfMemberType& type, const NrbfValue& value,
                   std::string& why);
