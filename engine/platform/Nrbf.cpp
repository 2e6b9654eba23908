// Small helpers of the NRBF object graph shared by the reader and the writer.
#include "engine/platform/Nrbf.h"

#include <algorithm>
#include <bit>

// Names used in error texts. There is no default case, so a compiler can warn when an enumerator
// is added without a name.
const char* NrbfPrimitiveName(NrbfPrimitiveType type) {
    switch (type) {
    case NrbfPrimitiveType::Boolean: return "Boolean";
    case NrbfPrimitiveType::Byte: return "Byte";
    case NrbfPrimitiveType::Char: return "Char";
    case NrbfPrimitiveType::Decimal: return "Decimal";
    case NrbfPrimitiveType::Double: return "Double";
    case NrbfPrimitiveType::Int16: return "Int16";
    case NrbfPrimitiveType::Int32: return "Int32";
    case NrbfPrimitiveType::Int64: return "Int64";
    case NrbfPrimitiveType::SByte: return "SByte";
    case NrbfPrimitiveType::Single: return "Single";
    case NrbfPrimitiveType::TimeSpan: return "TimeSpan";
    case NrbfPrimitiveType::DateTime: return "DateTime";
    case NrbfPrimitiveType::UInt16: return "UInt16";
    case NrbfPrimitiveType::UInt32: return "UInt32";
    case NrbfPrimitiveType::UInt64: return "UInt64";
    }
    // Reached by a value outside the enumerators, such as one cast from an unknown byte.
    return "?";
}

const char* NrbfBinaryTypeName(NrbfBinaryType type) {
    switch (type) {
    case NrbfBinaryType::Primitive: return "Primitive";
    case NrbfBinaryType::String: return "String";
    case NrbfBinaryType::Object: return "Object";
    case NrbfBinaryType::SystemClass: return "SystemClass";
    case NrbfBinaryType::Class: return "Class";
    case NrbfBinaryType::ObjectArray: return "ObjectArray";
    case NrbfBinaryType::StringArray: return "StringArray";
    case NrbfBinaryType::PrimitiveArray: return "PrimitiveArray";
    }
    return "?";
}

NrbfPrimitive NrbfPrimitive::Double(double v) {
    // Keeps the exact bit pattern, so negative zero and NaN payloads survive: 1.0 is held as
    // 0x3FF0000000000000.
    return {NrbfPrimitiveType::Double, std::bit_cast<uint64_t>(v)};
}

NrbfPrimitive NrbfPrimitive::Single(float v) {
    // The 32 bits sit in the low half and the upper half is zero: 1.0f is held as 0x3F800000.
    return {NrbfPrimitiveType::Single, std::bit_cast<uint32_t>(v)};
}

// Decodes each character in full, because well-formed bytes can still spell a forbidden code
// point. Empty input is valid. For example C3 A9 has length 2, and 0x03 shifted by 6 with 0x29
// added gives 0xE9, which is accepted.
bool NrbfValidUtf8(const uint8_t* s, size_t n) {
    size_t i = 0;
    while (i < n) {
        uint8_t c = s[i];
        if (c < 0x80) { ++i; continue; }
        size_t len;
        uint32_t cp;
        // The lead byte's high bits give the length and the rest starts the code point. A stray
        // continuation byte (80 to BF) or F8 and above matches no branch and is refused.
        if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; }
        else return false;
        // i is below n here, so the subtraction cannot wrap; this stops a cut-off sequence from
        // being read past the end.
        if (n - i < len) return false;
        for (size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // The smallest code point that needs each length, indexed by length; the first two entries
        // are never used.
        static const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        // Refuses overlong forms (C0 80 decodes to 0, below 0x80), values past the Unicode range
        // (F4 90 80 80 gives 0x110000) and UTF-16 surrogates.
        if (cp < least[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

// A linear search: with duplicate names the first member wins. The pointer refers into members, so
// it must not be kept across a change to that list.
const NrbfMember* NrbfClass::Find(std::string_view memberName) const {
    for (const NrbfMember& m : members)
        if (m.name == memberName) return &m;
    return nullptr;
}

NrbfPrimitiveArray NrbfPrimitiveArray::OfInt32(std::span<const int32_t> values) {
    NrbfPrimitiveArray a;
    a.type = NrbfPrimitiveType::Int32;
    a.bits.reserve(values.size());
    // Goes through NrbfPrimitive::Int32 so that an element, negative ones included, has the same
    // bits as a single Int32 value.
    for (int32_t v : values) a.bits.push_back(NrbfPrimitive::Int32(v).bits);
    return a;
}

// Only some elements need to be stored, and an index without an entry reads as null. With entries
// at 0 and 5, At(3) lands on 5, sees the mismatch and returns null; so does an index beyond the
// last entry.
NrbfValue NrbfObjectArray::At(int32_t index) const {
    // Needs items sorted by rising index, or the binary search can miss an entry that is there.
    auto it = std::lower_bound(items.begin(), items.end(), index,
                               [](const auto& item, int32_t i) { return item.first < i; });
    if (it != items.end() && it->first == index) return it->second;
    return NrbfNull{};
}

const NrbfObject* NrbfGraph::Find(int32_t id) const {
    auto it = objects.find(id);
    return it == objects.end() ? nullptr : &it->second;
}

// Checks one value against its declared type. A reference is followed one step only: what the
// target itself contains is not checked. why is written only when the result is false.
bool NrbfValueFits(const NrbfGraph& graph, const NrbfMemberType& type, const NrbfValue& value,
                   std::string& why) {
    if (type.binary == NrbfBinaryType::Primitive) {
        const NrbfPrimitive* p = std::get_if<NrbfPrimitive>(&value);
        // The types must match exactly: an Int32 value does not fit an Int64 member.
        if (p && p->type == type.primitive) return true;
        why = std::string("expected a ") + NrbfPrimitiveName(type.primitive) + " value";
        return false;
    }
    // Null fits each declared type except a primitive, which was dealt with above.
    if (std::holds_alternative<NrbfNull>(value)) return true;
    if (const NrbfPrimitive* p = std::get_if<NrbfPrimitive>(&value)) {
        // A bare primitive can stand only where Object is declared, as a boxed value would.
        if (type.binary == NrbfBinaryType::Object) return true;
        why = std::string("a ") + NrbfPrimitiveName(p->type) + " value where " +
              NrbfBinaryTypeName(type.binary) + " is declared";
        return false;
    }
    // Neither null nor a primitive, so it has to be a reference; std::get would throw on anything
    // else.
    int32_t id = std::get<NrbfRef>(value).id;
    const NrbfObject* target = graph.Find(id);
    if (!target) {
        why = "object " + std::to_string(id) + " is referenced but not in the stream";
        return false;
    }
    bool fits = false;
    switch (type.binary) {
    case NrbfBinaryType::Primitive: break;  // handled above
    case NrbfBinaryType::Object: fits = true; break;
    case NrbfBinaryType::String: fits = std::holds_alternative<NrbfString>(*target); break;
    case NrbfBinaryType::SystemClass:
    // Being a class object is enough here; the declared class name is not compared.
    case NrbfBinaryType::Class: fits = std::holds_alternative<NrbfClass>(*target); break;
    // The element type is not looked at, so an array of strings fits here too.
    case NrbfBinaryType::ObjectArray: fits = std::holds_alternative<NrbfObjectArray>(*target); break;
    case NrbfBinaryType::StringArray: {
        const NrbfObjectArray* a = std::get_if<NrbfObjectArray>(target);
        // The reverse does not hold: the array must itself be declared with String elements.
        fits = a && a->elementType.binary == NrbfBinaryType::String;
        break;
    }
    case NrbfBinaryType::PrimitiveArray: {
        const NrbfPrimitiveArray* a = std::get_if<NrbfPrimitiveArray>(target);
        fits = a && a->type == type.primitive;
        break;
    }
    }
    if (!fits) {
        // Indexed by the variant's alternative, so this list must keep the order of the types in
        // NrbfObject.
        static const char* kinds[] = {"a class object", "a string", "a primitive array",
                                      "an object array"};
        // Reads, for example, "object 7 is a string where PrimitiveArray of Int32 is declared".
        why = "object " + std::to_string(id) + " is " + kinds[target->index()] + " where " +
              NrbfBinaryTypeName(type.binary) +
              (type.binary == NrbfBinaryType::PrimitiveArray
                   ? std::string(" of ") + NrbfPrimitiveName(type.primitive)
                   : std::string()) +
              " is declared";
    }
    return fits;
}
