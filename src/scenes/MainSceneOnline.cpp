// The online objects of the main scene: the save transfer and the launch's server-notice check.
#include "engine/Object.h"
#include "engine/World.h"
#include "online/DataTransferManager.h"
#include "online/RestoreLinkOffer.h"
#include "online/ServerNoticeCheck.h"
#include "scenes/Scenes.h"

namespace scenes {

void addOnlineObjectsToMainScene(engine::World& world, const MainSceneRefs&) {
    engine::Object& transfer = world.createObject("DataTransferManager");
    transfer.addComponent<DataTransferManager>().codeInputPanelTemplate = "UI/DataTransferCodeInputPanel";
    world.createObject("ServerNoticeCheck").addComponent<ServerNoticeCheck>();
    world.createObject("RestoreLinkOffer").addComponent<RestoreLinkOffer>();
}

}  // namespace scenes
