#include "engine/scene_io/QuickJson.h"

#include "engine/scene_io/JsonLimits.h"

#ifdef TIMBERYARD_HAVE_SIMDJSON
#include <simdjson.h>


namespace {
// "-0" reads as a signed zero in the general parser and as plain zero here: a file holding one
// (even inside a string, which is harmless to over-count) goes the slow way.
bool HoldsMinusZeroInteger(std::string_view text) {
    size_t at = 0;
    while ((at = text.find("-0", at)) != std::string_view::npos) {
        const char next = at + 2 < text.size() ? text[at + 2] : ' ';
        if (next != '.' && next != 'e' && next != 'E' && !(next >= '0' && next <= '9')) return true;
        at += 2;
    }
    return false;
}

// One element into `out`; false when the document must go to the general parser. `depth` is the
// number of arrays and objects around the element.
bool Convert(simdjson::dom::element e, Json& out, int depth) {
    using Kind = simdjson::dom::element_type;
    switch (e.type()) {
        case Kind::ARRAY: {
            if (depth >= kMaxJsonNesting) return false;
            simdjson::dom::array a = e.get_array().value_unsafe();
            out = Json::array();
            auto& items = out.get_ref<Json::array_t&>();
            items.reserve(a.size());
            for (simdjson::dom::element item : a) {
                items.emplace_back();
                if (!Convert(item, items.back(), depth + 1)) return false;
            }
            return true;
        }
        case Kind::OBJECT: {
            if (depth >= kMaxJsonNesting) return false;
            simdjson::dom::object o = e.get_object().value_unsafe();
            out = Json::object();
            auto& fields = out.get_ref<Json::object_t&>();
            fields.reserve(o.size());
            // As the general parser does it: a repeated key keeps its first place, its last value.
            for (simdjson::dom::key_value_pair kv : o)
                if (!Convert(kv.value, fields[std::string(kv.key)], depth + 1)) return false;
            return true;
        }
        case Kind::INT64: {
            const int64_t v = e.get_int64().value_unsafe();
            // The general parser keeps every number written without a sign as unsigned.
            if (v >= 0) out = static_cast<uint64_t>(v);
            else out = v;
            return true;
        }
        case Kind::UINT64:
            out = e.get_uint64().value_unsafe();
            return true;
        case Kind::DOUBLE:
            out = e.get_double().value_unsafe();
            return true;
        case Kind::STRING:
            out = std::string(e.get_string().value_unsafe());
            return true;
        case Kind::BOOL:
            out = e.get_bool().value_unsafe();
            return true;
        case Kind::NULL_VALUE:
            out = nullptr;
            return true;
    }
    return false;
}
}  // namespace

std::optional<Json> ParseJsonQuickly(std::string_view text) {
    if (text.size() > kMaxContentFileBytes || HoldsMinusZeroInteger(text)) return std::nullopt;
    // One parser per thread keeps its buffers from file to file (balancing reads scenes on
    // several threads).
    thread_local simdjson::dom::parser parser(kMaxContentFileBytes);
    simdjson::dom::element root;
    if (parser.parse(text.data(), text.size(), /*realloc_if_needed=*/true).get(root) != simdjson::SUCCESS) return std::nullopt;
    Json out;
    if (!Convert(root, out, 0)) return std::nullopt;
    return out;
}
bool QuickJsonBuiltIn() { return true; }
#else
std::optional<Json> ParseJsonQuickly(std::string_view) { return std::nullopt; }
bool QuickJsonBuiltIn() { return false; }
#endif
