// The player's side of its disc catalogue: opening the two tables, rebuilding
// their indexes, and looking up the disc in the drive.
//
// Until the catalogue's schema is in place, OpenCatalogue leaves both tables
// closed (absent), ReindexCatalogue rebuilds whatever tables are open, and
// LookUpDisc finds every disc as not catalogued: "CD ist nicht in der
// Datenbank" and "Titel 1", "Titel 2", ... for its tracks. The catalogue
// fills these in; the player calls nothing else of it at start-up.
#pragma once

namespace diskorax {

class PlayerWindow;

void OpenCatalogue(PlayerWindow& w);
void ReindexCatalogue(PlayerWindow& w);
// Before the call the caller has set trackCount from the drive.
void LookUpDisc(PlayerWindow& w);

}  // namespace diskorax
