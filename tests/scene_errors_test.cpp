// Broken scene files: each gives one clear error that names the file and the place (object path
// and field), and the scene that was running stays.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support.h"

namespace pf {
namespace {

namespace fs = std::filesystem;

// One row of the table that both table-driven tests walk. FromText hands text straight to
// load_scene_text and expects a SceneError; FromFilesTheRunningSceneStays writes the same text to
// a file and expects engine->load to return false. Either way the message goes to expect_clear
// with the row, so a row added to bad_files() is checked on both paths.
struct BadFile {
  const char* name;
  // A std::string with its own length, because one row carries a NUL byte in the middle and others
  // are put together at run time or run to a megabyte.
  std::string text;
  std::vector<std::string> parts;  // what the message must say, besides the file
};

// The first loop opens one object and its children list per level, the second closes them in turn.
// With levels = 2 the result is {"objects": [{"name": "n0", "children": [{"name": "n1",
// "children": []}]}]}. The table asks for 100 levels, past the limit of 64 that the message
// states.
std::string nested_children(int levels) {
  std::string s = "{\"objects\": [";
  for (int i = 0; i < levels; ++i) s += "{\"name\": \"n" + std::to_string(i) + "\", \"children\": [";
  for (int i = 0; i < levels; ++i) s += "]}";
  return s + "]}";
}

// The brackets balance, so the text is well-formed JSON and depth is what gets it refused: levels
// = 2 gives "pos": [[]]. The row expects a line and column instead of an object path, so the
// refusal has to come while the text is being read.
std::string deep_value(int levels) {
  return "{\"objects\": [{\"name\": \"a\", \"pos\": " + std::string(size_t(levels), '[') +
         std::string(size_t(levels), ']') + "}]}";
}

// t0 holds two copies of t1, which holds two of t2, ...: 2^40 objects if nothing stopped it.
std::string multiplying_templates(int n) {
  // The text grows by one short entry per template while the objects double at each step: n = 3
  // stands for 1 + 2 + 4 = 7 objects, n = 40 for 2^40 - 1. The loader has to count as it expands,
  // since the size of the file gives no warning.
  std::string s = "{\"templates\": {";
  for (int i = 0; i < n; ++i) {
    if (i) s += ", ";
    s += "\"t" + std::to_string(i) + "\": {\"children\": [";
    // The last template gets an empty children list. If it named t<n> as well, the scene could
    // fail for a missing template and the object limit would go untested.
    if (i + 1 < n)
      s += "{\"name\": \"a\", \"template\": \"t" + std::to_string(i + 1) + "\"}, {\"name\": \"b\", \"template\": \"t" +
           std::to_string(i + 1) + "\"}";
    s += "]}";
  }
  return s + "}, \"objects\": [{\"name\": \"root\", \"template\": \"t0\"}]}";
}

// t0 starts from t1, t1 from t2, ... and the last from t0 again if `loop`, else from one that is
// not there; one object starts from t0.
std::string template_chain(int n, bool loop) {
  // With n = 3 and loop, the links run t0 to t1, t1 to t2, t2 to t0. Without loop the last one is
  // t2 to t3, which nobody defines. That is why the table, with n = 20000, expects "no template
  // 't20000'" in one row and "'t0' includes itself" in the other.
  std::string s = "{\"templates\": {";
  for (int i = 0; i < n; ++i) {
    if (i) s += ", ";
    // The condition groups as (i + 1 < n || !loop) ? i + 1 : 0, so 0 is chosen just for the last
    // template of a looping chain.
    s += "\"t" + std::to_string(i) + "\": {\"template\": \"t" + std::to_string(i + 1 < n || !loop ? i + 1 : 0) + "\"}";
  }
  return s + "}, \"objects\": [{\"name\": \"root\", \"template\": \"t0\"}]}";
}

// `n` objects named o0, o1, ..., each with the given keys, in a list of `where` ("objects", or
// the children of one object "p").
std::string many_objects(int n, const std::string& keys, bool as_children = false) {
  // keys is pasted right after the name, so it must be empty or begin with a comma, as the string
  // from colliders() does. A count of n gives names up to o<n-1>: the row with 257 bodies, one
  // past the limit of 256, expects the error at o256.
  std::string list;
  for (int i = 0; i < n; ++i) list += std::string(i ? ", " : "") + "{\"name\": \"o" + std::to_string(i) + "\"" + keys + "}";
  // Rows of the table cut into this text by position. Offset 27 is just after {"objects":
  // [{"name": "p", and a row inserts a body for p there, ahead of "children". Changing the spacing
  // or the name here shifts that point and breaks the row.
  if (as_children) return "{\"objects\": [{\"name\": \"p\", \"children\": [" + list + "]}]}";
  // The opening {"objects": [ is 13 characters long. Rows that put objects of their own in front
  // take substr(13), which starts at the first object; rows that put templates in front take
  // substr(12), which keeps the bracket. Keep this prefix as it is, or change those numbers with
  // it.
  return "{\"objects\": [" + list + "]}";
}

// A list of n colliders in one place.
std::string colliders(int n) {
  // Starts with a comma so that it can follow a name directly, either as the keys of many_objects
  // or glued into a row by hand. No offsets are given, so the colliders of one object all lie on
  // top of each other.
  std::string s = ", \"colliders\": [";
  for (int i = 0; i < n; ++i) s += std::string(i ? ", " : "") + "{\"radius\": 0.5}";
  return s + "]";
}

// An object "ball" with the given keys.
std::string body_with(const std::string& keys) { return R"({"objects": [{"name": "ball", )" + keys + "}]}"; }

// One object without the surrounding scene, to be joined into an "objects" list. It holds
// Canvas/timer and no Canvas/clock: the good scene refers to the first, and the row about a
// missing reference asks for the second.
const std::string kCanvas = R"({"name": "Canvas", "ui": true, "children": [{"name": "timer", "text": "0"}]})";

// Each row should break one rule, or the loader may report another fault first and the parts won't
// match. The parts are looked for anywhere in the message and in no set order, so a row can leave
// out wording it doesn't care about. The table is built anew on each call.
std::vector<BadFile> bad_files() {
  // The limit rows step just past a limit, so their counts decide which object is named. 64
  // objects of 64 colliders make 4096, so the 65th, o64, is the one refused. With 64 + 1 colliders
  // on bodies and 15 objects of 64, the sum is 65 + 960 = 1025, and o14 is the object that passes
  // 1024. In the NUL row the length 23 is 15 characters of scene, the NUL at column 16 and 7 more;
  // without it the string would end at the NUL.
  return {
      {"truncated", R"({"objects": [{"name": "a", "pos": [1,)", {"line 1, column ", "not valid JSON"}},
      {"number too big for any type", R"({"objects": [{"name": "a", "pos": [7777E0938, 0]}]})",
       {"not valid JSON", "number overflow"}},
      {"not an object", R"(["objects"])", {"a scene file is one JSON object"}},
      {"wrong type of an object field", R"({"objects": [{"name": "Ball", "pos": "up"}]})",
       {"object 'Ball', field 'pos'", "expected vector", "got string"}},
      {"wrong type deep in the tree",
       R"({"objects": [{"name": "A", "children": [{"name": "B", "children": [{"name": "C", "active": 1}]}]}]})",
       {"object 'A/B/C', field 'active'", "expected boolean"}},
      {"wrong type of a component field",
       R"({"objects": [{"name": "GM", "components": [{"type": "Timer15", "fields": {"time": "soon"}}]}]})",
       {"object 'GM', component Timer15, field 'time'", "expected number, got string"}},
      {"one-line flag that is not a boolean",
       R"({"objects": [{"name": "n", "ui": true, "text": {"text": "0", "one_line": "yes"}}]})",
       {"object 'n', field 'text'", "'one_line': expected boolean"}},
      {"click sound that is not a name", R"({"click_sound": 3, "objects": []})", {"field 'click_sound'", "expected sound name"}},
      {"number beyond a float", R"({"objects": [{"name": "far", "pos": [1e300, 0]}]})",
       {"object 'far', field 'pos'", "out of range"}},
      {"whole number field given a huge number",
       R"({"objects": [{"name": "strip", "components": [{"type": "slide", "fields": {"zz": 1e300}}]}]})",
       {"object 'strip', component slide, field 'zz'", "expected integer"}},
      {"whole number field given a fraction",
       R"({"objects": [{"name": "strip", "components": [{"type": "slide", "fields": {"zz": 2.5}}]}]})",
       {"object 'strip', component slide, field 'zz'", "expected integer"}},
      {"unknown component",
       R"({"objects": [{"name": "GM", "components": [{"type": "NoSuchThing"}]}]})",
       {"object 'GM', component NoSuchThing", "unknown component type"}},
      {"unknown object field", R"({"objects": [{"name": "a", "colour": [1, 0, 0]}]})",
       {"object 'a', field 'colour'", "unknown field"}},
      {"unknown component field",
       R"({"objects": [{"name": "GM", "components": [{"type": "Timer15", "fields": {"speed": 1}}]}]})",
       {"object 'GM', component Timer15, field 'speed'", "unknown field"}},
      {"reference to a missing object",
       "{\"objects\": [" + kCanvas +
           R"(, {"name": "GM", "components": [{"type": "Timer15", "fields": {"timerText": "Canvas/clock"}}]}]})",
       {"object 'GM', component Timer15, field 'timerText'", "no object 'Canvas/clock'"}},
      {"parent that does not exist", R"({"objects": [{"name": "a", "parent": "nowhere"}]})",
       {"object 'a', field 'parent'", "no object 'nowhere'"}},
      {"parent of itself", R"({"objects": [{"name": "a", "parent": "a"}]})",
       {"object 'a', field 'parent'", "loop"}},
      {"parent loop", R"({"objects": [{"name": "a", "parent": "b"}, {"name": "b", "parent": "c"}, {"name": "c", "parent": "a"}]})",
       {"field 'parent'", "loop"}},
      {"huge name", "{\"objects\": [{\"name\": \"" + std::string(1 << 20, 'n') + "\"}]}",
       {"an object in 'objects', field 'name'", "longer than 256 bytes"}},
      {"objects nested too deep", nested_children(100), {"object 'n0/n1/n2/", "field 'children'", "nested deeper than 64"}},
      {"name of the wrong type", R"({"objects": [{"name": "A", "children": [{"name": 3}]}]})",
       {"a child of object 'A', field 'name'", "expected string"}},
      {"object that is not an object", R"({"objects": [7]})", {"an object in 'objects'", "must be a JSON object"}},
      {"values nested too deep", deep_value(100000), {"line 1, column ", "nested deeper than"}},
      {"template that names itself", R"({"templates": {"x": {"template": "x"}}, "objects": []})",
       {"template 'x'", "field 'template'", "includes itself"}},
      {"object whose template names itself",
       R"({"templates": {"o": {"template": "o"}}, "objects": [{"name": "o", "template": "o"}]})",
       {"object 'o', field 'template'", "includes itself"}},
      {"template that holds a copy of itself",
       R"({"templates": {"row": {"children": [{"name": "pin"}, {"name": "again", "template": "row"}]}},
           "objects": [{"name": "r", "template": "row"}]})",
       {"object 'r/again', field 'template'", "template 'row' includes itself"}},
      {"templates that hold each other",
       R"({"templates": {"a": {"children": [{"name": "b", "template": "b"}]}, "b": {"children": [{"name": "a", "template": "a"}]}},
           "objects": []})",
       {"field 'template'", "includes itself"}},
      {"templates that multiply", multiplying_templates(40), {"more than 100000 objects"}},
      {"missing template", R"({"objects": [{"name": "p", "template": "pop"}]})",
       {"object 'p', field 'template'", "no template 'pop'"}},
      {"long chain of templates that comes back to itself", template_chain(20000, true),
       {"object 'root', field 'template'", "template 't0' includes itself"}},
      {"long chain of templates that ends nowhere", template_chain(20000, false),
       {"object 'root', field 'template'", "no template 't20000' in the scene"}},
      // Physics values the physics would abort on, refused before any body is made.
      {"negative damping", body_with(R"("body": {"type": "dynamic", "damping": -1})"),
       {"object 'ball', field 'body'", "'damping': expected a number from 0 to 1000, not -1"}},
      {"negative angular damping", body_with(R"("body": {"type": "dynamic", "angular_damping": -0.5})"),
       {"object 'ball', field 'body'", "'angular_damping': expected a number from 0 to 1000"}},
      {"density near the float limit", body_with(R"("collider": {"radius": 0.5, "density": 3e38})"),
       {"object 'ball', field 'collider'", "'density': expected 0 or a number from 1e-06 to 1e+06, not 3e+38"}},
      {"negative density", body_with(R"("collider": {"radius": 0.5, "density": -1})"),
       {"object 'ball', field 'collider'", "'density'"}},
      {"offset near the float limit", body_with(R"("collider": {"radius": 0.5, "offset": [3e38, 0]})"),
       {"object 'ball', field 'collider'", "'offset': expected x and y from -10000 to 10000, not 3e+38"}},
      {"radius near the float limit", body_with(R"("colliders": [{"radius": 0.5}, {"radius": 3e38}])"),
       {"object 'ball', field 'colliders'", "'radius': expected a number from 0.001 to 10000, not 3e+38"}},
      {"box side too small to have an area", body_with(R"("collider": {"shape": "box", "size": [0.0001, 1]})"),
       {"object 'ball', field 'collider'", "'size': expected box sides from 0.001 to 10000"}},
      {"huge gravity scale", body_with(R"("body": {"type": "dynamic", "gravity": 1e30})"),
       {"object 'ball', field 'body'", "'gravity': expected a number from -1000 to 1000"}},
      {"huge scene gravity", R"({"gravity": [0, -1e30], "objects": []})", {"field 'gravity'", "expected x and y from -1000 to 1000"}},
      {"friction of a material beyond reason", R"({"materials": {"ice": {"friction": 1e30}}, "objects": []})",
       {"material 'ice'", "'friction': expected a number from 0 to 10"}},
      {"negative bounciness", R"({"materials": {"rubber": {"bounciness": -2}}, "objects": []})",
       {"material 'rubber'", "'bounciness'"}},
      {"camera that sees nothing", R"({"objects": [{"name": "cam", "camera": {"size": 0}}]})",
       {"object 'cam', field 'camera'", "'size': expected a number above 0"}},
      // Names with control characters; integers that would wrap.
      {"NUL in a name", "{\"objects\": [{\"name\": \"a\\u0000b\"}]}",
       {"an object in 'objects', field 'name'", "control characters", "'a\\x00b'"}},
      {"escape sequence in a name", "{\"objects\": [{\"name\": \"a\\u001b[2Jb\"}]}", {"control characters"}},
      {"layer past 32 bits", R"({"objects": [{"name": "a", "layer": 4294967296}]})",
       {"object 'a', field 'layer'", "integer out of 32-bit range"}},
      {"whole number field given an unsigned 64-bit number",
       R"({"objects": [{"name": "strip", "components": [{"type": "slide", "fields": {"zz": 18446744073709551615}}]}]})",
       {"object 'strip', component slide, field 'zz'", "integer out of 32-bit range"}},
      // Names are unique among siblings, and a key is given once.
      {"two top-level objects of one name", R"({"objects": [{"name": "a"}, {"name": "b"}, {"name": "a"}]})",
       {"object 'a', field 'name'", "another top-level object has this name"}},
      {"two children of one name", R"({"objects": [{"name": "p", "children": [{"name": "c"}, {"name": "c"}]}]})",
       {"object 'p/c', field 'name'", "another child of 'p' has this name"}},
      {"two unnamed children", R"({"objects": [{"name": "p", "children": [{"tag": "x"}, {"tag": "y"}]}]})",
       {"object 'p/object', field 'name'", "another child of 'p'"}},
      {"two children of one name from templates",
       R"({"templates": {"pin": {"name": "pin"}}, "objects": [{"name": "p", "children": [{"template": "pin"}, {"template": "pin"}]}]})",
       {"object 'p/pin', field 'name'", "another child of 'p'"}},
      {"a child given a parent that has a child of its name",
       R"({"objects": [{"name": "p", "children": [{"name": "c"}]}, {"name": "c", "parent": "p"}]})",
       {"object 'p/c', field 'name'", "another child of 'p' has this name"}},
      {"two children of one name in a template",
       R"({"templates": {"row": {"children": [{"name": "c"}, {"name": "c"}]}}, "objects": []})",
       {"template 'row'", "object 'object/c', field 'name'", "another child"}},
      {"NUL byte after the scene (the JSON reader would stop there)", std::string("{\"objects\": []}\0{\"junk\"", 23),
       {"line 1, column 16", "not valid JSON (a NUL byte)"}},
      {"key given twice", "{\"objects\": [{\"name\": \"a\",\n \"pos\": [1, 2], \"pos\": [3, 4]}]}",
       {"line 2, column 17", "key \"pos\" appears twice in one object"}},
      {"key given twice, once escaped", R"({"objects": [], "\u006fbjects": []})", {"key \"objects\" appears twice"}},
      {"key given twice deep inside", R"({"materials": {"m": {"friction": 1, "friction": 2}}})", {"key \"friction\" appears twice"}},
      // More than the physics holds (all in one place, each pair of colliders is a pair to test).
      {"colliders on one object past the limit", many_objects(1, colliders(65)),
       {"object 'o0', field 'colliders'", "more than 64 colliders on one object"}},
      {"colliders in the scene past the limit", many_objects(65, colliders(64)),
       {"object 'o64', field 'colliders'", "more than 4096 colliders in the scene"}},
      // Past 1024 colliders at most 64 may be on bodies: the error names the collider that breaks
      // that, on a body or still, or the first object its parent's name puts under a body.
      {"colliders of children riding on a body past the limit",
       many_objects(1025, R"(, "collider": {"radius": 0.5})", true).insert(27, R"("body": {"type": "dynamic"}, )"),
       {"object 'p/o1024', field 'collider'", "more than 1024 colliders in the scene, and more than 64 of them on bodies"}},
      {"a still collider past the limit with more than 64 on bodies",
       "{\"objects\": [{\"name\": \"b\", \"body\": {}" + colliders(64) + "}, {\"name\": \"k\", \"body\": {}" +
           colliders(1) + "}, " + many_objects(15, colliders(64)).substr(13),
       {"object 'o14', field 'colliders'", "more than 1024 colliders in the scene, and more than 64 of them on bodies"}},
      {"still colliders put under a body by their parent's name past the limit",
       "{\"objects\": [{\"name\": \"b\", \"body\": {}}, {\"name\": \"x\", \"parent\": \"b\"" + colliders(64) +
           "}, {\"name\": \"y\", \"parent\": \"b\"" + colliders(1) + "}, " + many_objects(16, colliders(64)).substr(13),
       {"object 'x', field 'parent'", "more than 1024 colliders in the scene, and more than 64 of them on bodies"}},
      {"bodies past the limit", many_objects(257, R"(, "body": {"type": "dynamic"})"),
       {"object 'o256', field 'body'", "more than 256 bodies in the scene"}},
      {"a template's colliders with the scene's past the limit",
       "{\"templates\": {\"clump\": {\"children\": [{\"name\": \"a\"" + colliders(64) + "}, {\"name\": \"b\"" +
           colliders(64) + "}]}}, \"objects\": " + many_objects(63, colliders(64)).substr(12),
       {"template 'clump'", "object 'object/b', field 'colliders'", "more than 4096 colliders in the scene"}},
      {"a template's colliders on a body with the scene's past the limit",
       "{\"templates\": {\"clump\": {\"body\": {}, \"children\": [{\"name\": \"a\"" + colliders(64) + "}, {\"name\": \"b\"" +
           colliders(1) + "}]}}, \"objects\": " + many_objects(16, colliders(64)).substr(12),
       {"template 'clump'", "object 'object/b', field 'colliders'", "more than 64 of them on bodies"}},
      {"children past the limit", many_objects(4097, "", true), {"object 'p', field 'children'", "more than 4096 children"}},
      {"top-level objects past the limit", many_objects(4097, ""), {"field 'objects'", "more than 4096 top-level objects"}},
      {"text past the limit", "{\"objects\": [{\"name\": \"t\", \"text\": \"" + std::string(4097, 'w') + "\"}]}",
       {"object 't', field 'text'", "a text longer than 4096 bytes"}},
      {"text past the limit, as a field", "{\"objects\": [{\"name\": \"t\", \"text\": {\"text\": \"" + std::string(1 << 20, 'w') + "\"}}]}",
       {"object 't', field 'text'", "a text longer than 4096 bytes"}},
      // Sprites and sounds are files of the asset folder and never reach outside it.
      {"sprite that climbs out of the asset folder", R"({"objects": [{"name": "a", "sprite": "../../../../tmp/x"}]})",
       {"object 'a', field 'sprite'", "may not hold a '..' step", "'../../../../tmp/x'"}},
      {"sprite that climbs out halfway", R"({"objects": [{"name": "a", "sprite": "pins/../../x"}]})",
       {"object 'a', field 'sprite'", "'..' step"}},
      {"sound at an absolute path", R"({"objects": [{"name": "s", "sound": "/etc/passwd"}]})",
       {"object 's', field 'sound'", "may not be an absolute path"}},
      {"sprite with a backslash", R"({"objects": [{"name": "a", "sprite": "..\\..\\x"}]})",
       {"object 'a', field 'sprite'", "may not hold a backslash"}},
      {"music from outside", R"({"music": "../music", "objects": []})", {"field 'music'", "'..' step"}},
      {"click sound from outside", R"({"click_sound": "/dev/zero", "objects": []})", {"field 'click_sound'", "absolute path"}},
      {"sprite field of a component from outside",
       R"({"objects": [{"name": "ball", "components": [{"type": "bounciess22", "fields": {"pins": "../../x"}}]}]})",
       {"object 'ball', component bounciess22, field 'pins'", "'..' step"}},
      {"sprite of a template's object from outside",
       R"({"templates": {"pop": {"children": [{"name": "p", "sprite": ".."}]}}, "objects": []})",
       {"template 'pop'", "object 'object/p', field 'sprite'", "'..' step"}},
  };
}

// A one-line message: FILE: PLACE: WHAT.
void expect_clear(const std::string& message, const std::string& file, const BadFile& c) {
  // rfind with position 0 can match only at the very start, so this tests that the message begins
  // with the file.
  EXPECT_EQ(message.rfind(file + ": ", 0), 0u) << message.substr(0, 300);
  // A line break inside a name or value from the scene must not reach the message, or one error
  // would spread over several log lines.
  EXPECT_EQ(message.find('\n'), std::string::npos) << message.substr(0, 300);
  // Some rows hold a name or text of a megabyte (1 << 20 bytes), so a message that quoted its
  // input whole would fail here. The failure output is cut to 300 characters for the same case.
  EXPECT_LT(message.size(), 600u) << message.substr(0, 300);
  // EXPECT and not ASSERT, so that a message lacking several parts lists each of them in one run.
  for (const auto& p : c.parts) EXPECT_NE(message.find(p), std::string::npos) << "'" << p << "' not in: " << message.substr(0, 300);
}

// Gives every test a new directory of its own, so files with fixed names such as bad.json can't
// clash with those of another test or of another run at the same time.
class SceneErrorsTest : public test::EngineTest {
 protected:
  void SetUp() override {
    test::EngineTest::SetUp();
    // mkdtemp writes the chosen name over the six X's in place, so this has to be a writable array
    // and not a pointer to a literal. dir is taken from it only after the call has succeeded.
    char tmpl[] = "/tmp/pinfall_scene_errors_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    // The base class is torn down first, so the scene files are still there while it finishes.
    test::EngineTest::TearDown();
    std::error_code ec;
    // The overload with an error code doesn't throw: a directory that can't be removed is left
    // behind without failing the test.
    fs::remove_all(dir, ec);
  }
  std::string write(const std::string& name, const std::string& text) {
    std::string p = (dir / name).string();
    // The stream is a temporary, destroyed at the end of this statement, which flushes and closes
    // the file before the path is returned and loaded. The string is written by its length, NUL
    // bytes included, and a file of the same name is replaced.
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  fs::path dir;
};

// Here the loader is called without the engine, so what is checked is the exception itself and its
// text.
TEST_F(SceneErrorsTest, FromText) {
  for (const BadFile& c : bad_files()) {
    // Adds the row's name to any failure below, which would otherwise show the same source line
    // for every row.
    SCOPED_TRACE(c.name);
    try {
      load_scene_text(c.text, "bad.json", "bad");
      // Reached only when the load did not throw. ADD_FAILURE marks the test as failed and lets
      // the loop go on with the other rows. An exception of another type is not caught here and
      // would end the test at that row.
      ADD_FAILURE() << "loaded";
    } catch (const SceneError& e) {
      // The file part is the bare "bad.json" given to load_scene_text above, as no file exists on
      // this path.
      expect_clear(e.what(), "bad.json", c);
    }
  }
}

// One good scene is loaded once and kept through the whole table, so damage that builds up over
// many failed loads can show as well as damage from a single one.
TEST_F(SceneErrorsTest, FromFilesTheRunningSceneStays) {
  // The component's reference to Canvas/timer must resolve for this to load; the same path is
  // looked up again after each failed load.
  const std::string good = write("good.json",
                                 "{\"objects\": [" + kCanvas +
                                     R"(, {"name": "GM", "components": [{"type": "Timer15", "fields": {"timerText": "Canvas/timer", "time": 90}}]}]})");
  std::string err;
  // ASSERT, because without a running scene none of the checks in the loop would mean anything.
  ASSERT_TRUE(engine->load(good, &err)) << err;
  // The scene has to be running, not just loaded, before the first bad file is tried.
  frames(2);
  for (const BadFile& c : bad_files()) {
    SCOPED_TRACE(c.name);
    // The same file is overwritten for each row, so the engine gets a path it has already refused,
    // now with new contents.
    const std::string path = write("bad.json", c.text);
    // Without this, a load that failed and wrote no message would be checked against the text left
    // by the row before.
    err.clear();
    EXPECT_FALSE(engine->load(path, &err));
    // The engine must name the file by the full path it was given, not by its last part.
    expect_clear(err, path, c);
    // Still the good scene, whole, and it goes on running.
    ASSERT_NE(engine->scene(), nullptr);
    // The name comes from good.json without its extension. A failed load that had already switched
    // scenes would be expected to show "bad" here.
    EXPECT_EQ(engine->scene()->name(), "good");
    EXPECT_NE(engine->scene()->find("Canvas/timer"), nullptr);
    EXPECT_EQ(engine->scene()->count("Timer15"), 1);
    // A frame is played after every failure, so the old scene is shown to work and not merely to
    // exist.
    frames(1);
  }
  // Without an error string the one error goes to the log.
  take_log();
  // The name is a number, which is refused as in the table, but no error string is passed. The log
  // was emptied just before, so whatever take_log returns next belongs to this load.
  EXPECT_FALSE(engine->load(write("bad.json", "{\"objects\": [{\"name\": 3}]}")));
  auto log = take_log();
  // ASSERT guards the log[0] below, and the exact count makes sure that the error is neither lost
  // nor reported twice.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].rfind("error: " + (dir / "bad.json").string() + ": ", 0), 0u) << log[0];
}

// Covers both sides of the size rules: a file too large to be accepted, then a text of over a
// megabyte that loads.
TEST_F(SceneErrorsTest, FileOverTheSizeLimit) {
  const std::string path = (dir / "huge.json").string();
  {
    // The block ends the life of the stream, so all bytes are flushed and the file is closed
    // before the engine opens it.
    std::ofstream out(path, std::ios::binary);
    out << "{\"objects\": [{\"name\": \"a\", \"text\": \"";
    const std::string chunk(1 << 20, 'x');
    // 33 chunks of 1 MiB, and the few bytes around them, take the file just past 32 MiB. Writing
    // one chunk again and again avoids holding the whole text in memory.
    for (int i = 0; i < 33; ++i) out << chunk;
    out << "\"}]}";
  }
  std::string err;
  EXPECT_FALSE(engine->load(path, &err));
  // Compared whole, with no object or field in it. The text of "a" is also far past 4096 bytes, so
  // this exact message shows that the size of the file is judged before its contents.
  EXPECT_EQ(err, path + ": larger than 32 MiB");
  // A big file that fits is a scene.
  const std::string text = "{\"comment\": \"" + std::string(1 << 20, 'x') + "\", \"objects\": [{\"name\": \"a\", \"text\": \"" +
                           std::string(4096, 'x') + "\"}]}";
  // The megabyte sits in a top-level "comment", which the loader accepts at that length. The text
  // of "a" is 4096 bytes, exactly the limit; the table has the row with 4097 that is refused.
  auto s = load_scene_text(text, "big.json", "big");
  // The full length must come back, so a text at the limit is kept whole and not cut short.
  EXPECT_EQ(s->find("a")->text->text.size(), size_t(4096));
}

}  // namespace
}  // namespace pf
