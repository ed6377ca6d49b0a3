#pragma once

// The frame chain allocates and frees a great many small blocks every frame
// (the detection's objects keep one per pixel). glibc hands small freed
// blocks out again from its fast bins in the order they were freed and never
// merges them, so after a few thousand frames the pixels of one object lie
// scattered over the whole heap and every walk over them misses the cache:
// a frame cost three times as much after 4,000 frames, with the same work.
// Without the fast bins freed blocks merge with their neighbours and new
// lists are laid out closer together; the chain's cost grows about half as
// fast (it still grows: the lists themselves are the cause).
// Called once at the start of a program that runs the chain.
void keepSmallBlocksTogether();
