// The player's side of its disc catalogue: opening the two tables, the lookup
// of the disc in the drive, and database mode, in which the panel browses,
// enters, edits, lists and sorts the catalogue. The tables' own work is
// catalogue/'s; this side reads the drive and draws the panel.
#pragma once

#include <string>

#include "catalogue/DiscIdentity.h"

namespace diskorax {

class PlayerWindow;

// Opens or creates the tables in the program's directory; a catalogue that
// cannot be opened is reported, and the player plays on without it.
void OpenCatalogue(PlayerWindow& w);
void ReindexCatalogue(PlayerWindow& w);
// Before the call the caller has set trackCount from the drive.
void LookUpDisc(PlayerWindow& w);
// The drive's table of contents; false without a readable audio disc.
bool ReadDiscToc(PlayerWindow& w, DiscToc& toc);

// Database mode (PlayerWindowDatabase.cpp).
void ToggleDatabaseMode(PlayerWindow& w);
// Loads the disc table's current record onto the panel.
void ShowCatalogueDisc(PlayerWindow& w);
// A repaint in database mode: what is in memory, not the stored record.
void PaintDatabasePanel(PlayerWindow& w);
std::string DatabaseDiscLine(const PlayerWindow& w);
// A command while in database mode; false when it is not the catalogue's.
bool DatabaseCommand(PlayerWindow& w, int id);
void EnterDisc(PlayerWindow& w);
void EditDisc(PlayerWindow& w);

}  // namespace diskorax
