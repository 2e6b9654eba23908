// NRBF writer: see NrbfWriter.h.
//
//   checks        what makes a graph writable
//   encoding      little-endian integers, length-prefixed strings, primitive values
//   records       libraries, classes, strings, arrays, member slots
//   WriteNrbf     header, breadth-first walk from the root, MessageEnd
#include "engine/platform/NrbfWriter.h"

#include <algorithm>
#include <deque>
#include <set>
#include <type_traits>

namespace {

using RT = NrbfRecordType;

// Check goes over the graph before Write emits anything, and the writing methods build on its
// findings instead of testing again. Slot decides whether an object is written in place or
// referenced and queued; Begin writes its header and Drain its contents.
class Writer {
public:
    explicit Writer(const NrbfGraph& g) : g_(g) {}

    NrbfWriteResult Run() {
        NrbfWriteResult r;
        // When writing fails halfway, the bytes so far stay in out_ and the result holds only the
        // error.
        if (!Check() || !Write()) {
            r.error = error_;
            return r;
        }
        r.bytes = std::move(out_);
        return r;
    }

private:
    const NrbfGraph& g_;
    std::vector<uint8_t> out_;
    std::string error_;
    std::map<std::string, int32_t> libraries_;
    // Check replaces this with a number above the object IDs to be written.
    int32_t nextLibraryId_ = 1;
    // An ID enters as soon as its record begins, not when its contents are done, so a cycle back
    // to an unfinished object becomes a reference.
    std::set<int32_t> written_;
    // IDs ever put into queue_. They stay here after leaving it, so no object is queued twice.
    std::set<int32_t> queued_;
    std::deque<int32_t> queue_;  // objects referenced by ID, written after the current one
    std::map<std::string, int32_t> metadata_;  // class metadata already written -> its object ID
    // Objects the root leads to: only they are written, so only they may decide anything about
    // the stream (the library IDs), or a graph with an unreachable object would write otherwise
    // than the graph read back from its own stream.
    std::set<int32_t> reachable_;

    void FindReachable() {
        std::deque<int32_t> todo{g_.rootId};
        auto follow = [&](const NrbfValue& v) {
            if (const NrbfRef* r = std::get_if<NrbfRef>(&v))
                if (g_.Find(r->id) && !reachable_.count(r->id)) todo.push_back(r->id);
        };
        while (!todo.empty()) {
            const int32_t id = todo.front();
            todo.pop_front();
            if (!reachable_.insert(id).second) continue;
            const NrbfObject* o = g_.Find(id);
            if (const NrbfClass* c = std::get_if<NrbfClass>(o))
                for (const NrbfMember& m : c->members) follow(m.value);
            else if (const NrbfObjectArray* a = std::get_if<NrbfObjectArray>(o))
                for (const auto& item : a->items) follow(item.second);
        }
    }

    bool Fail(std::string what) {
        error_ = std::move(what);
        return false;
    }

    // ---- checks ----
    static bool NamesLibrary(const NrbfMemberType& t) {
        // Also true for types that need no library. Only a Class type with an empty name fails:
        // Library skips empty names, so the lookup in TypeInfo would throw for it.
        return t.binary != NrbfBinaryType::Class || !t.libraryName.empty();
    }

    bool Check() {
        if (!g_.Find(g_.rootId))
            return Fail("the root object " + std::to_string(g_.rootId) + " is not in the graph");
        int32_t highest = 0;
        std::string why;
        std::map<int32_t, int> negativeUses;
        // The root's place at top level counts as its one use, so a slot that also holds a
        // negative root is the second and is refused.
        if (g_.rootId < 0) negativeUses[g_.rootId] = 1;
        auto fits = [&](int32_t id, const std::string& where, const NrbfMemberType& t,
                        const NrbfValue& v) {
            const NrbfRef* r = std::get_if<NrbfRef>(&v);
            if (r && r->id == 0) return Fail("object " + std::to_string(id) + " " + where + ": object ID 0");
            // An object with a negative ID is written in place, so only one slot may hold it.
            if (r && r->id < 0 && ++negativeUses[r->id] > 1)
                return Fail("object " + std::to_string(r->id) +
                            " has a negative ID, so it cannot be referenced more than once");
            if (!NrbfValueFits(g_, t, v, why))
                return Fail("object " + std::to_string(id) + " " + where + ": " + why);
            return true;
        };
        FindReachable();
        for (const auto& [id, o] : g_.objects) {
            // Tested for unreachable objects too, unlike the checks below.
            if (id == 0) return Fail("object ID 0");
            if (!reachable_.count(id)) continue;  // not written, so nothing to check
            highest = std::max(highest, id);
            if (const NrbfClass* c = std::get_if<NrbfClass>(&o)) {
                for (const NrbfMember& m : c->members) {
                    if (!fits(id, "member '" + m.name + "'", m.type, m.value)) return false;
                    if (!NamesLibrary(m.type))
                        return Fail("object " + std::to_string(id) + " member '" + m.name +
                                    "': a Class type without a library name");
                }
            } else if (const NrbfObjectArray* a = std::get_if<NrbfObjectArray>(&o)) {
                if (a->length < 0) return Fail("object " + std::to_string(id) + ": negative length");
                if (!NamesLibrary(a->elementType))
                    return Fail("object " + std::to_string(id) +
                                ": a Class element type without a library name");
                // Slot writes a Primitive value bare, without a record, which leaves no way to
                // express the null gaps an object array may have.
                if (a->elementType.binary == NrbfBinaryType::Primitive)
                    return Fail("object " + std::to_string(id) +
                                ": an object array of primitives (use NrbfPrimitiveArray)");
                // Starting at -1 refuses negative indices. Strictly rising indices let Drain turn
                // each gap into a null run in one pass: 2, 5, 5 fails at the third item.
                int32_t last = -1;
                for (const auto& [i, v] : a->items) {
                    if (i <= last || i >= a->length)
                        return Fail("object " + std::to_string(id) + ": element index " +
                                    std::to_string(i) + " out of order or past the length");
                    if (std::holds_alternative<NrbfNull>(v))
                        return Fail("object " + std::to_string(id) + ": a null stored as an item");
                    last = i;
                    if (!fits(id, "element " + std::to_string(i), a->elementType, v)) return false;
                }
            } else if (const NrbfPrimitiveArray* p = std::get_if<NrbfPrimitiveArray>(&o)) {
                if (p->bits.size() > INT32_MAX)
                    return Fail("object " + std::to_string(id) + ": array too long");
            }
        }
        // With highest = 7 library IDs begin at 8. After INT32_MAX there is no higher number, so
        // the count restarts at 1 and Library steps over the IDs in use.
        nextLibraryId_ = highest == INT32_MAX ? 1 : highest + 1;
        return true;
    }

    // ---- encoding ----
    void U8(uint8_t v) { out_.push_back(v); }
    // Writes the lowest byte first and drops everything above n bytes, which shrinks sign-extended
    // values back to their width: -2 as an Int16 becomes FE FF.
    void Le(uint64_t v, size_t n) {
        for (size_t i = 0; i < n; ++i) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void I32(int32_t v) { Le(static_cast<uint32_t>(v), 4); }
    void Record(RT rt) { U8(static_cast<uint8_t>(rt)); }

    bool String(const std::string& s) {
        // The largest length allowed is the 31-bit limit the reader accepts.
        if (s.size() > INT32_MAX) return Fail("string too long");
        if (!NrbfValidUtf8(reinterpret_cast<const uint8_t*>(s.data()), s.size()))
            return Fail("string is not valid UTF-8");
        uint32_t n = static_cast<uint32_t>(s.size());
        // The loop runs at least once, so an empty string still gets its length byte 00. For 300
        // it writes AC (0x2C with the continuation bit) and then 02.
        do {
            uint8_t b = n & 0x7F;
            n >>= 7;
            U8(n ? b | 0x80 : b);
        } while (n);
        out_.insert(out_.end(), s.begin(), s.end());
        return true;
    }

    bool Primitive(NrbfPrimitive p) {
        switch (p.type) {
        // Any non-zero value is written as 1, because the reader accepts only 0 and 1.
        case NrbfPrimitiveType::Boolean: U8(p.bits ? 1 : 0); return true;
        case NrbfPrimitiveType::Byte: case NrbfPrimitiveType::SByte: Le(p.bits, 1); return true;
        case NrbfPrimitiveType::Int16: case NrbfPrimitiveType::UInt16: Le(p.bits, 2); return true;
        case NrbfPrimitiveType::Int32: case NrbfPrimitiveType::UInt32:
        case NrbfPrimitiveType::Single: Le(p.bits, 4); return true;
        case NrbfPrimitiveType::Char: {
            uint64_t cp = p.bits;
            // Surrogates and values past 0x10FFFF have no valid UTF-8 form, so encoding them would
            // produce a stream the reader refuses.
            if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
                return Fail("Char value " + std::to_string(cp) + " is not a character");
            if (cp < 0x80) U8(uint8_t(cp));
            else if (cp < 0x800) { U8(uint8_t(0xC0 | (cp >> 6))); U8(uint8_t(0x80 | (cp & 0x3F))); }
            else if (cp < 0x10000) {
                // For 0x20AC the top four bits are 2, the middle six 02 and the low six 2C, which
                // gives E2 82 AC.
                U8(uint8_t(0xE0 | (cp >> 12))); U8(uint8_t(0x80 | ((cp >> 6) & 0x3F)));
                U8(uint8_t(0x80 | (cp & 0x3F)));
            } else {
                U8(uint8_t(0xF0 | (cp >> 18))); U8(uint8_t(0x80 | ((cp >> 12) & 0x3F)));
                U8(uint8_t(0x80 | ((cp >> 6) & 0x3F))); U8(uint8_t(0x80 | (cp & 0x3F)));
            }
            return true;
        }
        case NrbfPrimitiveType::Decimal: return Fail("Decimal values are not supported");
        default: Le(p.bits, 8); return true;
        }
    }

    bool TypeInfo(const NrbfMemberType& t) {
        switch (t.binary) {
        case NrbfBinaryType::Primitive:
        case NrbfBinaryType::PrimitiveArray:
            if (t.primitive == NrbfPrimitiveType::Decimal) return Fail("Decimal values are not supported");
            U8(static_cast<uint8_t>(t.primitive));
            return true;
        case NrbfBinaryType::SystemClass: return String(t.className);
        case NrbfBinaryType::Class:
            if (!String(t.className)) return false;
            // at() throws for a name without an ID, so ClassHeader and ObjectArrayHeader must have
            // called Library for it first.
            I32(libraries_.at(t.libraryName));
            return true;
        default: return true;
        }
    }

    // ---- records ----
    bool Library(const std::string& name) {
        // A name seen before keeps its first ID, so each library is written once. An empty name
        // stands for no library.
        if (name.empty() || libraries_.count(name)) return true;
        // Library IDs are a table of their own, but IDs no object uses keep even a careless
        // reader that shares one table for both from mixing them up.
        while (reachable_.count(nextLibraryId_)) nextLibraryId_ = nextLibraryId_ == INT32_MAX ? 1 : nextLibraryId_ + 1;
        int32_t id = nextLibraryId_;
        nextLibraryId_ = id == INT32_MAX ? 1 : id + 1;
        libraries_[name] = id;
        Record(RT::BinaryLibrary);
        I32(id);
        return String(name);
    }

    // Picks the shortest record: 1 byte for a single null, 2 bytes up to 255, 5 bytes beyond. n =
    // 0 writes nothing, which Drain needs for neighbouring items, since the reader refuses an
    // empty run.
    void Nulls(int64_t n) {
        while (n > 0) {
            if (n == 1) {
                Record(RT::ObjectNull);
                return;
            }
            if (n < 256) {
                Record(RT::ObjectNullMultiple256);
                U8(static_cast<uint8_t>(n));
                return;
            }
            int32_t run = static_cast<int32_t>(std::min<int64_t>(n, INT32_MAX));
            Record(RT::ObjectNullMultiple);
            I32(run);
            n -= run;
        }
    }

    // A value in a member or element slot of declared type T. Strings are written in place at
    // their first use; so are objects with negative IDs, which the format lets nobody reference.
    bool Slot(const NrbfMemberType& t, const NrbfValue& v) {
        // The class metadata already gives the type, so the value stands alone. std::get throws on
        // anything but an NrbfPrimitive; the comparison of value and type in Check comes first for
        // that reason.
        if (t.binary == NrbfBinaryType::Primitive) return Primitive(std::get<NrbfPrimitive>(v));
        if (std::holds_alternative<NrbfNull>(v)) {
            // Consecutive null members each get their own ObjectNull; only gaps in arrays are
            // merged into runs.
            Nulls(1);
            return true;
        }
        if (const NrbfPrimitive* p = std::get_if<NrbfPrimitive>(&v)) {
            Record(RT::MemberPrimitiveTyped);
            // The slot's declared type does not say which primitive this is, so the type code goes
            // with the value.
            U8(static_cast<uint8_t>(p->type));
            return Primitive(*p);
        }
        int32_t id = std::get<NrbfRef>(v).id;
        // An object already begun is only referenced. Of the rest, strings and negative IDs are
        // written right here, and others are referenced now and queued for later. Since Check
        // allows a negative ID one place only, it never gets as far as the MemberReference below.
        if (!written_.count(id)) {
            if (id < 0 || g_.Get<NrbfString>(id)) return Begin(id);
            if (queued_.insert(id).second) queue_.push_back(id);
        }
        Record(RT::MemberReference);
        I32(id);
        return true;
    }

    // Writes the record of object ID; the members or elements of a class or object array follow
    // through the frame pushed for it.
    bool Begin(int32_t id) {
        // Marked before the contents are written, so a member that leads back here finds the ID
        // and does not begin the object again.
        written_.insert(id);
        const NrbfObject& o = *g_.Find(id);
        if (const NrbfString* s = std::get_if<NrbfString>(&o)) {
            Record(RT::BinaryObjectString);
            I32(id);
            return String(s->text);
        }
        if (const NrbfPrimitiveArray* a = std::get_if<NrbfPrimitiveArray>(&o)) return PrimitiveArray(id, *a);
        if (const NrbfClass* c = std::get_if<NrbfClass>(&o)) {
            if (!ClassHeader(id, *c)) return false;
            stack_.push_back({c, nullptr, 0, 0});
            return true;
        }
        const NrbfObjectArray& a = std::get<NrbfObjectArray>(o);
        if (!ObjectArrayHeader(id, a)) return false;
        stack_.push_back({nullptr, &a, 0, 0});
        return true;
    }

    bool ClassHeader(int32_t id, const NrbfClass& c) {
        // A library is a record of its own and cannot stand inside the class record, so all the
        // libraries this class names go out before its first byte.
        if (!Library(c.libraryName)) return false;
        for (const NrbfMember& m : c.members)
            if (m.type.binary == NrbfBinaryType::Class && !Library(m.type.libraryName)) return false;
        // Metadata key: everything a ClassWithId record takes over from an earlier class.
        std::string key = c.libraryName + '\n' + c.name;
        for (const NrbfMember& m : c.members)
            key += '\n' + m.name + '\t' + std::to_string(int(m.type.binary)) + '\t' +
                   std::to_string(int(m.type.primitive)) + '\t' + m.type.className + '\t' +
                   m.type.libraryName;
        auto meta = metadata_.find(key);
        // A class with the same key costs 9 bytes here: the type byte, its own ID and the ID of
        // the object that carried the metadata. Member values are not in the key and follow
        // through the frame as usual.
        if (meta != metadata_.end()) {
            Record(RT::ClassWithId);
            I32(id);
            I32(meta->second);
            return true;
        }
        metadata_[key] = id;
        Record(c.libraryName.empty() ? RT::SystemClassWithMembersAndTypes
                                     : RT::ClassWithMembersAndTypes);
        I32(id);
        if (!String(c.name)) return false;
        I32(static_cast<int32_t>(c.members.size()));
        for (const NrbfMember& m : c.members)
            if (!String(m.name)) return false;
        // The reader takes all names, then all type codes, then all additional type data, so these
        // loops must not be merged into one.
        for (const NrbfMember& m : c.members) U8(static_cast<uint8_t>(m.type.binary));
        for (const NrbfMember& m : c.members)
            if (!TypeInfo(m.type)) return false;
        // Has to agree with the record type chosen above, since only ClassWithMembersAndTypes is
        // read with a library ID at its end.
        if (!c.libraryName.empty()) I32(libraries_.at(c.libraryName));
        return true;
    }

    bool PrimitiveArray(int32_t id, const NrbfPrimitiveArray& a) {
        if (a.type == NrbfPrimitiveType::Decimal) return Fail("Decimal values are not supported");
        Record(RT::ArraySinglePrimitive);
        I32(id);
        // The cast loses nothing because Check has refused arrays longer than INT32_MAX.
        I32(static_cast<int32_t>(a.bits.size()));
        U8(static_cast<uint8_t>(a.type));
        for (uint64_t b : a.bits)
            if (!Primitive({a.type, b})) return false;
        return true;
    }

    bool ObjectArrayHeader(int32_t id, const NrbfObjectArray& a) {
        const NrbfMemberType& t = a.elementType;
        // For these two the record type alone tells the element type. Other element types need a
        // BinaryArray, which spells the type out.
        if (t.binary == NrbfBinaryType::Object || t.binary == NrbfBinaryType::String) {
            Record(t.binary == NrbfBinaryType::Object ? RT::ArraySingleObject : RT::ArraySingleString);
            I32(id);
            I32(a.length);
            return true;
        }
        // Must come before the BinaryArray record starts, for TypeInfo writes the library's ID in
        // the middle of it.
        if (t.binary == NrbfBinaryType::Class && !Library(t.libraryName)) return false;
        Record(RT::BinaryArray);
        I32(id);
        U8(0);  // single-dimension, lower bound 0
        I32(1);
        I32(a.length);
        U8(static_cast<uint8_t>(t.binary));
        return TypeInfo(t);
    }

    // ---- WriteNrbf ----
    struct Frame {
        // Exactly one of cls and arr is set. Both point into the caller's graph, which is not
        // changed while writing.
        const NrbfClass* cls;
        const NrbfObjectArray* arr;
        size_t next;        // member or item to write next
        int64_t nextIndex;  // array index the next item would have without nulls in between
    };
    std::vector<Frame> stack_;

    // Writes the members and elements of everything on the stack, nested objects included.
    bool Drain() {
        while (!stack_.empty()) {
            // Not to be used after Slot, which may push a frame and move the stack's storage. So
            // next and nextIndex are advanced beforehand, while m and value refer into the graph
            // and remain valid.
            Frame& f = stack_.back();
            if (f.cls) {
                if (f.next == f.cls->members.size()) {
                    stack_.pop_back();
                    continue;
                }
                const NrbfMember& m = f.cls->members[f.next++];  // before Slot() may push
                if (!Slot(m.type, m.value)) return false;
                continue;
            }
            if (f.next == f.arr->items.size()) {
                // Covers the nulls after the last item. For length 10 with items at 2 and 5, the
                // runs are 2 before the first, 5 - 3 = 2 between them and 10 - 6 = 4 here.
                Nulls(f.arr->length - f.nextIndex);
                stack_.pop_back();
                continue;
            }
            const auto& [index, value] = f.arr->items[f.next++];
            Nulls(index - f.nextIndex);
            f.nextIndex = int64_t{index} + 1;
            if (!Slot(f.arr->elementType, value)) return false;
        }
        return true;
    }

    bool Write() {
        Record(RT::SerializedStreamHeader);
        I32(g_.rootId);
        I32(-1);
        // Major version 1 and, below, minor version 0, the pair the reader insists on.
        I32(1);
        I32(0);
        queue_.push_back(g_.rootId);
        queued_.insert(g_.rootId);
        while (!queue_.empty()) {
            int32_t id = queue_.front();
            queue_.pop_front();
            if (written_.count(id)) continue;
            // Drain empties the stack before the next queued object begins; otherwise that
            // object's record would land in an open slot of this one.
            if (!Begin(id) || !Drain()) return false;
        }
        Record(RT::MessageEnd);
        return true;
    }
};

}  // namespace

// The graph is only borrowed for the call, and the returned bytes do not refer to it.
NrbfWriteResult WriteNrbf(const NrbfGraph& graph) { return Writer(graph).Run(); }
