#pragma once
// The platform side of Kel::PayManager. The base answers true for IsSupportExit.
namespace Kel {

class PayBase {
public:
    virtual ~PayBase() = default;
    virtual void init() {}
    virtual bool IsSupportExit() { return true; }
    virtual void OpenExitGame() {}
};

}  // namespace Kel
