// Plane geometry for building collision shapes.
#pragma once
#include <vector>

#include "platform/core/Math.h"

namespace xh::geom {

// Twice the signed area; positive for counter-clockwise outlines.
float signedArea2(const std::vector<Vec2>& pts);

// Counter-clockwise convex hull without repeated (closer than weld) or collinear points.
std::vector<Vec2> convexHull(std::vector<Vec2> pts, float weld);

// Splits a simple outline (either winding) into convex pieces: the outline itself when it
// is convex, triangles otherwise. Degenerate outlines give no pieces.
std::vector<std::vector<Vec2>> convexPieces(const std::vector<Vec2>& outline);

// Eight-point outline of a capsule of full width w (across) and length h (along y),
// centred on the origin; requires h > w.
std::vector<Vec2> capsuleOutline(float w, float h);

}  // namespace xh::geom
