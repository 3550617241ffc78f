/*
 * Brings in the panel manager, then the widget panel, each by the same check and copy, so a
 * repeated call adds no second one once they exist.
 */
#include "shell/LoadingUIPanel.h"

#include "engine/Resources.h"
#include "engine/World.h"
#include "shell/KelUIManager.h"
#include "shell/YuansHTPanel.h"

namespace DAVAVUD {

namespace {
template <class T>
void ensure(engine::World& world, const char* templateName) {
    // The test is for a component of class T, not for the template's name.
    if (!world.findAll<T>(true).empty()) return;
    if (!world.resources().hasTemplate(templateName)) return;
    if (engine::Object* copy = world.instantiate(templateName)) world.keepAcrossLoads(*copy);
}
}  // namespace

void LoadingUIPanel::StartDavAvud() {
    engine::World& world = engine::World::running("DAVAVUD::LoadingUIPanel::StartDavAvud()");
    ensure<KelUIManager>(world, kManagerTemplate);
    ensure<YuansHTPanel>(world, kWidgetTemplate);
}

}  // namespace DAVAVUD
