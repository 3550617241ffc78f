#pragma once
// Base of the components that own master tables. The tag marks such objects for tools; the game
// itself never reads it, and a manager loads its tables when it is created, so PreLoad has nothing
// left to do.
#include "engine/Component.h"

class MasterManager : public engine::Component {
public:
    static constexpr const char* MASTER_MANAGER_OBJ_TAG = "master_manager";
    void start() override {}
    void PreLoad() {}
};
