#pragma once
// Interfaces of the layout passes. A component takes part by deriving from them:
//
//   ILayoutElement         reports minimum, preferred and flexible size per axis. Sizes are in
//                          canvas units; a negative value (-1) means "not set" and leaves the
//                          axis to other elements on the object (or 0). Where several elements
//                          on one object set a value, the highest layoutPriority wins, and
//                          among equal priorities the largest value.
//   ILayoutController      places things in the placing passes: ILayoutSelfController its own
//                          rectangle (fitters), ILayoutGroup its children (groups).
//   ILayoutIgnorer         an element with ignoreLayout is left out of its parent's group.
//
// The passes over a layout root, interleaved by axis so a width can decide a height:
//   1. CalculateLayoutInputHorizontal, children before parents (leaves up);
//   2. SetLayoutHorizontal, parents before children (root down), self controllers first;
//   3. CalculateLayoutInputVertical, leaves up;
//   4. SetLayoutVertical, root down.

class ILayoutElement {
 public:
  virtual ~ILayoutElement() = default;
  virtual void CalculateLayoutInputHorizontal() = 0;
  virtual void CalculateLayoutInputVertical() = 0;
  virtual float GetMinWidth() const = 0;
  virtual float GetPreferredWidth() const = 0;
  virtual float GetFlexibleWidth() const = 0;
  virtual float GetMinHeight() const = 0;
  virtual float GetPreferredHeight() const = 0;
  virtual float GetFlexibleHeight() const = 0;
  virtual int GetLayoutPriority() const = 0;
};

class ILayoutController {
 public:
  virtual ~ILayoutController() = default;
  virtual void SetLayoutHorizontal() = 0;
  virtual void SetLayoutVertical() = 0;
};

/// Places its children.
class ILayoutGroup : public ILayoutController {};

/// Sizes its own rectangle.
class ILayoutSelfController : public ILayoutController {};

class ILayoutIgnorer {
 public:
  virtual ~ILayoutIgnorer() = default;
  virtual bool IgnoreLayout() const = 0;
};
