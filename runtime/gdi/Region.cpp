// rt::Region: a pixel set kept in canonical y-x banded form.
//
// Invariant after every operation: the rectangles are sorted by top, then left;
// rectangles that share a band have the same top and bottom; within a band they
// neither touch nor overlap; two bands that touch vertically never have the same
// x-intervals (they would have been merged). With this form two regions hold the
// same pixels exactly when their rectangle lists are equal.
#include <algorithm>

#include "runtime/surface.h"

namespace rt {
namespace {

struct Span { int x0, x1; };

enum class Op { Union, Intersect, Subtract, Xor };

bool Inside(bool a, bool b, Op op) {
  switch (op) {
    case Op::Union: return a || b;
    case Op::Intersect: return a && b;
    case Op::Subtract: return a && !b;
    case Op::Xor: return a != b;
  }
  return false;
}

// The x-intervals of a canonical rectangle list inside band [y0, y1). Every band
// edge of `rects` is among the band edges used, so a rectangle either covers the
// band or misses it.
void BandSpans(const std::vector<RECT>& rects, size_t& cursor, int y0, int y1, std::vector<Span>& out) {
  out.clear();
  while (cursor < rects.size() && rects[cursor].bottom <= y0) ++cursor;
  for (size_t i = cursor; i < rects.size() && rects[i].top < y1; ++i) {
    if (rects[i].top <= y0 && rects[i].bottom >= y1) out.push_back({rects[i].left, rects[i].right});
  }
}

void CombineSpans(const std::vector<Span>& a, const std::vector<Span>& b, Op op, std::vector<Span>& out) {
  out.clear();
  std::vector<int> xs;
  xs.reserve((a.size() + b.size()) * 2);
  for (const Span& s : a) { xs.push_back(s.x0); xs.push_back(s.x1); }
  for (const Span& s : b) { xs.push_back(s.x0); xs.push_back(s.x1); }
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  size_t ia = 0, ib = 0;
  for (size_t k = 0; k + 1 < xs.size(); ++k) {
    int x0 = xs[k], x1 = xs[k + 1];
    while (ia < a.size() && a[ia].x1 <= x0) ++ia;
    while (ib < b.size() && b[ib].x1 <= x0) ++ib;
    bool inA = ia < a.size() && a[ia].x0 <= x0;
    bool inB = ib < b.size() && b[ib].x0 <= x0;
    if (!Inside(inA, inB, op)) continue;
    if (!out.empty() && out.back().x1 == x0) out.back().x1 = x1;
    else out.push_back({x0, x1});
  }
}

std::vector<RECT> Combine(const std::vector<RECT>& a, const std::vector<RECT>& b, Op op) {
  std::vector<int> ys;
  ys.reserve((a.size() + b.size()) * 2);
  for (const RECT& r : a) { ys.push_back(r.top); ys.push_back(r.bottom); }
  for (const RECT& r : b) { ys.push_back(r.top); ys.push_back(r.bottom); }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

  std::vector<RECT> out;
  std::vector<Span> sa, sb, band, prev;
  size_t prevStart = 0;     // index in out of the previous band's first rectangle
  int prevBottom = 0;
  bool havePrev = false;
  size_t ca = 0, cb = 0;
  for (size_t k = 0; k + 1 < ys.size(); ++k) {
    int y0 = ys[k], y1 = ys[k + 1];
    BandSpans(a, ca, y0, y1, sa);
    BandSpans(b, cb, y0, y1, sb);
    CombineSpans(sa, sb, op, band);
    if (band.empty()) { havePrev = false; continue; }
    bool sameAsPrev = havePrev && prevBottom == y0 && band.size() == prev.size() &&
                      std::equal(band.begin(), band.end(), prev.begin(),
                                 [](const Span& p, const Span& q) { return p.x0 == q.x0 && p.x1 == q.x1; });
    if (sameAsPrev) {
      for (size_t i = prevStart; i < out.size(); ++i) out[i].bottom = y1;
    } else {
      prevStart = out.size();
      for (const Span& s : band) out.push_back({s.x0, y0, s.x1, y1});
      prev = band;
      havePrev = true;
    }
    prevBottom = y1;
  }
  return out;
}

bool EmptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

}  // namespace

Region::Region(const RECT& r) {
  if (!EmptyRect(r)) rects_.push_back(r);
}

RECT Region::Bounds() const {
  if (rects_.empty()) return {0, 0, 0, 0};
  RECT b = rects_.front();
  for (const RECT& r : rects_) {
    b.left = std::min(b.left, r.left);
    b.top = std::min(b.top, r.top);
    b.right = std::max(b.right, r.right);
    b.bottom = std::max(b.bottom, r.bottom);
  }
  return b;
}

bool Region::Contains(int x, int y) const {
  for (const RECT& r : rects_) {
    if (r.top > y) break;
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  }
  return false;
}

bool Region::Intersects(const RECT& q) const {
  if (EmptyRect(q)) return false;
  for (const RECT& r : rects_) {
    if (r.top >= q.bottom) break;
    if (r.left < q.right && q.left < r.right && r.top < q.bottom && q.top < r.bottom) return true;
  }
  return false;
}

void Region::Union(const RECT& r) {
  if (EmptyRect(r)) return;
  if (rects_.empty()) { rects_.push_back(r); return; }
  rects_ = Combine(rects_, {r}, Op::Union);
}

void Region::Union(const Region& other) {
  if (other.rects_.empty()) return;
  if (rects_.empty()) { rects_ = other.rects_; return; }
  rects_ = Combine(rects_, other.rects_, Op::Union);
}

void Region::Subtract(const RECT& r) {
  if (EmptyRect(r) || rects_.empty()) return;
  rects_ = Combine(rects_, {r}, Op::Subtract);
}

void Region::Subtract(const Region& other) {
  if (other.rects_.empty() || rects_.empty()) return;
  rects_ = Combine(rects_, other.rects_, Op::Subtract);
}

void Region::Intersect(const RECT& r) {
  if (rects_.empty()) return;
  if (EmptyRect(r)) { rects_.clear(); return; }
  rects_ = Combine(rects_, {r}, Op::Intersect);
}

void Region::Intersect(const Region& other) {
  if (rects_.empty()) return;
  if (other.rects_.empty()) { rects_.clear(); return; }
  rects_ = Combine(rects_, other.rects_, Op::Intersect);
}

void Region::Offset(int dx, int dy) {
  for (RECT& r : rects_) {
    r.left += dx; r.right += dx;
    r.top += dy; r.bottom += dy;
  }
}

bool Region::operator==(const Region& other) const {
  if (rects_.size() != other.rects_.size()) return false;
  for (size_t i = 0; i < rects_.size(); ++i) {
    const RECT& p = rects_[i];
    const RECT& q = other.rects_[i];
    if (p.left != q.left || p.top != q.top || p.right != q.right || p.bottom != q.bottom) return false;
  }
  return true;
}

// Exclusive-or has no member in the shared interface; CombineRgn reaches it here.
void RegionXor(Region& dest, const Region& a, const Region& b) {
  dest = a;
  Region onlyB = b;
  onlyB.Subtract(a);
  dest.Subtract(b);
  dest.Union(onlyB);
}

}  // namespace rt
