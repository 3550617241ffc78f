#pragma once
// Base of every panel of the publisher's panel manager: shows and hides its object through its
// canvas group, and gives the panel a background button whose tap does nothing unless the panel
// says otherwise.
#include <any>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/ui/UI.h"

namespace DAVAVUD {

class UIBase : public engine::Component {
public:
    virtual void Show(std::any data = {});
    virtual void Hide();
    virtual void BgClick();
    // Editor preview: opacity and activation only, regardless of isReturn.
    void EditorShow();
    void EditorHide();

    // When set, Show and Hide leave the panel as it is.
    bool isReturn = false;
    bool isEnable() const { return _isEnable; }

protected:
    engine::CanvasGroup* canvasGroup();

private:
    engine::Handle<engine::CanvasGroup> _canvasGroup;
    engine::Handle<engine::Button> bgBut;
    bool _isEnable = false;
};

}  // namespace DAVAVUD
