#pragma once
// Where the scenes fall in a run: found by running the intro once with the driver that draws
// nothing, from the same clock and with the same Escape.
#include <array>
#include <cstdint>
#include <optional>

// starts[k]: the frame in which sceneIndex became k, or -1.
std::array<int64_t, 6> FindSceneStarts(int32_t firstFrameMillis, std::optional<int64_t> escapeAt);

// The frame that shows scene k: the middle of it, and for scene 5, which lasts until Escape, the
// frame 1200 frames after it began, once its landscape has come in. -1 when scene k (or, for
// the middle, the next scene) is never reached.
int64_t SceneFrame(const std::array<int64_t, 6>& starts, int k);
