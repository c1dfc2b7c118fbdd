/*
 * Searches this map, then its base chain; the first match wins, so derived entries override.
 */
#include "framework/Message.h"

namespace fw {

MessageHandler MessageMap::Find(MapKind kind, UINT key) const {
  for (const MessageMap* map = this; map; map = map->base_) {
    for (const MessageEntry& e : map->entries_) {
      if (e.kind == kind && e.key == key) return e.handler;
    }
  }
  return nullptr;
}

}  // namespace fw
