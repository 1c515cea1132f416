// Where an object is in the world and how it is turned, asked again after every kind of change to
// it or to what carries it: the answers are the ones worked out afresh from the local transforms,
// bit for bit (the answers are kept between changes).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/scene.h"
#include "tests/support.h"

namespace pf {
namespace {

Quat fresh_rotation(const Object& o) {
  // Goes up to the root and multiplies on the way back, parent on the left. The grouping matters:
  // the results are compared bit for bit, and another order of products could round differently.
  return o.parent() ? fresh_rotation(*o.parent()) * o.local_rotation() : o.local_rotation();
}

Vec3 fresh_position(const Object& o) {
  if (!o.parent()) return o.local_position();
  const Object& p = *o.parent();
  // The scale is the engine's own answer; just the position and rotation are worked out afresh.
  Vec3 ps = p.lossy_scale(), l = o.local_position();
  // b at (0.5, -1) under a's scale (2, 3) becomes (1, -3), which is then turned by a's rotation
  // and added to a's position. A z scale of 0 counts as 1, so the child keeps its depth.
  Vec3 scaled{l.x * ps.x, l.y * ps.y, l.z * (ps.z == 0 ? 1 : ps.z)};
  return fresh_position(p) + fresh_rotation(p).rotate(scaled);
}

template <class T>
bool same_bits(const T& a, const T& b) {
  // Stricter than ==: 0.0 and -0.0 differ here. T must have no padding, whose bytes could differ
  // between equal values.
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Every object of the scene answers as a fresh working-out does.
void expect_fresh(const Scene& s, const std::string& after) {
  // Asking every object also makes it keep its answers, so the next change has old ones to
  // invalidate.
  for (const auto& owned : s.objects()) {
    const Object* o = owned.get();
    SCOPED_TRACE(after + ": " + o->path());
    EXPECT_TRUE(same_bits(o->position(), fresh_position(*o)));
    EXPECT_TRUE(same_bits(o->rotation(), fresh_rotation(*o)));
    float angle = fresh_rotation(*o).z_degrees();
    EXPECT_TRUE(same_bits(o->z_degrees(), angle)) << o->z_degrees() << " against " << angle;
  }
}

// a, b and c form a chain with uneven scales, f is a second parent to move to, and the tilted
// floor makes the falling body d turn and carry e with it.
const char* kTree = R"({"objects": [
  {"name": "a", "pos": [1, 2], "rot": 30, "scale": [2, 3], "children": [
    {"name": "b", "pos": [0.5, -1], "rot": 15, "scale": [1.5, 0.5], "children": [
      {"name": "c", "pos": [2, 1], "rot": -40}]}]},
  {"name": "f", "pos": [-3, 4], "rot": 90},
  {"name": "d", "pos": [0, 6], "body": {"type": "dynamic"}, "collider": {"shape": "circle", "radius": 0.5},
   "children": [{"name": "e", "pos": [1, 0]}]},
  {"name": "floor", "pos": [0, -5], "rot": 10, "collider": {"shape": "box", "size": [20, 1]}}]})";

class WorldTransform : public test::EngineTest {};

TEST_F(WorldTransform, FollowsEveryChangeOfTheObjectAndWhatCarriesIt) {
  Scene& s = open(kTree);
  struct Change {
    const char* what;
    std::function<void()> make;
  };
  // The steps build on each other, so their order is fixed: once the leaf has moved to the root,
  // its path is "a/c" and no longer "a/b/c".
  const std::vector<Change> changes = {
      {"the root moves", [&] { obj("a").set_local_position({-2, 0.25f, 0}); }},
      {"the root turns", [&] { obj("a").rotate_local_z(33); }},
      {"the root grows", [&] { obj("a").set_local_scale({0.5f, 4, 1}); }},
      {"the middle shrinks", [&] { obj("a/b").set_local_scale({1, 0.25f, 1}); }},
      {"the middle is put at a world place", [&] { obj("a/b").set_position({7, -3, 0}); }},
      {"the middle turns in 3D", [&] { obj("a/b").set_local_euler({10, 20, 30}); }},
      {"the leaf is turned in the world", [&] { obj("a/b/c").set_rotation(Quat::axis_angle({0, 0, 1}, 12)); }},
      {"the leaf steps along its own axes", [&] { obj("a/b/c").translate_local({0.2f, 0, 0}); }},
      {"the leaf goes to the root, keeping its place", [&] { obj("a/b/c").set_parent(&obj("a")); }},
      {"the leaf goes to the top", [&] { obj("a/c").set_parent(nullptr); }},
      {"the middle goes under another, not keeping its place", [&] { obj("a/b").set_parent(&obj("f"), false); }},
      {"the new parent turns", [&] { obj("f").rotate_local_z(-70); }},
      {"a body falls and turns on a slope, carrying its child", [&] { frames(90); }},
      {"the body is moved by code", [&] { obj("d").set_position({2, 3, 0}); frames(1); }},
  };
  expect_fresh(s, "the start");
  for (const Change& c : changes) {
    c.make();
    expect_fresh(s, c.what);
  }
}

TEST_F(WorldTransform, ACopyAnswersForItselfAlone) {
  std::unique_ptr<Scene> built = load_scene_text(kTree, "tree.json", "tree");
  expect_fresh(*built, "the build");  // worked out (and kept) in the original
  std::unique_ptr<Scene> copy = built->copy_built();
  ASSERT_TRUE(copy);
  expect_fresh(*copy, "the copy");
  // Only the roots of the copy change. Its b and c have to notice through their parents, while the
  // original's kept answers must stay valid.
  copy->find("a")->set_local_position({5, 5, 0});
  copy->find("f")->rotate_local_z(45);
  expect_fresh(*copy, "the copy moved");
  expect_fresh(*built, "the original after its copy moved");
  EXPECT_TRUE(same_bits(built->find("a/b/c")->position(), fresh_position(*built->find("a/b/c"))));
  // c lies under the moved a, so its place must now differ between the two scenes; equal bits
  // would mean that they share state.
  EXPECT_FALSE(same_bits(built->find("a/b/c")->position(), copy->find("a/b/c")->position()));
}

}  // namespace
}  // namespace pf
