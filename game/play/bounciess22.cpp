#include "game/play/bounciess22.h"

#include <string>

#include "engine/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/core/random.h"
#include "engine/scene/registry.h"
#include "engine/scene/scene.h"
#include "game/play/UIManager.h"
#include "game/play/audiobutton.h"
#include "game/play/ball_common.h"
#include "game/play/movingfish.h"

namespace pf {

void bounciess22::update() {
  z = random_range(0.3f, 0.9f);
  ball::set_bounciness(ss, z);
  if (time_scale() != 1) return;
  if (shoot) {
    audiobutton::Button7 = false;
    if (ss) {
      set_kinematic(*ss, false);
      ball::set_carrier(ss, false);
    }
  } else {
    audiobutton::Button2 = false;
    audiobutton::Button7 = true;
  }
}

void bounciess22::peg(float points, const Template* popup) {
  UIManager::score = UIManager::score + points;
  if (ss) ss->set_sprite(pins);
  audiobutton::Button9 = true;
  if (popup) {
    Vec3 p = object().position();
    p.y += float(zz7);
    instantiate(*popup, p, Quat{});
  }
}

void bounciess22::on_collision(Object& other) {
  const std::string& tag = other.tag;
  if (tag == "pin") {
    if (ss) ss->set_sprite(pins);
    audiobutton::Button2 = true;
  }
  if (tag == "red") peg(10000, p10000);
  if (tag == "green") peg(15000, p15000);
  if (tag == "blue") peg(5000, p5000);
  if (tag == "yellow") peg(50, p50);
  if (tag == "bluered") peg(100, p100);
  if (tag == "soorati") peg(20000, p20000);
  if (tag == "banafsh") peg(150, p150);
}

void bounciess22::on_trigger(Object& other) {
  if (other.tag == "love") {
    ball::reach_goal(ss, lover);
    destroy(women);
    after(sec, [this] { main2(); });
  }
  if (other.tag == "zamin") UIManager::sa = 0;
}

void bounciess22::main2() {
  if (l) {
    UIManager::sa = UIManager::sa + 1;
    log_line(std::to_string(UIManager::sa));
    l = false;
  }
}

PF_REGISTER(bounciess22, [](TypeBuilder<bounciess22>& t) {
  t.field("ss", &bounciess22::ss)
      .field("women", &bounciess22::women)
      .field("sec", &bounciess22::sec)
      .field("pins", &bounciess22::pins)
      .field("lover", &bounciess22::lover)
      .field("shoot", &bounciess22::shoot)
      .field("l", &bounciess22::l)
      .field("z", &bounciess22::z)
      .field("zz7", &bounciess22::zz7)
      .field("p10000", &bounciess22::p10000)
      .field("p15000", &bounciess22::p15000)
      .field("p5000", &bounciess22::p5000)
      .field("p50", &bounciess22::p50)
      .field("p100", &bounciess22::p100)
      .field("p20000", &bounciess22::p20000)
      .field("p150", &bounciess22::p150)
      .op("shooti", &bounciess22::shooti);
});

}  // namespace pf
