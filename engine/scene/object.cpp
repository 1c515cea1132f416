/*
 * Changes objects in a scene's tree and keeps what depends on them in step. Tree and activity
 * changes run down through the children and are reported to the scene, while look setters only
 * report. A transform change raises the version of the object and its descendants, and a child's
 * world position and rotation are worked out again only when asked for at a new version. Moves and
 * turns made by code also note bodies with the scene's owner for the physics step; place_by_body
 * brings results back the other way.
 */
#include "engine/scene/object.h"

#include <algorithm>
#include <cstring>

#include "engine/core/numtext.h"
#include "engine/scene/component.h"
#include "engine/scene/scene.h"

namespace pf {

Object::~Object() = default;

// Does not take the child out of its old parent's list or the scene's roots: set_parent does that
// around this call. parent_ is set first because refresh_active reads it.
void Object::attach(Object* child) {
  children_.push_back(child);
  child->parent_ = this;
  child->refresh_active();
  child->bump_transform_version();
  scene_->structure_changed(child);
}

// Raises the version of the whole subtree, which makes the cached world values stale. Unlike
// mark_transform_dirty, it leaves transform_dirty alone and notes no body.
void Object::bump_transform_version() {
  ++transform_version_;
  look_touched();
  for (Object* c : children_) c->bump_transform_version();
}

void Object::mark_destroy_requested() {
  destroy_requested_ = true;
  scene_->structure_changed(this);
}

// The flag comes before refresh_active, which reads it and so turns the whole subtree inactive.
// The children's own destroyed_ flags are not touched here.
void Object::mark_destroyed() {
  destroyed_ = true;
  refresh_active();
  scene_->structure_changed(this);
}

// Kept up to date on every change, so that asking is free on the frame path.
void Object::refresh_active() {
  bool was = active_here_;
  // Set before the children are visited, since each of them reads its parent's value.
  active_here_ = active_self_ && !destroyed_ && (!parent_ || parent_->active_here_);
  if (active_here_ != was) scene_->steps_changed();  // its components' steps come or go
  for (Object* c : children_) c->refresh_active();
}

// Leaves the object in neither a parent's list nor the roots; set_parent puts it in one of them
// next.
void Object::detach_from_parent() {
  if (!parent_) return;
  auto& c = parent_->children_;
  c.erase(std::remove(c.begin(), c.end(), this), c.end());
  parent_ = nullptr;
  refresh_active();
  bump_transform_version();
  scene_->structure_changed(this);
}

// Does nothing if p is this object or lies below it. With keep_world false the local position
// stands, so the object moves to that place under its new parent.
void Object::set_parent(Object* p, bool keep_world) {
  if (p == parent_) return;
  for (Object* q = p; q; q = q->parent_)
    if (q == this) return;  // would make a loop
  // Both are read before detach_from_parent: afterwards position() would give the local position,
  // and parent_ would be null for a former child as well.
  Vec3 world = position();
  bool was_root = parent_ == nullptr;
  detach_from_parent();
  auto& roots = scene_->roots_mut(this);
  if (was_root) roots.erase(std::remove(roots.begin(), roots.end(), this), roots.end());
  if (p) p->attach(this);
  else roots.push_back(this);
  if (keep_world) set_position(world);
}

// Looks at direct children only and returns the first of that name.
Object* Object::find_child(const std::string& n) const {
  for (Object* c : children_)
    if (c->name == n) return c;
  return nullptr;
}

std::string Object::path() const {
  return parent_ ? parent_->path() + "/" + name : name;
}

// Under an inactive parent the flag changes but active() does not, and the owner is not told. When
// it is told, the new state is already in place, and it gets this object only, not the descendants
// that changed with it.
void Object::set_active(bool on) {
  if (destroyed_ || on == active_self_) return;
  bool was = active();
  active_self_ = on;
  refresh_active();
  scene_->structure_changed(this);
  bool now = active();
  if (was == now || !scene_->owner()) return;
  if (now) scene_->owner()->object_activated(*this);
  else scene_->owner()->object_deactivated(*this);
}

void Object::look_touched() { scene_->look_changed(*this); }

void Object::set_sprite(const Sprite& s) {
  if (s.name == sprite_.name) return;
  sprite_ = s;
  look_touched();
}

void Object::set_color(Color c) {
  // Compared bit for bit, as drawing does: a NaN that stays a NaN is no change.
  if (std::memcmp(&c, &color_, sizeof c) == 0) return;
  color_ = c;
  look_touched();
}

void Object::set_size(Vec2 s) {
  if (s.x == size_.x && s.y == size_.y) return;
  size_ = s;
  look_touched();
}

void Object::set_layer(int l) {
  if (l == layer_) return;
  layer_ = l;
  look_touched();
}

void Object::set_order(int o) {
  if (o == order_) return;
  order_ = o;
  look_touched();
}

// On the canvas or in the world: which list it is drawn in changes.
void Object::set_ui(bool on) {
  if (on == ui_) return;
  ui_ = on;
  scene_->structure_changed(this);
}

// While transform_dirty is set, further moves do not note the body again. Children are visited
// too, because a body further down is carried along by this move.
void Object::mark_transform_dirty() {
  // Only bodies care, and the physics step visits only the bodies that were noted here.
  if (!transform_dirty && physics_body && scene_->owner()) scene_->owner()->body_moved(*this);
  transform_dirty = true;
  ++transform_version_;
  look_touched();
  for (Object* c : children_) c->mark_transform_dirty();
}

// Children take the noting path: their parent's body moved, but bodies of their own are not yet
// where it carried them.
void Object::place_by_body(Vec3 p, const Quat* q) {
  local_pos_ = p;
  if (q) local_rot_ = *q;
  ++transform_version_;
  look_touched();
  for (Object* c : children_) c->mark_transform_dirty();
}

void TextWidget::write_number(float v) {
  char buf[48];
  int n = number_text(v, buf, sizeof buf);
  set(buf, size_t(n));
  // Recorded after set(), which may raise the version. Taken before, the number would look
  // overwritten and set_number would format it again.
  number_ = v;
  number_version_ = version;
}

// An object without a body put back where it is has not moved: nothing needs it drawn again, and
// a component may place it every frame. (One with a body is carried to it all the same: the body
// goes where the object says.)
void Object::set_local_position(Vec3 p) {
  if (!physics_body && std::memcmp(&p, &local_pos_, sizeof p) == 0) return;
  local_pos_ = p;
  mark_transform_dirty();
}

void Object::set_local_scale(Vec3 s) {
  if (!physics_body && std::memcmp(&s, &local_scale_, sizeof s) == 0) return;
  local_scale_ = s;
  bump_transform_version();
}

void Object::set_local_rotation(Quat q) {
  if (!physics_body && std::memcmp(&q, &local_rot_, sizeof q) == 0) return;
  local_rot_ = q;
  mark_transform_dirty();
}

// Multiplies the scales axis by axis up to the root and leaves rotations out, so a turned child of
// an unevenly scaled parent gets an approximation.
Vec3 Object::lossy_scale() const {
  Vec3 s = local_scale_;
  for (const Object* p = parent_; p; p = p->parent_) s = {s.x * p->local_scale_.x, s.y * p->local_scale_.y, s.z * p->local_scale_.z};
  return s;
}

// Needs a parent; rotation() calls it only when there is one.
Quat Object::world_rotation() const {
  if (world_rot_at_ != transform_version_) {
    world_rot_ = parent_->rotation() * local_rot_;
    world_rot_at_ = transform_version_;
  }
  return world_rot_;
}

// Scale, then turn, then shift. With the parent at (10, 0), scale 2 and turned 90 degrees, local
// (3, 0) becomes (6, 0), then (0, 6), then (10, 6).
Vec3 Object::world_position() const {
  if (world_pos_at_ != transform_version_) {
    Vec3 ps = parent_->lossy_scale();
    // A parent z scale of 0 counts as 1, so children of a flat parent keep their depth.
    Vec3 scaled{local_pos_.x * ps.x, local_pos_.y * ps.y, local_pos_.z * (ps.z == 0 ? 1 : ps.z)};
    world_pos_ = parent_->position() + parent_->rotation().rotate(scaled);
    world_pos_at_ = transform_version_;
  }
  return world_pos_;
}

float Object::z_degrees() const {
  Quat q = rotation();
  if (!angle_known_ || std::memcmp(&q, &angle_of_, sizeof q) != 0) {
    angle_ = q.z_degrees();
    angle_of_ = q;
    angle_known_ = true;
  }
  return angle_;
}

// Undoes world_position in reverse order: (10, 6) in the example there gives (0, 6), then (6, 0),
// then local (3, 0). Where the parent's x or y scale is 0 no local value could reach p, so 0 is
// stored instead of dividing.
void Object::set_position(Vec3 p) {
  if (!parent_) {
    set_local_position(p);
    return;
  }
  Vec3 d = p - parent_->position();
  Quat r = parent_->rotation();
  // The conjugate, which is the inverse as long as the parent's rotation has unit length.
  Quat inv{-r.x, -r.y, -r.z, r.w};
  Vec3 l = inv.rotate(d);
  Vec3 ps = parent_->lossy_scale();
  set_local_position({ps.x != 0 ? l.x / ps.x : 0, ps.y != 0 ? l.y / ps.y : 0, ps.z != 0 ? l.z / ps.z : l.z});
}

void Object::set_rotation(Quat q) {
  if (!parent_) {
    set_local_rotation(q);
    return;
  }
  Quat r = parent_->rotation();
  // World rotation is parent times local, so the parent's inverse goes on the left; quaternion
  // products do not commute.
  set_local_rotation(Quat{-r.x, -r.y, -r.z, r.w} * q);
}

}  // namespace pf

#include "engine/scene/registry.h"
namespace pf {
// Matches the type name exactly and passes over components marked removed.
Component* Object::get(const std::string& type_name) const {
  for (Component* c : components_)
    if (!c->removed && c->type().name == type_name) return c;
  return nullptr;
}
}  // namespace pf

namespace pf {
void Object::copy_state_from(const Object& f) {
  name = f.name;
  tag = f.tag;
  // Both flags are set before refresh_active, which works out from them whether this object and
  // its children are active.
  active_self_ = f.active_self_;
  destroyed_ = false;
  refresh_active();
  destroy_requested_ = false;
  local_pos_ = f.local_pos_;
  local_rot_ = f.local_rot_;
  local_scale_ = f.local_scale_;
  bump_transform_version();
  scene_->structure_changed(this);
  sprite_ = f.sprite_;
  color_ = f.color_;
  size_ = f.size_;
  layer_ = f.layer_;
  order_ = f.order_;
  ui_ = f.ui_;
  modal = f.modal;
  passthrough = f.passthrough;
  if (f.text) {
    // Worked out before the copy below overwrites the version. With 7 here and 3 in the source, v
    // is 8: 7 is stored and changed() makes it 8, a number neither text has had. A new text ends
    // at the source's version.
    uint32_t v = text ? std::max(text->version, f.text->version) + 1 : f.text->version;
    if (!text) text = std::make_unique<TextWidget>();
    *text = *f.text;
    // Drawn anew: the renderer keys its cache on the version.
    text->version = v - 1;
    text->changed();
  }
  if (f.button) {
    if (!button) button = std::make_unique<ButtonWidget>();
    button->ops = f.button->ops;
    // Handlers are attached at run time by components, and components are not copied, so the list
    // starts empty.
    button->handlers.clear();
    button->pressed = false;
    button->interactable = f.button->interactable;
    button->back = f.button->back;
    button->pause = f.button->pause;
  }
  if (f.camera) {
    if (!camera) camera = std::make_unique<CameraData>();
    *camera = *f.camera;
  }
  sound = f.sound;
  sound_loop = f.sound_loop;
  if (f.body) {
    if (!body) body = std::make_unique<BodyDef>();
    *body = *f.body;
  }
  colliders = f.colliders;
  // A body belongs to one object, so the source's handle is not taken; the old one here is only
  // forgotten, not released. With transform_dirty cleared, the first move after a body is made is
  // noted again.
  physics_body = nullptr;
  transform_dirty = false;
}
}  // namespace pf
