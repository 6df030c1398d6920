#pragma once
// The directory of a level scene's shared objects, on the object "Global": the ability
// panel, the HUD, two sounds and the sky. The panel, the HUD and the sounds are what the level
// controller plays with: the scene must supply them. The sky is optional (a scene's sky
// colours serve without it).

#include "platform/core/Component.h"

#include <memory>

class AbilityPanel;
class AudioClip;
class CanvasGroup;
class Hud;
class Material;

class Global : public Component {
 public:
  Ref<AbilityPanel> abilityPanel;
  Ref<Hud> hud;
  /// The HUD's canvas group, taken when created; faded out at the end of the level.
  Ref<CanvasGroup> hudCanvasGroup;
  /// Played when the running star drops.
  std::shared_ptr<AudioClip> audioClipHeartBeat;
  /// Played when enough critters are saved.
  std::shared_ptr<AudioClip> audioClipCheer;
  std::shared_ptr<Material> materialSkybox;

  /// Plays a sound once at the main camera's position (the origin without a camera).
  void PlayAtMainCamera(const std::shared_ptr<AudioClip>& clip) const;
  /// The directory, its HUD and its panel have what the scene must supply (known once they
  /// have all woken; what is missing was logged then).
  bool IsComplete() const;

  void Awake() override;

 private:
  bool complete_ = false;
};
