// The track entry lives with the catalogue, which fills it.
#pragma once

#include "catalogue/TrackEntry.h"
