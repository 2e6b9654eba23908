#include "engine/render/Material.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "engine/ui/TextLabel.h"
#include "game/GameRegistration.h"
#include "game/tower/BonusLine.h"
#include "game/tower/FinalTower.h"

// The sky material is one of the shared materials, named in the file ("Sky"), so the colours the
// tower sets show wherever that material is drawn.
template <> struct FieldTraits<MaterialPtr> {
    static bool Read(const Json& j, MaterialPtr& out, ReadContext& ctx) {
        if (j.is_null() || (j.is_string() && j.get_ref<const std::string&>().empty())) {
            out = nullptr;
            return true;
        }
        if (!j.is_string()) return field_detail::ReportBadValue(ctx, "a material name", j), false;
        const std::string& name = j.get_ref<const std::string&>();
        if (!ctx.CheckAsset(Material::kAssetKind, name)) return false;
        out = Materials::Find(name);
        return true;
    }
    static Json Write(const MaterialPtr& m, WriteContext&) { return m ? Json(m->name) : Json(nullptr); }
};

void RegisterTowerComponents(ComponentRegistry& r) {
    r.Add<FinalTower>("FinalTower")
        .Field("logsParent", &FinalTower::logsParent)
        .Field("bottomGround", &FinalTower::bottomGround)
        .Field("fakeWoodCreationPoint", &FinalTower::fakeWoodCreationPoint)
        .Field("confitti", &FinalTower::confitti)
        .Field("bonusLinesparent", &FinalTower::bonusLinesparent)
        .Field("skyBoxMat", &FinalTower::skyBoxMat)
        .Field("startSkyColor", &FinalTower::startSkyColor)
        .Field("EndSkyCOlor", &FinalTower::EndSkyCOlor)
        .Method("SwitchOnCollider", &FinalTower::SwitchOnCollider)
        .Method("AddFakeWood", &FinalTower::AddFakeWood)
        .Method("AddBonusWood", &FinalTower::AddBonusWood);

    r.Add<BonusLine>("BonusLine")
        .Field("woodBonus", &BonusLine::woodBonus)
        .Field("confitti", &BonusLine::confitti)
        .Field("xText", &BonusLine::xText)
        .Field("leftEagle", &BonusLine::leftEagle)
        .Field("rightEagle", &BonusLine::rightEagle)
        .Method("Activate", &BonusLine::Activate);
}
