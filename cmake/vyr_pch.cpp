// The precompiled headers are built with the targets of this source (see cmake/vyr.cmake).
