#pragma once
// An editor aid that drew a phone's outline and notch over the game to preview safe areas.
// In the game it removes its own object as soon as it is made; the desktop simulates a notch
// with `--safe-area` instead. Made from the template "GameEngineDeviceSimulation".

#include "framework/core/GameEngineSingleton.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Math.h"
#include "platform/render/Screen.h"

#include <vector>

class Image;

enum class DeviceSimulation { None = 0, iPhoneX = 1 };

template <>
struct EnumNames<DeviceSimulation> {
  static constexpr bool kDefined = true;
  static std::vector<std::pair<const char*, DeviceSimulation>> List() {
    return {{"None", DeviceSimulation::None}, {"iPhoneX", DeviceSimulation::iPhoneX}};
  }
};

class GameEngineDeviceSimulation : public GameEngineSingleton<GameEngineDeviceSimulation> {
 public:
  static inline const TemplateAttribute templateAttribute{"GameEngineDeviceSimulation"};

  std::vector<Ref<Image>> images;
  Ref<Image> imageDeviceIPhoneX;
  /// The simulated phone's safe area, reference units.
  Rect safeAreaIPhoneX;
  Vector2 safeAreaTopLeft{0, 0};
  Vector2 safeAreaBottomRight{0, 0};
  DeviceSimulation deviceSimulation = DeviceSimulation::None;
  DeviceSimulation currentDeviceSimulation = DeviceSimulation::None;

  /// Removes its own object.
  void Awake() override;
};
