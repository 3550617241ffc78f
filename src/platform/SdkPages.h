#pragma once
// The publisher's pages (privacy policy, user agreement), opened in the device's browser from the
// game's own Pages folder (in the browser build: the copies served beside the page, in a new tab).
#include <string>

#include "platform/SdkContext.h"

namespace platform {

class SdkPages {
public:
    explicit SdkPages(SdkContext& context) : context_(context) {}

    // `file`: a page's file name under Pages/, e.g. "privacy.html".
    void open(const std::string& file) const;

private:
    SdkContext& context_;
};

}  // namespace platform
