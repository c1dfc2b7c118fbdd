// The disc record lives with the catalogue, which fills it.
#pragma once

#include "catalogue/DiscInfo.h"
