#pragma once
// Continuing on another device: the link to the web game that carries a transfer code, and that
// link as a QR code. The code travels in the link's fragment ("#restore=CODE"), which a browser
// keeps to itself: it never reaches a server's log or a query string.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace online {

// "<server>play#restore=CODE" for the server address `baseUrl` (with its final "/").
std::string restoreLink(const std::string& baseUrl, const std::string& code);
// The code of such a link, when `link` is one ("…/play#restore=CODE", a code of letters, digits
// and "-", at most 64); nullopt for anything else.
std::optional<std::string> codeFromRestoreLink(std::string_view link);
// `text` as a QR code in a PNG: black modules on white with a four-module quiet zone, each module
// `modulePixels` square. nullopt when the text cannot be encoded.
std::optional<std::vector<unsigned char>> qrCodePng(const std::string& text, int modulePixels = 6);

}  // namespace online
