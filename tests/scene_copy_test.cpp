// A built scene copied instead of built again (the playtest plays thousands of copies of one
// level): the copy holds what a fresh build of the file holds, owns all of it, and plays the same.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/playtest.h"
#include "engine/engine.h"
#include "engine/scene/registry.h"
#include "engine/scene/value.h"
#include "tests/support.h"

namespace pf {
namespace {

// Keeps what its fields point at and, beside them, a value no field shows (copied as it is).
struct CopyProbe : Component {
  Object* target = nullptr;
  std::vector<Object*> list;
  const Template* pop = nullptr;
  std::string id;
  int hidden = 7;
  void noop() {}
};
PF_REGISTER(CopyProbe, [](TypeBuilder<CopyProbe>& t) {
  t.field("target", &CopyProbe::target).field("list", &CopyProbe::list).field("pop", &CopyProbe::pop).field("id", &CopyProbe::id);
  t.op("noop", &CopyProbe::noop);
});

// A component that cannot be copied: a scene holding one is built again instead.
struct Unique : Component {
  std::unique_ptr<int> own = std::make_unique<int>(1);
};
PF_REGISTER(Unique, [](TypeBuilder<Unique>&) {});

// Everything the build decided, in scene order: each object's place, state, look and physics,
// each component's type, object, switch and field values. References are written as paths, and
// one that points outside the scene described says so.
std::string describe(const Scene& s) {
  std::ostringstream out;
  auto ref = [&](const Object* o) { return !o ? std::string("null") : &o->scene() != &s ? "ELSEWHERE:" + o->path() : o->path(); };
  out << s.name() << " music=" << s.music << " click=" << s.click_sound << " gravity=" << s.gravity.x << "," << s.gravity.y
      << " walk=" << s.walk_buttons << "\n";
  for (const auto& [n, m] : s.materials()) out << "material " << n << " " << m->bounciness << " " << m->friction << "\n";
  for (const auto& [n, t] : s.templates()) out << "template " << n << "\n";
  for (const Object* r : s.roots()) out << "root " << ref(r) << "\n";
  for (const auto& op : s.objects()) {
    const Object& o = *op;
    out << o.scene_index << " " << ref(&o) << " parent=" << ref(o.parent()) << " tag=" << o.tag << " active=" << o.active_self()
        << o.active() << " placed=" << s.placed(o) << " pos=" << vec3_text(o.local_position()) << " rot=" << o.local_rotation().x << ","
        << o.local_rotation().y << "," << o.local_rotation().z << "," << o.local_rotation().w << " scale=" << vec3_text(o.local_scale())
        << " sprite=" << o.sprite.name << " color=" << slot_text(&o.color, Kind::Color) << " size=" << o.size.x << "," << o.size.y
        << " layer=" << o.layer << " order=" << o.order << " ui=" << o.ui << " modal=" << o.modal << " sound=" << o.sound << o.sound_loop;
    for (const Object* c : o.children()) out << " child=" << ref(c);
    if (o.text) out << " text=" << json_quote(o.text->text) << " " << o.text->size << " " << o.text->align << o.text->bold << o.text->one_line;
    if (o.button) {
      out << " button=" << o.button->interactable << o.button->back << o.button->pause << o.button->primary;
      for (const auto& [type, op_name] : o.button->ops) out << " " << type << "." << op_name;
    }
    if (o.camera) out << " camera=" << o.camera->size;
    if (o.body) out << " body=" << int(o.body->type) << " " << o.body->gravity_scale << " " << o.body->linear_damping << o.body->sleep;
    for (const ColliderDef& c : o.colliders)
      out << " collider=" << int(c.shape) << " " << c.radius << " " << c.w << "x" << c.h << " " << c.offset.x << "," << c.offset.y << " "
          << c.angle << " " << c.trigger << " " << c.density << " " << c.material;
    out << "\n";
    for (const Component* c : o.components()) {
      out << "  " << c->type().name << " on=" << c->enabled();
      for (const FieldInfo& f : c->type().fields) {
        const void* at = f.addr(const_cast<Component&>(*c));
        out << " " << f.name << "=";
        if (f.kind == Kind::Object) out << ref(*static_cast<Object* const*>(at));
        else if (f.kind == Kind::ObjectList)
          for (const Object* r : *static_cast<const std::vector<Object*>*>(at)) out << ref(r) << ";";
        else if (f.kind == Kind::Template) {
          const Template* t = *static_cast<const Template* const*>(at);
          out << (!t ? "null" : t == s.find_template(t->name) ? t->name : "ELSEWHERE:" + t->name);
        } else out << slot_text(at, f.kind);
      }
      out << "\n";
    }
  }
  out << "components:";
  for (const Component* c : s.components()) out << " " << c->object().scene_index << ":" << c->type().name;
  return out.str();
}

std::string level_text(int n) {
  std::ifstream in(test::source_dir() + "/scenes/level" + std::to_string(n) + ".json", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class SceneCopy : public test::EngineTest {};

// Parents named by top-level objects (before the parent exists), inactive trees, a switched-off
// component, references across the scene, a list of them and a template, a button, a text, a
// camera, a material, and a template copied in play: what a level file may hold and the levels
// happen not to.
const char* kEveryKind = R"({"music": "music", "click_sound": "button", "gravity": [0, -4],
  "materials": {"springy": {"bounciness": 0.8, "friction": 0.1}},
  "templates": {"pop": {"name": "pop", "sprite": "star", "components": [{"type": "CopyProbe", "fields": {"id": "in pop", "target": "."}}]}},
  "objects": [
    {"name": "late", "parent": "holder/kid", "pos": [1, 1]},
    {"name": "holder", "active": false, "children": [
      {"name": "kid", "body": {"type": "kinematic"}, "collider": {"shape": "box", "size": [1, 2], "material": "springy"}}]},
    {"name": "cam", "camera": {"size": 8}},
    {"name": "probe", "rot": 30, "scale": [2, 3], "color": "#336699", "layer": 2, "order": -1,
     "body": {"type": "dynamic", "gravity": 0.5, "sleep": false}, "colliders": [{"shape": "circle", "radius": 0.25, "trigger": true}],
     "components": [{"type": "CopyProbe", "enabled": false,
                     "fields": {"target": "holder/kid/late", "list": ["cam", "holder", null], "pop": "pop", "id": "main"}}]},
    {"name": "Canvas", "ui": true, "children": [
      {"name": "go", "size": [200, 80], "text": {"text": "Go", "size": 30, "align": "left"},
       "button": {"ops": [["CopyProbe", "noop"]], "back": true}}]}
  ]})";

TEST_F(SceneCopy, HoldsWhatAFreshBuildHolds) {
  struct Case {
    std::string name, text;
  };
  std::vector<Case> cases = {{"every kind", kEveryKind}};
  for (int n = 1; n <= 105; ++n) cases.push_back({"level" + std::to_string(n), level_text(n)});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto parsed = parse_scene_text(c.text, c.name + ".json");
    std::unique_ptr<Scene> built = build_scene(*parsed, c.name);
    Registry::get().reset_statics();
    std::unique_ptr<Scene> fresh = build_scene(*parsed, c.name);
    std::unique_ptr<Scene> copy = built->copy_built();
    ASSERT_NE(copy, nullptr);
    std::string want = describe(*fresh);
    EXPECT_EQ(describe(*copy), want);
    // A copy of the copy is the same again, and each owns what it holds.
    std::unique_ptr<Scene> second = copy->copy_built();
    built.reset();
    copy.reset();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(describe(*second), want);
    EXPECT_EQ(describe(*second).find("ELSEWHERE"), std::string::npos);
  }
}

// The copy plays as the file does: the same contacts, template copies and positions, bit for bit.
TEST_F(SceneCopy, PlaysAsAFreshBuildDoes) {
  auto parsed = parse_scene_text(kEveryKind, "every.json");
  std::unique_ptr<Scene> built = build_scene(*parsed, "every");
  auto play = [&](std::unique_ptr<Scene> s) {
    fresh();
    random_seed(5);
    engine->open(std::move(s));
    Scene& sc = *engine->scene();
    sc.find("holder")->set_active(true);
    instantiate(*sc.find_template("pop"), {0.5f, 0, 0}, Quat{});
    frames(90);
    std::string out = describe(sc);
    for (const auto& o : sc.objects()) out += " " + vec3_text(o->position());
    return out;
  };
  std::string want = play(build_scene(*parsed, "every"));
  EXPECT_EQ(play(built->copy_built()), want);
  EXPECT_EQ(play(built->copy_built()), want);  // the built scene is untouched by play
}

TEST_F(SceneCopy, OnlyAsBuilt) {
  // A scene that ran, or made copies of a template, is no longer what the file says.
  Scene& running = open(kEveryKind);
  EXPECT_EQ(running.copy_built(), nullptr);
  auto parsed = parse_scene_text(kEveryKind, "every.json");
  std::unique_ptr<Scene> s = build_scene(*parsed, "every");
  s->instantiate(*s->find_template("pop"), {0, 0, 0}, Quat{});
  EXPECT_EQ(s->copy_built(), nullptr);
  // A component that cannot be copied: build again.
  auto unique = parse_scene_text(R"({"objects": [{"name": "u", "components": [{"type": "Unique"}]}]})", "u.json");
  EXPECT_EQ(build_scene(*unique, "u")->copy_built(), nullptr);
}

// The playtest's attempts on copies end as attempts on fresh builds: one level of each kind.
TEST_F(SceneCopy, PlaytestAttemptsEndTheSame) {
  for (int n : {1, 36, 71, 50, 105}) {
    SCOPED_TRACE("level " + std::to_string(n));
    PlaytestLevel lv;
    std::string error;
    ASSERT_TRUE(open_level(n, lv, error)) << error;
    ASSERT_NE(lv.built, nullptr);
    PlaytestLevel rebuilt = lv;
    rebuilt.built = nullptr;
    for (int t = 0; t < 3; ++t) {
      uint64_t seed = attempt_seed(7, n, t);
      AttemptResult a = play_attempt(lv, seed), b = play_attempt(rebuilt, seed);
      EXPECT_EQ(int(a.outcome), int(b.outcome));
      EXPECT_EQ(a.frames, b.frames);
      EXPECT_EQ(a.points, b.points);
      EXPECT_EQ(a.stuck_at, b.stuck_at);
      EXPECT_EQ(a.finger_top_speed, b.finger_top_speed);
    }
  }
}

}  // namespace
}  // namespace pf
