#include "online/OnlineText.h"

#include <algorithm>
#include <cctype>

namespace online {

bool isWebAddress(std::string_view address) {
    std::string head(address.substr(0, 8));
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
    if (head.rfind("https://", 0) == 0) return address.size() > 8;
    if (head.rfind("http://", 0) == 0) return address.size() > 7;
    return false;
}

std::string withoutLineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\r' && c != '\n') out += c;
    return out;
}

}  // namespace online
