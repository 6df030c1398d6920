#pragma once
// A lift that rises or sinks to `destinationY` once a switch starts it. With
// `destroyExplodables` it breaks the scenery of `explodableLayerMask` it runs into, checking
// each time it has moved by half its own height.

#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"

#include <array>
#include <memory>

class AudioClip;
class AudioSource;

enum class ElevatorDirection : int { Up = 0, Down = 1 };

template <>
struct EnumNames<ElevatorDirection> {
  static constexpr bool kDefined = true;
  static std::vector<std::pair<const char*, ElevatorDirection>> List() {
    return {{"Up", ElevatorDirection::Up}, {"Down", ElevatorDirection::Down}};
  }
};

class Elevator : public Component {
 public:
  /// Most pieces of scenery one check breaks.
  static constexpr int kMaxChecked = 16;

  float destinationY = 0;
  /// Units per second, with its sign: a sinking elevator needs a negative speed.
  float movementSpeed = 5;
  std::shared_ptr<AudioClip> clipDone;
  bool destroyExplodables = false;
  bool isTriggered = false;
  bool isFinished = false;
  Ref<AudioSource> audioSourceElevator;
  Ref<AudioSource> audioSourceExplosion;
  Vector3 nextPosition{0, 0, 0};
  ElevatorDirection direction = ElevatorDirection::Up;
  int explodableLayerMask = 0;
  /// Half the box collider's size in the world (with the object's scale).
  Vector3 halfExtents{0, 0, 0};
  float movedYSinceLastExplosionCheck = 0;
  std::array<Collider*, kMaxChecked> checkColliders{};

  /// Starts the ride; an elevator runs once, so later calls do nothing.
  void OnTriggered();

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  void BreakScenery();
};
