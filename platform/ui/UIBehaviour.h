#pragma once
// Base of the UI components: hooks the UI system calls when something around a component
// changes, so derived components (graphics, selectables, layout groups) can react.
//
// Fields of UI components are plain members that scene data, code and animations write
// directly. Once per frame, before the layout pass, the UI system calls DetectChanges on
// every enabled UI component of the drawn canvases; a component compares what it depends on
// with what it last used and marks itself (vertices, layout) out of date.

#include "platform/core/Component.h"

class RectTransform;
class ILayoutElement;
class ILayoutController;
class ILayoutIgnorer;

class UIBehaviour : public Component {
 public:
  /// `c` as a UI component, or null. Found by the registered type (cheap), so UI
  /// components register with t.Base<...>() of their UI base class.
  static UIBehaviour* From(Component* c);
  static const UIBehaviour* From(const Component* c) { return From(const_cast<Component*>(c)); }

  /// The layout interfaces this component implements (null when it does not), found once.
  ILayoutElement* layoutElement() const {
    FindInterfaces();
    return element_;
  }
  ILayoutController* layoutController() const {
    FindInterfaces();
    return controller_;
  }
  ILayoutIgnorer* layoutIgnorer() const {
    FindInterfaces();
    return ignorer_;
  }
  bool isLayoutGroup() const {
    FindInterfaces();
    return group_;
  }
  bool isLayoutSelfController() const {
    FindInterfaces();
    return self_;
  }

  /// Active object and enabled component.
  bool IsActive() const { return isActiveAndEnabled(); }
  /// The size of the object's rectangle changed (called at once when it is found).
  virtual void OnRectTransformDimensionsChange() {}
  /// The object was moved under another parent.
  virtual void OnTransformParentChanged() {}
  /// The object's children were added, removed, reordered, switched on or off.
  virtual void OnTransformChildrenChanged() {}
  /// An ancestor's canvas group changed what it allows (interactable, blocks touches).
  virtual void OnCanvasGroupChanged() {}
  /// Once per frame before the layout pass (see above).
  virtual void DetectChanges() {}
  /// The object's RectTransform (null when it has none).
  RectTransform* rectTransform() const;

 private:
  void FindInterfaces() const;
  mutable Ref<RectTransform> rect_;
  mutable bool interfacesKnown_ = false, group_ = false, self_ = false;
  mutable ILayoutElement* element_ = nullptr;
  mutable ILayoutController* controller_ = nullptr;
  mutable ILayoutIgnorer* ignorer_ = nullptr;
};
