/*
 * The first start sets launchCheckDone before asking, so any later start finds it set and returns;
 * the callback only logs the outcome.
 */
#include "online/ServerNoticeCheck.h"

#include "engine/Log.h"
#include "online/ServerNotice.h"

void ServerNoticeCheck::start() {
    ServerNotice* notices = ServerNotice::Instance();
    if (!notices || notices->launchCheckDone) return;
    notices->launchCheckDone = true;
    notices->CheckServerNotice([](bool shown) {
        engine::Log::debug(shown ? "server notices: one notice shown"
                                 : "server notices: nothing new to show");
    });
}
