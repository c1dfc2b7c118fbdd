// SortBuffer: the engine-wide memory area in which index rebuilds sort their runs.
#pragma once

#include <cstdint>

extern uint8_t* SortBuffer;
extern uint16_t SortBufferSize;

// Releases the area and allocates max(n, 16 384) bytes (less when memory is short).
void SetSortBufferSize(uint16_t n);
