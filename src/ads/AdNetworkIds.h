#pragma once
// The ad networks' ids of one platform, set in the scene (the Android ones are used).
#include <string>

struct IMobileAdIds {
    std::string spotId;
};

struct NendAdIds {
    std::string API_KEY;
    std::string SPOT_ID;
};
