/*
 * Builds the benchmark scene through engine calls: camera and sky, sun, ground and road, props, a
 * labelled line, then the logs. Shape makes each meshed object, and the logs reach it through the
 * place lambda, which keeps the running total that the pile loops stop at. Nothing is random, so a
 * given log count gives the same layout each time.
 */
#include "bench/support/RenderDemoScene.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Skybox.h"
#include "engine/ui/TextLabel.h"

namespace {
// Position, rotation and scale are local to the parent, if there is one. Shapes handed the same
// material pointer, such as the two rails, refer to one Material.
GameObject* Shape(const char* name, const char* mesh, Vector3 pos, Vector3 scale, MaterialPtr mat,
                  Transform* parent = nullptr, Quaternion rot = Quaternion::identity()) {
    GameObject* g = GameObject::Create(name, parent);
    g->transform()->setLocalPosition(pos);
    g->transform()->setLocalRotation(rot);
    g->transform()->setLocalScale(scale);
    auto* r = g->AddComponent<MeshRenderer>();
    r->mesh = mesh;
    r->setSharedMaterial(std::move(mat));
    return g;
}

MaterialPtr Lit(const char* name, Color c) {
    auto m = std::make_shared<Material>(name, c);
    return m;
}
}  // namespace

void BuildRenderDemoScene(Scene& /*scene*/, int logs) {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform()->setPosition({0, 8.0f, -10.0f});
    cam->transform()->setEulerAngles({27, 0, 0});
    auto* camera = cam->AddComponent<Camera>();
    camera->fieldOfView = 60;
    auto* sky = cam->AddComponent<Skybox>();
    sky->material = Materials::Find("Sky");

    GameObject* sun = GameObject::Create("Directional Light");
    sun->transform()->setEulerAngles({50, -30, 0});
    sun->AddComponent<Light>();

    Shape("Ground", "Plane", {0, 0, 150}, {40, 1, 40}, Lit("Grass", Color::FromBytes(126, 200, 96)));
    // Centred at 0.02 and 0.04 high, the road has its top at y = 0.04, the height the log piles
    // start from.
    Shape("Road", "Box", {0, 0.02f, 20}, {4.2f, 0.04f, 80}, Lit("Road", Color::FromBytes(214, 190, 150)));
    auto rail = Lit("Rail", Color::FromBytes(255, 130, 70));
    Shape("Rail L", "Box", {-2.2f, 0.2f, 20}, {0.2f, 0.4f, 80}, rail);
    Shape("Rail R", "Box", {2.2f, 0.2f, 20}, {0.2f, 0.4f, 80}, rail);

    auto crate = Lit("Crate", Color::FromBytes(90, 170, 230));
    auto gate = Lit("Gate", Color::FromBytes(250, 200, 60));
    Shape("Crate 1", "Box", {-4.2f, 0.6f, 6}, {1.2f, 1.2f, 1.2f}, crate, nullptr, Quaternion::Euler(0, 20, 0));
    Shape("Crate 2", "Box", {4.4f, 0.5f, 9}, {1, 1, 1}, crate, nullptr, Quaternion::Euler(0, -15, 0));
    Shape("Gate Post L", "Cylinder", {-1.8f, 1.2f, 12}, {0.3f, 1.2f, 0.3f}, gate);
    Shape("Gate Post R", "Cylinder", {1.8f, 1.2f, 12}, {0.3f, 1.2f, 0.3f}, gate);
    Shape("Gate Bar", "Box", {0, 2.4f, 12}, {3.9f, 0.3f, 0.3f}, gate);
    Shape("Ball", "Sphere", {4.0f, 0.7f, 16}, {1.4f, 1.4f, 1.4f}, Lit("Ball", Color::FromBytes(240, 90, 120)));
    Shape("Capsule", "Capsule", {-4.0f, 1.0f, 18}, {0.8f, 1.0f, 0.8f}, Lit("Bush", Color::FromBytes(70, 160, 80)));
    auto preview = std::make_shared<Material>("Preview", Color(0.5f, 0.85f, 1.0f, 0.35f));
    preview->renderMode = RenderMode::Transparent;
    Shape("Preview", "Box", {0, 1.5f, 24}, {3, 3, 3}, preview);

    // A bonus line across the road with its label.
    GameObject* line = GameObject::Create("Bonus Line");
    line->transform()->setPosition({0, 3.4f, 12});
    auto* lr = line->AddComponent<LineRenderer>();
    lr->points = {{-2.5f, 0, 0}, {2.5f, 0, 0}};
    lr->setWidth(0.12f);
    lr->setColor(Color::white());
    // As a child of the line, the label sits 0.6 above it, at world height 4.0.
    GameObject* label = GameObject::Create("Label", line->transform());
    label->transform()->setLocalPosition({0, 0.6f, 0});
    auto* text = label->AddComponent<TextLabel>();
    text->text = "X2";
    text->fontSize = 90;

    // A small pile at the front with its cut faces to the camera, then the rest in triangular
    // piles lying across the road, five piles across and as many rows as needed; piles grow
    // taller rather than farther so every log stays in view.
    auto bark = Materials::Find("Log");
    const float d = 0.34f;  // log diameter
    const float len = 1.5f;
    GameObject* parent = GameObject::Create("Logs");
    int made = 0;
    // Logs on the road carry a soft shadow, as the game's loose logs do (its cost is part of the
    // frame); those resting on others lie in the pile's own shade.
    auto place = [&](Vector3 p, Quaternion q, bool onRoad) {
        GameObject* log = Shape("Log", "Log", p, {d, len * 0.5f, d}, bark, parent->transform(), q);
        if (onRoad) {
            auto* blob = log->AddComponent<BlobShadow>();
            blob->size = {len + 0.15f, d + 0.2f};
            // Half a diameter below the log's centre is the road surface it lies on.
            blob->drop = d * 0.5f;
        }
        ++made;
    };
    // Rows of 5, 4, 3, 2 and 1 make up to 15 logs. Each layer shifts by half a diameter and rises
    // by 0.866 of one, the height of an equilateral triangle, so logs rest in the gaps below.
    for (int layer = 0; layer < 5 && made < logs; ++layer)
        for (int k = 0; k < 5 - layer && made < logs; ++k)
            place({(static_cast<float>(k) - 2.0f + 0.5f * static_cast<float>(layer)) * d, 0.04f + d * 0.5f + layer * d * 0.866f, -1.5f},
                  Quaternion::Euler(90, 0, 0), layer == 0);

    const int across = 5;
    const int rowsWanted = 6;
    const int rest = std::max(0, logs - made);
    // Rounds up to the logs each of 30 piles must hold, and base becomes the smallest bottom row
    // whose triangle holds them. For 500 logs, rest is 485, giving 514 / 30 = 17 per pile and base
    // 6, which holds 21.
    const int perPileWanted = std::max(1, (rest + across * rowsWanted - 1) / (across * rowsWanted));
    int base = 1;
    while (base * (base + 1) / 2 < perPileWanted) ++base;
    // Ends because base is at least 1, so each pile places at least one log.
    for (int pile = 0; made < logs; ++pile) {
        const int col = pile % across, row = pile / across;
        const float px = (static_cast<float>(col) - (across - 1) * 0.5f) * (len + 0.25f);
        // Row spacing is the pile's depth plus a 0.8 gap: with base 6, 2.04 + 0.8 = 2.84.
        const float pz = 3.0f + static_cast<float>(row) * (static_cast<float>(base) * d + 0.8f);
        for (int layer = 0; layer < base && made < logs; ++layer)
            for (int k = 0; k < base - layer && made < logs; ++k) {
                float z = pz + (static_cast<float>(k) + 0.5f * static_cast<float>(layer)) * d;
                float y = 0.04f + d * 0.5f + static_cast<float>(layer) * d * 0.866f;
                // A little turn per log so the piles do not look printed.
                float yaw = std::sin(static_cast<float>(made) * 12.9898f) * 4.0f;
                // The 90 degrees about z lay the log across the road; the yaw stays within 4
                // degrees either way.
                place({px, y, z}, Quaternion::Euler(0, yaw, 90), layer == 0);
            }
    }
}
