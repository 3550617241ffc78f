#pragma once
// The developers' hand-set switches for runs inside the engine's editor (resource "RYDebug", a
// JSON object {"_IsPingce": bool, "_IsMenu": bool}). Outside the editor both read false.
#include <memory>

namespace DAVAVUD {

class RYDebug {
public:
    // Loaded on first use and kept for the world's life; never null (a missing asset reads as both switches
    // off, with an error line when running in the editor, which needs the asset).
    static RYDebug* Instance();

    bool IsPingce() const;
    bool IsMenu() const;

    bool _IsPingce = false;
    bool _IsMenu = false;
};

}  // namespace DAVAVUD
