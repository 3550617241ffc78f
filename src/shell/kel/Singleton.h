#pragma once
// The SDK layer's plain (non-component) singletons: created under a lock through their public
// parameterless constructor, then set up once with OnSingletonInit(). AndroidBridge is the one
// such singleton; it keeps one instance per run of the game (see AndroidBridge::Instance).
namespace Kel::Extend {

class ISingleton {
public:
    virtual ~ISingleton() = default;
    virtual void OnSingletonInit() = 0;
};

}  // namespace Kel::Extend
