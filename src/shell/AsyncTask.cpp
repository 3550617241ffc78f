/*
 * A single awake hook marks the whole object, not just this component.
 */
#include "shell/AsyncTask.h"

#include "engine/World.h"

void AsyncTask::awake() {
    world().keepAcrossLoads(object());
}
