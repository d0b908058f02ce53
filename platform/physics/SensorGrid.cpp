// The trigger grid: entries sorted into cells, pairs tested once in the cell holding the
// corner of their boxes' overlap.
#include "platform/physics/SensorGrid.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Assert.h"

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
// Cells holding more entries than this are paired by kinds of layers.
constexpr uint32_t kFewInCell = 16;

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

void SensorGrid::emit(const Entry& p, const b2Shape& ps, const Entry& q, const b2Shape& qs, std::vector<Hit>& out) {
    if (!shapesOverlap(&ps, p.xf, &qs, q.xf)) return;
    if (p.id < q.id)
        out.push_back({p.id, q.id, p.collider, q.collider});
    else
        out.push_back({q.id, p.id, q.collider, p.collider});
}

void SensorGrid::emit(const Entry& p, const Entry& q, std::vector<Hit>& out) {
    emit(p, *p.shape, q, *q.shape, out);
}

int SensorGrid::Field::cx(float x) const {
    return std::clamp(static_cast<int>((x - bounds.lowerBound.x) * inv), 0, nx - 1);
}
int SensorGrid::Field::cy(float y) const {
    return std::clamp(static_cast<int>((y - bounds.lowerBound.y) * inv), 0, ny - 1);
}
size_t SensorGrid::Field::at(int x, int y) const {
    return static_cast<size_t>(y) * static_cast<size_t>(nx) + static_cast<size_t>(x);
}
int SensorGrid::Field::span(const b2AABB& box, int& x0, int& y0, int& x1, int& y1) const {
    x0 = cx(box.lowerBound.x), y0 = cy(box.lowerBound.y);
    x1 = cx(box.upperBound.x), y1 = cy(box.upperBound.y);
    return (x1 - x0 + 1) * (y1 - y0 + 1);
}

void SensorGrid::overlaps(std::vector<Hit>& out) {
    const size_t kept = out.size();
    // Only entries that moved go into the cells; still ones look up the cells they cover.
    moving_.clear();
    still_.clear();
    for (uint32_t i = 0; i < entries_.size(); ++i) (entries_[i].still ? still_ : moving_).push_back(i);
    if (!moving_.empty()) {
        sortIntoCells();
        pairInCells(out);
        stillAgainstMoving(out);
        movingAgainstResting(out);
        bigAgainstAll(out);
    }
    finish(out, kept);
}

void SensorGrid::sortIntoCells() {
    Field& f = field_;
    f.bounds = entries_[moving_[0]].box;
    for (uint32_t i : moving_) f.bounds.Combine(entries_[i].box);
    // Cells about the size of an actor; coarser when the field is wide and sparse.
    float cell = 1;
    const float w = f.bounds.upperBound.x - f.bounds.lowerBound.x, h = f.bounds.upperBound.y - f.bounds.lowerBound.y;
    const double budget = std::max<double>(4096, 8.0 * static_cast<double>(moving_.size()));
    while ((std::floor(w / cell) + 1) * (std::floor(h / cell) + 1) > budget) cell *= 2;
    f.inv = 1 / cell;
    f.nx = static_cast<int>(std::floor(w * f.inv)) + 1, f.ny = static_cast<int>(std::floor(h * f.inv)) + 1;

    big_.clear();
    busy_.clear();
    isBig_.assign(entries_.size(), false);
    const size_t cells = static_cast<size_t>(f.nx) * static_cast<size_t>(f.ny);
    cellStart_.assign(cells + 1, 0);
    cellLayers_.assign(cells, 0);
    cellTriggers_.assign(cells, 0);
    for (uint32_t i : moving_) {
        int x0, y0, x1, y1;
        if (f.span(entries_[i].box, x0, y0, x1, y1) > kMaxCellsPerEntry) {
            big_.push_back(i);
            isBig_[i] = true;
            continue;
        }
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                if (++cellStart_[f.at(x, y) + 1] == 2) busy_.push_back(static_cast<uint32_t>(f.at(x, y)));
                cellLayers_[f.at(x, y)] |= entries_[i].category;
                cellTriggers_[f.at(x, y)] |= static_cast<uint8_t>(entries_[i].trigger);
            }
    }
    for (size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
    cellItems_.resize(cellStart_.back());
    cursor_.assign(cellStart_.begin(), cellStart_.end() - 1);
    for (uint32_t i : moving_) {
        if (isBig_[i]) continue;
        int x0, y0, x1, y1;
        f.span(entries_[i].box, x0, y0, x1, y1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) cellItems_[cursor_[f.at(x, y)]++] = i;
    }
    // Where each entry's cells begin: a pair is tested in the cell where their boxes' overlap
    // begins, the later of the two beginnings on each axis.
    // What the pairing looks at first, kept small: layers and that cell.
    brief_.resize(entries_.size());
    for (uint32_t i : moving_) {
        const Entry& e = entries_[i];
        brief_[i] = {e.category, e.mask, f.cx(e.box.lowerBound.x), f.cy(e.box.lowerBound.y), e.trigger};
    }
}

void SensorGrid::pair(uint32_t i, uint32_t j, std::vector<Hit>& out) const {
    // The same pair is always tested with the earlier entry first.
    const Entry& p = entries_[std::min(i, j)];
    const Entry& q = entries_[std::max(i, j)];
    if (test(p, q)) emit(p, q, out);
}

void SensorGrid::pairInCells(std::vector<Hit>& out) {
    // Cells holding two or more moving entries.
    for (const uint32_t c : busy_) {
        // A crowd's own pairs are solid, Box2D's: a cell without a trigger has none here.
        if (!cellTriggers_[c]) continue;
        const int x = static_cast<int>(c % static_cast<uint32_t>(field_.nx)),
                  y = static_cast<int>(c / static_cast<uint32_t>(field_.nx));
        const uint32_t from = cellStart_[c], to = cellStart_[c + 1];
        // Drops lying in heaps and hit boxes in a crowd meet nothing they could touch in
        // most cells: an entry whose mask finds no category here pairs with nothing here.
        // The cell's records side by side: the pairing below reads nothing else until a
        // pair's layers agree and this is its cell.
        cellBrief_.clear();
        for (uint32_t i = from; i < to; ++i) cellBrief_.push_back(brief_[cellItems_[i]]);
        const uint16_t here = cellLayers_[c];
        const uint32_t k = to - from;
        auto consider = [&](uint32_t i, uint32_t j) {
            const Brief& bp = cellBrief_[i];
            const Brief& bq = cellBrief_[j];
            if (!(bp.category & bq.mask) || !(bq.category & bp.mask) || !(bp.trigger || bq.trigger)) return;
            if (std::max(bp.x, bq.x) != x || std::max(bp.y, bq.y) != y) return;
            pair(cellItems_[from + i], cellItems_[from + j], out);
        };
        if (k <= kFewInCell) {
            for (uint32_t i = 0; i + 1 < k; ++i) {
                if (!(cellBrief_[i].mask & here)) continue;
                for (uint32_t j = i + 1; j < k; ++j) consider(i, j);
            }
            continue;
        }
        // A crowded cell (a volley just fired from one spot): by kinds of layers, so that
        // kinds that cannot meet, such as shots with shots, are never paired one by one.
        auto kind = [&](uint32_t i) { return uint32_t{cellBrief_[i].category} << 16 | cellBrief_[i].mask; };
        // By kind, each in the cell's order: a pass per kind, the kinds being few.
        kindsHere_.clear();
        for (uint32_t i = 0; i < k; ++i)
            if (std::find(kindsHere_.begin(), kindsHere_.end(), kind(i)) == kindsHere_.end())
                kindsHere_.push_back(kind(i));
        std::sort(kindsHere_.begin(), kindsHere_.end());
        order_.clear();
        for (const uint32_t kd : kindsHere_)
            for (uint32_t i = 0; i < k; ++i)
                if (kind(i) == kd) order_.push_back(i);
        runs_.clear();
        for (uint32_t i = 0; i < k; ++i)
            if (i == 0 || kind(order_[i]) != kind(order_[i - 1])) runs_.push_back(i);
        runs_.push_back(k);
        for (size_t g = 0; g + 1 < runs_.size(); ++g) {
            const Brief& bg = cellBrief_[order_[runs_[g]]];
            if (!(bg.mask & here)) continue;
            for (size_t h = g; h + 1 < runs_.size(); ++h) {
                const Brief& bh = cellBrief_[order_[runs_[h]]];
                if (!(bg.category & bh.mask) || !(bh.category & bg.mask)) continue;
                for (uint32_t i = runs_[g]; i < runs_[g + 1]; ++i)
                    for (uint32_t j = g == h ? i + 1 : runs_[h]; j < runs_[h + 1]; ++j) {
                        const uint32_t a = std::min(order_[i], order_[j]), b = std::max(order_[i], order_[j]);
                        consider(a, b);
                    }
            }
        }
    }
}

const SensorGrid::Kind& SensorGrid::kindOf(uint16_t category, uint16_t mask) {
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
}

// with(j) for each moving entry j in the cells from (x0, y0) to (x1, y1) that e's layers
// agree with, in the cell where the two boxes' overlap begins.
template <class With>
void SensorGrid::inCells(const Entry& e, int x0, int y0, int x1, int y1, With&& with) const {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const size_t c = field_.at(x, y);
            if (!(cellLayers_[c] & e.mask)) continue;
            for (uint32_t i = cellStart_[c]; i < cellStart_[c + 1]; ++i) {
                const Brief& bm = brief_[cellItems_[i]];
                if (!(e.category & bm.mask) || !(bm.category & e.mask)) continue;
                if (std::max(x0, bm.x) != x || std::max(y0, bm.y) != y) continue;
                with(cellItems_[i]);
            }
        }
}

void SensorGrid::stillAgainstMoving(std::vector<Hit>& out) {
    // Still entries against the moving ones. Those of one kind (layers) can usually meet only
    // a few moving entries, such as drops the hero: then against those directly, once inside
    // their common box; otherwise in the cells they cover.
    uint16_t movingLayers = 0, movingMasks = 0;
    for (uint32_t i : moving_) {
        movingLayers |= entries_[i].category;
        movingMasks |= entries_[i].mask;
    }
    kinds_.clear();
    for (uint32_t s : still_) {
        const Entry& e = entries_[s];
        if (!(e.mask & movingLayers) || !(e.category & movingMasks)) continue;
        const Kind& kind = kindOf(e.category, e.mask);
        if (kind.direct) {
            if (kind.few.empty() || !boxesMeet(e.box, kind.reach)) continue;
            for (uint32_t j : kind.few) pair(s, j, out);
            continue;
        }
        int x0, y0, x1, y1;
        if (field_.span(e.box, x0, y0, x1, y1) > kMaxCellsPerEntry) {
            for (uint32_t j : moving_)
                if (!isBig_[j]) pair(s, j, out);
            continue;
        }
        inCells(e, x0, y0, x1, y1, [&](uint32_t j) { pair(s, j, out); });
    }
}

void SensorGrid::movingAgainstResting(std::vector<Hit>& out) {
    // Moving entries against the resting ones in the squares they cover, each pair in the
    // square where the two boxes' overlap begins; a resting entry is tested first.
    if (resting_.empty()) return;
    const uint16_t restCategories = restCategories_.any(), restMasks = restMasks_.any();
    auto withResting = [&](uint32_t r, uint32_t j) {
        const Entry& m = entries_[j];
        if (test(resting_[r], m)) emit(resting_[r], shapeOf(restShapes_[r]), m, *m.shape, out);
    };
    for (uint32_t j : moving_) {
        const Entry& m = entries_[j];
        if (!(m.mask & restCategories) || !(m.category & restMasks)) continue;
        for (uint32_t r : restBig_) withResting(r, j);
        const int mx = squareOf(m.box.lowerBound.x), my = squareOf(m.box.lowerBound.y);
        const bool few = forSquares(m.box, [&](int x, int y, uint64_t key) {
            auto it = restSquares_.find(key);
            if (it == restSquares_.end()) return;
            for (uint32_t r : it->second) {
                const Entry& e = resting_[r];
                if (!(e.category & m.mask) || !(m.category & e.mask)) continue;
                if (std::max(mx, squareOf(e.box.lowerBound.x)) != x || std::max(my, squareOf(e.box.lowerBound.y)) != y)
                    continue;
                withResting(r, j);
            }
        });
        if (!few)  // a moving entry over much of the field: against every resting one
            for (uint32_t r = 0; r < resting_.size(); ++r)
                if (fitsSquares(resting_[r].box)) withResting(r, j);
    }
}

void SensorGrid::bigAgainstAll(std::vector<Hit>& out) {
    // Moving entries too big for the cells: against the moving ones in the cells they cover
    // (each pair in the cell where the overlap begins), the still ones, and each other once.
    for (uint32_t b : big_) {
        const Entry& e = entries_[b];
        int x0, y0, x1, y1;
        field_.span(e.box, x0, y0, x1, y1);
        inCells(e, x0, y0, x1, y1, [&](uint32_t j) { pair(b, j, out); });
        for (uint32_t s : still_) pair(b, s, out);
        for (uint32_t o : big_)
            if (o > b) pair(b, o, out);
    }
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
    if (e.shape->GetType() == b2Shape::e_circle) {
        restShapes_.emplace_back(*static_cast<const b2CircleShape*>(e.shape));
    } else {
        XH_ASSERT(e.shape->GetType() == b2Shape::e_polygon);
        restShapes_.emplace_back(*static_cast<const b2PolygonShape*>(e.shape));
    }
    resting_.push_back(e);
    resting_.back().still = true;
    resting_.back().shape = nullptr;  // restShapes_ holds it
    const auto place = static_cast<uint32_t>(resting_.size() - 1);
    placeResting(place, true);
    restCategories_.add(e.category, 1);
    restMasks_.add(e.mask, 1);
    return place;
}

ColliderRef SensorGrid::unrest(uint32_t place) {
    restCategories_.add(resting_[place].category, -1);
    restMasks_.add(resting_[place].mask, -1);
    placeResting(place, false);
    const auto last = static_cast<uint32_t>(resting_.size() - 1);
    if (place != last) {
        // The last one moves into the freed place.
        placeResting(last, false);
        resting_[place] = resting_[last];
        restShapes_[place] = std::move(restShapes_[last]);
        resting_.pop_back();
        restShapes_.pop_back();
        placeResting(place, true);
        return resting_[place].collider;
    }
    resting_.pop_back();
    restShapes_.pop_back();
    return {kNoSlot, 0};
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
