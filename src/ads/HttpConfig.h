#pragma once
// Fetches the publisher's game configuration and keeps its tuning number "hthd".
#include <cstdint>

#include "engine/Component.h"

class HttpConfig : public engine::Component {
public:
    static HttpConfig* Instance();
    void awake() override;
    void start() override;
    void OnConfig(bool result);

    int32_t Hthd() const { return _Hthd; }

private:
    int32_t _Hthd = 5;
};
