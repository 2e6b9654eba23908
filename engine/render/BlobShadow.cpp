#include "engine/render/BlobShadow.h"

namespace {
// Never freed: objects still alive when the program exits unlist themselves from it.
LiveList<BlobShadow>& List() {
    static auto* list = new LiveList<BlobShadow>();
    return *list;
}
}  // namespace

BlobShadow::~BlobShadow() { List().Remove(liveSlot, &BlobShadow::liveSlot); }
void BlobShadow::OnEnable() { List().Add(this, liveSlot); }
void BlobShadow::OnDisable() { List().Remove(liveSlot, &BlobShadow::liveSlot); }
const std::vector<BlobShadow*>& BlobShadow::Live() { return List().items(); }
