// The engine's own records: the core, the scene's nodes, animations and pictures. Only the
// engine's files include this.

#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/uiengine/kengine.h"
#include "platform/uiengine/khi.h"

namespace kengine {

// A box in screen pixels: [x0, x1) x [y0, y1).
struct Box {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  Box unite(const Box& o) const;
  Box intersect(const Box& o) const;
};

struct Picture {
  int width = 0, height = 0;
  std::vector<uint16_t> rgb;
  std::vector<uint8_t> alpha;
};

enum class Prop { kX, kY, kScale, kOpacity, kW, kH };
enum class Ease { kLinear, kIn, kOut, kInOut };

struct Animation {
  std::string action;
  Prop prop = Prop::kOpacity;
  std::vector<float> times;   // 0..1, rising
  std::vector<float> values;  // as many as times
  bool hasFrom = false;       // from/to form: values[0] is replaced by the start value
  bool valuesFromList = false;
  bool durationFromAttr = false;
  int duration = 250;
  int delay = 0;
  Ease ease = Ease::kLinear;
};

enum class Kind { kGroup, kImage, kRect, kText };

}  // namespace kengine

struct KString {
  std::string utf8;
};

struct KNode {
  KCore* core = nullptr;
  KNode* parent = nullptr;
  std::vector<std::unique_ptr<KNode>> children;
  kengine::Kind kind = kengine::Kind::kGroup;
  std::string id;
  std::map<std::string, std::string> attrs;  // the element's attributes as written
  std::map<std::string, std::string> data;   // data strings
  std::vector<kengine::Animation> anims;
  std::vector<std::pair<std::string, std::string>> handlers;  // event, handler name
  bool focus = false;

  // Properties (the animated ones first).
  float x = 0, y = 0, scale = 1, opacity = 1, w = 0, h = 0;
  uint16_t colour = 0xFFFF;
  bool ellipse = false;
  std::string src;  // image
  const kengine::Picture* picture = nullptr;
  std::string bind, font;  // text: data string name, font name
  uint16_t shadow = 0;
  bool hasShadow = false;
  std::vector<KFixed> list;  // KATTR_VALUE_LIST
  int32_t durationMs = -1;   // KATTR_DURATION

  // Screen box of the last frame that drew it (empty: not drawn).
  kengine::Box drawn;
};

namespace kengine {

struct Running {
  KNode* node;
  const Animation* anim;
  int32_t start;  // core time when it started
  float from;     // value of the property when it started
  float to;       // final value
  uint32_t group;  // the action start it belongs to
};

struct ActionStart {
  uint32_t id;
  std::string action;
  KNode* node;
  int remaining;
};

struct QueuedEvent {
  std::string name;
  KNode* target;
  KNode* root;
  uint32_t flags;
  KEventData data;
};

struct TextEngine;

}  // namespace kengine

struct KCore {
  void* hostData = nullptr;
  uint16_t* buffer = nullptr;
  int width = 0, height = 0;
  std::vector<std::string> directories;
  std::string archiveName;
  void* archiveFile = nullptr;
  std::map<std::string, std::pair<uint32_t, uint32_t>> files;  // name -> offset, size
  std::map<std::string, std::unique_ptr<kengine::Picture>> pictures;
  KNode* root = nullptr;
  std::vector<KNode*> trees;  // made from resources and not yet released
  std::map<std::string, std::pair<KEventHandler, void*>> handlers;
  std::map<std::string, std::pair<KAnimationCallback, void*>> animationCallbacks;
  std::deque<kengine::QueuedEvent> events;
  std::vector<kengine::Running> running;
  std::vector<kengine::ActionStart> starts;
  uint32_t nextStart = 1;
  int32_t now = 0;
  kengine::Box pending;     // to repaint at the next run
  kengine::Box lastDirty;   // what the last run repainted
  bool firstFrame = true;
  KText* text = nullptr;
  std::map<std::string, KHI_Font*> fonts;
};

namespace kengine {

// Archive access (archive.cpp).
bool ReadArchiveFile(KCore* core, const std::string& name, std::vector<uint8_t>* out);
const Picture* LoadPicture(KCore* core, const std::string& name);

// The scene language (scene_loader.cpp): builds a tree; null with a debug line on failure.
KNode* ParseScene(KCore* core, const std::string& xml, const std::string& source);

// Drawing (render.cpp): every node that meets `clip`, into the core's buffer.
void RenderScene(KCore* core, const Box& clip);
// The node's screen box with its current properties (its children excluded).
Box NodeBox(KCore* core, KNode* node);
// Absolute position, scale and opacity of a node.
struct Placement {
  float x, y, scale, opacity;
};
Placement Place(const KNode* node);

// Text (text.cpp).
struct TextRun {
  int width = 0, ascent = 0, descent = 0;
};
TextRun MeasureText(KCore* core, KNode* node, const std::string& utf8);
void DrawText(KCore* core, KNode* node, const std::string& utf8, const Placement& at,
              const Box& clip);
const std::string* TextOf(const KNode* node);
std::string MapFontName(KCore* core, const std::string& name);

void DebugLine(const char* format, ...);
void MarkDirty(KCore* core, KNode* node);

}  // namespace kengine
