/*
 * Registers the component as a Graphic and keeps its mesh empty.
 */
#include "framework/input/GameEngineButtonHitArea.h"

REGISTER_COMPONENT(GameEngineButtonHitArea) { t.Base<Graphic>(); }

void GameEngineButtonHitArea::OnPopulateMesh(VertexHelper& vh) { vh.Clear(); }
