/*
 * Keeps the enabled shadows in a list taken from RenderLists: enabling adds, disabling removes,
 * and the slot's index tells the destructor whether a removal is still due.
 */
#include "engine/render/BlobShadow.h"
#include "engine/render/RenderLists.h"

namespace {
LiveList<BlobShadow>& List() { return RenderLists::Get().blobShadows; }
}  // namespace

BlobShadow::~BlobShadow() {
    if (liveSlot.index >= 0) List().Remove(liveSlot, &BlobShadow::liveSlot);  // a listed one goes before the lists do
}
void BlobShadow::OnEnable() { List().Add(this, liveSlot); }
void BlobShadow::OnDisable() { List().Remove(liveSlot, &BlobShadow::liveSlot); }
const std::vector<BlobShadow*>& BlobShadow::Live() { return List().items(); }
