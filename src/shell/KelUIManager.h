#pragma once
// The publisher's panel manager: owns the shell's panels by class, shows and hides them, and runs
// the exit flow on the back key. It comes to the world as the template "UI/RYUIManager" and lives
// to the end of the run.
#include <any>
#include <map>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "shell/DialogPanel.h"
#include "shell/ExitPanel.h"
#include "shell/UIBase.h"

namespace DAVAVUD {

class KelUIManager : public engine::Component {
public:
    // The manager of the current world, or null when none was created.
    static KelUIManager* Inst();

    void awake() override;
    void start() override;
    void update() override;

    // Shows the registered panel of class T with no data; null when T is not registered.
    template <class T>
    T* Show() {
        UIBase* panel = registered(typeid(T));
        if (!panel) return nullptr;
        panel->Show(std::any());
        return dynamic_cast<T*>(panel);
    }
    template <class T>
    void Show(std::any data) {
        if (UIBase* panel = registered(typeid(T))) panel->Show(std::move(data));
    }
    template <class T>
    void Hide() {
        if (UIBase* panel = registered(typeid(T))) panel->Hide();
    }
    template <class T>
    T* Panel() const {
        return dynamic_cast<T*>(registered(typeid(T)));
    }

    bool IsQuit() const { return _isQuit; }
    void SetIsQuit(bool quit) { _isQuit = quit; }

    // The template's panels in order (editor data), registered by class at creation.
    std::vector<engine::Handle<UIBase>> _uibase;

private:
    UIBase* registered(const std::type_info& type) const;
    engine::Routine readReviewSwitchLater();

    std::map<std::type_index, engine::Handle<UIBase>> DicUIPanel;
    bool _isQuit = false;
};

}  // namespace DAVAVUD
