// Canvas drawing: images as picture runs, labels as screen texts, in canvas order.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/Log.h"
#include "engine/render/TextDrawing.h"
#include "engine/scene_io/AssetCatalogue.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasLayout.h"
#include "engine/ui/Image.h"
#include "engine/ui/Picture.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiSystemParts.h"

namespace {

const Picture* FindPicture(const std::string& name, std::set<std::string>& warned) {
    const Picture* pic = AssetCatalogue::Default().Find<Picture>(Picture::kAssetKind, name);
    if (!pic) {
        if (warned.insert(name).second) Debug::LogWarning("no picture named '" + name + "': drawn as a plain rectangle");
    }
    return pic;
}

// An image's rectangle snapped to whole pixels, and how much of it the fill shows.
struct ImageArea {
    int x0, y0, x1, y1;
    float clipX = 1e9f, clipY = 1e9f;  // pixel limits (relative) beyond which nothing shows
};

void DrawRect(const ImageArea& a, Vector2 offset, int rx0, int ry0, int rx1, int ry1, Color c) {
    const float x1 = std::min(static_cast<float>(rx1), a.clipX), y1 = std::min(static_cast<float>(ry1), a.clipY);
    if (x1 <= rx0 || y1 <= ry0 || c.a <= 0) return;
    DrawScreenRect({a.x0 + rx0 + offset.x, a.y0 + ry0 + offset.y}, {a.x0 + x1 + offset.x, a.y0 + y1 + offset.y}, c);
}

// The image's picture in its colours times `tint`, or, with `silhouette`, all in that colour.
void DrawPicture(const Picture* pic, const Image& image, const ImageArea& a, float pixelsPerUnit, Vector2 offset, Color tint,
                 bool silhouette) {
    const int w = a.x1 - a.x0, h = a.y1 - a.y0;
    if (!pic) {
        DrawRect(a, offset, 0, 0, w, h, tint);
        return;
    }
    for (const PictureSpan& s : pic->Spans(w, h, pixelsPerUnit)) {
        Color c = silhouette ? tint : pic->shapes[static_cast<size_t>(s.shape)].color * tint;
        c.a *= s.coverage;
        DrawRect(a, offset, s.x0, s.y0, s.x1, s.y1, c);
    }
}

void DrawImage(const Image& image, const UiPlacement& place, std::set<std::string>& warned) {
    ImageArea a{static_cast<int>(std::lround(place.rect.min.x)), static_cast<int>(std::lround(place.rect.min.y)),
                static_cast<int>(std::lround(place.rect.max.x)), static_cast<int>(std::lround(place.rect.max.y))};
    if (a.x1 <= a.x0 || a.y1 <= a.y0) return;
    if (image.type == ImageType::Filled) {
        if (image.fillMethod == FillMethod::Horizontal) a.clipX = (a.x1 - a.x0) * image.fillAmount();
        else a.clipY = (a.y1 - a.y0) * image.fillAmount();
    }
    Color tint = image.color;
    // A button's picture and the icons on it darken together while it is held.
    if (const Button* b = image.gameObject()->GetComponentInParent<Button>(); Live(b)) tint = tint * b->Tint();
    if (tint.a <= 0) return;
    const float ppu = std::min(std::fabs(place.scale.x), std::fabs(place.scale.y));
    const Picture* pic = image.sprite.empty() ? nullptr : FindPicture(image.sprite, warned);
    if (const Shadow* sh = image.GetComponent<Shadow>(); sh && sh->enabled()) {
        Color c = sh->effectColor;
        c.a *= tint.a;
        DrawPicture(pic, image, a, ppu, {sh->effectDistance.x * place.scale.x, sh->effectDistance.y * place.scale.y}, c, true);
    }
    DrawPicture(pic, image, a, ppu, {0, 0}, tint, false);
}

void DrawLabel(const TextLabel& label, const UiPlacement& place) {
    if (label.text.empty() || label.color.a <= 0) return;
    TextStyle style;
    style.size = label.fontSize * std::fabs(place.scale.y);
    if (style.size < 1.0f) return;  // shrunk to nothing (a title about to grow in)
    style.color = label.color;
    style.pivot = AlignmentPivot(label.alignment);
    const Vector2 at{Mathf::LerpUnclamped(place.rect.min.x, place.rect.max.x, style.pivot.x),
                     Mathf::LerpUnclamped(place.rect.min.y, place.rect.max.y, style.pivot.y)};
    if (const Shadow* sh = label.GetComponent<Shadow>(); sh && sh->enabled()) {
        TextStyle shadow = style;
        shadow.color = sh->effectColor;
        shadow.color.a *= label.color.a;
        DrawScreenText(label.text, {at.x + sh->effectDistance.x * place.scale.x, at.y + sh->effectDistance.y * place.scale.y},
                       shadow);
    }
    DrawScreenText(label.text, at, style);
}

}  // namespace

// Elements draw in hierarchy order (the renderer keeps the order it is given): a later sibling
// covers an earlier one. An element's text waits until its children's pictures are drawn, so a
// counter's number lies over the pill and icon its children draw.
void DrawCanvases(std::set<std::string>& warned) {
    struct Pending {
        const GameObject* object;
        const TextLabel* label;
        UiPlacement place;
    };
    std::vector<Pending> waiting;  // labels of the element being drawn and of its ancestors
    auto within = [](const GameObject* child, const GameObject* ancestor) {
        for (const Transform* t = child->transform()->parent(); t; t = t->parent())
            if (t->gameObject() == ancestor) return true;
        return false;
    };
    for (const UiElement& e : UiLayout::Collect()) {
        while (!waiting.empty() && !within(e.object, waiting.back().object)) {
            DrawLabel(*waiting.back().label, waiting.back().place);
            waiting.pop_back();
        }
        if (const Image* image = e.object->GetComponent<Image>(); Live(image)) DrawImage(*image, e.place, warned);
        if (const TextLabel* label = e.object->GetComponent<TextLabel>(); Live(label))
            waiting.push_back({e.object, label, e.place});
    }
    while (!waiting.empty()) {
        DrawLabel(*waiting.back().label, waiting.back().place);
        waiting.pop_back();
    }
}

bool OnCanvas(const TextLabel& label) {
    const GameObject* g = label.gameObject();
    return g && g->GetComponentInParent<Canvas>() != nullptr;
}
