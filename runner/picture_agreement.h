#pragma once
// How close two pictures of the same size are, as the drawing drivers are compared: the share of
// pixels whose every color channel is within 2 levels, the mean absolute difference over the
// color channels, and the largest difference (alpha is never shown, so it is left out).
#include "runner/picture.h"

struct PictureAgreement {
  double withinTwo = 1;
  double meanDifference = 0;
  int largest = 0;

  // The drivers agree on a frame when at least this share of its pixels is within 2 levels
  // and the mean difference stays below this many levels.
  static constexpr double kWithinTwoGoal = 0.995;
  static constexpr double kMeanDifferenceGoal = 0.5;
  bool MeetsGoal() const { return withinTwo >= kWithinTwoGoal && meanDifference < kMeanDifferenceGoal; }
};

// Throws std::runtime_error for pictures of different sizes or empty ones.
PictureAgreement ComparePictures(const Picture& a, const Picture& b);
