#pragma once
// The SDK layer's plain (non-component) singleton: created once under a lock through T's public
// parameterless constructor, which is followed by one OnSingletonInit() call.
#include <memory>
#include <mutex>

namespace Kel::Extend {

class ISingleton {
public:
    virtual ~ISingleton() = default;
    virtual void OnSingletonInit() = 0;
};

template <class T>
class Singleton {
public:
    static T* Instance() {
        std::lock_guard<std::mutex> lock(mLock);
        if (!mInstance) {
            mInstance = std::make_unique<T>();
            mInstance->OnSingletonInit();
        }
        return mInstance.get();
    }

protected:
    static inline std::unique_ptr<T> mInstance;
    static inline std::mutex mLock;
};

}  // namespace Kel::Extend
