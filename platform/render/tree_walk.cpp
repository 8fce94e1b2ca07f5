// The pass over the tree (tree_walk.h): leaves (images, fills, text), glows,
// button looks, culling and clipping, written into the frame's copy list.
#include "platform/render/tree_walk.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "runtime/display_object.h"

namespace platform {

TreeWalk::TreeWalk(TextureCache& cache, TextRenderer& text, MakeBudget& budget)
    : cache_(cache), text_(text), budget_(budget) {}

void TreeWalk::setClip() { out_->clip(clips_.empty() ? nullptr : &clips_.back()); }

void TreeWalk::blit(Texture& t, bool glow, const Xf& m, rt::Rect lr, double alpha,
                    std::uint32_t rgb, bool opaque) {
  Decomposed dc = decompose(m);
  if (dc.sx == 0 || dc.sy == 0 || lr.w <= 0 || lr.h <= 0) return;
  double u0 = dc.sx * lr.x, u1 = dc.sx * (lr.x + lr.w);
  double v0 = dc.sy * lr.y, v1 = dc.sy * (lr.y + lr.h);
  SDL_FRect dst{float(m.tx + std::min(u0, u1)), float(m.ty + std::min(v0, v1)),
                float(std::abs(u1 - u0)), float(std::abs(v1 - v0))};
  int flip = (dc.sx < 0 ? SDL_FLIP_HORIZONTAL : 0) | (dc.sy < 0 ? SDL_FLIP_VERTICAL : 0);
  const Uint8 a8 = Uint8(std::lround(std::clamp(alpha, 0.0, 1.0) * 255));
  // Opaque rasters blend only when faded, or turned (their corners then
  // are outside the art).
  const SDL_BlendMode blend =
      opaque && a8 == 255 && dc.angle == 0 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
  if (dc.angle == 0) {
    // Whole pixels, the corner rounded and the size its own: a raster drawn
    // at its own size stays a 1:1 copy (and the software renderer's fast
    // path), also where its size in pixels was rounded (drawn 64.3 pixels
    // wide, a raster of 64 would otherwise be stretched to 64 or 65 by where
    // it stands), and a scaled one keeps one size while it moves.
    const int sw = glow ? t.glowW() : t.w(), sh = glow ? t.glowH() : t.h();
    const int x0 = int(std::lround(dst.x)), y0 = int(std::lround(dst.y));
    const int w = std::abs(dst.w - float(sw)) < 1 ? sw : int(std::lround(dst.w));
    const int h = std::abs(dst.h - float(sh)) < 1 ? sh : int(std::lround(dst.h));
    if (w <= 0 || h <= 0) return;
    const Texture* src = &t;
    if (cache_.software() && !glow && flip == 0 && (w != sw || h != sh))
      if (Texture* scaled = scaledCopyOf(t, w, h)) src = scaled;
    out_->copy(*src, glow, SDL_Rect{x0, y0, w, h}, flip, a8, rgb, blend);
    return;
  }
  SDL_FPoint centre{float(m.tx - dst.x), float(m.ty - dst.y)};
  out_->copyTurned(t, glow, dst, dc.angle, centre, flip, a8, rgb, blend);
}

void TreeWalk::drawGlow(Texture& t, const Xf& m, rt::Rect lr, double alpha,
                        const rt::GlowFilter& g) {
  const GlowLook look{std::max(1, int(std::lround((g.blurX + g.blurY) / 4.0 *
                                                  std::max(view_.scale.x, view_.scale.y)))),
                      std::clamp(g.quality, 1, 3), g.strength};
  if (!t.glow() || !(t.glowLook() == look)) {
    cache_.dropGlow(t);
    if (!budget_.mayMake()) return;
    SurfacePtr gs;
    int pad = 0;
    cache_.withPixels(t, [&](const SDL_Surface& src) {
      gs = glowFrom(src, look.radius, look.passes, look.strength, pad);
    });
    if (!cache_.setGlow(t, std::move(gs), pad, look)) return;
  }
  double ux = lr.w / t.w(), uy = lr.h / t.h();
  rt::Rect gr{lr.x - t.glowPad() * ux, lr.y - t.glowPad() * uy, lr.w + 2 * t.glowPad() * ux,
              lr.h + 2 * t.glowPad() * uy};
  blit(t, true, m, gr, alpha * double(g.color >> 24) / 255.0, g.color & 0xFFFFFF);
}

Texture* TreeWalk::leafTex(const rt::DisplayObject& o, const Xf& m, rt::Rect& lr) {
  if (auto* im = dynamic_cast<const rt::Image*>(&o)) {
    if (im->width <= 0 || im->height <= 0 || im->asset.empty()) return nullptr;
    Decomposed dc = decompose(m);
    int pw = rasterSize(im->width * view_.scale.x, im->width * std::abs(dc.sx));
    int ph = rasterSize(im->height * view_.scale.y, im->height * std::abs(dc.sy));
    lr = {0, 0, im->width, im->height};
    return cache_.image(im->asset, pw, ph, budget_, item_ ? &item_->image : nullptr);
  }
  if (auto* f = dynamic_cast<const rt::Fill*>(&o)) {
    if ((f->color >> 24) == 0 || f->width <= 0 || f->height <= 0) return nullptr;
    lr = {0, 0, f->width, f->height};
    double rad = std::max(0.0, f->radius);
    TextureMemo* memo = item_ ? &item_->fill : nullptr;
    if (rad == 0) return cache_.fill(4, 4, 0, 0, budget_, memo);
    int pw = rasterSize(f->width * view_.scale.x, 0), ph = rasterSize(f->height * view_.scale.y, 0);
    return cache_.fill(pw, ph, rad * pw / f->width, rad * ph / f->height, budget_, memo);
  }
  if (auto* tf = dynamic_cast<const rt::TextField*>(&o))
    return text_.texture(*tf, stage_->hoverLooks, m, view_.scale, cache_, budget_, lr);
  return nullptr;
}

bool TreeWalk::culled(const rt::Rect& b, const Xf& m) const {
  SDL_Rect v = clips_.empty() ? SDL_Rect{0, 0, view_.w, view_.h} : clips_.back();
  return outside(b, m, rt::Rect{double(v.x), double(v.y), double(v.w), double(v.h)});
}

TreeWalk::ItemMemo& TreeWalk::memoOf(const rt::DisplayObject& o) {
  if (o.drawSlot == 0 || o.drawSlot > memos_.size() || memos_[o.drawSlot - 1].owner != &o) {
    if (freeSlots_.empty()) {
      memos_.emplace_back();
      freeSlots_.push_back(std::uint32_t(memos_.size()));
    }
    o.drawSlot = freeSlots_.back();
    freeSlots_.pop_back();
    memos_[o.drawSlot - 1].owner = &o;
  }
  ItemMemo& memo = memos_[o.drawSlot - 1];
  memo.walk = walks_;
  return memo;
}

void TreeWalk::drawLeaf(const rt::DisplayObject& o, const Xf& m, double alpha,
                        const rt::GlowFilter* glow) {
  // (A container's own box is empty: it draws nothing here either way, and
  // needs no memo.)
  const rt::Rect own = o.localBounds();
  item_ = own.empty() ? nullptr : &memoOf(o);
  if (culled(own, m)) {
    // Out of view but on the screen (a panel waiting off the edge): its
    // textures count as in use, so the cache keeps them for when it slides
    // in, and its images are asked for ahead (TextureCache::image).
    rt::Rect lr;
    budget_.hold(true);
    leafTex(o, m, lr);
    budget_.hold(false);
    return;
  }
  if (auto* f = dynamic_cast<const rt::Fill*>(&o); f && !glow) {
    std::uint32_t ca = f->color >> 24;
    if (ca == 0) return;  // a hit area
    double a = alpha * ca / 255.0;
    Decomposed dc = decompose(m);
    if (f->radius <= 0 && dc.angle == 0) {
      rt::Point p0 = m.apply(0, 0), p1 = m.apply(f->width, f->height);
      int x0 = int(std::lround(std::min(p0.x, p1.x))), x1 = int(std::lround(std::max(p0.x, p1.x)));
      int y0 = int(std::lround(std::min(p0.y, p1.y))), y1 = int(std::lround(std::max(p0.y, p1.y)));
      if (x1 <= x0 || y1 <= y0) return;
      out_->fill(SDL_Rect{x0, y0, x1 - x0, y1 - y0}, f->color,
                 Uint8(std::lround(std::clamp(a, 0.0, 1.0) * 255)));
      return;
    }
  }
  rt::Rect lr;
  Texture* t = leafTex(o, m, lr);
  if (!t) return;
  Xf at = m;
  if (cache_.software() && !(t = plainCopyOf(*t, at, lr))) return;
  if (glow) {
    drawGlow(*t, at, lr, alpha, *glow);
    return;
  }
  std::uint32_t rgb = 0xFFFFFF;
  if (auto* f = dynamic_cast<const rt::Fill*>(&o)) {
    rgb = f->color & 0xFFFFFF;
    alpha *= double(f->color >> 24) / 255.0;
  }
  blit(*t, false, at, lr, alpha, rgb, t->opaque());
}

void TreeWalk::drawNode(const rt::DisplayObject& o, const Xf& parent, double parentAlpha,
                        const rt::GlowFilter* glow) {
  if (!o.visible) return;
  double alpha = parentAlpha * o.alpha;
  if (alpha <= 0.002) return;
  if (!glow && !o.filters.empty()) {
    for (const auto& g : o.filters) drawNode(o, parent, parentAlpha, &g);
  }
  Xf m = parent * localOf(o);
  if (o.buttonMode && stage_) m = m * buttonLook(o);
  drawLeaf(o, m, alpha, glow);
  if (o.children().empty()) return;
  bool clipped = o.clipChildren;
  if (clipped) {
    const rt::Rect& c = o.clipRect;
    auto [x0, y0, x1, y1] = screenBox(c, m);
    SDL_Rect cr{int(std::lround(x0)), int(std::lround(y0)), 0, 0};
    cr.w = int(std::lround(x1)) - cr.x;
    cr.h = int(std::lround(y1)) - cr.y;
    if (!clips_.empty()) {
      SDL_Rect both;
      if (!SDL_IntersectRect(&cr, &clips_.back(), &both)) both = {cr.x, cr.y, 0, 0};
      cr = both;
    }
    if (c.empty() || cr.w <= 0 || cr.h <= 0) return;  // nothing of the children shows
    clips_.push_back(cr);
    setClip();
  }
  for (const auto& ch : o.children()) drawNode(*ch, m, alpha, glow);
  if (clipped) {
    clips_.pop_back();
    setClip();
  }
}

Xf TreeWalk::buttonLook(const rt::DisplayObject& o) const {
  double k = 1;
  if (stage_->isHeld(&o))
    k = 0.94;
  else if (stage_->hoverLooks && !stage_->pointerIsDown() && stage_->isHovered(&o))
    k = 1.04;
  if (k == 1) return Xf{};
  rt::Rect b = o.boundsIn(&o);
  double cx = b.x + b.w / 2, cy = b.y + b.h / 2;
  return {k, 0, 0, k, cx * (1 - k), cy * (1 - k)};
}

void TreeWalk::run(const rt::Stage& stage, const View& view, CopyList& out) {
  stage_ = &stage;
  view_ = view;
  out_ = &out;
  clips_.clear();
  scaledBefore_.swap(scaledNow_);
  std::sort(scaledBefore_.begin(), scaledBefore_.end());
  scaledNow_.clear();
  out.begin(view.w, view.h, view.scale);
  ++walks_;
  drawNode(stage, Xf{}, 1.0, nullptr);
  item_ = nullptr;
  stage_ = nullptr;
  out_ = nullptr;
  // Slots of items this walk did not draw (gone, hidden) are free for others.
  for (std::size_t i = memos_.size(); i-- > 0;)
    if (memos_[i].owner && memos_[i].walk != walks_) {
      memos_[i].owner = nullptr;
      freeSlots_.push_back(std::uint32_t(i + 1));
    }
}

}  // namespace platform
