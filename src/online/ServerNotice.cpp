#include "online/ServerNotice.h"

#include <memory>

#include "base/UrlEncode.h"
#include "engine/Handle.h"
#include "engine/Http.h"
#include "engine/JsonFetch.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Prefs.h"
#include "engine/World.h"
#include "online/Define.h"
#include "online/ServerNoticeDialog.h"
#include "text/StringMasterManager.h"

namespace {}

ServerNotice* ServerNotice::Instance() {
    return &engine::World::running("ServerNotice::Instance()")
                .singletonOnItsOwnObject<ServerNotice>("ServerNotice");
}

std::string ServerNotice::requestUrl() {
    return Define::get().SERVER_NOTICE_URL +
           "&lang=" + base::urlEncode(StringMasterManager::Instance()->GetCurrentLangName());
}

std::string ServerNotice::GetServerNoticeResultSaveKey(const serverNoticeData& data) {
    return "serverNoticeResult_" + data.id.value_or("");
}

void ServerNotice::CheckServerNotice(std::function<void(bool)> callback) {
    engine::Log::debug("CheckServerNotice");
    auto self = handleAs<ServerNotice>();
    startRoutine(GetJson([self, callback](std::vector<serverNoticeData> list) {
        ServerNotice* me = self.get();
        for (const auto& notice : list) {
            engine::Log::debug(notice.text.value_or(""));
            if (!notice.id || !me) continue;
            if (me->GetServerNoticeResult(notice)) continue;
            // Later notices wait for a later check.
            if (me->DispServerNotice(notice)) {
                if (callback) callback(true);
                return;
            }
            break;  // no dialog could be made: nothing was shown
        }
        if (callback) callback(false);
    }));
}

engine::Routine ServerNotice::GetJson(std::function<void(std::vector<serverNoticeData>)> callback) {
    auto reply = std::make_shared<engine::JsonReply>();
    // A generous time-out rather than none: a server that never answers ends the check as a failure
    // instead of holding it open for the rest of the run.
    // The request and the shape are named locals: g++ 12 destroys temporaries inside a co_await
    // expression twice.
    engine::HttpRequest request{requestUrl(), Define::get().SERVER_TIMEOUT_SECONDS};
    engine::JsonShape shape = noticeListShape;
    co_await engine::fetchJson(world().http(), request, reply, shape);
    if (!reply->ok()) engine::Log::debug("server notices: " + reply->error);
    callback(reply->ok() ? noticeListFrom(reply->value) : std::vector<serverNoticeData>{});
}

bool ServerNotice::DispServerNotice(const serverNoticeData& data) {
    if (!ServerNoticeDialog::Show(data)) return false;
    SetServerNoticeResult(data);
    return true;
}

bool ServerNotice::GetServerNoticeResult(const serverNoticeData& data) const {
    return world().prefs().getInt(GetServerNoticeResultSaveKey(data), 0) == 1;
}

void ServerNotice::SetServerNoticeResult(const serverNoticeData& data) {
    world().prefs().setInt(GetServerNoticeResultSaveKey(data), 1);
    world().prefs().save();
}
