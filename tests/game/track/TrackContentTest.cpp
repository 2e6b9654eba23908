// The shipped levels' tracks, read from content/scenes: every element of every layout variant is
// wired as its code expects, no two gates stand so close that a log can touch both at once (each
// would cut the other's copies, over and over, up to their caps), no two elements cover each other
// on the phone's screen as phase one's camera shows them, every variant shows a design of its own,
// a level's variants differ in shape and not only in numbers, and Level01 stays gentle.
#include <algorithm>
#include <cstdio>
#include <limits>

#include <map>
#include <set>

#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/VirtualCamera.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "engine/scene_io/SceneLibrary.h"
#include "game/GameRegistration.h"
#include "game/track/TrackElement.h"
#include "tests/game/track/TrackFixture.h"
#include "tests/support/ShippedContent.h"

namespace {
// Two gate volumes must lie further apart than this on one ground axis. The fixture's log template
// uses the same capsule height, so a longer log in the game needs a larger value here.
constexpr float kLogLength = 1.0f;  // the log template's capsule
// The loops run from 1 up to and including this number, so a level added beyond it goes unchecked
// until this is raised.
constexpr int kLevels = 20;         // the catalogue

// An axis-aligned box that starts inside out, with min at the largest float and max at the most
// negative one, so the first point added sets both ends. It uses -max() because
// numeric_limits<float>::min() is a tiny positive number.
struct Bounds {
    Vector3 min{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    Vector3 max{-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
    void Add(Vector3 p) {
        for (int i = 0; i < 3; ++i) {
            min[i] = std::min(min[i], p[i]);
            max[i] = std::max(max[i], p[i]);
        }
    }
    // Signed distance along one axis, the same whichever box asks: positive when the boxes are
    // apart, zero when they touch, negative when they overlap. For 0..1 and 3..4 it is max(3 - 1,
    // 0 - 4) = 2; for 0..2 and 1..3 it is max(1 - 2, 0 - 3) = -1.
    float Gap(const Bounds& o, int axis) const { return std::max(o.min[axis] - max[axis], min[axis] - o.max[axis]); }
};

// The world box around a trigger volume.
Bounds WorldBounds(const BoxCollider* box) {
    Bounds b;
    const Transform* t = box->transform();
    // The three low bits of the counter pick a side on x, y and z: corner 5, binary 101, is +x,
    // -y, +z. All eight corners are needed, because once the object is rotated any of them may be
    // the outermost one.
    for (int corner = 0; corner < 8; ++corner) {
        Vector3 local = box->center();
        local.x += (corner & 1 ? 0.5f : -0.5f) * box->size().x;
        local.y += (corner & 2 ? 0.5f : -0.5f) * box->size().y;
        local.z += (corner & 4 ? 0.5f : -0.5f) * box->size().z;
        // Corners go to world space before they are added, so the result stays aligned to the
        // world axes. For a turned box it is larger than the box itself, which makes measured gaps
        // smaller and the gate test stricter.
        b.Add(t->TransformPoint(local));
    }
    return b;
}

// Looks at the boxes on the component's own object and not at its children's, and returns the
// first trigger among them. It gives null when there is none, so callers assert the result before
// using it.
const BoxCollider* OwnTrigger(const Component* c) {
    for (BoxCollider* box : c->gameObject()->GetComponents<BoxCollider>())
        if (box->isTrigger()) return box;
    return nullptr;
}

// The markers an element travels between: a moving gate's, or a moving pit's or block's. Empty
// for an element that stands still.
std::vector<Transform*> RunOf(GameObject* o) {
    if (Multiplier* g = o->GetComponent<Multiplier>(); g && g->type == MultiplierTypes::Moving && g->wayPointsParent)
        return g->wayPointsParent->children();
    if (Shuttle* s = o->GetComponent<Shuttle>(); s && s->wayPointsParent) return s->wayPointsParent->children();
    return {};
}

// Pads to two digits, so 1 gives "Level01" and 20 gives "Level20", the form the scene names take.
std::string LevelName(int n) {
    char name[16];
    std::snprintf(name, sizeof name, "Level%02d", n);
    return name;
}
}  // namespace

// Loads real scenes instead of building a track in code, which is why it rests on EngineTest and
// not on TrackTest. Each test calls Variants() level by level and inspects what was loaded,
// without running any frames.
class TrackContentTest : public EngineTest {
protected:
    // Filled by the callback set in SetUp while scenes load. Variants() empties it first, so a
    // problem is reported against the level that caused it.
    std::vector<std::string> problems;

    void SetUp() override {
        EngineTest::SetUp();
        SceneLibrary::Default().ClearCache();
        UseShippedContent([this](const LoadProblem& p) { problems.push_back(p.ToString()); });
    }
    void TearDown() override {
        // The callback given in SetUp captures this fixture. The library outlives the test, so the
        // reporter must go before the fixture does, or a later load could call into a dead object.
        SceneLibrary::Default().SetReporter(nullptr);
        EngineTest::TearDown();
    }

    // The phase-one variants of a level, loaded as the game loads it.
    std::vector<Transform*> Variants(const std::string& level) {
        problems.clear();
        EXPECT_TRUE(SceneManager::LoadScene(level));
        // Reading front() is fine here: the streamed message is evaluated only when the
        // expectation fails, and then the list has at least one entry.
        EXPECT_TRUE(problems.empty()) << problems.front();
        GameObject* root = GameObject::FindWithTag("LevelPhase1");
        // With no tagged root the list is empty. The wiring test fails on that through its minimum
        // variant count, whereas a plain loop over the variants has nothing to visit.
        if (!root) return {};
        return root->transform()->children();
    }
};

TEST_F(TrackContentTest, EveryElementOfEveryLayoutIsWiredAsItsCodeExpects) {
    for (int n = 1; n <= kLevels; ++n) {
        const std::vector<Transform*> variants = Variants(LevelName(n));
        ASSERT_GE(variants.size(), 18u) << LevelName(n);
        for (Transform* v : variants) {
            SCOPED_TRACE(LevelName(n) + "/" + v->gameObject()->name);
            GameObject* layout = v->gameObject();
            const auto gates = layout->GetComponentsInChildren<Multiplier>(true);
            EXPECT_FALSE(gates.empty()) << "a layout without a gate leaves big items out of reach";
            for (Multiplier* g : gates) {
                SCOPED_TRACE(g->gameObject()->name);
                EXPECT_TRUE(g->muliplierText && g->sawBlade && g->woodCutEffect);
                if (g->sawBlade) {
                    EXPECT_EQ(g->sawBlade->transform()->parent(), g->transform());
                }
                EXPECT_GE(g->multiplyValue, 2) << "a lower base often rolls the gate away";
                EXPECT_TRUE(OwnTrigger(g));
                if (g->type == MultiplierTypes::Moving) {
                    ASSERT_TRUE(g->wayPointsParent);
                    EXPECT_GE(g->wayPointsParent->childCount(), 2);
                    EXPECT_GT(g->speed, 0.0f);
                    for (Transform* marker : g->wayPointsParent->children()) {
                        // The gate slides across the track only.
                        EXPECT_NEAR(marker->position().y, g->transform()->position().y, 1e-4f);
                        EXPECT_NEAR(marker->position().z, g->transform()->position().z, 1e-4f);
                    }
                }
            }
            for (Obstacle* o : layout->GetComponentsInChildren<Obstacle>(true)) {
                EXPECT_TRUE(o->remainingAmountToBurnText && o->smokeEffect);
                EXPECT_TRUE(o->myCollider && o->myCollider->isTrigger() && o->myCollider->gameObject() == o->gameObject());
                EXPECT_GE(o->amountToBurn, 1);
            }
            for (BreakableWood* w : layout->GetComponentsInChildren<BreakableWood>(true)) {
                EXPECT_GE(w->numberTobreak, 1);
                const BoxCollider* own = w->gameObject()->GetComponent<BoxCollider>();
                EXPECT_TRUE(own && own->isTrigger()) << "the box the break switches off is the counting volume";
                EXPECT_FALSE(w->boxColliders.empty());
                for (const Ref<BoxCollider>& c : w->boxColliders) EXPECT_TRUE(c && !c->isTrigger());
                EXPECT_TRUE(w->numberTobreakText && w->numberTobreakText->transform()->parent());
                Animator* anim = w->gameObject()->GetComponent<Animator>();
                ASSERT_TRUE(anim && anim->controller);
                EXPECT_GE(anim->controller->FindParameter("amount"), 0);
                EXPECT_GE(anim->controller->FindParameter("break"), 0);
            }
            for (Pusher* p : layout->GetComponentsInChildren<Pusher>(true)) {
                EXPECT_GT(p->pow, 0.0f);
                EXPECT_TRUE(OwnTrigger(p));
                Animator* anim = p->gameObject()->GetComponent<Animator>();
                ASSERT_TRUE(anim && anim->controller);
                EXPECT_GE(anim->controller->FindParameter("open"), 0);
                EXPECT_GT(p->transform()->up().z, 0.0f) << "a pusher throws down the track";
            }
            for (DeadZone* d : layout->GetComponentsInChildren<DeadZone>(true)) EXPECT_TRUE(OwnTrigger(d));
            // Each element described as what it is, for the players and `validate`: what it does to
            // a log, its own trigger as its footprint, the sign its code writes, its run.
            struct Expect {
                TrackEffect effect;
                const TextLabel* shown;
                const Transform* run;
            };
            std::map<const GameObject*, Expect> expected;
            for (Multiplier* g : gates)
                expected[g->gameObject()] = {TrackEffect::Multiply, g->muliplierText.get(),
                                             g->type == MultiplierTypes::Moving ? g->wayPointsParent.get() : nullptr};
            for (Obstacle* o : layout->GetComponentsInChildren<Obstacle>(true))
                expected[o->gameObject()] = {TrackEffect::Burn, o->remainingAmountToBurnText.get(), nullptr};
            for (BreakableWood* w : layout->GetComponentsInChildren<BreakableWood>(true))
                expected[w->gameObject()] = {TrackEffect::Block, w->numberTobreakText.get(), nullptr};
            for (Pusher* p : layout->GetComponentsInChildren<Pusher>(true)) expected[p->gameObject()] = {TrackEffect::Push, nullptr, nullptr};
            for (DeadZone* d : layout->GetComponentsInChildren<DeadZone>(true))
                if (d->gameObject()->CompareTag(DeadZone::kPitTag)) expected[d->gameObject()] = {TrackEffect::Remove, nullptr, nullptr};
            for (Shuttle* s : layout->GetComponentsInChildren<Shuttle>(true))
                if (auto it = expected.find(s->gameObject()); it != expected.end()) it->second.run = s->wayPointsParent.get();
            EXPECT_EQ(layout->GetComponentsInChildren<TrackElement>(true).size(), expected.size()) << "described, and only elements";
            for (const auto& [object, want] : expected) {
                SCOPED_TRACE(object->name);
                const TrackElement* te = object->GetComponent<TrackElement>();
                ASSERT_TRUE(te);
                EXPECT_EQ(te->effect, want.effect);
                EXPECT_TRUE(te->footprint && te->footprint.get() == OwnTrigger(te));
                EXPECT_EQ(te->shown.get(), want.shown);
                EXPECT_EQ(te->run.get(), want.run);
                EXPECT_FALSE(te->kind.empty());
            }
            for (Shuttle* s : layout->GetComponentsInChildren<Shuttle>(true)) {
                SCOPED_TRACE(s->gameObject()->name);
                EXPECT_TRUE(s->GetComponent<DeadZone>() || s->GetComponent<Obstacle>()) << "only pits and blocks travel";
                EXPECT_GT(s->speed, 0.0f);
                EXPECT_GE(s->waitingTime, 0.0f);
                ASSERT_TRUE(s->wayPointsParent);
                ASSERT_GE(s->wayPointsParent->childCount(), 2);
                EXPECT_TRUE(s->wayPointsParent->children().front()->position() == s->transform()->position())
                    << "it starts on its first marker";
                for (Transform* marker : s->wayPointsParent->children()) {
                    EXPECT_NEAR(marker->position().y, s->transform()->position().y, 1e-4f) << "across the track only";
                    EXPECT_NEAR(marker->position().z, s->transform()->position().z, 1e-4f) << "across the track only";
                }
            }
        }
    }
}

// Collects one world box per gate, widened over the run of a moving one, then compares each pair
// once.
TEST_F(TrackContentTest, NoLogCanTouchTwoGatesAtOnce) {
    for (int n = 1; n <= kLevels; ++n)
        for (Transform* v : Variants(LevelName(n))) {
            SCOPED_TRACE(LevelName(n) + "/" + v->gameObject()->name);
            std::vector<std::pair<std::string, Bounds>> volumes;
            for (Multiplier* g : v->gameObject()->GetComponentsInChildren<Multiplier>(true)) {
                const BoxCollider* box = OwnTrigger(g);
                ASSERT_TRUE(box);
                Bounds b = WorldBounds(box);
                if (g->type == MultiplierTypes::Moving && g->wayPointsParent) {
                    // Everywhere along its run.
                    const float at = g->transform()->position().x;
                    for (Transform* marker : g->wayPointsParent->children()) {
                        // A marker's offset from where the gate stands now. Shifting the two
                        // extreme corners is enough, as the run is along x only. A box of -2..2 at
                        // x = 0 with markers at -3 and 3 grows to -5..2 and then to -5..5.
                        const float dx = marker->position().x - at;
                        b.Add(b.min + Vector3(dx, 0, 0));
                        b.Add(b.max + Vector3(dx, 0, 0));
                    }
                }
                volumes.emplace_back(g->gameObject()->name, b);
            }
            for (size_t i = 0; i < volumes.size(); ++i)
                for (size_t j = i + 1; j < volumes.size(); ++j) {
                    const Bounds &a = volumes[i].second, &b = volumes[j].second;
                    // Clearance on one axis is enough, and exactly one log length is too little.
                    // Gates 0.4 deep at z = 5 and z = 7 span 4.8..5.2 and 6.8..7.2, a gap of 1.6,
                    // so they pass even when they line up across the track. Height is not
                    // considered.
                    EXPECT_TRUE(a.Gap(b, 0) > kLogLength || a.Gap(b, 2) > kLogLength)
                        << volumes[i].first << " and " << volumes[j].first << ": " << a.Gap(b, 0) << " across, "
                        << a.Gap(b, 2) << " along";
                }
        }
}

namespace {
// A rectangle of screen pixels.
struct Rect {
    // Starts inside out like Bounds. x0 > x1 therefore means that no point was added, which the
    // overlap test uses to spot elements without a mesh.
    float x0 = std::numeric_limits<float>::max(), y0 = std::numeric_limits<float>::max();
    float x1 = -std::numeric_limits<float>::max(), y1 = -std::numeric_limits<float>::max();
    void Add(Vector3 p) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    // The rectangle passed in must hold at least one point. The corners of an empty one are the
    // extreme floats, and adding them would stretch this rectangle over the whole plane.
    void Add(const Rect& r) { Add(Vector3(r.x0, r.y0, 0)), Add(Vector3(r.x1, r.y1, 0)); }
    // Strict comparisons, so rectangles that merely share an edge do not overlap: 0..10 and 10..20
    // fail on 10 < 10.
    bool Overlaps(const Rect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    std::string ToString() const {
        char s[96];
        std::snprintf(s, sizeof s, "[%.0f..%.0f x %.0f..%.0f]", x0, x1, y0, y1);
        return s;
    }
};

// What an element of a layout shows on screen: every mesh under it, each the unit shape of its
// mesh (Log and Capsule 2 long along y) placed by its world transform; `shift` moves it across.
Rect ScreenRect(const Camera& cam, GameObject* element, float shift = 0.0f) {
    Rect r;
    for (MeshRenderer* m : element->GetComponentsInChildren<MeshRenderer>(true)) {
        // Half the mesh's height in its own space: these two shapes are 2 units tall, the others
        // are taken as 1.
        const float halfY = (m->mesh == "Log" || m->mesh == "Capsule") ? 1.0f : 0.5f;
        for (int corner = 0; corner < 8; ++corner) {
            Vector3 local{corner & 1 ? 0.5f : -0.5f, corner & 2 ? halfY : -halfY, corner & 4 ? 0.5f : -0.5f};
            // The shift is added after the transform, so it is a distance in world units that the
            // element's own rotation and scale do not alter.
            r.Add(cam.WorldToScreenPoint(m->transform()->TransformPoint(local) + Vector3(shift, 0, 0)));
        }
    }
    return r;
}

// The element a layout's object belongs to: the groove and markers of a moving gate, pit or block
// go with it.
std::string ElementOf(const std::string& name) {
    for (const char* suffix : {"Groove", "Path"}) {
        const std::string s = suffix;
        // The length test comes first because the sizes are unsigned and the subtraction would
        // wrap round on a shorter name. It also keeps a name that is nothing but the suffix.
        // "Gate2Groove" becomes "Gate2".
        if (name.size() > s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0)
            return name.substr(0, name.size() - s.size());
    }
    return name;
}
}  // namespace

// Phase one's camera at 540 x 960, as the player holds the phone: the elements of one row (a
// moving gate, pit or block over the whole of its run) keep their own parts of the screen, and nothing nearer
// the truck covers the sign or count of an element further down (the camera looks down the
// track, so a row's top may stand in front of the foot of the row behind it).
TEST_F(TrackContentTest, NoElementCoversAnotherOfItsRowOrASignBehindItInPhaseOne) {
    Input::SetScreenSize(540, 960);
    struct Seen {
        Rect whole, sign;
        float z = 0;
    };
    for (int n = 1; n <= kLevels; ++n) {
        const std::vector<Transform*> variants = Variants(LevelName(n));
        GameObject* camPhase1 = GameObject::Find("CamPhase1");
        ASSERT_TRUE(camPhase1 && camPhase1->GetComponent<VirtualCamera>()) << LevelName(n);
        GameObject* eye = GameObject::Create("OverlapEye");
        Camera* cam = eye->AddComponent<Camera>();
        eye->transform()->setPosition(camPhase1->transform()->position());
        eye->transform()->setRotation(camPhase1->transform()->rotation());
        cam->fieldOfView = camPhase1->GetComponent<VirtualCamera>()->fieldOfView;
        for (Transform* v : variants) {
            std::map<std::string, Seen> seen;
            for (Transform* child : v->children()) {
                GameObject* o = child->gameObject();
                if (o->name.rfind("Verge", 0) == 0) continue;  // beside the rails, nothing to see
                Rect r = ScreenRect(*cam, o), sign;
                for (Transform* part : o->transform()->children())
                    if (part->gameObject()->name == "Sign" || part->gameObject()->name == "CountSign")
                        sign.Add(ScreenRect(*cam, part->gameObject()));
                for (Transform* marker : RunOf(o))
                    r.Add(ScreenRect(*cam, o, marker->position().x - o->transform()->position().x));
                if (r.x0 > r.x1) continue;  // nothing drawn
                Seen& s = seen[ElementOf(o->name)];
                s.whole.Add(r);
                if (sign.x0 <= sign.x1) s.sign.Add(sign);
                s.z = o->transform()->position().z;
            }
            for (auto a = seen.begin(); a != seen.end(); ++a)
                for (auto b = std::next(a); b != seen.end(); ++b) {
                    const Seen *nearer = &a->second, *further = &b->second;
                    const std::string *nearName = &a->first, *farName = &b->first;
                    if (nearer->z > further->z) std::swap(nearer, further), std::swap(nearName, farName);
                    const bool oneRow = further->z - nearer->z < 1.0f;
                    const Rect& covered = oneRow ? further->whole : further->sign;
                    if (covered.x0 > covered.x1) continue;  // no sign to read
                    EXPECT_FALSE(nearer->whole.Overlaps(covered))
                        << LevelName(n) << " variant " << v->gameObject()->name << ": " << *nearName << " "
                        << nearer->whole.ToString() << " covers " << (oneRow ? "" : "the sign of ") << *farName << " "
                        << covered.ToString();
                }
        }
    }
}

// A level replayed shows something new: no two variants of a level hold the same design, nor
// one the mirror image of another.
TEST_F(TrackContentTest, EveryVariantOfALevelHoldsADesignOfItsOwn) {
    for (int n = 1; n <= kLevels; ++n) {
        std::map<std::string, std::string> seen;
        for (Transform* v : Variants(LevelName(n))) {
            std::multiset<std::string> plain, mirrored;
            for (Transform* child : v->children()) {
                GameObject* o = child->gameObject();
                if (o->name.rfind("Verge", 0) == 0) continue;
                const Vector3 p = o->transform()->position();
                std::string what = o->name.substr(0, o->name.find_first_of("0123456789"));
                if (Multiplier* g = o->GetComponent<Multiplier>()) what += "x" + std::to_string(g->multiplyValue);
                if (Obstacle* ob = o->GetComponent<Obstacle>()) what += "b" + std::to_string(ob->amountToBurn);
                if (BreakableWood* w = o->GetComponent<BreakableWood>()) what += "w" + std::to_string(w->numberTobreak);
                if (!RunOf(o).empty()) what += "~";
                char at[64];
                std::snprintf(at, sizeof at, "@%.1f,%.1f", p.x, p.z);
                plain.insert(what + at);
                std::snprintf(at, sizeof at, "@%.1f,%.1f", -p.x, p.z);
                mirrored.insert(what + at);
            }
            std::string a, b;
            for (const auto& s : plain) a += s + ";";
            for (const auto& s : mirrored) b += s + ";";
            const std::string key = std::min(a, b);
            auto [it, fresh] = seen.emplace(key, v->gameObject()->name);
            EXPECT_TRUE(fresh) << LevelName(n) << ": " << v->gameObject()->name << " repeats " << it->second;
        }
    }
}

// What a player tells two layouts apart by: the kind of each element in each row and the side it
// stands on (left, middle, right, or across the whole track; a moving gate, pit or block by the
// middle of its run), numbers ignored. Mirror images are the same shape.
namespace {
std::string ShapeOf(Transform* variant, bool mirror) {
    struct Item {
        float z;
        std::string what;
    };
    std::vector<Item> items;
    auto side = [mirror](float x) {
        if (mirror) x = -x;
        return std::string(x < -0.5f ? "L" : x > 0.5f ? "R" : "M");
    };
    // Elements as their descriptions say: their kind, and where a log meets them (the middle of
    // the run for one that travels).
    for (Transform* child : variant->children()) {
        GameObject* o = child->gameObject();
        const TrackElement* te = o->GetComponent<TrackElement>();
        if (!te || !te->footprint) continue;
        const float z = o->transform()->position().z;
        if (te->moves()) {
            float sum = 0;
            for (Transform* m : te->run->children()) sum += m->position().x;
            items.push_back({z, te->kind + "@" + side(sum / te->run->childCount()) + "~"});
            continue;
        }
        const Bounds b = WorldBounds(te->footprint.get());
        const bool across = b.max.x - b.min.x > 3.0f;
        items.push_back({z, te->kind + "@" + (across ? "A" : side((b.min.x + b.max.x) / 2))});
    }
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.z < b.z; });
    // Rows stand metres apart; a springboard and the pit it jumps belong to one row.
    std::string out;
    std::vector<std::string> row;
    float last = -1e9f;
    auto flush = [&] {
        std::sort(row.begin(), row.end());
        for (const auto& r : row) out += r + ",";
        out += "|";
        row.clear();
    };
    for (const Item& it : items) {
        if (!row.empty() && it.z - last > 2.5f) flush();
        row.push_back(it.what);
        last = it.z;
    }
    flush();
    return out;
}

std::string FirstRow(const std::string& shape) { return shape.substr(0, shape.find('|')); }
}  // namespace

// A level played again shows another way down the track: from level 4 on, its variants hold at
// least six shapes, and no first row is shared by every one of them (reading the first row
// alone must not tell the player what to do on every variant).
TEST_F(TrackContentTest, FromLevelFourALevelShowsSixShapesAndNoSharedFirstRow) {
    constexpr size_t kShapes = 6;
    for (int n = 4; n <= kLevels; ++n) {
        std::set<std::string> shapes, firstRows;
        for (Transform* v : Variants(LevelName(n))) {
            const std::string plain = ShapeOf(v, false), mirrored = ShapeOf(v, true);
            shapes.insert(std::min(plain, mirrored));
            firstRows.insert(std::min(FirstRow(plain), FirstRow(mirrored)));
        }
        EXPECT_GE(shapes.size(), kShapes) << LevelName(n) << " shows " << shapes.size() << " shapes";
        EXPECT_GE(firstRows.size(), 2u) << LevelName(n) << ": every variant opens with " << *firstRows.begin();
    }
}

// Level01 teaches the gates and nothing else: gates that stand still, none rolled away, and one in
// the middle of the track, where a player who never steers sends every log.
TEST_F(TrackContentTest, LevelOneIsGentleStandingGatesOnlyAndOneForTheMiddle) {
    for (Transform* v : Variants("Level01")) {
        SCOPED_TRACE(v->gameObject()->name);
        GameObject* layout = v->gameObject();
        const auto gates = layout->GetComponentsInChildren<Multiplier>(true);
        ASSERT_GE(gates.size(), 1u);
        bool middle = false;
        for (Multiplier* g : gates) {
            EXPECT_EQ(g->type, MultiplierTypes::Static);
            // Stricter than the base of 2 that the wiring test accepts for every level.
            EXPECT_GE(g->multiplyValue, 3) << "never rolled away, never below X2";
            const BoxCollider* box = OwnTrigger(g);
            ASSERT_TRUE(box);
            const Bounds b = WorldBounds(box);
            // One gate alone must span x from -0.3 to 0.3; two that each cover half do not add up.
            // A box of -1..3 passes, one of 0.5..3.5 does not.
            middle = middle || (b.min.x < -0.3f && b.max.x > 0.3f);
        }
        EXPECT_TRUE(middle) << "no gate in the middle of the track";
        EXPECT_TRUE(layout->GetComponentsInChildren<Obstacle>(true).empty());
        EXPECT_TRUE(layout->GetComponentsInChildren<BreakableWood>(true).empty());
        EXPECT_TRUE(layout->GetComponentsInChildren<Pusher>(true).empty());
        for (DeadZone* d : layout->GetComponentsInChildren<DeadZone>(true))
            EXPECT_EQ(d->gameObject()->name.rfind("Verge", 0), 0u) << "only the grass beside the rails";
    }
}
