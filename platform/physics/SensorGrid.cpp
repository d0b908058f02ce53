// The trigger grid: entries sorted into cells, pairs tested once in the cell holding the
// corner of their boxes' overlap.
#include "platform/physics/SensorGrid.h"

#include <algorithm>
#include <cmath>

namespace xh {

namespace {

constexpr int kMaxCellsPerEntry = 64;
// Resting entries are found through squares of this side; one spanning more squares than
// kMaxRestSquares is met by every moving entry.
constexpr float kRestSquare = 2.0f;
constexpr int64_t kMaxRestSquares = 64;

int squareOf(float v) {
    const float s = std::floor(v / kRestSquare);
    return s == s ? static_cast<int>(std::clamp(s, -1e6f, 1e6f)) : 0;
}

int64_t squaresOf(const b2AABB& box) {
    return (int64_t{squareOf(box.upperBound.x)} - squareOf(box.lowerBound.x) + 1) *
           (int64_t{squareOf(box.upperBound.y)} - squareOf(box.lowerBound.y) + 1);
}

bool fitsSquares(const b2AABB& box) {
    return squaresOf(box) <= kMaxRestSquares;
}
// Still entries of a kind that can meet at most this many moving entries are tested against
// them directly.
constexpr size_t kFewMoving = 8;

// Box2D's b2TestOverlap asks its general distance routine whether two shapes come within
// 10 epsilon of each other. Circles against circles and polygons, which are nearly all the
// pairs here, are answered the same way directly.
constexpr float kTouch = 10.0f * b2_epsilon;

bool circlesOverlap(const b2CircleShape& a, const b2Transform& xa, const b2CircleShape& b, const b2Transform& xb) {
    const b2Vec2 d = b2Mul(xb, b.m_p) - b2Mul(xa, a.m_p);
    const float reach = a.m_radius + b.m_radius + kTouch;
    return b2Dot(d, d) < reach * reach;
}

bool circleMeetsPolygon(const b2CircleShape& c, const b2Transform& xc, const b2PolygonShape& poly,
                        const b2Transform& xp) {
    const b2Vec2 p = b2MulT(xp, b2Mul(xc, c.m_p));  // the centre in the polygon's frame
    const float reach = c.m_radius + poly.m_radius + kTouch;
    float separation[b2_maxPolygonVertices];
    bool inside = true;
    for (int i = 0; i < poly.m_count; ++i) {
        separation[i] = b2Dot(poly.m_normals[i], p - poly.m_vertices[i]);
        if (separation[i] >= reach) return false;  // wholly beyond one side
        inside = inside && separation[i] <= 0;
    }
    if (inside) return true;
    // The nearest point lies on a side the centre is beyond.
    for (int i = 0; i < poly.m_count; ++i) {
        if (separation[i] <= 0) continue;
        const b2Vec2 v1 = poly.m_vertices[i], v2 = poly.m_vertices[i + 1 < poly.m_count ? i + 1 : 0];
        const b2Vec2 e = v2 - v1;
        const float len2 = b2Dot(e, e);
        const float t = len2 > 0 ? b2Clamp(b2Dot(p - v1, e) / len2, 0.0f, 1.0f) : 0.0f;
        if (b2DistanceSquared(p, v1 + t * e) < reach * reach) return true;
    }
    return false;
}

bool shapesOverlap(const b2Shape* a, const b2Transform& xa, const b2Shape* b, const b2Transform& xb) {
    const b2Shape::Type ta = a->GetType(), tb = b->GetType();
    if (ta == b2Shape::e_circle && tb == b2Shape::e_circle)
        return circlesOverlap(*static_cast<const b2CircleShape*>(a), xa, *static_cast<const b2CircleShape*>(b), xb);
    if (ta == b2Shape::e_circle && tb == b2Shape::e_polygon)
        return circleMeetsPolygon(*static_cast<const b2CircleShape*>(a), xa, *static_cast<const b2PolygonShape*>(b),
                                  xb);
    if (ta == b2Shape::e_polygon && tb == b2Shape::e_circle)
        return circleMeetsPolygon(*static_cast<const b2CircleShape*>(b), xb, *static_cast<const b2PolygonShape*>(a),
                                  xa);
    return b2TestOverlap(a, 0, b, 0, xa, xb);
}

}  // namespace

void SensorGrid::emit(const Entry& p, const Entry& q, std::vector<Hit>& out) const {
    if (!shapesOverlap(p.shape, p.xf, q.shape, q.xf)) return;
    if (p.id < q.id)
        out.push_back({p.id, q.id, p.collider, q.collider});
    else
        out.push_back({q.id, p.id, q.collider, p.collider});
}

void SensorGrid::overlaps(std::vector<Hit>& out) {
    const size_t kept = out.size();
    // Only entries that moved go into the cells; still ones look up the cells they cover.
    moving_.clear();
    still_.clear();
    for (uint32_t i = 0; i < entries_.size(); ++i) (entries_[i].still ? still_ : moving_).push_back(i);
    const size_t n = moving_.size();
    if (n == 0) {
        finish(out, kept);
        return;
    }

    b2AABB bounds = entries_[moving_[0]].box;
    for (uint32_t i : moving_) bounds.Combine(entries_[i].box);
    // Cells about the size of an actor; coarser when the field is wide and sparse.
    float cell = 1;
    const float w = bounds.upperBound.x - bounds.lowerBound.x, h = bounds.upperBound.y - bounds.lowerBound.y;
    const double budget = std::max<double>(4096, 8.0 * static_cast<double>(n));
    while ((std::floor(w / cell) + 1) * (std::floor(h / cell) + 1) > budget) cell *= 2;
    const float inv = 1 / cell;
    const int nx = static_cast<int>(std::floor(w * inv)) + 1, ny = static_cast<int>(std::floor(h * inv)) + 1;
    auto cx = [&](float x) { return std::clamp(static_cast<int>((x - bounds.lowerBound.x) * inv), 0, nx - 1); };
    auto cy = [&](float y) { return std::clamp(static_cast<int>((y - bounds.lowerBound.y) * inv), 0, ny - 1); };
    auto at = [nx](int x, int y) { return static_cast<size_t>(y) * static_cast<size_t>(nx) + static_cast<size_t>(x); };

    big_.clear();
    busy_.clear();
    isBig_.assign(entries_.size(), false);
    cellStart_.assign(static_cast<size_t>(nx) * static_cast<size_t>(ny) + 1, 0);
    cellLayers_.assign(static_cast<size_t>(nx) * static_cast<size_t>(ny), 0);
    auto span = [&](const Entry& e, int& x0, int& y0, int& x1, int& y1) {
        x0 = cx(e.box.lowerBound.x), y0 = cy(e.box.lowerBound.y);
        x1 = cx(e.box.upperBound.x), y1 = cy(e.box.upperBound.y);
        return (x1 - x0 + 1) * (y1 - y0 + 1);
    };
    for (uint32_t i : moving_) {
        int x0, y0, x1, y1;
        if (span(entries_[i], x0, y0, x1, y1) > kMaxCellsPerEntry) {
            big_.push_back(i);
            isBig_[i] = true;
            continue;
        }
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                if (++cellStart_[at(x, y) + 1] == 2) busy_.push_back(static_cast<uint32_t>(at(x, y)));
                cellLayers_[at(x, y)] |= entries_[i].category;
            }
    }
    for (size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
    cellItems_.resize(cellStart_.back());
    cursor_.assign(cellStart_.begin(), cellStart_.end() - 1);
    for (uint32_t i : moving_) {
        if (isBig_[i]) continue;
        int x0, y0, x1, y1;
        span(entries_[i], x0, y0, x1, y1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) cellItems_[cursor_[at(x, y)]++] = i;
    }

    // Where each entry's cells begin: a pair is tested in the cell where their boxes' overlap
    // begins, the later of the two beginnings on each axis.
    // What the pairing looks at first, kept small: layers and that cell.
    brief_.resize(entries_.size());
    for (uint32_t i : moving_) {
        const Entry& e = entries_[i];
        brief_[i] = {e.category, e.mask, cx(e.box.lowerBound.x), cy(e.box.lowerBound.y)};
    }
    // The same pair is always tested with the earlier entry first, a resting one before any
    // of this step's.
    auto pair = [&](uint32_t i, uint32_t j) {
        const Entry& p = entries_[std::min(i, j)];
        const Entry& q = entries_[std::max(i, j)];
        if (test(p, q)) emit(p, q, out);
    };
    auto withResting = [&](const Entry& r, uint32_t j) {
        if (test(r, entries_[j])) emit(r, entries_[j], out);
    };
    // Cells holding two or more.
    for (const uint32_t c : busy_) {
        const int x = static_cast<int>(c % static_cast<uint32_t>(nx)),
                  y = static_cast<int>(c / static_cast<uint32_t>(nx));
        const uint32_t from = cellStart_[c], to = cellStart_[c + 1];
        // Drops lying in heaps and hit boxes in a crowd meet nothing they could touch in
        // most cells: an entry whose mask finds no category here pairs with nothing here.
        // The cell's records side by side: the pairing below reads nothing else until a
        // pair's layers agree and this is its cell.
        cellBrief_.clear();
        for (uint32_t i = from; i < to; ++i) cellBrief_.push_back(brief_[cellItems_[i]]);
        const uint16_t here = cellLayers_[c];
        const uint32_t k = to - from;
        for (uint32_t i = 0; i + 1 < k; ++i) {
            const Brief bp = cellBrief_[i];
            if (!(bp.mask & here)) continue;
            for (uint32_t j = i + 1; j < k; ++j) {
                const Brief& bq = cellBrief_[j];
                if (!(bp.category & bq.mask) || !(bq.category & bp.mask)) continue;
                if (std::max(bp.x, bq.x) != x || std::max(bp.y, bq.y) != y) continue;
                pair(cellItems_[from + i], cellItems_[from + j]);
            }
        }
    }
    // Still and resting entries against the moving ones. Those of one kind (layers) can
    // usually meet only a few moving entries, such as drops the hero: then against those
    // directly, once inside their common box; otherwise in the cells they cover.
    uint16_t movingLayers = 0, movingMasks = 0;
    for (uint32_t i : moving_) {
        movingLayers |= entries_[i].category;
        movingMasks |= entries_[i].mask;
    }
    kinds_.clear();
    auto kindOf = [&](uint16_t category, uint16_t mask) -> const Kind& {
        for (const Kind& k : kinds_)
            if (k.category == category && k.mask == mask) return k;
        Kind k{category, mask, {}, {}, true};
        for (uint32_t j : moving_) {
            const Brief& bm = brief_[j];
            if (isBig_[j] || !(category & bm.mask) || !(bm.category & mask)) continue;
            if (k.few.size() == kFewMoving) {
                k.direct = false;
                break;
            }
            if (k.few.empty())
                k.reach = entries_[j].box;
            else
                k.reach.Combine(entries_[j].box);
            k.few.push_back(j);
        }
        kinds_.push_back(std::move(k));
        return kinds_.back();
    };
    // with(j) for each moving entry j in the cells from (x0, y0) to (x1, y1) that e's layers
    // agree with, in the cell where the two boxes' overlap begins.
    auto inCells = [&](const Entry& e, int x0, int y0, int x1, int y1, auto&& with) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const size_t c = at(x, y);
                if (!(cellLayers_[c] & e.mask)) continue;
                for (uint32_t i = cellStart_[c]; i < cellStart_[c + 1]; ++i) {
                    const Brief& bm = brief_[cellItems_[i]];
                    if (!(e.category & bm.mask) || !(bm.category & e.mask)) continue;
                    if (std::max(x0, bm.x) != x || std::max(y0, bm.y) != y) continue;
                    with(cellItems_[i]);
                }
            }
    };
    // with(j) pairs the entry with moving entry j.
    auto againstMoving = [&](const Entry& e, auto&& with) {
        if (!(e.mask & movingLayers) || !(e.category & movingMasks)) return;
        const Kind& kind = kindOf(e.category, e.mask);
        if (kind.direct) {
            if (kind.few.empty() || !boxesMeet(e.box, kind.reach)) return;
            for (uint32_t j : kind.few) with(j);
            return;
        }
        int x0, y0, x1, y1;
        if (span(e, x0, y0, x1, y1) > kMaxCellsPerEntry) {
            for (uint32_t j : moving_)
                if (!isBig_[j]) with(j);
            return;
        }
        inCells(e, x0, y0, x1, y1, with);
    };
    for (uint32_t s : still_) againstMoving(entries_[s], [&](uint32_t j) { pair(s, j); });
    // Moving entries against the resting ones in the squares they cover, each pair in the
    // square where the two boxes' overlap begins.
    const uint16_t restCategories = restCategories_.any(), restMasks = restMasks_.any();
    if (!resting_.empty())
        for (uint32_t j : moving_) {
            const Entry& m = entries_[j];
            if (!(m.mask & restCategories) || !(m.category & restMasks)) continue;
            for (uint32_t r : restBig_) withResting(resting_[r], j);
            const int mx = squareOf(m.box.lowerBound.x), my = squareOf(m.box.lowerBound.y);
            const bool few = forSquares(m.box, [&](int x, int y, uint64_t key) {
                auto it = restSquares_.find(key);
                if (it == restSquares_.end()) return;
                for (uint32_t r : it->second) {
                    const Entry& e = resting_[r];
                    if (!(e.category & m.mask) || !(m.category & e.mask)) continue;
                    if (std::max(mx, squareOf(e.box.lowerBound.x)) != x ||
                        std::max(my, squareOf(e.box.lowerBound.y)) != y)
                        continue;
                    withResting(e, j);
                }
            });
            if (!few)  // a moving entry over much of the field: against every resting one
                for (const Entry& e : resting_)
                    if (fitsSquares(e.box)) withResting(e, j);
        }
    // Moving entries too big for the cells: against the moving ones in the cells they cover
    // (each pair in the cell where the overlap begins), the still ones, and each other once.
    for (uint32_t b : big_) {
        const Entry& e = entries_[b];
        int x0, y0, x1, y1;
        span(e, x0, y0, x1, y1);
        inCells(e, x0, y0, x1, y1, [&](uint32_t j) { pair(b, j); });
        for (uint32_t s : still_) pair(b, s);
        for (uint32_t o : big_)
            if (o > b) pair(b, o);
    }
    finish(out, kept);
}

template <class F>
bool SensorGrid::forSquares(const b2AABB& box, F&& f) {
    if (!fitsSquares(box)) return false;
    const int x0 = squareOf(box.lowerBound.x), y0 = squareOf(box.lowerBound.y);
    const int x1 = squareOf(box.upperBound.x), y1 = squareOf(box.upperBound.y);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) f(x, y, uint64_t{static_cast<uint32_t>(x)} << 32 | static_cast<uint32_t>(y));
    return true;
}

// Enters or takes out resting entry `place` in the squares it covers.
void SensorGrid::placeResting(uint32_t place, bool in) {
    auto drop = [place](std::vector<uint32_t>& list) {
        auto it = std::find(list.begin(), list.end(), place);
        *it = list.back();
        list.pop_back();
    };
    const bool fits = forSquares(resting_[place].box, [&](int, int, uint64_t key) {
        if (in) {
            restSquares_[key].push_back(place);
            return;
        }
        auto it = restSquares_.find(key);
        drop(it->second);
        if (it->second.empty()) restSquares_.erase(it);
    });
    if (fits) return;
    if (in)
        restBig_.push_back(place);
    else
        drop(restBig_);
}

uint32_t SensorGrid::rest(const Entry& e) {
    resting_.push_back(e);
    resting_.back().still = true;
    const auto place = static_cast<uint32_t>(resting_.size() - 1);
    placeResting(place, true);
    restCategories_.add(e.category, 1);
    restMasks_.add(e.mask, 1);
    return place;
}

uint32_t SensorGrid::unrest(uint32_t place) {
    restCategories_.add(resting_[place].category, -1);
    restMasks_.add(resting_[place].mask, -1);
    placeResting(place, false);
    const auto last = static_cast<uint32_t>(resting_.size() - 1);
    if (place != last) {
        // The last one moves into the freed place.
        placeResting(last, false);
        resting_[place] = resting_[last];
        resting_.pop_back();
        placeResting(place, true);
        return resting_[place].collider.slot;
    }
    resting_.pop_back();
    return kNoSlot;
}

void SensorGrid::finish(std::vector<Hit>& out, size_t kept) {
    // The pairs found here go in among the kept ones, which are in order already. A collider
    // of several shapes may meet another more than once.
    auto before = [](const Hit& a, const Hit& b) {
        return (uint64_t{a.lo} << 32 | a.hi) < (uint64_t{b.lo} << 32 | b.hi);
    };
    const auto found = out.begin() + static_cast<std::ptrdiff_t>(kept);
    std::sort(found, out.end(), before);
    std::inplace_merge(out.begin(), found, out.end(), before);
    out.erase(
        std::unique(out.begin(), out.end(), [](const Hit& a, const Hit& b) { return a.lo == b.lo && a.hi == b.hi; }),
        out.end());
}

}  // namespace xh
