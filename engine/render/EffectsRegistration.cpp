// What scene and template files may say about particle systems and the camera rig.
//
//   A range        2 or [1, 3]                       (a constant, or drawn between both ends)
//   A colour range "#FFFFFF" or {"min": c, "max": c}
//   A burst        {"time": 0, "count": 30, "cycles": 1, "interval": 0.01}
#include "engine/render/EffectsRegistration.h"

#include "engine/render/CameraRig.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Transposer.h"
#include "engine/render/VirtualCamera.h"
#include "engine/scene_io/ComponentRegistry.h"

// Reads a bare number as a constant and a pair as its two ends. On a bad value it returns false
// before `out` is assigned, so the caller's range keeps what it held.
template <> struct FieldTraits<FloatRange> {
    static bool Read(const Json& j, FloatRange& out, ReadContext& ctx) {
        if (j.is_number()) {
            out = FloatRange(j.get<float>());
            return true;
        }
        float f[2];
        if (!field_detail::ReadFloats(j, f, 2, ctx, "a number or [min, max]")) return false;
        out = FloatRange(f[0], f[1]);
        return true;
    }
    // Writes the shortest form that reads back the same: a range whose ends are equal goes out as
    // one number, so [2, 2] in a file becomes 2, while 1 and 3 stay [1, 3].
    static Json Write(FloatRange r, WriteContext&) {
        if (r.min == r.max) return r.min;
        return Json::array({r.min, r.max});
    }
};

// An object gives the ends separately, and any other value is read as one colour used for both
// ends. The object is collected in a local range and copied to `out` only when every key was good,
// so a failed read never leaves a half-changed range. An end that is not named keeps the value a
// default-constructed ColorRange has, not the one already in `out`.
template <> struct FieldTraits<ColorRange> {
    static bool Read(const Json& j, ColorRange& out, ReadContext& ctx) {
        if (j.is_object()) {
            ColorRange r;
            bool ok = true;
            for (auto it = j.begin(); it != j.end(); ++it) {
                ReadContext::Step step(ctx, it.key());
                // `ok &=` rather than an early return keeps the loop going after a bad key, so one
                // read reports every problem in the object.
                if (it.key() == "min") ok &= FieldTraits<Color>::Read(*it, r.min, ctx);
                else if (it.key() == "max") ok &= FieldTraits<Color>::Read(*it, r.max, ctx);
                else {
                    ctx.Report("unknown key '" + it.key() + "' in a colour range (min, max)");
                    ok = false;
                }
            }
            if (ok) out = r;
            return ok;
        }
        Color c;
        if (!FieldTraits<Color>::Read(j, c, ctx)) return false;
        out.min = out.max = c;
        return true;
    }
    // Equal ends collapse to a plain colour, which Read turns back into the same pair.
    static Json Write(const ColorRange& r, WriteContext& ctx) {
        if (r.min == r.max) return FieldTraits<Color>::Write(r.min, ctx);
        return Json{{"min", FieldTraits<Color>::Write(r.min, ctx)}, {"max", FieldTraits<Color>::Write(r.max, ctx)}};
    }
};

// Every key is optional: one left out keeps ParticleBurst's own default. An empty object is
// therefore accepted and gives a default burst, while an unknown key fails the whole read and
// leaves `out` as it was.
template <> struct FieldTraits<ParticleBurst> {
    static bool Read(const Json& j, ParticleBurst& out, ReadContext& ctx) {
        // The comma operator reports the value first and then makes the returned result false,
        // whatever the reporting call itself returns.
        if (!j.is_object()) return field_detail::ReportBadValue(ctx, "{\"time\": s, \"count\": n}", j), false;
        ParticleBurst b;
        bool ok = true;
        for (auto it = j.begin(); it != j.end(); ++it) {
            ReadContext::Step step(ctx, it.key());
            if (it.key() == "time") ok &= FieldTraits<float>::Read(*it, b.time, ctx);
            else if (it.key() == "count") ok &= FieldTraits<int>::Read(*it, b.count, ctx);
            else if (it.key() == "cycles") ok &= FieldTraits<int>::Read(*it, b.cycles, ctx);
            else if (it.key() == "interval") ok &= FieldTraits<float>::Read(*it, b.interval, ctx);
            else {
                ctx.Report("unknown key '" + it.key() + "' in a burst (time, count, cycles, interval)");
                ok = false;
            }
        }
        if (ok) out = b;
        return ok;
    }
    // All four keys are written, defaults included, so a saved burst does not change meaning if
    // the defaults in ParticleBurst do.
    static Json Write(const ParticleBurst& b, WriteContext&) {
        return Json{{"time", b.time}, {"count", b.count}, {"cycles", b.cycles}, {"interval", b.interval}};
    }
};

// The strings are the names used in scene and template files, so renaming one breaks files already
// saved with it, whereas a C++ member can be renamed freely if its string stays. The FieldTraits
// specialisations must stay above this function, since C++ wants a specialisation declared before
// the first use that would instantiate it.
void RegisterEffectsComponents(ComponentRegistry& r) {
    r.Add<ParticleSystem>("ParticleSystem")
        .Field("duration", &ParticleSystem::duration)
        .Field("looping", &ParticleSystem::looping)
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("startLifetime", &ParticleSystem::startLifetime)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("gravityModifier", &ParticleSystem::gravityModifier)
        .Enum("simulationSpace", &ParticleSystem::simulationSpace,
              {{"Local", ParticleSimulationSpace::Local}, {"World", ParticleSimulationSpace::World}})
        .Field("maxParticles", &ParticleSystem::maxParticles)
        .Field("rateOverTime", &ParticleSystem::rateOverTime)
        .Field("bursts", &ParticleSystem::bursts)
        .Enum("shape", &ParticleSystem::shape, {{"Cone", ParticleShape::Cone}, {"Sphere", ParticleShape::Sphere}})
        .Field("shapeAngle", &ParticleSystem::shapeAngle)
        .Field("shapeRadius", &ParticleSystem::shapeRadius)
        .Field("sizeOverLifetimeEnd", &ParticleSystem::sizeOverLifetimeEnd)
        .Field("colorOverLifetimeEnd", &ParticleSystem::colorOverLifetimeEnd)
        .Field("useAutoRandomSeed", &ParticleSystem::useAutoRandomSeed)
        .Field("randomSeed", &ParticleSystem::randomSeed);

    r.Add<VirtualCamera>("VirtualCamera")
        .Field("follow", &VirtualCamera::follow)
        .Field("lookAt", &VirtualCamera::lookAt)
        .Field("lookAtOffset", &VirtualCamera::lookAtOffset)
        .Field("priority", &VirtualCamera::priority)
        .Field("fieldOfView", &VirtualCamera::fieldOfView);
    r.Add<Transposer>("Transposer")
        .Field("followOffset", &Transposer::followOffset)
        .Enum("bindingMode", &Transposer::bindingMode,
              {{"WorldSpace", TransposerBinding::WorldSpace},
               {"LockToTargetWithWorldUp", TransposerBinding::LockToTargetWithWorldUp},
               {"LockToTarget", TransposerBinding::LockToTarget}})
        .Field("damping", &Transposer::damping);
    // No fields to read or write: the rig's members are private run-time state (current pose,
    // blend progress, live camera) that it works out while running.
    r.Add<CameraRig>("CameraRig");
}
