// The scene language: XML elements become nodes, their <data>, <anim> and <on> children
// become the node's data strings, animations and event bindings (see kengine.h).

#include <cstdlib>
#include <cstring>
#include <pugixml.hpp>
#include <sstream>

#include "platform/uiengine/engine_internal.h"

namespace kengine {
namespace {

// #RRGGBB to RGB565, rounded per channel so that greys stay grey.
bool ParseColour(const char* text, uint16_t* out) {
  if (text == nullptr || text[0] != '#' || std::strlen(text) != 7) return false;
  char* end = nullptr;
  const unsigned long v = std::strtoul(text + 1, &end, 16);
  if (*end != 0) return false;
  const unsigned r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
  *out = static_cast<uint16_t>(((r * 31 + 127) / 255) << 11 | ((g * 63 + 127) / 255) << 5 |
                               ((b * 31 + 127) / 255));
  return true;
}

std::vector<float> Floats(const char* text) {
  std::vector<float> out;
  std::istringstream in(text != nullptr ? text : "");
  float v;
  while (in >> v) out.push_back(v);
  return out;
}

bool ParseProp(const char* name, Prop* out) {
  static const struct {
    const char* name;
    Prop prop;
  } kProps[] = {{"x", Prop::kX},           {"y", Prop::kY}, {"scale", Prop::kScale},
                {"opacity", Prop::kOpacity}, {"w", Prop::kW}, {"h", Prop::kH}};
  for (const auto& p : kProps) {
    if (std::strcmp(p.name, name) == 0) {
      *out = p.prop;
      return true;
    }
  }
  return false;
}

bool ParseAnim(const pugi::xml_node& e, Animation* a, const std::string& where) {
  a->action = e.attribute("action").as_string();
  if (a->action.empty() || !ParseProp(e.attribute("prop").as_string(), &a->prop)) {
    DebugLine("%s: an animation needs an action and a known prop", where.c_str());
    return false;
  }
  const std::string dur = e.attribute("dur").as_string("250");
  if (dur == "duration") {
    a->durationFromAttr = true;
  } else {
    a->duration = std::max(1, std::atoi(dur.c_str()));
  }
  a->delay = e.attribute("delay").as_int(0);
  const std::string ease = e.attribute("ease").as_string("linear");
  a->ease = ease == "in" ? Ease::kIn : ease == "out" ? Ease::kOut : ease == "inout" ? Ease::kInOut
                                                                                   : Ease::kLinear;
  if (std::strcmp(e.attribute("values").as_string(), "list") == 0) {
    a->valuesFromList = true;
    a->times = Floats(e.attribute("times").as_string());
    return true;
  }
  if (e.attribute("to")) {
    a->hasFrom = !e.attribute("from");
    a->times = {0, 1};
    a->values = {e.attribute("from").as_float(0), e.attribute("to").as_float()};
    return true;
  }
  a->values = Floats(e.attribute("values").as_string());
  a->times = Floats(e.attribute("times").as_string());
  if (a->values.empty() || a->times.size() != a->values.size()) {
    DebugLine("%s: an animation's times and values differ in number", where.c_str());
    return false;
  }
  return true;
}

bool Build(KCore* core, const pugi::xml_node& e, KNode* node, const std::string& source) {
  const std::string tag = e.name();
  node->core = core;
  node->kind = tag == "image" ? Kind::kImage
               : tag == "rect" ? Kind::kRect
               : tag == "text" ? Kind::kText
                               : Kind::kGroup;
  for (const pugi::xml_attribute& a : e.attributes()) node->attrs[a.name()] = a.value();
  node->id = e.attribute("id").as_string();
  node->x = e.attribute("x").as_float(0);
  node->y = e.attribute("y").as_float(0);
  node->scale = e.attribute("scale").as_float(1);
  node->opacity = e.attribute("opacity").as_float(1);
  node->w = e.attribute("w").as_float(0);
  node->h = e.attribute("h").as_float(0);
  node->focus = e.attribute("focus").as_bool(false);
  node->ellipse = std::strcmp(e.attribute("shape").as_string(), "ellipse") == 0;
  node->durationMs = e.attribute("duration").as_int(-1);
  for (float v : Floats(e.attribute("list").as_string())) {
    node->list.push_back(static_cast<KFixed>(v * KFIXED_ONE));
  }
  if (e.attribute("colour") && !ParseColour(e.attribute("colour").as_string(), &node->colour)) {
    DebugLine("%s: bad colour on <%s id=\"%s\">", source.c_str(), tag.c_str(), node->id.c_str());
    return false;
  }
  node->hasShadow = ParseColour(e.attribute("shadow").as_string(), &node->shadow);
  node->bind = e.attribute("data").as_string();
  node->font = e.attribute("font").as_string();
  if (node->kind == Kind::kImage) {
    node->src = e.attribute("src").as_string();
    node->picture = LoadPicture(core, node->src);
    if (node->picture == nullptr) return false;
    if (node->w == 0) node->w = static_cast<float>(node->picture->width);
    if (node->h == 0) node->h = static_cast<float>(node->picture->height);
  }
  for (const pugi::xml_node& c : e.children()) {
    if (c.type() != pugi::node_element) continue;
    const std::string ctag = c.name();
    if (ctag == "data") {
      node->data[c.attribute("name").as_string()] = c.attribute("value").as_string();
    } else if (ctag == "anim") {
      Animation a;
      if (!ParseAnim(c, &a, source)) return false;
      node->anims.push_back(std::move(a));
    } else if (ctag == "on") {
      node->handlers.emplace_back(c.attribute("event").as_string(),
                                  c.attribute("handler").as_string());
    } else {
      auto child = std::make_unique<KNode>();
      child->parent = node;
      if (!Build(core, c, child.get(), source)) return false;
      node->children.push_back(std::move(child));
    }
  }
  return true;
}

}  // namespace

KNode* ParseScene(KCore* core, const std::string& xml, const std::string& source) {
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
  if (!parsed) {
    DebugLine("%s: %s at byte %d", source.c_str(), parsed.description(),
              static_cast<int>(parsed.offset));
    return nullptr;
  }
  const pugi::xml_node top = doc.document_element();
  auto node = std::make_unique<KNode>();
  if (!Build(core, top, node.get(), source)) return nullptr;
  return node.release();
}

}  // namespace kengine
