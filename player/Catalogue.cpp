#include "player/Catalogue.h"

#include <cstring>

#include "player/PlayerWindow.h"
#include "runtime/module.h"
#include "runtime/windows.h"

namespace diskorax {

namespace {
constexpr UINT kNotCatalogued = 14;   // "CD ist nicht in der Datenbank"
constexpr UINT kTrackTitle = 13;      // "Titel %i"
}  // namespace

void OpenCatalogue(PlayerWindow&) {
  // The catalogue's tables and indexes are made and opened here once their
  // schema exists; until then the player runs without them.
}

void ReindexCatalogue(PlayerWindow& w) {
  if (w.discTable) w.discTable->Reindex();
  if (w.trackTable) w.trackTable->Reindex();
}

void LookUpDisc(PlayerWindow& w) {
  w.trackTitles.clear();
  // The search of a catalogued disc goes here, before the answer for a disc
  // the catalogue does not know.
  w.discKnown = false;
  w.discInfo = DiscInfo{};
  HINSTANCE instance = rt::ProgramInstance();
  LoadString(instance, kNotCatalogued, w.discInfo.title, sizeof w.discInfo.title);
  char format[64], title[64];
  LoadString(instance, kTrackTitle, format, sizeof format);
  for (int i = 1; i <= w.trackCount; ++i) {
    wsprintf(title, format, i);
    w.trackTitles.push_back(TrackEntry{title, std::nullopt});
  }
}

}  // namespace diskorax
