// A scene: the objects and components of one level or menu, its object templates and its shared
// collider materials. Scenes are built from JSON scene files (see scenes/README.md).
#pragma once
#include <cassert>
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace pf {

// A scene file that cannot be used: names the file, the object path and the field.
struct SceneError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Scene;
struct Material;

// What a scene tells whoever runs it (the engine): objects that came into play or left it, a
// material whose bounciness changed, an object with a body that code moved. A scene that nobody
// runs tells no one.
class SceneOwner {
 public:
  virtual void object_activated(Object& o) = 0;
  virtual void object_deactivated(Object& o) = 0;
  virtual void material_changed(const Material& m) = 0;
  virtual void body_moved(Object& o) = 0;
  // Whether one more copy may be made now (Scene::instantiate, Scene::clone).
  virtual bool may_copy() { return true; }

 protected:
  ~SceneOwner() = default;
};

// A shared collider material, looked up by name. Changing its bounciness changes every collider
// that uses it, contacts already touching included.
struct Material {
  std::string name;
  float bounciness = 0;
  float friction = 0.2f;
  void set_bounciness(float b);
  Scene* scene = nullptr;  // the scene that made it (Scene::material)
  void* fixtures = nullptr;  // the physics world's list of this material's colliders, once found
};

struct TemplateData;
struct Template {
  std::string name;
  std::shared_ptr<const TemplateData> data;
};

class Scene {
 public:
  explicit Scene(std::string name) : name_(std::move(name)) {}
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }

  // Whoever runs the scene, told of what the scene alone cannot carry out; nullptr while nobody
  // does (a scene being built, or one that was replaced).
  SceneOwner* owner() const { return owner_; }
  void set_owner(SceneOwner* o) { owner_ = o; }

  // An object by path from the scene root ("Canvas/score"); nullptr if none.
  Object* find(const std::string& path) const;
  const std::vector<Object*>& roots() const { return roots_; }
  // Every object ever made in this scene, in scene order (destroyed ones are kept until the scene
  // ends, with exists() false, so that references never dangle).
  const std::vector<std::unique_ptr<Object>>& objects() const { return objects_; }
  // Components in scene order.
  const std::vector<Component*>& components() const { return components_; }
  Component* first_component(const std::string& type, int index = 0) const;
  int count(const std::string& type) const;  // not destroyed, on active or inactive objects
  // Whether o was placed by the scene file (made before the scene opened), not made in play.
  bool placed(const Object& o) const;
  void mark_placed() { placed_ = objects_.size(); }  // the engine, as the scene opens

  Material* material(const std::string& name);
  const std::map<std::string, std::unique_ptr<Material>>& materials() const { return materials_; }
  const Template* find_template(const std::string& name) const;
  const std::map<std::string, Template>& templates() const { return templates_; }
  Object* main_camera() const;
  std::string music;  // looped while the scene runs, if set
  std::string click_sound;  // played on every button click, if set
  Vec2 gravity{0, -9.81f};  // of the physics world while the scene runs
  // How the scene is shown, and nothing else: the world drawn shifted by `display_offset` (world
  // units) and enlarged `display_zoom` times about the camera's centre, and each frame shown
  // `display_slowdown` times as long (a window's slow motion; the frames and their steps stay as
  // they are, so nothing played changes). The camera itself, which fingers and pop-ups go by,
  // does not move.
  Vec2 display_offset{0, 0};
  float display_zoom = 1;
  float display_slowdown = 1;
  // The arrow keys and the gamepad's d-pad walk this scene's buttons (a menu), instead of
  // steering a finger on the field. Open panels are walked in every scene.
  bool walk_buttons = false;
  // The arrow keys, the d-pad and the stick steer a finger on the field (something in play
  // follows a sideways finger, as a paddle does). Off, they do nothing there: a finger on the
  // field would count as a touch, and drop a ball that is waiting for a touch. The scene's
  // components say it each frame; a new scene starts without.
  bool steer_keys = false;

  // Copies template t into this scene at pos and rotation rot, without parent unless given.
  // nullptr when the owner says the frame has made all the copies it may (the same for clone()).
  Object* instantiate(const Template& t, Vec3 pos, Quat rot, Object* parent = nullptr);
  // Copies an object of this scene, its children and their components (field values too;
  // references into the copied tree point at the copies) at pos and rotation rot, without parent
  // unless given. nullptr for a destroyed one.
  Object* clone(const Object& src, Vec3 pos, Quat rot, Object* parent = nullptr);
  // A second scene exactly as this one was built: the same objects and components in the same
  // order, with the same values, references pointing at the copies; for a scene that was built
  // and never run (no owner, no copies made, no handlers attached), so that playing the copy
  // plays the file. nullptr when it cannot be copied that way (a component type that cannot be
  // copied, a scene that ran): build the file again instead. Costs a fraction of a build.
  std::unique_ptr<Scene> copy_built() const;

  // Building (the loader and instantiate use these).
  Object* create_object(Object* parent);
  Component* add_component(Object& o, const std::string& type);
  // While set, new objects and components belong to the scene but are not part of it: no roots,
  // no frame steps. Templates' pristine builds are made so.
  void set_detached(bool on) { detached_ = on; }

  // Copies of a template that were destroyed wait here to be used again, so that making copies
  // in play (pop-ups, sound cues) allocates nothing once the pool is warm.
  struct Pool {
    Object* fresh = nullptr;            // the template built once, never run
    std::vector<Object*> fresh_order;   // its objects, parents before children
    std::vector<Object*> idle;          // destroyed copies ready for use
    std::vector<Object*> scratch;
    bool usable = true;                 // every component type can be copied
  };
  Pool& pool(const std::string& template_name) { return pools_[template_name]; }
  // A destroyed copy goes back to its template's pool.
  void recycle(Object& root);
  void relink(Object& root, Object* parent);  // back into the tree and the frame
  void add_to_frame(Component* c) {
    components_.push_back(c);
    unstarted_.push_back(c);
  }
  // Components that have not started yet, in scene order (the frame's start step walks only these).
  std::vector<Component*>& unstarted() { return unstarted_; }
  void add_template(Template t) { templates_[t.name] = std::move(t); }
  // `about`: the object that comes or goes as a root (nullptr: not known).
  std::vector<Object*>& roots_mut(Object* about = nullptr) {
    structure_changed(about);
    return roots_;
  }
  // Changes whenever objects come, go, change parents or are switched on or off (so that drawing
  // gathers its lists again only then).
  uint64_t structure_version() const { return structure_version_; }
  // `o`: the object whose place or presence changed, it and what is under it (nullptr: not known).
  void structure_changed(Object* o = nullptr) {
    ++structure_version_;
    note_change(o, true);
  }
  // o's look (sprite, colour, size, draw order) or where it shows may have changed.
  void look_changed(Object& o) { note_change(&o, false); }

  // What changed, for drawing: once a renderer watches the scene, every look change and every
  // change of the tree is noted here, in order, numbered from 0. The list is a ring of the last
  // kChanges; a reader that fell further behind (or finds a change of nothing known) looks at
  // everything again. An object noted and not yet read by anyone is not noted twice. Reading
  // takes nothing away, so any number of renderers can follow the same scene.
  struct Change {
    const Object* obj;  // nullptr: not known what changed
    bool tree;          // its presence or place: it and everything under it
  };
  static constexpr uint64_t kChanges = 4096;
  void watch_changes() const;
  uint64_t changes_end() const { return changes_end_; }
  // Whether [from, changes_end()) is all still there.
  bool changes_kept(uint64_t from) const { return from <= changes_end_ && changes_end_ - from <= kChanges; }
  const Change& change(uint64_t at) const {
    assert(at < changes_end_ && changes_kept(at) && "a change read past the ring's end or after it was overwritten");
    return changes_[at % kChanges];
  }
  // A reader has read up to `at`.
  void changes_read(uint64_t at) const {
    assert(at <= changes_end_ && "a reader read changes that were not noted yet");
    changes_read_ = std::max(changes_read_, at);
  }
  // Told apart from any scene before it (a new scene may come at the address of the one that went).
  uint64_t serial() const { return serial_; }
  // Changes whenever a component starts, is switched on or off or turns out to have no frame step
  // (so that the frame walks only the components with a step to run, and rebuilds that list
  // only then). Objects that come, go or are switched change structure_version() instead.
  uint64_t steps_version() const { return steps_version_; }
  void steps_changed() { ++steps_version_; }
  void compact_components();  // drops destroyed components from the scene order

 private:
  std::string name_;
  SceneOwner* owner_ = nullptr;
  std::vector<std::unique_ptr<Object>> objects_;
  size_t placed_ = 0;
  std::vector<Object*> roots_;
  std::vector<std::unique_ptr<Component>> owned_;
  std::vector<Component*> components_;
  std::vector<Component*> unstarted_;
  std::map<std::string, std::unique_ptr<Material>> materials_;
  std::map<std::string, Template> templates_;
  std::map<std::string, Pool> pools_;
  bool detached_ = false;
  uint64_t structure_version_ = 0;
  uint64_t steps_version_ = 0;
  void note_change(Object* o, bool tree);
  mutable std::vector<Change> changes_;
  uint64_t changes_end_ = 0;
  mutable uint64_t changes_read_ = 0;  // the furthest any reader has read
  uint64_t serial_ = next_serial();
  static uint64_t next_serial();
};

// Loads a scene file; throws SceneError naming the file, object and field.
std::unique_ptr<Scene> load_scene_file(const std::string& file, const std::string& scene_name);
// Builds a scene from JSON text; `file` is only used in messages.
std::unique_ptr<Scene> load_scene_text(const std::string& text, const std::string& file,
                                       const std::string& scene_name);
// A scene file parsed once and built as often as needed (the playtest plays one level thousands of
// times). parse_scene_text throws SceneError on text that is not a scene file; build_scene throws
// it on a scene that cannot be built, exactly as load_scene_text does.
struct ParsedScene;
std::shared_ptr<const ParsedScene> parse_scene_text(const std::string& text, const std::string& file);
std::unique_ptr<Scene> build_scene(const ParsedScene& parsed, const std::string& scene_name);
// The file that holds scene NAME (or NAME itself if it is a path to a file), "" if none.
std::string find_scene_file(const std::string& name);
// Where scene files are looked for: PINFALL_SCENES, then the data folders (engine/core/paths.h).
std::vector<std::string> scene_dirs();
// Looks only in these folders from now on (tests); an empty list goes back to the usual ones.
void override_scene_dirs(std::vector<std::string> dirs);

}  // namespace pf
