// The NRBF reader and writer: round trips, the layouts other conforming writers choose, and a table
// of broken streams that must be refused with a reason (never a crash).
//
//   StreamBuilder     hand-made streams, byte by byte
//   round trips       graph -> bytes -> graph, over every kind of object and value
//   layouts           streams laid out differently from ours, which must read the same
//   broken streams    truncations, bad lengths and IDs, unknown records, misfits
//   writer refusals   graphs that cannot be written
#include "engine/platform/NrbfReader.h"
#include "engine/platform/NrbfWriter.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using RT = NrbfRecordType;
using BT = NrbfBinaryType;
using PT = NrbfPrimitiveType;

// ---- StreamBuilder ----

struct StreamBuilder {
    // Open to the tests, which pass it straight to ReadNrbf; finished bytes can also be wrapped as
    // StreamBuilder{bytes}.
    std::vector<uint8_t> b;
    // Keeps the low eight bits of v. Like the other appending methods it returns the builder, so a
    // stream can be written as one chain.
    StreamBuilder& u8(int v) { b.push_back(static_cast<uint8_t>(v)); return *this; }
    StreamBuilder& i32(int32_t v) {
        // Low byte first whatever the host's byte order: 7 becomes 07 00 00 00. The cast to
        // unsigned makes -1 come out as four FF bytes.
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
        return *this;
    }
    StreamBuilder& rec(RT t) { return u8(static_cast<int>(t)); }
    StreamBuilder& str(std::string_view s) {
        uint32_t n = static_cast<uint32_t>(s.size());
        // The length goes out seven bits at a time, low group first, with the top bit set while
        // more follow: 200 becomes C8 01. The loop body runs at least once, so an empty string
        // still gets its single 0 byte.
        do { u8((n & 0x7F) | (n > 0x7F ? 0x80 : 0)); n >>= 7; } while (n);
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    // The last two numbers are the major and minor version; the broken-stream table writes 2 and 0
    // there to provoke "version 2.0".
    StreamBuilder& header(int32_t root) { return rec(RT::SerializedStreamHeader).i32(root).i32(-1).i32(1).i32(0); }
    StreamBuilder& library(int32_t id, std::string_view name) { return rec(RT::BinaryLibrary).i32(id).str(name); }
    StreamBuilder& end() { return rec(RT::MessageEnd); }
    StreamBuilder& ints(int32_t id, std::vector<int32_t> v) {
        // The count comes from the vector, so it agrees with the data; tests that need a wrong
        // length write the record by hand.
        rec(RT::ArraySinglePrimitive).i32(id).i32(static_cast<int32_t>(v.size())).u8(int(PT::Int32));
        for (int32_t x : v) i32(x);
        return *this;
    }
    StreamBuilder& string(int32_t id, std::string_view s) { return rec(RT::BinaryObjectString).i32(id).str(s); }
    StreamBuilder& ref(int32_t id) { return rec(RT::MemberReference).i32(id); }
    size_t size() const { return b.size(); }
};

// A class "Save" with members count (Int32), order (Int32 array) and name (String), typed.
StreamBuilder& SaveClass(StreamBuilder& s, int32_t id, int32_t lib) {
    // Order matters: all names first, then one type byte per member, then the extra Int32 byte for
    // each of the two members whose type needs one (String needs none), and the library ID last.
    // The member values are left to the caller, who must append count, order and name next.
    s.rec(RT::ClassWithMembersAndTypes).i32(id).str("Save").i32(3).str("count").str("order").str("name");
    s.u8(int(BT::Primitive)).u8(int(BT::PrimitiveArray)).u8(int(BT::String));
    s.u8(int(PT::Int32)).u8(int(PT::Int32));
    return s.i32(lib);
}

// The layout the serializer itself uses: class, string in place, array after.
StreamBuilder SerializerLayout() {
    StreamBuilder s;
    s.header(1).library(2, "Game, Version=1.0.0.0");
    // The count is a bare Int32 because its type was declared above. The order member points
    // forward to array 3, which follows the class, while string 4 stands in the member's own
    // place.
    SaveClass(s, 1, 2).i32(7).ref(3).string(4, "Ann");
    // The chain ends in a reference to s, so without std::move the return would copy the builder.
    return std::move(s.ints(3, {4, 5, 6}).end());
}

// Plain copies of the three members, so streams with different IDs and record order can be
// compared by value. A name that is null or absent stays nullopt.
struct SaveView {
    int32_t count;
    std::vector<int32_t> order;
    std::optional<std::string> name;
};

// Reads a "Save" stream and resolves its members, failing the test on any mismatch of shape.
SaveView ReadSave(const std::vector<uint8_t>& bytes) {
    NrbfReadResult r = ReadNrbf(bytes);
    EXPECT_TRUE(r.ok()) << r.error;
    // With -1 as the start, a count that is not found shows up as a mismatch in the caller, which
    // expects 7.
    SaveView v{-1, {}, std::nullopt};
    // Get looks up an object by ID, whereas Resolve below starts from a member's value and follows
    // its reference.
    const NrbfClass* c = r.graph.Get<NrbfClass>(r.graph.rootId);
    if (!c) { ADD_FAILURE() << "root is not a class"; return v; }
    EXPECT_EQ(c->name, "Save");
    if (const NrbfMember* m = c->Find("count")) v.count = std::get<NrbfPrimitive>(m->value).AsInt32();
    // A missing member or one of another kind leaves order empty, which the caller's comparison
    // then reports.
    if (const NrbfMember* m = c->Find("order"))
        if (const auto* a = r.graph.Resolve<NrbfPrimitiveArray>(m->value))
            for (size_t i = 0; i < a->size(); ++i) v.order.push_back(a->At(i).AsInt32());
    // Members are found by name and not by position, since one of the layouts below stores them in
    // another order.
    if (const NrbfMember* m = c->Find("name"))
        if (const auto* s = r.graph.Resolve<NrbfString>(m->value)) v.name = s->text;
    return v;
}

// ---- round trips ----

NrbfGraph RichGraph() {
    // Shared by the round trips, the damage tests and the writer refusals. The refusals address
    // members by position (0 is b, 14 text, 19 flags, 22 child, 24 self) and objects by ID, so new
    // members belong at the end.
    NrbfGraph g;
    g.rootId = 10;
    NrbfClass root;
    root.name = "Outer+Inner";
    root.libraryName = "Lib A, Version=2.0.0.0, Culture=neutral, PublicKeyToken=null";
    // The declared type and the value are passed apart because they may differ: a String member
    // can hold a null, and an Object member a boxed Int32.
    auto add = [&](std::string n, NrbfMemberType t, NrbfValue v) { root.members.push_back({n, t, v}); };
    add("b", NrbfMemberType::Of(PT::Boolean), NrbfPrimitive::Boolean(true));
    add("u8", NrbfMemberType::Of(PT::Byte), NrbfPrimitive{PT::Byte, 255});
    // Signed values are held as 64-bit patterns, so -5 goes in sign-extended, and the reader has
    // to widen its one byte the same way for the graphs to compare equal.
    add("s8", NrbfMemberType::Of(PT::SByte), NrbfPrimitive{PT::SByte, uint64_t(-5)});
    // A code point above 0xFFFF takes four bytes in UTF-8, where a plain letter takes one.
    add("ch", NrbfMemberType::Of(PT::Char), NrbfPrimitive{PT::Char, 0x1F332});
    add("i16", NrbfMemberType::Of(PT::Int16), NrbfPrimitive{PT::Int16, uint64_t(-300)});
    add("u16", NrbfMemberType::Of(PT::UInt16), NrbfPrimitive{PT::UInt16, 65535});
    add("i32", NrbfMemberType::Of(PT::Int32), NrbfPrimitive::Int32(INT32_MIN));
    add("u32", NrbfMemberType::Of(PT::UInt32), NrbfPrimitive{PT::UInt32, 0xFFFFFFFFu});
    add("i64", NrbfMemberType::Of(PT::Int64), NrbfPrimitive::Int64(INT64_MIN));
    add("u64", NrbfMemberType::Of(PT::UInt64), NrbfPrimitive{PT::UInt64, ~0ull});
    add("f", NrbfMemberType::Of(PT::Single), NrbfPrimitive::Single(1.5f));
    add("d", NrbfMemberType::Of(PT::Double), NrbfPrimitive::Double(-2.25));
    add("ts", NrbfMemberType::Of(PT::TimeSpan), NrbfPrimitive{PT::TimeSpan, 123456789});
    add("dt", NrbfMemberType::Of(PT::DateTime), NrbfPrimitive{PT::DateTime, 0x48D1B6E6A1C5C000ull});
    add("text", NrbfMemberType::Of(BT::String), NrbfRef{11});
    // The same object as the member before, so the string must come back as one shared object and
    // not as two equal ones.
    add("sameText", NrbfMemberType::Of(BT::String), NrbfRef{11});
    add("noText", NrbfMemberType::Of(BT::String), NrbfNull{});
    add("boxed", NrbfMemberType::Of(BT::Object), NrbfPrimitive::Int32(42));
    add("ints", NrbfMemberType::ArrayOf(PT::Int32), NrbfRef{12});
    add("flags", NrbfMemberType::ArrayOf(PT::Boolean), NrbfRef{13});
    add("objects", NrbfMemberType::Of(BT::ObjectArray), NrbfRef{14});
    add("names", NrbfMemberType::Of(BT::StringArray), NrbfRef{15});
    add("child", {BT::Class, PT::Int32, "Other", "Lib B"}, NrbfRef{16});
    add("sibling", {BT::Class, PT::Int32, "Other", "Lib B"}, NrbfRef{17});
    // A reference from the root to itself. Objects 16 and 17 point back to it as well, so code
    // that walks the graph has to remember where it has been or it would not end.
    add("self", NrbfMemberType::Of(BT::Object), NrbfRef{10});
    add("sysObj", {BT::SystemClass, PT::Int32, "System.Version", ""}, NrbfRef{18});
    add("children", NrbfMemberType::Of(BT::Object), NrbfRef{19});
    // Value-type members: negative IDs, written in place, with a nested one inside.
    add("point", {BT::Class, PT::Int32, "Vec", "Lib B"}, NrbfRef{-7});
    g.objects.emplace(-7, NrbfClass{"Vec", "Lib B", {{"x", NrbfMemberType::Of(PT::Single), NrbfPrimitive::Single(0.5f)},
                                                     {"tag", NrbfMemberType::Of(BT::Object), NrbfRef{-9}}}});
    // String 22 is also an item of array -8, so an object with a positive ID is shared by two that
    // are written in place.
    g.objects.emplace(-9, NrbfClass{"Tag", "Lib C", {{"t", NrbfMemberType::Of(BT::String), NrbfRef{22}}}});
    // Sits at index 7 of array 14, which makes it an array written inside another array; its own
    // first slot is null.
    g.objects.emplace(-8, NrbfObjectArray{NrbfMemberType::Of(BT::String), 2, {{1, NrbfRef{22}}}});
    g.objects.emplace(22, NrbfString{"tagged"});
    g.objects.emplace(10, root);
    // The text is 211 bytes long (11 before the run of x), so its length no longer fits in seven
    // bits and takes the two bytes D3 01. It also holds characters of two and three bytes.
    g.objects.emplace(11, NrbfString{"h\xC3\xA9llo, \xE2\x9C\x93" + std::string(200, 'x')});
    std::vector<int32_t> ints = {0, -1, INT32_MAX, INT32_MIN};
    g.objects.emplace(12, NrbfPrimitiveArray::OfInt32(ints));
    g.objects.emplace(13, NrbfPrimitiveArray{PT::Boolean, {1, 0, 1}});
    // Nulls in runs of 1, 2..255 and more, at the start, middle and end.
    NrbfObjectArray objs{NrbfMemberType::Of(BT::Object), 1000, {}};
    // The gaps give the runs: index 0 alone, 3 to 4 (two nulls), 6 alone, 8 to 599 (592) and 601
    // to 999 (399).
    objs.items = {{1, NrbfRef{11}}, {2, NrbfPrimitive::Double(3.0)}, {5, NrbfRef{16}}, {7, NrbfRef{-8}},
                  {600, NrbfRef{20}}};
    g.objects.emplace(14, objs);
    g.objects.emplace(15, NrbfObjectArray{NrbfMemberType::Of(BT::String), 3, {{0, NrbfRef{21}}, {2, NrbfRef{11}}}});
    NrbfClass other{"Other", "Lib B", {{"n", NrbfMemberType::Of(PT::Int32), NrbfPrimitive::Int32(1)},
                                       {"back", NrbfMemberType::Of(BT::Object), NrbfRef{10}}}};
    g.objects.emplace(16, other);
    // Object 16 already has its own copy, so this changes 17 only: the two share names, types and
    // library and differ in the value of n.
    other.members[0].value = NrbfPrimitive::Int32(2);
    g.objects.emplace(17, other);  // same metadata: written as ClassWithId
    g.objects.emplace(18, NrbfClass{"System.Version", "", {{"_Major", NrbfMemberType::Of(PT::Int32), NrbfPrimitive::Int32(4)}}});
    g.objects.emplace(19, NrbfObjectArray{{BT::Class, PT::Int32, "Other", "Lib B"}, 2, {{1, NrbfRef{17}}}});
    // These three take one, two and three bytes in UTF-8, so the size of a Char array in the
    // stream does not follow from its length.
    g.objects.emplace(20, NrbfPrimitiveArray{PT::Char, {'a', 0xE9, 0x20AC}});
    // The empty string is an object of its own and must not come back as a null.
    g.objects.emplace(21, NrbfString{""});
    return g;
}

TEST(NrbfRoundTrip, EveryKindOfObjectAndValueComesBackEqual) {
    NrbfGraph g = RichGraph();
    NrbfWriteResult w = WriteNrbf(g);
    ASSERT_TRUE(w.ok()) << w.error;
    NrbfReadResult r = ReadNrbf(w.bytes);
    ASSERT_TRUE(r.ok()) << r.error;
    // Objects are keyed by ID, so equality also demands that the IDs survive the trip.
    EXPECT_EQ(r.graph, g);
    // Writing what was read gives the same bytes: the layout is a function of the graph.
    EXPECT_EQ(WriteNrbf(r.graph).bytes, w.bytes);
}

TEST(NrbfRoundTrip, ClassWithIdIsUsedForRepeatedMetadataAndReadBack) {
    NrbfWriteResult w = WriteNrbf(RichGraph());
    ASSERT_TRUE(w.ok());
    int classWithId = 0;
    // Count ClassWithId records by walking is not possible from outside; look for the exact
    // record: type 1, object 17, metadata 16.
    const uint8_t pattern[] = {1, 17, 0, 0, 0, 16, 0, 0, 0};
    // The bound keeps the nine-byte comparison inside the stream. Matches are summed, so a record
    // written twice would be noticed too.
    for (size_t i = 0; i + sizeof pattern <= w.bytes.size(); ++i)
        classWithId += std::equal(pattern, pattern + sizeof pattern, w.bytes.begin() + i);
    // Only 17 repeats metadata, that of 16; a second full class record in its place would give 0.
    EXPECT_EQ(classWithId, 1);
}

TEST(NrbfRoundTrip, LibraryIdsAvoidObjectIdsEvenAtTheTopOfTheRange) {
    NrbfGraph g;
    g.rootId = INT32_MAX;
    // The root has the highest ID there is, so a library ID cannot be found by adding one to it.
    // "Lib" and "Lib 2" each need a number other than 1 and INT32_MAX.
    g.objects.emplace(INT32_MAX, NrbfClass{"A", "Lib", {{"b", {BT::Class, PT::Int32, "B", "Lib 2"}, NrbfRef{1}}}});
    g.objects.emplace(1, NrbfClass{"B", "Lib 2", {}});
    NrbfWriteResult w = WriteNrbf(g);
    ASSERT_TRUE(w.ok()) << w.error;
    NrbfReadResult r = ReadNrbf(w.bytes);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.graph, g);
}

// A stream may hold objects nothing refers to; they are read, but not written again, so they must
// not change what is written either (the library IDs once followed the highest ID in the graph).
TEST(NrbfRoundTrip, ObjectsTheRootDoesNotReachChangeNothingInTheStream) {
    NrbfGraph reached;
    reached.rootId = 1;
    reached.objects.emplace(1, NrbfClass{"A", "Lib", {{"s", NrbfMemberType::Of(BT::String), NrbfRef{4}}}});
    reached.objects.emplace(4, NrbfString{"x"});
    // Copied before anything is added, so the two graphs differ in nothing but the unreachable
    // objects 5 and 1 << 24.
    NrbfGraph extra = reached;
    extra.objects.emplace(5, NrbfClass{"B", "Lib", {}});               // the ID a library would take
    extra.objects.emplace(1 << 24, NrbfClass{"C", "Lib", {}});         // above every reached ID
    NrbfWriteResult a = WriteNrbf(reached), b = WriteNrbf(extra);
    ASSERT_TRUE(a.ok() && b.ok()) << a.error << b.error;
    EXPECT_EQ(a.bytes, b.bytes);
    NrbfReadResult r = ReadNrbf(b.bytes);
    ASSERT_TRUE(r.ok()) << r.error;
    // Reading back and writing again must also settle on the same bytes.
    EXPECT_EQ(WriteNrbf(r.graph).bytes, b.bytes);
}

TEST(NrbfRoundTrip, RootMayBeAStringOrAnArray) {
    // None of these roots is a class, so the stream carries no library, and the last one is an
    // array with no items at all.
    for (NrbfObject root : {NrbfObject{NrbfString{"just text"}},
                            NrbfObject{NrbfPrimitiveArray::OfInt32(std::vector<int32_t>{3, 2})},
                            NrbfObject{NrbfObjectArray{NrbfMemberType::Of(BT::Object), 0, {}}}}) {
        NrbfGraph g;
        g.rootId = 1;
        g.objects.emplace(1, root);
        NrbfWriteResult w = WriteNrbf(g);
        ASSERT_TRUE(w.ok()) << w.error;
        NrbfReadResult r = ReadNrbf(w.bytes);
        ASSERT_TRUE(r.ok()) << r.error;
        EXPECT_EQ(r.graph, g);
    }
}

// ---- layouts ----

TEST(NrbfLayouts, TheSerializersOwnLayoutReads) {
    SaveView v = ReadSave(SerializerLayout().b);
    EXPECT_EQ(v.count, 7);
    EXPECT_EQ(v.order, (std::vector<int32_t>{4, 5, 6}));
    EXPECT_EQ(v.name, "Ann");
}

TEST(NrbfLayouts, OtherConformingLayoutsReadTheSame) {
    struct Case {
        const char* what;
        std::function<StreamBuilder()> build;
    };
    const Case cases[] = {
        {"array before the class, string defined after it, odd IDs, library ID equal to the root's",
         [] {
             // Here 900 is both the root object and a library, which is allowed because the two
             // kinds of ID are kept apart. The array is already known when the class refers to it,
             // the string not yet.
             StreamBuilder s;
             s.header(900).ints(77, {4, 5, 6}).library(900, "Somebody Else's Library");
             SaveClass(s, 900, 900).i32(7).ref(77).ref(4000);
             return std::move(s.string(4000, "Ann").end());
         }},
        {"library record after the class that names it",
         [] {
             // The class names library 5 before that is defined, so whether a library exists can
             // be settled only once the rest of the stream has been read.
             StreamBuilder s;
             s.header(1);
             SaveClass(s, 1, 5).i32(7).ref(3).string(4, "Ann").ints(3, {4, 5, 6});
             return std::move(s.library(5, "Late").end());
         }},
        {"no member types: values as typed records, array as a BinaryArray",
         [] {
             // Without declared types a bare value could not be told apart, so each one comes as a
             // full record: a string, a typed primitive and an array. The members are also in
             // another order, name first.
             StreamBuilder s;
             s.header(1).library(2, "L");
             s.rec(RT::ClassWithMembers).i32(1).str("Save").i32(3).str("name").str("count").str("order").i32(2);
             s.string(8, "Ann").rec(RT::MemberPrimitiveTyped).u8(int(PT::Int32)).i32(7);
             // After the ID come the array kind 0, the rank 1, the length 3 and the item type.
             // Kind 3, in the last case, adds a lower bound after the length.
             s.rec(RT::BinaryArray).i32(3).u8(0).i32(1).i32(3).u8(int(BT::Primitive)).u8(int(PT::Int32));
             return std::move(s.i32(4).i32(5).i32(6).end());
         }},
        {"unreferenced objects with negative IDs around the root",
         [] {
             // Nothing refers to -5 and -6, one ahead of the library and one after the array; they
             // must be read past without disturbing the root.
             StreamBuilder s;
             s.header(1).string(-5, "loose").library(2, "L");
             SaveClass(s, 1, 2).i32(7).ref(3).string(4, "Ann");
             return std::move(s.ints(3, {4, 5, 6}).string(-6, "loose too").end());
         }},
        {"a BinaryArray with an explicit lower bound of 0",
         [] {
             // The array stands in the member's own place here, so the string for name can follow
             // only after its last item.
             StreamBuilder s;
             s.header(1).library(2, "L");
             SaveClass(s, 1, 2).i32(7);
             s.rec(RT::BinaryArray).i32(3).u8(3).i32(1).i32(3).i32(0).u8(int(BT::Primitive)).u8(int(PT::Int32));
             s.i32(4).i32(5).i32(6);
             return std::move(s.string(4, "Ann").end());
         }},
    };
    // One expectation serves all the layouts: what a stream means must not depend on how its
    // records are arranged.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SaveView v = ReadSave(c.build().b);
        EXPECT_EQ(v.count, 7);
        EXPECT_EQ(v.order, (std::vector<int32_t>{4, 5, 6}));
        EXPECT_EQ(v.name, "Ann");
    }
}

TEST(NrbfLayouts, ClassWithIdTakesItsMetadataFromAnEarlierClass) {
    StreamBuilder s;
    s.header(1).library(2, "L");
    // Three slots, filled in turn by class 10, class 20 and the null written after them. The
    // records in between belong to the classes' own members.
    s.rec(RT::ArraySingleObject).i32(1).i32(3);
    SaveClass(s, 10, 2).i32(1).rec(RT::ObjectNull).string(11, "first");
    // Object 20 takes names, types and library from object 10, so its count follows as a bare
    // Int32 of 2. Its name refers to string 11, which was written inside object 10.
    s.rec(RT::ClassWithId).i32(20).i32(10).i32(2).ref(30).ref(11);
    // The null completes the array, so array 30 comes at top level and resolves the forward
    // reference.
    s.rec(RT::ObjectNull).ints(30, {9}).end();
    NrbfReadResult r = ReadNrbf(s.b);
    ASSERT_TRUE(r.ok()) << r.error;
    const NrbfObjectArray* a = r.graph.Get<NrbfObjectArray>(1);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->length, 3);
    EXPECT_TRUE(std::holds_alternative<NrbfNull>(a->At(2)));
    const NrbfClass* second = r.graph.Resolve<NrbfClass>(a->At(1));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->name, "Save");
    EXPECT_EQ(second->libraryName, "L");
    EXPECT_EQ(std::get<NrbfPrimitive>(second->Find("count")->value).AsInt32(), 2);
    EXPECT_EQ(r.graph.Resolve<NrbfString>(second->Find("name")->value)->text, "first");
}

TEST(NrbfLayouts, NullRunsCountTowardsTheArrayWithoutBeingStored) {
    StreamBuilder s;
    s.header(1).rec(RT::ArraySingleObject).i32(1).i32(INT32_MAX);
    // One run covers all slots but the last, and the string takes index INT32_MAX - 1. Storing
    // each null would need some two billion entries, hence the single item expected below.
    s.rec(RT::ObjectNullMultiple).i32(INT32_MAX - 1).string(2, "last").end();
    NrbfReadResult r = ReadNrbf(s.b);
    ASSERT_TRUE(r.ok()) << r.error;
    const NrbfObjectArray* a = r.graph.Get<NrbfObjectArray>(1);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->items.size(), 1u);
    EXPECT_EQ(r.graph.Resolve<NrbfString>(a->At(INT32_MAX - 1))->text, "last");
}

// ---- broken streams ----

StreamBuilder Patched(std::function<void(StreamBuilder&)> f) {
    // Turns a few builder calls into one expression, so a broken stream can sit directly in a
    // table row.
    StreamBuilder s;
    f(s);
    return s;
}

TEST(NrbfBroken, EveryTruncationIsRefusedAsSuch) {
    // The second stream is the writer's own output, wrapped as a builder, so the cuts also fall
    // inside the record kinds the small hand-made one lacks.
    for (const StreamBuilder& whole : {SerializerLayout(), StreamBuilder{WriteNrbf(RichGraph()).bytes}}) {
        // The whole stream has to read first; otherwise a refusal below would not prove that the
        // cut caused it.
        ASSERT_TRUE(ReadNrbf(whole.b).ok()) << ReadNrbf(whole.b).error;
        // Stops one byte short of the full length, so even a lost MessageEnd counts as a
        // truncation. A prefix of 0 bytes has a message of its own.
        for (size_t n = 0; n < whole.size(); ++n) {
            std::vector<uint8_t> cut(whole.b.begin(), whole.b.begin() + n);
            NrbfReadResult r = ReadNrbf(cut);
            ASSERT_FALSE(r.ok()) << "prefix of " << n << " bytes";
            EXPECT_TRUE(r.error.find(n == 0 ? "empty stream" : "stream ends") != std::string::npos)
                << n << ": " << r.error;
        }
    }
}

TEST(NrbfBroken, MalformedStreamsAreRefusedWithTheirReason) {
    struct Case {
        const char* what;
        StreamBuilder stream;
        const char* reason;
    };
    // Writes all of a sound stream up to the member values. The cases go on with 7 for count and
    // then break order or name, or end too early.
    auto withCount = [](StreamBuilder& s, int32_t root, int32_t lib) -> StreamBuilder& {
        s.header(root).library(lib, "L");
        return SaveClass(s, root, lib);
    };
    // Many streams stop right at the fault, so it must be reported before the reader runs out of
    // bytes. Claimed sizes are wrong by far: 1 << 30 Int32 items with four bytes left, or a length
    // of FF FF FF FF 0F, which fills 32 bits where 31 are allowed.
    const Case cases[] = {
        {"not a header first", Patched([](auto& s) { s.library(1, "L").end(); }), "does not start"},
        {"version 2.0", Patched([](auto& s) { s.rec(RT::SerializedStreamHeader).i32(1).i32(-1).i32(2).i32(0).end(); }), "version 2.0"},
        {"unknown record type 19", Patched([](auto& s) { s.header(1).u8(19); }), "record type 19 is unknown"},
        {"unknown record type 200", Patched([](auto& s) { s.header(1).u8(200); }), "record type 200 is unknown"},
        {"method call", Patched([](auto& s) { s.header(1).rec(RT::MethodCall).i32(0); }), "not supported"},
        {"second header", Patched([](auto& s) { s.header(1).header(1); }), "second SerializedStreamHeader"},
        {"no objects at all", Patched([](auto& s) { s.header(1).end(); }), "root object 1 is not in the stream"},
        {"root ID names no object", Patched([](auto& s) { s.header(2).string(1, "x").end(); }), "root object 2"},
        {"bytes after MessageEnd", Patched([](auto& s) { s.header(1).string(1, "x").end().u8(0); }), "1 bytes follow MessageEnd"},
        {"null at top level", Patched([](auto& s) { s.header(1).rec(RT::ObjectNull); }), "outside any member"},
        {"reference at top level", Patched([](auto& s) { s.header(1).ref(1); }), "outside any member"},
        {"object ID 0", Patched([](auto& s) { s.header(0).string(0, "x").end(); }), "object ID 0"},
        {"object ID twice", Patched([](auto& s) { s.header(1).string(1, "x").string(1, "y").end(); }), "used twice"},
        {"library ID twice", Patched([](auto& s) { s.header(1).library(2, "A").library(2, "B"); }), "defined twice"},
        {"library never defined", Patched([](auto& s) { s.header(1); SaveClass(s, 1, 9).i32(0).rec(RT::ObjectNull).rec(RT::ObjectNull).end(); }), "library 9"},
        {"string longer than the stream", Patched([](auto& s) { s.header(1).rec(RT::BinaryObjectString).i32(1).u8(0x7F).u8('a'); }), "string of 127 bytes"},
        {"string length past 31 bits", Patched([](auto& s) { s.header(1).rec(RT::BinaryObjectString).i32(1).u8(0xFF).u8(0xFF).u8(0xFF).u8(0xFF).u8(0x0F); }), "31 bits"},
        {"string not UTF-8", Patched([](auto& s) { s.header(1).string(1, "\xC0\xAF").end(); }), "UTF-8"},
        {"member count larger than the stream", Patched([](auto& s) { s.header(1).rec(RT::ClassWithMembersAndTypes).i32(1).str("C").i32(INT32_MAX); }), "cannot fit"},
        {"negative member count", Patched([](auto& s) { s.header(1).rec(RT::ClassWithMembers).i32(1).str("C").i32(-1); }), "negative member count"},
        {"negative array length", Patched([](auto& s) { s.header(1).rec(RT::ArraySinglePrimitive).i32(1).i32(-2).u8(8); }), "negative array length"},
        {"array longer than the stream", Patched([](auto& s) { s.header(1).rec(RT::ArraySinglePrimitive).i32(1).i32(1 << 30).u8(8).i32(1); }), "cannot fit"},
        {"array of Decimal", Patched([](auto& s) { s.header(1).rec(RT::ArraySinglePrimitive).i32(1).i32(1).u8(5).str("1.0").end(); }), "Decimal"},
        {"array of unknown primitive", Patched([](auto& s) { s.header(1).rec(RT::ArraySinglePrimitive).i32(1).i32(0).u8(4).end(); }), "primitive type 4"},
        {"unknown binary type", Patched([](auto& s) { s.header(1).rec(RT::SystemClassWithMembersAndTypes).i32(1).str("C").i32(1).str("m").u8(8); }), "binary type 8"},
        {"two-dimensional array", Patched([](auto& s) { s.header(1).rec(RT::BinaryArray).i32(1).u8(2).i32(2).i32(1).i32(1); }), "multi-dimensional"},
        {"array with lower bound 1", Patched([](auto& s) { s.header(1).rec(RT::BinaryArray).i32(1).u8(3).i32(1).i32(1).i32(1); }), "lower bound 1"},
        {"Boolean byte 2", Patched([](auto& s) { s.header(1).rec(RT::ArraySinglePrimitive).i32(1).i32(1).u8(1).u8(2).end(); }), "neither 0 nor 1"},
        {"reference to a negative ID", Patched([&](auto& s) { withCount(s, 1, 2).i32(7).ref(-3); }), "reference to object ID -3"},
        {"dangling reference", Patched([&](auto& s) { withCount(s, 1, 2).i32(7).ref(3).rec(RT::ObjectNull).end(); }), "object 3 is referenced but not in the stream"},
        {"int array member referencing a string", Patched([&](auto& s) { withCount(s, 1, 2).i32(7).ref(4).string(4, "x").end(); }), "member 'order': object 4 is a string"},
        {"string member holding an array in place", Patched([&](auto& s) { withCount(s, 1, 2).i32(7).rec(RT::ObjectNull).ints(5, {1}); }), "member 'name'"},
        {"string member holding a boxed Int32", Patched([&](auto& s) { withCount(s, 1, 2).i32(7).rec(RT::ObjectNull).rec(RT::MemberPrimitiveTyped).u8(8).i32(1); }), "a Int32 value where String"},
        {"int array member holding a Byte array", Patched([&](auto& s) { withCount(s, 1, 2).i32(7).rec(RT::ArraySinglePrimitive).i32(3).i32(0).u8(2); }), "member 'order'"},
        {"null run past the members left", Patched([&](auto& s) { withCount(s, 1, 2).i32(7).rec(RT::ObjectNullMultiple256).u8(3); }), "run of 3 nulls"},
        {"null run of 0", Patched([&](auto& s) { withCount(s, 1, 2).i32(7).rec(RT::ObjectNullMultiple256).u8(0); }), "run of 0"},
        {"MessageEnd in the middle of a class", Patched([&](auto& s) { withCount(s, 1, 2).i32(7).end(); }), "MessageEnd before all members of object 1"},
        {"ClassWithId repeating a wide class far beyond the stream's size", Patched([](auto& s) {
             // The 100 slots are taken by class 2 and objects 3 to 101. At 200 members each that
             // makes 20,000 members out of a stream of 1,532 bytes.
             s.header(1).rec(RT::ArraySingleObject).i32(1).i32(100);
             s.rec(RT::SystemClassWithMembers).i32(2).str("Wide").i32(200);
             for (int i = 0; i < 200; ++i) s.str(std::string(1, char('a' + i % 26)));
             // A single run of 200 nulls fills every member, so the class is complete and nothing
             // but the total can be objected to.
             s.rec(RT::ObjectNullMultiple256).u8(200);
             // Each repeat costs 11 bytes and claims 200 members, which is how a small stream
             // could make the reader build a very large graph.
             for (int k = 3; k < 102; ++k) s.rec(RT::ClassWithId).i32(k).i32(2).rec(RT::ObjectNullMultiple256).u8(200);
             s.end();
         }), "more class members than the stream has bytes"},
        {"ClassWithId naming no class", Patched([](auto& s) { s.header(1).rec(RT::ClassWithId).i32(1).i32(5); }), "metadata object 5"},
        {"ClassWithId naming a string", Patched([](auto& s) { s.header(1).string(5, "x").rec(RT::ClassWithId).i32(1).i32(5); }), "metadata object 5"},
    };
    for (const Case& c : cases) {
        NrbfReadResult r = ReadNrbf(c.stream.b);
        EXPECT_FALSE(r.ok()) << c.what;
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << c.what << ": " << r.error;
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // message opens with the byte position.
        EXPECT_EQ(r.error.rfind("at byte ", 0), 0u) << c.what << ": " << r.error;
    }
}

// The part of G the root reaches: what a writer puts in a stream.
NrbfGraph Reachable(const NrbfGraph& g) {
    NrbfGraph out;
    out.rootId = g.rootId;
    // IDs still to be visited; an explicit list, so long chains of objects do not deepen the call
    // stack.
    std::vector<int32_t> todo = {g.rootId};
    auto visit = [&](const NrbfValue& v) {
        if (const NrbfRef* r = std::get_if<NrbfRef>(&v)) todo.push_back(r->id);
    };
    while (!todo.empty()) {
        int32_t id = todo.back();
        todo.pop_back();
        // Skipping an ID already copied is what ends cycles such as the root's reference to
        // itself. The Find test also guards the dereference on the next line.
        if (out.objects.count(id) || !g.Find(id)) continue;
        const NrbfObject& o = *g.Find(id);
        out.objects.emplace(id, o);
        // Only classes and object arrays can hold references; strings and primitive arrays are
        // copied and end the walk there.
        if (const NrbfClass* c = std::get_if<NrbfClass>(&o))
            for (const NrbfMember& m : c->members) visit(m.value);
        if (const NrbfObjectArray* a = std::get_if<NrbfObjectArray>(&o))
            for (const auto& item : a->items) visit(item.second);
    }
    return out;
}

// Damaging any single byte either gives a clean refusal or a stream that writes and reads back as
// the same graph; under the sanitizers this also shows nothing reads out of bounds.
TEST(NrbfBroken, EverySingleByteDamageIsRefusedOrConsistent) {
    std::vector<uint8_t> good = WriteNrbf(RichGraph()).bytes;
    for (size_t i = 0; i < good.size(); ++i) {
        // The values touch both ends of the byte range and the top bit, plus two changes relative
        // to the old byte, where 255 + 1 wraps to 0. A value may equal the byte already there; the
        // stream is then unchanged and must simply pass the checks below.
        for (uint8_t v : {uint8_t(0), uint8_t(1), uint8_t(0x7F), uint8_t(0x80), uint8_t(0xFF),
                          uint8_t(good[i] + 1), uint8_t(good[i] ^ 0x40)}) {
            std::vector<uint8_t> bad = good;
            bad[i] = v;
            NrbfReadResult r = ReadNrbf(bad);
            if (!r.ok()) {
                ASSERT_FALSE(r.error.empty());
                continue;
            }
            // Whatever the reader accepts the writer must be able to write, so a refusal here
            // means the two disagree on what a valid graph is.
            NrbfWriteResult w = WriteNrbf(r.graph);
            ASSERT_TRUE(w.ok()) << "byte " << i << " = " << int(v) << ": " << w.error;
            NrbfReadResult again = ReadNrbf(w.bytes);
            ASSERT_TRUE(again.ok()) << again.error;
            // Damage can turn a reference into a null or point it elsewhere, leaving objects the
            // root no longer reaches. The writer drops those, so the comparison is with the
            // reachable part.
            ASSERT_EQ(again.graph, Reachable(r.graph)) << "byte " << i << " = " << int(v);
        }
    }
}

// ---- writer refusals ----

TEST(NrbfWriter, RefusesGraphsItCannotWriteFaithfully) {
    struct Case {
        const char* what;
        std::function<void(NrbfGraph&)> damage;
        const char* reason;
    };
    // Each row changes a sound graph in one respect. With length 600 the last index is 599, so the
    // item at 600 falls just outside. Pointing self at -7 gives the in-place object of point a
    // second user. The Decimal row changes the member's declared type along with the array, so
    // that a type mismatch is not the reason reported.
    const Case cases[] = {
        {"root missing", [](NrbfGraph& g) { g.rootId = 99; }, "root object 99"},
        {"dangling reference", [](NrbfGraph& g) { g.objects.erase(12); }, "object 12 is referenced"},
        {"reference to ID 0", [](NrbfGraph& g) { std::get<NrbfClass>(g.objects[10]).members[14].value = NrbfRef{0}; }, "ID 0"},
        {"value not of its declared type", [](NrbfGraph& g) { std::get<NrbfClass>(g.objects[10]).members[0].value = NrbfPrimitive::Int32(1); }, "expected a Boolean"},
        {"string member pointing at a class", [](NrbfGraph& g) { std::get<NrbfClass>(g.objects[10]).members[14].value = NrbfRef{16}; }, "is a class object"},
        {"array items out of order", [](NrbfGraph& g) { auto& a = std::get<NrbfObjectArray>(g.objects[14]); std::swap(a.items[0], a.items[1]); }, "out of order"},
        {"array item past the length", [](NrbfGraph& g) { std::get<NrbfObjectArray>(g.objects[14]).length = 600; }, "past the length"},
        {"class type without library", [](NrbfGraph& g) { std::get<NrbfClass>(g.objects[10]).members[22].type.libraryName.clear(); }, "without a library"},
        {"negative ID used twice", [](NrbfGraph& g) { std::get<NrbfClass>(g.objects[10]).members[24].value = NrbfRef{-7}; }, "more than once"},
        {"string not UTF-8", [](NrbfGraph& g) { std::get<NrbfString>(g.objects[11]).text = "\xFF"; }, "UTF-8"},
        {"Decimal", [](NrbfGraph& g) { g.objects[13] = NrbfPrimitiveArray{PT::Decimal, {}}; std::get<NrbfClass>(g.objects[10]).members[19].type.primitive = PT::Decimal; }, "Decimal"},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so one row's damage cannot cause the refusal expected of the
        // next.
        NrbfGraph g = RichGraph();
        c.damage(g);
        NrbfWriteResult w = WriteNrbf(g);
        EXPECT_FALSE(w.ok()) << c.what;
        EXPECT_NE(w.error.find(c.reason), std::string::npos) << c.what << ": " << w.error;
    }
}

}  // namespace
