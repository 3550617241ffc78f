#pragma once
// The platform side of Kel::ADManager. The base answers true for IsAdReady and does nothing
// otherwise; ADAndroid makes the SDK calls.
#include <cstdint>
#include <string>

namespace Kel {

class ADBase {
public:
    virtual ~ADBase() = default;
    virtual void init() {}
    virtual void OpenAd(const std::string& /*adName*/) {}
    // Pixels of the screen, origin top left.
    virtual void OpenYsAd(const std::string& /*adName*/, int32_t /*width*/, int32_t /*height*/, int32_t /*x*/,
                          int32_t /*y*/) {}
    virtual void CloseAd(const std::string& /*adName*/) {}
    virtual bool IsAdReady(const std::string& /*adName*/) { return true; }
};

}  // namespace Kel
